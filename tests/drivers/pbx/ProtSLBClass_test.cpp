// The SLB framing against a scripted Bytec box on virtual time: the answers
// to the box's records and resynchronisations, the repeats of a record sent,
// the resynchronisation when they run out, and the bound on a send towards
// a silent box.
#include "layers/FramingTestSupport.h"

#include "core/Checksum.h"
#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtSLBClass.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "support/FakeDriverHost.h"

using namespace qor;
using namespace qortest;

namespace {

// Checks are ignored by default, so a test about a wrong check has to set LLC_IgnoreChecksum to N
// first. Three retries mean up to four transmissions of a record, each waiting 3000 ms.
FramingDefaults SlbDefaults()
{
    return {"LLC_SLB",
            {{"CheckSum", "CKS_DTW"},
             {"RecBuffTimeOut", "500"},
             {"RecMaxLength", "64000"},
             {"MaxStackCount", "32"},
             {"ReInit_On_ExpEnq", "N"}},
            {{"LLC_IgnoreChecksum", "Y"}, {"LLC_TimeOutWaitingForACK", "3000"}, {"LLC_SendRetries", "3"}}};
}

// STX, the body, its DTW check and ETX.
QString Frame(const QString &body)
{
    return QChar(0x02) + body + CalcChecksum(QStringLiteral("CKS_DTW"), body, 2) + QChar(0x03);
}

// A body begins with a two-digit number and a two-digit operation code. An answer carries the code
// plus one and a final digit, 0 to accept or 1 to refuse: 00 is answered by 01, a record 0120 by
// 01210, a refused 0570 by 05711.
const QString Resync = Frame(QStringLiteral("00000"));
const QString ResyncAnswer = Frame(QStringLiteral("00010"));

class SlbTest : public LayerFixture<ProtSLBClass>
{
protected:
    void SetUp() override { useDefaults(SlbDefaults()); }
    // Init, then the box's own resynchronisation, which the framing answers.
    void initSynced()
    {
        // Init leaves the framing in SlbResync, where no record is sent. The box's
        // resynchronisation brings it to SlbIdle with 1 as the next number expected; the answer it
        // drew is then cleared so that tests count only their own frames.
        init();
        slb.Received(Frame(QStringLiteral("00000")));
        ASSERT_EQ(slb.sendState(), ProtSLBClass::SlbIdle);
        rig.transport.written.clear();
    }
    // Compares whole frames, number and check included, so the same record under another number is
    // counted apart.
    int count(const QString &frame) const { return int(rig.transport.written.count(frame)); }
    bool shown(qint32 type, const QString &text) const
    {
        for (const MonLine &m : rig.sink.mon)
            if (m.type == type && m.value.toString() == text)
                return true;
        return false;
    }
    ProtSLBClass &slb = layer;
};

TEST_F(SlbTest, TheBoxsResyncIsAnsweredAndRestartsItsNumbering)
{
    init();
    EXPECT_EQ(slb.sendState(), ProtSLBClass::SlbResync);
    slb.Received(Frame(QStringLiteral("00000")));
    EXPECT_EQ(rig.transport.written, QStringList({ResyncAnswer}));
    EXPECT_EQ(slb.sendState(), ProtSLBClass::SlbIdle);
    EXPECT_EQ(slb.expectedSeq(), 1);
    // The expected number moves from 1 to 2 and not to 6: it is not derived from the 05 received.
    slb.Received(Frame(QStringLiteral("05000")));
    EXPECT_EQ(slb.expectedSeq(), 2);
    EXPECT_EQ(slb.ReplyTimeOut(), 3);
    // Frame takes its check from CalcChecksum, so this one frame is spelled out to pin the value
    // itself: 41 and 42 hex add up to 83, and 7D fills that up to 100.
    EXPECT_EQ(Frame(QStringLiteral("AB")), QString(QChar(0x02)) + QStringLiteral("AB7D") + QChar(0x03));
}

TEST_F(SlbTest, DataRecordsAreHandedUpHeldAndAnsweredInOrder)
{
    initSynced();
    const QString record = Frame(QStringLiteral("0120ST     101 PR"));
    for (const auto &sizes : SplitTable()) {
        // Every split sends the record under 01. Without a new start the second pass would find 2
        // expected and treat the record as a repeat.
        initSynced();
        FeedInPieces(slb, QStringLiteral("x") + record, sizes, 5);
        ASSERT_EQ(rig.sink.received.size(), 2u);
        // Only the number is taken off; the operation code 20 stays in front of the record. The x
        // ahead of STX is dropped.
        EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("20ST     101 PR"));
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_EQ(rig.transport.written, QStringList({Frame(QStringLiteral("01210"))}));
        EXPECT_EQ(slb.expectedSeq(), 2);
    }
    // The same record again is a repeat: answered, not handed up.
    FeedInPieces(slb, record, {});
    EXPECT_TRUE(rig.sink.received.empty());
    // The repeat gets the same accepting answer as the first time, and the expected number stays
    // at 2.
    EXPECT_EQ(rig.transport.written, QStringList({Frame(QStringLiteral("01210"))}));
    EXPECT_TRUE(shown(MonErrMsg, QStringLiteral("Duplicate record received")));
    // A number out of turn is refused.
    FeedInPieces(slb, Frame(QStringLiteral("0570IS VC 101 1 ")), {});
    EXPECT_TRUE(rig.sink.received.empty());
    EXPECT_EQ(rig.transport.written, QStringList({Frame(QStringLiteral("05711"))}));
    EXPECT_TRUE(shown(MonErrMsg, QStringLiteral("Invalid Record Counter, recv.:5, exp.:2, next:1")));
    // Both the repeat and the refused number appear on the monitor only; neither is raised as an
    // error.
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(SlbTest, NumbersWrapFrom99To1)
{
    initSynced();
    for (int seq = 1; seq <= 99; ++seq)
        slb.Received(Frame(QStringLiteral("%1100").arg(seq, 2, 10, QChar(u'0'))));
    // Ninety-nine steps from 1 lead back to 1 only if the count leaves out 0; with 0 included it
    // would end there.
    EXPECT_EQ(slb.expectedSeq(), 1);
    EXPECT_EQ(rig.sink.errors.size(), 0u);
}

TEST_F(SlbTest, BadFramesAreReported)
{
    set("LLC_IgnoreChecksum", QStringLiteral("N"));
    initSynced();
    // The check 00 does not match the body 0320XX, and checks are compared in this test.
    slb.Received(QChar(0x02) + QStringLiteral("0320XX00") + QChar(0x03));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_TRUE(rig.sink.errors[0].descr.startsWith(QStringLiteral("Invalid CheckSum Expected:")));
    // Idle: a negative answer under the number before the received one.
    EXPECT_EQ(rig.transport.written, QStringList({Frame(QStringLiteral("02211"))}));

    slb.Received(Frame(QStringLiteral("01XY")));
    EXPECT_EQ(rig.sink.errors.back().descr, QStringLiteral("Invalid OP-Code: \"XY\""));
    EXPECT_EQ(rig.sink.errors.back().source, QStringLiteral("ProtSLBClass/ReadRec"));

    // No ETX follows, so the 500 ms between characters run out and the started frame is given up.
    slb.Received(QChar(0x02) + QStringLiteral("0120"));
    loop.advance(600);
    EXPECT_EQ(rig.sink.errors.back().descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
    rig.sink.received.clear();
    // The number 01 is still free: neither the frame with the unknown code nor the unfinished one
    // has used it up, otherwise this record would be taken for a repeat.
    slb.Received(Frame(QStringLiteral("0120ST")));
    EXPECT_EQ(rig.sink.records(), QStringList({"20ST"}));
}

TEST_F(SlbTest, ASentRecordWaitsForItsAnswer)
{
    initSynced();
    // The first two characters of the text sent are its operation code, so 60 waits for 61 and 70
    // for 71. The second answer is scripted for number 02, which shows that the first accepted
    // record moved the count on.
    rig.peer.answer(Frame(QStringLiteral("0160SE ST   101 PR")), Frame(QStringLiteral("01610")), 200);
    rig.peer.answer(Frame(QStringLiteral("0270SE WA   101 TI 0630")), Frame(QStringLiteral("02710")), 200);
    qint32 result = 0;
    EXPECT_TRUE(slb.Send(QStringLiteral("60SE ST   101 PR"), result));
    EXPECT_GE(now(), 200);
    EXPECT_TRUE(slb.Send(QStringLiteral("70SE WA   101 TI 0630"), result));
    EXPECT_EQ(rig.transport.written.size(), 2);
    EXPECT_EQ(result, 0);
    // An empty text returns true at once and takes neither a frame nor a number.
    EXPECT_TRUE(slb.Send(QString(), result));
    EXPECT_EQ(rig.transport.written.size(), 2);
}

TEST_F(SlbTest, ASilentBoxEndsTheSendAfterItsRetriesAndResyncs)
{
    initSynced();
    const QString record = Frame(QStringLiteral("0160SE ST   101 PR"));
    qint32 result = 0;
    EXPECT_FALSE(slb.Send(QStringLiteral("60SE ST   101 PR"), result));
    // Four transmissions and three resynchronisations, 3 s each.
    EXPECT_EQ(count(record), 4);
    EXPECT_EQ(count(Resync), 3);
    // Four records and three resynchronisations make seven waits of 3 s, 21 s in all, with one
    // second to spare.
    EXPECT_LE(now(), 7 * 3000 + 1000);
    EXPECT_EQ(result & 4, 4);
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_EQ(rig.sink.errors.back().number, Prot_ExpEnq);
    EXPECT_EQ(rig.sink.errors.back().descr, QStringLiteral("Send retries expired"));
    EXPECT_EQ(rig.sink.errors.back().source, QStringLiteral("ProtSLBClass/Send/LLC_SLB/"));
    // Even after giving up, the framing returns to idle, so the next Send is not blocked.
    EXPECT_EQ(slb.sendState(), ProtSLBClass::SlbIdle);
}

TEST_F(SlbTest, WithReInitOnExpEnqTheRecordIsGivenUpWithoutResync)
{
    setProt("ReInit_On_ExpEnq", QStringLiteral("Y"));
    initSynced();
    // Every frame is refused here after 10 ms. A refusal uses up a transmission just as silence
    // does, so the record still goes out four times.
    rig.peer.answer(QString(), Frame(QStringLiteral("01611")), 10);
    qint32 result = 0;
    EXPECT_FALSE(slb.Send(QStringLiteral("60SE ST   101 PR"), result));
    EXPECT_EQ(count(Frame(QStringLiteral("0160SE ST   101 PR"))), 4);
    EXPECT_EQ(count(Resync), 0);
    EXPECT_EQ(rig.sink.errors.back().descr, QStringLiteral("Send retries expired"));
    EXPECT_EQ(result & 4, 4);
}

TEST_F(SlbTest, AnAnsweredResyncRepeatsTheRecordUnderNumberOne)
{
    FakeDriverHost host;
    host.linkState = 0;
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    init();
    // The link starts with the framing's own resynchronisation every 5 s.
    rig.peer.answer(Resync, ResyncAnswer, 10, 1);
    // One interval of 5 s has passed, so one resynchronisation went out. Its answer makes the link
    // idle, and the next 10 s must bring no further one.
    loop.advance(5100);
    EXPECT_EQ(count(Resync), 1);
    ASSERT_EQ(slb.sendState(), ProtSLBClass::SlbIdle);
    loop.advance(10000);
    EXPECT_EQ(count(Resync), 1);

    // The record is not answered; the resync after its repeats is, and the
    // record then goes again under number 01.
    rig.peer.answer(Frame(QStringLiteral("0120ST")), Frame(QStringLiteral("01210")), 10, 1);
    qint32 result = 0;
    EXPECT_TRUE(slb.Send(QStringLiteral("20ST"), result));
    rig.transport.written.clear();
    rig.peer.answer(Resync, ResyncAnswer, 10, 1);
    // Only 0160X is answered. Under 02 the record stays unanswered through all four transmissions;
    // the answered resynchronisation then restarts the numbering and the record succeeds as the
    // last frame written.
    rig.peer.answer(Frame(QStringLiteral("0160X")), Frame(QStringLiteral("01610")), 10, 1);
    EXPECT_TRUE(slb.Send(QStringLiteral("60X"), result));
    EXPECT_EQ(count(Frame(QStringLiteral("0260X"))), 4);
    EXPECT_EQ(count(Resync), 1);
    EXPECT_EQ(rig.transport.written.last(), Frame(QStringLiteral("0160X")));
}

TEST_F(SlbTest, ASendBeforeTheLinkIsSynchronisedIsBounded)
{
    init();
    qint32 result = 0;
    // No resynchronisation has arrived, so the record never reaches the line; Send gives up after
    // at most four waits of 3 s.
    EXPECT_FALSE(slb.Send(QStringLiteral("60X"), result));
    EXPECT_EQ(result & 4, 4);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_LE(now(), 4 * 3000 + 1000);
}

TEST_F(SlbTest, AStopRequestEndsTheRepeats)
{
    initSynced();
    // The record goes out at 0 and again at about 3 s. The stop request at 4 s falls into the
    // second wait, so no third transmission follows.
    at(4000, [] { SetStartStopReqHook([] { return 1; }); });
    qint32 result = 0;
    EXPECT_FALSE(slb.Send(QStringLiteral("60X"), result));
    // The hook is set through a free function and outlives the fixture; left in place it would end
    // the sends of later tests too.
    SetStartStopReqHook({});
    EXPECT_EQ(count(Frame(QStringLiteral("0160X"))), 2);
    EXPECT_LT(now(), 7000);
    EXPECT_EQ(slb.sendState(), ProtSLBClass::SlbIdle);
}

TEST_F(SlbTest, TheAnswerTimeOutIsInWholeSeconds)
{
    // Halves go to the even second: 2.5 gives 2, 3.5 gives 4 and 0.5 gives 0.
    const std::pair<const char *, int> cases[] = {{"2500", 2}, {"3000", 3}, {"3500", 4}, {"500", 0}};
    for (const auto &[ms, seconds] : cases) {
        set("LLC_TimeOutWaitingForACK", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(slb.ReplyTimeOut(), seconds) << ms;
    }
}

// The answer wait is converted in Init to the 16-bit seconds that
// ReplyTimeOut answers: a wait beyond that width fails Init, naming this
// framing's own setting, before the link starts.
TEST_F(SlbTest, AnAnswerWaitBeyondSixteenBitsFailsInitNamingItsSetting)
{
    const struct
    {
        const char *ms;
        int seconds;          // when Init goes through
        const char *overflow; // else the overflow's text
    } cases[] = {
        {"32767499", 32767, nullptr},
        {"32767500", 0, "Overflow: LLC_TimeOutWaitingForACK gives a reply time-out beyond 32767 seconds"},
        {"2147483647", 0, "Overflow: LLC_TimeOutWaitingForACK gives a reply time-out beyond 32767 seconds"},
        {"2147483648", 0, "Overflow: LLC_TimeOutWaitingForACK is beyond the 32-bit range"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.ms);
        set("LLC_TimeOutWaitingForACK", QString::fromLatin1(c.ms));
        // Each row gets a new object, so a failed Init leaves nothing behind for the next row.
        ProtSLBClass fresh;
        rig.attach(&fresh);
        const std::optional<RaisedError> failure = InitFailure(fresh, rig.col);
        if (!c.overflow) {
            ASSERT_FALSE(failure);
            EXPECT_EQ(fresh.ReplyTimeOut(), c.seconds);
            continue;
        }
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->number(), System_Overflow);
        EXPECT_EQ(failure->description(), QString::fromLatin1(c.overflow));
    }
    // The objects of the loop are gone by now, so the rig is pointed back at the fixture's own
    // layer.
    rig.attach(&slb);
}

// The send count is a 16-bit number: one beyond that width fails Init; text
// that is no number keeps the count of 5.
TEST_F(SlbTest, ASendCountBeyondSixteenBitsFailsInit)
{
    // The last number of a row is 0 where Init goes through and 16 where it fails. Both ends of
    // the 16-bit range are accepted, the negative one included.
    expectSettingEdges<ProtSLBClass>({{"LLC_SendRetries", "32767", 0},
                                      {"LLC_SendRetries", "-32768", 0},
                                      {"LLC_SendRetries", "x", 0},
                                      {"LLC_SendRetries", "32768", 16},
                                      {"LLC_SendRetries", "9223372036854775807", 16}},
                                     &slb);
}

} // namespace
