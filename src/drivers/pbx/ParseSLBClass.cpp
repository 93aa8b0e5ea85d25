// The SLB driver.
#include "drivers/pbx/ParseSLBClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "drivers/pbx/SlRecordParts.h"
#include "embedded/SlbDriverTable.h"

#include <QDateTime>
#include <QHash>
#include <cmath>

namespace qor {

namespace {

// Where the room and the status of the box's room-status and wake-up
// records lie: the direct switch's positions behind the two op-code digits.
constexpr qint32 StatusExtensionAt = 6;
// Positions count from 1, as in the switch's own layout, so the code reads index 13. In "10ST
// 1234567 PR" the extension fills positions 6 to 12 and the status starts at 14.
constexpr qint32 StatusCodeAt = 14;
constexpr qint32 WakeupExtensionAt = 11;

// The table is built on the first call and then lives until the program ends, so the reference
// handed to the base class stays valid for every driver object.
const DriverTable &slbTable()
{
    static const DriverTable table(QStringLiteral("SLB"), data::SlbDriverTable, data::SlbDriverTableSize);
    return table;
}

DriverProfile slbProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSLBClass");
    profile.version = QStringLiteral("2.3");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.startRequestInXmlIn = true;
    // The box answers every record; nothing is kept for the next start.
    profile.keepUndelivered = false;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

// A field has to pass both tests to count as given. Room equipment actions rely on this to leave a
// setting of the switch alone when the action says nothing about it.
bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}


} // namespace

ParseSLBClass::ParseSLBClass(QObject *parent) : DeviceDriverClass(slbProfile(), slbTable(), parent) {}

ParseSLBClass::~ParseSLBClass() = default;

// Overwrites the value only with a whole number above zero. Text, an empty option, "0" or "-3"
// leave the preset in place, so an option can move a field but cannot switch it off by giving
// zero.
void ParseSLBClass::positionOption(const QString &key, qint32 &value) const
{
    bool numeric = false;
    const qint32 number = option(key).trimmed().toInt(&numeric);
    if (numeric && number > 0)
        value = number;
}

// The yes/no options are compared exactly and lean different ways: name display, change records
// and language are on unless the option is "N", while VIP records are off unless it is "Y". A
// lower-case "n" therefore counts as on.
void ParseSLBClass::initOptions()
{
    m_nameLength = widthOption(QStringLiteral("_NameFieldLength"));
    m_checkoutName = numberOption(QStringLiteral("_Checkout_NameFieldContent"), std::nullopt);
    m_useNameDisplay = option(QStringLiteral("_Use_Call_Party_Name_Display")) != QLatin1String("N");
    m_sendChange = option(QStringLiteral("_Send_GuestdataChange")) != QLatin1String("N");
    m_sendLanguage = option(QStringLiteral("_Send_LanguageCode")) != QLatin1String("N");
    m_sendVip = option(QStringLiteral("_Send_VIPCode")) == QLatin1String("Y");
    // Only the value 1 has an effect. It is tested wherever a room number is read from a record,
    // in extension, receiveVoiceMail and receiveCallRecord, so all of them must keep using the
    // same test to yield the same room numbers.
    m_keepZeros = numberOption(QStringLiteral("_Ext_RemoveLeadingZeros"), std::nullopt);
    positionOption(QStringLiteral("_ExtentionStart"), m_extStart);
    positionOption(QStringLiteral("_ExtentionLength"), m_extLength);
    positionOption(QStringLiteral("_CallStart"), m_callStart);
    positionOption(QStringLiteral("_CallLength"), m_callLength);
    positionOption(QStringLiteral("_UnitStart"), m_unitStart);
    positionOption(QStringLiteral("_UnitLength"), m_unitLength);
    positionOption(QStringLiteral("_DateMonth"), m_month);
    positionOption(QStringLiteral("_DateDay"), m_day);
    positionOption(QStringLiteral("_TimeHour"), m_hour);
    positionOption(QStringLiteral("_TimeMinute"), m_minute);
    positionOption(QStringLiteral("_LengthHours"), m_lengthHours);
    positionOption(QStringLiteral("_LengthMinutes"), m_lengthMinutes);
    positionOption(QStringLiteral("_LengthSeconds"), m_lengthSeconds);
    positionOption(QStringLiteral("_TrunkStart"), m_trunkStart);
    positionOption(QStringLiteral("_TrunkLength"), m_trunkLength);
    positionOption(QStringLiteral("_DCSelectorStart"), m_selectorStart);
    positionOption(QStringLiteral("_DCSelectorLength"), m_selectorLength);
    m_minibarTrunk = option(QStringLiteral("_Minibar_Trunk_Code")).trimmed();
    m_minibarAccess = option(QStringLiteral("_Minibar_Access_Code")).trimmed();
    m_minibarDigits = numberOption(QStringLiteral("_Minibar_Dialed_Digits"), std::nullopt);
    bool numeric = false;
    // Unlike the positions, this accepts zero and negative numbers. The conversion expects a
    // decimal point whatever the system's locale; "0,5" is not numeric and leaves the preset.
    const float multiplier = option(QStringLiteral("_Minibar_Multiplier")).trimmed().toFloat(&numeric);
    if (numeric)
        m_minibarMultiplier = multiplier;
}

// ---- Records to the switch ----

QString ParseSLBClass::room5(const QString &room) const
{
    // Pads on the left to five characters, so "123" is sent with two blanks before it and the text
    // behind the room starts in the same column for short and long numbers.
    return AlignRight(room, QStringLiteral(" "), 5, true);
}

// Takes the formatted name, else the plain name, else a single blank, and appends first name and
// title where present. With no formatted name, "Smith", "Anna" and "Dr" give "Smith, Anna, Dr".
QString ParseSLBClass::guestName(const ActionRecord &guest) const
{
    QString name = text(guest, QStringLiteral("GuestFormattedname"));
    if (name.isEmpty())
        name = DefaultIfEmpty(text(guest, QStringLiteral("GuestName")), QStringLiteral(" "));
    for (const char *part : {"GuestFirstname", "GuestTitle"}) {
        const QString value = text(guest, QString::fromLatin1(part));
        if (!value.isEmpty())
            name += QStringLiteral(", ") + value;
    }
    // Runs after the parts are joined, so it covers the first name and title too. Each character
    // is swapped for one blank, which leaves the length unchanged.
    for (const QChar c : {u'#', u'*', u':'})
        name.replace(c, u' ');
    return name;
}

// The padding goes inside the quotes. With a name length of 10, "Smith" is followed by five blanks
// before the closing quote, and the whole field takes 12 characters.
QString ParseSLBClass::quotedName(const QString &name) const
{
    return u'"' + AlignLeft(name, QStringLiteral(" "), m_nameLength, true) + u'"';
}

// The tail must bring its own leading blank, because nothing separates it from the room. Op code
// "60", room "123" and tail " PR" give "60SE ST   123 PR".
void ParseSLBClass::sendStatus(const QString &opCode, const QString &room, const QString &tail, qint32 &piResult)
{
    sendRecord(opCode + QStringLiteral("SE ST ") + room5(room) + tail, piResult);
}

// The return value only tells whether the action is known here; how the sending went is left to
// piResult, which is handed through every record of the action. PostAnswer is accepted without
// sending anything, so it does not count as unknown.
bool ParseSLBClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        const QString room = text(guest, QStringLiteral("RoomNum"));
        sendStatus(QStringLiteral("60"), room, QStringLiteral(" PR"), piResult);
        sendNameDisplay(room, guestName(guest), text(guest, QStringLiteral("GuestLanguage")), piResult);
        sendVipStatus(room, text(guest, QStringLiteral("GuestVip")), piResult);
        // Only a check-in that belongs to a room swap sends this additional record.
        if (text(guest, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
            sendRecord(QStringLiteral("80IS QV ") + room5(room), piResult);
        sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                          text(guest, QStringLiteral("EquipmentNumber")), false, piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord guest = outAction(action);
        const QString room = text(guest, QStringLiteral("RoomNum"));
        // The room keeps its name and VIP mark while another guest still shares it, unless the
        // check-out is part of a swap. An empty share flag counts as "N", so a guest without one
        // clears the room. The equipment below belongs to the leaving guest and is handled in both
        // cases.
        if (DefaultIfEmpty(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) == QLatin1String("N")
            || text(guest, QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
            sendNameClear(room, piResult);
            sendVipStatus(room, QStringLiteral("0"), piResult);
        }
        sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                          text(guest, QStringLiteral("EquipmentNumber")), true, piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord equipment = outAction(action);
        const QString room = text(equipment, QStringLiteral("RoomNum"));
        const QString cos = text(equipment, QStringLiteral("ClassofService"));
        // Class of service, do-not-disturb and message lamp are tested separately, so one action
        // can send from none to three records. For the last two, a flag number of 1 switches on
        // and every other real value switches off.
        if (realValue(cos))
            sendClassOfService(room, cos, piResult);
        const QString dnd = text(equipment, QStringLiteral("DoNotdisturb"));
        if (realValue(dnd))
            sendStatus(QStringLiteral("82"), room, flagNumberIfAny(dnd) == 1 ? QStringLiteral(" DN ON") : QStringLiteral(" DN OF"),
                       piResult);
        const QString lamp = text(equipment, QStringLiteral("MessageLightstatus"));
        if (realValue(lamp))
            sendStatus(QStringLiteral("80"), room, flagNumberIfAny(lamp) == 1 ? QStringLiteral(" MW ON") : QStringLiteral(" MW OF"),
                       piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord wakeup = outAction(action);
        // Only the first four characters of the time go out, so "073000" is sent as "0730".
        // Clearing uses the same record with "OF" in place of the time.
        sendRecord(QStringLiteral("70SE WA ") + room5(text(wakeup, QStringLiteral("RoomNum"))) + QStringLiteral(" TI ")
                       + text(wakeup, QStringLiteral("Time")).left(4),
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        sendRecord(QStringLiteral("70SE WA ") + room5(text(wakeup, QStringLiteral("RoomNum")))
                       + QStringLiteral(" TI OF"),
                   piResult);
    } else if (action != QLatin1String("PostAnswer")) {
        return false;
    }
    return true;
}

// An empty old room means the guest's data changed in place; otherwise the guest moves. A move
// sends the full name display record with its check-in mark, so the option that silences change
// records does not affect it.
void ParseSLBClass::sendGuestdataChange(const ActionRecord &guest, qint32 &piResult)
{
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const QString oldRoom = text(guest, QStringLiteral("RoomOldNum"));
    const QString name = guestName(guest);
    const QString language = text(guest, QStringLiteral("GuestLanguage"));
    const QString vip = text(guest, QStringLiteral("GuestVip"));
    if (oldRoom.trimmed().isEmpty()) {
        sendNameChange(room, name, language, piResult);
        sendVipStatus(room, vip, piResult);
        sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                          text(guest, QStringLiteral("EquipmentNumber")), false, piResult);
        return;
    }
    // The old room is released with the old equipment values before the new room gets its own.
    // Using the current values here would switch the wrong numbers off.
    sendEquipmentList(oldRoom, text(guest, QStringLiteral("EquipmentOldStatus")),
                      text(guest, QStringLiteral("EquipmentOldNumber")), true, piResult);
    sendNameDisplay(room, name, language, piResult);
    sendVipStatus(room, vip, piResult);
    sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                      text(guest, QStringLiteral("EquipmentNumber")), false, piResult);
    // This is the share flag of the new room's stay and only selects the record's wording; the old
    // room has its own flag below. The rooms are trimmed rather than padded, so a shared move from
    // 101 to 205 reads "60IS CM VM 101 205".
    const bool shared
        = DefaultIfEmpty(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N")) != QLatin1String("N");
    sendRecord(QStringLiteral("60IS CM ") + (shared ? QStringLiteral("VM ") : QStringLiteral("AL ")) + oldRoom.trimmed()
                   + u' ' + room.trimmed(),
               piResult);
    // Clearing comes last, after the record that names the old room as the source of the move. It
    // is left out when someone still shares the old room, who would otherwise lose the name and
    // VIP mark.
    if (DefaultIfEmpty(text(guest, QStringLiteral("GuestShareflagOld")), QStringLiteral("N")) == QLatin1String("N")) {
        sendNameClear(oldRoom, piResult);
        sendVipStatus(oldRoom, QStringLiteral("0"), piResult);
    }
}

// Without name display the check-in is expressed through the class of service instead. Code "3" is
// not in the table of sendClassOfService and so falls to its default, " CO OF".
void ParseSLBClass::sendNameDisplay(const QString &room, const QString &name, const QString &language, qint32 &piResult)
{
    if (!m_useNameDisplay) {
        sendClassOfService(room, QStringLiteral("3"), piResult);
        return;
    }
    // The name length follows the quoted name as a number and must match its padding, which is why
    // both come from m_nameLength. The optional language field is padded to two characters, and "
    // CH IN" closes the record.
    QString record
        = QStringLiteral("50SE CP ") + room5(room) + u' ' + quotedName(name) + u' ' + QString::number(m_nameLength);
    if (m_sendLanguage)
        record += QStringLiteral(" LA ") + AlignLeft(langCode(language), QStringLiteral(" "), 2);
    sendRecord(record + QStringLiteral(" CH IN"), piResult);
}

void ParseSLBClass::sendNameChange(const QString &room, const QString &name, const QString &language, qint32 &piResult)
{
    // There is no class of service fallback as in sendNameDisplay, since a change in place leaves
    // the room occupied. For the same reason the record below ends without a check-in mark.
    if (!m_useNameDisplay || !m_sendChange)
        return;
    QString record
        = QStringLiteral("50SE CP ") + room5(room) + u' ' + quotedName(name) + u' ' + QString::number(m_nameLength);
    if (m_sendLanguage)
        record += QStringLiteral(" LA ") + AlignLeft(langCode(language), QStringLiteral(" "), 2);
    sendRecord(record, piResult);
}

// The counterpart of sendNameDisplay: without name display it sends class "0", which becomes " CO
// ON" and reverses the " CO OF" of the check-in. With it, the name is overwritten by "Room Vacant"
// or by blanks over the full width, and " CH OU" marks the check-out.
void ParseSLBClass::sendNameClear(const QString &room, qint32 &piResult)
{
    if (!m_useNameDisplay) {
        sendClassOfService(room, QStringLiteral("0"), piResult);
        return;
    }
    const QString name = m_checkoutName == 1 ? QStringLiteral("Room Vacant") : QStringLiteral(" ");
    sendRecord(QStringLiteral("50SE CP ") + room5(room) + u' ' + quotedName(name) + QStringLiteral(" CH OU"), piResult);
}

void ParseSLBClass::sendVipStatus(const QString &room, const QString &vip, qint32 &piResult)
{
    // With VIP records switched off this sends nothing, so callers need not check the option
    // themselves. When they clear a room they pass "0" as the code.
    if (m_sendVip)
        sendStatus(QStringLiteral("60"), room,
                   vipCode(vip) != QLatin1String("0") ? QStringLiteral(" VI ON") : QStringLiteral(" VI OF"), piResult);
}

void ParseSLBClass::sendClassOfService(const QString &room, const QString &cos, qint32 &piResult)
{
    // A code that is not listed ends as " CO OF". The check-in without name display depends on
    // that default, so adding an entry for "3" would change what it sends.
    static const QHash<QString, QString> codes{{QStringLiteral("0"), QStringLiteral(" CO ON")},
                                               {QStringLiteral("1"), QStringLiteral(" E1 ON")},
                                               {QStringLiteral("2"), QStringLiteral(" E2 ON")}};
    sendStatus(QStringLiteral("60"), room,
               codes.value(StripStar(Variant(cos)).toString().trimmed(), QStringLiteral(" CO OF")), piResult);
}

void ParseSLBClass::sendEquipmentList(const QString &room, const QString &statuses, const QString &numbers, bool remove,
                                      qint32 &piResult)
{
    // An action without equipment ends here, which lets the callers pass the fields on unchecked.
    // The empty room test keeps a record from going out with a blank extension.
    if (statuses.isEmpty() || numbers.isEmpty() || room.isEmpty())
        return;
    // Switching on names the number, while switching off sends only "OF"; the number of a removed
    // switch is not part of the record.
    ForEachEquipmentSwitch(statuses, numbers, remove, [&](const EquipmentSwitch &change) {
        sendStatus(QStringLiteral("60"), room,
                   change.on ? QStringLiteral(" FD ") + change.number : QStringLiteral(" FD OF"), piResult);
    });
}

// ---- Records from the switch ----

QString ParseSLBClass::extension(const QString &record, qint32 position) const
{
    // The field is seven characters wide in both the room-status and the wake-up record; only its
    // starting position differs.
    return GetField(record, position, 7, m_keepZeros != 1);
}

void ParseSLBClass::receiveRecord(const QString &record)
{
    const QString opCode = record.left(2);
    // The op code serves only as a filter. What the record means is decided by the two characters
    // behind it, so the same type is handled alike under all three codes.
    if (opCode != QLatin1String("10") && opCode != QLatin1String("20") && opCode != QLatin1String("70")) {
        monitor(7, QStringLiteral("Received unexpected record type (1). Processing aborted."));
        return;
    }
    const QString type = record.mid(2, 2);
    if (type == QLatin1String("IS"))
        receiveVoiceMail(record);
    else if (type == QLatin1String("ST"))
        receiveRoomStatus(record);
    else if (type == QLatin1String("WA"))
        receiveWakeup(record);
    else if (type == QLatin1String(" &"))
        monitor(7, QStringLiteral("Received part of charge record. Processing aborted."));
    else if (type == QLatin1String("N ") || type == QLatin1String("S ") || type == QLatin1String("E ")
             || type == QLatin1String("X "))
        receiveCallRecord(record);
    else
        monitor(5, QStringLiteral("Received unexpected record type (2). Processing aborted."));
}

// The fields have variable width and are found by their blanks. In "10IS VC 1234 2 " the extension
// runs from index 8 to the blank at 12, and the count is the "2" before the blank at 14.
void ParseSLBClass::receiveVoiceMail(const QString &record)
{
    monitor(7, QStringLiteral("Received voicemail record: ") + record.mid(5, 2));
    if (record.mid(5, 2) != QLatin1String("VC"))
        return;
    const qsizetype extEnd = record.indexOf(u' ', 8);
    // Allows one to seven characters for the extension. The lower bound also catches a blank
    // directly at index 8 and the -1 of a search that found none.
    if (extEnd < 9 || extEnd > 15) {
        monitor(7, QStringLiteral("Invalid extension. Processing aborted."));
        return;
    }
    const qsizetype countStart = extEnd + 1;
    const qsizetype countEnd = record.indexOf(u' ', countStart);
    // The count needs one to three characters and a blank behind it; a record that stops right
    // after the count is rejected.
    if (countEnd < 0 || countEnd == countStart || countEnd - countStart > 3) {
        monitor(7, QStringLiteral("Invalid unread field (1). Processing aborted."));
        return;
    }
    bool numeric = false;
    const qint32 count = record.mid(countStart, countEnd - countStart).toInt(&numeric);
    if (!numeric) {
        monitor(7, QStringLiteral("Invalid unread field (2). Processing aborted."));
        return;
    }
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 9, qint32(extEnd - 8), m_keepZeros != 1));
    // Only the state is passed on, not the number of messages: a count of 0 reports "N", 1 or more
    // reports "Y".
    action.setMember(QStringLiteral("VoiceMail"), count >= 1 ? QStringLiteral("Y") : QStringLiteral("N"));
    raiseAction(action);
}

void ParseSLBClass::receiveRoomStatus(const QString &record)
{
    static const QHash<QString, QString> statuses{
        {QStringLiteral("FA"), QStringLiteral("1")}, {QStringLiteral("PR"), QStringLiteral("2")},
        {QStringLiteral("PA"), QStringLiteral("3")}, {QStringLiteral("RE"), QStringLiteral("4")},
        {QStringLiteral("CL"), QStringLiteral("8")}, {QStringLiteral("SK"), QStringLiteral("9")}};
    monitor(7, QStringLiteral("Received roomstatus record."));
    const QString sub = record.mid(4, 2);
    // These variants are dropped before the fixed positions are read, so that their text at the
    // status position cannot pass for a room status.
    if (sub == QLatin1String("-C") || sub == QLatin1String("AT") || record.mid(5, 2) == QLatin1String("DE"))
        return;
    // Codes outside the table raise nothing, so the room keeps the status it has.
    const auto status = statuses.constFind(record.mid(StatusCodeAt - 1, 2));
    if (status == statuses.constEnd())
        return;
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), extension(record, StatusExtensionAt));
    action.setMember(QStringLiteral("RoomStatus"), *status);
    raiseAction(action);
}

// The two characters at index 30 decide between a result, a cleared order and a new order. The
// room is read beforehand from the same position for every kind.
void ParseSLBClass::receiveWakeup(const QString &record)
{
    static const QHash<QString, QString> answers{{QStringLiteral("AN"), QStringLiteral("OK")},
                                                 {QStringLiteral("BL"), QStringLiteral("UR")},
                                                 {QStringLiteral("RE"), QStringLiteral("NR")}};
    monitor(7, QStringLiteral("Received wakeup record."));
    const QString code = record.mid(30, 2);
    const QString room = extension(record, WakeupExtensionAt);
    if (answers.contains(code)) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("AnswerStat"), answers.value(code));
        raiseAction(action);
    } else if (code == QLatin1String(" C")) {
        // Here index 30 holds a blank, so the code alone says too little. The order counts as
        // cleared only with "TERM" at index 25 and "NONE" at index 42; other records with this
        // code are passed over silently.
        if (record.mid(25, 4) == QLatin1String("TERM") && record.mid(42, 4) == QLatin1String("NONE")) {
            ActionRecord action = inAction(QStringLiteral("WakeupClear"));
            action.setMember(QStringLiteral("RoomNum"), room);
            raiseAction(action);
        }
    } else if (code == QLatin1String("DE")) {
        ActionRecord action = inAction(QStringLiteral("WakeupClear"));
        action.setMember(QStringLiteral("RoomNum"), room);
        raiseAction(action);
    } else if (code == QLatin1String("EN")) {
        // Skips the character between hour and minute and adds the seconds: "06:30" at index 41
        // becomes "063000".
        const QString time = record.mid(41, 2) + record.mid(44, 2) + QStringLiteral("00");
        // Both sides are six digits, so comparing them as text orders them as times. At 22:15:30
        // an order for "063000" is smaller and gets tomorrow's date; so does "221500", because the
        // current minute has already begun.
        const bool tomorrow = time < GetTimeHhnnss();
        ActionRecord action = inAction(QStringLiteral("WakeupSet"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("Time"), time);
        action.setMember(QStringLiteral("Date"),
                         tomorrow ? EventLoop::current().now().date().addDays(1).toString(QStringLiteral("yyMMdd"))
                                  : GetDateYymmdd());
        raiseAction(action);
    } else {
        monitor(7, QStringLiteral("W/Up record not supported."));
    }
}

// Ordinary calls, start records and end records all run on to the posting at the end; only a
// minibar record leaves early.
void ParseSLBClass::receiveCallRecord(const QString &record)
{
    monitor(7, QStringLiteral("Received charge record."));
    const QString type = record.mid(2, 2);
    // A blank trunk becomes "_", so that calls without one still have a key for the trunk table.
    // The mark is taken out again when PostRoute is set.
    const QString trunk = DefaultIfEmpty(record.mid(m_trunkStart - 1, m_trunkLength).trimmed(), QStringLiteral("_"));
    // Starts from one minute, and the overlays write hours, minutes and seconds over it. Parts
    // they do not replace keep the preset; "00", "05" and "30" give "000530".
    QString duration = QStringLiteral("000100");
    OverlayTwoChars(duration, 0, record, m_lengthHours);
    OverlayTwoChars(duration, 2, record, m_lengthMinutes);
    OverlayTwoChars(duration, 4, record, m_lengthSeconds);
    // The record supplies only month and day, and below only hour and minute, so the year and the
    // seconds come from the current clock.
    QString date = GetDateYymmdd();
    OverlayTwoChars(date, 2, record, m_month);
    OverlayTwoChars(date, 4, record, m_day);
    QString time = GetTimeHhnnss();
    OverlayTwoChars(time, 0, record, m_hour);
    OverlayTwoChars(time, 2, record, m_minute);
    const QString dialled = record.mid(m_callStart - 1, m_callLength);
    QString digits = GetLeadDigits(dialled.trimmed());
    ActionRecord posting = inAction(QStringLiteral("PostSimple"));
    posting.setMember(QStringLiteral("RoomNum"), GetField(record, m_extStart, m_extLength, m_keepZeros != 1));
    posting.setMember(QStringLiteral("Date"), date);
    posting.setMember(QStringLiteral("Time"), time);
    const auto trunkLine = [this](const QString &line) { monitor(7, line); };
    if (type == QLatin1String("N ") && !m_minibarAccess.isEmpty()) {
        monitor(7, QStringLiteral("Validated as standard telephone charge or minibar charge record."));
        // Tests the untrimmed field, so the access code has to start in its first column. A record
        // that does not match goes on as a normal call.
        if (dialled.startsWith(m_minibarAccess)) {
            posting.setMember(QStringLiteral("DialedDigits"), digits);
            receiveMinibar(posting, digits, trunk);
            return;
        }
    } else if (type == QLatin1String("S ")) {
        monitor(7, QStringLiteral("Validated as telephone charge start record."));
        // Keeps the dialled digits and the duration under the trunk, because the end record is
        // completed from them.
        m_trunks.keep({trunk, digits, duration}, trunkLine, QStringLiteral("Add trunk (new):"));
    } else if (type == QLatin1String("E ") || type == QLatin1String("X ")) {
        monitor(7, QStringLiteral("Validated as telephone charge end record."));
        // An end record's own digits are never used: they come from the start record on the same
        // trunk. The durations are added, so 000200 at the start and 000130 at the end post
        // 000330. Without a matching start the digits stay empty and the duration is the end
        // record's own.
        digits.clear();
        const auto checkLine = [&trunk](const TrunkTable::Slot &slot) {
            return QStringLiteral("Trunk check (2):") + trunk + u' ' + slot.trunk;
        };
        if (const std::optional<TrunkTable::Slot> start = m_trunks.take(trunk, checkLine, trunkLine)) {
            digits = start->digits;
            duration = AddTime(duration, start->duration);
            monitor(7, QStringLiteral("Trunk check (2) found:") + trunk + QStringLiteral(" DD:") + digits
                           + QStringLiteral(" DU:") + duration);
        }
    }
    const QString pulses = TrimLeadZeros(record.mid(m_unitStart - 1, m_unitLength).trimmed());
    posting.setMember(QStringLiteral("DialedDigits"), digits);
    posting.setMember(QStringLiteral("Duration"), duration);
    // Leading zeros are removed first, so "0007" posts 7, and a field left empty posts 0.
    posting.setMember(QStringLiteral("MeterPulse"), DefaultIfEmpty(pulses, QStringLiteral("0")));
    posting.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    posting.setMember(QStringLiteral("PostRoute"),
                      trunk == QLatin1String("_") || trunk == TrunkTable::FreeMark ? QString() : trunk);
    monitor(7, QStringLiteral("Send charge details to PMS."));
    raiseAction(posting);
}

// Completes the posting begun by receiveCallRecord, which already holds room, date, time and
// dialled digits. The digits consist of the access code, one selector digit and the payload; the
// selector chooses between an amount and an article.
void ParseSLBClass::receiveMinibar(ActionRecord &posting, const QString &digits, const QString &trunk)
{
    monitor(7, QStringLiteral("Validated as minibar charge record."));
    // The trunk is checked only when a trunk code is configured. It is a prefix test, so a code of
    // "7" admits trunk "71" as well.
    if (!m_minibarTrunk.isEmpty() && m_trunkStart > 0 && !trunk.startsWith(m_minibarTrunk)) {
        monitor(6, QStringLiteral("Minibar: Invalid trunk number, record ignored."));
        return;
    }
    const qsizetype l = m_minibarAccess.size();
    const qint32 d = m_minibarDigits;
    const QString selector = digits.mid(l, 1);
    posting.setMember(QStringLiteral("SalesOutlet"), selector);
    posting.setMember(QStringLiteral("PostRoute"), trunk);
    if (selector != QLatin1String("9")) {
        bool numeric = false;
        // With access code "77" and 6 digits, "771000250" has selector "1" and the amount 000250;
        // a multiplier of 0.5 makes it 125. An empty or too large number is not numeric, and the
        // record is dropped without a posting.
        const qint32 amount = digits.mid(l + 1, d).toInt(&numeric);
        if (!numeric) {
            monitor(2, QStringLiteral("Minibar: Invalid charge format."));
            return;
        }
        const float total = float(amount) * m_minibarMultiplier;
        posting.setMember(QStringLiteral("TotalAmount"), QString::number(RoundToIntegerOrOverflow<qint64>(total)));
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
    } else {
        posting.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        // With access code "77" and 6 digits, "77901202" gives article number "12" from the three
        // digits "012" and then "02". The lower limit of 0 matters when fewer than 3 digits are
        // configured: a negative length would make mid return the whole rest.
        posting.setMember(QStringLiteral("MinibarArtNum"), TrimLeadZeros(digits.mid(l + 1, qMax(0, d - 3))));
        posting.setMember(QStringLiteral("MinibarArticle"), digits.mid(l + 1 + qMax(0, d - 3), 2));
    }
    raiseAction(posting);
}

} // namespace qor
