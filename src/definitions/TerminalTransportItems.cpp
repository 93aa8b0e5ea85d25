// Payment-terminal control transport items.
#include "definitions/TerminalTransportItems.h"

#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"

namespace qor {

// Declares the items of a payment terminal that is reached either over TCP or through a serial
// port. The same two items, Param and Port, serve both cases, and the stored Param decides which
// kind of port is checked for use. Both must therefore be declared before the check. The remaining
// items go into the layer folder, and the last of them sets the node's result.
void DefTerminalItems(CommNodeRun &node)
{
    DefinitionRun &run = node.run;
    run.folder(node.layer1, node.layerPath,
               QStringLiteral("The special \"") + node.layer1 + QStringLiteral("\" Communication layer setup"));
    QStringList params = {QStringLiteral("127.0.0.1"), QStringLiteral("COM1")};
    // A configured address is put in front so that it appears among the suggestions; the default
    // stays 127.0.0.1.
    if (ConfExist(node.commPath, QStringLiteral("Param")))
        params.prepend(ReadConf(node.commPath, QStringLiteral("Param")));
    run.item(TextValues(params), QStringLiteral("Param"), node.commPath, 0x14,
             QStringLiteral("The remote IP-Adress or COM-Port of the terminal --> set to \"[IP-Adress format]\" "
                            "(default: 127.0.0.1) or to the COM-Port (e.g. \"COM1)\" if the terminal is connected via "
                            "RS-232"),
             QStringLiteral("127.0.0.1"), Variant(), Variant(), false, ResultUse::Ignored);
    // Only a lower bound is given: the value may be a baud rate, and 115200 lies above the highest
    // TCP port, 65535.
    run.item(NumberValues({9500, 115200}), QStringLiteral("Port"), node.commPath, 0x14,
             QStringLiteral("The TcpIP-PortNumber or COM-Port Baudrate --> set to the used port number (default: 9500) "
                            "or baudrate (e.g. 115200)"),
             9500, 0);

    // A terminal on a serial port occupies that port like a serial transport.
    const QString param = ReadConf(node.commPath, QStringLiteral("Param"));
    // The test ignores case, and the name is checked in capitals: "com3" becomes "COM3", the form
    // the serial transports use. Otherwise the port number counts and the address plays no part,
    // giving "TCP9500" by default.
    if (param.left(3).toUpper() == QStringLiteral("COM"))
        CheckNodePorts(node, param.toUpper(), QStringLiteral("115200"));
    else
        CheckNodePorts(node, QStringLiteral("TCP") + ReadConf(node.commPath, QStringLiteral("Port")),
                       QStringLiteral("9500"));

    const QString &path = node.layerPath;
    run.item(NumberValues({100, 200, 500, 750, 1000}), QStringLiteral("OCX_SRP_PollEvents"), path, 0x12,
             QStringLiteral("The PollEvents parameter --> check for replies to requests in the defined interval (in ms "
                            "/ default: 200 ms)."),
             200, Variant(), Variant(), true);
    run.item(NumberValues({20}), QStringLiteral("OCX_SRP_PrintWidth"), path, 0x12,
             QStringLiteral("Set the print width as used by the terminal (default: 20)"), 20, 0, 10000);
    run.item(NumberValues({4}), QStringLiteral("OCX_SRP_OptionalConfigParameter"), path, 0x12,
             QStringLiteral("Optional configuration parameter used in setOptConfig() --> Default for TCP/IP: \"4\""), 0,
             0);
    // The only result kept; those of the items above are dropped.
    node.result = run.item(NumberValues({1, 2, 3, 4, 5}), QStringLiteral("OCX_SRP_LogLevel"), path, 0x12,
                           QStringLiteral("Log level of the logfile written by the ocx component (not the Qor5 "
                                          "logfile!) --> \"1\" = most detailed  - \"5\" = no logging (default)"),
                           5, Variant(), Variant(), true);
}

} // namespace qor
