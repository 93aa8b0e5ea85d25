// Serial-port transport items.
#include "definitions/SerialTransportItems.h"

#include "xml/XmlConfigModule.h"
#include "definitions/CommDefinitions.h"
#include "definitions/DefinitionRun.h"

namespace qor {

// Declares the configuration items of a serial transport on two nodes: port and line parameters go
// to the COMM node, everything after the folder call to the layer node. The port comes first
// because the in-use check reads it back from the configuration. Device, side and layer name
// decide which of the later items exist, and only the last declaration sets the node's result.
void DefSerialItems(CommNodeRun &node)
{
    // "COMEx" gets the suggestions 17 to 25 with default 17, the plain layer 1 to 9 with default
    // 1. These are suggestions only: the bounds passed with the item reach 128 and 16.
    const bool ex = node.layer1 == QStringLiteral("COMEx");
    const int first = ex ? 17 : 1;
    QList<Variant> ports;
    for (int i = 0; i < 9; ++i)
        ports.append(Variant(first + i));
    const QString defaultPort = QString::number(first);
    node.run.item(ports, QStringLiteral("Port"), node.commPath, 0x14,
                  ex ? QStringLiteral("The COM port --> set to used COM-Port number (1...128)")
                     : QStringLiteral("The COM port --> set to used COM-Port number (1...16)"),
                  defaultPort, 1, ex ? 128 : 16, false, ResultUse::Ignored);

    // The check takes the port now in the configuration, not the default, so it must follow the
    // declaration. A stored 3 is checked as "COM3".
    CheckNodePorts(node, QStringLiteral("COM") + ReadConf(node.commPath, QStringLiteral("Port")), defaultPort);

    const QStringList params = {QStringLiteral("9600,N,8,1"), QStringLiteral("4800,N,8,1"),
                                QStringLiteral("9600,E,8,1"), QStringLiteral("9600,O,8,1"),
                                QStringLiteral("9600,N,7,1"), QStringLiteral("9600,N,8,2")};
    // The default comes from the node, so it need not be the first suggestion or in the list at
    // all.
    node.run.item(TextValues(params),
                  QStringLiteral("Param"), node.commPath, 0x14,
                  QStringLiteral("The COM parameters --> set to \"[BaudRate],[Parity],[DataBits],[StopBits]\""),
                  node.serialParamDef);
    node.run.folder(node.layer1, node.layerPath,
                    QStringLiteral("The special \"") + node.layer1 + QStringLiteral("\" Communication layer setup"));
    if (!ex)
        node.run.item(TextValues({QString(), QStringLiteral("/dev/ttyUSB0"), QStringLiteral("/dev/ttyACM0")}),
                      QStringLiteral("Device"), node.layerPath, 0x12,
                      QStringLiteral("The serial device --> empty to use the COM port number (default), or the "
                                     "device path (e.g. \"/dev/ttyUSB0\" or \"/dev/serial/by-id/...\")"),
                      QString(), Variant(), Variant(), false, ResultUse::Ignored);
    // Only the device side buffers incoming records; a node of the other side gets neither the
    // mode nor the size limit.
    if (node.side == QStringLiteral("QOR")) {
        node.run.item(TextValues({QStringLiteral("N"), QStringLiteral("Y")}), QStringLiteral("COM_BufferMode"),
                      node.layerPath, 0x12,
                      QStringLiteral("The BufferMode parameter --> set \"N\" to disable BufferMode(default) or \"Y\" "
                                     "to buffer incoming records for LinkState < LinkAlive"),
                      QStringLiteral("N"), Variant(), Variant(), true);
        node.run.item(NumberValues({16, 64, 256}), QStringLiteral("COM_BufferMaxMB"), node.layerPath, 0x12,
                      QStringLiteral("The BufferMaxMB parameter --> the size in MiB the buffer file may reach "
                                     "(default 64); records received beyond it are dropped and reported"),
                      64, Variant(), Variant(), true);
    }
    // Later callers see this item's result alone, as the results of the declarations above are
    // dropped.
    node.result = node.run.item(NumberValues({0, 100, 200, 500, 1000}), QStringLiteral("COM_PollEvents"),
                                node.layerPath, 0x12,
                                QStringLiteral("The PollEvents parameter --> set \"0\" to disable PollEvents(default) "
                                               "or >\"0\" to poll the received buffer in the defined interval (in ms) "
                                               "for incoming data (only in case of problems with Equinox/Digi boxes)"),
                                0, Variant(), Variant(), true);
}

} // namespace qor
