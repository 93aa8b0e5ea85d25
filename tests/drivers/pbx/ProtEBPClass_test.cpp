// The EBP framing against a scripted switch on virtual time: frames both
// ways with the check after or before the ETX, the ENQ bid and its answers,
// the poll of the idle line and its answer window, and the errors.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtEBPClass.h"
#include "monitor/MonLineTags.h"
#include "support/FakeDriverHost.h"

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults EbpDefaults()
{
    return {
        "LLC_EBP",
        {{"CheckSum", "CKS_XOR"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
        {{"EBP_CheckSumPos", "0"}, {"EBP_AnswerENQWithNAK", "0"}, {"LLC_ENQTimeOut", "3000"}, {"LLC_ENQRetries", "4"}}};
}

// 'A' ^ '1' is 0x41 ^ 0x31 = 0x70. With the check after ETX, the ETX is counted in: 0x70 ^ 0x03 =
// 0x73. With the check before ETX it is not, and 0x70 stands. The check is one raw byte, not hex
// digits.
const QString FramePos0 = Bytes({0x02, 'A', '1', 0x03, 0x73});
const QString FramePos1 = Bytes({0x02, 'A', '1', 0x70, 0x03});

class EbpTest : public LayerFixture<ProtEBPClass>
{
protected:
    void SetUp() override { useDefaults(EbpDefaults()); }
    // With a link controller whose link state the poll asks.
    void initWithHost(qint16 linkState)
    {
        // Link state, attachment and "ObjForm" come before Init, from which the layer gets its
        // host. Tests without polling use the plain init() instead.
        host.linkState = linkState;
        rig.attach(&layer);
        rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        ASSERT_TRUE(layer.Init(rig.col));
    }
    // Compares whole written blocks, so an ENQ counts only if it was written by itself.
    int count(const QString &bytes) const { return int(rig.transport.written.count(bytes)); }
    FakeDriverHost host;
    ProtEBPClass &ebp = layer;
};

struct FrameCase
{
    const char *name;
    const char *checkSum;
    const char *position;
    QString frame;
};

// Each case runs the same frame both ways, so a position or check type that sender and receiver
// treat differently shows up.
class EbpFrames : public EbpTest, public ::testing::WithParamInterface<FrameCase>
{};

TEST_P(EbpFrames, SendAfterTheGrantedBidAndReceiveBack)
{
    const FrameCase &c = GetParam();
    setProt("CheckSum", QString::fromLatin1(c.checkSum));
    set("EBP_CheckSumPos", QString::fromLatin1(c.position));
    init();
    // Sending takes two steps: ENQ has to be granted with ACK before the frame goes, and the frame
    // then needs an ACK of its own.
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(c.frame, ACK);
    qint32 result = 0;
    EXPECT_TRUE(ebp.Send(QStringLiteral("A1"), result));
    EXPECT_EQ(rig.transport.written, QStringList({ENQ, c.frame}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());

    for (const auto &sizes : SplitTable()) {
        // The leading "z" is noise outside a frame and is dropped. The list of written blocks is
        // expected to hold just the ACK although the send above wrote two, so this relies on
        // FeedInPieces starting from an empty list.
        FeedInPieces(ebp, QStringLiteral("z") + c.frame, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"A1"}));
        EXPECT_EQ(rig.transport.written, QStringList({ACK}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, EbpFrames,
                         ::testing::Values(FrameCase{"XorAfterEtx", "CKS_XOR", "0", FramePos0},
                                           FrameCase{"XorBeforeEtx", "CKS_XOR", "1", FramePos1},
                                           FrameCase{"NoCheckIgnoresPosition", "N", "1",
                                                     Bytes({0x02, 'A', '1', 0x03})}),
                         [](const auto &info) { return std::string(info.param.name); });

// The check position and the ENQ count are 16-bit: one beyond fails Init,
// and so does a count of -32768, which has no absolute value at that width.
TEST_F(EbpTest, ASettingBeyondItsWidthFailsInit)
{
    // Cut to 16 bits, 4294967297 (2^32 + 1) would become 1, a valid position. The lowest 64-bit
    // number would become 0, which as an ENQ count means bidding without end.
    expectSettingEdges<ProtEBPClass>({{"EBP_CheckSumPos", "32767", 0},
                                      {"EBP_CheckSumPos", "4294967297", 16},
                                      {"LLC_ENQRetries", "-32767", 0},
                                      {"LLC_ENQRetries", "-32768", 16},
                                      {"LLC_ENQRetries", "32768", 16},
                                      {"LLC_ENQRetries", "-9223372036854775808", 16}},
                                     &ebp);
}

// An empty record succeeds without even a bid, so the line is not taken for nothing.
TEST_F(EbpTest, EmptyRecordSendsNothing)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(ebp.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(ebp.ReplyTimeOut(), 3);
}

TEST_F(EbpTest, WrongCheckIsRefusedWithNakAndNotHandedUp)
{
    init();
    ebp.Received(Bytes({0x02, 'A', '1', 0x03, 0x00}));
    EXPECT_EQ(rig.transport.written, QStringList({NAK}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    // The message quotes the check as raw characters: 0x73 is "s", and the received zero byte
    // stands between the quotes as a null character. QChar(0) adds it on its own.
    EXPECT_EQ(rig.sink.errors[0].descr,
              QStringLiteral("Invalid CheckSum Expected:\"s\"/Received:\"") + QChar(0) + QStringLiteral("\""));
}

TEST_F(EbpTest, FrameShorterThanItsCheckIsDroppedWithAMonitorLine)
{
    set("EBP_CheckSumPos", QStringLiteral("1"));
    init();
    // With the check before ETX, a frame needs at least one byte between STX and ETX. This one has
    // none, so it is neither answered nor compared, and the next frame must start clean.
    ebp.Received(Bytes({0x02, 0x03}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_TRUE(rig.sink.errors.empty());
    EXPECT_TRUE(rig.transport.written.isEmpty());
    bool shown = false;
    for (const MonLine &m : rig.sink.mon)
        shown |= m.value.toString().contains(QStringLiteral("frame shorter than its check"));
    EXPECT_TRUE(shown);
    ebp.Received(FramePos1);
    EXPECT_EQ(rig.sink.records(), QStringList({"A1"}));
}

struct EnqAnswer
{
    const char *name;
    const char *answerWithNak;
    // The NAK setting matters only while an own ENQ is out: on an idle line the switch gets its
    // ACK even with "1" set.
    bool bidding;
    QString reply;
};

class EbpEnqAnswer : public EbpTest, public ::testing::WithParamInterface<EnqAnswer>
{};

TEST_P(EbpEnqAnswer, SwitchEnqIsAnswered)
{
    const EnqAnswer &c = GetParam();
    set("EBP_AnswerENQWithNAK", QString::fromLatin1(c.answerWithNak));
    init();
    if (c.bidding) {
        // The switch bids itself while our ENQ is out, then grants ours.
        at(5, [this] { ebp.Received(ENQ); });
        at(20, [this] { ebp.Received(ACK); });
        rig.peer.answer(FramePos0, ACK);
        qint32 result = 0;
        EXPECT_TRUE(ebp.Send(QStringLiteral("A1"), result));
        EXPECT_EQ(rig.transport.written, QStringList({ENQ, c.reply, FramePos0}));
    } else {
        ebp.Received(ENQ);
        EXPECT_EQ(rig.transport.written, QStringList({c.reply}));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, EbpEnqAnswer,
                         ::testing::Values(EnqAnswer{"IdleAck", "1", false, ACK},
                                           EnqAnswer{"BiddingNak", "1", true, NAK},
                                           EnqAnswer{"BiddingAckWhenNotSet", "0", true, ACK}),
                         [](const auto &info) { return std::string(info.param.name); });

struct SendFailure
{
    const char *name;
    // Unlike a count of repeats, this is the total number of tries: "4" gives four ENQs, not five.
    const char *retries;
    QString enqAnswer;   // empty: silent
    QString frameAnswer; // empty: silent
    // Every try at the frame needs a new bid, so four refused frames go with four ENQs. Where the
    // bid itself fails, no frame goes out.
    int frames;
    int enqs;
    QString error;
    // Which step failed cannot be told from the bits: a refused bid and a refused frame both give
    // SendNakExpired with SendOtherError, and silence at either step gives SendEnqExpired. Only
    // the text tells the silent cases apart.
    qint32 result;
};

class EbpSendFailure : public EbpTest, public ::testing::WithParamInterface<SendFailure>
{};

TEST_P(EbpSendFailure, EndsWithItsErrorAndBits)
{
    const SendFailure &c = GetParam();
    set("LLC_ENQRetries", QString::fromLatin1(c.retries));
    init();
    if (!c.enqAnswer.isEmpty())
        rig.peer.answer(ENQ, c.enqAnswer);
    if (!c.frameAnswer.isEmpty())
        rig.peer.answer(FramePos0, c.frameAnswer);
    qint32 result = 0;
    EXPECT_FALSE(ebp.Send(QStringLiteral("A1"), result));
    EXPECT_EQ(count(FramePos0), c.frames);
    EXPECT_EQ(count(ENQ), c.enqs);
    EXPECT_EQ(descriptions(), QStringList({c.error}));
    EXPECT_EQ(result, c.result);
    // Only the silent cases go on here, since the others already have an ENQ answer scripted. The
    // second send must succeed with a full set of tries, not with what the failed one left.
    if (c.enqAnswer.isEmpty()) {
        // The next send starts afresh.
        rig.peer.answer(ENQ, ACK);
        rig.peer.answer(FramePos0, ACK);
        result = 0;
        EXPECT_TRUE(ebp.Send(QStringLiteral("A1"), result));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EbpSendFailure,
    ::testing::Values(
        SendFailure{"SilentSwitch", "4", {}, {}, 0, 4, "ENQ retries expired", SendEnqExpired},
        SendFailure{"TwoRetries", "2", {}, {}, 0, 2, "ENQ retries expired", SendEnqExpired},
        SendFailure{"BidRefused", "3", NAK, {}, 0, 3, "NAK retries expired", SendNakExpired | SendOtherError},
        SendFailure{"NeverAcknowledged", "4", ACK, {}, 4, 4, "Send retries expired", SendEnqExpired},
        SendFailure{"AlwaysRefused", "4", ACK, NAK, 4, 4, "NAK retries expired", SendNakExpired | SendOtherError}),
    [](const auto &info) { return std::string(info.param.name); });

class EbpEndless : public EbpTest, public ::testing::WithParamInterface<const char *>
{};

TEST_P(EbpEndless, BidsLastUntilTheSwitchGrants)
{
    set("LLC_ENQRetries", QString::fromLatin1(GetParam()));
    init();
    // Ten silent bids, then the grant.
    at(10 * 3000 + 100, [this] { ebp.Received(ACK); });
    rig.peer.answer(FramePos0, ACK);
    qint32 result = 0;
    EXPECT_TRUE(ebp.Send(QStringLiteral("A1"), result));
    EXPECT_EQ(count(ENQ), 11);
}

// Zero and a negative count both mean no limit. If "-3" were taken as three tries, the send would
// have failed long before the grant.
INSTANTIATE_TEST_SUITE_P(Cases, EbpEndless, ::testing::Values("0", "-3"));

TEST_F(EbpTest, LongEnqTimeOutLastsWhatItIsSetTo)
{
    set("LLC_ENQTimeOut", QStringLiteral("15000"));
    set("LLC_ENQRetries", QStringLiteral("1"));
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(ebp.Send(QStringLiteral("A1"), result));
    EXPECT_GE(now() - start, 15000);
    EXPECT_EQ(descriptions(), QStringList({"ENQ retries expired"}));
}

TEST_F(EbpTest, IdleLineIsPolledAndTheAnswerWindowHoldsTheSend)
{
    initWithHost(0);
    loop.advance(5000);
    // The poll of an idle line is a bare NAK. It invites the switch to send, so the layer keeps
    // the line free for a while afterwards.
    EXPECT_EQ(rig.transport.written, QStringList({NAK}));
    EXPECT_TRUE(ebp.pollWindowOpen());
    // A send inside the window waits for its end.
    rig.peer.answer(ENQ, ACK);
    rig.peer.answer(FramePos0, ACK);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(ebp.Send(QStringLiteral("A1"), result));
    // The bid has to wait for the rest of the window, nearly two seconds here. An ENQ sent earlier
    // could collide with the record that the poll asked for.
    EXPECT_GE(now() - start, 1900);
    EXPECT_EQ(rig.transport.written, QStringList({NAK, ENQ, FramePos0}));
}

TEST_F(EbpTest, RecordAnsweringThePollClosesTheWindow)
{
    initWithHost(0);
    loop.advance(5000);
    ASSERT_TRUE(ebp.pollWindowOpen());
    // An arriving record is the answer the window was kept open for, so the window closes at once
    // and does not run out its time.
    ebp.Received(FramePos0);
    EXPECT_FALSE(ebp.pollWindowOpen());
    EXPECT_EQ(rig.sink.records(), QStringList({"A1"}));
}

TEST_F(EbpTest, NoPollAtCommOffOrWhileAFrameComesIn)
{
    // At link state -8 no poll goes out in 20 seconds. The state is asked at the time of the poll,
    // so setting it to 0 below is enough without another Init.
    initWithHost(-8);
    loop.advance(20000);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    host.linkState = 0;
    ebp.Received(Bytes({0x02, 'A'}));
    loop.advance(5000);
    // The stalled frame ran out first (500 ms), the poll came after.
    EXPECT_EQ(rig.transport.written, QStringList({NAK}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
}

TEST_F(EbpTest, OverlongFrameIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("3"));
    init();
    // The last byte stands where the check would be, after ETX. Reaching the end of the frame does
    // not save it: the data is over the limit and is dropped with an error.
    ebp.Received(Bytes({0x02, 'A', 'B', 'C', 'D', 'E', 'F', 0x03, 0x00}));
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

TEST_F(EbpTest, OverlongFrameIsShownMaskedOnALinkThatMasks)
{
    // The dropped buffer goes to the monitor as every received record of a
    // link that masks does: for masking.
    rig.col.set(QStringLiteral("MonMask"), 3);
    setProt("RecMaxLength", QStringLiteral("3"));
    init();
    ebp.Received(Bytes({0x02, 'A', 'B', 'C', 'D', 'E', 'F', 0x03, 0x00}));
    const auto shown = std::find_if(rig.sink.mon.cbegin(), rig.sink.mon.cend(),
                                    [](const MonLine &line) { return line.type == MonRecSendRepeat; });
    // The next line dereferences the iterator, so a missing monitor line has to end the test here.
    ASSERT_NE(shown, rig.sink.mon.cend());
    EXPECT_TRUE(shown->value.isArray());
}

TEST_F(EbpTest, SecondSendFromTheWaitIsRefused)
{
    init();
    // Both answers are delayed by 50 ms, so at 20 ms the first send is still waiting for its grant
    // when the second one is tried from inside that wait.
    rig.peer.answer(ENQ, ACK, 50);
    rig.peer.answer(FrameABC, ACK, 50);
    SendWithSecondSendAt(ebp, 20);
}

} // namespace
