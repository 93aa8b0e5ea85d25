// The mail worker: one thread that carries out error e-mails one after the
// other, so that a mail server that is slow or never answers holds up no
// link. Results come back as queued calls to the thread that created the
// worker.
#pragma once

#include "monitor/MailTransport.h"

#include <QObject>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace qor {

class MailWorker : public QObject, public MailTransport
{
    Q_OBJECT

public:
    explicit MailWorker(QObject *parent = nullptr);
    // Cancels the job in progress, drops the waiting ones (their done is
    // never called) and ends the thread.
    ~MailWorker() override;

    void deliver(const MailJob &job, Done done) override;

    // The worker of the program's error e-mails, made on first use on the
    // event thread.
    static MailWorker &instance();

signals:
    // Emitted on the worker's own thread as it begins to carry out a job.
    void jobStarted();

private:
    struct Entry
    {
        MailJob job;
        Done done;
    };

    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<Entry> m_jobs;
    bool m_stop = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_thread;
};

} // namespace qor
