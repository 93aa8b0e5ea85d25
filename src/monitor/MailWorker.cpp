// The mail worker's thread and its hand-back of results.
#include "monitor/MailWorker.h"

#include <QMetaObject>

namespace qor {

MailWorker::MailWorker(QObject *parent)
    : QObject(parent)
    , m_thread([this] { run(); })
{
}

MailWorker::~MailWorker()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
        m_jobs.clear();
    }
    m_cancel = true;
    m_wake.notify_all();
    m_thread.join();
}

void MailWorker::deliver(const MailJob &job, Done done)
{
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Entry{job, std::move(done)});
    }
    m_wake.notify_one();
}

void MailWorker::run()
{
    for (;;) {
        Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
            if (m_stop)
                return;
            entry = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        emit jobStarted();
        const MailResult result = RunMailJob(entry.job, &m_cancel);
        // Posted to this object, which lives on the creating thread: a call
        // still queued when the worker goes is dropped with it.
        QMetaObject::invokeMethod(
            this, [done = std::move(entry.done), result] {
                if (done)
                    done(result);
            },
            Qt::QueuedConnection);
    }
}

MailWorker &MailWorker::instance()
{
    // Kept for the life of the process; its thread waits idle between mails.
    static MailWorker *worker = new MailWorker;
    return *worker;
}

} // namespace qor
