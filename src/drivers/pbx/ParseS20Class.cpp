// The S20 driver.
#include "drivers/pbx/ParseS20Class.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Timer.h"
#include "core/ValueTests.h"
#include "embedded/S20DriverTable.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

namespace qor {

namespace {

// Built once on the first call and kept until the program ends, which lets the base class hold on
// to the reference.
const DriverTable &s20Table()
{
    static const DriverTable table(QStringLiteral("S20"), data::S20DriverTable, data::S20DriverTableSize);
    return table;
}

DriverProfile s20Profile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseS20Class");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    // DataThrough waits for no answer but is dropped while one is awaited.
    profile.dataThrough = false;
    profile.keepUnhandled = true;
    return profile;
}

// Records waiting for the switch's answer to the one before; beyond this
// a record is refused.
constexpr qsizetype WaitingLimit = 256;
// Upper bound for the _Polling_TimeOut option: 90000 is cut to 60000.
constexpr qint32 LongestPollingMs = 60000;
// Interval set for the tick after a check-out; that tick puts the configured interval back.
constexpr qint32 CheckOutPollingMs = 20000;

QString text(const ActionRecord &record, const QString &name)
{
    return GetRecAttr(record, name).toString();
}

// Decides whether an optional member of a RoomEquipment action is sent at all; a value failing
// either test leaves that setting of the room alone.
bool realValue(const QString &value)
{
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

QString room4(const QString &room)
{
    return AlignLeft(room, QStringLiteral(" "), 4, true);
}

// The formatted name wins over the plain one, and a single blank stands in when neither has a
// value, so the field is still written at its width of 16.
QString nameField(const ActionRecord &guest)
{
    const QString formatted = text(guest, QStringLiteral("GuestFormattedname"));
    const QString name = text(guest, QStringLiteral("GuestName"));
    const QString shown
        = HasValue(Variant(formatted)) ? formatted : HasValue(Variant(name)) ? name : QStringLiteral(" ");
    return AlignLeft(shown, QStringLiteral(" "), 16, true);
}

// The characters at a position (from 1) of the record, as they stand.
QString at(const QString &record, qint32 position, qint32 length)
{
    // Positions start at 1, so 0 must not be passed. When the record ends early, mid() returns
    // what is left or an empty string, so short records need no length check here.
    return record.mid(position - 1, length);
}

} // namespace

ParseS20Class::ParseS20Class(QObject *parent) : DeviceDriverClass(s20Profile(), s20Table(), parent)
{
    m_fktLogo = QStringLiteral("S20");
}

// Defined here and not in the header because m_pollingTimer is a unique_ptr to Timer, which the
// header only forward-declares; deleting it needs the complete type.
ParseS20Class::~ParseS20Class() = default;

void ParseS20Class::initOptions()
{
    // Only an exact "N" switches this off, and the same goes for _RequestMode below; a missing
    // option leaves both on.
    m_useAfs = option(QStringLiteral("_UseAFS")) != QLatin1String("N");
    bool numeric = false;
    const qint32 offset = option(QStringLiteral("_DurationOffset")).trimmed().toInt(&numeric);
    // An option that is no number leaves the default of 0, with which receiveCharge reports no
    // duration.
    if (numeric)
        m_durationOffset = offset;
    m_requestMode = option(QStringLiteral("_RequestMode")) != QLatin1String("N");
    const qint32 polling = option(QStringLiteral("_Polling_TimeOut")).trimmed().toInt(&numeric);
    if (numeric)
        m_pollingMs = polling;
    m_pollingMs = qMin(m_pollingMs, LongestPollingMs);
    // Until this runs there is no timer, which is why other methods test the pointer. It starts
    // disabled and is switched on by ensureTimer, at the link start or with the first record that
    // awaits an answer.
    m_pollingTimer = EventLoop::current().createTimer();
    m_pollingTimer->setTickHandler([this] { moPollingTimer_Timer(); });
    m_pollingTimer->setInterval(m_pollingMs);
    m_pollingTimer->setEnabled(false);
}

// A timer already running is left alone. Nothing after initOptions switches it off again.
void ParseS20Class::ensureTimer()
{
    if (m_pollingTimer && !m_pollingTimer->isEnabled())
        m_pollingTimer->setEnabled(true);
}

void ParseS20Class::linkStarted()
{
    ensureTimer();
}

// The queue itself is not touched. With the wait cleared, the next polling tick finds the records
// and restarts them through replyWaitEnded.
void ParseS20Class::linkEnded()
{
    // No answer comes over a link that went: the records waiting go (and
    // are kept when they cannot) once the link is back.
    m_replyWait = false;
    m_countdown = 0;
}

void ParseS20Class::handDown(const QString &record, qint32 &piResult)
{
    // The polling timer counts this down. At 3 the wait runs out on the fourth tick: three ticks
    // take it to 0 and the next one ends the wait, so after three to four seconds at the default
    // 1000 ms.
    m_countdown = 3;
    sendRecord(record, piResult);
    // With flag 4 or 8 in the result no answer is awaited, so the next record is not held up by
    // this one.
    if (!IsFlagSet(piResult, 4) && !IsFlagSet(piResult, 8)) {
        m_replyWait = true;
        // The wait ends by the countdown even before the first link start.
        ensureTimer();
    }
}

void ParseS20Class::SendRecord(const QString &record, qint32 &piResult)
{
    // The queue must be empty too: after a link end the wait is off while older records may still
    // be queued, and a new one must not overtake them.
    if (!m_replyWait && m_waiting.empty()) {
        handDown(record, piResult);
        return;
    }
    // Throwing also ends the action being sent, so any further records it would have written are
    // not queued either.
    if (qsizetype(m_waiting.size()) >= WaitingLimit)
        throw RaisedError(Parse_Global, QString(),
                          QStringLiteral("Too many records waiting for the switch's answer, record dropped:\"%1\"")
                              .arg(record));
    // The action document is stored along with the record because m_xmlOut may hold another action
    // by the time the record is sent. piResult stays as it was; the outcome is known only in
    // replyWaitEnded.
    m_waiting.push_back({record, m_xmlOut.Xml(false)});
    monitor(MonMessLvl4, QStringLiteral("Waiting for the answer to the last record: ") + record);
}

void ParseS20Class::replyWaitEnded()
{
    m_replyWait = false;
    m_countdown = 0;
    // Runs until a record starts a new wait or the queue is empty. With three waiting, a first one
    // that goes out leaves two queued; if it fails with flag 4 or 8, the second is tried at once.
    while (!m_replyWait && !m_waiting.empty()) {
        // Copied, since pop_front destroys the element while its record and action are still
        // needed.
        const Waiting next = m_waiting.front();
        m_waiting.pop_front();
        // A fresh result for each record, so the flags of one cannot mark the next as undelivered.
        qint32 result = 0;
        handDown(next.record, result);
        keepUndelivered(next.action, result);
    }
}

// Each tick does one thing: count down the wait, restart a queue left without a wait, or poll.
// Polling comes last, so "R" is sent only when no answer is awaited and nothing is queued.
void ParseS20Class::moPollingTimer_Timer()
{
    if (m_replyWait) {
        if (m_countdown > 3 || m_countdown <= 0)
            replyWaitEnded();
        else
            --m_countdown;
    } else if (!m_waiting.empty()) {
        replyWaitEnded();
    } else if (m_requestMode && linkState() == LinkAlive) {
        // Sent past handDown, so a poll starts no reply wait and does not block the records that
        // follow it.
        queueRecord(QStringLiteral("R"), 0);
    }
    // Ends the longer interval that sendGuestOut may have set.
    if (m_pollingTimer)
        m_pollingTimer->setInterval(m_pollingMs);
}

bool ParseS20Class::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        // Bypasses the queue and starts no wait. A record dropped here still counts as handled.
        if (!m_replyWait && HasValue(Variant(record)))
            sendRecord(record, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord guest = outAction(action);
        const QString room = room4(text(guest, QStringLiteral("RoomNum")));
        // The first record usually goes out at once and starts the wait, so the name record is
        // queued until the switch answers. Room 1012 gives "SF1012", then "N 1012 " and the name.
        SendRecord(QStringLiteral("SF") + room, piResult);
        if (m_useAfs)
            SendRecord(QStringLiteral("N ") + room + u' ' + nameField(guest), piResult);
    } else if (action == QLatin1String("GuestdataChange")) {
        const ActionRecord guest = outAction(action);
        SendRecord(QStringLiteral("N ") + room4(text(guest, QStringLiteral("RoomNum"))) + u' ' + nameField(guest),
                   piResult);
    } else if (action == QLatin1String("GuestOut")) {
        sendGuestOut(piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        sendRoomEquipment(piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord wakeup = outAction(action);
        SendRecord(QStringLiteral("SW") + room4(text(wakeup, QStringLiteral("RoomNum")))
                       + text(wakeup, QStringLiteral("Time")).left(4),
                   piResult);
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord wakeup = outAction(action);
        SendRecord(QStringLiteral("CW") + room4(text(wakeup, QStringLiteral("RoomNum"))), piResult);
    } else {
        return false;
    }
    return true;
}

void ParseS20Class::sendGuestOut(qint32 &piResult)
{
    const ActionRecord guest = outAction(QStringLiteral("GuestOut"));
    const QString share = text(guest, QStringLiteral("GuestShareflag"));
    // A missing share flag counts as "N". With any other flag nothing is sent, and sendAction
    // still reports the action as handled.
    if ((HasValue(Variant(share)) ? share : QStringLiteral("N")) != QLatin1String("N"))
        return;
    const QString room = room4(text(guest, QStringLiteral("RoomNum")));
    SendRecord(QStringLiteral("SH") + room, piResult);
    if (!m_useAfs)
        return;
    // The name is cleared only after the switch took the check-out.
    m_replyWait = true;
    SendRecord(QStringLiteral("N ") + room, piResult);
    if (m_pollingTimer) {
        // Gives the switch more time for the check-out: only the next tick is this long, as
        // moPollingTimer_Timer then restores the normal interval for the rest of the countdown.
        m_pollingTimer->setInterval(CheckOutPollingMs);
        m_pollingTimer->setEnabled(true);
    }
    SendRecord(QStringLiteral("CF") + room, piResult);
}

// The three settings are independent, so one action yields up to three records in this order. For
// room 1012 with class 0, lamp 1 and do-not-disturb 0 these are "SH1012", "SM1012" and "CD1012".
// Lamp and do-not-disturb also need _UseAFS; the class of service does not.
void ParseS20Class::sendRoomEquipment(qint32 &piResult)
{
    const ActionRecord equipment = outAction(QStringLiteral("RoomEquipment"));
    const QString room = room4(text(equipment, QStringLiteral("RoomNum")));
    const QString service = text(equipment, QStringLiteral("ClassofService"));
    if (realValue(service))
        SendRecord((ValueIs(service, 0) ? QStringLiteral("SH") : QStringLiteral("SF")) + room, piResult);
    const QString lamp = text(equipment, QStringLiteral("MessageLightstatus"));
    if (realValue(lamp) && m_useAfs)
        SendRecord((ValueIs(lamp, 1) ? QStringLiteral("SM") : QStringLiteral("CM")) + room, piResult);
    const QString dnd = text(equipment, QStringLiteral("DoNotdisturb"));
    if (realValue(dnd) && m_useAfs)
        SendRecord((ValueIs(dnd, 1) ? QStringLiteral("SD") : QStringLiteral("CD")) + room, piResult);
}

// ---- From the switch ----

void ParseS20Class::receiveRecord(const QString &record)
{
    // Needs a record of at least one character, as at(0) is not valid on an empty string.
    const QChar first = record.at(0);
    const QString room = GetField(record, 2, 4, true);
    if (first == u'R') {
        return;
    } else if (first == u'E') {
        if (record.startsWith(QLatin1String("ERR"))) {
            monitor(MonErrMsg, QStringLiteral("Received error message."));
            // An error ends the wait just as "OK" does: the refused record is not repeated and the
            // next one in the queue goes out.
            replyWaitEnded();
        }
    } else if (first == u'O') {
        if (record.startsWith(QLatin1String("OK")))
            replyWaitEnded();
    } else if (first == u'D') {
        receiveRoomData(record, room);
    } else if (first == u'C' || first == u' ') {
        receiveCharge(record, room);
    } else if (first == u'W') {
        ActionRecord action = inAction(QStringLiteral("WakeupSet"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // Seconds are added so that both times have six digits; only then does the text comparison
        // below follow the order of the clock.
        const QString time = at(record, 6, 4) + QStringLiteral("00");
        action.setMember(QStringLiteral("Time"), time);
        const QDate today = EventLoop::current().now().date();
        // The record carries no date, so a time already past today means tomorrow: "063000"
        // received at 22:00 is dated the next day, received at 05:00 the same day.
        action.setMember(QStringLiteral("Date"),
                         (time < GetTimeHhnnss() ? today.addDays(1) : today).toString(QStringLiteral("yyMMdd")));
        raiseAction(action);
    } else if (first == u'Q') {
        ActionRecord action = inAction(QStringLiteral("WakeupClear"));
        action.setMember(QStringLiteral("RoomNum"), room);
        // "A" reports the wake-up as answered; "N" does so as unanswered, but only with a "T" at
        // position 10.
        raiseAction(action);
    } else if (first == u'A' || (first == u'N' && at(record, 10, 1) == QLatin1String("T"))) {
        ActionRecord action = inAction(QStringLiteral("WakeupResult"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("AnswerStat"), first == u'A' ? QStringLiteral("OK") : QStringLiteral("NR"));
        raiseAction(action);
    } else if (first != u'N') {
        monitor(MonMessLvl3, QStringLiteral("Received unsupported record."));
    }
}

void ParseS20Class::receiveRoomData(const QString &record, const QString &room)
{
    const QString kind = at(record, 6, 1);
    // The record has neither date nor time, so both are taken from the clock on receipt.
    auto minibar = [&] {
        ActionRecord action = inAction(QStringLiteral("PostSimple"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("PostType"), QStringLiteral("M"));
        action.setMember(QStringLiteral("Date"), GetDateYymmdd());
        action.setMember(QStringLiteral("Time"), GetTimeHhnnss());
        return action;
    };
    if (kind == QLatin1String("1")) {
        ActionRecord action = inAction(QStringLiteral("RoomEquipment"));
        action.setMember(QStringLiteral("RoomNum"), room);
        action.setMember(QStringLiteral("RoomStatus"), at(record, 7, 1));
        raiseAction(action, QStringLiteral("Rec(D/1):") + record + QStringLiteral("\" "));
    } else if (kind == QLatin1String("3")) {
        ActionRecord action = minibar();
        // One character of count, then two of article: "D10123205" posts count 2 of article 5 to
        // room 1012.
        action.setMember(QStringLiteral("MinibarArtNum"), at(record, 7, 1));
        action.setMember(QStringLiteral("MinibarArticle"), TrimLeadZeros(at(record, 8, 2).trimmed()));
        raiseAction(action, QStringLiteral("Rec(D/3):") + record);
    } else if (kind == QLatin1String("4")) {
        const qsizetype blank = record.indexOf(u' ', 6);
        // The amount runs from index 6 to the next blank. Without a blank (-1), or with one
        // directly at index 6, there is no amount and the record is dropped.
        if (blank <= 6)
            return;
        ActionRecord action = minibar();
        const QString amount = TrimLeadZeros(record.mid(6, blank - 6).trimmed());
        // "0250" becomes "250"; an amount of nothing but zeros may be trimmed to an empty text and
        // is then posted as "0".
        action.setMember(QStringLiteral("TotalAmount"), amount.isEmpty() ? QStringLiteral("0") : amount);
        raiseAction(action, QStringLiteral("Rec(D/4):") + record);
    }
}

// The fields follow each other without gaps: dialled digits at 6 to 21, pulses at 22 to 26, time
// at 27 to 30, date at 31 to 34.
void ParseS20Class::receiveCharge(const QString &record, const QString &room)
{
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    action.setMember(QStringLiteral("RoomNum"), room);
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    // The record has no year, so it comes from the current date. With "2403" at position 31 in a
    // year ending in 25, the result is "250324".
    action.setMember(QStringLiteral("Date"), GetDateYymmdd().left(2) + at(record, 33, 2) + at(record, 31, 2));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 27, 29, 0));
    action.setMember(QStringLiteral("DialedDigits"), at(record, 6, 16).trimmed());
    const QString pulses = GetField(record, 22, 5, true);
    action.setMember(QStringLiteral("MeterPulse"), pulses.isEmpty() ? QStringLiteral("0") : pulses);
    // Positions up to 34 belong to the fixed fields, so an offset counts only above 35; otherwise
    // the action carries no Duration. A "130" found there is filled with zeros to "000130".
    if (m_durationOffset > 35)
        action.setMember(QStringLiteral("Duration"),
                         AlignRight(at(record, m_durationOffset, 5).trimmed(), QStringLiteral("0"), 6));
    raiseAction(action);
}

} // namespace qor
