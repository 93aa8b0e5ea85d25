// The receive-journal setting of the transports.
#include "definitions/ReceiveJournalItem.h"

#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"
#include "definitions/TransportFactory.h"
#include "xml/XmlConfigModule.h"

#include <QStringList>

namespace qor {

namespace {

const QString ItemName = QStringLiteral("RecJournal");

// The transports whose records come up through the object's framing and
// whose peer takes a record as delivered once it was written or
// acknowledged: TCP server, client, connect-hold client and two-port
// link, the shared connection, the web-service host and client, and the
// file and FTP exchanges.
const QStringList &journalTransports()
{
    static const QStringList names = {
        QStringLiteral("TCP/S"), QStringLiteral("TCP/C"),   QStringLiteral("TCP/NC"),
        QStringLiteral("TCP2"),  QStringLiteral("TCP_IDX"), QStringLiteral("WCF/S"),
        QStringLiteral("WCF/C"), QStringLiteral("FILE"),    QStringLiteral("FTP"),
    };
    return names;
}

} // namespace

bool TransportKeepsJournal(const QString &className)
{
    return journalTransports().contains(className);
}

QString RecJournalDefault(const QString &fktLogo, const QString &side, const QString &layer2)
{
    // A Kova peer sends each record once, answered or not; so does a device
    // whose framing acknowledges nothing. Framings that acknowledge each
    // record belong to peers that send again what was not answered.
    const bool once
        = fktLogo == QStringLiteral("KOVA") || (side == QStringLiteral("QOR") && layer2 == QStringLiteral("N"));
    return once ? QStringLiteral("Y") : QStringLiteral("N");
}

void DeclareRecJournal(CommNodeRun &node)
{
    if (!TransportKeepsJournal(TransportClassName(node.layer1, node.side)))
        return;
    const QString layer2 = ReadConf(GetProtPath(node.objName), QStringLiteral("Layer2"), true);
    // Its repair is reported on its own; the description of the node's
    // transport items stays the call's.
    const QString errDesc = node.run.errDesc();
    node.run.item(TextValues({QStringLiteral("Y"), QStringLiteral("N")}), ItemName, node.commPath, 0x12,
                  QStringLiteral("The receive journal --> set \"Y\" to keep every record received in a journal file "
                                 "until it was handed on, so that none is lost when a link falls (default for peers "
                                 "that do not send a record again), or \"N\" to keep them in memory only"),
                  RecJournalDefault(node.fktLogo, node.side, layer2), Variant(), Variant(), true, ResultUse::Ignored);
    node.run.errDesc() = errDesc;
}

bool RecJournalOn(const QString &objName)
{
    const QString commPath = GetCommPath(objName);
    const QString side = objName.left(3);
    if (!TransportKeepsJournal(TransportClassName(ReadConf(commPath, QStringLiteral("Layer1"), true), side)))
        return false;
    QString value = ReadConf(commPath, ItemName, true);
    // Not written into the configuration: its default.
    if (value.isEmpty())
        value = RecJournalDefault(ReadConf(GetParsePath(objName), QStringLiteral("FktLogo"), true), side,
                                  ReadConf(GetProtPath(objName), QStringLiteral("Layer2"), true));
    return value == QStringLiteral("Y");
}

} // namespace qor
