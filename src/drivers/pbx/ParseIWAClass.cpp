// The IWA driver.
#include "drivers/pbx/ParseIWAClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "drivers/pbx/GuestRecordFields.h"
#include "embedded/IwaDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

const DriverTable &iwaTable()
{
    // Built on the first call and then shared by every instance of the driver, because the local
    // static lives until the program ends.
    static const DriverTable table(QStringLiteral("IWA"), data::IwaDriverTable, data::IwaDriverTableSize);
    return table;
}

DriverProfile iwaProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseIWAClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    return profile;
}

QString room6(const QString &roomNum)
{
    // Room numbers are filled with zeros on the left: "312" becomes "000312", the width at which
    // receiveRecord also reads them back.
    return AlignRight(roomNum, QStringLiteral("0"), 6, true);
}

} // namespace

ParseIWAClass::ParseIWAClass(QObject *parent) : DeviceDriverClass(iwaProfile(), iwaTable(), parent) {}

ParseIWAClass::~ParseIWAClass() = default;

QString ParseIWAClass::cosOption(const QString &key) const
{
    return AlignLeft(option(key), QStringLiteral("1"), 1, true);
}

// ------------------------------------------------------------ to the switch

bool ParseIWAClass::sendAction(const QString &action, qint32 &piResult)
{
    // Check-in and guest-data change share the CI record, so a change sends the room's whole guest
    // data again.
    if (action == QLatin1String("GuestIn") || action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        // A guest action without a room is dropped, and not kept either.
        if (!HasText(Variant(RecText(guest, QStringLiteral("RoomNum")))))
            return false;
        sendGuest(guest, piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord out = outAction(action);
        const QString room = RecText(out, QStringLiteral("RoomNum"));
        if (!HasText(Variant(room)))
            return false;
        // While the room is still shared nothing is sent, yet the action counts as handled. With
        // room 312 and an empty _COS_Bar option the record is "CO00031210".
        if (RecFlag(out, QStringLiteral("GuestShareflag")) == QLatin1String("N"))
            sendRecord(QStringLiteral("CO") + room6(room) + cosOption(QStringLiteral("_COS_Bar"))
                           + QStringLiteral("0"),
                       piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const QString lamp = attr(QStringLiteral("MessageLightstatus"));
        // An action without a lamp value sends nothing and still returns true. Otherwise 1
        // switches the lamp on and another number switches it off; the extension that the message
        // comes from goes between room and state, zero-filled like the room.
        if (HasRealValue(Variant(lamp))) {
            const bool on = flagNumberOrMismatch(lamp, QStringLiteral("MessageLightstatus")) == 1;
            sendRecord(QStringLiteral("MC") + room6(attr(QStringLiteral("RoomNum")))
                           + AlignRight(option(QStringLiteral("_Msg_Source_Extension")), QStringLiteral("0"), 6, true)
                           + (on ? QStringLiteral("1") : QStringLiteral("0")),
                       piResult);
        }
    } else if (action == QLatin1String("WakeupSet")) {
        sendWakeup(true, piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        sendWakeup(false, piResult);
    } else {
        return false;
    }
    return true;
}

void ParseIWAClass::sendGuest(const ActionRecord &action, qint32 &piResult)
{
    const QString classOfService = RecText(action, QStringLiteral("ClassofService"));
    // An empty class of service counts as 0, so such a guest is checked in with the barring
    // option; a number other than 0 picks _COS_Unbar.
    const qint32 cos = StripStar(Variant(classOfService)).toString().trimmed().isEmpty()
                           ? 0
                           : realNumberOrMismatch(classOfService, QStringLiteral("ClassofService"));
    // The name takes exactly eight characters, blanks if there is none, since the fields behind it
    // are found by position. Room 312, "Miller" and an unbar option of "3" give "CI000312Miller
    // 030".
    const QString name = AlignLeft(GuestNameOrElse(action, QStringLiteral(" ")), QStringLiteral(" "), 8, true);
    sendRecord(QStringLiteral("CI") + room6(RecText(action, QStringLiteral("RoomNum"))) + name + QStringLiteral("0")
                   + cosOption(cos == 0 ? QStringLiteral("_COS_Bar") : QStringLiteral("_COS_Unbar"))
                   + QStringLiteral("0"),
               piResult);
}

void ParseIWAClass::sendWakeup(bool set, qint32 &piResult)
{
    const QString date = attr(QStringLiteral("Date"));
    const QString time = attr(QStringLiteral("Time"));
    // Setting and clearing differ in one digit and both carry date and time. The date loses its
    // first two characters: 240315 and 063000 for room 312 give "WS000312103150630".
    sendRecord(QStringLiteral("WS") + room6(attr(QStringLiteral("RoomNum")))
                   + (set ? QStringLiteral("1") : QStringLiteral("0"))
                   + AlignLeft(date.mid(2, 4), QStringLiteral("0"), 4, true)
                   + AlignLeft(time, QStringLiteral("0"), 4, true),
               piResult);
}

// ------------------------------------------------------------ from the switch

void ParseIWAClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    // GetField counts positions from 1 and mid() from 0, so this room field ends right before the
    // status character at mid(8, 1).
    const QString room = GetField(record, 3, 6, true);
    if (code == QLatin1String("CL")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), record.mid(8, 1));
        raiseAction(action);
    } else if (code == QLatin1String("WC")) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // The date is the day of receipt, as the four characters between room and time are not
        // read. The time has no seconds, so "0630" is completed to "063000".
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), record.mid(12, 4) + QStringLiteral("00"));
        // Only "0" reports an answered call; another character, or a record too short to hold one,
        // gives "NR".
        action.setMember(QStringLiteral("AnswerStat"),
                         record.mid(16, 1) == QLatin1String("0") ? QStringLiteral("OK") : QStringLiteral("NR"));
        raiseAction(action);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Warning: unexpected record."));
    }
}

} // namespace qor
