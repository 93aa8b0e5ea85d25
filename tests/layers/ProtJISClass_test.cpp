// The JIS framing against a scripted switch on virtual time, with the
// settings of the N2S type unless a test says otherwise.
#include "monitor/MonLineTags.h"
#include "FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "layers/ProtJISClass.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"

using namespace qor;
using namespace qortest;

namespace {

// The N2S bid, and "ABC" as the N2S switch frames it.
const QString Bid = Bytes({'0', ' ', 0x05});
const QString N2sABC = Bytes({0x02, '0', ' ', 0x0F, 'A', 'B', 'C', 0x03, 0x5C});

class JisTest : public LayerFixture<ProtJISClass>
{
protected:
    void SetUp() override { useDefaults(JisN2sDefaults()); }
    ProtJISClass &jis = layer;
};

TEST_F(JisTest, N2sSendBidsSendsTheFramedRecordAndClosesWithEot)
{
    init();
    rig.peer.answer(Bid, ACK);
    rig.peer.answer(N2sABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(jis.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"30 20 05", "02 30 20 0F 41 42 43 03 5C", "04"}));
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(JisTest, EmptyRecordPutsNothingOnTheLine)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(jis.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(JisTest, WithoutCheckTheFrameEndsWithEtxAndRecordsEndThere)
{
    setProt("CheckSum", QStringLiteral("N"));
    init();
    EXPECT_EQ(HexOf(jis.BuildRecord(QStringLiteral("ABC"), false)), QStringLiteral("02 30 20 0F 41 42 43 03"));
    jis.Received(Bytes({0x02, '0', ' ', 0x0F, 'X', 0x03}) + EOT);
    EXPECT_EQ(rig.sink.records(), QStringList({"X"}));
}

struct FailedSend
{
    const char *name;
    const char *enqRetries;
    QString bidAnswer;   // empty: the switch stays silent
    QString frameAnswer; // empty: silent
    int bidsPerAttempt;
    int attempts;
    QString error;
    qint32 result;
};

class JisFailedSend : public JisTest, public ::testing::WithParamInterface<FailedSend>
{};

TEST_P(JisFailedSend, EndsWithItsErrorAndResultBits)
{
    const FailedSend &c = GetParam();
    set("LLC_ENQRetries", QString::fromLatin1(c.enqRetries));
    init();
    if (!c.bidAnswer.isEmpty())
        rig.peer.answer(Bid, c.bidAnswer);
    if (!c.frameAnswer.isEmpty())
        rig.peer.answer(N2sABC, c.frameAnswer);
    qint32 result = 0;
    EXPECT_FALSE(jis.Send(QStringLiteral("ABC"), result));
    QStringList expected;
    for (int a = 0; a < c.attempts; ++a) {
        expected << QStringList(c.bidsPerAttempt, QStringLiteral("30 20 05"));
        if (c.bidAnswer == ACK) // a granted bid lets the record out
            expected << HexOf(N2sABC);
    }
    EXPECT_EQ(writtenHex(), expected);
    EXPECT_EQ(descriptions(), QStringList({c.error}));
    EXPECT_EQ(result, c.result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JisFailedSend,
    ::testing::Values(
        FailedSend{"SilentSwitch", "5", {}, {}, 5, 1, "ENQ retries expired", SendEnqExpired},
        FailedSend{"BidsRefused", "2", NAK, {}, 2, 1, "NAK retries expired", SendNakExpired | SendOtherError},
        FailedSend{"RecordRefused", "60", ACK, NAK, 1, 4, "NAK retries expired", SendNakExpired | SendOtherError},
        FailedSend{"RecordNeverAnswered", "60", ACK, {}, 1, 4, "Send retries expired", SendEnqExpired}),
    [](const ::testing::TestParamInfo<FailedSend> &info) { return std::string(info.param.name); });

TEST_F(JisTest, EnqWindowLongerThanTenSecondsIsWaitedInFull)
{
    set("LLC_ENQTimeOut", QStringLiteral("15000"));
    init();
    rig.peer.answer(Bid, ACK, 12000);
    rig.peer.answer(N2sABC, ACK);
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_TRUE(jis.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({"30 20 05", "02 30 20 0F 41 42 43 03 5C", "04"}));
    EXPECT_GE(now() - start, 12000);
}

TEST_F(JisTest, SilentSwitchCostsTheWholeWindowOfEveryBid)
{
    set("LLC_ENQTimeOut", QStringLiteral("20000"));
    set("LLC_ENQRetries", QStringLiteral("2"));
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(jis.Send(QStringLiteral("ABC"), result));
    EXPECT_NEAR(double(now() - start), 40000.0, 200.0);
}

TEST_F(JisTest, DleColonGrantsTheBidOnlyWhileBidding)
{
    init();
    rig.peer.answer(Bid, Bytes({0x10, ':'}));
    rig.peer.answer(N2sABC, ACK);
    qint32 result = 0;
    EXPECT_TRUE(jis.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex().size(), 3);
}

TEST_F(JisTest, RecordIsHandedUpAtEotInEverySplit)
{
    init();
    const QString line = N2sABC + EOT;
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(jis, line, sizes, 5);
        EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
        EXPECT_EQ(writtenHex(), QStringList({"06"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(JisTest, TwoRecordsWithoutEotLeaveOnlyTheSecond)
{
    init();
    jis.Received(N2sABC);
    EXPECT_TRUE(rig.sink.records().isEmpty());
    jis.Received(Bytes({0x02, '0', ' ', 0x0F, 'X', 0x03, 0x1F ^ 'X' ^ 0x03}));
    jis.Received(EOT);
    EXPECT_EQ(rig.sink.records(), QStringList({"X"}));
}

TEST_F(JisTest, WrongCheckIsRefusedWithNakAndNothingHandedUp)
{
    init();
    QString bad = N2sABC;
    bad.back() = QChar(0x5D);
    jis.Received(bad + EOT);
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_TRUE(rig.sink.errors[0].descr.startsWith(QStringLiteral("Invalid CheckSum Expected:")));
}

TEST_F(JisTest, LoneEnqRepeatsTheLastAnswer)
{
    init();
    jis.Received(ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    jis.Received(N2sABC);
    jis.Received(ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"15", "06", "06"}));
}

TEST_F(JisTest, BidIsGrantedOnlyAtTheEndOfADelivery)
{
    init();
    jis.Received(Bid);
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
    rig.transport.written.clear();
    jis.Received(Bid + QStringLiteral("x"));
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(JisTest, GrantOfABidFadesBackToNak)
{
    init();
    jis.Received(Bid);
    loop.advance(6000);
    jis.Received(ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"06", "15"}));
}

TEST_F(JisTest, TrailingEnqDiscardsThePartialRecord)
{
    init();
    jis.Received(Bytes({0x02, '0', ' ', 0x0F, 'A'}) + ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    jis.Received(N2sABC + EOT);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(JisTest, TrailingEnqTestOffReadsCharacterByCharacter)
{
    set("JIS_CheckForTrailingENQs", QStringLiteral("N"));
    init();
    jis.Received(QStringLiteral("zz") + ENQ);
    // The noise is dropped, the ENQ answered with the last answer.
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
}

TEST_F(JisTest, HeaderRemovalModes)
{
    struct Mode
    {
        const char *mode;
        const char *header;
        QString frame;
        QString data;
    };
    const std::vector<Mode> cases = {
        {"0", "48;32;15", N2sABC, "ABC"},
        {"1", "48;32;15;76", Bytes({0x02, '0', ' ', 0x0F, 'L', 'A', 0x03, 0x30 ^ 0x20 ^ 0x0F ^ 'L' ^ 'A' ^ 0x03}),
         Bytes({0x0F, 'L', 'A'})},
        {"2", "48;32;15", N2sABC, Bytes({'0', ' ', 0x0F, 'A', 'B', 'C'})},
        // Beyond 32 bits the mode is no 1 or 2, whatever its low bits: the
        // configured header goes.
        {"4294967297", "48;32;15", N2sABC, "ABC"},
        {"4294967298", "48;32;15", N2sABC, "ABC"},
    };
    init();
    for (const Mode &c : cases) {
        SCOPED_TRACE(c.mode);
        set("JIS_IncomingRecord_RemoveHeader", QString::fromLatin1(c.mode));
        set("JIS_Record_Header", QString::fromLatin1(c.header));
        ASSERT_TRUE(jis.Init(rig.col));
        rig.sink.received.clear();
        jis.Received(c.frame + EOT);
        EXPECT_EQ(rig.sink.records(), QStringList({c.data}));
    }
}

TEST_F(JisTest, PauseInsideARecordIsATimeOutCappedAt65535Ms)
{
    setProt("RecBuffTimeOut", QStringLiteral("70000"));
    init();
    jis.Received(Bytes({0x02, '0'}));
    loop.advance(65000);
    EXPECT_TRUE(rig.sink.errors.empty());
    loop.advance(1000);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("RecBuffTimeOut[65535ms] in Data-$"));
}

TEST_F(JisTest, OverlongRecordIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("5"));
    init();
    jis.Received(Bytes({0x02, '0', ' ', 0x0F, 'A', 'B', 'C'}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
}

TEST_F(JisTest, RviIsAnsweredWithEotOnlyWhenSet)
{
    init();
    jis.Received(Bytes({0x10, '<'}));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    set("JIS_AnswerRVIWithEOT", QStringLiteral("Y"));
    ASSERT_TRUE(jis.Init(rig.col));
    jis.Received(Bytes({0x10, '<'}));
    EXPECT_EQ(writtenHex(), QStringList({"04"}));
}

// Zero, or a count below it however far, bids without end: the bids to a
// silent switch stop only at the stop request, one every ENQ window.
struct EndlessCount
{
    const char *name;
    const char *enqRetries;
};

class JisEndlessBids : public JisTest, public ::testing::WithParamInterface<EndlessCount>
{};

TEST_P(JisEndlessBids, StopAtAStopRequest)
{
    set("LLC_ENQRetries", QString::fromLatin1(GetParam().enqRetries));
    init();
    qint32 stop = 0;
    SetStartStopReqHook([&] { return stop; });
    at(60000, [&] { stop = 2; });
    qint32 result = 0;
    EXPECT_FALSE(jis.Send(QStringLiteral("ABC"), result));
    SetStartStopReqHook({});
    EXPECT_EQ(rig.transport.written.size(), 12);
    EXPECT_TRUE(descriptions().value(0).startsWith(QStringLiteral("Error ShutDown while sending: ")));
    EXPECT_EQ(result, SendOtherError);
}

INSTANTIATE_TEST_SUITE_P(
    Counts, JisEndlessBids,
    ::testing::Values(EndlessCount{"Zero", "0"}, EndlessCount{"MinusOne", "-1"},
                      EndlessCount{"SixteenBitLowest", "-32768"}, EndlessCount{"BelowSixteenBits", "-32769"},
                      EndlessCount{"MinusFortyThousand", "-40000"}, EndlessCount{"BeyondThirtyTwoBits", "-1e10"},
                      EndlessCount{"BelowSixtyFourBits", "-9223372036854775809"}, EndlessCount{"FarBelow", "-1e30"}),
    [](const ::testing::TestParamInfo<EndlessCount> &info) { return std::string(info.param.name); });

} // namespace

namespace {

// The ENQ count is a 16-bit setting: beyond it Init fails with the overflow
// error instead of taking the largest count. Below zero there is no count
// (the bids are endless), so no width to leave.
TEST_F(JisTest, AnEnqCountBeyondSixteenBitsFailsInit)
{
    expectSettingEdges<ProtJISClass>({{"LLC_ENQRetries", "32767", 0},
                                      {"LLC_ENQRetries", "-32768", 0},
                                      {"LLC_ENQRetries", "-32769", 0},
                                      {"LLC_ENQRetries", "32768", 16},
                                      {"LLC_ENQRetries", "40000", 16},
                                      {"LLC_ENQRetries", "1e10", 16}},
                                     &jis);
}

TEST_F(JisTest, AnswerSentFromTheHandOverGetsItsAcknowledgement)
{
    init();
    const QString frameXYZ = Bytes({0x02, '0', ' ', 0x0F, 'X', 'Y', 'Z', 0x03, 0x1F ^ 'X' ^ 'Y' ^ 'Z' ^ 0x03});
    rig.peer.answer(Bid, ACK);
    rig.peer.answer(frameXYZ, ACK);
    bool answered = false;
    rig.sink.onRecord = [&](const QString &record, bool) {
        if (record == QLatin1String("ABC")) {
            qint32 result = 0;
            answered = jis.Send(QStringLiteral("XYZ"), result);
        }
    };
    jis.Received(N2sABC + EOT);
    EXPECT_TRUE(answered);
    EXPECT_EQ(writtenHex(), QStringList({"06", "30 20 05", HexOf(frameXYZ), "04"}));
    rig.sink.onRecord = {};
}

} // namespace
