// Where the error e-mails are handed for delivery. The worker carries them
// out on a thread of its own; tests put a scripted transport in its place.
#pragma once

#include "monitor/MailJob.h"

#include <functional>

namespace qor {

class MailTransport
{
public:
    using Done = std::function<void(const MailResult &)>;

    virtual ~MailTransport() = default;
    // Takes the job over and returns at once; done runs later on the
    // thread that called deliver, from its event loop.
    virtual void deliver(const MailJob &job, Done done) = 0;
};

} // namespace qor
