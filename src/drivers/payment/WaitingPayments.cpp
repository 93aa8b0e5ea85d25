// The waiting payment requests of a driver.
#include "drivers/payment/WaitingPayments.h"

#include "core/EventLoop.h"

namespace qor {

namespace {

constexpr qsizetype WaitingLimit = 100;

} // namespace

WaitingPayments::WaitingPayments(std::function<bool()> busy, Handler resend, Handler expired)
    : m_busy(std::move(busy))
    , m_resend(std::move(resend))
    , m_waiting(std::make_unique<OutstandingRequests>(
          WaitingLimit, [expired = std::move(expired)](const OutstandingRequests::Request &request,
                                                       OutstandingRequests::End) { expired(request.record); }))
{
}

WaitingPayments::~WaitingPayments() = default;

bool WaitingPayments::mustWait() const
{
    return m_busy() || (m_waiting->size() > 0 && !m_resending);
}

bool WaitingPayments::add(const QString &document, qint32 timeoutMs)
{
    return m_waiting->add(QString::number(++m_serial), document, timeoutMs);
}

void WaitingPayments::driverFree()
{
    if (m_posted || m_waiting->size() == 0)
        return;
    m_posted = true;
    EventLoop::current().post([this] {
        m_posted = false;
        while (!m_busy() && m_waiting->size() > 0) {
            const std::optional<OutstandingRequests::Request> next = m_waiting->takeOldest();
            if (!next)
                break;
            m_resending = true;
            m_resend(next->record);
            m_resending = false;
        }
    });
}

} // namespace qor
