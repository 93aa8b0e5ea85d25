// The INF driver.
#include "drivers/pbx/ParseINFClass.h"

#include "actions/XmlLogicModule.h"
#include "core/AmountFormat.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "embedded/InfDriverTable.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Exchanges fixed-width records with the switch, each beginning with a three-letter type and the
// room. For sending, an action is stored as the current one, blank records are made from its
// members, and single fields are written at column positions; a guest action can produce several
// records whose order matters, because numbers are assigned or removed around the check-in, move
// or check-out itself. Received records are sorted by type and raised as postings, room status,
// wake-up events or a request to resynchronise. Both directions count columns from 1, except where
// the text is cut with mid, which counts from 0.
constexpr qint32 RecordLength = 220;
// The bits add up to 296, which is the number sent as text with the resynchronisation request.
constexpr qint32 ResyncRequestType = 8 | 32 | 256;
// This and the next constant are bits of the RequestType of a guest data change: the first refuses
// the change, the second suppresses the guest data record. A value of 3 has both and is refused.
constexpr qint32 PermanentDid = 1;
constexpr qint32 RoomAssignment = 2;

const DriverTable &infTable()
{
    // Created on first use and never destroyed before the program ends, so the base class may keep
    // the reference.
    static const DriverTable table(QStringLiteral("INF"), data::InfDriverTable, data::InfDriverTableSize);
    return table;
}

DriverProfile infProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseINFClass");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.keepNoticesOnly = true;
    return profile;
}

// Defined for 0 to 30 only, as a negative shift is undefined and 31 would reach the sign bit.
// Callers passing a status from data must check the range first, as didStep does.
constexpr qint32 bit(qint32 s)
{
    return 1 << s;
}


} // namespace

ParseINFClass::ParseINFClass(QObject *parent) : DeviceDriverClass(infProfile(), infTable(), parent) {}

ParseINFClass::~ParseINFClass() = default;

QString ParseINFClass::value(const QString &name) const
{
    return MemberText(m_action, name);
}

// A flag that is absent or empty counts as N, so callers can compare with N or Y directly.
QString ParseINFClass::flagOf(const QString &name) const
{
    const QString v = value(name);
    return HasValue(Variant(v)) ? v : QStringLiteral("N");
}

// Overwrites columns in place, with position counted from 1. Text is filled with blanks to the
// given length, so the record keeps its 220 columns and later fields do not move: "101" at
// position 4 with length 10 covers columns 4 to 13.
void ParseINFClass::put(QString &record, qint32 position, qint32 length, const QString &text)
{
    record.replace(position - 1, length, AlignLeft(text, QStringLiteral(" "), length, true));
}

// Starts out as blanks, so a field that nobody writes reaches the switch empty. Type and room take
// columns 1 to 13.
QString ParseINFClass::newRecord(const QString &type, const QString &room)
{
    QString record(RecordLength, u' ');
    put(record, 1, 3, type);
    put(record, 4, 10, room);
    return record;
}

// Writes the guest fields shared by check-in and change: name in columns 23 to 42, VIP code in 58
// to 60, language in 61. The plain name is used only when there is no formatted one.
void ParseINFClass::putGuestData(QString &record) const
{
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    put(record, 23, 20, name);
    put(record, 58, 3, vipCode(value(QStringLiteral("GuestVip"))));
    put(record, 61, 1, langCode(value(QStringLiteral("GuestLanguage"))));
}

// Sends one record for each equipment entry whose status is in one of the two masks: SDS for the
// mask to remove, SDA for the one to assign. With assign set to bits 1, 2 and 3, an entry of
// status 2 gives SDA and one of status 0 gives nothing.
void ParseINFClass::didStep(const QString &room, const QString &pools, const QString &statuses,
                            const QString &numbers, qint32 assign, qint32 remove, qint32 &piResult)
{
    // Without pools there is no equipment to go through, so rooms that have none cost no records.
    if (!HasValue(Variant(pools)))
        return;
    for (const EquipmentEntry &entry : equipmentEntries(numbers, pools, statuses, true)) {
        const qint32 s = entry.status;
        QString type;
        // The range is tested before the shift because the status comes from the action. Removal
        // is tested first and would win if a status were in both masks.
        if (s >= 0 && s < 31 && (remove & bit(s)) != 0)
            type = QStringLiteral("SDS");
        else if (s >= 0 && s < 31 && (assign & bit(s)) != 0)
            type = QStringLiteral("SDA");
        if (type.isEmpty())
            continue;
        QString record = newRecord(type, room);
        put(record, 123, 8, entry.number);
        sendRecord(record, piResult);
    }
}

// False means that the action is unknown or was not carried out, as for a check-in or check-out
// without a room.
bool ParseINFClass::sendAction(const QString &action, qint32 &piResult)
{
    // These helpers read the current action each time they are called, so they give the new
    // action's values only after the branch has stored it.
    const auto room = [this] { return value(QStringLiteral("RoomNum")); };
    const auto equipment = [this](const char *name) { return value(QString::fromLatin1(name)); };
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        if (!HasText(Variant(room())))
            return false;
        // The check-in record goes first, so the room is occupied before its numbers are assigned.
        QString record = newRecord(QStringLiteral("INP"), room());
        putGuestData(record);
        sendRecord(record, piResult);
        didStep(room(), equipment("EquipmentPoolId"), equipment("EquipmentStatus"), equipment("EquipmentNumber"),
                bit(1) | bit(2) | bit(3), 0, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        return sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        if (!HasText(Variant(room())))
            return false;
        // Numbers of status 0 and 3 are taken away before the room is checked out. This happens
        // for a sharing guest too, even if no OUT follows.
        didStep(room(), equipment("EquipmentPoolId"), equipment("EquipmentStatus"), equipment("EquipmentNumber"), 0,
                bit(0) | bit(3), piResult);
        // While others remain in the room it must stay checked in, so a sharer's departure sends
        // OUT only if the swap flag is Y.
        if (flagOf(QStringLiteral("GuestShareflag")) == QLatin1String("N")
            || flagOf(QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendRecord(newRecord(QStringLiteral("OUT"), room()), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet") || action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        // Setting and clearing share the type REV and are told apart by the code in column 81.
        QString record = newRecord(QStringLiteral("REV"), room());
        if (action == QLatin1String("WakeupSet")) {
            const QString time = value(QStringLiteral("Time")).trimmed();
            put(record, 81, 3, QStringLiteral("PSV"));
            // Hours and minutes go to columns 91 and 93: "0730" is written as 07 and 30.
            // receiveWakeup reads its time from the same four columns.
            put(record, 91, 2, time.left(2));
            put(record, 93, 2, time.mid(2, 2));
        } else {
            put(record, 81, 3, QStringLiteral("ASV"));
        }
        sendRecord(record, piResult);
    } else {
        return false;
    }
    return true;
}

// Handles three cases in turn: a refused request, a move from an old room, and a change within the
// room. Only the last looks at the RoomAssignment bit.
bool ParseINFClass::sendGuestdataChange(qint32 &piResult)
{
    const QString requestText = value(QStringLiteral("RequestType"));
    const qint64 requestType
        = HasValue(Variant(requestText)) ? WholeValue(QStringLiteral("RequestType"), requestText) : 0;
    // Tested before anything is sent, so a refused request leaves the switch untouched.
    if ((requestType & PermanentDid) != 0) {
        monitor(MonMessLvl2, QStringLiteral("Permanent DID assignment detected.\""));
        return false;
    }
    const QString room = value(QStringLiteral("RoomNum"));
    if (!HasText(Variant(room)))
        return false;
    const QString oldRoom = value(QStringLiteral("RoomOldNum"));
    const auto equipment = [this](const char *name) { return value(QString::fromLatin1(name)); };
    // An old room number marks a move. The order is: settle the numbers of the old room, move the
    // guest, then assign the numbers of the new room.
    if (HasText(Variant(oldRoom))) {
        const bool sharedBefore = flagOf(QStringLiteral("GuestShareflagOld")) != QLatin1String("N");
        // In the old room status 0 and 3 are removed, while status 2 is assigned.
        didStep(oldRoom, equipment("EquipmentOldPoolId"), equipment("EquipmentOldStatus"),
                equipment("EquipmentOldNumber"), bit(2), bit(0) | bit(3), piResult);
        QString move = newRecord(QStringLiteral("DEL"), oldRoom);
        put(move, 20, 1, sharedBefore ? QStringLiteral("Y") : QStringLiteral("N"));
        // The new room goes into columns 123 to 130, the place where didStep writes a number, and
        // has eight columns there instead of the ten at the start of a record.
        put(move, 123, 8, room);
        sendRecord(move, piResult);
        // After a move out of a shared room the guest data is sent again for the new room;
        // otherwise the DEL record is enough.
        if (sharedBefore) {
            QString change = newRecord(QStringLiteral("MOD"), room);
            putGuestData(change);
            sendRecord(change, piResult);
        }
        didStep(room, equipment("EquipmentPoolId"), equipment("EquipmentStatus"), equipment("EquipmentNumber"),
                bit(1) | bit(2) | bit(3), 0, piResult);
        return true;
    }
    // With this bit set only the numbers are updated. For example, RequestType 2 skips the MOD
    // record and 0 sends it.
    if ((requestType & RoomAssignment) == 0) {
        QString change = newRecord(QStringLiteral("MOD"), room);
        putGuestData(change);
        sendRecord(change, piResult);
    }
    // Within the same room just the differences count: status 1 is assigned and status 0 removed,
    // while 2 and 3 send nothing, unlike at check-in.
    didStep(room, equipment("EquipmentPoolId"), equipment("EquipmentStatus"), equipment("EquipmentNumber"), bit(1),
            bit(0), piResult);
    return true;
}

// Sends a separate record for each attribute that has a real value, so one action gives between
// none and three.
void ParseINFClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = value(QStringLiteral("RoomNum"));
    const QString classOfService = value(QStringLiteral("ClassofService"));
    if (HasRealValue(Variant(classOfService))) {
        static const QStringList codes
            = {QStringLiteral("HSR"), QStringLiteral("URB"), QStringLiteral("NAT")};
        const qint32 n = realNumber(classOfService, QStringLiteral("ClassofService"));
        QString record = newRecord(QStringLiteral("ETL"), room);
        // The class is an index into the list: 0 is HSR, 1 URB, 2 NAT. Anything outside it,
        // negative numbers included, becomes INT.
        put(record, 113, 3, n >= 0 && n < codes.size() ? codes.at(qsizetype(n)) : QStringLiteral("INT"));
        sendRecord(record, piResult);
    }
    for (const auto &[attribute, type] : {std::pair{QStringLiteral("MessageLightstatus"), QStringLiteral("MSG")},
                                          std::pair{QStringLiteral("DoNotdisturb"), QStringLiteral("NPD")}}) {
        const QString v = value(attribute);
        if (!HasRealValue(Variant(v)))
            continue;
        QString record = newRecord(type, room);
        // Only 1 is ON. The field is three columns wide, so ON is followed by a blank.
        put(record, 97, 3, flagNumber(v, attribute) == 1 ? QStringLiteral("ON") : QStringLiteral("OFF"));
        sendRecord(record, piResult);
    }
}

// ----------------------------------------------------------- from the switch

void ParseINFClass::receiveRecord(const QString &record)
{
    // Type and room are in the columns that newRecord uses for sending, so the room can be read
    // before the type is known.
    const QString type = record.left(3);
    const QString room = GetField(record, 4, 10, true);
    if (type == QLatin1String("TIC")) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        posting.setMember(QStringLiteral("RoomNum"), room);
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        posting.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 139, 141, 143, false, QString()));
        posting.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 145, 147, 0));
        posting.setMember(QStringLiteral("DialedDigits"), GetField(record, 149, 16));
        posting.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, 165, 5, true, true));
        // Offset 169 is column 170, right behind the five pulse columns. The field holds seconds.
        posting.setMember(QStringLiteral("Duration"), SecToTime(StrToLong(record.mid(169, 5).trimmed(), 0), false));
        raiseAction(posting);
    } else if (type == QLatin1String("BAR")) {
        ActionRecord posting = inAction(QStringLiteral("PostSimple"));
        posting.setMember(QStringLiteral("RoomNum"), room);
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        posting.setMember(QStringLiteral("MinibarArtNum"), record.mid(19, 1));
        posting.setMember(QStringLiteral("MinibarArticle"), GetField(record, 21, 2));
        // Nothing in the minibar record is read as a date or time, so the posting carries the
        // moment of receipt.
        posting.setMember(QStringLiteral("Date"), GetDateYymmdd());
        posting.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(posting);
    } else if (type == QLatin1String("ETG")) {
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        status.setMember(QStringLiteral("RoomNum"), room);
        status.setMember(QStringLiteral("RoomStatus"), GetFieldEx(record, 17, 3, true, true));
        raiseAction(status);
    } else if (type == QLatin1String("VOX")) {
        // Column 97, where outgoing lamp records carry their state. P reports voice mail and A
        // none; another letter is dropped without a message, so that no wrong status is raised.
        const QString state = record.mid(96, 1);
        if (state != QLatin1String("P") && state != QLatin1String("A"))
            return;
        ActionRecord status = inAction(QStringLiteral("RoomEquipment"));
        status.setMember(QStringLiteral("RoomNum"), room);
        status.setMember(QStringLiteral("VoiceMail"), state == QLatin1String("P") ? QStringLiteral("Y")
                                                                                 : QStringLiteral("N"));
        raiseAction(status);
    } else if (type == QLatin1String("REV")) {
        receiveWakeup(record, room);
    } else if (type == QLatin1String("RES")) {
        ActionRecord resync = inAction(QStringLiteral("DataResync"));
        resync.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        resync.setMember(QStringLiteral("Date"), GetDateYymmdd());
        resync.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(resync);
    } else {
        // An unknown type is noted in the monitor and otherwise ignored; no action is raised.
        monitor(MonMessLvl4, QStringLiteral("Warning: unexpected record."));
    }
}

// Sorts a REV record by the two-letter code in columns 81 and 82: a wake-up ordered, one
// cancelled, or the outcome of a call.
void ParseINFClass::receiveWakeup(const QString &record, const QString &room)
{
    const QString code = record.mid(80, 2);
    // The record has hours and minutes only; the seconds are added so that the text can be
    // compared with the current time.
    const QString time = record.mid(90, 4) + QStringLiteral("00");
    if (code == QLatin1String("DC")) {
        ActionRecord wakeup = inAction(QStringLiteral("WakeupSet"));
        wakeup.setMember(QStringLiteral("RoomNum"), room);
        // Comparing as text works because both times are digits of equal width, hours first. At
        // 18:00 an order for "070000" is smaller than "180000" and is dated tomorrow; a time equal
        // to now stays today.
        wakeup.setMember(QStringLiteral("Time"), time);
        // A time already past today is tomorrow's.
        wakeup.setMember(QStringLiteral("Date"),
                         time < GetTimeHhnnss()
                             ? EventLoop::current().now().date().addDays(1).toString(QStringLiteral("yyMMdd"))
                             : GetDateYymmdd());
        raiseAction(wakeup);
        return;
    }
    if (code == QLatin1String("AC")) {
        ActionRecord wakeup = inAction(QStringLiteral("WakeupClear"));
        wakeup.setMember(QStringLiteral("RoomNum"), room);
        raiseAction(wakeup);
        return;
    }
    // Maps the switch's outcome codes to the answer states of the action. It doubles as the list
    // of accepted codes: one that is not in it ends the method without an action.
    static const QHash<QString, QString> answers = {{QStringLiteral("EF"), QStringLiteral("OK")},
                                                    {QStringLiteral("SR"), QStringLiteral("NR")},
                                                    {QStringLiteral("OC"), QStringLiteral("BY")},
                                                    {QStringLiteral("FA"), QStringLiteral("UR")}};
    const auto answer = answers.constFind(code);
    if (answer == answers.constEnd())
        return;
    ActionRecord result = inAction(QStringLiteral("WakeupResult"));
    result.setMember(QStringLiteral("RoomNum"), room);
    result.setMember(QStringLiteral("AnswerStat"), *answer);
    // The outcome is dated on the day it arrives, while its time is the one given in the record.
    result.setMember(QStringLiteral("Date"), GetDateYymmdd());
    result.setMember(QStringLiteral("Time"), time);
    raiseAction(result);
}

} // namespace qor
