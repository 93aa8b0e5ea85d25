// The HSK framing against a scripted switch on virtual time: the answers
// to polls and records, the send that waits for every echo, and its limits.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/pbx/ProtHSKClass.h"
#include "monitor/MonLineTags.h"

using namespace qor;
using namespace qortest;

namespace {

const QString ESC = Bytes({0x1B}), SYN = Bytes({0x16}), STX = Bytes({0x02}), ETX = Bytes({0x03}), CR = Bytes({0x0D}),
              DC1 = Bytes({0x11});

FramingDefaults HskDefaults()
{
    return {"LLC_HSK",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_SendRetries", "20"}}};
}

class HskTest : public LayerFixture<ProtHSKClass>
{
protected:
    void SetUp() override { useDefaults(HskDefaults()); }
    // A switch that echoes every character of "AB" and answers CR with the
    // reply, polling once now.
    void echoingSwitch(const QString &crReply = ACK)
    {
        for (const QString &c : {QStringLiteral("A"), QStringLiteral("B")})
            rig.peer.answer(c, c);
        rig.peer.answer(CR, crReply);
        rig.peer.push(ESC, 10);
    }
    ProtHSKClass &hsk = layer;
};

TEST_F(HskTest, APollWhileIdleIsAnsweredWithEsc)
{
    init();
    hsk.Received(ESC);
    EXPECT_EQ(rig.transport.written, QStringList({ESC}));
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
    EXPECT_TRUE(rig.sink.records().isEmpty());
}

TEST_F(HskTest, ARecordGoesAfterThePollCharacterByCharacter)
{
    init();
    echoingSwitch();
    qint32 result = 0;
    EXPECT_TRUE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written, QStringList({"A", "B", CR}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(HskTest, RecordsOfTheSwitchAreEchoedDeliveredAndAnswered)
{
    init();
    for (const auto &sizes : SplitTable()) {
        FeedInPieces(hsk, SYN + QStringLiteral("123") + CR, sizes);
        EXPECT_EQ(rig.sink.records(), QStringList({"123" + CR}));
        EXPECT_EQ(rig.transport.written, QStringList({DC1, "1", "2", "3", ACK}));
        FeedInPieces(hsk, STX + QStringLiteral("AB") + ETX, sizes);
        EXPECT_EQ(rig.sink.records(), QStringList({STX + "AB" + ETX}));
        EXPECT_EQ(rig.transport.written, QStringList({STX, "A", "B", ETX}));
    }
    // ESC aborts a record.
    FeedInPieces(hsk, SYN + QStringLiteral("12") + ESC, {1});
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.transport.written, QStringList({DC1, "1", "2", ESC}));
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
}

TEST_F(HskTest, AWrongEchoSendsTheCharacterAgainAfterTheNextPoll)
{
    init();
    rig.peer.answer(QStringLiteral("A"), QStringLiteral("x"), 10, 1);
    rig.peer.answer(QStringLiteral("A"), QStringLiteral("A"));
    rig.peer.answer(QStringLiteral("B"), QStringLiteral("B"));
    rig.peer.answer(CR, CR);
    rig.peer.push(ESC, 10);
    rig.peer.push(ESC, 300);
    qint32 result = 0;
    EXPECT_TRUE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written, QStringList({"A", "A", "B", CR}));
}

TEST_F(HskTest, ANegativeAnswerToTheEndSendsOnlyTheEndAgain)
{
    init();
    echoingSwitch(NAK);
    qint32 result = 0;
    at(200, [this] {
        rig.peer.forget();
        rig.peer.answer(CR, ACK);
        rig.peer.push(ESC, 100);
    });
    EXPECT_TRUE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(rig.transport.written, QStringList({"A", "B", CR, CR}));
}

TEST_F(HskTest, WrongEchoesRunOutTheRetries)
{
    set("LLC_SendRetries", QStringLiteral("2"));
    init();
    // The switch polls every 100 ms and echoes nothing right.
    rig.peer.answer(QStringLiteral("A"), QStringLiteral("x"));
    for (int ms = 10; ms < 5000; ms += 100)
        rig.peer.push(ESC, ms);
    qint32 result = 0;
    EXPECT_FALSE(hsk.Send(QStringLiteral("AB"), result));
    // Two retries allowed: three retries made, four attempts in all.
    EXPECT_EQ(rig.transport.written.count(QStringLiteral("A")), 4);
    EXPECT_EQ(result & SendEnqExpired, SendEnqExpired);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_ExpEnq);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Retries expired, error sending :AB"));
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
}

TEST_F(HskTest, ASwitchThatNeverPollsDoesNotHoldTheSendForEver)
{
    set("LLC_SendRetries", QStringLiteral("3"));
    init();
    const qint64 start = now();
    qint32 result = 0;
    EXPECT_FALSE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_EQ(result & SendEnqExpired, SendEnqExpired);
    // Each silent wait for a poll counts: four retries of 500 ms and the last.
    EXPECT_LE(now() - start, 3000);
    // Nor one that never answers the end of the record.
    rig.sink.errors.clear();
    rig.peer.answer(QStringLiteral("A"), QStringLiteral("A"));
    rig.peer.answer(QStringLiteral("B"), QStringLiteral("B"));
    rig.peer.push(ESC, 10);
    result = 0;
    EXPECT_FALSE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(result & SendEnqExpired, SendEnqExpired);
}

TEST_F(HskTest, ATransportThatCannotSendFailsTheRecord)
{
    init();
    rig.transport.failSends = true;
    rig.peer.push(ESC, 10);
    qint32 result = 0;
    EXPECT_FALSE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_EQ(result & SendOtherError, SendOtherError);
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
}

TEST_F(HskTest, AnEmptyRecordSendsNothing)
{
    init();
    qint32 result = 0;
    EXPECT_TRUE(hsk.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
}

TEST_F(HskTest, SettingsAndTheReplyTimeOut)
{
    init();
    EXPECT_EQ(hsk.sendRetries(), 20);
    EXPECT_EQ(hsk.ReplyTimeOut(), 0);
    setProt("RecBuffTimeOut", QStringLiteral("1500"));
    set("LLC_SendRetries", QStringLiteral("many"));
    ProtHSKClass other;
    rig.attach(&other);
    ASSERT_TRUE(other.Init(rig.col));
    EXPECT_EQ(other.ReplyTimeOut(), 2);
    EXPECT_EQ(other.sendRetries(), 5);
    // A 16-bit answer, halves to the even second: 32767.5 s rounds beyond it
    // and fails Init with the overflow error.
    for (auto [ms, s] : std::vector<std::pair<const char *, int>>{
             {"2500", 2}, {"3500", 4}, {"32766500", 32766}, {"32767500", -1}, {"99999999999", -1}}) {
        setProt("RecBuffTimeOut", QString::fromLatin1(ms));
        ProtHSKClass wide;
        rig.attach(&wide);
        if (s < 0) {
            const std::optional<RaisedError> failure = InitFailure(wide, rig.col);
            ASSERT_TRUE(failure) << ms;
            EXPECT_EQ(failure->number(), System_Overflow) << ms;
            continue;
        }
        ASSERT_TRUE(wide.Init(rig.col));
        EXPECT_EQ(wide.ReplyTimeOut(), s) << ms;
    }
}

TEST_F(HskTest, ARecordTooLongIsDropped)
{
    setProt("RecMaxLength", QStringLiteral("10"));
    init();
    FeedInPieces(hsk, SYN + QStringLiteral("123456789012"), {1});
    // Eleven characters are collected; the twelfth is not echoed.
    EXPECT_EQ(rig.transport.written.size(), 12);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Record not terminated or too long"));
}

TEST_F(HskTest, NoCharacterAfterStxDropsTheRecord)
{
    init();
    hsk.Received(STX);
    loop.advance(600);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_TimeOut);
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
    // Later gaps inside a record are not timed.
    hsk.Received(STX);
    hsk.Received(QStringLiteral("A"));
    loop.advance(5000);
    hsk.Received(ETX);
    EXPECT_EQ(rig.sink.records(), QStringList({STX + "A" + ETX}));
}

TEST_F(HskTest, ASendWaitsAMinuteForARecordOfTheSwitchToEnd)
{
    init();
    // A record of the switch that ends within the minute is taken whole and
    // the send goes on after it.
    hsk.Received(STX);
    hsk.Received(QStringLiteral("A"));
    rig.peer.push(ETX, 50000);
    qint32 result = 0;
    hsk.Send(QStringLiteral("AB"), result);
    EXPECT_EQ(rig.sink.records(), QStringList({STX + "A" + ETX}));
    EXPECT_FALSE(descriptions().join(u'|').contains(QStringLiteral("State timeout")))
        << descriptions().join(u'|').toStdString();

    // One that does not end fails the send after 60 s, and is abandoned.
    rig.sink.errors.clear();
    hsk.Received(STX);
    hsk.Received(QStringLiteral("B"));
    const qint64 start = now();
    result = 0;
    EXPECT_FALSE(hsk.Send(QStringLiteral("AB"), result));
    EXPECT_GE(now() - start, 60000);
    EXPECT_LT(now() - start, 61000);
    EXPECT_EQ(descriptions(), QStringList({"Error: State timeout (receiving), unable to send: \"AB\""}));
    EXPECT_EQ(hsk.state(), ProtHSKClass::HskIdle);
    hsk.Received(ETX);
    EXPECT_EQ(rig.sink.records().size(), 1);
}

// The read-char time-out is a 32-bit setting: one beyond fails Init rather
// than turning into another interval (2^32 + 500 ms into 500 ms).
TEST_F(HskTest, AReadCharTimeOutBeyondThirtyTwoBitsFailsInit)
{
    expectSettingEdges<ProtHSKClass>({{"RecBuffTimeOut", "32767000", 0, true},
                                      {"RecBuffTimeOut", "4294967796", 32, true},
                                      {"RecBuffTimeOut", "-2147483649", 32, true}},
                                     &hsk);
}

} // namespace
