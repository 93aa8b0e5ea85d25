// An event loop on virtual time. Nothing happens by itself: pump(ms) moves the
// clock forward, firing every due timer at its due time in order (earliest
// first, ties in the order they were armed) and running posted work between
// them. A tick handler may pump again; time then moves on inside it, and the
// ticking timer itself does not re-enter. Time-outs of many seconds test in
// microseconds and always the same way.
#pragma once

#include "core/EventLoop.h"

#include <deque>
#include <map>
#include <set>
#include <tuple>

namespace qor {

class VirtualEventLoop : public EventLoop
{
public:
    explicit VirtualEventLoop(const QDateTime &wallStart = QDateTime(QDate(2026, 1, 1), QTime(12, 0)));
    ~VirtualEventLoop() override;

    std::unique_ptr<Timer> createTimer() override;
    void pump(int ms) override;
    void post(std::function<void()> fn) override;
    qint64 monotonicMs() const override { return m_now; }
    QDateTime now() const override;
    qint64 nowMs() const override { return m_wallStartMs + m_now + m_wallOffsetMs; }

    // Same as pump: reads better in tests.
    void advance(int ms) { pump(ms); }
    // Sets the wall clock without moving monotonic time (a clock change).
    void setWallClock(const QDateTime &wall);
    // Number of timers that are enabled with an interval above 0.
    int activeTimerCount() const;

private:
    class VirtualTimer;
    friend class VirtualTimer;

    struct TimerState
    {
        VirtualTimer *timer = nullptr;
        qint64 due = 0;
        quint64 armedSeq = 0;
        bool running = false;
        bool armed = false;
    };

    void arm(quint64 id);
    void disarm(quint64 id);
    void unregister(quint64 id);
    void runPosted();

    qint64 m_now = 0;
    qint64 m_wallOffsetMs = 0;
    QDateTime m_wallStart;
    qint64 m_wallStartMs = 0;
    quint64 m_nextId = 1;
    quint64 m_nextSeq = 1;
    std::map<quint64, TimerState> m_timers;
    // Armed timers by due time, order of arming and id.
    std::set<std::tuple<qint64, quint64, quint64>> m_queue;
    std::deque<std::function<void()>> m_posted;
};

} // namespace qor
