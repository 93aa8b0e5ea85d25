// The COR driver.
#include "drivers/pbx/ParseCORClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/FramingSupport.h"
#include "monitor/MonLineTags.h"
#include "embedded/CorDriverTable.h"

namespace qor {

namespace {

// The DataResync request types GuestIn and GuestOut.
constexpr qint32 ResyncRequestType = 8 | 256;
// The longest a hold lasts after its latest start, in milliseconds: one minute.
constexpr int SwapHoldMs = 60000;

// The table is built on the first call and lives until the program ends, so the reference handed
// to the base class stays valid for every driver object.
const DriverTable &corTable()
{
    static const DriverTable table(QStringLiteral("COR"), data::CorDriverTable, data::CorDriverTableSize);
    return table;
}

DriverProfile corProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseCORClass");
    profile.version = QStringLiteral("1.6");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkFktLogo = QStringLiteral("COR");
    profile.dataThrough = false;
    return profile;
}

// Fills with blanks on the left, not with zeros: room 101 in a field of 8 becomes five blanks and
// "101".
QString number(const QString &value, qint32 width)
{
    return AlignRight(value, QStringLiteral(" "), width, true);
}

// The counterpart for text: the value stands at the left and the blanks follow it.
QString text(const QString &value, qint32 width)
{
    return AlignLeft(value, QStringLiteral(" "), width, true);
}

// Whether the flag, without a leading "*", is numerically the number; an
// empty flag counts as 0 where emptyIsZero.
bool flagIs(const QString &flag, qint32 wanted, bool emptyIsZero = false)
{
    // The comparison is made on numbers, not on text, so "1", "01" and "*1" all match 1. Text that
    // is no number matches nothing, not even 0.
    const QString value = StripStar(Variant(flag)).toString().trimmed();
    if (value.isEmpty())
        return emptyIsZero && wanted == 0;
    bool numeric = false;
    const double v = value.toDouble(&numeric);
    return numeric && v == wanted;
}

} // namespace

ParseCORClass::ParseCORClass(QObject *parent) : DeviceDriverClass(corProfile(), corTable(), parent) {}

ParseCORClass::~ParseCORClass()
{
    // The timer's callback holds a bare pointer to this object, so the timer is switched off
    // before the object goes. The pointer is null if initOptions() never made a timer or the timer
    // was deleted first.
    if (m_swapTimer)
        m_swapTimer->setEnabled(false);
}

void ParseCORClass::initOptions()
{
    m_nameConvertOption = numberOption(QStringLiteral("_Name_Convert_Option"), std::nullopt);
    // The timer is made once and used again by later calls, so a repeated initialisation does not
    // leave two timers ending the same hold.
    if (m_col && !m_swapTimer) {
        // A hold that no resynchronisation end closes ends with its minute,
        // so room-equipment commands are not held back for ever.
        m_swapTimer = FramingTimer(*m_col, QStringLiteral("ParseSwap"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { StopSwapHold(); });
    }
    // Initialising again also ends a hold that is still running.
    if (m_swapTimer) {
        m_swapTimer->setInterval(SwapHoldMs);
        m_swapTimer->setEnabled(false);
    }
}

// There is no flag for the hold: the running timer is the hold. Whatever stops the timer therefore
// releases the room-equipment commands as well.
bool ParseCORClass::SwapHoldActive() const
{
    return FramingTimerRunning(m_swapTimer);
}

void ParseCORClass::StartSwapHold()
{
    if (m_swapTimer) {
        // Switched off and on again so that a start during a running hold gives a full new minute
        // instead of the rest of the old one. Each swapped check-in or check-out extends the hold
        // this way.
        m_swapTimer->setEnabled(false);
        m_swapTimer->setEnabled(true);
    }
}

void ParseCORClass::StopSwapHold()
{
    if (m_swapTimer)
        m_swapTimer->setEnabled(false);
}

// Reads from the action that sendAction() stored last. A missing action and a missing member both
// give an empty string, so callers cannot tell them from an empty value.
QString ParseCORClass::value(const QString &name) const
{
    if (!m_action)
        return QString();
    const std::optional<Variant> member = m_action->member(name);
    return member ? member->toString() : QString();
}

QString ParseCORClass::guestName() const
{
    // The formatted name goes first, then the plain name, then a single blank, which text() widens
    // to an empty field of 20.
    QString name = value(QStringLiteral("GuestFormattedname"));
    if (!HasValue(Variant(name)))
        name = value(QStringLiteral("GuestName"));
    if (!HasValue(Variant(name)))
        name = QStringLiteral(" ");
    // Each of these characters is exchanged for one blank, so the length stays the same: "A/B#C"
    // becomes "A B C". Any other option value sends the name as it is.
    if (m_nameConvertOption == 0) {
        for (const QChar c : {u'*', u'#', u'/', u'\\'})
            name.replace(c, u' ');
    }
    return text(name, 20);
}

QString ParseCORClass::language() const
{
    // Filled with zeros, unlike the other numeric fields: a code "5" is sent as "05".
    return AlignRight(langCode(value(QStringLiteral("GuestLanguage"))), QStringLiteral("0"), 2, true);
}

QChar ParseCORClass::vipDigit() const
{
    // Only the first character of the converted code counts, because the record has one place for
    // it: "12" gives 1, while an empty code or a letter gives 0.
    const QString vip = vipCode(value(QStringLiteral("GuestVip"))).trimmed();
    const QChar first = vip.isEmpty() ? QChar(u'0') : vip.at(0);
    return first >= u'1' && first <= u'9' ? first : QChar(u'0');
}

QString ParseCORClass::dateField(const QString &name, qint32 daysFromToday) const
{
    const QString date = value(name);
    // A given date is taken as six digits, year first, and gets the first two digits of the
    // current year in front: "301224" becomes "20301224" in a year 20xx.
    if (HasValue(Variant(date)))
        return GetDateYyyymmdd().left(2) + date;
    // Without a date the field is counted from today; the callers pass 0 days for the arrival and
    // 7 for the departure.
    return EventLoop::current().now().date().addDays(daysFromToday).toString(QStringLiteral("yyyyMMdd"));
}

bool ParseCORClass::sendAction(const QString &action, qint32 &piResult)
{
    // Cleared for every action, since keepUndelivered() reads it afterwards and a value left from
    // an earlier action would drop this one.
    m_endedEarly = false;
    // In each branch that sends, m_action must be set before the send method runs, because value()
    // reads from it.
    if (action == QLatin1String("GuestIn")) {
        m_action = outAction(action);
        sendGuestIn(piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        m_action = outAction(action);
        sendGuestdataChange(piResult);
    } else if (action == QLatin1String("GuestOut")) {
        m_action = outAction(action);
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        m_action = outAction(action);
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        m_action = outAction(action);
        sendWakeup(true, piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        m_action = outAction(action);
        sendWakeup(false, piResult);
    } else if (action == QLatin1String("DataresyncStart")) {
        // The resynchronisation bracket sends no record to the switch; it only opens and closes
        // the hold.
        StartSwapHold();
    } else if (action == QLatin1String("DataresyncEnd")) {
        StopSwapHold();
    } else {
        return false;
    }
    return true;
}

void ParseCORClass::keepUndelivered(const QString &psXmlOut, qint32 piResult)
{
    // An action that was held back or lacked its guest number is dropped here; the base class
    // handles all others.
    if (!m_endedEarly)
        DeviceDriverClass::keepUndelivered(psXmlOut, piResult);
}

void ParseCORClass::sendGuestIn(qint32 &piResult)
{
    const QString swap = value(QStringLiteral("SwapFlag"));
    const QString share = value(QStringLiteral("GuestShareflag"));
    const bool swapped = swap == QLatin1String("Y");
    // The hold starts before the record goes out, so room-equipment commands that follow the swap
    // are already held back.
    if (swapped)
        StartSwapHold();
    const QString group = value(QStringLiteral("GuestGroupNum"));
    // The fields have no separators, so the switch finds them by position and a changed width
    // shifts all that follow. The "01" after the room needs both a swap and a class of service
    // that is 0 or empty. The last digit is 1 when the share flag is empty or "N", otherwise 0.
    const QString record
        = QStringLiteral("62") + number(value(QStringLiteral("GuestNum")), 10)
          + number(value(QStringLiteral("RoomNum")), 8)
          + (swapped && flagIs(value(QStringLiteral("ClassofService")), 0, true) ? QStringLiteral("01")
                                                                                 : QStringLiteral("00"))
          + guestName() + (HasValue(Variant(group)) ? text(group, 8) : QString(8, u' '))
          + dateField(QStringLiteral("GuestArrival"), 0) + dateField(QStringLiteral("GuestDeparture"), 7)
          + QString(16, u' ') + language() + QString(20, u' ') + u'1' + vipDigit()
          + ((share.isEmpty() || share == QLatin1String("N")) ? u'1' : u'0');
    sendRecord(record, piResult);
}

void ParseCORClass::sendGuestdataChange(qint32 &piResult)
{
    const QString guest = number(value(QStringLiteral("GuestNum")), 10);
    // An old room number makes this a room move: record 66 carries the guest number and the new
    // room, and no other guest data is sent with it.
    if (value(QStringLiteral("RoomOldNum")).trimmed().size() > 0) {
        sendRecord(QStringLiteral("66") + guest + number(value(QStringLiteral("RoomNum")), 8), piResult);
        return;
    }
    const QString group = value(QStringLiteral("GuestGroupNum"));
    // Laid out like the check-in record from the name on, but without a room and without the share
    // digit at the end.
    sendRecord(QStringLiteral("65") + guest + QStringLiteral("00") + guestName()
                   + (HasValue(Variant(group)) ? text(group, 8) : QString(8, u' '))
                   + dateField(QStringLiteral("GuestArrival"), 0) + dateField(QStringLiteral("GuestDeparture"), 7)
                   + QString(16, u' ') + language() + QString(20, u' ') + u'1' + vipDigit(),
               piResult);
}

void ParseCORClass::sendGuestOut(qint32 &piResult)
{
    const QString share = value(QStringLiteral("GuestShareflag"));
    // A swap checks out the room as a whole, so this record needs no guest number and is sent
    // before that number is tested.
    if (value(QStringLiteral("SwapFlag")) == QLatin1String("Y")) {
        StartSwapHold();
        sendRecord(QStringLiteral("64") + number(value(QStringLiteral("RoomNum")), 8), piResult);
        return;
    }
    const QString guest = value(QStringLiteral("GuestNum"));
    if (!HasValue(Variant(guest))) {
        monitor(MonErrMsg, QStringLiteral("Error: received checkout without guestnumber"));
        m_endedEarly = true;
        return;
    }
    sendRecord(QStringLiteral("63") + number(guest, 10) + QStringLiteral("  ")
                   + ((share.isEmpty() || share == QLatin1String("N")) ? u'1' : u'0'),
               piResult);
}

void ParseCORClass::sendRoomEquipment(qint32 &piResult)
{
    const QString room = number(value(QStringLiteral("RoomNum")), 8);
    const QString cos = value(QStringLiteral("ClassofService"));
    if (HasRealValue(Variant(cos))) {
        // The hold ends the whole method, not just this command: lamp and do-not-disturb in the
        // same action are not sent either, and the action is not kept for later.
        if (SwapHoldActive()) {
            m_endedEarly = true;
            return;
        }
        // The digit runs against the value: class of service 0 is sent as 1, anything else as 0.
        sendRecord(QStringLiteral("72") + room + (flagIs(cos, 0) ? u'1' : u'0'), piResult);
    }
    const QString lamp = value(QStringLiteral("MessageLightstatus"));
    const QString guest = value(QStringLiteral("GuestNum"));
    if (HasRealValue(Variant(lamp))) {
        // The lamp is addressed by guest, not by room. Without a guest number it is reported and
        // skipped, and do-not-disturb is still handled.
        if (HasValue(Variant(guest))) {
            if (SwapHoldActive()) {
                m_endedEarly = true;
                return;
            }
            sendRecord(QStringLiteral("67") + number(guest, 10) + (flagIs(lamp, 1) ? u'1' : u'0'), piResult);
        } else {
            monitor(MonErrMsg, QStringLiteral("Error: received message light command without guestnumber"));
        }
    }
    const QString dnd = value(QStringLiteral("DoNotdisturb"));
    if (HasRealValue(Variant(dnd))) {
        if (SwapHoldActive()) {
            m_endedEarly = true;
            return;
        }
        // Here just the number 0 gives 0; every other real value, text included, gives 1.
        sendRecord(QStringLiteral("71") + room + (flagIs(dnd, 0) ? u'0' : u'1'), piResult);
    }
}

void ParseCORClass::sendWakeup(bool set, qint32 &piResult)
{
    const QString guest = value(QStringLiteral("GuestNum"));
    const QString time = value(QStringLiteral("Time"));
    if (set && (!HasValue(Variant(time)) || !HasValue(Variant(guest))))
        monitor(MonErrMsg, QStringLiteral("Error: received wakeup set command without guestnumber or waketime"));
    if (!set && !HasValue(Variant(guest)))
        monitor(MonErrMsg, QStringLiteral("Error: received wakeup delete command without guestnumber"));
    // "0730" is cut into "07" and "30", each padded by itself, so a short time still fills four
    // places. An order to clear without a time sends four blanks.
    const QString hhmm
        = set || HasValue(Variant(time)) ? number(time.mid(0, 2), 2) + number(time.mid(2, 2), 2) : QString(4, u' ');
    sendRecord(QStringLiteral("68") + number(guest, 10) + hhmm + QStringLiteral("00") + (set ? u'1' : u'0'), piResult);
}

// ----------------------------------------------------------- from the switch

void ParseCORClass::receiveRecord(const QString &record)
{
    const QString code = record.left(2);
    if (code == QLatin1String("75")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        // Positions count from 1 and the code takes the first two: the room fills 3 to 10 and the
        // status 11 and 12, so a status "05" is raised as "5".
        action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 8, true));
        action.setMember(QStringLiteral("RoomStatus"), TrimLeadZeros(GetField(record, 11, 2)));
        raiseAction(action, QStringLiteral("Rec(50)"));
    } else if (code == QLatin1String("99")) {
        ActionRecord action = inAction(QStringLiteral("DataResync"));
        // Both request bits go out as one decimal number, 8 + 256 = 264.
        action.setMember(QStringLiteral("RequestType"), QString::number(ResyncRequestType));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        raiseAction(action);
    } else {
        monitor(MonMessLvl4, QStringLiteral("Record not supported."));
    }
}

} // namespace qor
