// The wait until the host program's thread is idle: rounds of pending
// events until one round takes no longer than the idle threshold, or the
// time limit is reached; the threshold adjusts itself to the cost of an
// empty round on the workstation at hand.
#pragma once

#include <QString>

#include <functional>

namespace qor::busi {

class BusiIdleWait
{
public:
    // One round of pending events; the clock in seconds.
    using Round = std::function<void()>;
    using Clock = std::function<double()>;

    BusiIdleWait();
    void setRound(Round round) { m_round = std::move(round); }
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void setMessLine(std::function<void(const QString &)> line) { m_line = std::move(line); }

    // True when the limit was reached before the host was idle.
    bool WaitForIdle(const QString &step, double maxSeconds);
    double SystemIdleTime() const { return m_idle; }
    void setSystemIdleTime(double seconds) { m_idle = seconds; }

private:
    Round m_round;
    Clock m_clock;
    std::function<void(const QString &)> m_line;
    double m_idle = 0;
};

} // namespace qor::busi
