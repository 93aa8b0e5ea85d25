// The S20 driver on the rig: actions to the switch's one-line records, the
// answer awaited after each record and counted down by the polling timer,
// the polling record, the switch's records to actions, and the link start
// for both types.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseS20Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Puts the schema namespace behind the element name, so <GuestIn RoomNum="12"/> becomes <GuestIn
// xmlns="x-schema:GuestInSchema_O" RoomNum="12"/>. The text must hold a blank after the name. An
// element without attributes, such as <LinkStart/>, has none and is passed to send() directly.
QString Out(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    // The name lies between the opening bracket and the first blank: for <GuestIn the blank is at
    // 8, so 7 characters are taken from position 1.
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(name));
}

// gtest builds a new fixture for each test, so the rig's members start fresh. The kept link record
// is reached by name instead, which is why the test that uses it clears it first.
class S20DriverTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("S20"), RegisterPbxDrivers); }
    // The cast is unchecked: it holds only while the rig has a driver of this class, so not
    // between driver.reset() and the next start().
    ParseS20Class &s20() { return static_cast<ParseS20Class &>(*driver); }
    // Init again after items changed.
    void reinit()
    {
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with the
        // sink not cleared.
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
    // The switch takes the last record.
    QStringList answerOk()
    {
        // The sink is not cleared here, so the size before the answer separates the records it
        // released from the older ones. This counts on Received() writing the next record before
        // it returns.
        const qsizetype before = sink.sent.size();
        driver->Received(QStringLiteral("OK\r"));
        return sink.sent.mid(before);
    }
};

// Each row is one action with all the records it must cause, in order. The test plays the switch
// and answers until nothing more comes, so both the content and the one-at-a-time sending are
// checked.
TEST_F(S20DriverTest, ActionsBecomeRecordsEachAfterTheAnswerToTheOneBefore)
{
    host.linkState = 0;
    struct Case
    {
        const char *afs;
        const char *action;
        QStringList records;
    };
    // The room is trimmed, then cut or padded to 4 characters: 1234567 gives 1234, 12 gives 12 and
    // two blanks. The name is trimmed and brought to 16, so "Mr Alpha Beta Gammaray" ends after
    // "Ga". With _UseAFS at N the check-in and check-out lose their N record, but a
    // GuestdataChange still sends it. A shared check-out and a flag with a leading star send
    // nothing.
    const std::vector<Case> cases = {
        {"Y", R"(<GuestIn RoomNum="1234567" GuestFormattedname="  Mr Alpha Beta Gammaray  "/>)",
         {QStringLiteral("SF1234"), QStringLiteral("N 1234 Mr Alpha Beta Ga")}},
        {"Y", R"(<GuestIn RoomNum="12"/>)", {QStringLiteral("SF12  "), QStringLiteral("N 12   ") + QString(16, u' ')}},
        {"N", R"(<GuestIn RoomNum="12" GuestName="A"/>)", {QStringLiteral("SF12  ")}},
        {"N", R"(<GuestdataChange RoomNum="12" GuestName="A"/>)", {QStringLiteral("N 12   A") + QString(15, u' ')}},
        {"Y", R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", {}},
        {"Y", R"(<GuestOut RoomNum="12"/>)",
         {QStringLiteral("SH12  "), QStringLiteral("N 12  "), QStringLiteral("CF12  ")}},
        {"N", R"(<GuestOut RoomNum="12"/>)", {QStringLiteral("SH12  ")}},
        {"Y", R"(<RoomEquipment RoomNum="12" ClassofService="*0"/>)", {}},
        {"Y", R"(<RoomEquipment RoomNum="12" ClassofService="0" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {QStringLiteral("SH12  "), QStringLiteral("SM12  "), QStringLiteral("CD12  ")}},
        {"Y", R"(<RoomEquipment RoomNum="12" ClassofService="2"/>)", {QStringLiteral("SF12  ")}},
        {"Y", R"(<RoomEquipment RoomNum="12" ClassofService="x"/>)", {QStringLiteral("SF12  ")}},
        {"N", R"(<RoomEquipment RoomNum="12" MessageLightstatus="1"/>)", {}},
        {"Y", R"(<WakeupSet RoomNum=" 12 " Time="063000"/>)", {QStringLiteral("SW12  0630")}},
        {"Y", R"(<WakeupClear RoomNum="12"/>)", {QStringLiteral("CW12  ")}},
        {"Y", R"(<PostAnswer RoomNum="12" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_UseAFS"), QString::fromLatin1(c.afs));
        // The option takes effect through Init, so each row needs a new one. It also empties the
        // sink, which keeps the rows apart.
        reinit();
        // The first record goes at once; each further one when the switch
        // answered the one before.
        QStringList sent = send(Out(c.action));
        // Zero is allowed for the actions without a record; two would mean that a record went out
        // before the answer to the first.
        EXPECT_LE(sent.size(), 1) << c.action;
        // For the full check-out the send gives SH, the first OK brings N, the second CF, and the
        // last one nothing. The break on an empty answer keeps a wait that never ends from looping
        // forever; the replyWait() check below then reports it.
        while (s20().replyWait()) {
            const QStringList next = answerOk();
            sent += next;
            if (next.isEmpty())
                break;
        }
        EXPECT_EQ(sent, c.records) << c.action;
        EXPECT_FALSE(s20().replyWait()) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// A flag is read as a number and compared as it stands: class of service 0
// bars, the lamp and do-not-disturb are on only for the number 1, and text
// that is no number equals none of them.
TEST_F(S20DriverTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    host.linkState = 0;
    setOption(QStringLiteral("_UseAFS"), QStringLiteral("Y"));
    reinit();
    // Sends one flag text and then answers OK. Without the answer the next record would stay in
    // the queue and the following send would return an empty list.
    const auto one = [&](const char *pattern, const char *text) {
        const QStringList sent = send(Out(WithFlag(pattern, text).toUtf8().constData()));
        answerOk();
        return sent;
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Lives to the end of the pass, so the separator holds for all three sends below.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(one(R"(<RoomEquipment RoomNum="12" ClassofService="%1"/>)", f.text),
                  QStringList({f.number == 0 ? "SH12  " : "SF12  "}));
        EXPECT_EQ(one(R"(<RoomEquipment RoomNum="12" MessageLightstatus="%1"/>)", f.text),
                  QStringList({f.number == 1 ? "SM12  " : "CM12  "}));
        EXPECT_EQ(one(R"(<RoomEquipment RoomNum="12" DoNotdisturb="%1"/>)", f.text),
                  QStringList({f.number == 1 ? "SD12  " : "CD12  "}));
    }
    // Text without a number is not equal to 0 and so unbars the room. No error is reported for it,
    // as the last check of the test shows.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        EXPECT_EQ(one(R"(<RoomEquipment RoomNum="12" ClassofService="%1"/>)", text), QStringList({"SF12  "}));
    }
    EXPECT_TRUE(sink.errors.empty());
}

// The polling interval is the default of 1000 ms. Nothing may go out within 3500 ms, and the lamp
// record must have gone after 4100 ms, just over four intervals.
TEST_F(S20DriverTest, AnUnansweredRecordWaitsThreeToFourPollingIntervals)
{
    host.linkState = 0;
    send(Out(R"(<RoomEquipment RoomNum="12" ClassofService="0" MessageLightstatus="1"/>)"));
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("SH12  ")});
    EXPECT_EQ(s20().recordsWaiting(), 1);
    // Emptied so that the next two checks see only what the timer releases, not the SH record
    // already written.
    sink.sent.clear();
    loop.pump(3500);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the lamp waits for the answer";
    loop.pump(600);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("SM12  ")});
    // An error answer also ends the wait, with its line.
    driver->Received(QStringLiteral("ERR\r"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Received error message.")));
    EXPECT_FALSE(s20().replyWait());
}

TEST_F(S20DriverTest, ThePollGoesOnlyWhileAliveAndNoAnswerIsAwaited)
{
    // Neither the time spent in state -2 nor a LinkStart in state 0 may queue a poll; the check
    // below covers both.
    host.linkState = -2;
    loop.pump(1500);
    host.linkState = 0;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(host.queued.empty());
    // The LinkStart has its effect in state -3. The state then goes back to 0, and one interval of
    // 1000 ms queues exactly one poll.
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = 0;
    loop.pump(1000);
    EXPECT_EQ(queued(), QStringList{QStringLiteral("R")});
    // The poll comes back as DataThrough: written without a wait.
    EXPECT_EQ(send(Out(R"(<DataThrough Cryptogram="R"/>)")), QStringList{QStringLiteral("R")});
    EXPECT_FALSE(s20().replyWait());
    // While an answer is awaited, the poll is neither queued nor written.
    send(Out(R"(<WakeupClear RoomNum="12"/>)"));
    host.queued.clear();
    // One interval is less than the three that a wait lasts at least, so the answer is still
    // awaited during this pump and the check after it.
    loop.pump(1000);
    EXPECT_TRUE(host.queued.empty());
    EXPECT_TRUE(send(Out(R"(<DataThrough Cryptogram="R"/>)")).isEmpty());
    // Request mode off: no poll at all.
    setOption(QStringLiteral("_RequestMode"), QStringLiteral("N"));
    reinit();
    send(QStringLiteral("<LinkStart/>"));
    // Ends the wait of the WakeupClear record, so that a missing poll can be put down to the
    // option alone. The 5000 ms that follow would have room for five polls.
    answerOk();
    host.queued.clear();
    loop.pump(5000);
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(S20DriverTest, PollingIntervalIsCappedAndOnlyNumbersCount)
{
    setOption(QStringLiteral("_Polling_TimeOut"), QStringLiteral("90000"));
    reinit();
    EXPECT_EQ(s20().pollingIntervalMs(), 60000);
    // The old driver goes before the rig starts another. A new one cannot hold the 60000 of the
    // last Init, so the 1000 read below is the default taken for "abc".
    driver.reset();
    start(QStringLiteral("S20"), RegisterPbxDrivers, QStringLiteral("S20_Polling_TimeOut=\"abc\""));
    EXPECT_EQ(s20().pollingIntervalMs(), 1000);
    // The lower-case letter does not count as N: the check-in still has its SF and N records, the
    // first from the send and the second after the answer.
    setOption(QStringLiteral("_UseAFS"), QStringLiteral("n"));
    reinit();
    host.linkState = 0;
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="1" GuestName="A"/>)")).size(), 1);
    answerOk();
    EXPECT_EQ(sink.sent.size(), 2) << "only N switches the name records off";
}

TEST_F(S20DriverTest, TheSwitchsRecordsBecomeActions)
{
    // The rig's clock stands at 12:00 on 5 January 2026.
    struct Case
    {
        const char *offset;
        QString record;
        std::vector<const char *> actions;
    };
    // Read from the digits in the middle: 37 pulses, 15:52, day 30, month 06. The record has no
    // year, so the year of the rig's clock makes it 260630.
    const QString sample = QStringLiteral("C101 0049892123080      3715523006           3\r");
    // A Duration appears once the offset is not 0; offset 37 meets blanks in the sample, giving
    // 000000. In the D records the digit after the four room characters selects the meaning: 3 is
    // a minibar article, so 3131 is number 1 of article 31; 4 is an amount, which needs the blank
    // behind it; 1 is the room status; 2 gives no action. A wake-up at 06:30 is before the clock's
    // 12:00 and moves to the next day, while 12:30 stays on the same one.
    const std::vector<Case> cases = {
        {"0", sample,
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260630" Time="155200" DialedDigits="0049892123080" MeterPulse="37"/>)"}},
        {"37", sample,
         {R"(<PostSimple RoomNum="101" PostType="T" Date="260630" Time="155200" DialedDigits="0049892123080" MeterPulse="37" Duration="000000"/>)"}},
        {"0", QStringLiteral("D01233131\r"),
         {R"(<PostSimple RoomNum="123" PostType="M" Date="260105" Time="120000" MinibarArtNum="1" MinibarArticle="31"/>)"}},
        {"0", QStringLiteral("D01233105\r"),
         {R"(<PostSimple RoomNum="123" PostType="M" Date="260105" Time="120000" MinibarArtNum="1" MinibarArticle="5"/>)"}},
        {"0", QStringLiteral("D01234000125 \r"),
         {R"(<PostSimple RoomNum="123" PostType="M" Date="260105" Time="120000" TotalAmount="125"/>)"}},
        {"0", QStringLiteral("D01234000125\r"), {}},
        {"0", QStringLiteral("D101 11\r"), {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"0", QStringLiteral("D101 21\r"), {}},
        {"0", QStringLiteral("W101 0630\r"), {R"(<WakeupSet RoomNum="101" Time="063000" Date="260106"/>)"}},
        {"0", QStringLiteral("W101 1230\r"), {R"(<WakeupSet RoomNum="101" Time="123000" Date="260105"/>)"}},
        {"0", QStringLiteral("Q101 \r"), {R"(<WakeupClear RoomNum="101"/>)"}},
        {"0", QStringLiteral("A101 15001\r"), {R"(<WakeupResult RoomNum="101" AnswerStat="OK"/>)"}},
        {"0", QStringLiteral("N101     T\r"), {R"(<WakeupResult RoomNum="101" AnswerStat="NR"/>)"}},
        {"0", QStringLiteral("N101     \r"), {}},
        {"0", QStringLiteral("R\r"), {}},
        {"0", QStringLiteral("OK\r"), {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_DurationOffset"), QString::fromLatin1(c.offset));
        reinit();
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty());
        // Records without an action, such as R, OK or a blank N record, are still known ones and
        // must not be reported as unsupported, unlike the F and H records below.
        EXPECT_FALSE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unsupported record.")));
    }
    for (const char *record : {"F1\r", "H1\r"}) {
        EXPECT_TRUE(receive(QString::fromLatin1(record)).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unsupported record.")));
    }
}

TEST_F(S20DriverTest, ARecordLeftWaitingWhoseLinkFellIsKept)
{
    host.linkState = 0;
    // A record kept earlier under this name would make the check at the end pass by itself.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    send(Out(R"(<RoomEquipment RoomNum="12" ClassofService="0" MessageLightstatus="1"/>)"));
    // The lamp record's turn comes when the line no longer takes records.
    sink.sendResultBits = 8;
    loop.pump(4100);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The record was not delivered, so no answer can come and the driver must not go on waiting
    // for one.
    EXPECT_FALSE(s20().replyWait());
}

TEST_F(S20DriverTest, LinkStartOfTheA52TypeCarriesItsOwnCode)
{
    driver.reset();
    start(QStringLiteral("A52"), RegisterPbxDrivers);
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    // One LinkStart, 13 schemas and one LinkAlive: the schemas stand at 1 to 13, so index 13 below
    // is the last of them. The ASSERT also guards the indexed reads.
    ASSERT_EQ(sink.received.size(), 1u + 13u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"A52\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"1.4\"")));
    EXPECT_TRUE(sink.received.at(8).contains(QStringLiteral("DataThroughSchema_O")));
    EXPECT_TRUE(sink.received.at(13).contains(QStringLiteral("PostSimpleSchema_I")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // In these two states a LinkAlive is taken without any reply; in state -7 below the driver
    // answers it with a new LinkStart.
    for (qint32 state : {-2, 0}) {
        host.linkState = state;
        EXPECT_TRUE(send(QStringLiteral("<LinkAlive/>")).isEmpty());
        EXPECT_TRUE(sink.received.empty());
    }
    host.linkState = -7;
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkStart")));
}

} // namespace
