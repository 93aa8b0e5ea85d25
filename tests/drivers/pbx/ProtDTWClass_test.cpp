// The DTW framing against a scripted switch on virtual time.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtDTWClass.h"
#include "monitor/MonLineTags.h"

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults DtwDefaults()
{
    return {"LLC_DTW",
            {{"CheckSum", "CKS_DTW"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {}};
}

// 0x41 + 0x42 is 0x83, and its negation in one byte is 0x100 - 0x83 = 0x7D. It is written as the
// two hex digits "7D" before ETX.
const QString FrameAB = Bytes({0x02, 'A', 'B', '7', 'D', 0x03});

class DtwTest : public LayerFixture<ProtDTWClass>
{
protected:
    void SetUp() override { useDefaults(DtwDefaults()); }
    // Counts only lines with both the level and the exact text, so a change of wording makes this
    // return 0. A test that expects no warning would then pass for the wrong reason.
    int warnings() const
    {
        int n = 0;
        for (const MonLine &m : rig.sink.mon)
            n += m.type == MonMessLvl4
                 && m.value.toString() == QStringLiteral("ProtDTWClass/Timer - Offline warning: No data since 30 secs");
        return n;
    }
    ProtDTWClass &dtw = layer;
};

// No answer is scripted, yet both sends return true. The empty record is accepted without a frame,
// so the number of written blocks stays at one.
TEST_F(DtwTest, SendFramesWithTheNegatedSumAndWaitsForNoAnswer)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(dtw.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 37 44 03"}));
    EXPECT_TRUE(dtw.Send(QString(), result));
    EXPECT_EQ(writtenHex().size(), 1);
    EXPECT_EQ(dtw.ReplyTimeOut(), 3);
}

// The "xy" before STX belongs to no frame and leaves neither a record nor an error, wherever the
// pieces are cut.
TEST_F(DtwTest, FramesAreHandedUpInEverySplitAndNoiseIsDropped)
{
    init();
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(dtw, QStringLiteral("xy") + FrameAB, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"AB"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

// The check is informative here: a mismatch makes a monitor line, but no error, and the record
// still goes up with its two check digits removed.
TEST_F(DtwTest, WrongCheckIsShownAndStillHandedUp)
{
    init();
    dtw.Received(Bytes({0x02, 'A', 'B', '0', '0', 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({"AB"}));
    bool shown = false;
    for (const MonLine &m : rig.sink.mon)
        shown |= m.value.toString() == QStringLiteral("Invalid CheckSum Expected:\"7D\"/Received:\"00\"");
    EXPECT_TRUE(shown);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(DtwTest, OfflineWarningCountsFromTheLastGoodFrame)
{
    init();
    for (int i = 0; i < 5; ++i) {
        // Twenty seconds stay below the thirty of the warning, and each good frame starts the
        // count again. After 100 seconds there is still no warning, which a timer that ignored the
        // frames would have given.
        loop.advance(20000);
        dtw.Received(FrameAB);
    }
    EXPECT_EQ(warnings(), 0);
    // A bad frame does not count as data.
    dtw.Received(Bytes({0x02, 'A', 'B', '0', '0', 0x03}));
    loop.advance(65000);
    // The warning repeats as long as the silence lasts: 65 seconds hold two full spans of thirty.
    EXPECT_EQ(warnings(), 2);
}

TEST_F(DtwTest, PauseInsideAFrameIsATimeOut)
{
    init();
    dtw.Received(Bytes({0x02, 'A'}));
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    // The half frame must not survive the time-out, or its "A" would come before this one.
    dtw.Received(FrameAB);
    EXPECT_EQ(rig.sink.records(), QStringList({"AB"}));
}

TEST_F(DtwTest, OverlongFrameIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("3"));
    init();
    // The whole frame comes in one block with its ETX, so the length must be checked on the
    // collected data even when the end has already arrived.
    dtw.Received(Bytes({0x02, 'A', 'B', 'C', 'D', 'E', 'F', 0x03}));
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

TEST_F(DtwTest, OverlongFrameIsShownMaskedOnALinkThatMasks)
{
    // The dropped buffer goes to the monitor as every received record of a
    // link that masks does: for masking.
    rig.col.set(QStringLiteral("MonMask"), 3);
    setProt("RecMaxLength", QStringLiteral("3"));
    init();
    dtw.Received(Bytes({0x02, 'A', 'B', 'C', 'D', 'E', 'F', 0x03}));
    // The dropped buffer is looked up by its line type, since its value is no plain text here: for
    // a link that masks, the value is an array.
    const auto shown = std::find_if(rig.sink.mon.cbegin(), rig.sink.mon.cend(),
                                    [](const MonLine &line) { return line.type == MonRecSendRepeat; });
    ASSERT_NE(shown, rig.sink.mon.cend());
    EXPECT_TRUE(shown->value.isArray());
}

TEST_F(DtwTest, SendWaitsForTheIncomingFrameToEnd)
{
    init();
    dtw.Received(Bytes({0x02, 'A'}));
    // 100 ms stays below the 500 ms read time-out, so the started frame is completed and not
    // dropped. Send starts while it is open and must hold its own frame back until then.
    at(100, [this] { dtw.Received(Bytes({'B', '7', 'D', 0x03})); });
    qint32 result = 0;
    EXPECT_TRUE(dtw.Send(QStringLiteral("AB"), result));
    EXPECT_GE(now(), 100);
    EXPECT_EQ(rig.sink.records(), QStringList({"AB"}));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 37 44 03"}));
}

} // namespace
