// Virtual-time event loop for tests and the link simulator.
#include "core/VirtualEventLoop.h"

namespace qor {

class VirtualEventLoop::VirtualTimer : public Timer
{
public:
    VirtualTimer(VirtualEventLoop *loop, quint64 id) : m_loop(loop), m_id(id) {}
    ~VirtualTimer() override
    {
        if (m_loop)
            m_loop->unregister(m_id);
    }

    void setInterval(int ms) override
    {
        m_interval = qMax(0, ms);
        rearm();
    }
    int interval() const override { return m_interval; }
    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        rearm();
    }
    bool isEnabled() const override { return m_enabled; }

    void fire() { tick(); }
    void detach() { m_loop = nullptr; }

private:
    void rearm()
    {
        if (!m_loop)
            return;
        if (m_enabled && m_interval > 0)
            m_loop->arm(m_id);
        else
            m_loop->disarm(m_id);
    }

    VirtualEventLoop *m_loop;
    quint64 m_id;
    int m_interval = 0;
    bool m_enabled = false;
};

VirtualEventLoop::VirtualEventLoop(const QDateTime &wallStart)
    : m_wallStart(wallStart), m_wallStartMs(wallStart.toMSecsSinceEpoch())
{
}

VirtualEventLoop::~VirtualEventLoop()
{
    for (auto &[id, state] : m_timers)
        state.timer->detach();
}

std::unique_ptr<Timer> VirtualEventLoop::createTimer()
{
    const quint64 id = m_nextId++;
    auto timer = std::make_unique<VirtualTimer>(this, id);
    m_timers[id].timer = timer.get();
    return timer;
}

void VirtualEventLoop::arm(quint64 id)
{
    TimerState &state = m_timers.at(id);
    if (state.armed)
        m_queue.erase({state.due, state.armedSeq, id});
    state.due = m_now + state.timer->interval();
    state.armedSeq = m_nextSeq++;
    state.armed = true;
    m_queue.insert({state.due, state.armedSeq, id});
}

void VirtualEventLoop::disarm(quint64 id)
{
    const auto it = m_timers.find(id);
    if (it == m_timers.end() || !it->second.armed)
        return;
    m_queue.erase({it->second.due, it->second.armedSeq, id});
    it->second.armed = false;
}

void VirtualEventLoop::unregister(quint64 id)
{
    disarm(id);
    m_timers.erase(id);
}

void VirtualEventLoop::runPosted()
{
    while (!m_posted.empty()) {
        auto fn = std::move(m_posted.front());
        m_posted.pop_front();
        fn();
    }
}

void VirtualEventLoop::pump(int ms)
{
    PumpScope scope;
    const qint64 target = m_now + qMax(0, ms);
    runPosted();
    for (;;) {
        // The earliest due timer that is not running its own tick (the
        // queue is ordered by due time, then by the order of arming).
        quint64 nextId = 0;
        for (const auto &[due, seq, id] : m_queue) {
            if (due > target)
                break;
            if (!m_timers.at(id).running) {
                nextId = id;
                break;
            }
        }
        if (nextId == 0)
            break;
        TimerState &state = m_timers.at(nextId);
        m_now = qMax(m_now, state.due);
        m_queue.erase({state.due, state.armedSeq, nextId});
        // Like Qt's precise timers: keep the rhythm, but a timer that fell
        // behind fires once and counts its next interval from now.
        state.due += state.timer->interval();
        if (state.due < m_now)
            state.due = m_now + state.timer->interval();
        state.armedSeq = m_nextSeq++;
        m_queue.insert({state.due, state.armedSeq, nextId});
        state.running = true;
        VirtualTimer *timer = state.timer;
        timer->fire();
        // The handler may have deleted its own timer.
        auto it = m_timers.find(nextId);
        if (it != m_timers.end())
            it->second.running = false;
        runPosted();
    }
    m_now = qMax(m_now, target);
}

void VirtualEventLoop::post(std::function<void()> fn)
{
    m_posted.push_back(std::move(fn));
}

QDateTime VirtualEventLoop::now() const
{
    // From the instant rather than by adding to the start: the same local
    // time without a calendar round per reading.
    if (m_wallStart.timeSpec() == Qt::LocalTime)
        return QDateTime::fromMSecsSinceEpoch(nowMs());
    return m_wallStart.addMSecs(m_now + m_wallOffsetMs);
}

void VirtualEventLoop::setWallClock(const QDateTime &wall)
{
    m_wallOffsetMs = m_wallStart.msecsTo(wall) - m_now;
}

int VirtualEventLoop::activeTimerCount() const
{
    return int(m_queue.size());
}

} // namespace qor
