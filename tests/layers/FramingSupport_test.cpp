// The line-free wait before a send ends, whatever the device does.
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/VirtualEventLoop.h"
#include "layers/FramingSupport.h"
#include "layers/ProtMainClass.h"

#include <gtest/gtest.h>

using namespace qor;

TEST(WaitForFreeLine, ALineThatNeverFreesFailsTheSendAfterThirtySeconds)
{
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    ProtMainClass layer;
    int drops = 0;
    // The first round passes an empty std::function, which the wait must cope with, and the second
    // a counting one. Both must end in the same error.
    for (const bool withDrop : {false, true}) {
        // The start is read anew each round because the loop's clock runs on from the round
        // before.
        const qint64 start = loop.monotonicMs();
        try {
            // The predicate reports the line as busy on every call, so only the time limit can end
            // this wait.
            WaitForFreeLine(
                layer, [] { return true; }, 25, QStringLiteral("R101"), QStringLiteral("Prot/Send"),
                withDrop ? std::function<void()>([&drops] { ++drops; }) : std::function<void()>());
            ADD_FAILURE() << "the wait returned";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), Prot_Global);
            EXPECT_TRUE(e.description().contains(QStringLiteral("Line busy for 30 s"))) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(QStringLiteral("R101")));
        }
        EXPECT_GE(loop.monotonicMs() - start, 30000);
        EXPECT_LT(loop.monotonicMs() - start, 31000);
    }
    // Only the second round can raise the count, so this shows that the callback is called while
    // the line stays busy.
    EXPECT_GT(drops, 0);
}

TEST(WaitForFreeLine, TheFramingNodesBoundReplacesTheThirtySeconds)
{
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    ProtMainClass layer;
    // The limit is in milliseconds while the error text gives seconds: 300000 here must read as
    // 300 s, so the text has to follow the setting.
    layer.setLineBusyLimitMs(300000);
    const qint64 start = loop.monotonicMs();
    try {
        WaitForFreeLine(
            layer, [] { return true; }, 25, QStringLiteral("R101"), QStringLiteral("Prot/Send"));
        ADD_FAILURE() << "the wait returned";
    } catch (const RaisedError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("Line busy for 300 s"))) << e.description().toStdString();
    }
    EXPECT_GE(loop.monotonicMs() - start, 300000);
    EXPECT_LT(loop.monotonicMs() - start, 301000);
}

TEST(WaitForFreeLine, ALineThatFreesLetsTheSendGoOn)
{
    VirtualEventLoop loop;
    ScopedEventLoop scope(&loop);
    ProtMainClass layer;
    const qint64 start = loop.monotonicMs();
    // The line counts as busy until 12000 ms have passed, well inside the default limit of 30 s.
    // There is no catch here, so an error raised by the wait would fail the test.
    WaitForFreeLine(
        layer, [&] { return loop.monotonicMs() - start < 12000; }, 25, QStringLiteral("R101"),
        QStringLiteral("Prot/Send"));
    // Returning earlier than this would mean that the send went out on a busy line.
    EXPECT_GE(loop.monotonicMs() - start, 12000);
}
