// The SLV driver.
#include "drivers/pbx/ParseSLVClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "xml/XmlConfigModule.h"
#include "drivers/pbx/SlRecordParts.h"
#include "embedded/SlvDriverTable.h"

#include <QHash>
#include <cmath>

namespace qor {

namespace {

// Bits of m_port, tested one at a time with &, so the option value 3 turns on both. A further kind
// of port would need 4, not 3.
constexpr qint32 PortPmsi = 1;
constexpr qint32 PortCdr = 2;

const DriverTable &slvTable()
{
    // Static, because a reference to the table leaves the function and goes to the base class
    // constructor; a plain local would be gone by then.
    static const DriverTable table(QStringLiteral("SLV"), data::SlvDriverTable, data::SlvDriverTableSize);
    return table;
}

DriverProfile slvProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseSLVClass");
    profile.version = QStringLiteral("2.9");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkFktLogo = QStringLiteral("SLV");
    profile.dataThrough = false;
    return profile;
}

QString text(const ActionRecord &record, const QString &name)
{
    // The senders below read their members through here as plain text, so numbers and flags are
    // compared or converted as strings.
    return GetRecAttr(record, name).toString();
}

// A class of service, a number; without a value it counts as 0.
qint32 cosNumber(const QString &value)
{
    // " 2 " gives 2 and a blank text gives 0, which sendClassOfService turns into CO ON. Text that
    // is no number throws instead of passing for 0, so a bad value can't change the room's class
    // unnoticed.
    const QString trimmed = value.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool numeric = false;
    const qint32 number = trimmed.toInt(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(), QStringLiteral("ClassofService is no number: \"") + value + u'"');
    return number;
}

QString withoutStar(const QString &value)
{
    return StripStar(Variant(value)).toString();
}

// Both tests must pass. The callers send nothing when this is false, so a member without a real
// value leaves the setting at the switch as it is.
bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

// " 01 " counts as one after trimming and conversion. Text that is no number converts to 0 and so
// counts as off, without an error, unlike in cosNumber.
bool isOne(const QString &value)
{
    bool numeric = false;
    return withoutStar(value).trimmed().toInt(&numeric) == 1 && numeric;
}

} // namespace

ParseSLVClass::ParseSLVClass(QObject *parent) : DeviceDriverClass(slvProfile(), slvTable(), parent) {}

ParseSLVClass::~ParseSLVClass() = default;

// Answers the named conditions from the options, so m_port and m_cosMode must have been read by
// initOptions first. With m_port 3 both "pmsi" and "cdr" hold; with a class of service mode other
// than 0 or 1 neither "cos0" nor "cos1" does. A name not listed here counts as fulfilled.
bool ParseSLVClass::schemaCondition(const QString &name) const
{
    if (name == QLatin1String("pmsi"))
        return (m_port & PortPmsi) != 0;
    if (name == QLatin1String("cdr"))
        return (m_port & PortCdr) != 0;
    if (name == QLatin1String("cos0"))
        return m_cosMode == 0;
    if (name == QLatin1String("cos1"))
        return m_cosMode == 1;
    return true;
}

void ParseSLVClass::initOptions()
{
    m_nameLength = widthOption(QStringLiteral("_NameFieldLength"));
    m_checkoutName = numberOption(QStringLiteral("_Checkout_NameFieldContent"), std::nullopt);
    m_port = numberOption(QStringLiteral("_PMSI_or_CDR_port"), std::nullopt);
    // The switches differ in what a missing or odd value does: this one and the next two stay on
    // unless the text is exactly N, while the VIP messages stay off unless it is exactly Y.
    m_useNameDisplay = option(QStringLiteral("_Use_Call_Party_Name_Display")) != QLatin1String("N");
    m_sendChange = option(QStringLiteral("_Send_GuestdataChange")) != QLatin1String("N");
    m_sendLanguage = option(QStringLiteral("_Send_LanguageCode")) != QLatin1String("N");
    m_sendVip = option(QStringLiteral("_Send_VIPCode")) == QLatin1String("Y");
    m_keepZeros = numberOption(QStringLiteral("_Ext_RemoveLeadingZeros"), std::nullopt);
    m_cosMode = numberOption(QStringLiteral("_ClassOfService_Mode"), std::nullopt);
    // m_port has to be set before this test. Without the call record bit the charge options are
    // not read at all, so a missing minibar digit count, which throws in readChargeOptions,
    // doesn't stop an installation that handles guest messages only.
    if (m_port & PortCdr)
        readChargeOptions();
}

QString ParseSLVClass::chargeOption(const QString &key) const
{
    return ReadConf(m_driverPath + QStringLiteral("/ChargeRecord"), m_fktLogo + key);
}

// Overwrites the value only with a usable number; a missing, non-numeric or negative option keeps
// the preset position. Positions count from 1, which is why the readers subtract 1 before calling
// mid. Zero is refused too, unless zeroAllowed is set.
void ParseSLVClass::positionOption(const QString &key, qint32 &value, bool zeroAllowed) const
{
    bool numeric = false;
    const qint32 number = chargeOption(key).trimmed().toInt(&numeric);
    if (numeric && (number > 0 || (zeroAllowed && number == 0)))
        value = number;
}

void ParseSLVClass::readChargeOptions()
{
    ChargeLayout &l = m_layout;
    positionOption(QStringLiteral("_ExtentionStart"), l.extStart, false);
    positionOption(QStringLiteral("_ExtentionLength"), l.extLength, false);
    positionOption(QStringLiteral("_CallStart"), l.callStart, false);
    positionOption(QStringLiteral("_CallLength"), l.callLength, false);
    // The one position that may be 0. In that case receiveSecondLine takes the pulses from the
    // digits of the line instead of from a fixed column.
    positionOption(QStringLiteral("_UnitStart"), l.unitStart, true);
    positionOption(QStringLiteral("_UnitLength"), l.unitLength, false);
    positionOption(QStringLiteral("_DateMonth"), l.month, false);
    positionOption(QStringLiteral("_DateDay"), l.day, false);
    positionOption(QStringLiteral("_TimeHour"), l.hour, false);
    positionOption(QStringLiteral("_TimeMinute"), l.minute, false);
    positionOption(QStringLiteral("_LengthHours"), l.lengthHours, false);
    positionOption(QStringLiteral("_LengthMinutes"), l.lengthMinutes, false);
    positionOption(QStringLiteral("_LengthSeconds"), l.lengthSeconds, false);
    positionOption(QStringLiteral("_TrunkStart"), l.trunkStart, false);
    positionOption(QStringLiteral("_TrunkLength"), l.trunkLength, false);
    positionOption(QStringLiteral("_DCSelectorStart"), l.selectorStart, false);
    positionOption(QStringLiteral("_DCSelectorLength"), l.selectorLength, false);
    m_minibarTrunk = chargeOption(QStringLiteral("_Minibar_Trunk_Code")).trimmed();
    m_minibarAccess = chargeOption(QStringLiteral("_Minibar_Access_Code")).trimmed();
    const QString digits = chargeOption(QStringLiteral("_Minibar_Dialed_Digits"));
    // This digit count has no fallback: an empty or non-numeric option ends the set-up with an
    // error, whether or not a minibar access code is configured. The multiplier below is more
    // lenient and keeps its preset value.
    bool numeric = false;
    m_minibarDigits = digits.trimmed().toInt(&numeric);
    if (!numeric)
        throw RaisedError(Parse_Global, QString(),
                          m_fktLogo + QStringLiteral("_Minibar_Dialed_Digits is no number: \"") + digits + u'"');
    const float multiplier = chargeOption(QStringLiteral("_Minibar_Multiplier")).trimmed().toFloat(&numeric);
    if (numeric)
        m_minibarMultiplier = multiplier;
    // Both transfer options count as set only for the exact text "1". The first drops the posting
    // of a transferred call's start record, the second stops the start record's duration from
    // being added to the end record's.
    m_secondPartOnly = chargeOption(QStringLiteral("_TransferredCall_Mode")) == QLatin1String("1");
    m_ownDuration = chargeOption(QStringLiteral("_TransferredCall_Duration")) == QLatin1String("1");
}

// ---- Messages to the switch ----

QString ParseSLVClass::room6(const QString &room) const
{
    // Aligned right with blanks to six characters, so room 101 goes out as three blanks and 101.
    // The room move message in sendGuestdataChange is the exception and takes the trimmed numbers.
    return AlignRight(room, QStringLiteral(" "), 6, true);
}

QString ParseSLVClass::nameField(const QString &name) const
{
    // The width must be the same m_nameLength that the callers write behind the closing quote,
    // since the message states the length of the text it carries.
    return AlignLeft(name, QStringLiteral(" "), m_nameLength, true);
}

// Returns whether the action is one this driver handles, not whether sending worked; the outcome
// of the sending travels in piResult. An unknown action returns false before anything is built or
// sent.
bool ParseSLVClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("GuestIn")) {
        sendGuestIn(outAction(action), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        sendGuestdataChange(outAction(action), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        sendGuestOut(outAction(action), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(outAction(action), piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord wakeup = outAction(action);
        // Only the first four characters of the time are sent, so 063000 becomes 0630 and the
        // message for room 101 ends in "TI 0630". Clearing the call uses the same message with OF
        // in place of the time.
        sendRecord(QStringLiteral("SE WA ") + room6(text(wakeup, QStringLiteral("RoomNum"))) + QStringLiteral(" TI ")
                       + text(wakeup, QStringLiteral("Time")).left(4),
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        sendRecord(QStringLiteral("SE WA ") + room6(text(wakeup, QStringLiteral("RoomNum"))) + QStringLiteral(" TI OF"),
                   piResult);
    } else {
        return false;
    }
    return true;
}

void ParseSLVClass::sendGuestIn(const ActionRecord &guest, qint32 &piResult)
{
    const QString room = text(guest, QStringLiteral("RoomNum"));
    // The name message goes first because it also carries the check-in mark CH IN. When name
    // display is off, sendCheckInClassOfService takes over and marks the room through its class of
    // service.
    if (m_useNameDisplay)
        sendNameDisplay(guest, true, piResult);
    sendCheckInClassOfService(room, text(guest, QStringLiteral("ClassofService")), piResult);
    sendVipStatus(room, text(guest, QStringLiteral("GuestVip")), piResult);
    if (text(guest, QStringLiteral("SwapFlag")) == QLatin1String("Y"))
        sendRecord(QStringLiteral("IS QV ") + room6(room), piResult);
    sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                      text(guest, QStringLiteral("EquipmentNumber")), false, piResult);
}

void ParseSLVClass::sendGuestdataChange(const ActionRecord &guest, qint32 &piResult)
{
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const QString oldRoom = text(guest, QStringLiteral("RoomOldNum"));
    const QString cos = text(guest, QStringLiteral("ClassofService"));
    // No old room means that the guest stays and only the data changed: the name goes out without
    // CH IN, and the function ends before the room move steps below.
    if (oldRoom.trimmed().isEmpty()) {
        if (m_useNameDisplay && m_sendChange)
            sendNameDisplay(guest, false, piResult);
        // The class is sent only if it holds a real value, since cosNumber would read a blank as 0
        // and the switch would get CO ON for a change that said nothing about the class.
        if (m_cosMode == 0 && realValue(cos))
            sendClassOfService(room, cosNumber(cos), piResult);
        sendVipStatus(room, text(guest, QStringLiteral("GuestVip")), piResult);
        sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                          text(guest, QStringLiteral("EquipmentNumber")), false, piResult);
        return;
    }
    // A move from here on. The old room's equipment is released first, then the new room is set up
    // like a check-in, then the move message is sent, and the old room is cleared last.
    sendEquipmentList(oldRoom, text(guest, QStringLiteral("EquipmentOldStatus")),
                      text(guest, QStringLiteral("EquipmentOldNumber")), true, piResult);
    // m_sendChange is not asked here: it governs changes in place, whereas a move has to check the
    // new room in even when change messages are turned off.
    if (m_useNameDisplay)
        sendNameDisplay(guest, true, piResult);
    sendCheckInClassOfService(room, cos, piResult);
    sendVipStatus(room, text(guest, QStringLiteral("GuestVip")), piResult);
    sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                      text(guest, QStringLiteral("EquipmentNumber")), false, piResult);
    // An empty share flag counts as N. A guest moving from 101 to 205 sends "IS CM AL 101 205"
    // when not sharing, and the VM form for any other flag value.
    const QString share = DefaultIfEmpty(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
    sendRecord((share != QLatin1String("N") ? QStringLiteral("IS CM VM ") : QStringLiteral("IS CM AL "))
                   + oldRoom.trimmed() + u' ' + room.trimmed(),
               piResult);
    // This looks at the sharing in the old room, not in the new one. If the old room was shared,
    // it keeps its name and status for whoever remains there.
    if (DefaultIfEmpty(text(guest, QStringLiteral("GuestShareflagOld")), QStringLiteral("N")) == QLatin1String("N"))
        sendRoomClear(oldRoom, piResult);
}

void ParseSLVClass::sendGuestOut(const ActionRecord &guest, qint32 &piResult)
{
    const QString room = text(guest, QStringLiteral("RoomNum"));
    const QString share = DefaultIfEmpty(text(guest, QStringLiteral("GuestShareflag")), QStringLiteral("N"));
    const QString swap = DefaultIfEmpty(text(guest, QStringLiteral("SwapFlag")), QStringLiteral("N"));
    // A shared room is not cleared when one guest leaves, unless the swap flag is Y. The guest's
    // equipment is released in either case, as it belongs to the guest and not to the room's
    // state.
    if (share == QLatin1String("N") || swap == QLatin1String("Y"))
        sendRoomClear(room, piResult);
    sendEquipmentList(room, text(guest, QStringLiteral("EquipmentStatus")),
                      text(guest, QStringLiteral("EquipmentNumber")), true, piResult);
}

void ParseSLVClass::sendRoomEquipment(const ActionRecord &equipment, qint32 &piResult)
{
    const QString room = text(equipment, QStringLiteral("RoomNum"));
    const QString cos = text(equipment, QStringLiteral("ClassofService"));
    // Mode 1 takes the class from room equipment actions, mode 0 from the guest actions, so in
    // these two modes the class in a guest change and the one in an equipment action don't
    // compete.
    if (m_cosMode == 1 && realValue(cos))
        sendClassOfService(room, cosNumber(withoutStar(cos)), piResult);
    const QString dnd = text(equipment, QStringLiteral("DoNotdisturb"));
    if (realValue(dnd))
        sendRecord(QStringLiteral("SE ST ") + room6(room)
                       + (isOne(dnd) ? QStringLiteral(" DN ON") : QStringLiteral(" DN OF")),
                   piResult);
    const QString lamp = text(equipment, QStringLiteral("MessageLightstatus"));
    if (realValue(lamp))
        sendRecord(QStringLiteral("SE ST ") + room6(room)
                       + (isOne(lamp) ? QStringLiteral(" MW ON") : QStringLiteral(" MW OF")),
                   piResult);
}

void ParseSLVClass::sendNameDisplay(const ActionRecord &guest, bool checkIn, qint32 &piResult)
{
    QString name = text(guest, QStringLiteral("GuestFormattedname"));
    // A formatted name wins. Otherwise the parts are joined in order and empty ones skipped:
    // Smith, John and Mr give "Smith, John, Mr", without a first name "Smith, Mr". A missing last
    // name starts from a single blank.
    if (name.isEmpty()) {
        name = DefaultIfEmpty(text(guest, QStringLiteral("GuestName")), QStringLiteral(" "));
        for (const char *part : {"GuestFirstname", "GuestTitle"}) {
            const QString value = text(guest, QString::fromLatin1(part));
            if (!value.isEmpty())
                name += QStringLiteral(", ") + value;
        }
    }
    // Each of these characters is swapped for one blank, so the length of the name stays the same
    // and the padding in nameField still comes out right.
    for (const QChar c : {u'#', u'*', u':'})
        name.replace(c, u' ');
    QString record = QStringLiteral("SE CP ") + room6(text(guest, QStringLiteral("RoomNum"))) + QStringLiteral(" \"")
                     + nameField(name) + QStringLiteral("\" ") + QString::number(m_nameLength);
    if (m_sendLanguage)
        record += QStringLiteral(" LA ")
                  + AlignLeft(langCode(text(guest, QStringLiteral("GuestLanguage"))), QStringLiteral(" "), 2);
    // The same message serves check-in and plain change; only this ending tells them apart, and
    // sendNameClear uses CH OU in its place.
    if (checkIn)
        record += QStringLiteral(" CH IN");
    sendRecord(record, piResult);
}

void ParseSLVClass::sendNameClear(const QString &room, qint32 &piResult)
{
    // Setting 1 shows a fixed text on the vacant room's display; any other value overwrites the
    // old guest's name with blanks across the full field width.
    const QString name = m_checkoutName == 1 ? QStringLiteral("Room Vacant") : QStringLiteral(" ");
    sendRecord(QStringLiteral("SE CP ") + room6(room) + QStringLiteral(" \"") + nameField(name) + QStringLiteral("\" ")
                   + QString::number(m_nameLength) + QStringLiteral(" CH OU"),
               piResult);
}

void ParseSLVClass::sendVipStatus(const QString &room, const QString &vip, qint32 &piResult)
{
    if (!m_sendVip)
        return;
    sendRecord(QStringLiteral("SE ST ") + room6(room)
                   + (vipCode(vip) == QLatin1String("0") ? QStringLiteral(" VI OF") : QStringLiteral(" VI ON")),
               piResult);
}

void ParseSLVClass::sendClassOfService(const QString &room, qint32 cos, qint32 &piResult)
{
    // Classes other than 0, 1 and 2 fall back to CO OF. sendCheckInClassOfService relies on that
    // when it passes 3.
    static const QHash<qint32, QString> codes{
        {0, QStringLiteral(" CO ON")}, {1, QStringLiteral(" E1 ON")}, {2, QStringLiteral(" E2 ON")}};
    sendRecord(QStringLiteral("SE ST ") + room6(room) + codes.value(cos, QStringLiteral(" CO OF")), piResult);
}

void ParseSLVClass::sendCheckInClassOfService(const QString &room, const QString &cos, qint32 &piResult)
{
    const QString value = withoutStar(cos);
    // With name display on, CH IN already marks the check-in, so a class goes out only in mode 0
    // and only if it isn't 3. With it off, the class itself does the marking: mode 1 sends a fixed
    // CO OF, other modes the guest's class, where a blank counts as 0.
    if (m_useNameDisplay) {
        if (m_cosMode == 0 && value.trimmed() != QLatin1String("3"))
            sendClassOfService(room, cosNumber(value), piResult);
    } else if (m_cosMode != 1) {
        sendClassOfService(room, cosNumber(value), piResult);
    } else {
        sendClassOfService(room, 3, piResult);
    }
}

void ParseSLVClass::sendRoomClear(const QString &room, qint32 &piResult)
{
    // The counterpart of the check-in: CH OU with name display, CO ON without it. VIP is switched
    // off as well, provided VIP messages are enabled.
    if (m_useNameDisplay)
        sendNameClear(room, piResult);
    else
        sendClassOfService(room, 0, piResult);
    sendVipStatus(room, QStringLiteral("0"), piResult);
}

void ParseSLVClass::sendEquipmentList(const QString &room, const QString &statuses, const QString &numbers, bool remove,
                                      qint32 &piResult)
{
    // Statuses and numbers describe the same entries and are read together, so if either is empty
    // there is nothing to switch.
    if (statuses.isEmpty() || numbers.isEmpty() || room.isEmpty())
        return;
    ForEachEquipmentSwitch(statuses, numbers, remove, [&](const EquipmentSwitch &change) {
        // Switching on names the number, switching off sends just FD OF for the room.
        sendRecord(QStringLiteral("SE ST ") + room6(room)
                       + (change.on ? QStringLiteral(" FD ") + change.number : QStringLiteral(" FD OF")),
                   piResult);
    });
}

// ---- Records from the switch ----

QString ParseSLVClass::roomText(const QString &record, qint32 position, qint32 length) const
{
    return GetField(record, position, length, m_keepZeros != 1);
}

// Sorts by the first two characters. A call record comes as two lines: the first, marked by a
// letter and a blank, fills the members, and the second, starting with a blank, raises the posting
// from them. Their order therefore matters.
void ParseSLVClass::receiveRecord(const QString &record)
{
    const QString head = record.left(2);
    if (head == QLatin1String("IS")) {
        receiveVoiceMail(record);
    } else if (head == QLatin1String("ST")) {
        receiveRoomStatus(record);
    } else if (head == QLatin1String("WA")) {
        // Wake-up answers are read by the switch's own staff; nothing of them
        // goes to the PMS side.
    } else if (head == QLatin1String(" &") || head == QLatin1String("  ")) {
        receiveSecondLine(record);
    } else if (head == QLatin1String("N ") || head == QLatin1String("S ") || head == QLatin1String("E ")
               || head == QLatin1String("X ") || head == QLatin1String("L ")) {
        receiveFirstLine(record);
    } else {
        monitor(5, QStringLiteral("Record not supported."));
    }
}

void ParseSLVClass::receiveVoiceMail(const QString &record)
{
    if (record.mid(3, 2) != QLatin1String("VC"))
        return;
    // The room starts at index 6 and may have one to seven characters, hence an end between 7 and
    // 13. In "IS VC 1012 3 " the blank is at 10, so the length is 10 - 6 = 4 and the count is 3.
    const qsizetype roomEnd = record.indexOf(u' ', 6);
    if (roomEnd < 7 || roomEnd > 13)
        return;
    const qsizetype countStart = roomEnd + 1;
    const qsizetype countEnd = record.indexOf(u' ', countStart);
    // The count needs one to three characters and a closing blank; a line that ends right after
    // the digits is dropped. No action is raised for a malformed line.
    if (countEnd < 0 || countEnd == countStart || countEnd - countStart > 3)
        return;
    bool numeric = false;
    const qint32 count = record.mid(countStart, countEnd - countStart).toInt(&numeric);
    if (!numeric)
        return;
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), roomText(record, 7, qint32(roomEnd - 6)));
    action.setMember(QStringLiteral("VoiceMail"), count >= 1 ? QStringLiteral("Y") : QStringLiteral("N"));
    raiseAction(action);
}

void ParseSLVClass::receiveRoomStatus(const QString &record)
{
    static const QHash<QString, QString> statuses{
        {QStringLiteral("FA"), QStringLiteral("1")}, {QStringLiteral("PR"), QStringLiteral("2")},
        {QStringLiteral("PA"), QStringLiteral("3")}, {QStringLiteral("RE"), QStringLiteral("4")},
        {QStringLiteral("NS"), QStringLiteral("5")}, {QStringLiteral("CL"), QStringLiteral("8")},
        {QStringLiteral("SK"), QStringLiteral("9")}};
    // These lines share the ST head but are not room states, so they leave before the status
    // lookup. The offsets differ because DE stands behind a blank and the other two directly
    // behind ST.
    const QString kind = record.mid(2, 2);
    if (kind == QLatin1String("-C") || kind == QLatin1String("AT") || record.mid(3, 2) == QLatin1String("DE"))
        return;
    // A status code outside the table is dropped silently, so no action with an empty RoomStatus
    // is raised.
    const auto status = statuses.constFind(record.mid(11, 2));
    if (status == statuses.constEnd())
        return;
    ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
    action.setMember(QStringLiteral("RoomNum"), roomText(record, 4, 7));
    action.setMember(QStringLiteral("RoomStatus"), *status);
    // The user number fills positions 18 to 24, so the line must have at least 24 characters; a
    // shorter line still reports the room status, just without a user.
    if (record.size() > 23 && record.mid(14, 2) == QLatin1String("MI"))
        action.setMember(QStringLiteral("UserID"), GetField(record, 18, 7, false));
    raiseAction(action);
}

void ParseSLVClass::receiveFirstLine(const QString &record)
{
    const QString type = record.left(2);
    const bool postInternal = chargeOption(QStringLiteral("_InternalCall_Mode")) == QLatin1String("1");
    // An internal call that isn't to be posted is still noted as pending with state 1, so that its
    // second line is recognised and dropped and not reported as a stray one. If internal calls are
    // posted, the line is read like any other.
    if (type == QLatin1String("L ") && !postInternal) {
        monitor(7, QStringLiteral("Received first part of internal call, no processing required."));
        m_firstPartPending = true;
        m_callState = 1;
        return;
    }
    const ChargeLayout &l = m_layout;
    // A blank trunk becomes "_", which gives the trunk table a key to work with; receiveSecondLine
    // turns it back into an empty route.
    m_trunk = DefaultIfEmpty(record.mid(l.trunkStart - 1, l.trunkLength).trimmed(), QStringLiteral("_"));
    m_ext = roomText(record, l.extStart, l.extLength);
    // Starts as one minute in hhmmss form, and the record's hours, minutes and seconds are laid
    // over it at 0, 2 and 4. A call of 3 minutes 25 seconds gives 000325.
    m_duration = QStringLiteral("000100");
    OverlayTwoChars(m_duration, 0, record, l.lengthHours);
    OverlayTwoChars(m_duration, 2, record, l.lengthMinutes);
    OverlayTwoChars(m_duration, 4, record, l.lengthSeconds);
    // The record supplies month and day only, so the year comes from the clock. The time works
    // alike: 14:28 laid over 143059 gives 142859, and the seconds are then set to 142800.
    m_date = GetDateYymmdd();
    OverlayTwoChars(m_date, 2, record, l.month);
    OverlayTwoChars(m_date, 4, record, l.day);
    m_time = GetTimeHhnnss();
    OverlayTwoChars(m_time, 0, record, l.hour);
    OverlayTwoChars(m_time, 2, record, l.minute);
    m_time.replace(4, 2, QStringLiteral("00"));
    const QString dialled = record.mid(l.callStart - 1, l.callLength);
    m_digits = GetLeadDigits(dialled.trimmed());
    // Must follow the fields above, which receiveMinibar reads from the members. A minibar call is
    // settled by this one line and returns before it is marked as pending.
    if (type == QLatin1String("N ") && receiveMinibar(record, dialled))
        return;
    m_firstPartPending = true;
    m_callState = 0;
    if (type == QLatin1String("S ")) {
        // State 2 suppresses only the posting of the start record. It is still kept below, because
        // the end record needs its digits and duration.
        if (m_secondPartOnly)
            m_callState = 2;
        keepFirstPart();
    } else if (type == QLatin1String("E ") || type == QLatin1String("X ")) {
        completeSecondPart();
    }
}

bool ParseSLVClass::receiveMinibar(const QString &record, const QString &dialled)
{
    Q_UNUSED(record);
    // True means the line was dealt with, even if it was rejected; false lets the caller go on
    // with it as an ordinary call. The access code must stand at the very start of the untrimmed
    // field.
    if (m_minibarAccess.isEmpty() || !dialled.startsWith(m_minibarAccess))
        return false;
    if (!m_minibarTrunk.isEmpty() && !m_trunk.startsWith(m_minibarTrunk)) {
        monitor(6, QStringLiteral("Minibar: Invalid trunk number, record ignored."));
        return true;
    }
    const qsizetype n = m_minibarAccess.size();
    const qint32 d = m_minibarDigits;
    const QString selector = m_digits.mid(n, 1);
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), m_ext);
    action.setMember(QStringLiteral("Date"), m_date);
    action.setMember(QStringLiteral("Time"), m_time);
    action.setMember(QStringLiteral("DialedDigits"), m_digits);
    action.setMember(QStringLiteral("SalesOutlet"), selector);
    // With access code 77 and 4 digits, 7710250 has selector 1 and charge 0250, so 250 times the
    // multiplier is posted as the amount. Selector 9 posts an article instead of a sum.
    if (selector != QLatin1String("9")) {
        bool numeric = false;
        const QString charge = m_digits.mid(n + 1, d);
        const qint32 amount = charge.toInt(&numeric);
        if (!numeric) {
            monitor(2, QStringLiteral("Minibar: Invalid charge format."));
            return true;
        }
        const float total = float(amount) * m_minibarMultiplier;
        action.setMember(QStringLiteral("TotalAmount"), QString::number(RoundToIntegerOrOverflow<qint64>(total)));
        action.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
    } else {
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        // With access code 77 and 4 digits, 779512 gives article number 5 and article 12. qMax
        // keeps the length from going negative: with 2 digits it would be -1, which mid takes as
        // the whole rest of the text.
        action.setMember(QStringLiteral("MinibarArticle"), m_digits.mid(n + d - 2, 2));
        action.setMember(QStringLiteral("MinibarArtNum"), TrimLeadZeros(m_digits.mid(n + 1, qMax(0, d - 3))));
    }
    raiseAction(action);
    return true;
}

void ParseSLVClass::keepFirstPart()
{
    m_trunks.keep(
        {m_trunk, m_digits, m_duration}, [this](const QString &line) { monitor(7, line); },
        QStringLiteral("Added trunk (new):"));
}

void ParseSLVClass::completeSecondPart()
{
    // Cleared first, so that an end record without a matching start is posted with no dialled
    // digits instead of with those on its own line.
    m_digits.clear();
    const auto checkLine = [](const TrunkTable::Slot &slot) { return QStringLiteral("Trunk check (2):") + slot.trunk; };
    const std::optional<TrunkTable::Slot> first
        = m_trunks.take(m_trunk, checkLine, [this](const QString &line) { monitor(7, line); });
    if (!first)
        return;
    m_digits = first->digits;
    // Adds both parts for the posting: 000230 and 000145 make 000415. The room stays that of the
    // end record, while the digits come from the start record.
    if (!m_ownDuration)
        m_duration = AddTime(m_duration, first->duration);
    monitor(7, QStringLiteral("Found trunk:") + first->trunk + QStringLiteral(" DD:") + first->digits
                   + QStringLiteral(" DU:") + first->duration);
}

void ParseSLVClass::receiveSecondLine(const QString &record)
{
    if (!m_firstPartPending) {
        monitor(6, QStringLiteral("Received second part of charge record without first part. Record will be ignored."));
        return;
    }
    // Reset before the states are checked, so one first line accepts one second line, and a
    // repeated second line is ignored and not posted twice.
    m_firstPartPending = false;
    if (m_callState == 1) {
        monitor(6, QStringLiteral("Received charge details of an internal call. Records will be ignored."));
        m_callState = 0;
        return;
    }
    if (m_callState == 2) {
        monitor(
            6, QStringLiteral("Received charge details of an transferred call (first part). Records will be ignored."));
        m_callState = 0;
        return;
    }
    // Pulses come from the fixed column or, with a start of 0, from the digits of the line.
    // Leading zeros are dropped, so 00012 becomes 12, and a value of zeros only ends up as "0" and
    // not as an empty text.
    const QString pulses = m_layout.unitStart > 0 ? record.mid(m_layout.unitStart - 1, m_layout.unitLength).trimmed()
                                                  : ExtractChars(record, QStringLiteral("0123456789"), true);
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), m_ext);
    action.setMember(QStringLiteral("Date"), m_date);
    action.setMember(QStringLiteral("Time"), m_time);
    action.setMember(QStringLiteral("DialedDigits"), m_digits);
    action.setMember(QStringLiteral("Duration"), m_duration);
    action.setMember(QStringLiteral("PostRoute"),
                     m_trunk == QLatin1String("_") || m_trunk == TrunkTable::FreeMark ? QString() : m_trunk);
    action.setMember(QStringLiteral("MeterPulse"), DefaultIfEmpty(TrimLeadZeros(pulses), QStringLiteral("0")));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    raiseAction(action);
}

} // namespace qor
