// The schemas the interface server offers the workstations: copied from the
// link's own schema sets, then completed with the attributes the server's
// logic works with, trimmed of the features the interface's switches leave
// off and extended with the schemas the logic needs but the link lacks.
// Combinations that keep a feature from working are warned about; nothing
// here stops the link.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class ParseMainClass;
class SvrInterfaceConfig;
class XmlDocClass;

class SvrSchemaLogic
{
public:
    // Bits of the data resynchronisation's default selection.
    enum ResyncBits : qint32 {
        ResyncGuestTable = 4,
        ResyncGuestIn = 8,
        ResyncRoomEquipment = 32,
        ResyncGuestOut = 256,
    };

    // Refills busiOut from xmlOut and busiIn from xmlIn and checks them
    // against the logic; dataResyncDefault is changed only when the link
    // offers the data resynchronisation. Warnings and failures go out
    // through the driver's error event; always true.
    static bool CheckSchemaToLogic(const XmlDocClass &xmlOut, const XmlDocClass &xmlIn, XmlDocClass &busiOut,
                                   XmlDocClass &busiIn, const SvrInterfaceConfig &config, qint32 &dataResyncDefault,
                                   ParseMainClass &driver);
    // Declares the attribute in the schema of that name; true when it did.
    static bool AddBusiSchemaAttr(XmlDocClass &set, const QString &schemaName, const QString &attrName,
                                  ParseMainClass &driver);
    // Marks the attribute unused (an empty default); true when it did.
    static bool SetBusiSchemaAttrUnused(XmlDocClass &set, const QString &schemaName, const QString &attrName,
                                        ParseMainClass &driver);
    // The command check of every workstation schema of both sets.
    static void CheckBusiSchemasToCmd(XmlDocClass &busiOut, XmlDocClass &busiIn, const SvrInterfaceConfig &config,
                                      ParseMainClass &driver);

    // The text of a schema the logic adds when the link lacks it ("" for a
    // name it does not know). The room assignment carries the old
    // equipment only with withOldEquipment.
    static QString BuiltInSchema(const QString &schemaName, bool withOldEquipment = false);
    // The schema name as the monitor lines show it: without "Schema".
    static QString ShortName(const QString &schemaName);
};

} // namespace qor
