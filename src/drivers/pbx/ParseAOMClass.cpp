// The AOM driver.
#include "drivers/pbx/ParseAOMClass.h"

#include "actions/XmlLogicModule.h"
#include "core/CheckedArithmetic.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/RecordFields.h"
#include "core/Rounding.h"
#include "core/TimerControl.h"
#include "core/ValueTests.h"
#include "embedded/AomDriverTable.h"
#include "layers/FramingSupport.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <cmath>

namespace qor {

namespace {

// Writes hotel actions into fixed-width records, reads the switch's records back into actions and
// keeps the link alive with a regular poll. closeLinkStart() opens the link and starts a timer
// that ticks every TickMs and queues a poll once m_nextPollMs has passed. A queued poll is marked
// by m_pollQueued until it passes through sendAction() as DataThrough, so no second one is queued
// meanwhile. Sending goes through raise(), which rests the timer for that time. initOptions() has
// to run first, because it makes the timer and reads the codes that the records are filled with.
constexpr int TickMs = 500;
constexpr qint64 PollMs = 30000;
constexpr qint64 FirstPollWithoutCheckMs = 10000;
// The first characters of these two, "@" and "$", are also the ones that receiveRecord() takes as
// a sign of life.
const QString StartPoll = QStringLiteral("@FFFF");
const QString Poll = QStringLiteral("$FFFF");

const DriverTable &aomTable()
{
    // Built once on first use, so the reference given to each driver object stays valid.
    static const DriverTable table(QStringLiteral("AOM"), data::AomDriverTable, data::AomDriverTableSize);
    return table;
}

DriverProfile aomProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseAOMClass");
    profile.version = QStringLiteral("1.4");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.linkRecordsInXmlIn = true;
    // DataThrough moves the poll.
    profile.dataThrough = false;
    profile.guardedSend = false;
    // Nothing is kept: the poll brings the link up again.
    profile.keepUndelivered = false;
    return profile;
}

qint64 nowMs()
{
    // A monotonic clock, so setting the system time neither delays nor hastens the poll.
    return EventLoop::current().monotonicMs();
}

QString member(const ActionRecord &a, const char *name)
{
    // A missing member and an empty one both come back as an empty string.
    const std::optional<Variant> v = a.member(QLatin1String(name));
    return v ? v->toString() : QString();
}

// The value without its star as a number; nullopt for one that is none.
std::optional<double> number(const QString &value)
{
    bool numeric = false;
    const double n = StripStar(Variant(value)).toString().trimmed().toDouble(&numeric);
    return numeric ? std::optional<double>(n) : std::nullopt;
}

bool realValue(const QString &value)
{
    // Decides for RoomEquipment whether a column is written or stays blank.
    return HasValue(Variant(value)) && HasRealValue(Variant(value));
}

void put(QString &record, const QString &text, qint16 position, qint16 length, qint32 alignment = 1)
{
    // Positions count from 1, so position 2 is the character right after record[0], and position
    // 57 is record[56].
    PutField(record, text, position, length, QStringLiteral(" "), alignment, true);
}

} // namespace

ParseAOMClass::ParseAOMClass(QObject *parent) : DeviceDriverClass(aomProfile(), aomTable(), parent) {}

ParseAOMClass::~ParseAOMClass()
{
    // There is no timer if initOptions() never made one.
    if (m_sendTimer)
        m_sendTimer->setEnabled(false);
}

bool ParseAOMClass::pollTimerRunning() const
{
    return FramingTimerRunning(m_sendTimer);
}

void ParseAOMClass::initOptions()
{
    m_linkErrorHandling = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    if (m_col && !m_sendTimer)
        m_sendTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                   [this] { moSendTimer_Timer(); });
    // The timer stays still until closeLinkStart() starts it, also when the options are read again
    // on a live driver.
    StopFramingTimer(m_sendTimer);
    // Seconds in 16 bits: one beyond is the overflow error of the Init, so
    // the wait in milliseconds never leaves 32 bits.
    m_swapDelay = FitOrOverflow<qint16>(numberOption(QStringLiteral("_SwapDelay"), 0));
    // "1" makes receiveCharge() post an amount; any other value posts meter pulses.
    m_useCharge = plainOption(QStringLiteral("UseUnits")) == QLatin1String("1");
    m_decimalPlaces = FitOrOverflow<qint16>(numberOption(QStringLiteral("_DecimalPlaces"), std::nullopt));
    m_cosBar = option(QStringLiteral("_COS_Bar"));
    m_cosUnbar = option(QStringLiteral("_COS_Unbar"));
    m_cosLocal = option(QStringLiteral("_COS_Local"));
    m_cosNational = option(QStringLiteral("_COS_National"));
    m_dndEnable = option(QStringLiteral("_DND_Enable_Value"));
    m_incomingCalls = option(QStringLiteral("_ProcessIncomingCalls"));
    // Only "1" lets WakeupSet answer itself with a result.
    m_replyWakeupResult = option(QStringLiteral("_ReplyWakeupResult")) == QLatin1String("1");
    m_nextPollMs = nowMs() + PollMs;
    m_pollQueued = false;
}

void ParseAOMClass::raise(const QString &record, qint32 &piResult)
{
    // The framing's wait lets the timer run: it must not poll in between.
    const bool running = pollTimerRunning();
    // Whether the timer ran is remembered first, because a call made before the link start must
    // not set it going.
    StopFramingTimer(m_sendTimer);
    try {
        sendRecord(record, piResult);
    } catch (...) {
        // The timer is restarted on an error as well, otherwise one failed record would end the
        // polling for good.
        if (running)
            RestartFramingTimer(m_sendTimer, TickMs);
        throw;
    }
    if (running)
        RestartFramingTimer(m_sendTimer, TickMs);
}

void ParseAOMClass::movePoll(qint64 ms)
{
    // The wait counts from now, so repeated calls put the poll off and do not add up.
    m_nextPollMs = nowMs() + ms;
}

void ParseAOMClass::closeLinkStart(qint32 &piResult)
{
    // What waited in the queue of the last link is not counted any more.
    m_pollQueued = false;
    // Each link start opens with this record, whatever the error handling is.
    raise(StartPoll, piResult);
    if (m_linkErrorHandling == QLatin1String("N")) {
        // With "N" the link counts as alive without an answer, and the first poll follows after 10
        // seconds instead of 30.
        raiseLinkAliveWhileStarting();
        movePoll(FirstPollWithoutCheckMs);
    } else {
        // Otherwise a poll goes out at once, and the switch's "@" or "$" in receiveRecord()
        // reports the link alive.
        raise(Poll, piResult);
        movePoll(PollMs);
    }
    // This has to be done here, since raise() only restarts a timer that was already running.
    RestartFramingTimer(m_sendTimer, TickMs);
}

void ParseAOMClass::moSendTimer_Timer()
{
    // Stopped while the handler works, so that a tick cannot enter it a second time.
    StopFramingTimer(m_sendTimer);
    try {
        if (nowMs() >= m_nextPollMs) {
            // The deadline moves before anything is sent, so a poll that cannot be queued is tried
            // again after 30 seconds and not at each tick.
            movePoll(PollMs);
            // With "Y" only a record from the switch brings the link up; otherwise the passing of
            // the poll time is enough.
            if (m_linkErrorHandling != QLatin1String("Y"))
                raiseLinkAliveWhileStarting();
            // One poll at a time in the send queue: a line that does not
            // take them does not pile them up.
            if (!m_pollQueued && queueRecord(Poll, 0, false))
                m_pollQueued = true;
        }
    } catch (const RaisedError &error) {
        reportError(error, QStringLiteral("moSendTimer_Timer"));
    }
    // Reached after a reported error too, so the polling goes on.
    RestartFramingTimer(m_sendTimer, TickMs);
}

QString ParseAOMClass::cosCode(const QString &value) const
{
    // A missing value or one that is no number gets the unbarred code, and so does any number
    // besides 0, 1 and 2: "2" gives m_cosNational, "3" gives m_cosUnbar.
    const std::optional<double> cos = HasValue(Variant(value)) ? number(value) : std::nullopt;
    if (!cos)
        return m_cosUnbar;
    return *cos == 0 ? m_cosBar : *cos == 1 ? m_cosLocal : *cos == 2 ? m_cosNational : m_cosUnbar;
}

QString ParseAOMClass::guestRecord(const ActionRecord &a, QChar code) const
{
    // The buffer is a little longer than the record, whose last column, do-not-disturb, is
    // position 57. The cut at the end drops the spare blanks.
    QString record(60, u' ');
    record[0] = code;
    put(record, member(a, "RoomNum"), 2, 8, 2);
    QString name = guestShownName(member(a, "GuestFormattedname"), member(a, "GuestName"));
    put(record, name, 11, 10);
    put(record, langCode(member(a, "GuestLanguage")), 31, 1);
    put(record, cosCode(member(a, "ClassofService")), 40, 2);
    // Comparing an empty optional with 1.0 is false, so a missing or unreadable value gives "0".
    put(record, number(member(a, "MessageLightstatus")) == 1.0 ? QStringLiteral("1") : QStringLiteral("0"), 51, 1);
    put(record, number(member(a, "DoNotdisturb")) == 1.0 ? m_dndEnable : QStringLiteral("0"), 57, 1);
    return record.left(57);
}

QString ParseAOMClass::roomRecord(const QString &roomNum) const
{
    // The base of the records that change a room without guest data: the name columns 11 to 20 and
    // the language at 31 hold zeros. Columns the caller does not fill stay blank, and the caller
    // cuts the record to 57.
    QString record(100, u' ');
    record[0] = u'M';
    put(record, roomNum, 2, 8, 2);
    PutField(record, QStringLiteral("0000000000"), 11, 10, QStringLiteral("0"), 1, true);
    put(record, QStringLiteral("0"), 31, 1);
    return record;
}

void ParseAOMClass::waitSwapDelay()
{
    // The option is in seconds, so 3 waits 3000 ms. The largest value, 32767, gives 32767000,
    // which still fits 32 bits. Zero or less does not wait.
    if (m_swapDelay > 0)
        FramingSleep(m_swapDelay * 1000, 25);
}

bool ParseAOMClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        const QString record = attr(QStringLiteral("Cryptogram"));
        // An empty record is handled by sending nothing.
        if (!HasValue(Variant(record)))
            return true;
        // Anything starting with "$" does the work of a poll and puts the next one off by 30
        // seconds, but only the exact poll text frees the queue mark. Both happen before sending,
        // so an error in raise() cannot leave the mark set.
        if (record.startsWith(u'$')) {
            movePoll(PollMs);
            if (record == Poll)
                m_pollQueued = false;
        }
        raise(record, piResult);
    } else if (action == QLatin1String("GuestIn")) {
        ActionRecord a = outAction(action);
        // "3" stands for no restriction here, as cosCode() turns it into the unbarred code.
        if (!HasValue(Variant(member(a, "ClassofService"))))
            a.setMember(QStringLiteral("ClassofService"), QStringLiteral("3"));
        QString swap = member(a, "SwapFlag");
        if (!HasValue(Variant(swap)))
            swap = QStringLiteral("N");
        const bool move = swap == QLatin1String("Y");
        // In a move the wait comes before the check-in record, which gives the same swap's other
        // records time to go first.
        if (move)
            waitSwapDelay();
        QString share = member(a, "GuestShareflag");
        if (!HasValue(Variant(share)))
            share = QStringLiteral("N");
        // A sharer who joins an occupied room changes it.
        const QChar code = swap == QLatin1String("N") && share == QLatin1String("Y") ? u'M' : u'A';
        QString record = guestRecord(a, code);
        raise(record, piResult);
        // A move sends the same data twice, first as "A" and then as "M". The second record leaves
        // position 57 blank, so it carries no do-not-disturb value.
        if (move) {
            record[0] = u'M';
            record[56] = u' ';
            raise(record, piResult);
        }
    } else if (action == QLatin1String("GuestdataChange")) {
        raise(guestRecord(outAction(action), u'M'), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        const ActionRecord a = outAction(action);
        QString share = member(a, "GuestShareflag");
        if (!HasValue(Variant(share)))
            share = QStringLiteral("N");
        // The wait is also kept when a sharer leaves and no record follows.
        if (member(a, "SwapFlag") == QLatin1String("Y"))
            waitSwapDelay();
        // The room is released only for a guest who does not share it. The record is cut to the
        // code and the eight characters of the room.
        if (share == QLatin1String("N")) {
            QString record(60, u' ');
            record[0] = u'D';
            put(record, member(a, "RoomNum"), 2, 8, 2);
            raise(record.left(9), piResult);
        }
    } else if (action == QLatin1String("RoomEquipment")) {
        const ActionRecord a = outAction(action);
        QString record = roomRecord(member(a, "RoomNum"));
        // Columns without a value stay blank, and if none was filled no record is sent at all.
        bool any = false;
        const QString cos = member(a, "ClassofService");
        if (realValue(cos)) {
            put(record, cosCode(cos), 40, 2);
            any = true;
        }
        const QString lamp = member(a, "MessageLightstatus");
        if (realValue(lamp)) {
            put(record, number(lamp) == 1.0 ? QStringLiteral("1") : QStringLiteral("0"), 51, 1);
            any = true;
        }
        const QString dnd = member(a, "DoNotdisturb");
        if (realValue(dnd)) {
            put(record, number(dnd) == 1.0 ? m_dndEnable : QStringLiteral("0"), 57, 1);
            any = true;
        }
        if (any)
            raise(record.left(57), piResult);
    } else if (action == QLatin1String("WakeupSet")) {
        const ActionRecord a = outAction(action);
        QString record = roomRecord(member(a, "RoomNum"));
        // "063000" puts "0630" into positions 52 to 55 and leaves 56 blank; WakeupClear fills all
        // of 52 to 56 with zeros instead.
        put(record, member(a, "Time").left(4), 52, 4);
        raise(record.left(57), piResult);
        // Comes after raise(), so an order whose sending throws an error is not reported as OK.
        if (m_replyWakeupResult) {
            // The switch reports no result of its own for such an order.
            ActionRecord result = inAction(QStringLiteral("WakeupResult"));
            for (const char *name : {"RoomNum", "Date", "Time"})
                result.setMember(QLatin1String(name), member(a, name));
            result.setMember(QStringLiteral("AnswerStat"), QStringLiteral("OK"));
            // It goes up in the node's code page, the switch's results as
            // they come.
            raiseAction(result, QStringLiteral("WakeupSet"), true);
        }
    } else if (action == QLatin1String("WakeupClear")) {
        const ActionRecord a = outAction(action);
        QString record = roomRecord(member(a, "RoomNum"));
        PutField(record, QStringLiteral("00000"), 52, 5, QStringLiteral("0"), 1, true);
        raise(record.left(57), piResult);
    } else {
        return false;
    }
    return true;
}

QString ParseAOMClass::ConvertAOMDuration(const QString &psTime)
{
    // The first three characters are minutes, the next two seconds: "12530" is 125 minutes and 30
    // seconds, which gives "020530".
    bool okMinutes = false, okSeconds = false;
    const double minutesIn = psTime.left(3).trimmed().toDouble(&okMinutes);
    const double secondsIn = psTime.mid(3, 2).trimmed().toDouble(&okSeconds);
    // Only when both parts are unreadable is the whole time dropped. A single blank part counts as
    // 0, so "125" without seconds gives "020500".
    if (!okMinutes && !okSeconds)
        return QStringLiteral("000000");
    // A number beyond 64 bits is as far out of range as a negative one.
    const qint64 total = okMinutes ? RoundToInteger<qint64>(minutesIn).value_or(-1) : 0;
    const qint64 seconds = okSeconds ? RoundToInteger<qint64>(secondsIn).value_or(-1) : 0;
    // Out-of-range parts give zeros instead of a text longer than six digits. Seconds up to 99
    // pass without a carry: "00175" gives "000175".
    if (total < 0 || seconds < 0 || total / 60 > 99 || seconds > 99)
        return QStringLiteral("000000");
    const auto two = [](qint64 n) { return AlignRight(QString::number(n), QStringLiteral("0"), 2); };
    return two(total / 60) + two(total % 60) + two(seconds);
}

QString ParseAOMClass::GetUnitDigits(const QString &text)
{
    QString digits;
    // Reads up to the first point and skips other characters: "12.5" gives "12", and a text
    // without digits gives "0".
    for (const QChar c : text) {
        if (c == u'.')
            break;
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits.isEmpty() ? QStringLiteral("0") : digits;
}

QString ParseAOMClass::GetAmountDigits(const QString &text) const
{
    QString value = text.trimmed();
    if (!HasValue(Variant(value)))
        return QStringLiteral("0");
    // A comma and a point both count as the decimal sign.
    value.replace(u',', u'.');
    const qsizetype point = value.indexOf(u'.');
    // Drops the point, pads with zeros and cuts after the wanted decimals. With two places "12.5"
    // becomes "125000" and then "1250", and "3.456" becomes "345" without rounding. A text without
    // a point gets the zeros added: "7" gives "700".
    if (point >= 0)
        value = (value.left(point) + value.mid(point + 1) + QStringLiteral("000")).left(point + m_decimalPlaces);
    else
        value += QString(qMax(0, m_decimalPlaces), u'0');
    // "0.05" with two places is "005" and ends as "5"; an amount of nothing but zeros ends as "0".
    return DefaultIfEmpty(TrimLeadZeros(value), QStringLiteral("0"));
}

void ParseAOMClass::receiveRecord(const QString &record)
{
    // Needs a record of at least one character. The room is at the same place in the kinds that
    // use it.
    const QChar type = record.at(0);
    const QString room = GetField(record, 2, 8);
    if (type == u'@' || type == u'$') {
        // Either poll character from the switch proves the link, which closeLinkStart() waits for
        // unless the error handling is "N".
        raiseLinkAliveWhileStarting();
    } else if (type == u'J') {
        receiveCharge(record, room);
    } else if (QStringLiteral("AHMDTU").contains(type)) {
        // Reports the hotel side has no use for.
    } else if (type == u'C') {
        ActionRecord a = inAction(QStringLiteral("RoomEquipment"));
        a.setMember(QStringLiteral("RoomNum"), room);
        a.setMember(QStringLiteral("RoomStatus"), record.mid(9, 1));
        a.setMember(QStringLiteral("UserID"), GetField(record, 11, 3));
        raiseAction(a, QStringLiteral("Rec(13/19)"));
    } else if (type == u'P') {
        receiveWakeup(record, room);
    } else if (type == u'R') {
        // The room's password never shows.
        monitor(MonMessLvl3, QStringLiteral("Reply-Message for Room:") + room
                                 + QStringLiteral(" Pwd:***MASKED-DATA*** Status:") + record.mid(13, 2));
    } else {
        monitor(MonMessLvl2, QStringLiteral("Record not supported: \"") + record + u'"');
    }
}

void ParseAOMClass::receiveCharge(const QString &record, const QString &room)
{
    const QString callType = record.mid(13, 1);
    // The option decides what becomes of these two call types: "1" drops them here, "0" posts them
    // with 0 pulses below, and any other value treats them like the rest. In amount mode "0"
    // changes nothing.
    const bool incoming = callType == QLatin1String("4") || callType == QLatin1String("A");
    if (incoming && m_incomingCalls == QLatin1String("1"))
        return;
    ActionRecord a = inAction(QStringLiteral("PostSimple"));
    a.setMember(QStringLiteral("RoomNum"), room);
    a.setMember(QStringLiteral("SalesOutlet"), GetField(record, 10, 4));
    a.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 27, 25, 23, true, QString()));
    a.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 29, 31, 0));
    a.setMember(QStringLiteral("Duration"), ConvertAOMDuration(record.mid(33, 5)));
    a.setMember(QStringLiteral("DialedDigits"), GetField(record, 51, 20));
    // Leading zeros go first, then either mode takes its digits from the same field.
    const QString units = TrimLeadZeros(GetField(record, 39, 8));
    if (m_useCharge) {
        a.setMember(QStringLiteral("PostType"), QStringLiteral("C"));
        a.setMember(QStringLiteral("TotalAmount"), GetAmountDigits(units));
    } else {
        a.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
        a.setMember(QStringLiteral("MeterPulse"),
                    incoming && m_incomingCalls == QLatin1String("0") ? QStringLiteral("0") : GetUnitDigits(units));
    }
    raiseAction(a, QStringLiteral("Rec(J)"));
}

void ParseAOMClass::receiveWakeup(const QString &record, const QString &room)
{
    // Other "P" records are passed over without a message.
    if (record.mid(9, 2) != QLatin1String("W "))
        return;
    const QString status = record.mid(12, 1);
    const QString wakeTime = ExtractHhnnss(record, 30, 32, 0);
    if (status == QLatin1String("P") || status == QLatin1String("M")) {
        ActionRecord a = inAction(QStringLiteral("WakeupSet"));
        a.setMember(QStringLiteral("RoomNum"), room);
        a.setMember(QStringLiteral("Time"), wakeTime);
        // The date is worked out from the clock. A time earlier than now is meant for tomorrow: at
        // 22:00 "063000" gets the next day and "230000" today. Comparing as text works because
        // both are six digits, hours first.
        a.setMember(QStringLiteral("Date"),
                    wakeTime < GetTimeHhnnss()
                        ? StrToDate(GetDateYymmdd()).addDays(1).toString(QStringLiteral("yyMMdd"))
                        : GetDateYymmdd());
        raiseAction(a, QStringLiteral("Rec(P)"));
    } else if (status == QLatin1String("C")) {
        ActionRecord a = inAction(QStringLiteral("WakeupClear"));
        a.setMember(QStringLiteral("RoomNum"), room);
        raiseAction(a, QStringLiteral("Rec(P)"));
    } else {
        // Each remaining status is a result, and an unknown one is still reported, as "UR".
        ActionRecord a = inAction(QStringLiteral("WakeupResult"));
        a.setMember(QStringLiteral("RoomNum"), room);
        a.setMember(QStringLiteral("Date"), ExtractYymmdd(record, 19, 17, 15, true, QString()));
        // If the four characters of the wake-up time are blank, the time at position 21 is used
        // instead.
        a.setMember(QStringLiteral("Time"),
                    record.mid(29, 4).trimmed().isEmpty() ? ExtractHhnnss(record, 21, 23, 0) : wakeTime);
        a.setMember(QStringLiteral("AnswerStat"), status == QLatin1String("A")   ? QStringLiteral("OK")
                                                  : status == QLatin1String("B") ? QStringLiteral("BY")
                                                  : status == QLatin1String("N") ? QStringLiteral("NR")
                                                                                 : QStringLiteral("UR"));
        raiseAction(a, QStringLiteral("Rec(P)"));
    }
}

} // namespace qor
