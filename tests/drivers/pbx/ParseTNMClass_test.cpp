// The TNM driver on the rig: guest, room and wake-up records, free records
// passed through; charges, minibar items and room status from the switch;
// the init records on the virtual clock.
#include "core/QorErrorModule.h"
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseTNMClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {


// The name field as the open line record carries it: 52 characters, two blanks and the closing
// "-". With the nine characters before it that makes the 64 checked below. leftJustified() does
// not cut, so a name beyond 52 would give a longer expectation.
QString Name(const char *name)
{
    return QString::fromUtf8(name).leftJustified(52, u' ') + QStringLiteral("  -");
}

class TnmTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("TNM"), RegisterPbxDrivers); }
    // The cast is unchecked and holds because SetUp starts the driver under the name TNM. It gives
    // the tests access to countdownRunning(), which the init record tests follow.
    ParseTNMClass &tnm() { return static_cast<ParseTNMClass &>(*driver); }
};

// Compares the records of each action and then the total length of two of them, where a miscounted
// blank in the expected texts would be hard to see.
TEST_F(TnmTest, RecordsToTheSwitch)
{
    // The room is cut or filled to five digits, so 123456 becomes 23456 and 12 becomes 00012. A
    // formatted name goes before the plain one. For a data change "*2" counts as 2 and gives state
    // 04 with the name, while for do-not-disturb "*1" gives no record. State 03 closes the line
    // and has "-" in place of the name field. The free text is split at each ";" and sent without
    // any framing.
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestName="Abcdef"/>)", {"010010101" + Name("Abcdef")}},
        {R"(<GuestIn RoomNum="123456" GuestName="Abcdef" GuestFormattedname="Mr A"/>)", {"012345601" + Name("Mr A")}},
        {R"(<GuestIn RoomNum="12"/>)", {"010001201" + Name("")}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="0" GuestName="A"/>)", {"010010103-"}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="*2" GuestName="A"/>)", {"010010104" + Name("A")}},
        {R"(<GuestdataChange RoomNum="101" GuestName="A"/>)", {"010010101" + Name("A")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101"/>)", {"010010103-"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="01" DoNotdisturb="1"/>)",
         {"C10010100  0000000-", "030010101-"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0" DoNotdisturb="*1"/>)", {"C200101-"}},
        {R"(<RoomEquipment RoomNum="101" DoNotdisturb="0"/>)", {"030010102-"}},
        {R"(<WakeupSet RoomNum="101" Time="063000"/>)", {"W30010110  0630000000-"}},
        {R"(<WakeupClear RoomNum="102" Time="063000"/>)", {"W10010210  0630000000-"}},
        {R"(<WakeupClear RoomNum="102"/>)", {"W10010210  000000-"}},
        {R"(<DataThrough Cryptogram="AB;CD"/>)", {"AB", "CD"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(SchemaDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        // None of these actions may be answered to its sender, in contrast to the wake-up without
        // a time further down.
        EXPECT_TRUE(sink.received.isEmpty()) << c.action;
    }
    EXPECT_EQ(send(SchemaDoc(R"(<GuestIn RoomNum="101" GuestName="Abcdef"/>)")).value(0).size(), 64);
    // Type and room take 7 characters, "10" and two blanks 4, the time 4, six zeros and the "-" 7.
    // A clear without a time leaves out the four digits and is sent with 18.
    EXPECT_EQ(send(SchemaDoc(R"(<WakeupSet RoomNum="101" Time="063000"/>)")).value(0).size(), 22);
}

// Setting a wake-up needs its time, so the action is answered with "UR" and nothing goes to the
// switch. Clearing one without a time is sent all the same, as the table above shows.
TEST_F(TnmTest, AWakeupWithoutTimeIsAnsweredUnsuccessful)
{
    EXPECT_TRUE(send(SchemaDoc(R"(<WakeupSet RoomNum="101" Date="260106"/>)")).isEmpty());
    ASSERT_EQ(sink.received.size(), 1u) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral(
                  R"(<WakeupResult RoomNum="101" Date="260106" AnswerStat="UR" ClearText="Invalid time"/>)")));
}

// The lamp is handled before do-not-disturb, so its record is out when "on" fails as a number. The
// send ends there with one error, and the first record stands.
TEST_F(TnmTest, ANonNumberEndsTheSendAfterTheRecordsBefore)
{
    EXPECT_EQ(send(SchemaDoc(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1" DoNotdisturb="on"/>)")),
              QStringList({"C10010100  0000000-"}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseTNMClass/Send/")));
}

// A flag is read as a number and compared as it stands: class of service 0
// closes the line, 1 and 2 give the restricted line and any other number
// (0.5, 2.5, 1e10) the open one; the lamp and do-not-disturb are on only for
// the number 1.
TEST_F(TnmTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // The separator decides which texts count as fractions, so it is changed for this pass
        // before any of the three sends.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // The order of the conditions carries the rule: 0 first, then 1 and 2, then the rest. The
        // closed record has no name, so the name is appended in the other two branches only.
        const QString cos = f.number == 0                    ? QStringLiteral("010010103-")
                            : f.number == 1 || f.number == 2 ? "010010104" + Name("A")
                                                             : "010010101" + Name("A");
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<GuestdataChange RoomNum="101" ClassofService="%1" GuestName="A"/>)",
                                          f.text))),
                  QStringList({cos}));
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text))),
                  QStringList({f.number == 1 ? "C10010100  0000000-" : "C200101-"}));
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text))),
                  QStringList({f.number == 1 ? "030010101-" : "030010102-"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    // Class of service stands for the other flags here. A text that is no number must send nothing
    // at all, not even the open line.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(send(SchemaDoc(WithFlag(R"(<GuestdataChange RoomNum="101" ClassofService="%1" GuestName="A"/>)",
                                            text)),
                         &result)
                        .isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        ASSERT_FALSE(sink.errors.empty());
        // The switch compares the flag with a number: the type mismatch.
        EXPECT_EQ(sink.errors.front().number, System_IncompatibleType);
        // The TNA driver sets bit 64 for the same kind of text. Here the error list is the sole
        // sign of the failure, and a caller that looks at the result word alone would miss it.
        EXPECT_EQ(result, 0) << "a failed Send leaves the result word alone";
    }
}

// Two sends fail in the same way and differ in the link setting, which decides whether the action
// is kept for the next link start.
TEST_F(TnmTest, AFailedRecordHoldsBackTheNextAndIsKeptUnlessTheLinkIsUnchecked)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    EXPECT_EQ(send(SchemaDoc(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1" DoNotdisturb="1"/>)")),
              QStringList({"C10010100  0000000-"}));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Removes the action kept by the first send. Without this the last check would still find it
    // and blame the second send.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("N"));
    // The setting was written straight into the configuration, and the driver has to be
    // initialised again to take it up. The failing result bits stay set, so the next send fails
    // too.
    reinit();
    send(SchemaDoc(R"(<GuestOut RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

// Walks through the record types of the switch by their first letter: Z for charges, M for
// minibar, R for room status. Another letter, such as X, gives no action and no monitor line
// either.
TEST_F(TnmTest, RecordsFromTheSwitch)
{
    // 5 January 2026 on the rig's clock: December belongs to 2025.
    const QString charge
        = FixedRecord({{1, "Z000"}, {5, "0101"}, {9, "0049301234"}, {25, "0012"}, {29, "3"}, {39, "0312"}, {43, "23500010"}},
             50);
    // The date 0312 is read day first, as 3 December, which lies ahead of the clock's January and
    // so gets the year before. The last two times are start and end: from 23:50 to 00:10 passes
    // midnight and gives 20 minutes, 002000, and not a negative span.
    EXPECT_EQ(
        receive(charge),
        ActionTexts(
            {R"(<PostSimple PostType="T" RoomNum="101" DialedDigits="0049301234" MeterPulse="12" SalesOutlet="3" Date="251203" Time="235000" Duration="002000"/>)"}));
    setOption(QStringLiteral("_ChargeDateFormat"), QStringLiteral("1"));
    reinit();
    // The same four digits are now read month first, as 12 March. The year stays 2026 here,
    // although that day also lies ahead of the clock.
    EXPECT_TRUE(receive(charge).value(0).contains(QLatin1String("Date=\"260312\"")));
    // The three digits after the M give the length of the record, 26 here. From position 20 an
    // item takes three characters, two for the article and one for the count, so 051 is one piece
    // of article 5.
    EXPECT_EQ(
        receive(FixedRecord({{1, "M026"}, {5, "00101"}, {10, "2601051130"}, {20, "051"}}, 26)),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" PostType="M" Date="260105" Time="113000" MinibarArticle="5" MinibarArtNum="1"/>)"}));
    // Three characters longer, and therefore one item more: 051 and 122 give one piece of article
    // 5 and two of article 12. Each item becomes an action of its own with the same room and time.
    EXPECT_EQ(
        receive(FixedRecord({{1, "M029"}, {5, "00101"}, {10, "2601051130"}, {20, "051122"}}, 29)),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" PostType="M" Date="260105" Time="113000" MinibarArticle="5" MinibarArtNum="1"/>)",
             R"(<PostSimple RoomNum="101" PostType="M" Date="260105" Time="113000" MinibarArticle="12" MinibarArtNum="2"/>)"}));
    // With "xx9" in place of the length the number of items cannot be found, and the record gives
    // no action, though an item is in its place.
    EXPECT_TRUE(receive(FixedRecord({{1, "Mxx9"}, {5, "00101"}, {20, "051"}}, 29)).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("R0010102")), ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="2"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("X0010102")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(sink.errors.empty());
}

// The init records go round in a loop: the countdown ends, they are queued, sending them starts
// the countdown again. The test drives the loop on the virtual clock and breaks it in two ways, by
// a link that is off and by a send that fails.
TEST_F(TnmTest, InitRecordsFiveMinutesAfterTheLinkStartAndThenWhileTheSwitchTakesThem)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The opening action, two groups of eight and four, and LinkAlive at the end. The countdown
    // must be running once this sequence is through.
    ASSERT_EQ(sink.received.size(), 1u + 8u + 4u + 1u);
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(tnm().countdownRunning());
    // Has to be set before the clock moves, because time counts towards the records only while the
    // link is up.
    host.linkState = LinkAlive;
    // Exactly five minutes in milliseconds. Nothing may be queued yet; the records follow within
    // the ten seconds added next.
    loop.advance(300000);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(10000);
    ASSERT_EQ(queued(), QStringList({"0501;0502;0503"}));
    EXPECT_EQ(host.queued[0].priority, 4);
    // Queuing does not start the next round. It waits until the records have really gone to the
    // switch.
    EXPECT_FALSE(tnm().countdownRunning());
    // The queued text comes back as an ordinary free-text action, is split at ";" and, once taken,
    // sets off the next countdown.
    EXPECT_EQ(send(SchemaDoc(R"(<DataThrough Cryptogram="0501;0502;0503"/>)")), QStringList({"0501", "0502", "0503"}));
    EXPECT_TRUE(tnm().countdownRunning());
    // A link that is off does not count.
    host.linkState = LinkCommOff;
    // Ten minutes with the link off, twice the waiting time, and the queue still holds the first
    // entry alone.
    loop.advance(600000);
    EXPECT_EQ(host.queued.size(), 1u);
    host.linkState = LinkAlive;
    // The full time and the ten seconds over are needed again after the link is back, and bring
    // the second entry.
    loop.advance(310000);
    EXPECT_EQ(host.queued.size(), 2u);
    // Init records the switch does not take stop the repetition.
    sink.sendResultBits = 4;
    send(SchemaDoc(R"(<DataThrough Cryptogram="0501;0502;0503"/>)"));
    EXPECT_FALSE(tnm().countdownRunning());
}

// The same course with the option set to 1 queues the single record "05" in place of the three.
TEST_F(TnmTest, OneInitRecordWhenAsked)
{
    setOption(QStringLiteral("_StartRecords"), QStringLiteral("1"));
    // The option is read at Init, so this comes before the link start that begins the countdown.
    reinit();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    // Both the five minutes and the margin in one step, as the exact moment is tested above.
    loop.advance(310000);
    EXPECT_EQ(queued(), QStringList({"05"}));
}

} // namespace
