// The Trackcard cashless framing against a scripted device on virtual time,
// with the settings of the NCS type unless a test says otherwise: frames
// with their check after ETX both ways, the control frames, records handed
// up before their ACK, the ENQ and NAK handshake of a send and its errors.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/minibar/ProtNCSClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults NcsDefaults()
{
    return {"LLC_NCS",
            {{"CheckSum", "CKS_NCS"}, {"RecBuffTimeOut", "2000"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "5000"}, {"LLC_ENQTimeOut", "60000"}, {"LLC_ENQRetries", "-1"},
             {"LLC_SendRetries", "3"}}};
}

// STX, content, ETX and the three-digit XOR of all three.
QString Framed(const QString &content)
{
    const QString text = QChar(0x02) + content + QChar(0x03);
    int check = 0;
    for (const QChar c : text)
        check ^= c.unicode();
    return text + QStringLiteral("%1").arg(check, 3, 10, QLatin1Char('0'));
}

const QString AckFrame = Bytes({0x02, 0x06, 0x03, '0', '0', '7'});
const QString EnqFrame = Bytes({0x02, 0x05, 0x03, '0', '0', '4'});
const QString NakFrame = Bytes({0x02, 0x15, 0x03, '0', '2', '0'});
const QString FrameA = Bytes({0x02, 'A', 0x03, '0', '6', '4'});

class NcsTest : public LayerFixture<ProtNCSClass>
{
protected:
    void SetUp() override { useDefaults(NcsDefaults()); }
    ProtNCSClass &ncs = layer;
};

TEST_F(NcsTest, TheControlFramesAndARecordCarryTheirCheck)
{
    init();
    EXPECT_EQ(Framed(QStringLiteral("A")), FrameA);
    EXPECT_EQ(ncs.BuildFrame(QString(QChar(0x06)), false), AckFrame);
    EXPECT_EQ(ncs.BuildFrame(QString(QChar(0x05)), false), EnqFrame);
    EXPECT_EQ(ncs.BuildFrame(QString(QChar(0x15)), false), NakFrame);
    // Without a check the frame ends with ETX.
    setProt("CheckSum", QStringLiteral("CKS_NONE"));
    init();
    EXPECT_EQ(ncs.BuildFrame(QStringLiteral("A"), false), Bytes({0x02, 'A', 0x03}));
}

TEST_F(NcsTest, ASentRecordIsDoneWhenTheDeviceAcknowledgesIt)
{
    init();
    rig.peer.answer(FrameA, AckFrame);
    qint32 result = 0;
    EXPECT_TRUE(ncs.Send(QStringLiteral("A"), result));
    EXPECT_EQ(rig.transport.written, QStringList({FrameA}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(ncs.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(NcsTest, AnEnqOfTheDeviceIsAcknowledgedAndARecordHandedUpBeforeItsAck)
{
    init();
    FeedInPieces(ncs, EnqFrame, {});
    EXPECT_EQ(rig.transport.written, QStringList({AckFrame}));
    EXPECT_TRUE(rig.sink.records().isEmpty());

    const QString record = QStringLiteral("T00000012010000101000017001257");
    for (const auto &sizes : SplitTable()) {
        rig.transport.written.clear();
        FeedInPieces(ncs, QStringLiteral("xy") + Framed(record), sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({record}));
        EXPECT_EQ(rig.transport.written, QStringList({AckFrame}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(NcsTest, AWrongCheckIsAnsweredWithNak)
{
    init();
    ncs.Received(Bytes({0x02, 'A', 0x03, '0', '6', '5'}));
    EXPECT_EQ(rig.transport.written, QStringList({NakFrame}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"064\"/Received:\"065\""));
}

TEST_F(NcsTest, AStalledOrOverlongFrameIsDropped)
{
    init();
    ncs.Received(Bytes({0x02, 'A', 'B'}));
    loop.advance(1999);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[2sec.] in Data-$"));
    FeedInPieces(ncs, FrameA, {});
    EXPECT_EQ(rig.sink.records(), QStringList({"A"}));

    setProt("RecMaxLength", QStringLiteral("5"));
    init();
    rig.sink.errors.clear();
    ncs.Received(QChar(0x02) + QStringLiteral("ABCDEFGHIJ"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtNCSClass/ReadChar/")));

    // With no room for a record every one is refused without an ACK.
    setProt("MaxStackCount", QStringLiteral("0"));
    init();
    rig.sink.errors.clear();
    rig.transport.written.clear();
    ncs.Received(FrameA);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Stack);
}

TEST_F(NcsTest, AnUnansweredRecordIsFollowedByEnqsAndANakRepeatsIt)
{
    // An ACK to the ENQ acknowledges the record.
    init();
    rig.peer.answer(EnqFrame, AckFrame);
    qint32 result = 0;
    const qint64 start = now();
    EXPECT_TRUE(ncs.Send(QStringLiteral("A"), result));
    EXPECT_EQ(rig.transport.written, QStringList({FrameA, EnqFrame}));
    EXPECT_GE(now() - start, 5000);

    // A NAK to the ENQ sends the record again.
    init();
    rig.transport.written.clear();
    rig.peer.forget();
    rig.peer.answer(EnqFrame, NakFrame, 10, 1);
    int records = 0;
    rig.transport.onWritten = [&](const QString &bytes) {
        rig.peer.written(bytes);
        if (bytes == FrameA && ++records == 2)
            rig.peer.push(AckFrame, 10);
    };
    EXPECT_TRUE(ncs.Send(QStringLiteral("A"), result));
    EXPECT_EQ(rig.transport.written, QStringList({FrameA, EnqFrame, FrameA}));
}

TEST_F(NcsTest, TheRetriesEndTheSendWithTheirError)
{
    // Four NAKs with three send retries.
    init();
    rig.peer.answer(FrameA, NakFrame);
    qint32 result = 0;
    EXPECT_FALSE(ncs.Send(QStringLiteral("A"), result));
    EXPECT_EQ(rig.transport.written.count(FrameA), 4);
    EXPECT_EQ(descriptions(), QStringList({"NAK retries expired"}));
    EXPECT_TRUE(result & SendNakExpired);

    // Two ENQs per record, no answer at all.
    set("LLC_ENQRetries", QStringLiteral("2"));
    set("LLC_ENQTimeOut", QStringLiteral("1000"));
    set("LLC_SendRetries", QStringLiteral("1"));
    init();
    rig.peer.forget();
    rig.transport.written.clear();
    rig.sink.errors.clear();
    result = 0;
    EXPECT_FALSE(ncs.Send(QStringLiteral("A"), result));
    EXPECT_EQ(rig.transport.written, QStringList({FrameA, EnqFrame, EnqFrame, FrameA, EnqFrame, EnqFrame}));
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
    EXPECT_TRUE(result & SendEnqExpired);
}

// Both retry counts are 16-bit settings and so is their absolute value: a
// count beyond that width fails Init, where a wrapped one would turn 40000
// into an endless count, and so does -32768, whose count has no 16 bits.
TEST_F(NcsTest, ARetryCountBeyondSixteenBitsFailsInit)
{
    expectSettingEdges<ProtNCSClass>({{"LLC_SendRetries", "32767", 0},
                                      {"LLC_SendRetries", "-32767", 0},
                                      {"LLC_SendRetries", "-32768", 16},
                                      {"LLC_SendRetries", "32768", 16},
                                      {"LLC_SendRetries", "40000", 16},
                                      {"LLC_SendRetries", "-32769", 16},
                                      {"LLC_ENQRetries", "32767", 0},
                                      {"LLC_ENQRetries", "-32767", 0},
                                      {"LLC_ENQRetries", "-32768", 16},
                                      {"LLC_ENQRetries", "40000", 16},
                                      {"LLC_ENQRetries", "-32769", 16}},
                                     &ncs);
}

TEST_F(NcsTest, TheReplyTimeOutIsTheAckWindowInWholeSeconds)
{
    for (const auto &[ms, seconds] :
         {std::pair{"1000", 2}, std::pair{"2000", 2}, std::pair{"3000", 4}, std::pair{"5000", 6}}) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(ncs.ReplyTimeOut(), seconds) << ms;
    }
}

} // namespace
