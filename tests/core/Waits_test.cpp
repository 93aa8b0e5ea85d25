/*
 * Runs the waits on a virtual clock, so even an hour's wait can be measured to the millisecond.
 * The fixture's loads() plays back scripted processor loads and notes in asked the clock time of
 * each query. The tests then compare the time passed, the query times and the result.
 */
#include "core/Waits.h"

#include "core/CommandLine.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>
#include <stdexcept>
#include <vector>

using namespace qor;

namespace {

class Waits : public qortest::VirtualTimeTest
{
protected:
    // The command line text outlives a single test, so a wait switch left in it would reach the
    // next one.
    void TearDown() override { ClearCommandLineText(); }

    // A load source that gives the values in turn, the last one for ever,
    // and records when it was asked. The first value answers the call that
    // starts the measurement and is not looked at.
    std::function<int()> loads(std::vector<int> values)
    {
        // The position is kept inside the returned function, while asked belongs to the fixture
        // and keeps growing over several sources in one test. The list must not be empty, since
        // size() - 1 would wrap around.
        return [this, values, next = std::size_t(0)]() mutable {
            asked.push_back(loop.monotonicMs());
            const int value = values[std::min(next, values.size() - 1)];
            ++next;
            return value;
        };
    }
    std::vector<qint64> asked;
};

TEST_F(Waits, WaitMsMakesAtLeastOneCycleAndRunsTimers)
{
    WaitMs(0, 10);
    EXPECT_EQ(loop.monotonicMs(), 10);

    int ticks = 0;
    auto timer = loop.createTimer();
    timer->setTickHandler([&] { ++ticks; });
    timer->setInterval(300);
    timer->setEnabled(true);
    // The wait runs from 10 to 2010, and the timer fires at 310, 610 and so on up to 1810, which
    // makes 6 ticks; the next would come at 2110.
    WaitMs(2000, 50);
    EXPECT_EQ(loop.monotonicMs(), 2010);
    EXPECT_EQ(ticks, 6);
}

TEST_F(Waits, WaitMsAcrossMidnightAndItsCap)
{
    loop.setWallClock(QDateTime(QDate(2026, 3, 14), QTime(23, 59, 59)));
    // Midnight falls one second into the wait, where a time of day starts again from zero. The
    // length must still come out as 2000.
    WaitMs(2000, 50);
    EXPECT_EQ(loop.monotonicMs(), 2000);

    const qint64 start = loop.monotonicMs();
    // Ten hours are cut down to MaxWaitSeconds.
    WaitMs(10 * 3600 * 1000, 1000);
    EXPECT_EQ(loop.monotonicMs() - start, qint64(MaxWaitSeconds) * 1000);

    // A pause of 0 still ends.
    WaitMs(5, 0);
    EXPECT_EQ(loop.monotonicMs() - start, qint64(MaxWaitSeconds) * 1000 + 5);
}

TEST_F(Waits, FailureDuringTheWaitEndsItWithoutRaising)
{
    auto timer = loop.createTimer();
    timer->setTickHandler([] { throw std::runtime_error("handler failed"); });
    timer->setInterval(200);
    timer->setEnabled(true);
    // The handler throws at its first tick, at 200, so the wait stops there instead of going on to
    // 5000, and the exception does not reach the caller.
    EXPECT_NO_THROW(WaitMs(5000, 100));
    EXPECT_EQ(loop.monotonicMs(), 200);
}

TEST_F(Waits, ProcessorLoadIsAskedOnceASecondUntilItIsLowEnough)
{
    // The leading 0 is below 30 but only answers the starting call at time 0. The loads 90 and 80
    // keep the wait going, and 29 ends it at 3000.
    EXPECT_TRUE(WaitForCpuLoadBelow(30, MaxWaitSeconds, loads({0, 90, 80, 29})));
    EXPECT_EQ(asked, (std::vector<qint64>{0, 1000, 2000, 3000}));
    EXPECT_EQ(loop.monotonicMs(), 3000);
}

TEST_F(Waits, ProcessorLoadWaitEndsAtItsLimit)
{
    // The load has to be below the limit: a steady 30 against 30 is not enough, so the full 10
    // seconds pass.
    EXPECT_FALSE(WaitForCpuLoadBelow(30, 10, loads({30})));
    EXPECT_EQ(loop.monotonicMs(), 10000);

    const qint64 start = loop.monotonicMs();
    EXPECT_FALSE(WaitForCpuLoadBelow(30, 100000, loads({100})));
    EXPECT_EQ(loop.monotonicMs() - start, 3600 * 1000);

    // Counters that cannot be read end the wait at the first look.
    const qint64 unreadable = loop.monotonicMs();
    EXPECT_FALSE(WaitForCpuLoadBelow(30, 60, loads({-1})));
    EXPECT_EQ(loop.monotonicMs() - unreadable, 1000);
}

TEST_F(Waits, TheWaitSwitchDecidesTheStartDelay)
{
    SetCommandLineText(QStringLiteral("Hotel.xml -I"));
    EXPECT_TRUE(WaitForCmdCpuLoad(loads({100})));
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(loop.monotonicMs(), 0);

    SetCommandLineText(QStringLiteral("Hotel.xml -I +w40"));
    // The number in the switch is the limit: 60 at 1000 is too high, 39 at 2000 is below 40.
    EXPECT_TRUE(WaitForCmdCpuLoad(loads({0, 60, 39})));
    EXPECT_EQ(loop.monotonicMs(), 2000);

    const qint64 start = loop.monotonicMs();
    EXPECT_FALSE(WaitForCmdCpuLoad(loads({100})));
    EXPECT_EQ(loop.monotonicMs() - start, 3600 * 1000);
}

} // namespace
