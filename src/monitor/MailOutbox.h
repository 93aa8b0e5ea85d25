// The queue of error e-mails in front of the transport, on the event thread:
// mails go out one at a time and at most a set number within a time window,
// so that an error repeated many times a second neither floods the mail
// server nor piles up without bound. Times are those of the event loop.
#pragma once

#include "core/Timer.h"
#include "monitor/MailTransport.h"

#include <QtGlobal>
#include <deque>
#include <memory>

namespace qor {

struct MailRateLimit
{
    // At most maxMails mails start within any windowMs milliseconds.
    int maxMails = 10;
    int windowMs = 60000;
    // Mails that may wait; a mail beyond is refused.
    int queueCapacity = 100;
};

class MailOutbox
{
public:
    explicit MailOutbox(MailTransport &transport, MailRateLimit limit = {});
    ~MailOutbox();
    MailOutbox(const MailOutbox &) = delete;
    MailOutbox &operator=(const MailOutbox &) = delete;

    // Queues a mail and returns at once; done runs on the event thread when
    // the transport is through with it. False, with done never called, when
    // the queue is full.
    bool enqueue(const MailJob &job, MailTransport::Done done);

    // Mails waiting, not counting the one with the transport.
    int waitingCount() const { return int(m_waiting.size()); }
    bool isBusy() const { return m_inFlight; }
    const MailRateLimit &limit() const { return m_limit; }

private:
    struct Entry
    {
        MailJob job;
        MailTransport::Done done;
    };

    void dispatch();

    MailTransport &m_transport;
    MailRateLimit m_limit;
    std::deque<Entry> m_waiting;
    // Start times of the mails of the current window, oldest first.
    std::deque<qint64> m_started;
    bool m_inFlight = false;
    std::unique_ptr<Timer> m_timer;
    // Lets a late result find out that the outbox has gone.
    std::shared_ptr<MailOutbox *> m_self;
};

} // namespace qor
