// The M18 framing against a scripted switch on virtual time: frames cut,
// checked, handed up and acknowledged in every split, the check kinds, the
// idle poll, time-outs and the plain send.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtM18Class.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "support/FakeDriverHost.h"

using namespace qor;
using namespace qortest;

namespace {

// Drives ProtM18Class through a scripted transport and sink. The settings given here are loaded by
// SetUp before each test, and a test that needs another value changes it before init() starts the
// layer. Characters go in through Received; the outcome is then read from rig.sink, for records,
// errors and the order of hold and release, and from rig.transport.written, for the bytes sent.
// Tests of the idle poll start with initWithHost instead, because the poll depends on the link
// state of a host object that must be in the collection before Init.
FramingDefaults M18Defaults()
{
    return {"LLC_M18",
            {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"M18_IgnoreChecksum", "N"}}};
}

// The check is the XOR of the text and the ETX, without the STX: 0x41 ^ 0x42 ^ 0x43 ^ 0x03 = 0x43,
// the letter C. The 0x00 here is therefore wrong, and the error text names C as expected.
const QString BadABC = Bytes({0x02, 'A', 'B', 'C', 0x03, 0x00});

class M18Test : public LayerFixture<ProtM18Class>
{
protected:
    void SetUp() override { useDefaults(M18Defaults()); }
    void initWithHost(qint16 linkState)
    {
        host.linkState = linkState;
        rig.attach(&layer);
        rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        ASSERT_TRUE(layer.Init(rig.col));
    }
    // Counts whole writes equal to the given bytes; an ACK inside a longer write would not be
    // counted.
    int count(const QString &bytes) const { return int(rig.transport.written.count(bytes)); }
    FakeDriverHost host;
    ProtM18Class &m18 = layer;
};

TEST_F(M18Test, FramesAreHandedUpAndAcknowledgedInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        // The stray x before the first STX must be dropped, and the second frame follows the first
        // with nothing between them.
        FeedInPieces(m18, QStringLiteral("x") + FrameABC + FrameABC, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC", "ABC"}));
        EXPECT_EQ(count(ACK), 2);
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(M18Test, TheRecordIsHeldUntilTheAckWentOut)
{
    init();
    m18.Received(FrameABC);
    ASSERT_EQ(rig.sink.sent.size(), 1u);
    // Held, then the ACK with the hand-over bit, then released.
    ASSERT_GE(rig.sink.received.size(), 2u);
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("ABC"));
    EXPECT_EQ(rig.sink.sent[0].bytes, ACK);
    EXPECT_EQ(rig.sink.sent[0].resultIn & 0x100, 0x100);
    EXPECT_FALSE(rig.sink.received.back().lock);
    EXPECT_TRUE(rig.sink.received.back().data.isEmpty());
}

TEST_F(M18Test, AWrongCheckIsDroppedUnlessIgnored)
{
    init();
    m18.Received(BadABC);
    EXPECT_TRUE(rig.sink.records().isEmpty());
    // A frame with a wrong check gets no answer at all, neither ACK nor NAK; the error is the only
    // trace of it.
    EXPECT_EQ(count(ACK), 0);
    EXPECT_EQ(count(NAK), 0);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"C\"/Received:\"") + QChar(0)
                                            + QStringLiteral("\""));
    set("M18_IgnoreChecksum", QStringLiteral("Y"));
    init();
    m18.Received(BadABC);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
    EXPECT_EQ(count(ACK), 1);
}

TEST_F(M18Test, WithoutACheckAFrameEndsAtItsEtx)
{
    setProt("CheckSum", QStringLiteral("N"));
    init();
    // With no check the ETX is the last character. The second 0x02 comes inside the frame and
    // stays in the text instead of starting a new frame.
    m18.Received(Bytes({0x02, 'A', 0x02, 'B', 0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList({QStringLiteral("A") + QChar(2) + QStringLiteral("B")}));
}

TEST_F(M18Test, APauseInsideAFrameIsATimeOut)
{
    init();
    m18.Received(Bytes({0x02, 'A'}));
    loop.advance(499);
    EXPECT_TRUE(rig.sink.errors.empty());
    m18.Received(Bytes({'B'}));
    loop.advance(501);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    m18.Received(FrameABC);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(M18Test, TheLongestFrameIsAcceptedAndOneMoreIsNot)
{
    setProt("RecMaxLength", QStringLiteral("5"));
    init();
    m18.Received(FrameABC);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
    // The limit of 5 cannot include the check: STX, ABC and ETX make five and pass, while a fourth
    // letter makes six and is reported as a frame error.
    m18.Received(Bytes({0x02, 'A', 'B', 'C', 'D', 0x03, 0x44}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(M18Test, TheIdleLineIsPolledEveryFiveSecondsAfterTheLastFrame)
{
    initWithHost(LinkAlive);
    loop.advance(5000);
    EXPECT_EQ(count(NAK), 1);
    // The first poll came at 5000 ms. The frame at 8000 ms restarts the interval, so the next poll
    // is due at 13000 ms and not at 10000 ms.
    loop.advance(3000);
    m18.Received(FrameABC);
    loop.advance(4999);
    EXPECT_EQ(count(NAK), 1);
    loop.advance(1);
    EXPECT_EQ(count(NAK), 2);
    // No poll inside a frame, nor while the link is CommOff.
    m18.Received(Bytes({0x02, 'A'}));
    host.linkState = LinkCommOff;
    loop.advance(5000);
    EXPECT_EQ(count(NAK), 2);
}

TEST_F(M18Test, SendPassesTheRecordDownUnchangedAndWaitsForAnIncomingFrame)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(m18.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    m18.Received(Bytes({0x02, 'A'}));
    // The rest of the frame, with its right check 0x43, comes from a scheduled call, so Send must
    // let time run while it waits. The record is the last write because it goes out after the
    // frame is finished.
    at(100, [this] { m18.Received(Bytes({'B', 'C', 0x03, 0x43})); });
    EXPECT_TRUE(m18.Send(QStringLiteral("I101 "), result));
    EXPECT_GE(now(), 100);
    EXPECT_EQ(rig.transport.written.last(), QStringLiteral("I101 "));
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
    EXPECT_EQ(m18.ReplyTimeOut(), 3);
}

} // namespace
