// The Robobar, HeadButler and Smart Cube minibar drivers on the rig: the
// options and the stored sequence number read at Init, the schemas and
// link-up of a link start, the restart handshake both ways on the virtual
// clock, the guest and room records with and without a resynchronisation,
// the consumption records with their duplicate check, and the error paths.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/Timer.h"
#include "core/UserSettings.h"
#include "drivers/minibar/MinibarDrivers.h"
#include "drivers/minibar/ParseROBClass.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

QString Pad(const QString &text, qint32 width)
{
    // The last argument also cuts text that is longer than the width. The records have fixed
    // columns, so one long text would otherwise shift the fields behind it.
    return text.leftJustified(width, u' ', true);
}

// A consumption record of the Robobar with the room width 4 (49
// characters), or its reversal with a second date and time (59).
QString RobConsumption(const QString &type, const QString &sequence, const QString &room, const QString &amount)
{
    // The widths add up to 49: type 1, sequence number 5, room 4, article 2, amount 7, text 20,
    // date and time 10. The arguments are not padded here, so callers must pass them at exactly
    // these widths.
    QString record = type + sequence + room + QStringLiteral("12") + amount + Pad(QStringLiteral("Coke Zero"), 20)
                     + QStringLiteral("0502131230");
    // Only type "O" gets the second date and time, one day and one minute after the first. An
    // expected posting therefore shows which of the two was read.
    if (type == QLatin1String("O"))
        record += QStringLiteral("0502141231");
    return record;
}

// Points the settings at a temporary folder, so a sequence number stored by one test is not found
// by the next. Several tests start more than one driver type in turn through startAs.
class MinibarTest : public DriverRig
{
protected:
    void SetUp() override
    {
        // Without a valid folder the test ends here, before the settings are pointed at an
        // unusable path.
        ASSERT_TRUE(settings.isValid());
        SetSettingsFolder(settings.path());
    }
    void TearDown() override
    {
        // The kept record is found by the name "QOR1" and not through the driver object, so
        // destroying the driver is not enough to remove it.
        ClearLinkProtRec(QStringLiteral("QOR1"));
        SetSettingsFolder(QString());
    }
    void startAs(const QString &fktLogo, const QString &typeAttrs = QString())
    {
        // The previous driver is destroyed before the next one is started, because a test may call
        // this several times within one fixture.
        driver.reset();
        start(fktLogo, RegisterMinibarDrivers, typeAttrs);
        // Cleared after the start, so a record kept for an earlier driver of the same test cannot
        // be taken for one of the new driver.
        ClearLinkProtRec(QStringLiteral("QOR1"));
    }
    // The cast is unchecked. It holds only while the driver started by startAs is a ParseROBClass
    // or derived from it, so a type with another base needs its own accessor.
    ParseROBClass &rob() { return static_cast<ParseROBClass &>(*driver); }
    // The records of a link start, the link state left where it was.
    QStringList linkStart()
    {
        // The state stays at LinkStartReq afterwards. A test that goes on with a live link has to
        // set LinkAlive itself.
        host.linkState = LinkStartReq;
        // Emptied first, so that queued() shows only what this link start has queued.
        host.queued.clear();
        return send(QStringLiteral("<LinkStart/>"));
    }
    bool raisedLinkAlive() const
    {
        // Compares the beginning only, since attributes may follow the element name.
        for (const QString &xml : sink.received)
            if (xml.startsWith(QStringLiteral("<LinkAlive")))
                return true;
        return false;
    }
    // GoogleTest builds a new fixture for each test, so each one gets its own folder, which is
    // deleted with the fixture.
    QTemporaryDir settings;
};

TEST_F(MinibarTest, EachTypeDeclaresItsOwnSchemas)
{
    // The three types declare the same number of schemas but not the same set: ROB and BUT have
    // RoomEquipment, SCB has GuestdataChange in its place. The count alone would not notice a
    // mix-up, hence the checks by name.
    const struct
    {
        const char *fktLogo;
        const char *version;
        qsizetype count;
        const char *guestIn;
    } cases[] = {{"ROB", "1.8", 9, "SwapFlag"}, {"BUT", "1.2", 9, ""}, {"SCB", "1.0", 9, "ClassofService"}};
    for (const auto &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo));
        linkStart();
        QStringList names;
        QString guestIn;
        static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
        // Entries without a schema name, such as the LinkAlive, do not match and are not counted.
        // The GuestIn schema is kept whole because its attributes are checked further down.
        for (const QString &xml : sink.received)
            if (const QRegularExpressionMatch m = name.match(xml); m.hasMatch()) {
                names.append(m.captured(1));
                if (m.captured(1) == QLatin1String("GuestInSchema_O"))
                    guestIn = xml;
            }
        EXPECT_EQ(names.size(), c.count) << c.fktLogo << " " << names.join(u' ').toStdString();
        EXPECT_EQ(names.contains(QStringLiteral("RoomEquipmentSchema_O")), QLatin1String(c.fktLogo) != "SCB");
        EXPECT_EQ(names.contains(QStringLiteral("GuestdataChangeSchema_O")), QLatin1String(c.fktLogo) == "SCB");
        // Looks at the first character of the expected text. A row without one takes the other
        // branch, which checks that SwapFlag is not declared.
        if (*c.guestIn)
            EXPECT_TRUE(guestIn.contains(QLatin1String(c.guestIn))) << c.fktLogo;
        else
            EXPECT_FALSE(guestIn.contains(QStringLiteral("SwapFlag")));
        // The version and the interface family are expected in the first entry raised, ahead of
        // the schemas.
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"%1\"").arg(QLatin1String(c.version))));
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"MB\"")));
    }
}

// Follows a Robobar that has not been told to send restart records: no handshake holds back the
// LinkAlive, and no timer runs. The minibar may still announce its own restart, which is answered
// with a start record and a request for the data.
TEST_F(MinibarTest, WithoutRestartRecordsTheLinkComesUpAtOnceAndTheMinibarsRestartIsAnswered)
{
    startAs(QStringLiteral("ROB"));
    EXPECT_TRUE(linkStart().isEmpty());
    EXPECT_TRUE(raisedLinkAlive());
    EXPECT_FALSE(rob().restartTimerRunning());
    host.linkState = LinkAlive;
    // Two virtual minutes would be enough for two repeats if a timer were running. They also move
    // the clock from 12:00 to 12:02, which the start records below show as 1202.
    loop.advance(120000);
    EXPECT_TRUE(host.queued.empty());

    for (const char *restart : {"*", "S"}) {
        // Emptied for each pass, otherwise the answer to "*" would still be in the queue when "S"
        // is checked.
        host.queued.clear();
        const QStringList actions = receive(QString::fromLatin1(restart));
        // Two minutes on the clock have passed.
        EXPECT_EQ(queued(), QStringList{QStringLiteral("S02     2601051202")}) << restart;
        ASSERT_EQ(actions.size(), 1u);
        EXPECT_EQ(actions[0], ActionText(QStringLiteral(
                                  R"(<DataResync Date="260105" Time="120200" RequestType="312"/>)")));
        EXPECT_EQ(host.queued[0].priority, 4);
    }
}

// With ROB_Send_Restart the link start only queues "*" and starts the timer. The LinkAlive is held
// back until the minibar answers, and that answer also stops the repeats.
TEST_F(MinibarTest, TheDriversRestartRecordRepeatsEveryMinuteUntilTheMinibarAnswers)
{
    startAs(QStringLiteral("ROB"), QStringLiteral("ROB_Send_Restart=\"Y\" ROB_Swap_On_Restart=\"N\""));
    linkStart();
    EXPECT_EQ(queued(), QStringList{QStringLiteral("*")});
    EXPECT_FALSE(raisedLinkAlive());
    EXPECT_TRUE(rob().restartTimerRunning());
    // The two steps enclose the interval: nothing new after 50 seconds, the second "*" once the
    // full 60 have passed.
    loop.advance(50000);
    EXPECT_EQ(host.queued.size(), 1u);
    loop.advance(10000);
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("*"), QStringLiteral("*")}));

    host.queued.clear();
    // One action only, because ROB_Swap_On_Restart is "N". With the swap on, a DataResync would
    // follow the LinkAlive.
    EXPECT_EQ(receive(QStringLiteral("*")).size(), 1); // the LinkAlive
    EXPECT_TRUE(raisedLinkAlive());
    EXPECT_EQ(queued(), QStringList{QStringLiteral("S02     2601051201")});
    EXPECT_FALSE(rob().restartTimerRunning());
    // Two more minutes must add nothing to the one start record, which shows that the repeats have
    // really ended and not just the flag.
    loop.advance(120000);
    EXPECT_EQ(host.queued.size(), 1u);

    // ReInit_On_LnkErr "N": alive at once; a LinkEnd stops the timer.
    startAs(QStringLiteral("SCB"), QStringLiteral("SCB_Send_Restart=\"Y\" SCB_Swap_On_Restart=\"N\""));
    // startAs has already run Init, and the options are read there. The changed value takes effect
    // only through the second Init on the next line.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    linkStart();
    EXPECT_TRUE(raisedLinkAlive());
    // The restart record is still queued although the link is already alive. The option changes
    // when the link comes up, not whether the handshake takes place.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("*")});
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_FALSE(rob().restartTimerRunning());
}

TEST_F(MinibarTest, AGuestRecordWaitsForTheMinibarsAnswerWhenTheLinkIsAliveEarly)
{
    startAs(QStringLiteral("ROB"), QStringLiteral("ROB_Send_Restart=\"Y\" ROB_Swap_On_Restart=\"N\""));
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    ASSERT_TRUE(driver->Init(col));
    linkStart();
    host.linkState = LinkAlive;
    // The minibar answers 15 s later, while the check-in waits.
    const std::unique_ptr<Timer> answer = loop.createTimer();
    answer->setTickHandler([&] {
        // Switches itself off at the first tick, so the minibar answers once and not every 15
        // seconds.
        answer->setEnabled(false);
        driver->Received(QStringLiteral("*"));
    });
    answer->setInterval(15000);
    answer->setEnabled(true);
    const qint64 before = loop.monotonicMs();
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="101"/>)")), QStringList{QStringLiteral("C0101I")});
    // The record alone would also appear if the driver did not wait. The elapsed virtual time
    // proves that it was held until the "*" came in.
    EXPECT_GE(loop.monotonicMs() - before, 15000);
}

TEST_F(MinibarTest, TheStartRecordCarriesTheStoredSequenceNumberWhenAsked)
{
    // Written before startAs, because the number is read during Init and a later change in the
    // settings would not be seen.
    ASSERT_TRUE(WriteSettingItem(QStringLiteral("Qor5_Settings\\ROB\\1"), QStringLiteral("SequenceNumber"),
                                 QStringLiteral("123"), 0));
    startAs(QStringLiteral("ROB"), QStringLiteral("ROB_Send_SequenceNumber=\"Y\" ROB_Swap_On_Restart=\"N\""));
    EXPECT_EQ(rob().settingsSection(), QStringLiteral("Qor5_Settings\\ROB\\1"));
    EXPECT_EQ(rob().sequenceNumber(), 123);
    host.queued.clear();
    receive(QStringLiteral("S"));
    // After "S02" come five places for the number, so 123 is written as 00123. Without a number
    // the same places are blank and the date keeps its position.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("S0200123") + QStringLiteral("2601051200")});
    // Not asked: the number is not read and the field stays blank.
    startAs(QStringLiteral("ROB"), QStringLiteral("ROB_Swap_On_Restart=\"N\""));
    EXPECT_EQ(rob().sequenceNumber(), -1);

    // The HeadButler reads it always and answers with its own start record.
    ASSERT_TRUE(WriteSettingItem(QStringLiteral("Qor5_Settings\\BUT\\1"), QStringLiteral("SequenceNumber"),
                                 QStringLiteral("5"), 0));
    startAs(QStringLiteral("BUT"), QStringLiteral("BUT_Send_SequenceNumber=\"Y\""));
    EXPECT_EQ(rob().sequenceNumber(), 5);
    host.queued.clear();
    host.linkState = LinkAlive;
    EXPECT_TRUE(receive(QStringLiteral("*")).isEmpty());
    // The HeadButler's number field has six places, so 5 becomes 000005 after "S120". An "R"
    // follows as a record of its own.
    EXPECT_EQ(queued(), (QStringList{QStringLiteral("S120000005") + QStringLiteral("2601051200"), QStringLiteral("R")}));
    EXPECT_EQ(host.queued[0].priority, 0);
}

TEST_F(MinibarTest, TheHeadButlerSendsItsEscapeAtLinkStartAndAgainEverySixthTick)
{
    startAs(QStringLiteral("BUT"), QStringLiteral("BUT_Swap_On_Restart=\"Y\""));
    // The first escape comes back from send(), so it goes out directly. The repeats below are
    // found in the queue instead.
    EXPECT_EQ(linkStart(), QStringList{QString(QChar(0x1B))});
    EXPECT_FALSE(raisedLinkAlive());
    EXPECT_TRUE(rob().restartTimerRunning());
    loop.advance(50000);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(10000);
    EXPECT_EQ(queued(), QStringList{QString(QChar(0x1B))});
    // The minibar's restart brings the link up and asks for the data.
    host.queued.clear();
    const QStringList actions = receive(QStringLiteral("S"));
    // The order matters here: the LinkAlive is raised first, the request for the data second.
    ASSERT_EQ(actions.size(), 2);
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_EQ(actions[1], ActionText(QStringLiteral(R"(<DataResync Date="260105" Time="120100" RequestType="312"/>)")));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("S120      2601051201")});
    // The start record passes the send road and starts the timer again.
    host.linkState = LinkAlive;
    // The queued record is passed to the driver by hand, as the host would do it. It must come out
    // unchanged, blanks included.
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("S120      2601051201")});
    EXPECT_TRUE(rob().restartTimerRunning());
}

TEST_F(MinibarTest, TheSmartCubeAsksForTheDataAtEveryLinkAlive)
{
    startAs(QStringLiteral("SCB"));
    host.linkState = LinkAlive;
    // Calls Send directly, since the interest is in the actions raised to the PMS side and not in
    // the records going to the minibar.
    const QStringList actions = [this] {
        // Drops what the start has raised, so that only the result of the LinkAlive is compared.
        sink.clear();
        qint32 word = 0;
        driver->Send(QStringLiteral("<LinkAlive/>"), word);
        QStringList texts;
        for (const QString &xml : sink.received)
            texts.append(ActionText(xml));
        return texts;
    }();
    EXPECT_EQ(actions, ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="280"/>)"}));
    host.queued.clear();
    // The link is already alive, so the restart raises the DataResync alone, without another
    // LinkAlive.
    EXPECT_EQ(receive(QStringLiteral("*")),
              ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="280"/>)"}));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("S04     2601051200")});
    // "S" is no restart record of the Smart Cube; "R" is dropped silently.
    EXPECT_TRUE(receive(QStringLiteral("S")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseSCBClass/Received/ - Unexpected RecordType:S")));
    EXPECT_TRUE(receive(QStringLiteral("R")).isEmpty());
    // Unlike "S" just before, "R" must not leave a monitor line either.
    EXPECT_TRUE(sink.mon.empty());
}

struct SendCase
{
    const char *fktLogo;
    const char *typeAttrs;
    // The actions go to the same driver in this order. Cases with a resynchronisation need that,
    // since its start changes how later actions are sent.
    std::vector<const char *> xmls;
    QStringList records;
};

TEST_F(MinibarTest, GuestAndRoomActionsBecomeTheirRecords)
{
    // The "U" comes from class of service 1, followed by name (25), room as text (8), arrival
    // date, 1200, departure date and a closing "01". The change with the share flag set ends in
    // "02" instead.
    const QString scbIn = QStringLiteral("C0101IU") + Pad(QStringLiteral("Mr. Smith"), 25) + Pad(QStringLiteral("101"), 8)
                          + QStringLiteral("260104") + QStringLiteral("1200") + QStringLiteral("260110") + QStringLiteral("01");
    // Room 1234567 with a width of 6 keeps its last six digits, 234567. Class "00" locks for ROB
    // but unlocks for BUT, where only "0" locks. In a resynchronisation ROB sends room 101 as
    // "U0101I" and then as "C0101I"; an empty one gives a bare "C", and an end without a start
    // gives nothing.
    const SendCase cases[] = {
        {"ROB", "", {R"(<GuestIn RoomNum="101"/>)"}, {"C0101I"}},
        {"ROB", "ROB_RoomNum_Length=\"6\"", {R"(<GuestOut RoomNum="1234567"/>)"}, {"C234567O"}},
        {"ROB", "", {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)"}, {}},
        {"ROB", "", {R"(<RoomEquipment RoomNum="101" ClassofService="00"/>)"}, {"C0101L"}},
        {"ROB", "", {R"(<RoomEquipment RoomNum="101" ClassofService="*1"/>)"}, {}},
        {"ROB", "", {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)"}, {"C0101U"}},
        {"ROB",
         "",
         {R"(<DataresyncStart/>)", R"(<GuestIn RoomNum="101"/>)", R"(<DataresyncEnd/>)"},
         {"U0101I", "C0101I"}},
        {"ROB", "", {R"(<DataresyncEnd/>)"}, {}},
        {"ROB", "", {R"(<DataresyncStart/>)", R"(<DataresyncEnd/>)"}, {"C"}},
        {"BUT", "", {R"(<GuestIn RoomNum="101"/>)"}, {"I00101"}},
        {"BUT", "", {R"(<GuestOut RoomNum="101"/>)"}, {"O00101"}},
        {"BUT", "", {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)"}, {"L00101"}},
        {"BUT", "", {R"(<RoomEquipment RoomNum="101" ClassofService="00"/>)"}, {"U00101"}},
        {"BUT", "", {R"(<DataresyncStart/>)", R"(<DataresyncEnd/>)"}, {"R"}},
        {"SCB",
         "",
         {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestFormattedname="Mr. Smith" GuestArrival="260104" GuestDeparture="260110" ClassofService="1"/>)"},
         {scbIn}},
        {"SCB",
         "",
         {R"(<GuestdataChange RoomNum="101" GuestName="Smith" GuestArrival="260104" GuestDeparture="260110" GuestShareflag="Y" ClassofService="0"/>)"},
         {QStringLiteral("C0101IL") + Pad(QStringLiteral("Smith"), 25) + Pad(QStringLiteral("101"), 8)
          + QStringLiteral("260104120026011002")}},
        {"SCB",
         "",
         {R"(<GuestOut RoomNum="101"/>)"},
         {QStringLiteral("C0101OL") + QString(25, u' ') + Pad(QStringLiteral("101"), 8)
          + QStringLiteral("000000120000000000")}},
        {"ROB", "", {R"(<PostAnswer AnswerStat="OK"/>)"}, {}},
        {"ROB", "", {R"(<DataThrough Cryptogram="S02     2601051200"/>)"}, {"S02     2601051200"}},
    };
    for (const SendCase &c : cases) {
        // A new driver for each row, so an open resynchronisation or other options do not reach
        // the next row.
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        QStringList sent;
        for (const char *xml : c.xmls)
            sent += send(OutDoc(xml));
        EXPECT_EQ(sent, c.records) << c.fktLogo << " " << c.xmls.back();
        // Separates an action that is dropped on purpose from one that failed, since both send no
        // record.
        EXPECT_TRUE(sink.errors.empty()) << c.xmls.back();
    }
    // A class of service that is no number fails the action.
    for (const char *xml : {R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)"}) {
        startAs(QStringLiteral("ROB"));
        qint32 result = 0;
        EXPECT_TRUE(send(OutDoc(xml), &result).isEmpty());
        // Only this bit is compared; others may be set in the result as well.
        EXPECT_EQ(result & 0x40, 0x40);
    }
    startAs(QStringLiteral("SCB"));
    qint32 result = 0;
    // The room number alone is enough for ROB and BUT, but not for the Smart Cube, whose record
    // also carries name, dates and class.
    EXPECT_TRUE(send(OutDoc(R"(<GuestIn RoomNum="101"/>)"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseSCBClass/Send/")));
}

// ROB and SCB read the class of service as a number by the regional
// settings and compare it as it stands: any number other than 0 unlocks.
TEST_F(MinibarTest, TheClassOfServiceIsComparedAsTheNumberItReads)
{
    for (const qortest::FlagText &f : qortest::FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Needs a name to live until the end of the pass. As an unnamed temporary it would be gone
        // before the drivers read the number.
        const qortest::DecimalSeparatorScope separator(f.decimalSeparator);
        const QChar kind = f.number == 0 ? u'L' : u'U';
        startAs(QStringLiteral("ROB"));
        EXPECT_EQ(send(OutDoc(qortest::WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text)
                                  .toUtf8()
                                  .constData())),
                  QStringList{QStringLiteral("C0101") + kind});
        startAs(QStringLiteral("SCB"));
        // The bytes behind constData() exist until the end of this full expression. Storing the
        // pointer first and sending in a second statement would leave it dangling.
        const QStringList guest = send(OutDoc(
            qortest::WithFlag(R"(<GuestIn RoomNum="101" GuestName="Smith" GuestArrival="260104" GuestDeparture="260110" ClassofService="%1"/>)",
                              f.text)
                .toUtf8()
                .constData()));
        ASSERT_EQ(guest.size(), 1);
        // "C0101I" fills positions 0 to 5, so the lock letter is at 6.
        EXPECT_EQ(guest[0].mid(6, 1), QString(kind));
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST_F(MinibarTest, AConsumptionIsPostedOnceAndItsNumberKept)
{
    startAs(QStringLiteral("ROB"));
    const QString record = RobConsumption(QStringLiteral("V"), QStringLiteral("89055"), QStringLiteral("0101"),
                                          QStringLiteral("0000420"));
    // Guards the fixed positions: a helper change that alters the length fails here and not as a
    // confusing posting.
    ASSERT_EQ(record.size(), 49);
    const QStringList posting = ActionTexts(
        {R"(<PostSimple RoomNum="101" TotalAmount="420" CheckNum="89055" PostType="C" SalesOutlet="12" ClearText="Coke Zero" MinibarArticle="12" Date="050213" Time="123000"/>)"});
    EXPECT_EQ(receive(record), posting);
    // The identical record a second time raises nothing but the warning below.
    EXPECT_TRUE(receive(record).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: Already received this charge record")));
    EXPECT_EQ(rob().sequenceNumber(), 89055);
    QStringList stored;
    ASSERT_TRUE(ReadSettingList(QStringLiteral("Qor5_Settings\\ROB\\1"), QStringLiteral("SequenceNumber"), stored));
    // Stored as plain text, in the section from which Init reads it back at the next start.
    EXPECT_EQ(stored, QStringList{QStringLiteral("89055")});

    // The reversal of the same record is another charge; its date is the
    // second one.
    const QString reversal = RobConsumption(QStringLiteral("O"), QStringLiteral("89055"), QStringLiteral("0101"),
                                            QStringLiteral("0000420"));
    // It has the number 89055 again, so the duplicate check must not go by the number alone. The
    // type "O" turns 0000420 into -420.
    EXPECT_EQ(receive(reversal),
              ActionTexts({R"(<PostSimple RoomNum="101" TotalAmount="-420" CheckNum="89055" PostType="C" SalesOutlet="12" ClearText="Coke Zero" MinibarArticle="12" Date="050214" Time="123100"/>)"}));
    // A zero amount is posted too and not dropped.
    EXPECT_EQ(receive(RobConsumption(QStringLiteral("V"), QStringLiteral("89056"), QStringLiteral("0101"),
                                     QStringLiteral("0000000")))[0]
                  .contains(QStringLiteral("TotalAmount=\"0\"")),
              true);
    EXPECT_TRUE(receive(QStringLiteral("X")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseROBClass/Received/ - Unexpected RecordType:X")));
}

TEST_F(MinibarTest, TheSalesOutletAndTheFieldPositionsFollowTheType)
{
    // Outlet content "2" takes the first two letters of the text, "Co", and "0" leaves the
    // attribute out. SCB has eight more characters after the room. In the BUT record 890551 is
    // followed by 00112, read as room 112; the last two digits of that field are also article 12.
    const struct
    {
        const char *fktLogo;
        const char *typeAttrs;
        QString record;
        const char *expected;
    } cases[] = {
        {"ROB", "ROB_SalesOutlet_Content=\"2\"",
         RobConsumption(QStringLiteral("V"), QStringLiteral("00001"), QStringLiteral("0101"), QStringLiteral("0000420")),
         R"(<PostSimple RoomNum="101" TotalAmount="420" CheckNum="00001" PostType="C" SalesOutlet="Co" ClearText="Coke Zero" MinibarArticle="12" Date="050213" Time="123000"/>)"},
        {"ROB", "ROB_SalesOutlet_Content=\"0\"",
         RobConsumption(QStringLiteral("V"), QStringLiteral("00001"), QStringLiteral("0101"), QStringLiteral("0000420")),
         R"(<PostSimple RoomNum="101" TotalAmount="420" CheckNum="00001" PostType="C" ClearText="Coke Zero" MinibarArticle="12" Date="050213" Time="123000"/>)"},
        {"SCB", "",
         QStringLiteral("V890550101") + Pad(QStringLiteral("543"), 8) + QStringLiteral("120000420")
             + Pad(QStringLiteral("Coke Zero"), 20) + QStringLiteral("1402131230"),
         R"(<PostSimple RoomNum="101" TotalAmount="420" CheckNum="89055" PostType="C" SalesOutlet="12" ClearText="Coke Zero" MinibarArticle="12" Date="140213" Time="123000"/>)"},
        {"BUT", "",
         // The article number lies inside the room field, as the minibar
         // sends it.
         QStringLiteral("V890551001") + QStringLiteral("120000420") + Pad(QStringLiteral("Coke Zero"), 26)
             + QStringLiteral("0502131230"),
         R"(<PostSimple RoomNum="112" TotalAmount="420" CheckNum="890551" PostType="C" SalesOutlet="12" ClearText="Coke Zero" MinibarArticle="12" Date="050213" Time="123000"/>)"},
    };
    for (const auto &c : cases) {
        startAs(QString::fromLatin1(c.fktLogo), QString::fromLatin1(c.typeAttrs));
        EXPECT_EQ(receive(c.record), ActionTexts({c.expected})) << c.fktLogo << " " << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.fktLogo;
    }
    startAs(QStringLiteral("ROB"));
    // Removed only after the start, so Init has succeeded and the failure comes from handling the
    // record.
    DeleteConf(typePath(), QStringLiteral("ROB_SalesOutlet_Content"));
    EXPECT_TRUE(receive(RobConsumption(QStringLiteral("V"), QStringLiteral("00001"), QStringLiteral("0101"),
                                       QStringLiteral("0000420")))
                    .isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseROBClass/Received/")));
}

TEST_F(MinibarTest, AnUndeliveredCheckInIsKeptOnlyWithoutRestartRecords)
{
    startAs(QStringLiteral("ROB"));
    sink.sendResultBits = 4;
    send(OutDoc(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // startAs clears the record kept in the first half. Without that the last check would find the
    // old one.
    startAs(QStringLiteral("ROB"), QStringLiteral("ROB_Send_Restart=\"Y\""));
    sink.sendResultBits = 4;
    send(OutDoc(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(MinibarTest, TheSmartCubeOffersItsOwnSamplesAndHeadButlerRobobars)
{
    const QString drink = QStringLiteral("Mineral Water").leftJustified(20);
    const QString consumption = QStringLiteral("V890550101120000420") + drink + QStringLiteral("0502131230");
    const QString other = QStringLiteral("V890550102120000420") + drink + QStringLiteral("05021312300502141231");
    // ROB and BUT expect the same samples. Those of SCB carry the extra eight-character field
    // "543" between room and article, and the longer one has type "O" where the other two have
    // "V".
    const struct
    {
        const char *type;
        QString posting;
        QString otherAction;
    } cases[] = {
        {"ROB", consumption, other},
        {"BUT", consumption, other},
        {"SCB", QStringLiteral("V890550101543     120000420") + drink + QStringLiteral("1402131230"),
         QStringLiteral("O890550102543     120000420") + drink + QStringLiteral("14021312301402141231")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        startAs(QString::fromLatin1(c.type));
        EXPECT_EQ(rob().SampleRecord(QStringLiteral("PostSimple")), c.posting);
        // The same for the three types, as "*" is a restart record that each of them understands.
        EXPECT_EQ(rob().SampleRecord(QStringLiteral("DataResync")), QStringLiteral("*"));
        EXPECT_EQ(rob().SampleRecord(QStringLiteral("PostInquiry")), c.otherAction);
    }
}

} // namespace
