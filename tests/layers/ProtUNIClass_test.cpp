// The UNI framing against a scripted device on virtual time: records cut by
// start, stop, length and check-field settings, the answers to ENQs and
// records with their delays, polling, and the framed send.
#include "FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "layers/ProtUNIClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "support/FakeDriverHost.h"

using namespace qor;
using namespace qortest;

namespace {

// Runs ProtUNIClass against a scripted line: each test lays a few settings over these defaults,
// calls init() and feeds characters in one or more pieces. Records, errors and monitor lines are
// then read from rig.sink, and answers, polls and sent frames from rig.transport. Settings are
// taken over by Init, so a change needs another init() or Init before it counts. Delays, polling
// and time-outs pass in virtual time.
FramingDefaults UniDefaults()
{
    // The defaults switch off start, stop and length as well as answers and polling, so each test
    // shows the effect of just the settings it names. LLC_IgnoreChecksum is "Y", which lets the
    // tables use check characters that do not fit their records.
    return {"LLC_UNI",
            {{"CheckSum", "N"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"UNI_StartCharacter", "-1"},
             {"UNI_StartCharList", ""},
             {"UNI_StopCharacter", "-1"},
             {"UNI_RecordLength", "-1"},
             {"UNI_SendStartCharList", ""},
             {"UNI_SendStopCharList", ""},
             {"UNI_CheckSumPos", "0"},
             {"LLC_IgnoreChecksum", "Y"},
             {"UNI_EnablePolling", "N"},
             {"UNI_PollingSequence", ""},
             {"UNI_PollingTimeout", "5000"},
             {"UNI_AnswerENQWithACK", "N"},
             {"UNI_AnswerRecordWithACK", "N"},
             {"UNI_UseACKDefinition", "N"},
             {"UNI_ENQ_ACKDefinition", "6"},
             {"UNI_Record_ACKDefinition", "6"},
             {"LLC_TimeOutWaitingForACK", "3000"},
             {"UNI_ACKAnswerDelay", "0"},
             {"UNI_Remove_STX_ETX", "0"}}};
}

class UniTest : public LayerFixture<ProtUNIClass>
{
protected:
    // Gives every test the plain defaults. Tests that run a table repeat this for each row, since
    // settings of the row before would otherwise stay in force.
    void SetUp() override { useDefaults(UniDefaults()); }
    void configure(const std::vector<Setting> &settings)
    {
        for (const auto &[key, value] : settings) {
            // These two keys are stored through setProt, the others through set, so a test can
            // list both kinds together.
            if (QLatin1String(key) == QLatin1String("CheckSum") || QLatin1String(key) == QLatin1String("RecMaxLength"))
                setProt(key, QString::fromLatin1(value));
            else
                set(key, QString::fromLatin1(value));
        }
    }
    ProtUNIClass &uni = layer;
};

const QString STX = Bytes({0x02}), ETX = Bytes({0x03}), CR = Bytes({0x0D});

// One row: settings laid over the defaults, the characters on the line, and the complete list of
// records that must come up, in order.
struct CutCase
{
    std::vector<Setting> settings;
    QString line;
    QStringList records;
};

TEST_F(UniTest, RecordsAreCutByStartStopLengthAndCheckField)
{
    // In the first row "x" comes before the start character and is dropped; the XOR check field
    // adds one character after ETX, so "C" and "E" end the two records. With UNI_Remove_STX_ETX 3
    // the first and the last character go, and the last is the check character, so ETX stays. With
    // stop 13 and length 20 the CR at character 11 does not end the record, but the one at
    // character 24 does. In the list "45, 46,x,300" the items "x" and 300 are passed over, while
    // "-" and "." still start records.
    const std::vector<CutCase> cases = {
        {{{"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}, {"CheckSum", "CKS_XOR"}},
         "x" + STX + "AB" + ETX + "C" + STX + "D" + ETX + "E",
         {STX + "AB" + ETX + "C", STX + "D" + ETX + "E"}},
        {{{"UNI_StartCharacter", "2"},
          {"UNI_StopCharacter", "3"},
          {"CheckSum", "CKS_XOR"},
          {"UNI_Remove_STX_ETX", "3"}},
         STX + "AB" + ETX + "C",
         {"AB" + ETX}},
        {{{"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}, {"UNI_Remove_STX_ETX", "1"}},
         STX + "AB" + ETX,
         {"AB" + ETX}},
        {{{"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}, {"UNI_Remove_STX_ETX", "2"}},
         STX + "AB" + ETX,
         {STX + "AB"}},
        // A setting beyond 32 bits is none of 1 to 3, whatever its low bits.
        {{{"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}, {"UNI_Remove_STX_ETX", "4294967299"}},
         STX + "AB" + ETX,
         {STX + "AB" + ETX}},
        {{{"UNI_RecordLength", "10"}}, "0123456789abcdefghij", {"0123456789", "abcdefghij"}},
        {{{"UNI_StopCharacter", "13"}, {"UNI_RecordLength", "20"}},
         "0123456789" + CR + "123456789012" + CR,
         {"0123456789" + CR + "123456789012" + CR}},
        {{{"UNI_StartCharacter", "-2"}, {"UNI_StopCharacter", "13"}}, "ab" + ACK + "12" + CR, {"12" + CR}},
        {{{"UNI_StartCharacter", "-3"}, {"UNI_StartCharList", "45, 46,x,300"}, {"UNI_StopCharacter", "13"}},
         "x-12" + CR + "a.5" + CR,
         {"-12" + CR, ".5" + CR}},
        // An ENQ inside a record is data.
        {{{"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}, {"UNI_AnswerENQWithACK", "Y"}},
         STX + "A" + ENQ + ETX,
         {STX + "A" + ENQ + ETX}},
    };
    for (const CutCase &c : cases) {
        useDefaults(UniDefaults());
        configure(c.settings);
        init();
        // All splits run through the same framing without a new init(), so a character left over
        // from one split would show in the next.
        for (const auto &sizes : SplitTable()) {
            FeedInPieces(uni, c.line, sizes);
            EXPECT_EQ(rig.sink.records(), c.records) << HexOf(c.line).toStdString();
            EXPECT_TRUE(rig.sink.errors.empty()) << HexOf(c.line).toStdString();
        }
        // This matters most for the last row: answers to ENQ are switched on there, yet the ENQ
        // inside the record must not cause one.
        EXPECT_TRUE(rig.transport.written.isEmpty());
    }
}

TEST_F(UniTest, CharactersOutsideARecordAreShownAndDropped)
{
    configure({{"UNI_StartCharacter", "-2"}, {"UNI_StopCharacter", "13"}});
    init();
    // Drops the lines shown during init(), so that the counts below cover just the characters fed
    // here.
    rig.sink.mon.clear();
    // A start setting of -2 begins a record at a digit, so everything before "1" lies outside a
    // record.
    uni.Received("ab" + ACK + NAK + "1" + CR);
    EXPECT_EQ(rig.sink.records(), QStringList{"1" + CR});
    qsizetype acks = 0, noise = 0;
    for (const MonLine &line : rig.sink.mon) {
        // ACK and NAK outside a record are each shown on a line of their own, under another tag
        // than other stray characters.
        if (line.type == MonRecSend && (line.value.toString() == ACK || line.value.toString() == NAK))
            ++acks;
        // "a" and "b" are collected into one line, hence a count of one and not two.
        if (line.type == MonRecSendRepeat && line.value.toString().startsWith(QStringLiteral("ab")))
            ++noise;
    }
    EXPECT_EQ(acks, 2);
    EXPECT_EQ(noise, 1);
}

// The written list holds one hex text for each write to the transport; an empty list means that
// nothing may be written.
struct AnswerCase
{
    std::vector<Setting> settings;
    QString line;
    QStringList written;
};

TEST_F(UniTest, EnqsAndRecordsAreAnsweredAsConfigured)
{
    // The definitions are lists of decimal byte values: "16,49" is 0x10 0x31 and "16,48" is 0x10
    // 0x30. They count just when UNI_UseACKDefinition is "Y"; otherwise the answer is the single
    // byte 06.
    const std::vector<AnswerCase> cases = {
        {{{"UNI_AnswerENQWithACK", "N"}, {"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}}, ENQ, {}},
        {{{"UNI_AnswerENQWithACK", "Y"}, {"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}}, ENQ, {"06"}},
        {{{"UNI_AnswerENQWithACK", "Y"},
          {"UNI_UseACKDefinition", "Y"},
          {"UNI_ENQ_ACKDefinition", "16,49"},
          {"UNI_StartCharacter", "2"},
          {"UNI_StopCharacter", "3"}},
         ENQ,
         {"10 31"}},
        {{{"UNI_AnswerRecordWithACK", "Y"}, {"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}},
         STX + "A" + ETX,
         {"06"}},
        {{{"UNI_AnswerRecordWithACK", "Y"},
          {"UNI_UseACKDefinition", "Y"},
          {"UNI_Record_ACKDefinition", "16,48"},
          {"UNI_StartCharacter", "2"},
          {"UNI_StopCharacter", "3"}},
         STX + "A" + ETX,
         {"10 30"}},
        // A list with a bad item gives an empty answer.
        {{{"UNI_AnswerRecordWithACK", "Y"},
          {"UNI_UseACKDefinition", "Y"},
          {"UNI_Record_ACKDefinition", "16,x"},
          {"UNI_StartCharacter", "2"},
          {"UNI_StopCharacter", "3"}},
         STX + "A" + ETX,
         {}},
    };
    for (const AnswerCase &c : cases) {
        useDefaults(UniDefaults());
        configure(c.settings);
        init();
        FeedInPieces(uni, c.line, {});
        EXPECT_EQ(writtenHex(), c.written) << HexOf(c.line).toStdString();
    }
    // A record is handed up held, answered, then released.
    ASSERT_EQ(rig.sink.received.size(), 2u);
    // These two entries come from the last row, whose answer is empty: the record is still handed
    // up held first and released afterwards.
    EXPECT_TRUE(rig.sink.received[0].lock);
    EXPECT_FALSE(rig.sink.received[1].lock);
}

// The delay as the text of the setting, beside the virtual milliseconds after which the answer
// must be written.
struct DelayCase
{
    const char *delayMs;
    int answeredAfterMs;
};

TEST_F(UniTest, TheRecordAnswerWaitsItsDelayEvenBeyondTenSeconds)
{
    // 7200000 ms are two hours, which cost no real time on the virtual loop.
    const DelayCase cases[] = {{"0", 0}, {"100", 100}, {"15000", 15000}, {"7200000", 7200000}};
    for (const DelayCase &c : cases) {
        useDefaults(UniDefaults());
        configure({{"UNI_AnswerRecordWithACK", "Y"},
                   {"UNI_StartCharacter", "2"},
                   {"UNI_StopCharacter", "3"},
                   {"UNI_ACKAnswerDelay", c.delayMs}});
        init();
        qint64 answeredAt = -1;
        const qint64 start = now();
        // Notes the virtual time of the write, measured from just before the record is fed.
        rig.transport.onWritten = [&](const QString &) { answeredAt = now() - start; };
        // No advance follows in this test: the whole delay passes within this call, and the answer
        // is out when it returns.
        FeedInPieces(uni, STX + "A" + ETX, {});
        EXPECT_NEAR(double(answeredAt), double(c.answeredAfterMs), 20.0) << c.delayMs;
    }
}

TEST_F(UniTest, PollingSendsItsSequenceEveryIntervalWhileTheLinkIsNotOff)
{
    FakeDriverHost host;
    // Must be set before init(). The test then steers polling through the link state of this host.
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    host.linkState = LinkAlive;
    configure({{"UNI_EnablePolling", "L"}, {"UNI_PollingSequence", "5"}, {"UNI_PollingTimeout", "5000"}});
    init();
    // The check for polling runs on ticks of one second. An interval of 5000 ms sends on the sixth
    // tick, so 5.5 seconds bring nothing and 6.5 seconds one poll; the next is due at 12 seconds.
    loop.advance(5500);
    EXPECT_TRUE(rig.transport.written.isEmpty());
    loop.advance(1000);
    EXPECT_EQ(writtenHex(), QStringList{"05"}) << "on the sixth tick";
    loop.advance(6000);
    EXPECT_EQ(writtenHex(), (QStringList{"05", "05"}));
    // Twelve more seconds would hold two polls, but with the link off the number of writes stays
    // at two.
    host.linkState = LinkCommOff;
    loop.advance(12000);
    EXPECT_EQ(rig.transport.written.size(), 2);

    // The mode is case-sensitive: a small "y" polls as little as "N" does.
    for (const char *mode : {"y", "N"}) {
        rig.transport.written.clear();
        host.linkState = LinkAlive;
        set("UNI_EnablePolling", QString::fromLatin1(mode));
        ASSERT_TRUE(uni.Init(rig.col));
        loop.advance(20000);
        EXPECT_TRUE(rig.transport.written.isEmpty()) << mode;
    }
    set("UNI_EnablePolling", QStringLiteral("Y"));
    set("UNI_PollingSequence", QStringLiteral("P?"));
    set("UNI_PollingTimeout", QStringLiteral("999"));
    ASSERT_TRUE(uni.Init(rig.col));
    loop.advance(2100);
    // The sequence "P?" is not a list of numbers and goes out as text, while "5" above went out as
    // the byte 05.
    EXPECT_EQ(rig.transport.written, (QStringList{"P?", "P?"})) << "under a second polls every tick";
    // The local host ends with this test, but the layer lives on in the fixture. It is therefore
    // pointed back to the rig's host and initialised again.
    rig.col.set(QStringLiteral("ObjForm"), Variant::object(&rig.host));
    uni.Init(rig.col);
}

TEST_F(UniTest, SendFramesTheRecordAndReplyTimeOutRoundsToEvenSeconds)
{
    // 2500 ms are 2.5 seconds and become 2, while 3500 ms become 4 below: a half goes to the even
    // neighbour. Rounding halves up would give 3 for the first.
    configure({{"UNI_SendStartCharList", "2"}, {"UNI_SendStopCharList", "3,13"}, {"LLC_TimeOutWaitingForACK", "2500"}});
    init();
    qint32 result = 0;
    // An empty record counts as sent, but nothing is written, not even the start and stop
    // characters.
    EXPECT_TRUE(uni.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    EXPECT_TRUE(uni.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(writtenHex(), QStringList{"02 41 42 43 03 0D"});
    EXPECT_EQ(uni.ReplyTimeOut(), 2);
    set("LLC_TimeOutWaitingForACK", QStringLiteral("3500"));
    set("UNI_SendStopCharList", QStringLiteral("3,256"));
    init();
    EXPECT_EQ(uni.ReplyTimeOut(), 4);
    rig.transport.written.clear();
    EXPECT_TRUE(uni.Send(QStringLiteral("ABC"), result));
    // 256 is no byte value, and it voids the whole stop list including the valid 3. The start list
    // is a separate setting and still applies.
    EXPECT_EQ(writtenHex(), QStringList{"02 41 42 43"}) << "a bad list adds nothing";
}

TEST_F(UniTest, ARecordTooLongOrCutOffByTheTimeOutIsDroppedWithAnError)
{
    configure({{"RecMaxLength", "5"}, {"UNI_StartCharacter", "2"}, {"UNI_StopCharacter", "3"}});
    init();
    // Eight characters without a stop exceed the limit of 5 and give exactly one error.
    uni.Received(STX + "ABCDEFG");
    EXPECT_TRUE(rig.sink.records().isEmpty());
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_Frame});
    EXPECT_EQ(descriptions(), QStringList{QStringLiteral("Record not terminated or too long")});
    rig.sink.errors.clear();
    // The 600 ms below exceed the default RecBuffTimeOut of 500, so this beginning is dropped and
    // must not appear in front of the next record.
    uni.Received(STX + "AB");
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_TimeOut});
    uni.Received(STX + "AB" + ETX);
    EXPECT_EQ(rig.sink.records(), QStringList{STX + "AB" + ETX}) << "the line goes on";
    // Without any stop or length a record only ends by time-out.
    useDefaults(UniDefaults());
    init();
    rig.sink.errors.clear();
    // Without a start setting the first character already belongs to a record, so the text is an
    // unfinished record and not noise.
    uni.Received(QStringLiteral("endless"));
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_TimeOut});
}

// The read-char time-out is a 32-bit setting: one beyond fails Init rather
// than turning into another interval (2^32 + 500 ms into 500 ms).
TEST_F(UniTest, AReadCharTimeOutBeyondThirtyTwoBitsFailsInit)
{
    // 2147483647 is the largest signed 32-bit value and still passes. 4294967796 is 2^32 + 500,
    // and -2147483649 lies one below the smallest value; both must fail.
    expectSettingEdges<ProtUNIClass>({{"RecBuffTimeOut", "2147483647", 0, true},
                                      {"RecBuffTimeOut", "4294967796", 32, true},
                                      {"RecBuffTimeOut", "-2147483649", 32, true}},
                                     &uni);
}

} // namespace
