// The TEB driver.
#include "drivers/pbx/ParseTEBClass.h"

#include "actions/XmlLogicModule.h"
#include "core/DateTimeFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/ValueTests.h"
#include "layers/FramingSupport.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "embedded/TebDriverTable.h"

namespace qor {

namespace {

// Serves both as the timer period and as the quiet time tested again in sendAction. With a timer
// shorter than the tested time, a token would reach its turn too early and send nothing.
constexpr int AliveMs = 20000;
// Queued in place of the record itself, so that the decision to write "99" falls when the token's
// turn comes and not when the timer fires.
const QString AliveToken = QStringLiteral("ALIVE_RECORD");
const QString AliveRecord = QStringLiteral("99");

const DriverTable &tebTable()
{
    static const DriverTable table(QStringLiteral("TEB"), data::TebDriverTable, data::TebDriverTableSize);
    return table;
}

DriverProfile tebProfile()
{
    DriverProfile profile;
    profile.className = QStringLiteral("ParseTEBClass");
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    // Every action that ends normally, PostAnswer and the unknown ones
    // included, ends with the keep step.
    profile.keepUnhandled = true;
    return profile;
}

// A class of service "0" (with or without its star) bars the telephone.
bool releases(const QString &cos)
{
    // Both "0" and "*0" give false. Any other text gives true, so a check-in without a class of
    // service releases the telephone.
    return StripStar(Variant(cos)).toString() != QLatin1String("0");
}

} // namespace

ParseTEBClass::ParseTEBClass(QObject *parent) : DeviceDriverClass(tebProfile(), tebTable(), parent) {}

ParseTEBClass::~ParseTEBClass()
{
    // The timer's callback captures this object, so it must not fire once the object is gone.
    StopFramingTimer(m_aliveTimer);
}

void ParseTEBClass::initOptions()
{
    // A repeated call keeps the existing timer. The QPointer turns null if the control is
    // destroyed elsewhere, and then a new one is made.
    if (m_col && !m_aliveTimer)
        m_aliveTimer = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                    [this] { moAliveTimeout_Timer(); });
    // The timer rests from here until linkStarted or the first record starts it again.
    StopFramingTimer(m_aliveTimer);
    m_lastTrafficMs = EventLoop::current().monotonicMs();
}

bool ParseTEBClass::sendAction(const QString &action, qint32 &piResult)
{
    if (action == QLatin1String("DataThrough")) {
        if (attr(QStringLiteral("Cryptogram")) == AliveToken) {
            // Only a line that stayed quiet for the whole interval needs the
            // alive record when its turn in the send queue comes.
            if (EventLoop::current().monotonicMs() - m_lastTrafficMs >= AliveMs)
                sendRecord(AliveRecord, piResult);
            // Runs whether or not the record went. Example: the timer fires at 20000 ms, a call
            // record arrives at 20300 and the token's turn comes at 20400; only 100 ms were quiet,
            // so nothing is sent and a new interval begins.
            RestartAliveTimer();
        }
    } else if (action == QLatin1String("GuestIn")) {
        const ActionRecord record = outAction(action);
        const QString cos = record.member(QStringLiteral("ClassofService")).value_or(Variant()).toString();
        sendRoomRecord(releases(cos), attr(QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("GuestOut")) {
        outAction(action);
        QString share = attr(QStringLiteral("GuestShareflag"));
        QString swap = attr(QStringLiteral("SwapFlag"));
        if (share.isEmpty())
            share = QStringLiteral("N");
        if (swap.isEmpty())
            swap = QStringLiteral("N");
        // A sharer's check-out ("Y" without a swap) leaves the telephone as it is; with SwapFlag
        // "Y" the room is barred even for a sharer.
        if (share == QLatin1String("N") || swap == QLatin1String("Y"))
            sendRoomRecord(false, attr(QStringLiteral("RoomNum")), piResult);
    } else if (action == QLatin1String("RoomEquipment")) {
        outAction(action);
        const QString cos = attr(QStringLiteral("ClassofService"));
        if (HasRealValue(Variant(cos)))
            sendRoomRecord(releases(cos), attr(QStringLiteral("RoomNum")), piResult);
    }
    // PostAnswer and the actions the switch does not know are taken and
    // dropped.
    return true;
}

void ParseTEBClass::sendRoomRecord(bool release, const QString &roomNum, qint32 &piResult)
{
    // Releasing room 12 writes "040012", barring it writes "030012".
    sendRecord((release ? QStringLiteral("04") : QStringLiteral("03"))
                   + AlignRight(roomNum, QStringLiteral("0"), 4, true),
               piResult);
    RestartAliveTimer();
}

void ParseTEBClass::receiveRecord(const QString &record)
{
    // Comes before the type check because a record of an unsupported type also proves that the
    // line is not quiet.
    RestartAliveTimer();
    const QString type = record.left(2);
    if (type != QLatin1String("00")) {
        monitor(MonMessLvl4, QStringLiteral("Recordtype not supported: ") + type);
        return;
    }
    ActionRecord action = inAction(QStringLiteral("PostSimple"));
    // GetField counts positions from 1, while mid counts from 0: the type fills positions 1 and 2,
    // the room starts at 3, and mid(35, 1) below reads position 36.
    action.setMember(QStringLiteral("RoomNum"), GetField(record, 3, 4, true));
    action.setMember(QStringLiteral("DialedDigits"), GetField(record, 7, 15));
    action.setMember(QStringLiteral("MeterPulse"), GetFieldEx(record, 22, 4, true, true));
    action.setMember(QStringLiteral("Duration"), ExtractHhnnss(record, 26, 28, 30));
    action.setMember(QStringLiteral("Time"), ExtractHhnnss(record, 32, 34, 0));
    SetRecAttr(action, QStringLiteral("CrossReference1"), record.mid(35, 1));
    action.setMember(QStringLiteral("PostType"), QStringLiteral("T"));
    // The record gives hours and minutes but no date, so the date is the one at receipt.
    action.setMember(QStringLiteral("Date"), GetDateYymmdd());
    raiseAction(action);
}

void ParseTEBClass::linkStarted()
{
    RestartAliveTimer();
}

void ParseTEBClass::RestartAliveTimer()
{
    // Stamped before the timer is armed, so that the full interval has passed on this clock when
    // the timer fires.
    m_lastTrafficMs = EventLoop::current().monotonicMs();
    RestartFramingTimer(m_aliveTimer, AliveMs);
}

void ParseTEBClass::moAliveTimeout_Timer()
{
    if (linkState() != LinkAlive)
        return;
    // The monitor line is written only when the queue reports that it took the token.
    if (queueRecord(AliveToken, 0, false))
        monitor(MonMessLvl4, QStringLiteral("Wrote record to queue: ") + AliveToken);
}

} // namespace qor
