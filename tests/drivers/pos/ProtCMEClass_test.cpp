// The CME framing against a scripted device on virtual time: records cut
// out of the line in every split, the XML records of the CME type, the
// bounds of what is collected, the send with its repetitions, and the
// polling "<ENQ>" with its failure.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "drivers/pos/ProtCMEClass.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"
#include "xml/XmlConfigModule.h"

using namespace qor;
using namespace qortest;

namespace {

// The framing's declared defaults, polling off so that only the polling
// tests see it.
FramingDefaults CmeDefaults()
{
    // The tests calculate with these values: a record left incomplete is given up after 500 ms, a
    // send waits 15 s for its ACK, and two retries make three transmissions. A test that changes a
    // value does so before init().
    return {"LLC_CME",
            {{"CheckSum", "CKS_NONE"}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "15"}},
            {{"LLC_ENQTimeOut", "15000"},
             {"LLC_ACKTimeOut", "15000"},
             {"LLC_ENQRetries", "2"},
             {"CME_ENQPollingTime", "0"},
             {"LLC_SendRetries", "2"}}};
}

// Puts the CME framing between a recording sink and a scripted peer, on a clock that moves only as
// the test or a waiting send advances it. The fixture adds the time of each write, from which the
// polling tests calculate their intervals.
class CmeTest : public LayerFixture<ProtCMEClass>
{
protected:
    void SetUp() override
    {
        useDefaults(CmeDefaults());
        // The hook must pass the bytes on to the peer, or no scripted answer would come back. The
        // time is noted first, so that it stands in the list before any write which the peer's
        // answer sets off.
        rig.transport.onWritten = [this](const QString &bytes) {
            writeTimes.push_back(now());
            rig.peer.written(bytes);
        };
    }
    // Selects the driver type whose records the framing is to expect. The tests call it before
    // init().
    void setType(const char *fktLogo)
    {
        rig.settings.set(GetParsePath(ConfObjRef(QStringLiteral("QOR1"))), QStringLiteral("FktLogo"),
                         QString::fromLatin1(fktLogo));
    }
    ProtCMEClass &cme = layer;
    std::vector<qint64> writeTimes;
};

// One line of input with what must come of it: the records handed up, the answers written back and
// the errors reported.
struct ReceiveCase
{
    const char *what;
    const char *fktLogo;
    QString line;
    QStringList records;
    QStringList written;
    QList<qint32> errors;
};

// Feeds each line whole and in pieces, since a transport may cut a header, a control word or a
// record anywhere. The outcome must not depend on the cuts.
TEST_F(CmeTest, RecordsFromTheLineInEverySplit)
{
    const QString ack = QStringLiteral("<ACK>");
    // The number in the header counts the characters after it: "<5><A>B>" holds the five
    // characters "<A>B>", brackets included. What stands between records is skipped without an
    // error, and so is a header that is zero, negative or too large, together with the text behind
    // it. A good record is acknowledged once, and an ENQ gets the same ACK without handing
    // anything up.
    const ReceiveCase cases[] = {
        {"record", "POS", QStringLiteral("<3>ABC"), {"ABC"}, {ack}, {}},
        {"two records", "POS", QStringLiteral("<3>ABC<1>D"), {"ABC", "D"}, {ack, ack}, {}},
        {"the sixth character is noise", "POS", QStringLiteral("<3>ABCx<1>D"), {"ABC", "D"}, {ack, ack}, {}},
        {"noise before", "POS", QStringLiteral("xy>\r\n<3>ABC"), {"ABC"}, {ack}, {}},
        {"an ACK is no record", "POS", QStringLiteral("<ACK><NAK>"), {}, {}, {}},
        {"an ENQ is answered", "POS", QStringLiteral("<ENQ>"), {}, {ack}, {}},
        {"<AC and more is no control word", "POS", QStringLiteral("<AC1><3>ABC"), {"ABC"}, {ack}, {}},
        {"negative header", "POS", QStringLiteral("<-5>ABC<1>D"), {"D"}, {ack}, {}},
        {"zero header", "POS", QStringLiteral("<0><1>D"), {"D"}, {ack}, {}},
        {"header too large", "POS", QStringLiteral("<99999999999>AB<1>D"), {"D"}, {ack}, {}},
        {"length counts characters", "POS", QStringLiteral("<5><A>B>"), {"<A>B>"}, {ack}, {}},
        // The CME type: an XML text with a ">" inside ends at its last one.
        {"xml record", "CME", QStringLiteral("<9><a>bc</a>"), {"<a>bc</a>"}, {ack}, {}},
        {"xml records in a row", "CME", QStringLiteral("<4><a/><4><b/>"), {"<a/>", "<b/>"}, {ack, ack}, {}},
    };
    for (const ReceiveCase &c : cases) {
        setType(c.fktLogo);
        for (const std::vector<int> &split : SplitTable()) {
            // Starts the framing afresh for each split, so that a partly collected record can't
            // run into the next one.
            init();
            rig.sink.errors.clear();
            FeedInPieces(cme, c.line, split);
            EXPECT_EQ(rig.sink.records(), c.records) << c.what;
            EXPECT_EQ(rig.transport.written, c.written) << c.what;
            EXPECT_EQ(rig.sink.errorNumbers(), c.errors) << c.what;
        }
    }
}

TEST_F(CmeTest, AnXmlTextThatDoesNotEndWithItsBracketRunsIntoTheTimeOut)
{
    setType("CME");
    init();
    // The five characters announced are all there, but the last one is "d" and not ">". For the
    // CME type the record therefore stays open.
    cme.Received(QStringLiteral("<5><abcd"));
    EXPECT_TRUE(rig.sink.records().isEmpty());
    // Goes past the 500 ms of RecBuffTimeOut.
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_TimeOut});
    EXPECT_EQ(descriptions(), QStringList{"RecBuffTimeOut[500ms] in Data-$"});
    EXPECT_TRUE(rig.transport.written.isEmpty()) << "a dropped record is not acknowledged";
    // The time-out must have emptied the buffer, otherwise the leftover "<abcd" would spoil this
    // record.
    cme.Received(QStringLiteral("<4><a/>"));
    EXPECT_EQ(rig.sink.records(), QStringList{"<a/>"});
}

TEST_F(CmeTest, WhatIsCollectedIsBounded)
{
    setProt("RecMaxLength", QStringLiteral("8"));
    init();
    // The header counts towards the limit: "<5>ABCDE" is exactly 8 characters and passes,
    // "<6>ABCDEF" is 9 and is refused.
    cme.Received(QStringLiteral("<5>ABCDE"));
    EXPECT_EQ(rig.sink.records(), QStringList{"ABCDE"});
    cme.Received(QStringLiteral("<6>ABCDEF"));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_Frame});
    EXPECT_EQ(descriptions(), QStringList{"Record not terminated or too long"});
    // A header that never closes is bounded too, by length and by time.
    rig.sink.errors.clear();
    // Ten characters without a closing bracket exceed the limit of 8 at once. The three of "<12"
    // below do not, so they are ended by the time-out.
    cme.Received(QStringLiteral("<123456789"));
    EXPECT_EQ(rig.sink.errorNumbers(), QList<qint32>{Prot_Frame});
    cme.Received(QStringLiteral("<12"));
    loop.advance(600);
    EXPECT_EQ(rig.sink.errorNumbers(), (QList<qint32>{Prot_Frame, Prot_TimeOut}));
    // After each kind of refusal the framing must be ready for a good record again.
    cme.Received(QStringLiteral("<3>ABC"));
    EXPECT_EQ(rig.sink.records(), QStringList({"ABCDE", "ABC"}));
}

TEST_F(CmeTest, ARecordCompletedWhileTheLastOneIsHandedUpIsRefused)
{
    init();
    bool nested = false;
    // Feeds a second complete record from inside the callback that takes the first, as happens
    // when data arrives during the hand-over. The flag keeps this to one time.
    rig.sink.onRecord = [&](const QString &data, bool lock) {
        if (lock && data == QLatin1String("ABC") && !nested) {
            nested = true;
            cme.Received(QStringLiteral("<1>X"));
        }
    };
    cme.Received(QStringLiteral("<3>ABC"));
    EXPECT_EQ(rig.sink.records(), QStringList{"ABC"});
    EXPECT_EQ(rig.transport.written, QStringList{"<ACK>"}) << "the refused record gets no answer";
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Internal stack overflow while sending ACK, record ignored."));
}

// One send with the peer's behaviour and the expected outcome. The elapsed time is virtual and
// includes the waits for answers.
struct SendCase
{
    const char *what;
    std::vector<Setting> settings;
    QString answer; // to the frame; empty: silent
    int answers;    // how often (< 0: always)
    bool ok;
    int transmissions;
    QStringList errors;
    qint32 result;
    qint64 elapsedMs;
};

TEST_F(CmeTest, SendHandshakes)
{
    const QString frame = QStringLiteral("<3>ABC");
    // The times follow from the script: silence costs 3 x 15 s = 45 s, while a NAK after 10 ms is
    // repeated at once, so three take 30 ms. An ACK window of 2500 ms counts as 2 s, as
    // ReplyTimeOut() shows below, which makes 3 x 2 s = 6 s.
    const SendCase cases[] = {
        {"acknowledged", {}, QStringLiteral("<ACK>"), -1, true, 1, {}, 0, 10},
        {"silent: three transmissions 15 s apart",
         {},
         QString(),
         0,
         false,
         3,
         {"Send retries expired"},
         SendEnqExpired,
         45000},
        {"always NAK",
         {},
         QStringLiteral("<NAK>"),
         -1,
         false,
         3,
         {"NAK retries expired"},
         SendNakExpired | SendOtherError,
         30},
        {"NAK then ACK at once", {}, QStringLiteral("<NAK>"), 1, true, 2, {}, 0, 20},
        {"no retries",
         {{"LLC_SendRetries", "0"}},
         QString(),
         0,
         false,
         1,
         {"Send retries expired"},
         SendEnqExpired,
         15000},
        {"a short ACK window",
         {{"LLC_ACKTimeOut", "2500"}},
         QString(),
         0,
         false,
         3,
         {"Send retries expired"},
         SendEnqExpired,
         6000},
    };
    for (const SendCase &c : cases) {
        useDefaults(CmeDefaults());
        for (const auto &[k, v] : c.settings)
            set(k, QString::fromLatin1(v));
        init();
        // Drops the previous case's answers; the silent cases depend on it.
        rig.peer.forget();
        if (!c.answer.isEmpty() && c.answers != 0) {
            rig.peer.answer(frame, c.answer, 10, c.answers);
            // When the counted NAKs are used up, the repeated frame gets an ACK. A negative count
            // means NAK for good, so there the ACK is left out.
            if (c.answers > 0)
                rig.peer.answer(frame, QStringLiteral("<ACK>"));
        }
        rig.sink.errors.clear();
        rig.transport.written.clear();
        const qint64 start = now();
        qint32 result = 0;
        EXPECT_EQ(cme.Send(QStringLiteral("ABC"), result), c.ok) << c.what;
        // A repetition must be the same frame byte for byte, and nothing else may go out between
        // them.
        EXPECT_EQ(rig.transport.written, QStringList(c.transmissions, frame)) << c.what;
        EXPECT_EQ(descriptions(), c.errors) << c.what;
        EXPECT_EQ(result, c.result) << c.what;
        // The tolerance of 60 ms absorbs the small answer delays but not a missing or additional
        // wait of a whole window.
        EXPECT_NEAR(double(now() - start), double(c.elapsedMs), 60.0) << c.what;
        loop.advance(100);
    }
    qint32 result = 0;
    rig.transport.written.clear();
    // An empty record counts as sent although nothing is written, so no answer is awaited.
    EXPECT_TRUE(cme.Send(QString(), result));
    EXPECT_TRUE(rig.transport.written.isEmpty());
    set("LLC_ACKTimeOut", QStringLiteral("2500"));
    init();
    // The reply time is given in whole seconds with a half going to the even neighbour: 2.5 gives
    // 2 and 0.5 gives 0, whereas 3.5 gives 4 and 32.767 gives 33.
    EXPECT_EQ(cme.ReplyTimeOut(), 2);
    set("LLC_ACKTimeOut", QStringLiteral("500"));
    init();
    EXPECT_EQ(cme.ReplyTimeOut(), 0);
    for (const auto &[ms, seconds] : {std::pair{"3500", 4}, std::pair{"32767", 33}}) {
        set("LLC_ACKTimeOut", QLatin1String(ms));
        init();
        EXPECT_EQ(cme.ReplyTimeOut(), seconds) << ms;
    }
    // The setting is a 16-bit count of milliseconds: one beyond fails Init.
    for (const char *ms : {"32768", "999999999999"}) {
        set("LLC_ACKTimeOut", QLatin1String(ms));
        // Init is expected to fail, so a separate layer takes the failure and the fixture's own
        // one stays usable.
        ProtCMEClass wide;
        rig.attach(&wide);
        const std::optional<RaisedError> failure = InitFailure(wide, rig.col);
        ASSERT_TRUE(failure) << ms;
        EXPECT_EQ(failure->number(), System_Overflow) << ms;
        EXPECT_TRUE(failure->description().contains(QLatin1String(ms))) << failure->description().toStdString();
    }
    // Puts the fixture's layer back, since the local one attached last no longer exists.
    rig.attach(&cme);
}

// The counts are 32-bit settings, the poll period a 16-bit one: one beyond
// fails Init, and so does an ENQ count of -2^31, which has no absolute value
// at that width.
TEST_F(CmeTest, ACountOrPollPeriodBeyondItsWidthFailsInit)
{
    // The last number is the width in bits that the value exceeds, 0 where it must be accepted.
    // Some values would look harmless if cut off: 4294967298 is 2^32 + 2 and would become 2, and
    // 65566 is 65536 + 30 and would become a period of 30.
    expectSettingEdges<ProtCMEClass>({{"LLC_ENQRetries", "-2147483647", 0},
                                      {"LLC_ENQRetries", "-2147483648", 32},
                                      {"LLC_ENQRetries", "2147483648", 32},
                                      {"LLC_ENQRetries", "-9223372036854775808", 32},
                                      {"LLC_SendRetries", "2147483647", 0},
                                      {"LLC_SendRetries", "4294967298", 32},
                                      {"CME_ENQPollingTime", "-32768", 0},
                                      {"CME_ENQPollingTime", "65566", 16}},
                                     &cme);
}

TEST_F(CmeTest, TheMonitorTextOfASendKeepsTheRecordsLength)
{
    init();
    rig.peer.answer(QString(), QStringLiteral("<ACK>"));
    qint32 result = 0;
    EXPECT_TRUE(cme.Send(QStringLiteral("ABCDEF"), result, QStringLiteral("AB**EF")));
    ASSERT_EQ(rig.sink.sent.size(), 1);
    // The monitor gets the caller's masked text behind the header that went over the line, so the
    // length shown is that of the real record.
    EXPECT_EQ(rig.sink.sent[0].mon, QStringLiteral("<6>AB**EF"));
}

TEST_F(CmeTest, AStoppedSendQuotesTheCardRequestMaskedWhereTheLinkMasks)
{
    const QString record = QStringLiteral("<CCAuthRequest><AccountNum>4111111111111111</AccountNum></CCAuthRequest>");
    const QString masked = QStringLiteral("<CCAuthRequest><AccountNum>XXXXXXXXXXXX1111</AccountNum></CCAuthRequest>");
    struct Case
    {
        int monMask;
        QString monBuffer;
        QString quoted;
    };
    // With MonMask 0 the error quotes the record itself even though a masked text was passed. With
    // 3 it quotes the masked text, and with 2 and no masked text a fixed word takes the record's
    // place.
    const Case cases[] = {
        {0, masked, record},
        {3, masked, masked},
        {2, QString(), QStringLiteral("MASKED-DATA")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.monMask);
        rig.col.set(QStringLiteral("MonMask"), c.monMask);
        init();
        rig.sink.errors.clear();
        // The engine never answers; a stop request ends the send.
        SetStartStopReqHook([] { return 1; });
        qint32 result = 0;
        EXPECT_FALSE(cme.Send(record, result, c.monBuffer));
        // The hook is global, so it is removed before the ASSERT below can leave the test.
        SetStartStopReqHook({});
        ASSERT_EQ(rig.sink.errors.size(), 1u);
        EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Error ShutDown while sending: \"%1\"").arg(c.quoted));
        if (c.quoted != record)
            EXPECT_FALSE(rig.sink.errors[0].descr.contains(QLatin1String("4111111111111111")));
    }
}

TEST_F(CmeTest, TheIdleLineIsPolledAndAnUnansweredPollFailsTheFraming)
{
    set("CME_ENQPollingTime", QStringLiteral("30"));
    init();
    loop.advance(100000);
    // Polls at 31 s, then 15 s apart, the failure one interval after the third.
    ASSERT_GE(writeTimes.size(), 3u);
    EXPECT_EQ(rig.transport.written.mid(0, 3), QStringList(3, QStringLiteral("<ENQ>")));
    EXPECT_EQ(writeTimes[0], 31000);
    EXPECT_EQ(writeTimes[1], 46000);
    // Three polls are two retries after the first one, each waiting the 15 s of LLC_ENQTimeOut.
    EXPECT_EQ(writeTimes[2], 61000);
    ASSERT_FALSE(rig.sink.errors.empty());
    EXPECT_EQ(rig.sink.errors[0].number, Prot_ExpEnq);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Send retries expired"));
    EXPECT_TRUE(rig.sink.errors[0].source.startsWith(QStringLiteral("ProtCMEClass/moPollAnswerTimer_Timer/")));
}

// The poll's answer wait is the time-out in whole milliseconds, a half to
// the even neighbour.
TEST_F(CmeTest, ThePollsAnswerWaitIsRoundedHalfToEven)
{
    // The values lie on and beside a half: 1500.5 goes down to 1500 and 1501.5 up to 1502, which
    // tells this rule from plain rounding up or cutting off.
    const struct
    {
        const char *timeOut;
        qint64 waitMs;
    } cases[] = {{"1500.5", 1500}, {"1501.5", 1502}, {"1500.4", 1500}, {"1500.6", 1501}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.timeOut);
        set("CME_ENQPollingTime", QStringLiteral("30"));
        set("LLC_ENQTimeOut", QLatin1String(c.timeOut));
        init();
        writeTimes.clear();
        // Covers the first poll at 31 s and its repetition about 1.5 s later, whose distance is
        // the answer wait.
        loop.advance(40000);
        ASSERT_GE(writeTimes.size(), 2u);
        EXPECT_EQ(writeTimes[1] - writeTimes[0], c.waitMs);
    }
}

TEST_F(CmeTest, AnAnsweredPollKeepsTheLineAndASendWaitsForIt)
{
    set("CME_ENQPollingTime", QStringLiteral("30"));
    init();
    // The answer comes 2 s after the poll, well inside the 15 s, so no repetition is due.
    rig.peer.answer(QStringLiteral("<ENQ>"), QStringLiteral("<ACK>"), 2000);
    rig.peer.answer(QStringLiteral("<3>ABC"), QStringLiteral("<ACK>"));
    loop.advance(100000);
    EXPECT_TRUE(rig.sink.errors.empty());
    EXPECT_EQ(rig.transport.written, QStringList(3, QStringLiteral("<ENQ>")));
    // A send that comes while a poll waits goes once the poll is answered.
    writeTimes.clear();
    rig.transport.written.clear();
    // Polls follow each other every 31 s, the fourth at 124 s. The clock now stands at 124.5 s, so
    // that poll is out and its ACK is still 1.5 s away.
    loop.advance(24500);
    const qint64 before = now();
    ASSERT_EQ(rig.transport.written, QStringList{QStringLiteral("<ENQ>")});
    qint32 result = 0;
    EXPECT_TRUE(cme.Send(QStringLiteral("ABC"), result));
    EXPECT_EQ(rig.transport.written, QStringList({"<ENQ>", "<3>ABC"}));
    // The send has to sit out the rest of the poll's wait, 126 s less 124.5 s, before its own
    // frame goes out.
    EXPECT_GE(now() - before, 1500);
}

TEST_F(CmeTest, WithoutAPeriodNoPollIsSent)
{
    // A negative period switches polling off just as zero does. In the 100 s below, a period of 30
    // would have produced three polls.
    for (const char *period : {"0", "-1"}) {
        set("CME_ENQPollingTime", QLatin1String(period));
        init();
        rig.transport.written.clear();
        loop.advance(100000);
        EXPECT_TRUE(rig.transport.written.isEmpty()) << period;
    }
}

} // namespace
