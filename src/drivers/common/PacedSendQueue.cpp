// Device records paced one at a time.
#include "drivers/common/PacedSendQueue.h"

#include "core/EventLoop.h"

namespace qor {

PacedSendQueue::PacedSendQueue(int gapMs, qsizetype limit, Release release)
    : m_gapMs(gapMs), m_limit(limit), m_release(std::move(release)), m_timer(EventLoop::current().createTimer())
{
    m_timer->setInterval(m_gapMs);
    m_timer->setTickHandler([this] { slotFree(); });
}

PacedSendQueue::~PacedSendQueue() = default;

PacedSendQueue::Outcome PacedSendQueue::offer(const Entry &entry)
{
    if (!m_busy && m_waiting.empty()) {
        m_busy = true;
        m_timer->setEnabled(true);
        return Outcome::SendNow;
    }
    if (waiting() >= m_limit)
        return Outcome::Refused;
    m_waiting.push_back(entry);
    return Outcome::Queued;
}

void PacedSendQueue::confirm()
{
    if (m_busy)
        slotFree();
}

void PacedSendQueue::clear()
{
    m_waiting.clear();
    m_busy = false;
    m_timer->setEnabled(false);
}

void PacedSendQueue::slotFree()
{
    m_timer->setEnabled(false);
    m_busy = false;
    if (m_waiting.empty())
        return;
    const Entry next = m_waiting.front();
    m_waiting.pop_front();
    m_busy = true;
    m_timer->setEnabled(true);
    if (m_release)
        m_release(next);
}

} // namespace qor
