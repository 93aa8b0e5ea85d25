// Web-service host and client transport items.
#include "definitions/WebServiceTransportItems.h"

#include "core/HostInfo.h"
#include "core/SystemInfo.h"
#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"
#include "definitions/PortUseTable.h"
#include "definitions/TcpTransportItems.h"

namespace qor {

namespace {

// Declares the configuration items of the web-service transports, one function for the self-hosted
// service and one for the client. Each starts with the TCP port and the Param address under the
// communication path, then opens the layer's own folder and puts the time-outs, login and TLS
// items there. The client also has a callback channel, whose port is a second one of the same
// object and is checked together with the first. The outcome is left in the node's result, taken
// from one chosen item and not from the last one declared.
const QString ParamTip = QStringLiteral("The Host IP-Adress or ComputerName --> set always to \"localhost\" (for local "
                                        "connect), the WCF runs in \"SelfHosting Mode\"");
// Used by host and client alike. It names 10000 as default, so both CloseTimeOut items have to
// keep that default or get texts of their own.
const QString CloseTip =
    QStringLiteral("The interval of time provided for a Close operation to complete in msec. (default=10000)");

// Called before the first item under the layer path, so that the folder is declared ahead of what
// goes into it.
void declareFolder(CommNodeRun &node)
{
    node.run.folder(node.layer1, node.layerPath,
                    QStringLiteral("The special \"") + node.layer1 + QStringLiteral("\" Communication layer setup"));
}

// The choices for an address on this machine: "localhost", the computer's name, then its IP
// addresses. Used for the client's Param and for its callback address, both of which default to
// the first entry.
QStringList clientAddresses()
{
    return QStringList{QStringLiteral("localhost"), GetHostName(QString())} + LocalIpAddresses(11);
}

// Only the returned text counts; whatever the call leaves in the two locals is dropped.
QString sessionInfo(qint32 infoClass)
{
    qint32 session = -1;
    qint32 version6 = 0;
    return GetSessionInfo(infoClass, session, version6);
}

} // namespace

void DefWcfHostItems(CommNodeRun &node)
{
    DefinitionRun &run = node.run;
    // The port and Param belong to the communication path, the items after the folder to the layer
    // path. Moving an item from one group to the other changes where its value is looked up.
    DeclareTcpPort(node, 8001, true,
                   QStringLiteral("The WcfIP-PortNumber --> set to the used port number (normally \"8001...8499\")"));
    // The host offers "localhost" alone, whereas the client also offers the machine's name and
    // addresses. An address for listening has its own item, ListenAddress.
    run.item(TextValues({QStringLiteral("localhost")}), QStringLiteral("Param"), node.commPath, 0x14, ParamTip,
             QStringLiteral("localhost"), Variant(), Variant(), true);
    declareFolder(node);
    // The default stands both in the help text and as the value; a change has to touch both. The
    // client's item of the same name defaults to 3000.
    run.item(NumberValues({5000, 10000, 11000, 20000, 30000, 60000}), QStringLiteral("SendTimeOut"), node.layerPath,
             0x12,
             QStringLiteral("The interval of time provided for a Send/ConnectReq operation to complete in msec. "
                            "(default=11000)"),
             11000, 1000, 100000);
    run.item(NumberValues({5000, 7000, 10000, 20000, 30000, 60000}), QStringLiteral("CloseTimeOut"), node.layerPath,
             0x12, CloseTip, 10000, 1000, 100000);
    // The node's result is taken here. The optional items that follow do not change it, so a
    // failure result of one of them is not seen in it.
    node.result = run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("FastSend"),
                           node.layerPath, 0x12,
                           QStringLiteral("This enables the sending without result control. This allows a faster "
                                          "connection establishment, but is unsafe (default=\"N\")"),
                           QStringLiteral("N"), Variant(), Variant(), true);
    // Who may connect, and the login and TLS files of the endpoint: all
    // optional, an empty value leaves that check out.
    run.item(TextValues({QString(), QStringLiteral("127.0.0.1"), QStringLiteral("0.0.0.0")}),
             QStringLiteral("ListenAddress"), node.layerPath, 0x12,
             QStringLiteral("The IP address the WCF host listens on (leave empty to listen on the \"Param\" address)"),
             QString());
    run.item(TextValues({QString(), QStringLiteral("127.0.0.1")}), QStringLiteral("AllowedPeers"), node.layerPath,
             0x12,
             QStringLiteral("The peer IP addresses or nets (a.b.c.d/n) allowed to connect, separated by \",\" "
                            "(leave empty to allow every peer)"),
             QString());
    run.item(TextValues({QString()}), QStringLiteral("HostUser"), node.layerPath, 0x12,
             QStringLiteral("The login user name a client must give (leave empty if not used)"), QString());
    // Goes through the secret-item helper and not through run.item like the user name, because the
    // password is kept enciphered.
    DeclareSecretItem(run, QString(), QStringLiteral("HostPwd"), node.layerPath, 0x12,
                      QStringLiteral("The login password a client must give (leave empty if not used)"));
    run.item(TextValues({QString()}), QStringLiteral("CertFile"), node.layerPath, 0x12,
             QStringLiteral("The PEM certificate file for \"wss\" connections (leave empty for \"ws\")"), QString());
    run.item(TextValues({QString()}), QStringLiteral("KeyFile"), node.layerPath, 0x12,
             QStringLiteral("The PEM private key file of the certificate (leave empty for \"ws\")"), QString());
}

void DefWcfClientItems(CommNodeRun &node)
{
    DefinitionRun &run = node.run;
    const QString &path = node.layerPath;
    // The text of the TCP transports, although the ports start at 8001.
    DeclareTcpPort(node, 8001, true,
                   QStringLiteral("The TcpIP-PortNumber --> set to the used port number (normally \"5001...5499\")"));
    run.item(TextValues(clientAddresses()), QStringLiteral("Param"), node.commPath, 0x14, ParamTip,
             QStringLiteral("localhost"));
    declareFolder(node);
    // Declared before the port check below, which reads this item's configured value.
    run.item(NumberValues({80, 8000, 8100}), QStringLiteral("ClientBasePort"), path, 0x12,
             QStringLiteral("The Wcf-ClientBase IP port (callback channel for Host) --> set to the used port number "
                            "(default=80)"),
             80);
    // The callback channel is a second port of the same object.
    const QString portKey = PortUseTable::instance().key(node.slot);
    // Builds the callback port's key from the configured value: 8000 gives "TCP8000".
    const QString baseKey = QStringLiteral("TCP") + ReadConf(path, QStringLiteral("ClientBasePort"));
    // Joins the callback key to the key the slot already has, as in "<first key>|TCP8000", so that
    // both ports of the object stand in the key. Passing the callback key alone would leave out
    // the first port. A slot without a key gets the callback key only.
    CheckNodePorts(node, portKey.isEmpty() ? baseKey : portKey + u'|' + baseKey, QStringLiteral("80"), false, path,
                   QStringLiteral("ClientBasePort"));
    run.item(TextValues(clientAddresses()), QStringLiteral("ClientBaseAddr"), path, 0x12,
             QStringLiteral("The Wcf-ClientBase IP address (callback channel for Host) --> set to the used "
                            "IP/ComputerName/URI address (default=localhost)"),
             QStringLiteral("localhost"));
    // The current session's user is only offered as a choice. The default stays empty, so no login
    // name is used until someone picks one.
    run.item(TextValues({QString(), sessionInfo(SessionUserInfo)}), QStringLiteral("HostUser"), path, 0x12,
             QStringLiteral("The Wcf-Host login user name (leave empty if not used)"), QString());
    DeclareSecretItem(run, QString(), QStringLiteral("HostPwd"), path, 0x12,
                      QStringLiteral("The Wcf-Host login password (leave empty if not used)"));
    // Works like HostUser: the session's domain is offered, the default is empty.
    run.item(TextValues({QString(), sessionInfo(SessionDomainInfo)}), QStringLiteral("HostDomain"), path, 0x12,
             QStringLiteral("The Wcf-Host login Domain (leave empty if not used)"), QString());
    // Shorter than the host's 11000 by default. The help text repeats the number and has to change
    // with it.
    run.item(NumberValues({2000, 4000, 3000, 7000, 10000, 60000}), QStringLiteral("SendTimeOut"), path, 0x12,
             QStringLiteral("The interval of time provided for a Send/ConnectReq operation to complete in msec. "
                            "(default=3000)"),
             3000, 1000, 100000);
    // Sets the node's result for the client; the TLS items after it leave it as it is.
    node.result = run.item(NumberValues({5000, 7000, 10000, 20000, 30000, 60000}), QStringLiteral("CloseTimeOut"),
                           path, 0x12, CloseTip, 10000, 1000, 100000);
    // TLS towards a host that has a certificate: optional, "N" is plain.
    run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("UseTls"), path, 0x12,
             QStringLiteral("\"Y\" connects with \"wss\" and checks the host's certificate (default=\"N\")"),
             QStringLiteral("N"), Variant(), Variant(), true);
    // Adds to the system's authorities and does not replace them. It matters only with UseTls set
    // to "Y", since a plain connection checks no certificate.
    run.item(TextValues({QString()}), QStringLiteral("CaFile"), path, 0x12,
             QStringLiteral("A PEM file of the authorities the host's certificate is checked against besides the "
                            "system's (leave empty if not used)"),
             QString());
}

} // namespace qor
