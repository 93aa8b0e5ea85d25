// The terminal-session frame of the A24 and S25 drivers.
#include "drivers/pbx/TerminalSessionDriver.h"

#include "actions/XmlLogicModule.h"
#include "core/EventLoop.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "xml/XmlConfigModule.h"

#include <algorithm>

namespace qor {

namespace {

// Entries into the login state before a session gives up.
constexpr qint32 MaxAttempts = 5;
// The longest wait for an answer: a command time-out of 0 waits this long.
constexpr int LongestWaitMs = 65535;
constexpr qint32 StartStopShutDown = 2;
constexpr qint32 StartStopRestart = 4;

// The profile every terminal-port switch driver shares.
DriverProfile terminalProfile(const QString &className)
{
    DriverProfile profile;
    profile.className = className;
    profile.version = QStringLiteral("1.0");
    profile.interfaceFamily = QStringLiteral("PB");
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    return profile;
}

} // namespace

TerminalSessionDriver::TerminalSessionDriver(const QString &className, const DriverTable &table, SessionStates states,
                                             QObject *parent)
    : DeviceDriverClass(terminalProfile(className), table, parent)
    , m_states(states)
{}

TerminalSessionDriver::~TerminalSessionDriver()
{
    if (m_sendTimeout)
        m_sendTimeout->setEnabled(false);
}

int TerminalSessionDriver::timeoutMs() const
{
    return m_commandTimeout > 0 ? m_commandTimeout : LongestWaitMs;
}

void TerminalSessionDriver::initSession()
{
    m_reInitOnLnkErr = ReadConf(m_parsePath, QStringLiteral("ReInit_On_LnkErr"));
    m_commandTimeout = qBound(0, numberOption(QStringLiteral("_CommandTimeout"), std::nullopt), 65535);
    if (m_col) {
        m_sendTimeout = FramingTimer(*m_col, QStringLiteral("Parse"), this, m_className + QStringLiteral("/Init/"),
                                     [this] { moSendTimeout_Timer(); });
        m_sendTimeout->setInterval(timeoutMs());
        StopFramingTimer(m_sendTimeout);
    }
    m_loginNeeded = true;
    m_buffer.clear();
    m_state = Idle;
}

void TerminalSessionDriver::Send(const QString &psXmlOut, qint32 &piResult)
{
    m_currentXml = psXmlOut;
    DeviceDriverClass::Send(psXmlOut, piResult);
}

bool TerminalSessionDriver::awaited(const QString &text, bool keepAfter)
{
    const qsizetype at = m_buffer.indexOf(text);
    if (m_buffer.isEmpty() || at < 0)
        return false;
    if (keepAfter)
        m_buffer = m_buffer.mid(at + text.size());
    return true;
}

void TerminalSessionDriver::stopTimer()
{
    StopFramingTimer(m_sendTimeout);
}

void TerminalSessionDriver::startTimer()
{
    RestartFramingTimer(m_sendTimeout, timeoutMs());
}

void TerminalSessionDriver::sendWithTimer(const QString &record, qint32 &piResult, const QString &monText)
{
    stopTimer();
    sendRecord(record, piResult, monText);
    startTimer();
}

bool TerminalSessionDriver::countStart(qint32 &attempts, qint32 &piResult)
{
    ++attempts;
    if (attempts < MaxAttempts)
        return true;
    piResult |= SendKeepParseRec;
    m_state = m_states.closed;
    return false;
}

void TerminalSessionDriver::closed()
{
    show("Send - State: Closed");
    m_loginNeeded = false;
    m_state = m_states.closed;
}

void TerminalSessionDriver::runSession(const Step &step, qint32 &piResult)
{
    if (m_reInitOnLnkErr != QLatin1String("N") && HasParseRecFlag(piResult))
        return;
    try {
        // One session at a time: a second one waits until the first ends.
        while (m_state != Idle && !isReleased())
            EventLoop::current().pump(20);
        m_state = m_loginNeeded ? StartWithLogin : StartWithoutLogin;
        m_loginNeeded = true;
        m_buffer.clear();
        qint32 attempts = 0;
        while (m_state != m_states.closed && attempts < MaxAttempts && !isReleased()) {
            if (m_state == Idle) {
                show("Send - State: Idle");
                m_state = m_states.closed;
            } else {
                step(attempts, piResult);
            }
            if (MonStartStopReq() != 0 && m_state != m_states.closed) {
                // A stop request ends the session; the action still counts
                // as not taken, so a kept one is not dropped.
                piResult |= SendKeepParseRec;
                m_state = m_states.closed;
            }
            if (m_state != m_states.closed && attempts < MaxAttempts)
                EventLoop::current().pump(100);
        }
        keepActionOfFailedLogin(m_reInitOnLnkErr, m_currentXml, piResult);
    } catch (const RaisedError &error) {
        stopTimer();
        m_state = Idle;
        reportError(error, QStringLiteral("SendDataWithLogin"));
        return;
    }
    stopTimer();
    show("Send finished - State: Idle");
    m_state = Idle;
}

void TerminalSessionDriver::runDialogue(const DialogueTable &table, qint32 &piResult)
{
    runSession(
        [&](qint32 &attempts, qint32 &result) {
            const auto row = std::find_if(table.cbegin(), table.cend(),
                                          [this](const DialogueState &s) { return s.state == m_state; });
            if (row == table.cend()) {
                show("Send - State: Else");
                return;
            }
            for (const DialogueOp &op : row->ops) {
                switch (op.kind) {
                case DialogueOp::Show:
                    monitor(MonMessLvl4, QStringLiteral("Send - State: ") + op.text);
                    break;
                case DialogueOp::Await:
                case DialogueOp::AwaitKeep:
                    if (!awaited(op.text, op.kind == DialogueOp::AwaitKeep))
                        return;
                    break;
                case DialogueOp::StopTimer:
                    stopTimer();
                    break;
                case DialogueOp::StartTimer:
                    startTimer();
                    break;
                case DialogueOp::Clear:
                    clearBuffer();
                    break;
                case DialogueOp::Pause:
                    FramingSleep(1000, 100);
                    break;
                case DialogueOp::Send:
                    sendRecord(op.text, result, op.monText);
                    break;
                case DialogueOp::SendTimed:
                    sendWithTimer(op.text, result, op.monText);
                    break;
                case DialogueOp::CountStart:
                    if (!countStart(attempts, result))
                        return;
                    break;
                case DialogueOp::CountAttempt:
                    ++attempts;
                    break;
                case DialogueOp::Check:
                    if (!op.check(result))
                        return;
                    break;
                case DialogueOp::Go:
                    if (!op.text.isEmpty())
                        monitor(MonMessLvl4, QStringLiteral("Send - State: ") + op.text);
                    m_state = op.next;
                    break;
                case DialogueOp::Close:
                    closed();
                    break;
                }
            }
        },
        piResult);
}

void TerminalSessionDriver::moSendTimeout_Timer()
{
    if (m_state >= m_states.firstLoginWait && m_state <= m_states.lastLoginWait) {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Login_Wait_X -> Start_With_Login"));
        m_state = StartWithLogin;
    } else if (m_state >= m_states.firstSendWait && m_state <= m_states.lastSendWait) {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Send_Wait_X -> Start_With_Login"));
        m_state = StartWithLogin;
    } else if (m_state == m_states.closed) {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Closed -> Idle"));
        m_state = Idle;
        stopTimer();
    } else {
        monitor(MonMessLvl2, QStringLiteral("Timeout - State: Start_With_Login"));
        if (m_state != Idle)
            m_state = StartWithLogin;
        else
            stopTimer();
    }
}

void TerminalSessionDriver::receiveRecord(const QString &record)
{
    if (m_sendTimeout && !m_sendTimeout->isEnabled())
        startTimer();
    m_buffer += record;
}

void TerminalSessionDriver::closeLinkStart(qint32 &piResult)
{
    if (m_reInitOnLnkErr == QLatin1String("N")) {
        raiseLinkAliveDroppingKept();
        return;
    }
    for (;;) {
        QString kept;
        if (GetLinkParseRec(m_objName, kept)) {
            piResult = ClearParseRecFlag(piResult);
            Send(kept, piResult);
        }
        if (m_reInitOnLnkErr != QLatin1String("Y") || !HasParseRecFlag(piResult)) {
            raiseLinkAliveDroppingKept();
            return;
        }
        if ((MonStartStopReq() & (StartStopShutDown | StartStopRestart)) != 0 || isReleased())
            return;
        // A pass that failed at once must not spin.
        EventLoop::current().pump(1000);
    }
}

} // namespace qor
