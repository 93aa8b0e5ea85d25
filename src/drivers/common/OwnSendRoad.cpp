// The bounded road of a driver's own records.
#include "drivers/common/OwnSendRoad.h"

#include "core/EventLoop.h"

#include <algorithm>

namespace qor {

bool OwnSendRoad::pollMayGo(qint64 staleMs) const
{
    return !m_pollWaiting || EventLoop::current().monotonicMs() - m_pollQueuedMs >= staleMs;
}

void OwnSendRoad::pollQueued()
{
    m_pollWaiting = true;
    m_pollQueuedMs = EventLoop::current().monotonicMs();
}

bool OwnSendRoad::admit(const QString &record)
{
    if (qsizetype(m_waiting.size()) >= WaitLimit)
        return false;
    m_waiting.push_back(record);
    return true;
}

bool OwnSendRoad::back(const QString &record)
{
    const auto it = std::find(m_waiting.begin(), m_waiting.end(), record);
    if (it == m_waiting.end())
        return false;
    m_waiting.erase(it);
    return true;
}

bool OwnSendRoad::keep(const QString &record)
{
    if (m_kept.size() >= KeepLimit)
        return false;
    m_kept.append(record);
    return true;
}

QStringList OwnSendRoad::takeKept()
{
    QStringList kept;
    kept.swap(m_kept);
    return kept;
}

void OwnSendRoad::restart()
{
    m_waiting.clear();
    m_pollWaiting = false;
}

} // namespace qor
