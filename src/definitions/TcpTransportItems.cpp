// TCP transport items.
#include "definitions/TcpTransportItems.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/HostInfo.h"
#include "core/RecordFields.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"
#include "core/RaisedError.h"

namespace qor {

namespace {

// Declares the items of the TCP transports from a few shared steps. Each object has its own block
// of ten ports, and the default port can be moved by the QorNum of the interface server. Every
// transport declares its port first and then reads the stored value back for the in-use check, so
// these two steps must stay in this order. The last declaration of a transport sets the node's
// result.
const QString PortTip =
    QStringLiteral("The TcpIP-PortNumber --> set to the used port number (normally \"5001...5499\")");
const QString ServerParamTip = QStringLiteral(
    "The remote IP-Adress or ComputerName --> this is not required, the WinSock runs in \"Server Mode\"");
const QString ClientParamTip = QStringLiteral(
    "The remote IP-Adress or ComputerName --> set to \"LOCAL\" (for local connect) ; \"[ComputerName format]\" or "
    "\"[IP-Adress format]\" (for remote connect)");

} // namespace

// Callers treat an empty result as "no shift" and keep their first port, so a missing, non-numeric
// or zero QorNum needs no handling of its own there.
std::optional<double> ServerQorNum()
{
    const QString path = QStringLiteral("./QOR5/PMS1/PARSE/SERV");
    const QString text = ReadConf(path, QStringLiteral("QorNum"), true);
    if (!HasNumber(Variant(text), false))
        return std::nullopt;
    return Variant(ReadConf(path, QStringLiteral("QorNum"))).numericForm();
}

namespace {

// Object 1 starts at 5001, object 2 at 5011, object 3 at 5021. The step of ten matches the ten
// suggestions, so the suggestions of neighbouring objects do not overlap.
qint32 standardFirstPort(const CommNodeRun &node)
{
    return 5001 + 10 * (node.objNum - 1);
}

// Server and client share the item and differ only in the tip. The result is dropped, as a later
// declaration sets the node's result.
void declareParam(CommNodeRun &node, const QString &tip)
{
    node.run.item(TextValues(LocalAddressList()), QStringLiteral("Param"), node.commPath, 0x14, tip,
                  QStringLiteral("LOCAL"));
}

// The folder is declared before the time-out that lives in it. The time-out may be 0 to 10000 ms,
// where 0 switches the waiting off.
void declareFolderAndSendTimeOut(CommNodeRun &node)
{
    node.run.folder(node.layer1, node.layerPath,
                    QStringLiteral("The special \"") + node.layer1 + QStringLiteral("\" Communication layer setup"));
    node.result = node.run.item(NumberValues({0, 500, 1000, 1500, 2000, 3000}), QStringLiteral("SendTimeOut"),
                                node.layerPath, 0x12,
                                QStringLiteral("TimeOut for waiting after each send to the \"SendComplete\" event in "
                                               "msec., set \"0\" to disable (default=0)"),
                                0, 0, 10000);
}

// The listen items exist for the server only, the hold time only for a "TCP/NC" client. There the
// hold time is declared last and replaces the result left by the send time-out; it sits on the
// COMM node, not in the layer folder.
void defTcpBlock(CommNodeRun &node, bool server)
{
    if (server)
        DeclareTcpListenItems(node, false);
    DeclareTcpPort(node, 5001, true, PortTip);
    declareParam(node, server ? ServerParamTip : ClientParamTip);
    declareFolderAndSendTimeOut(node);
    if (!server && node.layer1 == QStringLiteral("TCP/NC")) {
        node.result = node.run.item(NumberValues({2000, 3000, 10000}), QStringLiteral("ConnectHoldTime"),
                                    node.commPath, 0x12,
                                    QStringLiteral("The connection hold time --> set this in Milliseconds "
                                                   "(default=3000)"),
                                    3000, 1, 65535);
    }
}

} // namespace

void DeclareTcpPort(CommNodeRun &node, qint32 standardBase, bool byServerQorNum, const QString &tip)
{
    // A fixed port below 1 means the type has none. With base 5001 and object 2 the suggestions
    // are 5011 to 5020.
    const qint32 first = node.fixedPort >= 1 ? node.fixedPort : standardBase + 10 * (node.objNum - 1);
    QList<Variant> ports;
    for (int j = 0; j < 10; ++j)
        ports.append(Variant(first + j));
    // With first port 5011 and QorNum 10 the default becomes 5011 - 1 + 10 = 5020. A larger QorNum
    // can move it past the ten suggestions: 25 on first port 5001 gives 5025.
    qint64 defaultPort = first;
    if (byServerQorNum && node.fixedPort < 1) {
        // The default goes to the declaration as a 32-bit number: rounded
        // half to even, one beyond that width the overflow error.
        if (const std::optional<double> qorNum = ServerQorNum())
            defaultPort = RoundToIntegerOrOverflow<qint32>(first - 1 + *qorNum);
    }
    node.run.item(ports, QStringLiteral("Port"), node.commPath, 0x14, tip, Variant(defaultPort), 0, 65535, false,
                  ResultUse::Ignored);
    // The port is read back because a configured value may differ from the default; 5020 is
    // checked as "TCP5020".
    CheckNodePorts(node, QStringLiteral("TCP") + ReadConf(node.commPath, QStringLiteral("Port")),
                   QString::number(defaultPort));
}

void DeclareTcpListenItems(CommNodeRun &node, bool multiClient)
{
    // Both empty by default: every interface, any peer.
    node.run.item(TextValues(QStringList{QString()} + LocalIpAddresses(11)), QStringLiteral("ListenAddress"),
                  node.commPath, 0x12,
                  QStringLiteral("The local IP-Adress to listen on --> empty to listen on every interface "
                                 "(default)"),
                  QString(), Variant(), Variant(), false, ResultUse::Ignored);
    node.run.item(TextValues({QString()}), QStringLiteral("AllowedPeers"), node.commPath, 0x12,
                  QStringLiteral("The peers allowed to connect --> a list of IP-Adresses or nets \"a.b.c.d/n\" "
                                 "separated by \",\"; empty allows every peer (default)"),
                  QString(), Variant(), Variant(), false, ResultUse::Ignored);
    // The limit is offered only when the caller asks for the multi-client form; the callers in the
    // server and two-port blocks do not.
    if (multiClient)
        node.run.item(NumberValues({64, 256, 1024}), QStringLiteral("MaxConnections"), node.commPath, 0x12,
                      QStringLiteral("The most workstation connections open at once (default=256)"), 256, 1, 32767,
                      false, ResultUse::Ignored);
}

// Indexes run from 0, and the first empty address ends the list even when count is not reached.
QStringList LocalIpAddresses(int count)
{
    QStringList list;
    for (qint16 i = 0; i < count; ++i) {
        const QString address = GetLocalIpAddr(i);
        if (address.isEmpty())
            break;
        list.append(address);
    }
    return list;
}

// With "LOCAL" in front the list has at most twelve entries and is never empty.
QStringList LocalAddressList()
{
    return QStringList{QStringLiteral("LOCAL")} + LocalIpAddresses(11);
}

// The default stays at the object's first port, since the QorNum shift is switched off here. The
// address is declared directly instead of through declareParam because it is the last item and
// must set the node's result.
void DefTcpIdxItems(CommNodeRun &node)
{
    DeclareTcpPort(node, 5001, false, PortTip);
    node.result = node.run.item(TextValues(LocalAddressList()), QStringLiteral("Param"), node.commPath, 0x14,
                                ServerParamTip, QStringLiteral("LOCAL"));
}

void DefTcpServerItems(CommNodeRun &node)
{
    defTcpBlock(node, true);
}

void DefTcpClientItems(CommNodeRun &node)
{
    defTcpBlock(node, false);
}

// One item holds both ports as a pair, so the shared port declaration cannot be used and its steps
// are repeated here for two numbers. The listen items are declared too, since either half of the
// pair may be an "S" port.
void DefTcp2PortItems(CommNodeRun &node)
{
    DeclareTcpListenItems(node, false);
    const qint32 first = node.fixedPort != 0 ? node.fixedPort : standardFirstPort(node);
    QStringList pairs;
    // For a first port of 5001 the pairs run from "C5001|S6001" to "C5010|S6010".
    for (int j = 0; j < 10; ++j)
        pairs.append(QStringLiteral("C%1|S%2").arg(first + j).arg(first + 1000 + j));
    QString defaultPair = pairs.first();
    // The QorNum applies only to the object's standard port; a type fixed to another port keeps
    // the first pair as default.
    if (first == standardFirstPort(node)) {
        if (const std::optional<double> qorNum = ServerQorNum())
            defaultPair = QStringLiteral("C") + QString::number(*qorNum + first) + QStringLiteral("|S")
                + QString::number(*qorNum + first + 100);
    }
    node.run.item(TextValues(pairs), QStringLiteral("Port"), node.commPath, 0x14,
                  QStringLiteral("The TcpIP-PortNumbers --> set to the used port numbers (format "
                                 "\"[\"S\"/\"C\"][ReceiverPort]|[\"S\"/\"C\"][SenderPort]\")"),
                  defaultPair, Variant(), Variant(), false, ResultUse::Ignored);

    // A stored "C5001|S6001" is checked as "TCP5001|TCP6001", so both ports go into a single
    // check.
    const QString stored = ReadConf(node.commPath, QStringLiteral("Port"));
    const QString separator = QStringLiteral("|");
    // The letters are dropped: a client and a server port of the same
    // number occupy the same port.
    CheckNodePorts(node,
                   QStringLiteral("TCP") + GetListItem(stored, 0, separator).mid(1) + QStringLiteral("|TCP")
                       + GetListItem(stored, 1, separator).mid(1),
                   defaultPair);

    declareParam(node, ClientParamTip);
    declareFolderAndSendTimeOut(node);
}

} // namespace qor
