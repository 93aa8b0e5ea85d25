// Queue and rate limit of the error e-mails.
#include "monitor/MailOutbox.h"

#include "core/EventLoop.h"

namespace qor {

MailOutbox::MailOutbox(MailTransport &transport, MailRateLimit limit)
    : m_transport(transport)
    , m_limit(limit)
    , m_timer(EventLoop::current().createTimer())
    , m_self(std::make_shared<MailOutbox *>(this))
{
    m_timer->setTickHandler([this] {
        m_timer->setEnabled(false);
        dispatch();
    });
}

MailOutbox::~MailOutbox()
{
    *m_self = nullptr;
}

bool MailOutbox::enqueue(const MailJob &job, MailTransport::Done done)
{
    if (int(m_waiting.size()) >= m_limit.queueCapacity)
        return false;
    m_waiting.push_back(Entry{job, std::move(done)});
    dispatch();
    return true;
}

void MailOutbox::dispatch()
{
    if (m_inFlight || m_waiting.empty() || m_timer->isEnabled())
        return;
    const qint64 now = EventLoop::current().monotonicMs();
    while (!m_started.empty() && now - m_started.front() >= m_limit.windowMs)
        m_started.pop_front();
    if (int(m_started.size()) >= qMax(1, m_limit.maxMails)) {
        // The next start is due when the oldest start of the window leaves it.
        m_timer->setInterval(int(qMax<qint64>(1, m_started.front() + m_limit.windowMs - now)));
        m_timer->setEnabled(true);
        return;
    }

    Entry entry = std::move(m_waiting.front());
    m_waiting.pop_front();
    m_started.push_back(now);
    m_inFlight = true;
    std::weak_ptr<MailOutbox *> self = m_self;
    m_transport.deliver(entry.job, [self, done = std::move(entry.done)](const MailResult &result) {
        if (done)
            done(result);
        const auto alive = self.lock();
        if (!alive || !*alive)
            return;
        MailOutbox *outbox = *alive;
        outbox->m_inFlight = false;
        outbox->dispatch();
    });
}

} // namespace qor
