// The requests a driver sent to its device and whose answers it still
// waits for, each under a correlation key (a workstation, a key encoder, a
// request number). An answer takes its request by key; a request that is
// not answered within its time-out leaves the store through the expiry
// handler, from the event loop, so nobody waits for it. Requests keep their
// arrival order, and the store is bounded: a request beyond the limit is
// refused, and a new request under a key that is still waiting replaces
// the old one, which is handed to the handler as superseded.
#pragma once

#include "core/Timer.h"

#include <QString>
#include <functional>
#include <list>
#include <memory>
#include <optional>

namespace qor {

class OutstandingRequests
{
public:
    struct Request
    {
        QString key;
        QString record; // what the driver needs to answer or to report it
        qint64 deadlineMs = 0;
    };
    enum class End { Expired, Superseded };
    using Ended = std::function<void(const Request &request, End why)>;

    // A time-out for a request that waits until it is answered or taken.
    static constexpr int NoTimeOut = -1;

    OutstandingRequests(qsizetype limit, Ended ended);
    ~OutstandingRequests();

    // False when the store is full (nothing is kept). A time-out of 0 ends
    // the request with the next turn of the event loop; NoTimeOut never.
    bool add(const QString &key, const QString &record, int timeoutMs);
    std::optional<Request> take(const QString &key);
    // The request that waits longest.
    std::optional<Request> takeOldest();
    bool contains(const QString &key) const;
    qsizetype size() const { return qsizetype(m_requests.size()); }
    void clear();

private:
    void expire();
    void schedule();

    qsizetype m_limit;
    Ended m_ended;
    std::unique_ptr<Timer> m_timer;
    std::list<Request> m_requests;
};

} // namespace qor
