// The key-encoder pool on the virtual clock: one request per encoder, the
// first-in first-out wait for a busy one, answers that must name the
// encoder of their request, time-outs of any length, and the bounds.
#include "support/VirtualTime.h"

#include "core/EventLoop.h"
#include "core/RegionalSettings.h"
#include "core/VirtualEventLoop.h"
#include "drivers/doorlock/KeyEncoderPool.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

using Take = KeyEncoderPool::Take;
using Answer = KeyEncoderPool::Answer;

class PoolTest : public VirtualTimeTest
{
protected:
    PoolTest()
        : pool([this](const KeyEncoderPool::Request &r) {
            if (refuseTurns > 0) {
                --refuseTurns;
                return false;
            }
            released.append(r.document);
            return true;
        })
    {}

    Take take(const char *encoder, const char *doc) { return pool.take({QLatin1String(encoder), QLatin1String(doc)}); }
    // The request the answer finds, or "-" with the outcome.
    QString answer(const char *encoder)
    {
        KeyEncoderPool::Request request;
        const Answer found = pool.answer(QLatin1String(encoder), request);
        if (found == Answer::Found)
            return request.document;
        return found == Answer::Unknown ? QStringLiteral("-unknown") : QStringLiteral("-none");
    }

    KeyEncoderPool pool;
    QStringList released;
    int refuseTurns = 0;
};

TEST_F(PoolTest, ABusyEncodersRequestsWaitInArrivalOrderAndGoFromTheLoop)
{
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("01", "a2"), Take::Queued);
    EXPECT_EQ(take("01", "a3"), Take::Queued);
    EXPECT_EQ(take("02", "b1"), Take::SendNow) << "another encoder goes at once";
    EXPECT_EQ(pool.waiting(QStringLiteral("01")), 2);

    EXPECT_EQ(answer("01"), QStringLiteral("a1"));
    EXPECT_TRUE(released.isEmpty()) << "not inside the answer";
    // A request arriving before the turn was given still queues behind.
    EXPECT_EQ(take("01", "a4"), Take::Queued);
    loop.advance(5);
    EXPECT_EQ(released, QStringList{QStringLiteral("a2")});
    EXPECT_EQ(answer("01"), QStringLiteral("a2"));
    loop.advance(5);
    EXPECT_TRUE(pool.cancel(QStringLiteral("01")));
    loop.advance(5);
    EXPECT_EQ(released, (QStringList{QStringLiteral("a2"), QStringLiteral("a3"), QStringLiteral("a4")}));
    EXPECT_EQ(answer("02"), QStringLiteral("b1"));
    EXPECT_EQ(answer("02"), QStringLiteral("-none")) << "answered once only";
    EXPECT_EQ(answer("07"), QStringLiteral("-unknown"));
    EXPECT_FALSE(pool.cancel(QStringLiteral("07")));
    EXPECT_FALSE(pool.knows(QStringLiteral("07"))) << "neither adds an encoder";
}

TEST_F(PoolTest, ATurnTheDriverCannotTakeYetIsOfferedAgainAndTheEncoderWaitsFree)
{
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("01", "a2"), Take::Queued);
    refuseTurns = 2;
    EXPECT_EQ(answer("01"), QStringLiteral("a1"));
    loop.advance(5);
    EXPECT_TRUE(released.isEmpty());
    EXPECT_FALSE(pool.busy(QStringLiteral("01")));
    EXPECT_EQ(pool.waiting(QStringLiteral("01")), 1);
    loop.advance(200);
    EXPECT_EQ(released, QStringList{QStringLiteral("a2")});
    EXPECT_TRUE(pool.busy(QStringLiteral("01")));
    EXPECT_EQ(pool.waiting(QStringLiteral("01")), 0);
}

// A turn the driver refuses is no request of the slot: the late answer of
// the request before it is still that request's, not the refused one's.
TEST_F(PoolTest, ARefusedTurnIsUndoneAsTheSlotsLastRequest)
{
    pool.setLateAnswers(true);
    pool.setTickExpiry(true);
    pool.setTimeOutSeconds(1);
    pool.setTicking(true);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("01", "a2"), Take::Queued);
    refuseTurns = 1;
    // The tick frees a1; a2's turn is refused and offered again later.
    loop.advance(1010);
    EXPECT_EQ(refuseTurns, 0) << "the turn was offered";
    EXPECT_TRUE(released.isEmpty());
    EXPECT_EQ(pool.waiting(QStringLiteral("01")), 1);
    EXPECT_EQ(answer("01"), QStringLiteral("a1")) << "the encoder never got a2";
    loop.advance(100);
    EXPECT_EQ(released, QStringList{QStringLiteral("a2")});
    EXPECT_EQ(answer("01"), QStringLiteral("a2"));
}

TEST_F(PoolTest, InSingleThreadModeOneRequestIsOnTheLineAndTheAnswerMustNameItsEncoder)
{
    pool.setSingleThread(true);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("02", "b1"), Take::Queued);
    EXPECT_EQ(answer("02"), QStringLiteral("-none"));
    EXPECT_EQ(answer("01"), QStringLiteral("a1"));
    loop.advance(5);
    EXPECT_EQ(released, QStringList{QStringLiteral("b1")});
    EXPECT_EQ(answer("01"), QStringLiteral("-none"));
    EXPECT_EQ(answer("02"), QStringLiteral("b1"));
}

// In single-thread mode every encoder name is the one slot: a cancel naming
// any encoder, one the pool never saw included, frees the line.
TEST_F(PoolTest, InSingleThreadModeACancelNamingAnyEncoderFreesTheLine)
{
    pool.setSingleThread(true);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("02", "b1"), Take::Queued);
    EXPECT_TRUE(pool.cancel(QStringLiteral("02")));
    EXPECT_FALSE(pool.busy(QStringLiteral("01")));
    loop.advance(5);
    EXPECT_EQ(released, QStringList{QStringLiteral("b1")});
    EXPECT_EQ(pool.holder(QStringLiteral("07")), QStringLiteral("02"));
    EXPECT_TRUE(pool.cancel(QStringLiteral("09"))) << "never seen, still entry 0";
    EXPECT_FALSE(pool.busy(QStringLiteral("02")));
    EXPECT_EQ(take("03", "c1"), Take::SendNow);
    // Outside single-thread mode a cancel frees only its own encoder.
    pool.setSingleThread(false);
    EXPECT_EQ(take("04", "d1"), Take::SendNow);
    EXPECT_FALSE(pool.cancel(QStringLiteral("09")));
    EXPECT_TRUE(pool.cancel(QStringLiteral("03")));
    EXPECT_TRUE(pool.busy(QStringLiteral("04")));
}

struct TimeOutCase
{
    qint32 seconds;
    int stillBusyAtMs;
};

TEST_F(PoolTest, ATimeOutOfAnyLengthFreesTheEncoderAtItsDeadlineAndALateAnswerFindsNothing)
{
    const TimeOutCase cases[]
        = {{10, 9999}, {25, 24999}, {3601, 3600 * 1000}, {7200, 7199 * 1000}, {86400, 86399 * 1000}};
    for (const TimeOutCase &c : cases) {
        KeyEncoderPool fresh([this](const KeyEncoderPool::Request &r) {
            released.append(r.document);
            return true;
        });
        released.clear();
        fresh.setTimeOutSeconds(c.seconds);
        ASSERT_EQ(fresh.take({QStringLiteral("01"), QStringLiteral("a1")}), Take::SendNow);
        ASSERT_EQ(fresh.take({QStringLiteral("01"), QStringLiteral("a2")}), Take::Queued);
        loop.advance(c.stillBusyAtMs);
        EXPECT_TRUE(fresh.busy(QStringLiteral("01"))) << c.seconds;
        EXPECT_TRUE(released.isEmpty()) << c.seconds;
        loop.advance(c.seconds * 1000 - c.stillBusyAtMs + 5);
        EXPECT_EQ(released, QStringList{QStringLiteral("a2")}) << c.seconds << ": the waiting request's turn";
        KeyEncoderPool::Request request;
        EXPECT_EQ(fresh.answer(QStringLiteral("01"), request), Answer::Found);
        EXPECT_EQ(request.document, QStringLiteral("a2")) << "the expired request is not answered again";
    }
}

TEST_F(PoolTest, ThePoolAndEachQueueAreBounded)
{
    pool.setMaxEncoders(2);
    pool.setMaxWaiting(2);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("02", "b1"), Take::SendNow);
    EXPECT_EQ(take("03", "c1"), Take::PoolFull);
    EXPECT_FALSE(pool.knows(QStringLiteral("03")));
    EXPECT_EQ(take("01", "a2"), Take::Queued);
    EXPECT_EQ(take("01", "a3"), Take::Queued);
    EXPECT_EQ(take("01", "a4"), Take::QueueFull);
    EXPECT_EQ(pool.encoders(), 2);
    EXPECT_EQ(KeyEncoderPool::DefaultMaxEncoders, 256);
}

} // namespace

namespace {

TEST_F(PoolTest, AHoldAfterTheAnswerPausesTheNextRequestUnlessCancelled)
{
    pool.setSingleThread(true);
    EXPECT_EQ(take("03", "a"), Take::SendNow);
    EXPECT_EQ(take("03", "b"), Take::Queued);
    EXPECT_EQ(answer("03"), QStringLiteral("a"));
    pool.hold(QStringLiteral("03"), 2000);
    EXPECT_EQ(take("04", "c"), Take::Queued) << "a new request waits the pause too";
    loop.advance(1900);
    EXPECT_TRUE(released.isEmpty());
    EXPECT_EQ(answer("03"), QStringLiteral("-none")) << "nothing is outstanding in the pause";
    loop.advance(200);
    EXPECT_EQ(released, QStringList{QStringLiteral("b")});
    EXPECT_EQ(answer("03"), QStringLiteral("b"));
    pool.hold(QStringLiteral("03"), 2000);
    EXPECT_TRUE(pool.cancel(QStringLiteral("03")));
    loop.advance(5);
    EXPECT_EQ(released.size(), 2) << "the cancel ended the pause";
}

TEST_F(PoolTest, AnExpiredRequestMayHoldItsEncoderWhileTheDriverCancelsIt)
{
    QStringList expired;
    pool.setExpired([&](const KeyEncoderPool::Request &r) {
        expired.append(r.encoder + u':' + r.document);
        return expired.size() == 1 ? 5000 : 0;
    });
    pool.setTimeOutSeconds(10);
    EXPECT_EQ(take("1", "a"), Take::SendNow);
    EXPECT_EQ(take("1", "b"), Take::Queued);
    loop.advance(10100);
    EXPECT_EQ(expired, QStringList{QStringLiteral("1:a")});
    EXPECT_TRUE(pool.busy(QStringLiteral("1"))) << "held for the cancel";
    EXPECT_TRUE(released.isEmpty());
    loop.advance(5100);
    EXPECT_EQ(expired.size(), 2);
    EXPECT_EQ(released, QStringList{QStringLiteral("b")});

    // A hold gives the request a new deadline; an encoder that holds none
    // cannot be held.
    EXPECT_TRUE(pool.extendRequest(QStringLiteral("1"), 2000));
    loop.advance(2100);
    EXPECT_EQ(expired.size(), 3);
    EXPECT_FALSE(pool.busy(QStringLiteral("1")));
    EXPECT_FALSE(pool.extendRequest(QStringLiteral("1"), 2000));
}

} // namespace

namespace {

// The time-out checked once a second, only while the check runs.
TEST_F(PoolTest, WithTickExpiryTheTimeOutIsCheckedAtTheTicksWhileTheyRun)
{
    pool.setTickExpiry(true);
    pool.setTimeOutSeconds(2);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    EXPECT_EQ(take("01", "a2"), Take::Queued);
    loop.advance(60 * 1000);
    EXPECT_TRUE(pool.busy(QStringLiteral("01"))) << "no tick yet";
    pool.setTicking(true);
    loop.advance(999);
    EXPECT_TRUE(pool.busy(QStringLiteral("01")));
    loop.advance(10);
    EXPECT_EQ(released, QStringList{QStringLiteral("a2")}) << "the first tick frees the overdue one";
    // Its own deadline is two seconds from its turn, a little after a
    // tick: the next tick frees it.
    released.clear();
    EXPECT_EQ(take("01", "a3"), Take::Queued);
    loop.advance(2500);
    EXPECT_TRUE(released.isEmpty());
    loop.advance(1000);
    EXPECT_EQ(released, QStringList{QStringLiteral("a3")});
    // Stopped, the ticks free nothing.
    pool.setTicking(false);
    loop.advance(60 * 1000);
    EXPECT_TRUE(pool.busy(QStringLiteral("01")));
    // A time-out of 0 frees the encoder at the next tick.
    pool.setTimeOutSeconds(0);
    EXPECT_EQ(answer("01"), QStringLiteral("a3"));
    EXPECT_EQ(take("01", "a4"), Take::SendNow);
    pool.setTicking(true);
    loop.advance(1001);
    EXPECT_FALSE(pool.busy(QStringLiteral("01")));
}

TEST_F(PoolTest, ALateAnswerFindsTheRequestTheEncoderLastHeldWhereTheDriverSaysSo)
{
    pool.setTimeOutSeconds(1);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    loop.advance(1100);
    EXPECT_EQ(answer("01"), QStringLiteral("-none")) << "without late answers";
    pool.setLateAnswers(true);
    EXPECT_EQ(answer("01"), QStringLiteral("a1"));
    EXPECT_FALSE(pool.busy(QStringLiteral("01")));
    // In single-thread mode only for the encoder whose request it was.
    pool.setSingleThread(true);
    EXPECT_EQ(take("02", "b1"), Take::SendNow);
    loop.advance(1100);
    EXPECT_EQ(answer("01"), QStringLiteral("-none"));
    EXPECT_EQ(answer("02"), QStringLiteral("b1"));
}

// With tick expiry the deadline is the time-out of the moment from the
// request's start, which restart sets anew; an encoder whose answer is in
// is left to the driver.
TEST_F(PoolTest, TheTicksWeighTheStartAgainstTheTimeOutOfTheMoment)
{
    pool.setTickExpiry(true);
    pool.setTimeOutSeconds(3);
    pool.setTicking(true);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    loop.advance(2500);
    EXPECT_TRUE(pool.restart(QStringLiteral("01")));
    loop.advance(2000);
    EXPECT_TRUE(pool.busy(QStringLiteral("01"))) << "4.5 s from the take, 2 s from the restart";
    pool.setTimeOutSeconds(10);
    loop.advance(5000);
    EXPECT_TRUE(pool.busy(QStringLiteral("01"))) << "the time-out grew meanwhile";
    KeyEncoderPool::Request request;
    EXPECT_TRUE(pool.answering(QStringLiteral("01"), request));
    EXPECT_EQ(request.document, QStringLiteral("a1"));
    EXPECT_FALSE(pool.answering(QStringLiteral("01"), request)) << "once";
    EXPECT_FALSE(pool.restart(QStringLiteral("01")));
    pool.setTimeOutSeconds(0);
    loop.advance(60 * 1000);
    EXPECT_TRUE(pool.isAnswering(QStringLiteral("01"))) << "no time-out frees it now";
    EXPECT_EQ(answer("01"), QStringLiteral("a1"));
    EXPECT_FALSE(pool.isAnswering(QStringLiteral("01")));
    // A cancel frees an answering encoder too.
    EXPECT_EQ(take("01", "a2"), Take::SendNow);
    pool.setTimeOutSeconds(10);
    EXPECT_TRUE(pool.answering(QStringLiteral("01"), request));
    EXPECT_TRUE(pool.cancel(QStringLiteral("01")));
    EXPECT_FALSE(pool.busy(QStringLiteral("01")));
    EXPECT_FALSE(pool.isAnswering(QStringLiteral("01")));
    EXPECT_FALSE(pool.restart(QStringLiteral("01")));
}

// With a deadline of its own, a time-out of 0 waits where the driver says so.
TEST_F(PoolTest, ATimeOutOfZeroCanWaitForTheAnswer)
{
    pool.setZeroWaits(true);
    pool.setTimeOutSeconds(0);
    EXPECT_EQ(take("01", "a1"), Take::SendNow);
    loop.advance(3600 * 1000);
    EXPECT_TRUE(pool.busy(QStringLiteral("01")));
    EXPECT_EQ(answer("01"), QStringLiteral("a1"));
}

// A request without KeyCoder is the encoder "": that encoder is busy only
// while it holds a request, never while its slot is free or paused.
TEST_F(PoolTest, AnEncoderNamedByAnEmptyTextIsBusyOnlyWithItsRequest)
{
    const QString none;
    EXPECT_EQ(take("", "a"), Take::SendNow);
    EXPECT_TRUE(pool.busy(none));
    EXPECT_EQ(answer(""), QStringLiteral("a"));
    EXPECT_FALSE(pool.busy(none)) << "free";
    EXPECT_FALSE(pool.restart(none));
    EXPECT_FALSE(pool.extendRequest(none, 1000));
    pool.hold(none, 2000);
    EXPECT_FALSE(pool.busy(none)) << "paused, with no request";
    EXPECT_EQ(answer(""), QStringLiteral("-none")) << "nothing is outstanding in the pause";
    KeyEncoderPool::Request request;
    EXPECT_FALSE(pool.answering(none, request));
    loop.advance(2100);
    EXPECT_EQ(take("", "b"), Take::SendNow);
    EXPECT_TRUE(pool.busy(none));
}

// Tick expiry ends a pause after an answer at the first tick past it, as
// it does a request's time-out; while nothing ticks, it lasts.
TEST_F(PoolTest, WithTickExpiryAPauseEndsAtTheFirstTickPastIt)
{
    pool.setTickExpiry(true);
    pool.setTimeOutSeconds(30);
    EXPECT_EQ(take("03", "a"), Take::SendNow);
    EXPECT_EQ(take("03", "b"), Take::Queued);
    loop.advance(500);
    EXPECT_EQ(answer("03"), QStringLiteral("a"));
    pool.hold(QStringLiteral("03"), 2000);
    loop.advance(60000);
    EXPECT_TRUE(released.isEmpty()) << "nothing ticks";
    pool.setTicking(true);
    loop.advance(1005);
    EXPECT_EQ(released, QStringList{QStringLiteral("b")});
    EXPECT_EQ(answer("03"), QStringLiteral("b"));
    // The ticks run at 1 s steps from here: a pause of 2 s from 0.5 s past
    // a tick ends at the third tick.
    loop.advance(495);
    pool.hold(QStringLiteral("03"), 2000);
    EXPECT_EQ(take("03", "c"), Take::Queued);
    loop.advance(2400);
    EXPECT_EQ(released.size(), 1) << "held at the ticks before the limit and between";
    loop.advance(200);
    EXPECT_EQ(released.size(), 2);
}

// A waiting request that has waited the controller's request time-out
// when its turn comes is dropped, and the next one's turn comes.
TEST_F(PoolTest, AWaitingRequestPastTheControllersTimeOutIsDropped)
{
    QStringList dropped;
    pool.setDropped([&](const KeyEncoderPool::Request &r) { dropped.append(r.document); });
    pool.setTimeOutSeconds(5);
    pool.setRequestTimeOut(QStringLiteral(" 8 "));
    EXPECT_EQ(take("01", "a"), Take::SendNow);
    EXPECT_EQ(take("01", "b"), Take::Queued);
    loop.advance(1000);
    EXPECT_EQ(take("01", "c"), Take::Queued);
    loop.advance(4100);
    EXPECT_EQ(released, QStringList{QStringLiteral("b")}) << "b waited 5 s";
    EXPECT_TRUE(dropped.isEmpty());
    // When b runs out at 10 s, c has waited 9 s.
    loop.advance(5100);
    EXPECT_EQ(dropped, QStringList{QStringLiteral("c")});
    EXPECT_EQ(released.size(), 1);
    EXPECT_EQ(take("01", "d"), Take::SendNow) << "the encoder is free";
    EXPECT_EQ(answer("01"), QStringLiteral("d"));
}

// The controller's time-out in DefRef1 is whole seconds on the one rule,
// halves to the even neighbour: "6.5" is 6 s, "7.5" is 8 s (truncated it
// would be 7), "8.5" is 8 s (rounded up it would be 9). The waiting request
// gets its turn when the one on the encoder runs out.
TEST_F(PoolTest, TheControllersTimeOutIsRoundedHalfToEven)
{
    const struct
    {
        const char *defRef1;
        qint32 encoderSeconds; // the one on the encoder runs out then
        int queuedAtMs;        // the second one waits from here
        bool dropped;
        bool comma = false; // the regional decimal separator is ","
    } cases[] = {
        {"6.5", 7, 500, true},   // waited 6.5 s of 6
        {"7.5", 9, 1500, false}, // waited 7.5 s of 8
        {"8.5", 10, 1800, true}, // waited 8.2 s of 8
        // Read by the regional settings.
        {"6,5", 7, 500, true, true},
        {"7,5", 9, 1500, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.defRef1);
        KeyEncoderPool own([this](const KeyEncoderPool::Request &r) {
            released.append(r.document);
            return true;
        });
        released.clear();
        QStringList dropped;
        own.setDropped([&](const KeyEncoderPool::Request &r) { dropped.append(r.document); });
        own.setTimeOutSeconds(c.encoderSeconds);
        const RegionalSettings saved = RegionalSettings::current();
        RegionalSettings regional = saved;
        if (c.comma) {
            regional.decimalSeparator = QStringLiteral(",");
            regional.groupSeparator = QStringLiteral(".");
        }
        RegionalSettings::setCurrent(regional);
        own.setRequestTimeOut(QLatin1String(c.defRef1));
        RegionalSettings::setCurrent(saved);
        EXPECT_EQ(own.take({QStringLiteral("01"), QStringLiteral("a")}), Take::SendNow);
        loop.advance(c.queuedAtMs);
        EXPECT_EQ(own.take({QStringLiteral("01"), QStringLiteral("b")}), Take::Queued);
        loop.advance(c.encoderSeconds * 1000 - c.queuedAtMs + 100);
        EXPECT_EQ(dropped, c.dropped ? QStringList{QStringLiteral("b")} : QStringList());
        EXPECT_EQ(released, c.dropped ? QStringList() : QStringList{QStringLiteral("b")});
    }
}

} // namespace
