// The BGT framing on virtual time: every transport block goes up as one
// record, held and then released, whatever its content; records go down
// unchanged with their monitor text; the delivery depth is bounded.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtBGTClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

class BgtFramingTest : public LayerFixture<ProtBGTClass>
{
protected:
    void SetUp() override { useDefaults({"LLC_BGT", {{"MaxStackCount", "32"}}, {}}); }
};

// The control bytes 02 03 06 would be framing or an answer in other protocols; here they are plain
// content and must come up untouched.
TEST_F(BgtFramingTest, BlocksGoUpAsTheyCameEachHeldThenReleased)
{
    init();
    EXPECT_EQ(layer.ReplyTimeOut(), 10);
    layer.Received(QStringLiteral("AB"));
    layer.Received(QStringLiteral("C>"));
    layer.Received(QStringLiteral("\x02\x03\x06"));
    EXPECT_EQ(rig.sink.records(), QStringList({"AB", "C>", "\x02\x03\x06"}));
    ASSERT_EQ(rig.sink.received.size(), 6u);
    // Deliveries come in pairs, so the step is two: the even entry carries the block with the lock
    // set, the odd one is empty and releases it. Three blocks make the six entries asserted above.
    for (std::size_t i = 0; i < rig.sink.received.size(); i += 2) {
        EXPECT_TRUE(rig.sink.received[i].lock);
        EXPECT_TRUE(rig.sink.received[i + 1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[i + 1].lock);
    }
    // An empty block is shown and delivered as an empty held record.
    rig.sink.received.clear();
    // An empty block is not skipped: it makes the same pair. Only the lock flag tells its delivery
    // from the release, as both carry no data.
    layer.Received(QString());
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_FALSE(rig.sink.received[1].lock);
    EXPECT_TRUE(rig.transport.written.isEmpty()) << "nothing is acknowledged";
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(BgtFramingTest, RecordsGoDownUnchangedWithTheirMonitorText)
{
    init();
    qint32 result = 0;
    // An empty record counts as sent, but nothing reaches the layer below.
    EXPECT_TRUE(layer.Send(QString(), result));
    EXPECT_TRUE(rig.sink.sent.empty());
    EXPECT_TRUE(layer.Send(QStringLiteral("FIN\x12"), result));
    // The third argument replaces the text shown to the monitor, while the bytes below stay the
    // real ones. Without it the record itself is the monitor text, as the "FIN" record shows.
    EXPECT_TRUE(layer.Send(QStringLiteral("secret"), result, QStringLiteral("***MASKED-DATA***")));
    ASSERT_EQ(rig.sink.sent.size(), 2u);
    EXPECT_EQ(rig.sink.sent[0].bytes, QStringLiteral("FIN\x12"));
    EXPECT_EQ(rig.sink.sent[0].mon, QStringLiteral("FIN\x12"));
    EXPECT_EQ(rig.sink.sent[1].bytes, QStringLiteral("secret"));
    EXPECT_EQ(rig.sink.sent[1].mon, QStringLiteral("***MASKED-DATA***"));
    EXPECT_EQ(result, 0);
}

TEST_F(BgtFramingTest, ARecordBeyondTheDeliveryDepthIsRefused)
{
    // With a depth of one, the delivery of "outer" already uses up the limit. The handler feeds
    // "inner" from inside that delivery, which would need a second level, so the inner block is
    // refused with an error.
    setProt("MaxStackCount", QStringLiteral("1"));
    init();
    bool nested = false;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        // The lock test leaves out the releasing delivery, and the flag lets the handler feed the
        // layer once only.
        if (lock && data == QLatin1String("outer") && !nested) {
            nested = true;
            layer.Received(QStringLiteral("inner"));
        }
    };
    layer.Received(QStringLiteral("outer"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("outer")});
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Stack);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Internal stack overflow, record ignored"));
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtBGTClass/ReadRec"));
    EXPECT_FALSE(rig.sink.received.back().lock) << "the outer delivery still releases the queue";
    // The depth is back: the next record goes up.
    rig.sink.onRecord = {};
    layer.Received(QStringLiteral("next"));
    // Shows that the refused record did not use up a level for good: with a limit of one, a depth
    // left raised would refuse this block too.
    EXPECT_EQ(rig.sink.records().last(), QStringLiteral("next"));
}

} // namespace
