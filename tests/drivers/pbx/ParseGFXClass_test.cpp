// The GFX driver on the rig: the first record of every sequence, the
// sequences moved on by the switch's acknowledgements through the send
// queue, their repeats and their bound, and the switch's records.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseGFXClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The name ends at the first blank, so the action needs at least one attribute; LinkStart has none
// and is sent without this helper. For a text starting with <GuestIn and a blank, end is 8 and the
// reference names GuestInSchema_O.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

class GfxTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("GFX"), RegisterPbxDrivers); }
    // Both options are written on each call, so a call without rec67 puts _Rec67_Mode back to 0.
    // Init follows because the driver has to take up the new values before the next action.
    void mode(const char *namedisplay, const char *rec67 = "0")
    {
        setOption(QStringLiteral("_Namedisplay_Mode"), QString::fromLatin1(namedisplay));
        setOption(QStringLiteral("_Rec67_Mode"), QString::fromLatin1(rec67));
        ASSERT_TRUE(driver->Init(col));
    }
    // The records queued since the last call.
    QStringList takeQueued()
    {
        const QStringList records = queued();
        // Without this, the next comparison would find the earlier records again in front of the
        // new ones.
        host.queued.clear();
        return records;
    }
    ParseGFXClass &gfx() { return static_cast<ParseGFXClass &>(*driver); }
    // Sets the retry timer going, which the tests of unanswered records depend on. The state is -3
    // just while LinkStart is handled and then goes to 0 for the actions that follow.
    void linkStart()
    {
        host.linkState = -3;
        send(QStringLiteral("<LinkStart/>"));
        host.linkState = 0;
    }
};

TEST_F(GfxTest, FirstRecordsOfTheSequencesAndSingleRecords)
{
    // The characters *, / and # of the formatted name are sent as blanks, and the result is filled
    // up to 16 columns. The formatted name wins over GuestName, which is x in that row.
    const QString name16 = QStringLiteral("A B C 1").leftJustified(16);
    // The extension is right-aligned in four columns between the type and the closing digit, so
    // room 100 checked in reads 60, a blank, 100 and 7. Of a longer number the last four digits
    // remain: 12345 becomes 2345. A check-out closes with 0, and one with the share flag sends
    // nothing.
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="100"/>)", {"60 1007"}},
        {R"(<GuestdataChange RoomNum="101" GuestFormattedname="A*B/C#1" GuestName="x"/>)", {"41 1011" + name16}},
        {R"(<GuestOut RoomNum="102"/>)", {"60 1020"}},
        {R"(<GuestOut RoomNum="103" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="12345" ClassofService="0"/>)", {"6023450"}},
        {R"(<WakeupSet RoomNum="104" Date="240131" Time="063000"/>)", {"70 104"}},
        {R"(<WakeupClear RoomNum="104"/>)", {}},
        {R"(<DataThrough Cryptogram="0012345X"/>)", {"0012345X"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // No acknowledgement has come in, so the check-in still holds its entry.
    EXPECT_TRUE(gfx().entry(gfx().GetExtensionIndex(QStringLiteral("100"), false)).Busy);
    setOption(QStringLiteral("_Wakeup_Mode"), QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    // In this mode the record carries the whole time with the century: 240131 and 063000 become
    // 202401310630. The clear that follows has no time in its action and takes the rig's,
    // 202601051200.
    EXPECT_EQ(send(WithSchemaRef(R"(<WakeupSet RoomNum="104" Date="240131" Time="063000"/>)")),
              QStringList({"712 104202401310630"}));
    EXPECT_EQ(send(WithSchemaRef(R"(<WakeupClear RoomNum="104"/>)")), QStringList({"710 104202601051200"}));
}

TEST_F(GfxTest, ASwapIsSentOnlyWhenSupported)
{
    // The kept records are reached by the name of the link and not through the fixture, so one
    // left by another test could spoil the check below.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    EXPECT_TRUE(send(WithSchemaRef(R"(<GuestIn RoomNum="100" SwapFlag="Y"/>)")).isEmpty());
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    setOption(QStringLiteral("_Swap_Mode"), QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="100" SwapFlag="Y"/>)")), QStringList({"60 1007"}));
}

// Drives whole sequences by hand, one acknowledgement at a time. The closing digit steers them: 5
// has the record repeated, 1 or 9 brings the next one, 0 ends the sequence and 3 breaks it off.
// Room 100 is the first extension used and therefore sits in entry 1.
TEST_F(GfxTest, AcknowledgementsMoveTheSequencesOn)
{
    mode("1");
    send(WithSchemaRef(R"(<GuestIn RoomNum="100" GuestName="Alpha"/>)"));
    // A refusal repeats the record; a positive answer brings the name.
    receive(QStringLiteral("60 1005"));
    EXPECT_EQ(takeQueued(), QStringList({"60 1007"}));
    receive(QStringLiteral("60 1001"));
    EXPECT_EQ(takeQueued(), QStringList({"41 1001" + QStringLiteral("Alpha").leftJustified(16)}));
    receive(QStringLiteral("41 1000"));
    EXPECT_FALSE(gfx().entry(1).Busy);
    // Check-out in mode 2: record 61 follows.
    mode("2");
    send(WithSchemaRef(R"(<GuestOut RoomNum="100"/>)"));
    receive(QStringLiteral("60 1001"));
    EXPECT_EQ(takeQueued(), QStringList({"61 1001"}));
    receive(QStringLiteral("61 1000"));
    EXPECT_FALSE(gfx().entry(1).Busy);
    // Mode 3: the language letter before the name, record 67 at check-out.
    mode("3", "2");
    send(WithSchemaRef(R"(<GuestIn RoomNum="100" GuestName="Alphabetagammadelta"/>)"));
    receive(QStringLiteral("60 1009"));
    // The language letter and a blank use two of the 16 columns, so 14 letters of the name are
    // left and the closing delta is cut off.
    EXPECT_EQ(takeQueued(), QStringList({"41 1001E Alphabetagamma"}));
    receive(QStringLiteral("41 1000"));
    send(WithSchemaRef(R"(<GuestOut RoomNum="100"/>)"));
    receive(QStringLiteral("60 1001"));
    // At check-out the name is overwritten with 14 blanks while the language letter stays. Record
    // 67 has to wait until this one is acknowledged.
    EXPECT_EQ(takeQueued(), QStringList({"41 1001E " + QString(14, u' ')}));
    receive(QStringLiteral("41 1000"));
    EXPECT_EQ(takeQueued(), QStringList({"67 10000000"}));
    receive(QStringLiteral("67 1000"));
    EXPECT_FALSE(gfx().entry(1).Busy);
    // A rejection frees the entry.
    send(WithSchemaRef(R"(<GuestIn RoomNum="100"/>)"));
    receive(QStringLiteral("60 1003"));
    EXPECT_FALSE(gfx().entry(1).Busy);
    EXPECT_TRUE(takeQueued().isEmpty());
}

TEST_F(GfxTest, TheLampWaitsForTheClassOfService)
{
    host.linkState = 0;
    // Posted before the send because the driver waits inside send for record 60 to be
    // acknowledged; the event loop delivers the answer during that wait. A receive placed after
    // the send would come too late to release the lamp record.
    EventLoop::current().post([this] { driver->Received(QStringLiteral("60 1001")); });
    EXPECT_EQ(send(WithSchemaRef(R"(<RoomEquipment RoomNum="100" ClassofService="0" MessageLightstatus="1"/>)")),
              QStringList({"60 1000", "80 1001"}));
    receive(QStringLiteral("80 1000"));
    EXPECT_FALSE(gfx().entry(1).Busy);
}

TEST_F(GfxTest, AnUnansweredStepIsRepeatedThenGivenUpAndKept)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    linkStart();
    // Drops whatever the link start may have queued, so that the list below holds nothing but
    // repeats.
    host.queued.clear();
    send(WithSchemaRef(R"(<GuestIn RoomNum="100"/>)"));
    QStringList repeats;
    // Five periods go by although three repeats are expected, so a fourth would show up in the
    // list. Giving up frees the entry, reports an error and keeps the record for the link.
    for (int i = 0; i < 5; ++i) {
        loop.advance(30000);
        repeats += takeQueued();
    }
    EXPECT_EQ(repeats, QStringList({"60 1007", "60 1007", "60 1007"}));
    EXPECT_FALSE(gfx().entry(1).Busy);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_TRUE(sink.errors.back().descr.startsWith(QLatin1String("Send retries expired")));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

TEST_F(GfxTest, ASwitchThatKeepsRefusingDoesNotHoldTheExtension)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    send(WithSchemaRef(R"(<GuestIn RoomNum="100"/>)"));
    // Refusals count against the same bound as silence: the first three each bring a repeat, the
    // fourth ends the sequence. The timer plays no part, as there was no link start.
    for (int i = 0; i < 4; ++i)
        receive(QStringLiteral("60 1005"));
    EXPECT_EQ(takeQueued().size(), 3);
    EXPECT_FALSE(gfx().entry(1).Busy);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

TEST_F(GfxTest, BeforeTheFirstLinkStartAnUnansweredSequenceGivesWayAfterTheRepeatTime)
{
    // No link start: the retry timer does not run, so nothing but an
    // acknowledgement could end the check-in's sequence.
    send(WithSchemaRef(R"(<GuestIn RoomNum="100"/>)"));
    // Read from the event loop's clock, by which the driver's wait is measured. The check-out must
    // spend at least 30000 ms waiting before it takes over the entry.
    const qint64 before = EventLoop::current().monotonicMs();
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestOut RoomNum="100"/>)")), QStringList({"60 1000"}));
    EXPECT_GE(EventLoop::current().monotonicMs() - before, 30000);
    EXPECT_EQ(gfx().entry(1).ActionName, QStringLiteral("GuestOut"));
}

TEST_F(GfxTest, TheEleventhExtensionWaitsForEntryOne)
{
    // Ten different rooms, none acknowledged, occupy all the entries.
    for (int room = 1; room <= 10; ++room)
        send(WithSchemaRef(QStringLiteral("<GuestIn RoomNum=\"%1\"/>").arg(room).toUtf8().constData()));
    EXPECT_EQ(gfx().GetExtensionIndex(QStringLiteral("11"), true), 1);
    // Closing digit 3 rejects room 1's check-in and so frees entry 1 while the send below is
    // waiting for it. Room 1 is written with three blanks in front to fill the four columns.
    EventLoop::current().post([this] { driver->Received(QStringLiteral("60   13")); });
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="11"/>)")), QStringList({"60  117"}));
    EXPECT_EQ(gfx().entry(1).Extension, QStringLiteral("11"));
}

TEST_F(GfxTest, SwitchRecordsBecomeActions)
{
    // Starts as 87 blanks, and each replacement is as long as the stretch it covers, so the later
    // offsets stay right. The driver turns extension 0100 into room 100, 23:59 into 235900 and
    // 01:02:03 into 010203; the meter pulse left blank is reported as 0.
    QString charge(87, u' ');
    charge.replace(0, 12, QStringLiteral("10      0100"));
    charge.replace(13, 1, QStringLiteral("1"));
    charge.replace(15, 6, QStringLiteral("251231"));
    charge.replace(22, 5, QStringLiteral("23:59"));
    charge.replace(28, 8, QStringLiteral("01:02:03"));
    charge.replace(47, 10, QStringLiteral("0049301234"));
    EXPECT_EQ(
        receive(charge),
        ActionTexts(
            {R"(<PostSimple RoomNum="100" PostType="T" Date="251231" Time="235900" Duration="010203" DialedDigits="0049301234" MeterPulse="0"/>)"}));
    EXPECT_EQ(queued(), QStringList({"10     1"}));
    host.queued.clear();
    // With 8 at offset 13 in mode 3, the room is taken from offset 80, so 000777 gives 777
    // although the extension still reads 0100.
    QString gdx = charge;
    gdx.replace(13, 1, QStringLiteral("8"));
    gdx.replace(80, 6, QStringLiteral("000777"));
    mode("3");
    EXPECT_TRUE(receive(gdx).value(0).contains(QLatin1String("RoomNum=\"777\"")));
    host.queued.clear();
    // Minibar: article 12, quantity 3.
    EXPECT_EQ(
        receive(QStringLiteral("40      0100 25123114:05 123 ")),
        ActionTexts(
            {R"(<PostSimple RoomNum="100" PostType="M" Date="251231" Time="140500" MinibarArticle="12" MinibarArtNum="3"/>)"}));
    EXPECT_EQ(takeQueued(), QStringList({"40     1"}));
    // A quantity of 0 is refused: no action, and an answer closing with 2 instead of 1. The same
    // goes for the next record, whose last column is not blank.
    EXPECT_TRUE(receive(QStringLiteral("40      0100 25123114:05 120 ")).isEmpty());
    EXPECT_EQ(takeQueued(), QStringList({"40     2"}));
    EXPECT_TRUE(receive(QStringLiteral("40      0100 25123114:05 123x")).isEmpty());
    EXPECT_EQ(takeQueued(), QStringList({"40     2"}));
    EXPECT_EQ(receive(QStringLiteral("20      0100 5")),
              ActionTexts({R"(<RoomEquipment RoomNum="100" RoomStatus="5"/>)"}));
    EXPECT_EQ(takeQueued(), QStringList({"20     1"}));
    // This record is sent back cut to its first eight characters and leads to no action.
    EXPECT_TRUE(receive(QStringLiteral("00123456789")).isEmpty());
    EXPECT_EQ(takeQueued(), QStringList({"00123456"}));
    EXPECT_EQ(receive(QStringLiteral("70 1082")), ActionTexts({R"(<WakeupResult RoomNum="108" AnswerStat="BY"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("81 1081")), ActionTexts({R"(<RoomEquipment RoomNum="108" VoiceMail="1"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("81 1082")).isEmpty());
    // A changed wake-up is handed on as a clear followed by a set; in the opposite order the clear
    // would wipe out the new time.
    EXPECT_EQ(
        receive(QStringLiteral("721 108  2601060630    02")),
        ActionTexts({R"(<WakeupClear RoomNum="108"/>)", R"(<WakeupSet RoomNum="108" Date="260106" Time="063000"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("72W 108  2601060630    71")),
              ActionTexts({R"(<WakeupResult RoomNum="108" Date="260106" Time="063000" AnswerStat="OK"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("98")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("55")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected record.")));
    // Record 98 was ignored a moment ago; with this option it asks the host for a resync.
    setOption(QStringLiteral("_Swap_Mode"), QStringLiteral("2"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(receive(QStringLiteral("98")),
              ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}));
    EXPECT_TRUE(sink.errors.empty());
}

} // namespace

// The class of service and the lamp are compared as the numbers they hold:
// a fraction is neither 0 nor 1, a number beyond 32 bits is a number like
// any other, and text that is no number is not 0 or 1.
TEST_F(GfxTest, FlagsAreComparedAsTheNumbersTheyHold)
{
    host.linkState = 0;
    // Runs one text through both flags. An empty optional equals neither 0 nor 1, so text that is
    // no number expects 7 for the class of service and 0 for the lamp, just as the number 0.5
    // would.
    const auto walk = [&](const char *text, std::optional<double> n) {
        EXPECT_EQ(send(WithSchemaRef(WithFlag(R"(<RoomEquipment RoomNum="100" ClassofService="%1"/>)", text)
                                         .toUtf8()
                                         .constData())),
                  QStringList({n == 0 ? "60 1000" : "60 1007"}));
        EXPECT_TRUE(sink.errors.empty());
        // The rejection frees the entry, so that the lamp action does not have to wait for it.
        receive(QStringLiteral("60 1003"));
        EXPECT_EQ(send(WithSchemaRef(WithFlag(R"(<RoomEquipment RoomNum="100" MessageLightstatus="%1"/>)", text)
                                         .toUtf8()
                                         .constData())),
                  QStringList({n == 1 ? "80 1001" : "80 1000"}));
        EXPECT_TRUE(sink.errors.empty());
        receive(QStringLiteral("80 1003"));
        EXPECT_FALSE(gfx().entry(1).Busy);
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // The separator must be a named object: it holds until the end of this pass and so covers
        // the walk.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        walk(f.text, f.number);
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        walk(text, std::nullopt);
    }
}
