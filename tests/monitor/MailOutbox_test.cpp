// Tests of the queue and rate limit of the error e-mails, on virtual time.
#include "monitor/MailOutbox.h"

#include "ScriptedMailTransport.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

namespace {

using namespace qor;
using qortest::ScriptedMailTransport;

class MailOutboxTest : public qortest::VirtualTimeTest
{
protected:
    MailJob jobFor(const QString &subject)
    {
        MailJob job;
        job.message.subject = subject;
        return job;
    }

    // A member of the fixture outlives the outboxes built in the test bodies, so it can still
    // finish a mail after its outbox is gone.
    ScriptedMailTransport transport;
};

TEST_F(MailOutboxTest, OneMailAtATimeInTheOrderQueued)
{
    // At most 100 starts in 60000 ms and ten waiting mails: three mails reach neither bound, so
    // only the rule of one mail at a time holds them back.
    MailOutbox outbox(transport, MailRateLimit{100, 60000, 10});
    QStringList results;
    for (const char *s : {"a", "b", "c"})
        ASSERT_TRUE(outbox.enqueue(jobFor(QString::fromLatin1(s)), [&results, s](const MailResult &r) {
            results << QString::fromLatin1(s) + (r.delivered ? u'+' : u'-');
        }));

    ASSERT_EQ(transport.deliveries.size(), 1u);
    EXPECT_EQ(outbox.waitingCount(), 2);
    transport.finish(0, true);
    loop.advance(0);
    ASSERT_EQ(transport.deliveries.size(), 2u);
    // A failed mail is reported once and not tried again; the queue moves on to c.
    transport.finish(1, false);
    loop.advance(0);
    transport.finish(2, true);
    loop.advance(0);

    EXPECT_EQ(results, (QStringList{"a+", "b-", "c+"}));
    EXPECT_EQ(transport.deliveries[2].job.message.subject, "c");
    EXPECT_FALSE(outbox.isBusy());
}

TEST_F(MailOutboxTest, RateLimitSpreadsABurstOverTheWindow)
{
    // Each mail ends as soon as it starts, so only the rate limit can delay the next one.
    transport.finishAtOnce = true;
    MailOutbox outbox(transport, MailRateLimit{3, 1000, 20});
    int done = 0;
    for (int i = 0; i < 7; ++i)
        outbox.enqueue(jobFor(QString::number(i)), [&done](const MailResult &) { ++done; });
    loop.advance(0);
    EXPECT_EQ(transport.deliveries.size(), 3u);

    // The three starts at 0 fill the window of 1000 ms. At 999 they still count, at 1000 they no
    // longer do, and the next three go out together.
    loop.advance(999);
    EXPECT_EQ(transport.deliveries.size(), 3u) << "no fourth mail inside the first window";
    loop.advance(1);
    EXPECT_EQ(transport.deliveries.size(), 6u);
    loop.advance(1000);
    EXPECT_EQ(transport.deliveries.size(), 7u);
    EXPECT_EQ(done, 7);

    const std::vector<qint64> expected{0, 0, 0, 1000, 1000, 1000, 2000};
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(transport.deliveries[i].startedAtMs, expected[i]) << "mail " << i;
}

TEST_F(MailOutboxTest, WindowSlidesWithTheStartTimes)
{
    transport.finishAtOnce = true;
    MailOutbox outbox(transport, MailRateLimit{2, 1000, 20});
    outbox.enqueue(jobFor("a"), {});
    loop.advance(600);
    outbox.enqueue(jobFor("b"), {});
    outbox.enqueue(jobFor("c"), {});
    loop.advance(0);
    ASSERT_EQ(transport.deliveries.size(), 2u);
    // The first start leaves the window at 1000, the second at 1600.
    loop.advance(400);
    ASSERT_EQ(transport.deliveries.size(), 3u);
    EXPECT_EQ(transport.deliveries[2].startedAtMs, 1000);
    // The starts at 600 and 1000 fill the window again, so d waits until 1600. Windows fixed at 0
    // and 1000 would let it out at once.
    outbox.enqueue(jobFor("d"), {});
    loop.advance(599);
    EXPECT_EQ(transport.deliveries.size(), 3u);
    loop.advance(1);
    ASSERT_EQ(transport.deliveries.size(), 4u);
    EXPECT_EQ(transport.deliveries[3].startedAtMs, 1600);
}

TEST_F(MailOutboxTest, FullQueueRefusesFurtherMails)
{
    // The bound of 2 counts waiting mails only, so three are taken: one in flight and two behind
    // it.
    MailOutbox outbox(transport, MailRateLimit{10, 1000, 2});
    int refusedDone = 0;
    EXPECT_TRUE(outbox.enqueue(jobFor("in flight"), {}));
    EXPECT_TRUE(outbox.enqueue(jobFor("waits 1"), {}));
    EXPECT_TRUE(outbox.enqueue(jobFor("waits 2"), {}));
    // The return value alone tells of a refusal; the callback does not run, not even once there is
    // room again.
    EXPECT_FALSE(outbox.enqueue(jobFor("refused"), [&refusedDone](const MailResult &) { ++refusedDone; }));
    EXPECT_EQ(outbox.waitingCount(), 2);

    transport.finish(0, true);
    loop.advance(0);
    EXPECT_TRUE(outbox.enqueue(jobFor("room again"), {}));
    EXPECT_EQ(refusedDone, 0);
}

TEST_F(MailOutboxTest, TransportThatNeverFinishesHoldsOnlyTheQueue)
{
    MailOutbox outbox(transport, MailRateLimit{10, 1000, 5});
    outbox.enqueue(jobFor("hangs"), {});
    outbox.enqueue(jobFor("next"), {});
    // In ten minutes of virtual time the outbox neither gives up the mail nor starts the next one
    // beside it.
    loop.advance(600000);
    EXPECT_EQ(transport.deliveries.size(), 1u);
    EXPECT_TRUE(outbox.isBusy());
    EXPECT_EQ(loop.activeTimerCount(), 0) << "nothing ticks while a mail is out";
}

TEST_F(MailOutboxTest, ResultAfterTheOutboxIsGoneStillReachesItsCaller)
{
    bool called = false;
    {
        MailOutbox outbox(transport, MailRateLimit{});
        outbox.enqueue(jobFor("late"), [&called](const MailResult &) { called = true; });
    }
    // The mail is still in flight when the outbox ends, so its callback must not need a living
    // outbox.
    transport.finish(0, true);
    loop.advance(0);
    EXPECT_TRUE(called);
}

} // namespace
