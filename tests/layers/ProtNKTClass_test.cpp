// The NKT framing against a scripted device on virtual time: byte tables of
// what comes in and goes out, the handshakes of a send, the polling ENQ,
// and windows longer than ten seconds.
#include "FramingTestSupport.h"

#include "layers/ProtNKTClass.h"
#include "layers/SendResult.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "support/FakeDriverHost.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

// "ABC" in the NKT frame without a block check.
const QString Plain = Bytes({0x02, 'A', 'B', 'C', 0x03});

class NktTest : public LayerFixture<ProtNKTClass>
{
protected:
    void SetUp() override
    {
        useDefaults(NktDefaults());
        rig.transport.onWritten = [this](const QString &bytes) {
            writeTimes.push_back(now());
            rig.peer.written(bytes);
        };
    }
    // Milliseconds between the writes.
    std::vector<qint64> gaps() const
    {
        std::vector<qint64> out;
        for (size_t i = 1; i < writeTimes.size(); ++i)
            out.push_back(writeTimes[i] - writeTimes[i - 1]);
        return out;
    }
    ProtNKTClass &nkt = layer;
    std::vector<qint64> writeTimes;
};

struct ReceiveCase
{
    const char *what;
    const char *checkSum;
    const char *ignore;
    QString line;
    QStringList records;
    QStringList written; // hex
    QList<qint32> errors;
};

// The ACK time-out is held in whole 16-bit seconds, halves to the even one;
// one beyond that width fails Init with the overflow error.
TEST_F(NktTest, TheReplyTimeOutIsSixteenBitSecondsOrInitFails)
{
    for (auto [ms, seconds] : std::vector<std::pair<const char *, int>>{
             {"2500", 2}, {"3500", 4}, {"32767499", 32767}, {"-5000", -5}, {"32767500", -1}, {"99999999999", -1}}) {
        set("LLC_ACKTimeOut", QLatin1String(ms));
        ProtNKTClass fresh;
        rig.attach(&fresh);
        if (seconds != -1) {
            ASSERT_TRUE(fresh.Init(rig.col)) << ms;
            EXPECT_EQ(fresh.ReplyTimeOut(), seconds) << ms;
            continue;
        }
        const std::optional<RaisedError> failure = InitFailure(fresh, rig.col);
        ASSERT_TRUE(failure) << ms;
        EXPECT_EQ(failure->number(), System_Overflow) << ms;
    }
    rig.attach(&nkt);
}

TEST_F(NktTest, RecordsFromTheLineInEverySplit)
{
    const ReceiveCase cases[] = {
        {"plain", "CKS_NONE", "N", Plain, {"ABC"}, {"06"}, {}},
        {"with check", "CKS_XOR", "N", FrameABC, {"ABC"}, {"06"}, {}},
        {"check that is ETX", "CKS_XOR", "N", Bytes({0x02, 'A', 'A', 0x03, 0x03}), {"AA"}, {"06"}, {}},
        {"bad check: no answer", "CKS_XOR", "N", Bytes({0x02, 'A', 'B', 'C', 0x03, 0x44}), {}, {}, {Prot_CheckSum}},
        {"bad check ignored", "CKS_XOR", "Y", Bytes({0x02, 'A', 'B', 'C', 0x03, 0x44}), {"ABC"}, {"06"}, {}},
        {"ENQ answered", "CKS_NONE", "N", ENQ, {}, {"06"}, {}},
        {"ENQ inside a record is data",
         "CKS_NONE",
         "N",
         Bytes({0x02, 'A', 0x05, 'B', 0x03}),
         {QStringLiteral("A") + ENQ + QStringLiteral("B")},
         {"06"},
         {}},
        {"noise and EOT before a record",
         "CKS_NONE",
         "N",
         QStringLiteral("xy") + EOT + NAK + ACK + Plain,
         {"ABC"},
         {"06"},
         {}},
        {"two records", "CKS_NONE", "N", Plain + Bytes({0x02, 'D', 0x03}), {"ABC", "D"}, {"06", "06"}, {}},
    };
    for (const ReceiveCase &c : cases) {
        setProt("CheckSum", QLatin1String(c.checkSum));
        set("NKT_IgnoreChecksum", QLatin1String(c.ignore));
        for (const std::vector<int> &split : SplitTable()) {
            init();
            rig.sink.errors.clear();
            FeedInPieces(nkt, c.line, split);
            EXPECT_EQ(rig.sink.records(), c.records) << c.what;
            EXPECT_EQ(writtenHex(), c.written) << c.what;
            EXPECT_EQ(rig.sink.errorNumbers(), c.errors) << c.what;
        }
    }
}

TEST_F(NktTest, TheRecordIsHandedUpHeldThenAcknowledgedThenReleased)
{
    init();
    std::vector<QString> order;
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        order.push_back((lock ? QStringLiteral("held ") : QStringLiteral("released ")) + data);
    };
    rig.transport.onWritten = [&](const QString &bytes) { order.push_back(QStringLiteral("wrote ") + HexOf(bytes)); };
    nkt.Received(Plain);
    EXPECT_EQ(order, (std::vector<QString>{"held ABC", "wrote 06", "released "}));
    EXPECT_EQ(rig.sink.sent.at(0).resultIn & SendAckInReceive, SendAckInReceive);
}

TEST_F(NktTest, TheLongestRecordAndOneCharacterMore)
{
    setProt("RecMaxLength", QStringLiteral("8"));
    init();
    nkt.Received(Bytes({0x02}) + QStringLiteral("ABCDEF") + Bytes({0x03}));
    EXPECT_EQ(rig.sink.records(), QStringList{"ABCDEF"});
    nkt.Received(Bytes({0x02}) + QStringLiteral("ABCDEFG") + Bytes({0x03}));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_Frame});
    EXPECT_EQ(descriptions(), QStringList{"Record not terminated or too long"});
    nkt.Received(Plain);
    EXPECT_EQ(rig.sink.records(), QStringList({"ABCDEF", "ABC"}));
}

TEST_F(NktTest, APauseInsideARecordDropsIt)
{
    init();
    nkt.Received(Bytes({0x02, 'A'}));
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_TimeOut});
    EXPECT_EQ(descriptions(), QStringList{"RecBuffTimeOut[500ms] in Data-$"});
    EXPECT_EQ(rig.sink.errors[0].source, QStringLiteral("ReadChar/moReadCharTimer_Timer"));
    nkt.Received(Plain);
    EXPECT_EQ(rig.sink.records(), QStringList{"ABC"});
}

TEST_F(NktTest, ARecordCompletedWhileTheLastOneIsHandedUpIsRefused)
{
    struct Case
    {
        const char *maxStack;
        qint32 error;
    };
    for (const Case &c : {Case{"32", Prot_Global}, Case{"1", Prot_Stack}}) {
        setProt("MaxStackCount", QLatin1String(c.maxStack));
        init();
        rig.sink.errors.clear();
        bool nested = false;
        rig.sink.onRecord = [&](const QString &data, bool lock) {
            if (lock && data == QLatin1String("ABC") && !nested) {
                nested = true;
                nkt.Received(Bytes({0x02, 'X', 0x03}));
            }
        };
        nkt.Received(Plain);
        EXPECT_EQ(rig.sink.records(), QStringList{"ABC"}) << c.maxStack;
        EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{c.error}) << c.maxStack;
        EXPECT_EQ(writtenHex(), QStringList{"06"}) << "the refused record gets no answer";
        rig.sink.onRecord = nullptr;
        rig.sink.received.clear();
        rig.transport.written.clear();
    }
}

struct SendCase
{
    const char *what;
    std::vector<Setting> settings;
    // Answers of the peer: to ENQ, to the frame (empty: silent).
    QString toEnq, toFrame;
    int answers; // how often the peer answers the frame (< 0: always)
    bool ok;
    QStringList written;
    QStringList errors;
    qint32 result;
    qint64 elapsedMs;
};

TEST_F(NktTest, SendHandshakes)
{
    const QString frame = HexOf(Plain);
    const SendCase cases[] = {
        {"acknowledged", {}, {}, ACK, -1, true, {frame}, {}, 0, 10},
        {"silent: four attempts 3 s apart",
         {},
         {},
         {},
         0,
         false,
         QStringList(4, frame),
         {"Send retries expired"},
         SendEnqExpired,
         12000},
        {"no retries",
         {{"LLC_SendRetries", "0"}},
         {},
         {},
         0,
         false,
         {frame},
         {"Send retries expired"},
         SendEnqExpired,
         3000},
        {"always NAK",
         {},
         {},
         NAK,
         -1,
         false,
         QStringList(4, frame),
         {"NAK retries expired"},
         SendNakExpired | SendOtherError,
         40},
        {"NAK then ACK", {}, {}, NAK, 1, true, QStringList(2, frame), {}, 0, 20},
        {"EOT is no answer",
         {},
         {},
         EOT,
         -1,
         false,
         QStringList(4, frame),
         {"Send retries expired"},
         SendEnqExpired,
         12000},
        {"EOT as ACK", {{"NKT_Use_EOT_like_ACK", "1"}}, {}, EOT, -1, true, {frame}, {}, 0, 10},
        {"ENQ first", {{"NKT_SendENQ", "1"}}, ACK, ACK, -1, true, {"05", frame}, {}, 0, 20},
        {"ENQ unanswered",
         {{"NKT_SendENQ", "1"}, {"LLC_ENQRetries", "2"}},
         {},
         ACK,
         -1,
         false,
         {"05", "05"},
         {"ENQ retries expired"},
         SendEnqExpired,
         6000},
        {"ENQ refused",
         {{"NKT_SendENQ", "1"}, {"LLC_ENQRetries", "2"}},
         NAK,
         ACK,
         -1,
         false,
         {"05", "05"},
         {"NAK retries expired"},
         SendNakExpired | SendOtherError,
         20},
    };
    for (const SendCase &c : cases) {
        useDefaults(NktDefaults());
        for (const auto &[k, v] : c.settings)
            set(k, QString::fromLatin1(v));
        init();
        rig.peer.forget();
        if (!c.toEnq.isEmpty())
            rig.peer.answer(ENQ, c.toEnq);
        if (!c.toFrame.isEmpty() && c.answers != 0) {
            rig.peer.answer(Plain, c.toFrame, 10, c.answers);
            if (c.answers > 0)
                rig.peer.answer(Plain, ACK);
        }
        rig.sink.errors.clear();
        rig.transport.written.clear();
        const qint64 start = now();
        qint32 result = 0;
        EXPECT_EQ(nkt.Send(QStringLiteral("ABC"), result), c.ok) << c.what;
        EXPECT_EQ(writtenHex(), c.written) << c.what;
        EXPECT_EQ(descriptions(), c.errors) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_NEAR(double(now() - start), double(c.elapsedMs), 60.0) << c.what;
        loop.advance(100);
    }
}

TEST_F(NktTest, WindowsLongerThanTenSecondsAreWaitedInFull)
{
    struct Case
    {
        const char *key;
        const char *ms;
        bool enq;
        qint64 gapMs;
        qint16 replyTimeOut;
    };
    const Case cases[] = {
        {"LLC_ACKTimeOut", "2500", false, 2000, 2},    {"LLC_ACKTimeOut", "3500", false, 4000, 4},
        {"LLC_ACKTimeOut", "10501", false, 11000, 11}, {"LLC_ACKTimeOut", "20000", false, 20000, 20},
        {"LLC_ENQTimeOut", "12500", true, 12500, 3},
    };
    for (const Case &c : cases) {
        useDefaults(NktDefaults());
        set(c.key, QLatin1String(c.ms));
        set("LLC_SendRetries", QStringLiteral("1"));
        set("LLC_ENQRetries", QStringLiteral("2"));
        if (c.enq)
            set("NKT_SendENQ", QStringLiteral("1"));
        init();
        writeTimes.clear();
        qint32 result = 0;
        EXPECT_FALSE(nkt.Send(QStringLiteral("ABC"), result)) << c.key << "=" << c.ms;
        ASSERT_EQ(writeTimes.size(), 2u) << c.key << "=" << c.ms;
        EXPECT_EQ(gaps().at(0), c.gapMs) << c.key << "=" << c.ms;
        EXPECT_EQ(nkt.ReplyTimeOut(), c.replyTimeOut) << c.key << "=" << c.ms;
    }
    // A late ACK within a long window still completes the send.
    useDefaults(NktDefaults());
    set("LLC_ACKTimeOut", QStringLiteral("30000"));
    init();
    rig.transport.written.clear();
    rig.peer.answer(Plain, ACK, 25000);
    qint32 result = 0;
    EXPECT_TRUE(nkt.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written.size(), 1);
}

TEST_F(NktTest, AnEnqOfTheDeviceIsAnsweredDuringTheSendsWait)
{
    init();
    at(1000, [this] { nkt.Received(ENQ); });
    at(1500, [this] { nkt.Received(ACK); });
    qint32 result = 0;
    EXPECT_TRUE(nkt.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList({HexOf(Plain), "06"}));
    EXPECT_EQ(writeTimes.at(1) - writeTimes.at(0), 1000);
}

TEST_F(NktTest, AStopRequestEndsAnEndlessEnqBid)
{
    set("NKT_SendENQ", QStringLiteral("1"));
    set("LLC_ENQRetries", QStringLiteral("-5"));
    init();
    at(20000, [] { SetStartStopReqHook([] { return 1; }); });
    qint32 result = 0;
    EXPECT_FALSE(nkt.Send(QStringLiteral("ABC"), result));
    SetStartStopReqHook({});
    EXPECT_EQ(rig.transport.written.size(), 7);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_Global});
    EXPECT_TRUE(descriptions().at(0).startsWith(QStringLiteral("Error ShutDown while sending: \"")));
    EXPECT_EQ(result, SendOtherError);
}

// The ENQ count is held to 2^30, the smallest setting included: its
// absolute value is beyond 64 bits, and Init goes through all the same.
TEST_F(NktTest, TheSmallestEnqCountIsHeldLikeAnyOther)
{
    expectSettingEdges<ProtNKTClass>({{"LLC_ENQRetries", "-9223372036854775807", 0},
                                      {"LLC_ENQRetries", "-9223372036854775808", 0}},
                                     &nkt);
}

TEST_F(NktTest, ATransportThatCannotWriteEndsTheSendAtOnce)
{
    init();
    rig.transport.failSends = true;
    qint32 result = 0;
    EXPECT_FALSE(nkt.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(descriptions(), QStringList{"Send retries expired"});
    EXPECT_EQ(result & (SendCommFailed | SendEnqExpired), SendCommFailed | SendEnqExpired);
    EXPECT_LT(now(), 100);
}

TEST_F(NktTest, ThePollingEnqHoldsASendBackUntilTheDeviceAnswers)
{
    set("NKT_PollingTimeout", QStringLiteral("1000"));
    init();
    loop.advance(1000);
    EXPECT_EQ(writtenHex(), QStringList{"05"});
    // The device answers the poll only after 800 ms: the send waits for it.
    at(800, [this] { nkt.Received(ACK); });
    rig.peer.answer(Plain, ACK);
    qint32 result = 0;
    EXPECT_TRUE(nkt.Send(QStringLiteral("ABC"), result));
    ASSERT_EQ(writeTimes.size(), 2u);
    EXPECT_GE(gaps().at(0), 800);
    // A silent device holds it back for the ENQ time-out at most; no poll
    // goes while the send waits, so the shorter poll interval does not hold
    // it back again and again.
    rig.transport.written.clear();
    writeTimes.clear();
    loop.advance(1000);
    EXPECT_EQ(writtenHex(), QStringList{"05"});
    EXPECT_TRUE(nkt.Send(QStringLiteral("ABC"), result));
    ASSERT_EQ(writeTimes.size(), 2u);
    EXPECT_NEAR(double(gaps().at(0)), 3000.0, 30.0);
}

TEST_F(NktTest, PollingByItsIntervalAndTheLinkState)
{
    FakeDriverHost host;
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    struct Case
    {
        const char *interval;
        qint16 linkState;
        qint64 advanceMs;
        int polls;
    };
    const Case cases[] = {
        {"1000", LinkCommOn, 3500, 3},
        {"1000", LinkCommOff, 3500, 0},
        {"0", LinkAlive, 100000, 0},
        {"70000", LinkAlive, 65535, 1},
    };
    for (const Case &c : cases) {
        set("NKT_PollingTimeout", QLatin1String(c.interval));
        host.linkState = c.linkState;
        init();
        rig.transport.written.clear();
        loop.advance(int(c.advanceMs));
        EXPECT_EQ(rig.transport.written.size(), c.polls) << c.interval << " in " << c.linkState;
        set("NKT_PollingTimeout", QStringLiteral("0"));
        init();
        loop.advance(70000);
    }
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&rig.host));
}

} // namespace
