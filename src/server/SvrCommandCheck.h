// Two decisions that rest on the interface configuration: whether the
// action a workstation schema describes is switched on by the command
// switches, and which interface's room view supplies the room rights of
// post lists.
#pragma once

#include <QString>

namespace qor {

class CommMainClass;
class ParseMainClass;
class SvrInterfaceConfig;
class XmlDocClass;

class SvrCommandCheck
{
public:
    // Whether the switches leave the action on.
    static bool IsActionActive(const QString &action, const SvrInterfaceConfig &config);
    // The same for the action of an XDR schema text, shown on the monitor.
    static bool CheckSchemaToCmd(const QString &schemaXml, const SvrInterfaceConfig &config, ParseMainClass &driver);
    // The interface whose rooms have the most free rights, when the post
    // list schema asks for rights; else the own number.
    static qint32 GetRoomRightSource(CommMainClass &comm, qint32 qorNum, const XmlDocClass &busiIn);
};

} // namespace qor
