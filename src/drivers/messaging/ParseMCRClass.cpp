// The MCR room-equipment driver.
#include "drivers/messaging/ParseMCRClass.h"

#include "actions/XmlLogicModule.h"
#include "core/RecordFields.h"
#include "embedded/McrDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Translates guest and room-equipment actions into records of a two-letter code and a room, and
// room-state codes from the system back into RoomEquipment actions. sendAction picks the code and
// sendCode lays the record out by the fixed-record table before sending it. receiveRecord looks
// the code up in InCodes and raises one action for a match. The driver holds no state of its own
// between records and awaits no answer to a code.
const DriverTable &mcrTable()
{
    static const DriverTable table(QStringLiteral("MCR"), data::McrDriverTable, data::McrDriverTableSize);
    return table;
}

// Made from mcrTable on the first call and reused after that, so the layouts are read once.
const FixedRecordTable &mcrRecords()
{
    static const FixedRecordTable records(mcrTable());
    return records;
}

DriverProfile mcrProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseMCRClass");
    profile.version = QStringLiteral("1.2");
    profile.interfaceFamily = QStringLiteral("MS");
    profile.dataThrough = false;
    // Whatever the PMS sent, an undelivered document is kept for the next
    // link start.
    profile.keepUnhandled = true;
    return profile;
}

// The records of the system: the member of RoomEquipment each code sets
// and its value.
struct InCode
{
    const char *code;
    const char *member;
    const char *value;
};
// Each row sets a single member, and the search in receiveRecord stops at the first match, so a
// code may stand here once. A further status needs just another row.
constexpr InCode InCodes[] = {
    {"VD", "RoomStatus", "1"},   {"OD", "RoomStatus", "2"},   {"VC", "RoomStatus", "3"},
    {"OC", "RoomStatus", "4"},   {"DA", "DoNotdisturb", "1"}, {"DN", "DoNotdisturb", "0"},
};

QString memberText(const ActionRecord &record, const QString &name)
{
    // A missing member reads as empty text, which the callers treat like a member without content.
    return record.member(name).value_or(Variant()).toString();
}

} // namespace

ParseMCRClass::ParseMCRClass(QObject *parent) : DeviceDriverClass(mcrProfile(), mcrTable(), parent) {}

ParseMCRClass::~ParseMCRClass() = default;

void ParseMCRClass::sendCode(const QString &code, const QString &room, qint32 &piResult)
{
    const QHash<QString, QString> values{{QStringLiteral("Code"), code}, {QStringLiteral("Room"), room}};
    // The layout named "Room" decides positions and widths; the keys of the values must match its
    // field names.
    sendRecord(mcrRecords().write(QStringLiteral("Room"), values, 0), piResult);
}

bool ParseMCRClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        sendCode(QStringLiteral("CI"), memberText(guest, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString share = memberText(guest, QStringLiteral("GuestShareflag"));
        // A sharer leaving keeps the room occupied.
        if (share.isEmpty() || share == QLatin1String("N"))
            sendCode(QStringLiteral("CO"), memberText(guest, QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString room = memberText(equipment, QStringLiteral("RoomNum"));
        const QString service = memberText(equipment, QStringLiteral("ClassofService"));
        // Class of service and lamp are tested one after the other, so a single RoomEquipment can
        // send two records, the service first. The codes run in opposite directions: "0" gives LA
        // for the service but MN for the lamp, and other real values give LN and MA.
        if (HasRealValue(Variant(service)))
            sendCode(service.trimmed() == QLatin1String("0") ? QStringLiteral("LA") : QStringLiteral("LN"), room,
                     piResult);
        const QString lamp = memberText(equipment, QStringLiteral("MessageLightstatus"));
        if (HasRealValue(Variant(lamp)))
            sendCode(lamp.trimmed() == QLatin1String("0") ? QStringLiteral("MN") : QStringLiteral("MA"), room,
                     piResult);
    } else {
        return false;
    }
    // Also true when no record was due, such as for a leaving sharer or equipment without a real
    // value.
    return true;
}

void ParseMCRClass::receiveRecord(const QString &record)
{
    QString text = record;
    // Removed before positions are counted, because the code and the room are cut out by place.
    // Each occurrence goes, not just one at the end.
    text.remove(QChar(0x04));
    const QString code = text.left(2);
    for (const InCode &c : InCodes) {
        if (code != QLatin1String(c.code))
            continue;
        // "VC" followed by a room sets RoomStatus to "3", and "DA" sets DoNotdisturb to "1". The
        // room is the six characters after the code.
        ActionRecord equipment = inAction(QStringLiteral("RoomEquipment"));
        // A room of zeros only reads as no room.
        equipment.setMember(QStringLiteral("RoomNum"), GetField(text, 3, 6, true));
        equipment.setMember(QLatin1String(c.member), QString::fromLatin1(c.value));
        raiseAction(equipment);
        return;
    }
    monitor(MonMessLvl4, QStringLiteral("Recordtype not supported."));
}

} // namespace qor
