// The send cycle of drivers whose device answers every command with a reply
// of its own and whose framing does not wait for it: a command is handed to
// the framing, the reply timer runs, and a command without a reply is handed
// down once more when the timer expires; after the second silence the
// command counts as unanswered (the keep bit of the result word). One command
// runs at a time: a second one, arriving through the events the cycle lets
// run, waits until the first has ended.
#pragma once

#include <QPointer>
#include <QString>
#include <functional>

namespace qor {

class LayerObject;
class TimerControl;

class CommandReplyCycle
{
public:
    enum State : qint32 { Idle = 0, StartAgain = 1, Waiting = 2, Closed = 3 };
    using Monitor = std::function<void(const QString &line)>;

    // owner ends every wait once it is released; monitor shows the cycle's
    // lines.
    CommandReplyCycle(const LayerObject &owner, Monitor monitor);

    // The reply timer and its interval in milliseconds.
    void setTimer(TimerControl *timer, qint32 intervalMs);
    State state() const { return m_state; }
    // Back to Idle with the timer stopped (at Init).
    void reset();

    // Runs one command: send hands it to the framing. Without a reply to
    // either handing, or when a stop request of the main window cuts the
    // wait short, the keep bit is set in piResult. An error of send ends the
    // cycle (Idle, timer stopped) and goes on to the caller.
    void run(const std::function<void(qint32 &)> &send, qint32 &piResult);
    // A reply of the device: it ends the wait of the command in progress.
    void answered();
    // The reply timer expired.
    void timerTick();

private:
    void setState(State state, const QString &line);
    void restartTimer();

    const LayerObject &m_owner;
    Monitor m_monitor;
    QPointer<TimerControl> m_timer;
    qint32 m_intervalMs = 1;
    State m_state = Idle;
};

} // namespace qor
