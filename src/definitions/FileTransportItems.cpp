// File and FTP transport items.
#include "definitions/FileTransportItems.h"

#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/DefinitionRun.h"

namespace qor {

namespace {

const QString FtpPlaceholder = QStringLiteral("Ftp_Adrr|Ftp_Usr|Ftp_PW");

void declareFileName(CommNodeRun &node)
{
    node.result = node.run.item(TextValues({QStringLiteral("QOR1File"), QStringLiteral("QOR2File"),
                                            QStringLiteral("QOR3File")}),
                                QStringLiteral("Param"), node.commPath, 0x14,
                                QStringLiteral("The name of In-/Out-Files (suffix \".IN\" and \".OUT\" is "
                                               "unalterable)"),
                                QStringLiteral("QOR1File"));
}

} // namespace

void DefFileItems(CommNodeRun &node)
{
    const QString folder = DefinitionPlatform::current().currentFolder();
    node.result = node.run.item(TextValues({folder}), QStringLiteral("Port"), node.commPath, 0x14,
                                QStringLiteral("The complete path of In-/Out-Files"), folder);
    declareFileName(node);
    const QString key = QStringLiteral("FILE") + ReadConf(node.commPath, QStringLiteral("Port")) + u'/'
        + ReadConf(node.commPath, QStringLiteral("Param"));
    node.result = CheckNodePorts(node, key, folder);
}

void DefFtpItems(CommNodeRun &node)
{
    const QString port =
        DeclareCredentialPort(node, FtpPlaceholder, QStringLiteral("[FtpServer adress]|[FtpUser]|[FtpPassWord]"));
    declareFileName(node);
    const QString separator = QStringLiteral("|");
    // The password never enters the key: the key can stand in a message.
    const QString key = QStringLiteral("FTP") + GetListItem(port, 0, separator) + u'/'
        + GetListItem(port, 1, separator) + u'/' + ReadConf(node.commPath, QStringLiteral("Param"));
    node.result = CheckNodePorts(node, key, FtpPlaceholder, true);
}

} // namespace qor
