// The workstation schema sets of the interface server and their check
// against what the server's logic needs.
#include "server/SvrSchemaLogic.h"

#include "actions/XmlLogicModule.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/ParseMainClass.h"
#include "monitor/MonLineTags.h"
#include "server/SvrCommandCheck.h"
#include "server/SvrHandlerContext.h"
#include "server/SvrInterfaceConfig.h"
#include "xml/XmlDocClass.h"

#include <functional>

namespace qor {

namespace {

const QString kSource = QStringLiteral("ParseSvrClass/CheckSchemaToLogic");

using Ctx = SvrHandlerContext;

// True only when all the requested bits are set: a value of 3 passes for 1, 2 and 3 but not for 4.
bool hasBits(const Variant &value, qint64 bits)
{
    return (Ctx::switchValue(value) & bits) == bits;
}

// One attribute of a built-in schema with its property, if any.
struct BuiltInAttr
{
    const char *name;
    // Property and value belong together: value is read only when property is set, and both are
    // then written into the attribute's declaration.
    const char *property = nullptr;
    const char *value = nullptr;
};

struct BuiltInDef
{
    const char *schema;
    const char *element;
    bool out;
    // An initializer_list does not own its elements, so these definitions belong in a table of
    // static lifetime. BuiltInSchema copies the list before it adds to it.
    std::initializer_list<BuiltInAttr> attrs;
};

// These are the schemas the check can supply itself when a set lacks them. Names ending in _I are
// added to the out set and names ending in _O to the in set. Some entries lack attributes the
// logic wants; the rules add those afterwards, so a change here should be compared with the
// complete() calls below.
const BuiltInDef kBuiltIns[] = {
    {"RoomAssignmentSchema_I",
     "RoomAssignment",
     true,
     {{"AnswerStat"},
      {"ClearText"},
      {"GuestNum"},
      {"RoomNum"},
      {"DefRef0"},
      {"EquipmentNumber"},
      {"EquipmentPoolId"},
      {"EquipmentStatus"}}},
    {"GuestMessSchema_I",
     "GuestMess",
     true,
     {{"GuestName"}, {"MessageText"}, {"RoomNum"}, {"GuestNum"}, {"Date"}, {"Time"}}},
    {"WakeupClearSchema_O", "WakeupClear", false, {{"RoomNum", "required", "yes"}, {"UserID"}, {"Date"}, {"Time"}}},
    {"NightauditStartSchema_O", "NightauditStart", false, {{"Date"}, {"Time"}}},
    {"NightauditEndSchema_O", "NightauditEnd", false, {{"Date"}, {"Time"}}},
    {"KeyRequestSchema_O", "KeyRequest", false, {{"RoomNum"}, {"GuestNum"}, {"KeyCoder"}, {"WSNum"}, {"UserID"}}},
    {"KeyDeleteSchema_O", "KeyDelete", false, {{"RoomNum"}, {"KeyCoder"}, {"WSNum"}, {"UserID"}}},
    {"KeyAnswerSchema_I",
     "KeyAnswer",
     true,
     {{"AnswerStat", "default", "OK"}, {"ClearText"}, {"RoomNum"}, {"KeyCoder"}, {"WSNum"}}},
};

// The rules of the check over the two sets, each reporting what fails in
// it and going on.
class SchemaRules
{
public:
    // Holds references only, so both sets and the driver must outlive the object.
    SchemaRules(XmlDocClass &out, XmlDocClass &in, ParseMainClass &driver) : out(out), in(in), driver(driver) {}

    // A negative schema number means that the set has no schema of that name.
    static bool present(const XmlDocClass &set, const QString &s) { return set.GetSchemaNum(s) >= 0; }
    static bool carries(const XmlDocClass &set, const QString &s, const QString &a) { return SchemaHasAttr(set, s, a); }

    bool add(XmlDocClass &set, const QString &s, const QString &a)
    {
        return SvrSchemaLogic::AddBusiSchemaAttr(set, s, a, driver);
    }
    // Adds only what is missing, so it can run again on a schema that is already complete. A
    // schema the set does not have is left out, because AddBusiSchemaAttr returns false for it.
    void complete(XmlDocClass &set, const QString &s, const QStringList &attrs)
    {
        for (const QString &a : attrs)
            if (!carries(set, s, a))
                add(set, s, a);
    }
    // Attributes the schema does not carry are skipped, so a rule can pass its full list for each
    // guest schema.
    void markUnused(XmlDocClass &set, const QString &s, const QStringList &attrs)
    {
        for (const QString &a : attrs)
            if (carries(set, s, a))
                SvrSchemaLogic::SetBusiSchemaAttrUnused(set, s, a, driver);
    }
    // A warning changes neither the schemas nor the result of the check; the rule that gives it
    // carries on.
    void warn(const QString &description, const QString &action)
    {
        driver.OnError(Parse_Schema, kSource, description, action, 50);
    }
    void addBuiltIn(XmlDocClass &set, const QString &s, bool withOldEquipment = false)
    {
        QString ignored;
        set.AddSchemaCache(SvrSchemaLogic::BuiltInSchema(s, withOldEquipment), &ignored);
        // The set is named by comparing addresses, so the argument has to be one of the two sets
        // this object was built with.
        driver.OnMonDisplay(MonMessLvl2,
                            QStringLiteral("CheckSchemaToLogic: Schema \"") + SvrSchemaLogic::ShortName(s)
                                + QStringLiteral("\" added in ")
                                + (&set == &out ? QStringLiteral("poXmlBusiOut.") : QStringLiteral("poXmlBusiIn.")));
    }
    // Runs one rule; a failure inside it is reported and the next rule runs.
    void guarded(const std::function<void()> &rule)
    {
        // Only RaisedError is caught; other exceptions leave the check. What a rule changed before
        // it failed stays changed, and later rules work with that state.
        try {
            rule();
        } catch (const RaisedError &error) {
            driver.OnError(error.number(), kSource, error.description(), QString(), -1);
        }
    }

    XmlDocClass &out;
    XmlDocClass &in;
    ParseMainClass &driver;
};

} // namespace

// Shortens names for the monitor lines: "GuestInSchema_O" becomes "GuestIn_O".
QString SvrSchemaLogic::ShortName(const QString &schemaName)
{
    return QString(schemaName).remove(QStringLiteral("Schema"));
}

// Builds the schema text from the table entry of that name and returns an empty string when there
// is none. The old-equipment option has an effect only for RoomAssignmentSchema_I, where it
// appends three attributes.
QString SvrSchemaLogic::BuiltInSchema(const QString &schemaName, bool withOldEquipment)
{
    for (const BuiltInDef &def : kBuiltIns) {
        if (schemaName != QLatin1String(def.schema))
            continue;
        QList<BuiltInAttr> attrs(def.attrs.begin(), def.attrs.end());
        if (withOldEquipment && schemaName == QLatin1String("RoomAssignmentSchema_I"))
            attrs.append(QList<BuiltInAttr>{{"EquipmentOldNumber"}, {"EquipmentOldPoolId"}, {"EquipmentOldStatus"}});
        QString text = QStringLiteral("<Schema name=\"%1\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                      "<ElementType name=\"%2\" model=\"closed\">")
                           .arg(schemaName, QLatin1String(def.element));
        // Each attribute is written twice, as a declaration and as its use in the element. The
        // model is closed, so a record may hold only attributes listed here. For AnswerStat of
        // KeyAnswer the declaration also carries the default OK.
        for (const BuiltInAttr &attr : attrs) {
            const QString name = QLatin1String(attr.name);
            text += QStringLiteral("<AttributeType name=\"") + name + u'"';
            if (attr.property)
                text += u' ' + QLatin1String(attr.property) + QStringLiteral("=\"") + QLatin1String(attr.value) + u'"';
            text += QStringLiteral("/><attribute type=\"") + name + QStringLiteral("\"/>");
        }
        return text + QStringLiteral("</ElementType></Schema>");
    }
    return QString();
}

// Takes the schema out of the set as text, loads it into the set's own document, adds the
// attribute there and caches the result. Whatever document the set had loaded before is replaced.
// False means nothing was added.
bool SvrSchemaLogic::AddBusiSchemaAttr(XmlDocClass &set, const QString &schemaName, const QString &attrName,
                                       ParseMainClass &driver)
{
    const QString text = set.GetSchemaNameXml(schemaName);
    // Rules may name a schema that the set does not hold; it is turned away here before the loaded
    // document is touched.
    if (set.GetSchemaNum(schemaName) < 0 || text.isEmpty())
        return false;
    set.LoadXml(text);
    QString element;
    if (!set.AddAttrDefInSchemaXml(attrName, element, Variant(), Variant()))
        return false;
    // Until this call the new attribute exists only in the loaded document, and lookups in the set
    // would not find it.
    set.AddSchemaCache(set.Xml(true, true));
    driver.OnMonDisplay(MonMessLvl2, QStringLiteral("CheckSchemaToLogic: Attribute \"") + attrName
                                         + QStringLiteral("\" added in BusiSchema \"") + ShortName(schemaName)
                                         + QStringLiteral("\"."));
    return true;
}

// Returns false without a monitor line when the set does not make the change.
bool SvrSchemaLogic::SetBusiSchemaAttrUnused(XmlDocClass &set, const QString &schemaName, const QString &attrName,
                                             ParseMainClass &driver)
{
    if (!set.SetSchemaNameAttrModel(schemaName, attrName, Variant(QString()), Variant()))
        return false;
    driver.OnMonDisplay(MonMessLvl2, QStringLiteral("CheckSchemaToLogic: Attribute \"") + attrName
                                         + QStringLiteral("\" set to unused in BusiSchema \"") + ShortName(schemaName)
                                         + QStringLiteral("\"."));
    return true;
}

// Copies both schema sets into the business sets and adapts only the copies, rule by rule. The
// order matters, since later rules see what earlier ones added. Problems are told through the
// driver alone, and the result is true whatever was found. The resync default is written only by
// the second rule and otherwise keeps the caller's value.
bool SvrSchemaLogic::CheckSchemaToLogic(const XmlDocClass &xmlOut, const XmlDocClass &xmlIn, XmlDocClass &busiOut,
                                        XmlDocClass &busiIn, const SvrInterfaceConfig &config,
                                        qint32 &dataResyncDefault, ParseMainClass &driver)
{
    SchemaRules r(busiOut, busiIn, driver);
    XmlDocClass &out = busiOut;
    XmlDocClass &in = busiIn;
    const auto S = [](const char *name) { return QString::fromLatin1(name); };
    const auto present
        = [](const XmlDocClass &set, const char *s) { return SchemaRules::present(set, QLatin1String(s)); };
    const auto carries = [](const XmlDocClass &set, const char *s, const char *a) {
        return SchemaRules::carries(set, QLatin1String(s), QLatin1String(a));
    };
    const QString gIn = S("GuestInSchema_O"), gOut = S("GuestOutSchema_O"), gChg = S("GuestdataChangeSchema_O");

    // Copy.
    r.guarded([&] { out.ClearSchemaCache(QString()); });
    // Both sets are emptied first, so that nothing from an earlier run is left among the copies.
    r.guarded([&] { in.ClearSchemaCache(QString()); });
    for (const auto &pair : {std::pair<const XmlDocClass *, XmlDocClass *>{&xmlOut, &out}, {&xmlIn, &in}}) {
        const XmlDocClass *from = pair.first;
        XmlDocClass *to = pair.second;
        // Each schema is copied under a guard of its own, so one that raises an error is reported
        // and the rest still arrive.
        const qint32 count = from->SchemaItemNum();
        for (qint32 i = 0; i < count; ++i)
            r.guarded([&, i, from, to] { to->AddSchemaCache(from->GetSchemaItemXml(i)); });
    }

    // Data resynchronisation defaults.
    r.guarded([&] {
        // Without a resync request in the out set there is nothing to prepare, and the default
        // stays as the caller set it.
        if (!present(out, "DataResyncSchema_I"))
            return;
        if (present(in, "GuestInSchema_O"))
            r.complete(in, gIn, {S("SwapFlag")});
        if (present(in, "GuestOutSchema_O"))
            r.complete(in, gOut, {S("SwapFlag")});
        // With bit 1 set, the schemas decide: check-in and check-out together give guest-out plus
        // guest-in, check-in alone gives guest-in plus the guest table. If there is no check-in
        // schema, this step assigns nothing.
        if (hasBits(config.mvCmdChk, 1) && present(in, "GuestInSchema_O") && present(in, "GuestOutSchema_O"))
            dataResyncDefault = ResyncGuestOut + ResyncGuestIn;
        else if (hasBits(config.mvCmdChk, 1) && present(in, "GuestInSchema_O"))
            dataResyncDefault = ResyncGuestIn + ResyncGuestTable;
        // Bit 2 is joined with OR, so it adds to the guest choice above or to the caller's value.
        // With mvCmdChk 3 and all three schemas present, the result covers check-out, check-in and
        // room equipment.
        if (hasBits(config.mvCmdChk, 2) && present(in, "RoomEquipmentSchema_O"))
            dataResyncDefault |= ResyncRoomEquipment;
    });

    // Guest check-in and check-out.
    r.guarded([&] {
        if (!present(in, "GuestInSchema_O"))
            return;
        r.complete(in, gIn, {S("GuestShareflag")});
        if (config.miNoPost == 1)
            r.add(in, gIn, S("NoPost"));
        // The guest number is added to check-in when bit 4 of mvCmdMsg is set and the
        // room-equipment schema of the out set carries voicemail. This has to happen before the
        // guest-number rule below, which would otherwise warn about the missing attribute.
        if (hasBits(config.mvCmdMsg, 4) && carries(out, "RoomEquipmentSchema_I", "VoiceMail")
            && !carries(in, "GuestInSchema_O", "GuestNum"))
            r.add(in, gIn, S("GuestNum"));
    });
    r.guarded([&] {
        if (present(in, "GuestOutSchema_O"))
            r.complete(in, gOut, {S("GuestShareflag")});
    });

    // Guest data changes.
    r.guarded([&] {
        if (!present(in, "GuestdataChangeSchema_O"))
            return;
        r.complete(in, gChg, {S("GuestShareflag")});
        // The old share flag is added only where the schema also tells the old room number.
        if (!carries(in, "GuestdataChangeSchema_O", "GuestShareflagOld")
            && carries(in, "GuestdataChangeSchema_O", "RoomOldNum"))
            r.add(in, gChg, S("GuestShareflagOld"));
        // With the room switch at 0 the attributes about the former room are marked unused. That
        // includes the old share flag, even when it was added just above, so this step has to come
        // second.
        if (Ctx::switchNumber(config.mvCmdRm) == 0)
            r.markUnused(in, gChg,
                         {S("RoomOldNum"), S("GuestShareflagOld"), S("EquipmentOldNumber"), S("EquipmentOldStatus"),
                          S("EquipmentOldPoolId")});
    });

    // Guest numbers.
    r.guarded([&] {
        // This rule only warns and repairs nothing. It compares the check-out schema with the
        // other two guest schemas and runs after the rules that may have added attributes to them.
        if (!present(in, "GuestOutSchema_O"))
            return;
        const QString igst = QStringLiteral("IGST handling might not be possible.");
        if (!present(in, "GuestInSchema_O"))
            r.warn(QStringLiteral("\"GuestOutSchema_O\" exist but \"GuestInSchema_O\" does not exist."), igst);
        // A guest number at check-out calls for the same number at check-in and in data changes.
        // If check-out carries GuestNum and both others are present without it, two warnings are
        // given.
        if (carries(in, "GuestOutSchema_O", "GuestNum")) {
            if (present(in, "GuestInSchema_O") && !carries(in, "GuestInSchema_O", "GuestNum"))
                r.warn(QStringLiteral("Attribute \"GuestNum\" exist in \"GuestOutSchema_O\" but is not defined in "
                                      "\"GuestInSchema_O\"."),
                       igst);
            if (present(in, "GuestdataChangeSchema_O") && !carries(in, "GuestdataChangeSchema_O", "GuestNum"))
                r.warn(QStringLiteral("Attribute \"GuestNum\" exist in \"GuestOutSchema_O\" but is not defined in "
                                      "\"GuestdataChangeSchema_O\"."),
                       igst);
        }
    });

    // Room equipment.
    r.guarded([&] {
        // One guest schema with EquipmentStatus is enough to start the rule; with none, no room
        // assignment is added either.
        if (!carries(in, "GuestInSchema_O", "EquipmentStatus") && !carries(in, "GuestOutSchema_O", "EquipmentStatus")
            && !carries(in, "GuestdataChangeSchema_O", "EquipmentStatus"))
            return;
        const QStringList equipment = {S("EquipmentNumber"), S("EquipmentStatus"), S("EquipmentPoolId")};
        // At 0 the equipment attributes are marked unused in all three guest schemas, and only the
        // data change has the old ones as well. At any other value the pool id and the request
        // type are added to the guest schemas that are present.
        if (Ctx::switchNumber(config.mvCmdVn) == 0) {
            r.markUnused(in, gIn, equipment);
            r.markUnused(in, gOut, equipment);
            r.markUnused(in, gChg,
                         equipment
                             + QStringList{S("EquipmentOldNumber"), S("EquipmentOldStatus"), S("EquipmentOldPoolId")});
        } else {
            for (const QString &attr : {S("EquipmentPoolId"), S("RequestType")})
                for (const QString &s : {gIn, gOut, gChg})
                    if (SchemaRules::present(in, s))
                        r.complete(in, s, {attr});
        }
        // The built-in assignment includes the old equipment only when data changes carry both the
        // equipment status and the old room. The message schema is considered only for an
        // assignment that was already there; the built-in one has no GuestPin, so the else loses
        // no case.
        if (!present(out, "RoomAssignmentSchema_I"))
            r.addBuiltIn(out, S("RoomAssignmentSchema_I"),
                         carries(in, "GuestdataChangeSchema_O", "EquipmentStatus")
                             && carries(in, "GuestdataChangeSchema_O", "RoomOldNum"));
        else if (!present(out, "GuestMessSchema_I") && carries(out, "RoomAssignmentSchema_I", "GuestPin"))
            r.addBuiltIn(out, S("GuestMessSchema_I"));
        // Applies to a supplied and a built-in assignment alike; the built-in one gets its
        // GuestFormattedname here.
        r.complete(out, S("RoomAssignmentSchema_I"),
                   {S("GuestNum"), S("GuestFormattedname"), S("DefRef0"), S("EquipmentNumber"), S("EquipmentStatus"),
                    S("EquipmentPoolId")});
    });

    // Workstation numbers.
    r.guarded([&] {
        // A guest schema that carries the equipment status is also given the workstation number.
        for (const QString &s : {gIn, gOut, gChg})
            if (SchemaRules::carries(in, s, S("EquipmentStatus")) && !SchemaRules::carries(in, s, S("WSNum")))
                r.add(in, s, S("WSNum"));
    });

    // Wake-up calls.
    r.guarded([&] {
        const QString wake = QStringLiteral("Wakeup handling might not be possible.");
        const bool wak2 = Ctx::switchNumber(config.mvCmdWak) == 2;
        if (present(out, "WakeupSetSchema_I")
            && !(carries(out, "WakeupSetSchema_I", "RoomNum") && carries(out, "WakeupSetSchema_I", "Time")))
            r.warn(QStringLiteral("Attributes \"RoomNum\" and \"Time\" must exist in \"WakeupSetSchema_I\"."), wake);
        if (present(out, "WakeupResultSchema_I")) {
            // Date and time are wanted only when mvCmdWak is 2. A result schema with RoomNum,
            // AnswerStat and Time but no Date passes at 1; at 2 it is reported, with the advice to
            // change ICFG_CMD_WAKE.
            const bool dateTime
                = carries(out, "WakeupResultSchema_I", "Time") && carries(out, "WakeupResultSchema_I", "Date");
            if (!carries(out, "WakeupResultSchema_I", "RoomNum") || !carries(out, "WakeupResultSchema_I", "AnswerStat")
                || (wak2 && !dateTime)) {
                if (wak2)
                    r.warn(QStringLiteral("Attributes \"RoomNum\", \"AnswerStat\", \"Date\" and \"Time\" must exist in "
                                          "\"WakeupResultSchema_I\"."),
                           dateTime ? wake
                                    : QStringLiteral("You need to change ICFG_CMD_WAKE to internal Wake-up handling."));
                else
                    r.warn(QStringLiteral("Attributes \"RoomNum\" and \"AnswerStat\" must exist in "
                                          "\"WakeupResultSchema_I\"."),
                           wake);
            }
        }
        if (present(out, "WakeupClearSchema_I") && !carries(out, "WakeupClearSchema_I", "RoomNum"))
            r.warn(QStringLiteral("Attributes \"RoomNum\" must exist in \"WakeupClearSchema_I\"."), wake);
        if (present(in, "WakeupSetSchema_O")) {
            r.complete(in, S("WakeupSetSchema_O"), {S("UserID")});
            if (!carries(in, "WakeupSetSchema_O", "RoomNum") || !carries(in, "WakeupSetSchema_O", "Date")
                || !carries(in, "WakeupSetSchema_O", "Time"))
                r.warn(QStringLiteral("Attributes \"RoomNum\", \"Date\" and \"Time\" must exist in "
                                      "\"WakeupSetSchema_O\"."),
                       wake);
        }
        // A clear schema that is present gets the user id and is checked for the room number. If
        // only the set schema exists, the built-in clear schema is added, and that one already has
        // both, with RoomNum marked as required.
        if (present(in, "WakeupClearSchema_O")) {
            r.complete(in, S("WakeupClearSchema_O"), {S("UserID")});
            if (!carries(in, "WakeupClearSchema_O", "RoomNum"))
                r.warn(QStringLiteral("Attributes \"RoomNum\" must exist in \"WakeupClearSchema_O\"."), wake);
        } else if (present(in, "WakeupSetSchema_O")) {
            r.addBuiltIn(in, S("WakeupClearSchema_O"));
        }
    });

    // Room-equipment records.
    r.guarded([&] {
        const QString re = QStringLiteral("RoomEquipment handling might not be possible.");
        if (present(in, "RoomEquipmentSchema_O") && !carries(in, "RoomEquipmentSchema_O", "RoomNum")
            && !carries(in, "RoomEquipmentSchema_O", "GuestNum"))
            r.warn(QStringLiteral("Attributes \"RoomNum\" or \"GuestNum\" must exist in \"RoomEquipmentSchema_O\"."),
                   re);
        // A print-out needs no room or guest, so PrinterPort together with ClearText is accepted
        // as well. One of the two alone is not enough.
        if (present(out, "RoomEquipmentSchema_I") && !carries(out, "RoomEquipmentSchema_I", "RoomNum")
            && !carries(out, "RoomEquipmentSchema_I", "GuestNum")
            && !(carries(out, "RoomEquipmentSchema_I", "PrinterPort")
                 && carries(out, "RoomEquipmentSchema_I", "ClearText")))
            r.warn(QStringLiteral("Attributes \"RoomNum\" or \"GuestNum\" or \"PrinterPort\"+\"ClearText\" must exist "
                                  "in \"RoomEquipmentSchema_I\"."),
                   re);
    });

    // Night audit.
    r.guarded([&] {
        // Both night audit schemas are added without looking at the configuration, each on its
        // own, so a set that holds one of them gets just the other.
        if (!present(in, "NightauditStartSchema_O"))
            r.addBuiltIn(in, S("NightauditStartSchema_O"));
        if (!present(in, "NightauditEndSchema_O"))
            r.addBuiltIn(in, S("NightauditEndSchema_O"));
    });

    // Walks over the positions of a set, counted at the start; a position
    // whose schema gained an attribute is examined again.
    const auto walk = [&r](XmlDocClass &set, const std::function<QString(const QString &)> &missing) {
        // If counting raises an error, the count stays 0 and the walk does nothing.
        qint32 count = 0;
        r.guarded([&] { count = set.SchemaItemNum(); });
        for (qint32 i = 0; i < count;) {
            bool again = false;
            r.guarded([&] {
                const QString name = set.GetSchemaName(i);
                const QString attr = missing(name);
                // The position is repeated only after an attribute was really added. When the
                // addition is refused or raises an error, again stays false and the walk moves on,
                // which keeps it from circling on one schema.
                again = !attr.isEmpty() && r.add(set, name, attr);
            });
            if (!again)
                ++i;
        }
    };

    // Clear texts.
    const auto clearText = [](XmlDocClass &set) {
        // A schema that carries an answer status also needs the text to go with it. An empty
        // result tells the walk that nothing is missing.
        return [&set](const QString &name) {
            return SchemaRules::carries(set, name, QStringLiteral("AnswerStat"))
                           && !SchemaRules::carries(set, name, QStringLiteral("ClearText"))
                       ? QStringLiteral("ClearText")
                       : QString();
        };
    };
    walk(out, clearText(out));
    walk(in, clearText(in));

    // Key cards.
    r.guarded([&] {
        // Both states are read before anything is added. Either schema brings in the other, and a
        // set with neither stays without key requests.
        const bool request = present(in, "KeyRequestSchema_O"), remove = present(in, "KeyDeleteSchema_O");
        if (request && !remove)
            r.addBuiltIn(in, S("KeyDeleteSchema_O"));
        else if (remove && !request)
            r.addBuiltIn(in, S("KeyRequestSchema_O"));
        // The completion comes after the built-in schemas, since those lack some of these
        // attributes; the built-in KeyRequest, for instance, gets its date and time here.
        if (present(in, "KeyRequestSchema_O"))
            r.complete(
                in, S("KeyRequestSchema_O"),
                {S("WSNum"), S("UserID"), S("Date"), S("Time"), S("GuestNum"), S("DefRef0"), S("GuestShareflag")});
        if (present(in, "KeydataChangeSchema_O"))
            r.complete(in, S("KeydataChangeSchema_O"),
                       {S("WSNum"), S("UserID"), S("Date"), S("Time"), S("GuestNum"), S("DefRef0")});
        if (present(in, "KeyDeleteSchema_O"))
            r.complete(in, S("KeyDeleteSchema_O"),
                       {S("WSNum"), S("UserID"), S("GuestNum"), S("GuestShareflag"), S("Date"), S("Time")});
        if (present(in, "KeyReadSchema_O"))
            r.complete(in, S("KeyReadSchema_O"), {S("Date"), S("Time")});
        // Requests, changes and deletions each call for an answer schema, while KeyReadSchema_O
        // alone does not. The built-in answer already has RoomNum; a supplied one may need it
        // added.
        if (!present(out, "KeyAnswerSchema_I")
            && (present(in, "KeyRequestSchema_O") || present(in, "KeydataChangeSchema_O")
                || present(in, "KeyDeleteSchema_O")))
            r.addBuiltIn(out, S("KeyAnswerSchema_I"));
        else if (present(out, "KeyAnswerSchema_I"))
            r.complete(out, S("KeyAnswerSchema_I"), {S("RoomNum")});
    });

    // Payment schemas.
    const auto payment = [](XmlDocClass &set, bool withCardAndAmount) {
        // Returns one missing attribute at a time and relies on the walk to ask again.
        // CcAuthorSchema_I in the out set with none of the four gets WSNum, SequenceNum,
        // CreditcardNum and TotalAmount in four rounds, and the fifth moves on.
        return [&set, withCardAndAmount](const QString &name) {
            if (!name.startsWith(QLatin1String("Cc")) && !name.startsWith(QLatin1String("Cp")))
                return QString();
            QStringList wanted = {QStringLiteral("WSNum"), QStringLiteral("SequenceNum")};
            // Without the two-letter prefix, the Cc and Cp variants of a schema share one
            // comparison.
            const QString rest = name.mid(2);
            if (withCardAndAmount
                && (rest == QLatin1String("AuthorSchema_I") || rest == QLatin1String("SettlSchema_I")))
                wanted += {QStringLiteral("CreditcardNum"), QStringLiteral("TotalAmount")};
            for (const QString &attr : wanted)
                if (!SchemaRules::carries(set, name, attr))
                    return attr;
            return QString();
        };
    };
    // Only the out set is asked for card number and amount; the in set needs just WSNum and
    // SequenceNum, which the routing references compare.
    walk(out, payment(out, true));
    walk(in, payment(in, false));
    return true;
}

// Passes each schema now in the two sets to the command check, so it has to follow
// CheckSchemaToLogic if added schemas are to be included. There is no guard here: an error raised
// in the loop ends it and goes to the caller.
void SvrSchemaLogic::CheckBusiSchemasToCmd(XmlDocClass &busiOut, XmlDocClass &busiIn, const SvrInterfaceConfig &config,
                                           ParseMainClass &driver)
{
    for (XmlDocClass *set : {&busiOut, &busiIn}) {
        const qint32 count = set->SchemaItemNum();
        for (qint32 i = 0; i < count; ++i)
            SvrCommandCheck::CheckSchemaToCmd(set->GetSchemaItemXml(i), config, driver);
    }
}

} // namespace qor
