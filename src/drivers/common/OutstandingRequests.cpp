// The requests that wait for their device's answer.
#include "drivers/common/OutstandingRequests.h"

#include "core/EventLoop.h"

#include <limits>
#include <algorithm>

namespace qor {

OutstandingRequests::OutstandingRequests(qsizetype limit, Ended ended)
    : m_limit(limit), m_ended(std::move(ended)), m_timer(EventLoop::current().createTimer())
{
    m_timer->setTickHandler([this] { expire(); });
}

OutstandingRequests::~OutstandingRequests() = default;

bool OutstandingRequests::add(const QString &key, const QString &record, int timeoutMs)
{
    std::optional<Request> old = take(key);
    if (size() >= m_limit) {
        if (old)
            m_requests.push_front(*old); // refused: the old request keeps waiting
        schedule();
        return false;
    }
    const qint64 deadline = timeoutMs == NoTimeOut ? std::numeric_limits<qint64>::max()
                                                   : EventLoop::current().monotonicMs() + std::max(timeoutMs, 0);
    m_requests.push_back({key, record, deadline});
    schedule();
    if (old && m_ended)
        m_ended(*old, End::Superseded);
    return true;
}

std::optional<OutstandingRequests::Request> OutstandingRequests::take(const QString &key)
{
    const auto it = std::find_if(m_requests.begin(), m_requests.end(), [&](const Request &r) { return r.key == key; });
    if (it == m_requests.end())
        return std::nullopt;
    Request request = *it;
    m_requests.erase(it);
    schedule();
    return request;
}

std::optional<OutstandingRequests::Request> OutstandingRequests::takeOldest()
{
    if (m_requests.empty())
        return std::nullopt;
    Request request = m_requests.front();
    m_requests.pop_front();
    schedule();
    return request;
}

bool OutstandingRequests::contains(const QString &key) const
{
    return std::any_of(m_requests.begin(), m_requests.end(), [&](const Request &r) { return r.key == key; });
}

void OutstandingRequests::clear()
{
    m_requests.clear();
    schedule();
}

void OutstandingRequests::schedule()
{
    m_timer->setEnabled(false);
    if (m_requests.empty())
        return;
    const auto earliest = std::min_element(m_requests.begin(), m_requests.end(), [](const Request &a, const Request &b) {
        return a.deadlineMs < b.deadlineMs;
    });
    if (earliest->deadlineMs == std::numeric_limits<qint64>::max())
        return; // none of them ends by time
    const qint64 wait = earliest->deadlineMs - EventLoop::current().monotonicMs();
    m_timer->setInterval(int(std::clamp<qint64>(wait, 1, 24 * 3600 * 1000)));
    m_timer->setEnabled(true);
}

void OutstandingRequests::expire()
{
    const qint64 now = EventLoop::current().monotonicMs();
    std::list<Request> ended;
    for (auto it = m_requests.begin(); it != m_requests.end();) {
        if (it->deadlineMs <= now) {
            ended.push_back(*it);
            it = m_requests.erase(it);
        } else {
            ++it;
        }
    }
    schedule();
    for (const Request &request : ended) {
        if (m_ended)
            m_ended(request, End::Expired);
    }
}

} // namespace qor
