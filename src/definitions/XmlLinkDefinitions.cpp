// Options of the XML link.
#include "definitions/XmlLinkDefinitions.h"

#include "core/CryptMethods.h"
#include "definitions/DefinitionRun.h"
#include "definitions/DriverFactory.h"
#include "definitions/DriverOptionItems.h"
#include "definitions/AuthKeyProtection.h"

namespace qor {

// Declares the options of the XML link, which differ by side. Both sides get the code page; the
// PMS side then gets its authorization key items and returns, while any other side gets the device
// key, the request time-outs, the double-posting check and the closing items.
qint32 DefXmlOptions(DriverNodeRun &node)
{
    DefinitionRun run(node.declarer, node.errDesc, node.raise, node.objName);
    const QString &type = node.typePath;
    DeclareFixedCharSet(run, node.parsePath);
    if (node.side == QStringLiteral("PMS")) {
        // The QOR4 link knows no crypt method.
        return DefPmsAuthKeyItems(run, type, CryptMeth_RsaDes3, node.fktLogo != QStringLiteral("XML_QOR4"));
    }
    DefDeviceAuthKey(run, type, QStringLiteral("The Qor5 authorization key for protected Xml communication"));
    DeclareRequestTimeout(run, type, QStringLiteral("EFT_RequestTimeout"));
    DeclareRequestTimeout(run, type, QStringLiteral("DLS_RequestTimeout"));
    DeclareDoublePostingSize(run, type, 0);
    return DeclareXmlDeviceClosing(run, type);
}

} // namespace qor
