// The payment requests that wait while their driver has one outstanding at
// the payment system: kept in arrival order, each at most its time-out (a
// request that waited that long is handed back as expired, so that the PMS
// is answered instead of the driver waiting on), and resent one after the
// other from the event loop once the driver is free, never inside the
// handling of the answer that freed it.
#pragma once

#include "drivers/common/OutstandingRequests.h"

#include <QString>
#include <functional>
#include <memory>

namespace qor {

class WaitingPayments
{
public:
    using Handler = std::function<void(const QString &document)>;

    // resend gets each request document in turn while busy says the driver
    // is free; expired gets each that waited longer than its time-out.
    WaitingPayments(std::function<bool()> busy, Handler resend, Handler expired);
    ~WaitingPayments();

    // Whether a new request must wait: the driver is busy, or others wait
    // before it (a request being resent from here waits for no one).
    bool mustWait() const;
    // Keeps the document; false when too many wait already.
    bool add(const QString &document, qint32 timeoutMs);
    // The driver became free: the oldest requests go out from the loop.
    void driverFree();
    qsizetype size() const { return m_waiting->size(); }

private:
    std::function<bool()> m_busy;
    Handler m_resend;
    std::unique_ptr<OutstandingRequests> m_waiting;
    qint32 m_serial = 0;
    bool m_posted = false;
    bool m_resending = false;
};

} // namespace qor
