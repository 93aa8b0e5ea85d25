// The HCZ framing against a scripted lamp system on virtual time, with the
// settings of the HCZ type unless a test says otherwise: the poll that opens
// each send, the frame and its check digits, the answers to received frames
// and the end of a send that is not acknowledged.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/messaging/ProtHCZClass.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults HczDefaults()
{
    return {"LLC_HCZ",
            {{"CheckSum", "CKS_HCZ"}, {"RecBuffTimeOut", "2000"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_ACKTimeOut", "5000"}, {"HCZ_ENQValidityTimeOut", "25000"}, {"LLC_SendRetries", "3"}}};
}

const QString End = QStringLiteral("\r\n\x03");
const QString STX = Bytes({0x02});
// Room 101, lamp on: the check digits are 255 less the low byte of the
// sum of the five data characters (265), in hexadecimal.
const QString Lamp101 = QStringLiteral("101F1");
const QString Lamp101Frame = STX + Lamp101 + QStringLiteral("F6") + End;
// The accepted reply "0" of the device.
const QString ReplyFrame = STX + QStringLiteral("0CF") + End;

class HczFramingTest : public LayerFixture<ProtHCZClass>
{
protected:
    void SetUp() override { useDefaults(HczDefaults()); }
    void TearDown() override { SetStartStopReqHook({}); }
    ProtHCZClass &hcz = layer;

    bool shownAs(qint32 type, const QString &text) const
    {
        for (const MonLine &m : rig.sink.mon)
            if (m.type == type && m.value.toString() == text)
                return true;
        return false;
    }
    void poll() { hcz.Received(ENQ); }
};

TEST_F(HczFramingTest, TheFrameCarriesTheCheckDigitsOfTheDataAlone)
{
    EXPECT_EQ(ProtHCZClass::Frame(Lamp101, QStringLiteral("F6")), Lamp101Frame);
    init();
    poll();
    rig.peer.answer(Lamp101Frame, ACK);
    qint32 result = 0;
    EXPECT_TRUE(hcz.Send(Lamp101, result));
    EXPECT_EQ(rig.transport.written, QStringList({Lamp101Frame}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
    // The monitor text is framed with the record's own check digits.
    rig.transport.written.clear();
    rig.sink.sent.clear();
    EXPECT_TRUE(hcz.Send(Lamp101, result, QStringLiteral("101F*")));
    ASSERT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_EQ(rig.sink.sent[0].mon, STX + QStringLiteral("101F*F6") + End);
}

TEST_F(HczFramingTest, ARecordWaitsForAPollAndGoesOutAtOnceWhenItComes)
{
    init();
    EXPECT_FALSE(hcz.pollValid());
    rig.peer.answer(Lamp101Frame, ACK);
    at(40000, [&] { poll(); });
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(hcz.Send(Lamp101, result));
    EXPECT_GE(now() - start, 40000);
    EXPECT_LE(now() - start, 40000 + 100);
    EXPECT_EQ(rig.transport.written, QStringList({Lamp101Frame}));
    EXPECT_TRUE(shownAs(MonRecSend, ENQ));
    // Sending does not end the poll: a second record follows without one.
    EXPECT_TRUE(hcz.pollValid());
    EXPECT_TRUE(hcz.Send(Lamp101, result));
    EXPECT_EQ(rig.transport.written.size(), 2);
}

TEST_F(HczFramingTest, ARecordThatFindsNoPollForTwiceTheValidityIsNotDelivered)
{
    set("HCZ_ENQValidityTimeOut", QStringLiteral("30000"));
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(hcz.Send(Lamp101, result));
    EXPECT_GE(now() - start, 60000);
    EXPECT_LE(now() - start, 60100);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(descriptions(), QStringList({QStringLiteral("No poll of the device for 60 s, record not sent: \"101F1\"")}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_ExpEnq}));
    EXPECT_EQ(result, SendEnqExpired);
    // A short validity still waits as long as the line-busy limit.
    set("HCZ_ENQValidityTimeOut", QStringLiteral("1000"));
    init();
    const qint64 again = now();
    result = 0;
    EXPECT_FALSE(hcz.Send(Lamp101, result));
    EXPECT_GE(now() - again, 30000);
    EXPECT_LE(now() - again, 30100);
}

TEST_F(HczFramingTest, APollRunsOutAfterItsValidityAndEveryPollRenewsIt)
{
    init();
    poll();
    loop.advance(20000);
    poll();
    loop.advance(24999);
    EXPECT_TRUE(hcz.pollValid()) << "the second poll counts from its own arrival";
    EXPECT_FALSE(shownAs(MonMessLvl4, QStringLiteral("ENQ validity timeout exceeded")));
    loop.advance(1);
    EXPECT_FALSE(hcz.pollValid());
    EXPECT_TRUE(shownAs(MonMessLvl4, QStringLiteral("ENQ validity timeout exceeded")));
    // A record offered now waits for the next poll.
    bool sent = false;
    at(100, [&] { sent = !rig.transport.written.isEmpty(); });
    at(200, [&] { poll(); });
    rig.peer.answer(Lamp101Frame, ACK);
    qint32 result = 0;
    EXPECT_TRUE(hcz.Send(Lamp101, result));
    EXPECT_FALSE(sent);
}

TEST_F(HczFramingTest, AReceivedFrameIsHandedUpThenAcknowledgedInEverySplit)
{
    init();
    for (const auto &sizes : SplitTable()) {
        poll();
        FeedInPieces(hcz, ReplyFrame, sizes, 5);
        ASSERT_EQ(rig.sink.received.size(), 2u);
        EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("0"));
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_EQ(rig.transport.written, QStringList({ACK}));
        EXPECT_FALSE(hcz.pollValid()) << "a record of the device ends the poll";
    }
    EXPECT_TRUE(shownAs(MonRecSend, ReplyFrame));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(HczFramingTest, AFrameWithAWrongCheckIsAnsweredNakAndNotHandedUp)
{
    init();
    struct Case
    {
        QString frame;
        const char *expected;
        const char *received;
    };
    const Case cases[] = {
        {STX + QStringLiteral("0CE") + End, "CF", "CE"},
        {STX + QStringLiteral("0cf") + End, "CF", "cf"},
        // Too short to hold a check field: whatever stands there is the check.
        {STX + QStringLiteral("C") + End, "FF", "C"},
        {STX + End, "FF", ""},
    };
    for (const Case &c : cases) {
        rig.sink.errors.clear();
        FeedInPieces(hcz, c.frame, {});
        EXPECT_TRUE(rig.sink.records().isEmpty()) << HexOf(c.frame).toStdString();
        EXPECT_EQ(rig.transport.written, QStringList({NAK})) << HexOf(c.frame).toStdString();
        ASSERT_EQ(rig.sink.errors.size(), 1u);
        EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
        EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ProtHCZClass/ReadRec"));
        EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"%1\"/Received:\"%2\"")
                                                .arg(QLatin1String(c.expected), QLatin1String(c.received)));
    }
}

TEST_F(HczFramingTest, AFrameWithoutDataIsAcknowledgedButNotHandedUp)
{
    init();
    FeedInPieces(hcz, STX + QStringLiteral("FF") + End + ReplyFrame, {});
    // Handed up, an empty record would release the controller's queue.
    EXPECT_EQ(rig.sink.records(), QStringList({"0"}));
    ASSERT_EQ(rig.sink.received.size(), 2u);
    EXPECT_EQ(rig.transport.written, QStringList({ACK, ACK}));
    bool dropped = false;
    for (const MonLine &m : rig.sink.mon)
        dropped |= m.type == MonRecSendRepeat;
    EXPECT_TRUE(dropped);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(HczFramingTest, TheFirstEndSequenceEndsTheRecord)
{
    init();
    // "AB" before the first CR LF ETX is the check field of "1".
    FeedInPieces(hcz, STX + QStringLiteral("1AB") + End + QStringLiteral("CE") + End, {});
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_CheckSum}));
    EXPECT_TRUE(rig.sink.errors[0].descr.endsWith(QStringLiteral("/Received:\"AB\"")));
    // What follows outside a frame is line noise, shown and dropped.
    bool noise = false;
    for (const MonLine &m : rig.sink.mon)
        noise |= m.type == MonRecSendRepeat;
    EXPECT_TRUE(noise);
}

TEST_F(HczFramingTest, BareAnswersAndNoiseBetweenRecordsAreShownAndDropped)
{
    init();
    FeedInPieces(hcz, ACK + NAK + QStringLiteral("xy") + ReplyFrame, {});
    EXPECT_EQ(rig.sink.records(), QStringList({"0"}));
    EXPECT_TRUE(shownAs(MonRecSend, ACK));
    EXPECT_TRUE(shownAs(MonRecSend, NAK));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(HczFramingTest, AnUnendedRecordIsDroppedAfterTheReadTimeOut)
{
    init();
    hcz.Received(STX + QStringLiteral("0C"));
    loop.advance(1999);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[2sec.] in Data-$"));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    FeedInPieces(hcz, ReplyFrame, {});
    EXPECT_EQ(rig.sink.records(), QStringList({"0"}));
}

TEST_F(HczFramingTest, ARecordPastItsMaximumLengthIsDroppedAtOnce)
{
    setProt("RecMaxLength", QStringLiteral("5"));
    init();
    // The buffer, STX and end sequence included, is counted without the two
    // check characters: STX and six characters still fit.
    hcz.Received(STX + QStringLiteral("123456"));
    EXPECT_TRUE(rig.sink.errors.empty());
    hcz.Received(QStringLiteral("7"));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtHCZClass/ReadChar/")));
    FeedInPieces(hcz, ReplyFrame, {});
    EXPECT_EQ(rig.sink.records(), QStringList({"0"}));
}

TEST_F(HczFramingTest, ARecordArrivingWhileOneIsHandedUpIsDroppedWithoutAnswer)
{
    init();
    bool fed = false;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        if (lock && !fed) {
            fed = true;
            hcz.Received(ReplyFrame);
        }
        Q_UNUSED(data);
    };
    FeedInPieces(hcz, ReplyFrame, {});
    EXPECT_EQ(rig.sink.records(), QStringList({"0"}));
    EXPECT_EQ(rig.transport.written, QStringList({ACK}));
    ASSERT_EQ(rig.sink.errorNumbers(), QList<qint32>({Prot_Global}));
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
    rig.sink.onRecord = nullptr;
}

TEST_F(HczFramingTest, TheReplyTimeOutIsTheAckWaitPlusAHalfRoundedToEven)
{
    for (const auto &[ms, seconds] :
         {std::pair{"5000", 6}, std::pair{"4000", 4}, std::pair{"1000", 2}, std::pair{"1500", 2}}) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        init();
        EXPECT_EQ(hcz.ReplyTimeOut(), seconds) << ms;
    }
}

struct Failure
{
    const char *name;
    const char *retries;
    QString answer; // empty: silent
    int transmissions;
    const char *error;
    qint32 result;
};

class HczFramingFailure : public HczFramingTest, public ::testing::WithParamInterface<Failure>
{};

TEST_P(HczFramingFailure, EndsWithItsErrorAfterItsTransmissions)
{
    const Failure &c = GetParam();
    set("LLC_SendRetries", QString::fromLatin1(c.retries));
    init();
    poll();
    if (!c.answer.isEmpty())
        rig.peer.answer(QString(), c.answer);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(hcz.Send(Lamp101, result));
    EXPECT_EQ(rig.transport.written.count(Lamp101Frame), c.transmissions);
    if (c.answer.isEmpty()) {
        EXPECT_GE(now() - start, qint64(c.transmissions) * 5000);
    }
    EXPECT_EQ(descriptions(), QStringList({QString::fromLatin1(c.error)}));
    EXPECT_EQ(result, c.result);
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtHCZClass/Send/")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HczFramingFailure,
    ::testing::Values(Failure{"Silent", "3", {}, 4, "ENQ retries expired", SendEnqExpired},
                      Failure{"NegativeRetriesKeepFour", "-1", {}, 5, "ENQ retries expired", SendEnqExpired},
                      Failure{"NoRetries", "0", {}, 1, "ENQ retries expired", SendEnqExpired},
                      Failure{"AlwaysNak", "3", NAK, 4, "NAK retries expired", SendNakExpired | SendOtherError}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

TEST_F(HczFramingTest, ANakIsAnsweredByTheNextTransmissionWithinThePoll)
{
    init();
    poll();
    rig.peer.answer(Lamp101Frame, NAK, 10, 1);
    rig.peer.answer(Lamp101Frame, ACK);
    qint32 result = 0;
    EXPECT_TRUE(hcz.Send(Lamp101, result));
    EXPECT_EQ(rig.transport.written, QStringList({Lamp101Frame, Lamp101Frame}));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(HczFramingTest, ATransportFailureEndsTheAttemptsAfterTheFirst)
{
    init();
    poll();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(hcz.Send(Lamp101, result));
    EXPECT_EQ(rig.sink.sent.size(), 1u);
    EXPECT_EQ(result & (SendCommFailed | SendEnqExpired), SendCommFailed | SendEnqExpired);
    EXPECT_TRUE(descriptions().contains(QStringLiteral("ENQ retries expired")));
}

TEST_F(HczFramingTest, AStopRequestEndsTheWaitForAPollAfterTenSeconds)
{
    init();
    SetStartStopReqHook([] { return 1; });
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(hcz.Send(Lamp101, result));
    EXPECT_GE(now() - start, 10000);
    EXPECT_LE(now() - start, 10100);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(descriptions(), QStringList({QStringLiteral("Error ShutDown while ReceivingData & sending: \"101F1\"")}));
    EXPECT_EQ(result & SendOtherError, SendOtherError);
}

TEST_F(HczFramingTest, AStopRequestDuringTheAckWaitEndsTheSend)
{
    init();
    poll();
    at(1000, [] { SetStartStopReqHook([] { return 1; }); });
    qint32 result = 0;
    EXPECT_FALSE(hcz.Send(Lamp101, result));
    EXPECT_EQ(rig.transport.written.count(Lamp101Frame), 1);
    ASSERT_EQ(descriptions().size(), 1);
    EXPECT_TRUE(descriptions()[0].startsWith(QStringLiteral("Error ShutDown while sending: ")));
    EXPECT_EQ(result & SendOtherError, SendOtherError);
}

TEST_F(HczFramingTest, AnEmptyRecordSendsNothing)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(hcz.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(result, 0);
}

} // namespace
