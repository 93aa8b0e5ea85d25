// The ACOM framing against a scripted switch on virtual time, with the
// settings of the TNA type unless a test says otherwise.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtACOMClass.h"
#include "monitor/MonHooks.h"

using namespace qor;
using namespace qortest;

namespace {

FramingDefaults TnaDefaults()
{
    return {"LLC_ACOM",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_IgnoreChecksum", "N"},
             {"LLC_ACKTimeOut", "5000"},
             {"LLC_SendRetries", "3"},
             {"ACOM_StartupMode", "0"},
             {"ACOM_XOFF_ACK", "0"}}};
}

const QString Record = Bytes({0x02, 'A', 'B', 'C', 0x03});
const QString DC1 = Bytes({0x11}), DC2 = Bytes({0x12}), DC3 = Bytes({0x13});

class AcomTest : public LayerFixture<ProtACOMClass>
{
protected:
    void SetUp() override { useDefaults(TnaDefaults()); }
    bool sendABC(qint32 &result) { return acom.Send(QStringLiteral("ABC"), result); }
    ProtACOMClass &acom = layer;
};

TEST_F(AcomTest, AcknowledgedRecord)
{
    init();
    rig.peer.answer(Record, ACK);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03"}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(acom.state(), ProtACOMClass::AcomIdle);
}

struct Failure
{
    const char *name;
    const char *retries;
    QString answer; // to the record and to every ENQ; empty: silent
    int records;
    int enqs;
    QString error;
    qint32 result;
};

class AcomFailure : public AcomTest, public ::testing::WithParamInterface<Failure>
{};

TEST_P(AcomFailure, EndsWithItsErrorAfterItsTransmissions)
{
    const Failure &c = GetParam();
    set("LLC_SendRetries", QString::fromLatin1(c.retries));
    init();
    if (!c.answer.isEmpty())
        rig.peer.answer(QString(), c.answer);
    qint32 result = 0;
    EXPECT_FALSE(sendABC(result));
    EXPECT_EQ(rig.transport.written.count(Record), c.records);
    EXPECT_EQ(rig.transport.written.count(ENQ), c.enqs);
    EXPECT_EQ(descriptions(), QStringList({c.error}));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(acom.state(), ProtACOMClass::AcomIdle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AcomFailure,
    ::testing::Values(Failure{"Silent", "3", {}, 1, 4, "ENQ retries expired", SendEnqExpired},
                      Failure{"AlwaysNak", "3", NAK, 4, 0, "NAK retries expired", SendNakExpired | SendOtherError},
                      Failure{"NoRetries", "0", {}, 1, 0, "NAK retries expired", SendNakExpired | SendOtherError},
                      Failure{"NegativeRetries", "-1", {}, 0, 0, "ENQ retries expired", SendEnqExpired}),
    [](const ::testing::TestParamInfo<Failure> &info) { return std::string(info.param.name); });

TEST_F(AcomTest, RecordWhoseEnqsRanOutIsFirstAskedFor)
{
    init();
    qint32 result = 0;
    EXPECT_FALSE(sendABC(result));
    EXPECT_EQ(rig.col.value(QStringLiteral("ProtOff_LastRec")).toString(), QStringLiteral("ABC"));
    rig.transport.written.clear();
    rig.sink.errors.clear();
    rig.peer.answer(ENQ, ACK);
    result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(writtenHex(), QStringList({"05"})) << "the switch had taken it";
    EXPECT_FALSE(rig.col.contains(QStringLiteral("ProtOff_LastRec")));
}

TEST_F(AcomTest, AckWindowBeyondTenSecondsIsWaitedInFull)
{
    set("LLC_ACKTimeOut", QStringLiteral("15000"));
    init();
    rig.peer.answer(Record, ACK, 12000);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03"}));
    EXPECT_GE(now(), 12000);
}

TEST_F(AcomTest, AckTimeOutIsRoundedToWholeSeconds)
{
    const std::pair<const char *, int> cases[] = {{"500", 0}, {"1500", 2}, {"2500", 2}, {"10000", 10}};
    init();
    for (const auto &[ms, seconds] : cases) {
        set("LLC_ACKTimeOut", QString::fromLatin1(ms));
        ASSERT_TRUE(acom.Init(rig.col));
        EXPECT_EQ(acom.ReplyTimeOut(), seconds) << ms;
    }
}

TEST_F(AcomTest, ReceivedRecordIsQueuedThenAcknowledgedThenReleased)
{
    init();
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(acom, Record, sizes, 5);
        ASSERT_EQ(rig.sink.received.size(), 2u);
        EXPECT_EQ(rig.sink.received[0].data, QStringLiteral("ABC"));
        EXPECT_TRUE(rig.sink.received[0].lock);
        EXPECT_TRUE(rig.sink.received[1].data.isEmpty());
        EXPECT_FALSE(rig.sink.received[1].lock);
        EXPECT_EQ(writtenHex(), QStringList({"06"}));
    }
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(AcomTest, TwoCharacterCheckIsVerifiedOverStxAndData)
{
    setProt("CheckSum", QStringLiteral("CKS_DTW"));
    init();
    // 0x02 + 'A' + 'B' = 0x85; its negation ends in 7B.
    acom.Received(Bytes({0x02, 'A', 'B', 0x03, '7'}));
    EXPECT_TRUE(rig.sink.records().isEmpty()) << "the check is not complete yet";
    acom.Received(Bytes({'B'}));
    EXPECT_EQ(rig.sink.records(), QStringList({"AB"}));
    rig.transport.written.clear();
    acom.Received(Bytes({0x02, 'A', 'B', 0x03, '0', '0'}));
    EXPECT_EQ(writtenHex(), QStringList({"15"}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    set("LLC_IgnoreChecksum", QStringLiteral("Y"));
    ASSERT_TRUE(acom.Init(rig.col));
    rig.transport.written.clear();
    acom.Received(Bytes({0x02, 'A', 'B', 0x03, '0', '0'}));
    EXPECT_EQ(writtenHex(), QStringList({"06"}));
}

TEST_F(AcomTest, EnqIsAnsweredByState)
{
    init();
    acom.Received(Record);
    acom.Received(ENQ);
    EXPECT_EQ(writtenHex(), QStringList({"06", "15"})) << "idle: NAK, even after a good record";
    rig.transport.written.clear();
    // During a send the last reply (ACK after the good record) is repeated.
    at(100, [this] { acom.Received(ENQ); });
    rig.peer.answer(Record, ACK, 200);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03", "06"}));
}

TEST_F(AcomTest, EnqOrDc2InsideARecordDiscardsIt)
{
    init();
    acom.Received(Bytes({0x02, 'A'}) + ENQ);
    acom.Received(Bytes({0x02, 'B'}) + DC2);
    EXPECT_EQ(writtenHex(), QStringList({"15", "12"}));
    acom.Received(Record);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABC"}));
}

TEST_F(AcomTest, XoffWhileWaitingHoldsUntilXon)
{
    init();
    rig.peer.answer(Record, DC3, 10, 1);
    at(1000, [this] { acom.Received(DC1); });
    rig.peer.answer(Record, ACK, 10);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(rig.transport.written.count(Record), 2);
}

TEST_F(AcomTest, XoffWithEnqModeAsksAtOnce)
{
    set("ACOM_XOFF_ACK", QStringLiteral("1"));
    init();
    rig.peer.answer(Record, DC3, 10, 1);
    rig.peer.answer(ENQ, ACK);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_EQ(writtenHex(), QStringList({"02 41 42 43 03", "05"}));
}

TEST_F(AcomTest, StartupModeTwoWaitsForDc2)
{
    set("ACOM_StartupMode", QStringLiteral("2"));
    init();
    EXPECT_EQ(acom.state(), ProtACOMClass::AcomWaitDc2);
    at(30000, [this] { acom.Received(DC2); });
    rig.peer.answer(Record, ACK);
    qint32 result = 0;
    EXPECT_TRUE(sendABC(result));
    EXPECT_GE(now(), 30000);
    EXPECT_EQ(writtenHex(), QStringList({"12", "02 41 42 43 03"}));
}

TEST_F(AcomTest, StartupWaitEndsAtAStopRequest)
{
    set("ACOM_StartupMode", QStringLiteral("2"));
    init();
    SetStartStopReqHook([] { return 1; });
    qint32 result = 0;
    EXPECT_FALSE(sendABC(result));
    SetStartStopReqHook({});
    EXPECT_GE(now(), 10000);
    EXPECT_TRUE(descriptions().value(0).startsWith(QStringLiteral("Error ShutDown while ReceivingData & sending: ")));
    EXPECT_EQ(result, SendOtherError);
}

TEST_F(AcomTest, OverlongRecordAndPause)
{
    setProt("RecMaxLength", QStringLiteral("3"));
    init();
    acom.Received(Bytes({0x02, 'A', 'B', 'C', 'D'}));
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
    acom.Received(Bytes({0x02, 'A'}));
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 2u);
    EXPECT_EQ(rig.sink.errors[1].descr, QStringLiteral("RecBuffTimeOut[500ms] in Data-$"));
}

// The read-char time-out is a 32-bit setting: one beyond fails Init rather
// than turning into another interval (2^32 + 500 ms into 500 ms).
TEST_F(AcomTest, AReadCharTimeOutBeyondThirtyTwoBitsFailsInit)
{
    expectSettingEdges<ProtACOMClass>({{"RecBuffTimeOut", "2147483647", 0, true},
                                       {"RecBuffTimeOut", "4294967796", 32, true},
                                       {"RecBuffTimeOut", "-2147483649", 32, true}},
                                      &acom);
}

} // namespace
