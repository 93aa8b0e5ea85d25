// Tests of the mail worker: jobs run off the event thread, results come back
// on it, and a mail server that hangs does not hold up the worker's end.
#include "monitor/MailWorker.h"

#include "SmtpTestServer.h"
#include "support/TestWaits.h"
#include "core/EventLoop.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <future>
#include <gtest/gtest.h>
#include <mutex>

namespace {

using namespace qor;

// A job that runs a program needs no mail server: /bin/true counts as delivered, a path that does
// not exist as failed.
MailJob batchJob(const QString &program)
{
    MailJob job;
    job.kind = MailJobKind::BatchJob;
    job.program = program;
    return job;
}

TEST(MailWorkerTest, ResultsComeBackOnTheCreatingThreadInOrder)
{
    MailWorker worker;
    // Both lists are filled without a lock, which works only because the callbacks run on this
    // thread while it pumps.
    QStringList results;
    QList<QThread *> threads;
    for (const char *program : {"/bin/true", "/no/such/program"}) {
        worker.deliver(batchJob(QString::fromLatin1(program)), [&, program](const MailResult &r) {
            results << QString::fromLatin1(program) + (r.delivered ? u'+' : u'-');
            threads << QThread::currentThread();
        });
    }
    EXPECT_TRUE(results.isEmpty()) << "nothing comes back inside deliver";
    QElapsedTimer waited;
    waited.start();
    while (results.size() < 2 && waited.elapsed() < qortest::WaitBound(10000))
        EventLoop::current().pump(10);
    EXPECT_EQ(results, (QStringList{"/bin/true+", "/no/such/program-"}));
    for (QThread *thread : threads)
        EXPECT_EQ(thread, QCoreApplication::instance()->thread());
}

TEST(MailWorkerTest, EndsPromptlyWhileAServerHangs)
{
    qortest::SilentSmtpServer silent;
    ASSERT_TRUE(silent.isListening());
    MailJob job;
    job.server.host = QStringLiteral("127.0.0.1");
    job.server.port = silent.port();
    // One minute is far beyond the five seconds allowed below, so a prompt end cannot come from
    // this timeout.
    job.server.timeoutMs = 60000;
    job.message.to << QStringLiteral("ops@example.org");
    bool called = false;
    QElapsedTimer ending;
    {
        MailWorker worker;
        // The worker's thread says when the first exchange has begun; the
        // end is timed only from then on.
        std::promise<void> started;
        std::future<void> begun = started.get_future();
        // Two jobs are queued and the signal may come for each; a second set_value on the same
        // promise would throw.
        std::once_flag once;
        // The direct connection runs the lambda on the thread that emits. A queued one would need
        // this thread's event loop, which stands still in wait_for.
        QObject::connect(
            &worker, &MailWorker::jobStarted, &worker,
            [&] { std::call_once(once, [&] { started.set_value(); }); }, Qt::DirectConnection);
        worker.deliver(job, [&called](const MailResult &) { called = true; });
        worker.deliver(job, [&called](const MailResult &) { called = true; });
        ASSERT_EQ(begun.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        // Started as the last step of the block, so the time read after it is that of the worker's
        // destructor.
        ending.start();
    }
    EXPECT_LT(ending.elapsed(), 5000) << "the hanging exchange is cancelled";
    // A result already posted to this thread would arrive here; without this turn the check below
    // would prove little.
    EventLoop::current().pump(0);
    EXPECT_FALSE(called) << "results of a worker that is gone are dropped";
}

} // namespace
