// The ABC driver on the rig: every command record in a login session of
// its own against a scripted switch, the session's answers and time-outs,
// the record kept when no session takes it, and the switch's records.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseABCClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Cr = QStringLiteral("\r");

// The reference goes in right after the element name, so the text must have a space there: for
// <GuestIn RoomNum="101"/> the first space is at 8, the name is the 7 characters from 1, and the
// insertion names GuestInSchema_O.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

// The switch's side of the session, answering from the event loop: the
// opening CR with openAnswer, the record's CR with recordAnswer, the
// logout with "*"; an empty answer is silence. It collects the records.
class SwitchSink : public DriverSink
{
public:
    // The base sink notes the send first, so sent holds it even when no answer follows. The answer
    // is chosen from the state the driver is in while it sends, not from the text alone, because
    // the same CR opens a session in one state and ends a record in another.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &mon) override
    {
        DriverSink::OnSend(psBuffer, piResult, mon);
        if (!driver)
            return;
        const auto state = driver->sessionState();
        QString reply;
        // The open state has to be asked first. A record goes out one character at a time and
        // begins with "h", which would otherwise be taken for the login below and answered in the
        // middle of the record.
        if (state == ParseABCClass::AbcOpen) {
            if (psBuffer == Cr) {
                // The CR itself is not stored; it closes the text gathered so far, so a record
                // sent again after a repeat request appears in the list once more.
                records.append(current);
                current.clear();
                reply = recordAnswer;
            } else {
                current += psBuffer;
            }
        } else if (psBuffer == Cr && state == ParseABCClass::AbcStartAgain) {
            ++openings;
            reply = openAnswer;
        } else if (psBuffer == QLatin1String("h0") + Cr) {
            reply = logoutAnswer;
        } else if (psBuffer == QLatin1String("h")) {
            reply = loginAnswer;
        }
        if (!reply.isEmpty()) {
            ParseABCClass *target = driver;
            // The answer is posted, not passed on directly, so the driver gets it from the event
            // loop after its send has returned and not nested inside OnSend. Pointer and text are
            // captured by value since the locals are gone by then; the driver must still exist
            // when the loop runs.
            qor::EventLoop::current().post([target, reply] { target->Received(reply); });
        }
    }
    ParseABCClass *driver = nullptr;
    // With these defaults a session runs through without a time-out. A test empties one of them to
    // make the switch silent at just that step.
    QString openAnswer = Cr, recordAnswer = Cr, logoutAnswer = QStringLiteral("*"), loginAnswer = QStringLiteral("I");
    QStringList records;
    QString current;
    int openings = 0;
};

class AbcTest : public DriverRig
{
protected:
    void SetUp() override
    {
        // The driver exists only after start, so the sink gets its pointer here and then takes the
        // place of the rig's own sink. Until the pointer is set, OnSend notes sends but answers
        // nothing.
        start(QStringLiteral("ABC"), RegisterPbxDrivers);
        switchSink.driver = static_cast<ParseABCClass *>(driver.get());
        driver->SetParseEvt(&switchSink);
        host.linkState = 0;
        // The kept record is stored under the link's name and not in the fixture, so it is cleared
        // before and after each test; a leftover would otherwise change what HasLinkParseRec
        // reports.
        ClearLinkParseRec(QStringLiteral("QOR1"));
    }
    void TearDown() override { ClearLinkParseRec(QStringLiteral("QOR1")); }
    // Sends one action and gives back the records the switch collected. The lists can be read
    // straight after Send because the sessions have run to their end by then. The opening count is
    // reset too, so it belongs to this action alone.
    QStringList records(const char *xml, qint32 *result = nullptr)
    {
        switchSink.records.clear();
        switchSink.received.clear();
        switchSink.mon.clear();
        switchSink.openings = 0;
        qint32 word = 0;
        driver->Send(WithSchemaRef(xml), word);
        if (result)
            *result = word;
        return switchSink.records;
    }
    QStringList monitorLines() const
    {
        QStringList lines;
        for (const MonLine &m : switchSink.mon)
            if (m.type == MonMessLvl4)
                lines.append(m.value.toString());
        return lines;
    }
    SwitchSink switchSink;
};

// Writes the tab between fields as "|" to keep the expected records readable: "h5|101|1" stands
// for h5, tab, 101, tab, 1. A record with a real "|" can't be written this way.
QString T(const char *fields)
{
    return QString::fromUtf8(fields).replace(u'|', u'\t');
}

// The first case shows the name rules together: blanks around the room number go, the first letter
// becomes a capital, "*" becomes ".", and the 22 characters are cut to 17, which leaves the blank
// after "gamma". Without a name the h4 record still goes, with a single blank.
TEST_F(AbcTest, ActionsBecomeCommandRecordsInSessions)
{
    const struct
    {
        const char *selector;
        const char *action;
        QStringList records;
    } cases[] = {
        {"0",
         R"(<GuestIn RoomNum=" 101 " GuestName="alpha*beta gamma delta"/>)",
         {T("h5|101|1"), T("h4|101|Alpha.beta gamma ")}},
        {"1", R"(<GuestIn RoomNum="101"/>)", {T("h3|101|1"), T("h4|101| ")}},
        {"0", R"(<GuestdataChange RoomNum="101" GuestFormattedname="1 Alpha" GuestName="x"/>)", {T("h4|101|1 Alpha")}},
        {"0", R"(<GuestOut RoomNum="101"/>)", {T("h5|101|0"), T("h4|101|0")}},
        {"1", R"(<GuestOut RoomNum="101"/>)", {T("h3|101|0"), T("h5|101|0")}},
        {"0", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"0",
         R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="1" DoNotdisturb="1"/>)",
         {T("h5|101|1"), T("h12|101|1|999"), T("h8|101|1")}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="0"/>)", {T("h12|101|0")}},
        {"0", R"(<WakeupSet RoomNum="101" Time="063000"/>)", {T("h6|101|1|0630")}},
        {"0", R"(<WakeupClear RoomNum="101" Time="063000"/>)", {T("h6|101|0")}},
        {"0", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &c : cases) {
        setOption(QStringLiteral("_CheckinRecordSelector"), QString::fromLatin1(c.selector));
        // The selector takes effect through Init, so the driver is initialised again for each
        // case. It decides between h5 and h3 at check-in, and at check-out between h5 with h4 and
        // h3 with h5.
        ASSERT_TRUE(driver->Init(col));
        qint32 result = 0;
        EXPECT_EQ(records(c.action, &result), c.records) << c.action;
        EXPECT_EQ(result, 0) << c.action;
        // One opening CR for each record shows that two records of one action don't share a
        // session; an action without records must not open one at all.
        EXPECT_EQ(switchSink.openings, c.records.size()) << c.action;
        EXPECT_EQ(switchSink.driver->sessionState(), ParseABCClass::AbcIdle);
    }
    // This selector turns the do-not-disturb value round: the flag 1 gave h8 with 1 in the cases
    // above and gives h8 with 0 here.
    setOption(QStringLiteral("_DndRecordSelector"), QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(records(R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"), QStringList({T("h8|101|0")}));
}

// A flag is read as a number and compared as it stands: the class of
// service is open for any number but 0, the lamp and do-not-disturb are on
// only for the number 1.
TEST_F(AbcTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    const auto sent = [&](const char *pattern, const char *text, qint32 *result = nullptr) {
        return records(WithFlag(pattern, text).toUtf8().constData(), result);
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // The separator holds until the end of this pass, so the driver reads the text under the
        // same setting for which the expected number was given.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // The three checks differ on purpose: a flag read as 2 opens the class of service (h5 with
        // 1) but leaves lamp and do-not-disturb off (h12 with 0, h8 with 0).
        EXPECT_EQ(sent(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text),
                  QStringList({T(f.number != 0 ? "h5|101|1" : "h5|101|0")}));
        EXPECT_EQ(sent(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text),
                  QStringList({T(f.number == 1 ? "h12|101|1|999" : "h12|101|0")}));
        EXPECT_EQ(sent(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text),
                  QStringList({T(f.number == 1 ? "h8|101|1" : "h8|101|0")}));
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(sent(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text, &result).isEmpty());
        // Text that is no number must not pass for 0, which would send h5 with 0 and close the
        // line. No record goes, and bit 64 of the result reports it; the bit is masked out so that
        // other bits don't matter.
        EXPECT_EQ(result & 64, 64);
    }
}

TEST_F(AbcTest, ANormalSessionStepByStep)
{
    records(R"(<WakeupClear RoomNum="101" Time="0630"/>)");
    // The whole list is compared, so an extra, missing or swapped state change fails. The CR is
    // received twice with different effect: in Opening it leads to Open, in Waiting it leads to
    // Closing.
    EXPECT_EQ(monitorLines(),
              QStringList({"Send - State: StartAgain", "Send - State: Opening", "Recvd 'CR' - State: Opening -> Open",
                           "Send - State: Open", "Send - State: Waiting", "Recvd 'CR' - State: Waiting -> Closing",
                           "Send - State: Closing", "Send - State: Logout 7", "Recvd '*' - State: -> Closed",
                           "Send finished - State: Idle"}));
    // n characters and the CR, each its own send.
    EXPECT_EQ(switchSink.sent.count(QStringLiteral("6")), 1);
}

// After the unanswered CR the driver sends "h", and the switch's "I" leads straight to Open. The
// count of 1 shows that the record goes in that session without a second opening.
TEST_F(AbcTest, ALoginAfterTheOpeningTimedOut)
{
    switchSink.openAnswer.clear();
    EXPECT_EQ(records(R"(<WakeupClear RoomNum="101" Time="0630"/>)"), QStringList({T("h6|101|0")}));
    const QStringList lines = monitorLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("Timeout - State: Opening -> LoginAfterTimeout_8")));
    EXPECT_TRUE(lines.contains(QStringLiteral("Recvd 'I' - State: LoginWait_9 -> Open")));
    EXPECT_EQ(switchSink.openings, 1);
}

TEST_F(AbcTest, ASilentSwitchLeavesTheRecordKeptAndTheLinkEnded)
{
    switchSink.openAnswer.clear();
    switchSink.loginAnswer.clear();
    qint32 result = 0;
    EXPECT_TRUE(records(R"(<GuestOut RoomNum="101"/>)", &result).isEmpty());
    EXPECT_EQ(result & SendKeepParseRec, SendKeepParseRec);
    // StartAgain is entered six times but only five of them send the opening CR; the sixth entry
    // gives up. The bound keeps a dead switch from holding the driver for ever.
    EXPECT_EQ(switchSink.openings, 5);
    EXPECT_EQ(monitorLines().count(QStringLiteral("Send - State: StartAgain")), 6);
    // The second record of the action is not tried.
    EXPECT_EQ(switchSink.sent.count(Cr), 5);
    EXPECT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    ASSERT_FALSE(switchSink.received.isEmpty());
    EXPECT_TRUE(switchSink.received.last().startsWith(QLatin1String("<LinkEnd")));
}

// Here the switch did get the record, and only its answer is missing. The driver still closes the
// session in the normal way but reports the record as not delivered and keeps it.
TEST_F(AbcTest, AnUnansweredRecordIsNotTakenForDelivered)
{
    switchSink.recordAnswer.clear();
    qint32 result = 0;
    EXPECT_EQ(records(R"(<WakeupClear RoomNum="101" Time="0630"/>)", &result), QStringList({T("h6|101|0")}));
    EXPECT_TRUE(monitorLines().contains(QStringLiteral("Timeout - State: Waiting -> Closing")));
    EXPECT_EQ(result & SendKeepParseRec, SendKeepParseRec);
    EXPECT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
}

TEST_F(AbcTest, ARepeatAskedWithEIsBounded)
{
    setOption(QStringLiteral("_CheckinRecordSelector"), QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    switchSink.recordAnswer = QStringLiteral("e");
    // With "e" as the answer each time, the record goes out six times, the first send and five
    // repeats, and the session still ends in Idle.
    EXPECT_EQ(records(R"(<WakeupClear RoomNum="101" Time="0630"/>)").size(), 6);
    EXPECT_EQ(switchSink.driver->sessionState(), ParseABCClass::AbcIdle);
}

TEST_F(AbcTest, TheKeptRecordGoesAgainAtLinkStart)
{
    SaveLinkParseRec(QStringLiteral("QOR1"), WithSchemaRef(R"(<WakeupClear RoomNum="101" Time="0630"/>)"));
    host.linkState = -3;
    switchSink.records.clear();
    qint32 result = 0;
    // LinkStart is sent directly and not through records(), because WithSchemaRef needs a space
    // after the element name. The kept record goes out during the link start and is removed once
    // the switch has taken it.
    driver->Send(QStringLiteral("<LinkStart/>"), result);
    EXPECT_EQ(switchSink.records, QStringList({T("h6|101|0")}));
    EXPECT_TRUE(switchSink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
}

TEST_F(AbcTest, OptionsOutOfRangeFailTheInit)
{
    setOption(QStringLiteral("_CommandTimeout"), QStringLiteral("40000"));
    // Cleared first, so that the one error counted below comes from this Init.
    switchSink.clear();
    EXPECT_FALSE(driver->Init(col));
    EXPECT_EQ(switchSink.errors.size(), 1u);
}

TEST_F(AbcTest, SwitchRecordsBecomeActions)
{
    // The record is read by position: room at 1, date at 10, time at 17 with its colon at 19,
    // duration at 23, trunk at 32 and units at 38. The edits below rely on these places.
    const QString charge = QStringLiteral("\t00101    251231 23:59 01H02M03 TRK1  00005 0049301234");
    const auto receive = [this](const QString &record) {
        switchSink.clear();
        driver->Received(record);
        QStringList actions;
        for (const QString &xml : switchSink.received)
            actions.append(ActionText(xml));
        return actions;
    };
    EXPECT_EQ(
        receive(charge),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" Date="251231" Time="235900" Duration="010203" PostRoute="TRK1 " MeterPulse="5" PostType="T" DialedDigits="0049301234"/>)"}));
    setOption(QStringLiteral("_ChargeMode"), QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    QString amount = charge;
    // Replaces the five characters of the units field by an amount of the same width, so later
    // columns stay in place. "012.5" comes out as 125, without point and leading zero, and the
    // type changes from T to C.
    amount.replace(38, 5, QStringLiteral("012.5"));
    EXPECT_EQ(
        receive(amount),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" Date="251231" Time="235900" Duration="010203" PostRoute="TRK1 " TotalAmount="125" PostType="C" DialedDigits="0049301234"/>)"}));
    QString wrong = charge;
    wrong[19] = u'.';
    EXPECT_TRUE(receive(wrong).isEmpty());
    EXPECT_TRUE(switchSink.hasMon(
        MonMessLvl2, QStringLiteral("Warning: received charge record with wrong format, record will be ignored")));
    EXPECT_TRUE(receive(QStringLiteral("\t00101    251231 23:59 01H02M03 TRK1  00005 0049*")).isEmpty());
    const QString alarm = QStringLiteral("31.12.25 23:59 USER ALARM 3012           0101 more");
    EXPECT_EQ(
        receive(alarm),
        ActionTexts(
            {R"(<PostSimple PostType="M" RoomNum="101" Date="251231" Time="235900" MinibarArtNum="3" MinibarArticle="12"/>)"}));
    QString status = alarm;
    // The four characters at 26 select the action: "3012" is split into article number 3 and
    // article 12 and posted as minibar, while "0000" becomes a room status of 0. A letter in the
    // first place gives no action.
    status.replace(26, 4, QStringLiteral("0000"));
    EXPECT_EQ(receive(status), ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="0"/>)"}));
    QString letter = alarm;
    letter[26] = u'x';
    EXPECT_TRUE(receive(letter).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("xx[<--|]")).isEmpty());
    // The text yields no action but is answered with the single character 0x1A. The sink was
    // cleared just before this receive, so the list holds that answer alone.
    EXPECT_EQ(switchSink.sent, QStringList({QStringLiteral("\x1A")}));
    EXPECT_TRUE(switchSink.errors.empty());
}

} // namespace
