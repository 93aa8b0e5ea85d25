#include "core/QtEventLoop.h"
#include "core/TimerControl.h"
#include "core/UserPrompt.h"
#include "support/VirtualTime.h"

#include <QCoreApplication>
#include <QPointer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class VirtualClock : public qortest::VirtualTimeTest
{
protected:
    std::unique_ptr<Timer> makeTimer(int interval, std::function<void()> onTick)
    {
        auto t = loop.createTimer();
        t->setTickHandler(std::move(onTick));
        t->setInterval(interval);
        t->setEnabled(true);
        return t;
    }
};

TEST_F(VirtualClock, FiresInDueOrderAtDueTimes)
{
    std::vector<std::pair<char, qint64>> fired;
    auto a = makeTimer(300, [&] { fired.emplace_back('a', loop.monotonicMs()); });
    auto b = makeTimer(200, [&] { fired.emplace_back('b', loop.monotonicMs()); });
    auto c = makeTimer(300, [&] { fired.emplace_back('c', loop.monotonicMs()); });
    loop.advance(650);
    const std::vector<std::pair<char, qint64>> expected{{'b', 200}, {'a', 300}, {'c', 300},
                                                        {'b', 400}, {'a', 600}, {'c', 600}, {'b', 600}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(loop.monotonicMs(), 650);
}

TEST_F(VirtualClock, NestedPumpAdvancesTimeAndDoesNotReenterTheTicker)
{
    std::vector<std::string> events;
    int outerTicks = 0;
    auto inner = makeTimer(25, [&] { events.push_back("inner@" + std::to_string(loop.monotonicMs())); });
    auto outer = makeTimer(100, [&] {
        ++outerTicks;
        events.push_back("outer@" + std::to_string(loop.monotonicMs()));
        if (outerTicks == 1) {
            // A layer's short waiting loop inside its own event.
            loop.pump(250);
            events.push_back("back@" + std::to_string(loop.monotonicMs()));
        }
    });
    loop.advance(100);
    // The inner timer ran during the wait at 125..350; the outer did not
    // re-enter at 200 and 300.
    // At 100 the outer timer goes first: it was armed before the inner one
    // re-armed itself at 75.
    const std::vector<std::string> expected{"inner@25",  "inner@50",  "inner@75",  "outer@100", "inner@100",
                                            "inner@125", "inner@150", "inner@175", "inner@200", "inner@225",
                                            "inner@250", "inner@275", "inner@300", "inner@325", "inner@350",
                                            "back@350"};
    EXPECT_EQ(events, expected);
    EXPECT_EQ(outerTicks, 1);
    events.clear();
    loop.advance(100);
    // The outer timer missed 200 and 300 while it waited: it fires once late,
    // then keeps its interval from there.
    EXPECT_EQ(std::count(events.begin(), events.end(), "outer@350"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "outer@450"), 1);
    EXPECT_EQ(outerTicks, 3);
}

TEST_F(VirtualClock, DisableAndIntervalZeroStop)
{
    int ticks = 0;
    auto t = makeTimer(10, [&] { ++ticks; });
    loop.advance(35);
    EXPECT_EQ(ticks, 3);
    t->setInterval(0);
    loop.advance(100);
    EXPECT_EQ(ticks, 3);
    t->setInterval(10);
    loop.advance(10);
    EXPECT_EQ(ticks, 4);
    t->setEnabled(false);
    loop.advance(100);
    EXPECT_EQ(ticks, 4);
}

TEST_F(VirtualClock, RearmRestartsTheInterval)
{
    std::vector<qint64> at;
    auto t = makeTimer(100, [&] { at.push_back(loop.monotonicMs()); });
    loop.advance(60);
    t->setEnabled(true); // restarts from 60
    loop.advance(100);
    EXPECT_EQ(at, std::vector<qint64>{160});
}

TEST_F(VirtualClock, PostedWorkRunsAfterTheCurrentEvent)
{
    std::vector<int> order;
    auto t = makeTimer(10, [&] {
        order.push_back(1);
        loop.post([&] { order.push_back(3); });
        order.push_back(2);
    });
    loop.advance(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(VirtualClock, ReleaseLaterDeletesOutsideTheCall)
{
    QPointer<QObject> obj = new QObject;
    loop.releaseLater(obj);
    EXPECT_TRUE(obj);
    loop.pump(0);
    EXPECT_FALSE(obj);
}

TEST_F(VirtualClock, WallClockFollowsAndCanJump)
{
    loop.setWallClock(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    loop.advance(2000);
    EXPECT_EQ(loop.now(), QDateTime(QDate(2026, 3, 2), QTime(0, 0, 1)));
    const qint64 mono = loop.monotonicMs();
    loop.setWallClock(QDateTime(QDate(2026, 3, 1), QTime(1, 0)));
    EXPECT_EQ(loop.monotonicMs(), mono);
}

TEST_F(VirtualClock, TimerControlTicksOnInstalledLoop)
{
    TimerControl timer(QStringLiteral("timTest"));
    int ticks = 0;
    QObject::connect(&timer, &TimerControl::tick, [&] { ++ticks; });
    timer.setInterval(1000);
    timer.setEnabled(true);
    loop.advance(48000);
    EXPECT_EQ(ticks, 48);
}

TEST(QtLoop, PostedWorkRunsOnPump)
{
    QtEventLoop qtLoop;
    bool ran = false;
    qtLoop.post([&] { ran = true; });
    EXPECT_FALSE(ran);
    qtLoop.pump(0);
    EXPECT_TRUE(ran);
}

TEST(QtLoop, TimerTicksWhilePumping)
{
    QtEventLoop qtLoop;
    auto t = qtLoop.createTimer();
    int ticks = 0;
    t->setTickHandler([&] { ++ticks; });
    t->setInterval(1);
    t->setEnabled(true);
    // Pump until the first tick; bounded so a broken timer fails, not hangs.
    for (int i = 0; i < 500 && ticks == 0; ++i)
        qtLoop.pump(5);
    EXPECT_GT(ticks, 0);
}

TEST(Prompt, HeadlessNeverBlocks)
{
    HeadlessPrompt prompt;
    UserPrompt *previous = UserPrompt::install(&prompt);
    EXPECT_EQ(UserPrompt::current().messageBox(QStringLiteral("Link down"), 16, QStringLiteral("Error in [QOR5/QOR1]")),
              UserPrompt::NoBox);
    EXPECT_EQ(prompt.shown(), QStringList{QStringLiteral("Error in [QOR5/QOR1]: Link down")});
    UserPrompt::install(previous);
}

} // namespace
