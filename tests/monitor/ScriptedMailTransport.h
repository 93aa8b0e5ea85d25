// A mail transport for tests: keeps every job handed to it, with its start
// time on the event loop's clock, and finishes a job when the test says so.
#pragma once

#include "core/EventLoop.h"
#include "monitor/MailTransport.h"

#include <vector>

namespace qortest {

class ScriptedMailTransport : public qor::MailTransport
{
public:
    struct Delivery
    {
        qor::MailJob job;
        Done done;
        qint64 startedAtMs = 0;
        bool finished = false;
    };

    void deliver(const qor::MailJob &job, Done done) override
    {
        deliveries.push_back(Delivery{job, std::move(done), qor::EventLoop::current().monotonicMs(), false});
        if (finishAtOnce)
            finish(deliveries.size() - 1, accept);
    }

    // Finishes delivery i, accepted or refused with the error text.
    void finish(size_t i, bool accepted, const QString &errorText = QStringLiteral("refused"))
    {
        Delivery &d = deliveries.at(i);
        d.finished = true;
        qor::MailResult result;
        result.delivered = accepted;
        if (!accepted)
            result.errorText = errorText;
        // Results come back from the loop, never inside deliver.
        qor::EventLoop::current().post([done = d.done, result] { done(result); });
    }

    int unfinished() const
    {
        int n = 0;
        for (const Delivery &d : deliveries)
            n += d.finished ? 0 : 1;
        return n;
    }

    std::vector<Delivery> deliveries;
    bool finishAtOnce = false;
    bool accept = true;
};

} // namespace qortest
