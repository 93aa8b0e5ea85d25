// The command-and-reply send cycle.
#include "drivers/common/CommandReplyCycle.h"

#include "core/EventLoop.h"
#include "core/RaisedError.h"
#include "core/TimerControl.h"
#include "layers/FramingSupport.h"
#include "layers/LayerObject.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"

namespace qor {

namespace {
// Each command is handed down at most this many times less one.
constexpr qint32 MaxAttempts = 3;
} // namespace

// Sends one command at a time and waits for the device's reply by pumping events until the state
// changes. The run loop, the reply and the timer tick work on the same state: a reply sets Closed,
// a tick during Waiting sets StartAgain, and the loop acts on what it finds after each pump. Since
// events run inside the wait, a second command can arrive on top of the first and first waits for
// Idle.
CommandReplyCycle::CommandReplyCycle(const LayerObject &owner, Monitor monitor)
    : m_owner(owner), m_monitor(std::move(monitor))
{
}

// An interval of zero or less becomes 1 ms. The timer is left stopped and starts only with a
// command.
void CommandReplyCycle::setTimer(TimerControl *timer, qint32 intervalMs)
{
    m_timer = timer;
    m_intervalMs = qMax(1, intervalMs);
    if (m_timer)
        m_timer->setInterval(m_intervalMs);
    StopFramingTimer(m_timer);
}

void CommandReplyCycle::reset()
{
    StopFramingTimer(m_timer);
    m_state = Idle;
}

void CommandReplyCycle::setState(State state, const QString &line)
{
    m_monitor(line);
    m_state = state;
}

void CommandReplyCycle::restartTimer()
{
    RestartFramingTimer(m_timer, m_intervalMs);
}

void CommandReplyCycle::run(const std::function<void(qint32 &)> &send, qint32 &piResult)
{
    try {
        // Reached with another state when an event of a running command's pump starts a second
        // command. The first loop cannot go on until this call returns, so Idle comes from the
        // timer tick after a reply, not from the end of that loop.
        while (m_state != Idle && !m_owner.isReleased())
            EventLoop::current().pump(20);
        qint32 attempts = 0;
        m_state = StartAgain;
        while (m_state != Closed && attempts < MaxAttempts && !m_owner.isReleased()) {
            switch (m_state) {
            case Idle:
                // The state turned Idle during the pump, through a tick after the reply, a reset
                // or a second command that ran meanwhile. The command is over, so the loop ends
                // without the keep bit.
                setState(Closed, QStringLiteral("Send - State: Idle"));
                break;
            case StartAgain:
                m_monitor(QStringLiteral("Send - State: StartAgain"));
                ++attempts;
                // Counts before sending: passes 1 and 2 hand the command down, pass 3 sends
                // nothing and sets the keep bit. MaxAttempts of 3 thus means two sends.
                if (attempts >= MaxAttempts) {
                    piResult |= SendKeepParseRec;
                    m_state = Closed;
                } else {
                    StopFramingTimer(m_timer);
                    send(piResult);
                    restartTimer();
                    setState(Waiting, QStringLiteral("Send - State: Waiting"));
                }
                break;
            case Waiting:
                break;
            case Closed:
                m_monitor(QStringLiteral("Send - State: Closed"));
                break;
            }
            if (MonStartStopReq() != 0 && m_state != Closed) {
                // A stop request ends the wait; the command still counts
                // as unanswered, so that it is not lost.
                piResult |= SendKeepParseRec;
                m_state = Closed;
            }
            // Leaves out the last pump once the outcome is fixed, so no further event runs before
            // the cleanup.
            if (m_state != Closed && attempts < MaxAttempts)
                EventLoop::current().pump(100);
        }
    } catch (const RaisedError &) {
        // Without this reset the state would stay as it was, and the next command would wait for
        // an Idle that need not come.
        StopFramingTimer(m_timer);
        m_state = Idle;
        throw;
    }
    StopFramingTimer(m_timer);
    m_monitor(QStringLiteral("Send finished - State: Idle"));
    m_state = Idle;
}

void CommandReplyCycle::answered()
{
    // A reply outside a command must not set Closed, which would make the next command wait.
    if (m_state == Idle)
        return;
    m_state = Closed;
    // Keeps the timer running after the reply: its tick turns Closed into Idle, which frees a
    // second command that waits above the stopped loop of the first.
    restartTimer();
}

void CommandReplyCycle::timerTick()
{
    // A tick during Waiting asks for another send, which the run loop carries out; the tick itself
    // sends nothing.
    switch (m_state) {
    case Waiting:
        setState(StartAgain, QStringLiteral("Timeout - State: Waiting -> Closing"));
        break;
    case Closed:
        setState(Idle, QStringLiteral("Timeout - State: Closed -> Idle"));
        StopFramingTimer(m_timer);
        break;
    default:
        m_monitor(QStringLiteral("Timeout - State: Unchanged"));
        break;
    }
}

} // namespace qor
