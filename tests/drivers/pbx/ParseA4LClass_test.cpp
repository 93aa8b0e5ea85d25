// The A4L driver on the rig: actions to its fixed-width records, the
// switch's records to actions, link start with a parked action, and the
// errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/pbx/ParseA4LClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record written as its pieces, so the table shows the fields.
QString Rec(std::initializer_list<const char *> pieces)
{
    // No widths are checked here: each piece must already be padded to its field, or everything
    // behind it shifts. The size check on "M" records in the send test covers the driver's side.
    QString record;
    for (const char *piece : pieces)
        record += QString::fromLatin1(piece);
    return record;
}

// The fixture starts the driver for each test with a small set of language and VIP codes. Tests
// then change options through setOption or setPlain and call reinit so that they take effect.
class A4lTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("A4L"), RegisterPbxDrivers);
        // The codes are chosen for the tables below: DE is sent as "D", VIP 3 as the digit "3",
        // and VIP 7 is given a letter so that the fallback to "0" can be seen.
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_DE"), false, QStringLiteral("D"));
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/VIP"), QStringLiteral("VIP_3"), false, QStringLiteral("3"));
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/VIP"), QStringLiteral("VIP_7"), false, QStringLiteral("A"));
        reinit();
    }
    // Clears the sink after Init so that the lines Init writes are not counted with those of the
    // records. This is why a test can expect an empty monitor after receiving.
    void reinit()
    {
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
    // For settings stored without the type name, such as UseUnits. Options like A4L_VoicemailFlag
    // go through setOption, which adds the name.
    void setPlain(const QString &name, const QString &value) { WriteConf(typePath(), name, false, value); }
};

struct SendCase
{
    // "0" writes the guest number into the four-place number field and "1" the room number, so the
    // same guest gives "4711" or " 101".
    const char *selector;
    // Decides the last character of a check-in record: "1" when the flag is set, otherwise a
    // blank.
    const char *voicemail;
    const char *action;
    // The records in the order they must go out; an empty list means that the action is accepted
    // without sending anything.
    std::vector<QString> records;
};

TEST_F(A4lTest, ActionsBecomeFixedRecords)
{
    // The pieces add up to 56 characters. The slash and the star of "Smith/John*" are dropped
    // before the name is padded to 20. The mark "05" starts at index 37, the lamp is at index 48
    // and the wake time starts at index 49.
    const QString checkIn = Rec({"M", "   101", " ", "SmithJohn           ", "D", "3", "   ", "4711", "05", "         ",
                                 " ", "00001", " ", "1"});
    // Numbers that are too long keep their end: room 1234567 becomes "234567" and guest 12345
    // becomes "2345", while a long name keeps its first 20 characters. A room move without share
    // flags is one "Y" record. If the new room is shared, the old one gets "D" and the new one a
    // plain "M"; if the old one was shared and the new is not, the new room gets a full check-in;
    // if both are shared, just a plain "M".
    const SendCase cases[] = {
        {"0",
         "1",
         R"(<GuestIn RoomNum="101" GuestNum="4711" GuestFormattedname="Smith/John*" GuestLanguage="DE" GuestVip="3"/>)",
         {checkIn}},
        // The room number instead of the guest number; no voicemail.
        {"1",
         "0",
         R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="A#b\c" GuestLanguage="DE" GuestVip="3"/>)",
         {Rec({"M", "   101", " ", "Abc                 ", "D", "3", "   ", " 101", "05", "         ", " ", "00001",
               " ", " "})}},
        // A VIP code that is a letter or none goes as 0; English is "E".
        {"0",
         "1",
         R"(<GuestIn RoomNum="1234567" GuestNum="12345" GuestName="A very long guest name" GuestVip="7"/>)",
         {Rec({"M", "234567", " ", "A very long guest na", "E", "0", "   ", "2345", "05", "         ", " ", "00001",
               " ", "1"})}},
        {"0",
         "1",
         R"(<GuestdataChange RoomNum="101" GuestName="Smith" GuestLanguage="DE"/>)",
         {Rec({"M", "   101", " ", "Smith               ", "D", "0", "   ", "    ", "  ", "         ", " ", "     ",
               " ", " "})}},
        // Room moves by the share flags before and after.
        {"0",
         "1",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestName="S"/>)",
         {QStringLiteral("Y   101   102")}},
        {"0",
         "1",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestName="S" GuestShareflag="Y"/>)",
         {QStringLiteral("D   101"), Rec({"M", "   102", " ", "S                   ", "E", "0", "   ", "    ", "  ",
                                          "         ", " ", "     ", " ", " "})}},
        {"0",
         "1",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="9" GuestName="S" GuestShareflagOld="Y" GuestShareflag="N"/>)",
         {Rec({"M", "   102", " ", "S                   ", "E", "0", "   ", "   9", "05", "         ", " ", "00001",
               " ", "1"})}},
        {"0",
         "1",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestName="S" GuestShareflagOld="Y" GuestShareflag="Y"/>)",
         {Rec({"M", "   102", " ", "S                   ", "E", "0", "   ", "    ", "  ", "         ", " ", "     ",
               " ", " "})}},
        {"0", "1", R"(<GuestOut RoomNum="101"/>)", {QStringLiteral("D   101")}},
        {"0", "1", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"0", "1", R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {QStringLiteral("D   101")}},
        {"0",
         "1",
         R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)",
         {Rec({"M", "   101", " ", "                    ", " ", " ", "   ", "    ", "02", "         ", " ", "     ",
               " ", " "})}},
        {"0",
         "1",
         R"(<RoomEquipment RoomNum="101" ClassofService="3" MessageLightstatus="0"/>)",
         {Rec({"M", "   101", " ", "                    ", " ", " ", "   ", "    ", "05", "         ", "0", "     ",
               " ", " "})}},
        {"0",
         "1",
         R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="1"/>)",
         {Rec({"M", "   101", " ", "                    ", " ", " ", "   ", "    ", "  ", "         ", "1", "     ",
               " ", " "})}},
        {"0", "1", R"(<RoomEquipment RoomNum="101" ClassofService="*0"/>)", {}},
        {"0",
         "1",
         R"(<WakeupSet RoomNum="101" Time="073000"/>)",
         {Rec({"M", "   101", " ", "                    ", " ", " ", "   ", "    ", "  ", "         ", " ", "0730 ",
               " ", " "})}},
        {"0",
         "1",
         R"(<WakeupSet RoomNum="101" Time="73"/>)",
         {Rec({"M", "   101", " ", "                    ", " ", " ", "   ", "    ", "  ", "         ", " ", "7300 ",
               " ", " "})}},
        {"0",
         "1",
         R"(<WakeupClear RoomNum="101"/>)",
         {Rec({"M", "   101", " ", "                    ", " ", " ", "   ", "    ", "  ", "         ", " ", "0000 ",
               " ", " "})}},
        {"0", "1", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
        {"0", "1", R"(<DataThrough Cryptogram="M   101"/>)", {}},
    };
    // In the same table a shared check-out sends nothing unless SwapFlag is "Y". A class of
    // service with a star leaves its field blank, and sends no record at all when nothing else was
    // given. Wake times are filled with zeros on the right, so "73" becomes "7300 ", and a cleared
    // one is "0000 ".
    for (const SendCase &c : cases) {
        // Both options are written for every case, so there is nothing to reset between cases as
        // long as no case depends on a third one.
        setOption(QStringLiteral("_SendRoomOrGuestNumber"), QLatin1String(c.selector));
        setOption(QStringLiteral("_VoicemailFlag"), QLatin1String(c.voicemail));
        reinit();
        const QStringList sent = send(QString::fromUtf8(c.action));
        EXPECT_EQ(sent, QStringList(c.records.begin(), c.records.end())) << c.action;
        for (const QString &record : sent) {
            // The length is checked for "M" records alone, since the "D" and "Y" records are
            // shorter: "D   101" has 7 characters and "Y   101   102" has 13.
            if (record.startsWith(u'M')) {
                EXPECT_EQ(record.size(), 56) << c.action;
            }
        }
        // Also covers the actions that send nothing: PostAnswer and DataThrough are passed over
        // quietly and are no errors.
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// A flag is compared as the number it reads: the class-of-service mark is
// "02" for the number 0 and "05" for any other, the lamp "1" only for 1.
TEST_F(A4lTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    // Each text is written into both flags of one action, so a single record shows how the same
    // number is taken as class of service and as lamp.
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // value(0) gives an empty string when nothing was sent, so a missing record fails the
        // comparisons below and does not read beyond the list.
        const QString sent = send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1" MessageLightstatus="%1"/>)",
                                           f.text))
                                 .value(0);
        // Index 37 follows from the widths before it: 1 + 6 + 1 + 20 + 1 + 1 + 3 + 4 = 37. A
        // fraction such as 0.5 is not 0 and has to give "05".
        EXPECT_EQ(sent.mid(37, 2), QLatin1String(f.number == 0 ? "02" : "05"));
        // The lamp comes after the two places of the mark and nine blanks, 37 + 2 + 9 = 48.
        EXPECT_EQ(sent.mid(48, 1), QLatin1String(f.number == 1 ? "1" : "0"));
        EXPECT_TRUE(sink.errors.empty());
    }
}

// The A44 driver takes such text as "anything else"; this one refuses it. No record may go out,
// since a half-read state would switch the wrong thing at the extension.
TEST_F(A4lTest, AStateThatIsNoNumberFailsTheSend)
{
    for (const char *xml : {R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)",
                            R"(<RoomEquipment RoomNum="101" MessageLightstatus="on"/>)"}) {
        qint32 result = 0;
        EXPECT_TRUE(send(QString::fromUtf8(xml), &result).isEmpty()) << xml;
        // The failure is visible twice, as the bit 0x40 in the result for the caller and as one
        // error in the sink.
        EXPECT_EQ(result & 0x40, 0x40) << xml;
        ASSERT_EQ(sink.errors.size(), 1u) << xml;
        // Only the start of the source is compared, so the text after "Send/" may change without
        // breaking the test.
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseA4LClass/Send/")));
    }
}

struct ReceiveCase
{
    // "1" reads the amount field as money and "0" as pulses, although the name suggests the
    // reverse.
    const char *useUnits;
    QString record;
    std::vector<const char *> actions;
};

TEST_F(A4lTest, SwitchRecordsBecomeActions)
{
    // J: extension 6-11, date 22-27, time 28-31, duration 33-37, amount
    // 38-45, dialled digits 49-68.
    const QString call = Rec({"J    ", "  2101", "          ", "050126", "1615", " ", "12530", "00002.00", "   ",
                              "0049301234          ", "X"});
    // A call record that ends right after the amount, at 45 characters. It is still taken, and the
    // action simply has no DialedDigits.
    const QString shortCall = Rec({"J    ", "  2101", "          ", "311225", "0930", " ", "00015", "  12.345"});
    // The day comes first in the record, so 050126 becomes 260105, and the time gets seconds of
    // "00". The amount "  12.345" gives 1234 as money, with the third decimal cut, and 12 as
    // pulses. In a "VM" record the last digit is the state, 1 or 0.
    const ReceiveCase cases[] = {
        {"0",
         call,
         {R"(<PostSimple RoomNum="2101" RequestType="16" Date="260105" Time="161500" DialedDigits="0049301234" PostType="T" MeterPulse="2" Duration="020530"/>)"}},
        {"1",
         call,
         {R"(<PostSimple RoomNum="2101" RequestType="16" Date="260105" Time="161500" DialedDigits="0049301234" PostType="C" TotalAmount="200" Duration="020530"/>)"}},
        {"1",
         shortCall,
         {R"(<PostSimple RoomNum="2101" RequestType="16" Date="251231" Time="093000" PostType="C" TotalAmount="1234" Duration="000015"/>)"}},
        {"0",
         shortCall,
         {R"(<PostSimple RoomNum="2101" RequestType="16" Date="251231" Time="093000" PostType="T" MeterPulse="12" Duration="000015"/>)"}},
        {"0",
         QStringLiteral("B  2101U123      03"),
         {R"(<RoomEquipment RoomNum="2101" RequestType="16" UserID="U123" RoomStatus="03"/>)"}},
        {"0", QStringLiteral("VM  21011"), {R"(<RoomEquipment RoomNum="2101" RequestType="16" VoiceMail="1"/>)"}},
        {"0", QStringLiteral("VM  21010"), {R"(<RoomEquipment RoomNum="2101" RequestType="16" VoiceMail="0"/>)"}},
        {"0", QStringLiteral("VX  21011"), {}},
        {"0", QString(), {}},
    };
    for (const ReceiveCase &c : cases) {
        // Written for each case and read by the following Init, so the order of the table does not
        // matter.
        setPlain(QStringLiteral("UseUnits"), QLatin1String(c.useUnits));
        reinit();
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
        // "VX" and the empty record are dropped without a monitor line, unlike the records in the
        // next test, which are dropped but shown.
        EXPECT_TRUE(sink.mon.empty()) << c.record.toStdString();
    }
}

TEST_F(A4lTest, RecordsItDoesNotTakeAreShownAndDropped)
{
    struct Case
    {
        QString record;
        qint32 type;
        // The expected text of the monitor line; left empty where just the level is compared, as
        // for the "J" record that is too short.
        QString line;
    };
    // Three ways to be refused, each with its own level: a voicemail state other than 0 or 1 is
    // level 3, an unknown record type level 4, and a call record that is too short level 2.
    const Case cases[] = {
        {QStringLiteral("VM  21015"), MonMessLvl3,
         QStringLiteral("Unexpected voicemail status. Record will be ignored.")},
        {QStringLiteral("X123"), MonMessLvl4, QStringLiteral("Record not supported.")},
        {QStringLiteral("J    2101"), MonMessLvl2, QString()},
    };
    for (const Case &c : cases) {
        EXPECT_TRUE(receive(c.record).isEmpty()) << c.record.toStdString();
        // Exactly one line per record. It is an ASSERT because the lines below read element 0,
        // which must exist.
        ASSERT_EQ(sink.mon.size(), 1u) << c.record.toStdString();
        EXPECT_EQ(sink.mon[0].type, c.type) << c.record.toStdString();
        if (!c.line.isEmpty()) {
            EXPECT_EQ(sink.mon[0].value.toString(), c.line);
        }
    }
    // A units setting that is no number loses the call with an error.
    setPlain(QStringLiteral("UseUnits"), QStringLiteral("x"));
    // Init still succeeds with the setting "x", as reinit asserts; the bad value comes to light
    // when a call record needs it.
    reinit();
    // The record itself is the valid short call from the test above, so the error can come from
    // the setting alone.
    EXPECT_TRUE(receive(Rec({"J    ", "  2101", "          ", "311225", "0930", " ", "00015", "  12.345"})).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseA4LClass/Received/")));
}

TEST_F(A4lTest, ConversionsOfDurationAmountAndUnits)
{
    // Three digits of minutes and two of seconds, as in 125 minutes 30 seconds giving 02:05:30.
    // Seconds over 59 are passed on and not carried into the minutes: "00075" stays "000075". A
    // character that is no digit, or an empty field, makes the whole duration zero.
    const std::pair<const char *, const char *> durations[]
        = {{"12530", "020530"}, {"00015", "000015"}, {"00075", "000075"}, {"x0015", "000000"}, {"", "000000"}};
    for (const auto &[in, out] : durations)
        EXPECT_EQ(ParseA4LClass::ConvertA4LDuration(QLatin1String(in)), QLatin1String(out)) << in;
    // The result has two decimal places: "5" gives 500, "2.5" gives 250 and "12.345" is cut to
    // 1234. A comma works like a point, leading zeros go, and an empty or all-zero field gives a
    // single "0".
    const std::pair<const char *, const char *> amounts[]
        = {{"00002.00", "200"}, {"2.5", "250"}, {"12.345", "1234"}, {"5", "500"},
           {"0,50", "50"},      {"", "0"},      {"0000", "0"}};
    for (const auto &[in, out] : amounts)
        EXPECT_EQ(ParseA4LClass::AmountInMinorUnits(QLatin1String(in)), QLatin1String(out)) << in;
    // Only the whole part counts, and it is cut, not rounded: "  12.9" gives 12 after its blanks
    // are skipped, and ".5" gives 0.
    const std::pair<const char *, const char *> units[] = {{"00002.00", "2"}, {"  12.9", "12"}, {".5", "0"}, {"", "0"}};
    for (const auto &[in, out] : units)
        EXPECT_EQ(ParseA4LClass::UnitsOf(QLatin1String(in)), QLatin1String(out)) << in;
}

TEST_F(A4lTest, LinkStartAnnouncesTheSchemasThenResendsTheParkedActionThenLinkAlive)
{
    EXPECT_TRUE(sink.received.isEmpty());
    // The parked action is kept under the link's name, outside the driver, so one left behind
    // earlier would satisfy the check for a parked record below or be sent as an extra one.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // The framing cannot deliver a check-out: it is parked.
    sink.sendResultBits = 4;
    // Bit 4, set in the sink as the answer of the framing, has to come back in the result of the
    // send and also cause the action to be kept.
    qint32 result = 0;
    const QString out = QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101"/>)");
    send(out, &result);
    EXPECT_EQ(result & 4, 4);
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));

    // The framing must accept records again before the link start; otherwise the resent check-out
    // would fail as the first one did.
    sink.sendResultBits = 0;
    // The host's state is set to the link-start request before the action is sent, as the state in
    // which the driver is to answer it.
    host.linkState = LinkStartReq;
    // The one record sent to the switch is the check-out parked before. The description, the
    // schemas and LinkAlive go the other way and are found in sink.received.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("D   101")});
    QStringList roots;
    // Takes the first word of each action and strips the brackets and the slash, so an action with
    // or without attributes gives its bare name, such as "LinkAlive".
    for (const QString &xml : sink.received)
        roots << ActionText(xml).section(u' ', 0, 0).mid(1).remove(u'/').remove(u'>');
    // One description, seven outgoing schemas, three incoming ones and LinkAlive make twelve. The
    // fixed indexes below depend on this order: 1 to 7 are the "_O" schemas, 8 to 10 the "_I"
    // schemas, and the last is 11. Adding a schema to the driver means changing this sum and those
    // indexes.
    ASSERT_EQ(roots.size(), 1 + 7 + 3 + 1);
    EXPECT_EQ(roots.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(roots.last(), QStringLiteral("LinkAlive"));
    const QString description = ActionText(sink.received.first());
    for (const char *field : {R"(FktLogo="A4L")", R"(InterfaceFamily="PB")", R"(VerNum="1.1")"})
        EXPECT_TRUE(description.contains(QLatin1String(field))) << description.toStdString();
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(
        sink.received.at(1).contains(QStringLiteral(R"(<AttributeType name="GuestShareflag" required="yes"/>)")));
    EXPECT_TRUE(sink.received.at(7).contains(QStringLiteral("WakeupClearSchema_O")));
    EXPECT_TRUE(sink.received.at(8).contains(QStringLiteral("PostSimpleSchema_I")));
    EXPECT_TRUE(sink.received.at(10).contains(QStringLiteral("DataResyncSchema_I")));
    // The parked action is removed once it has gone out, so a further link start would not send
    // the check-out a second time.
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(A4lTest, InitReadsItsOptionsStrictly)
{
    sink.clear();
    // Init is called directly and not through reinit, which would clear the very line that is
    // checked next.
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Init ParseA4LClass (V1.1) --> done")));
    // Takes away one option that the driver needs. The stored key has the type name in front,
    // which setOption otherwise adds.
    DeleteConf(typePath(), QStringLiteral("A4L_VoicemailFlag"));
    sink.clear();
    // A missing option makes Init fail with one error and is not replaced by a default, so each
    // new option of the driver must also be present in the stored settings.
    EXPECT_FALSE(driver->Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Xml_Parse);
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseA4LClass/Init/")));
}

// The number selector is a 16-bit setting: the largest fits, one beyond is
// the overflow error of the Init rather than a selector that wrapped (65536
// is not the 0 that writes the guest number).
TEST_F(A4lTest, ANumberSelectorBeyondSixteenBitsFailsTheInit)
{
    // The two ends of the signed 16-bit range. Values other than 0 and 1 are accepted here; Init
    // checks that the number fits, not that it has a meaning.
    for (const char *fits : {"32767", "-32768"}) {
        setOption(QStringLiteral("_SendRoomOrGuestNumber"), QLatin1String(fits));
        sink.clear();
        EXPECT_TRUE(driver->Init(col)) << fits;
    }
    // One step beyond each end, and the value that would wrap to 0. By wrapping, 32768 would turn
    // into -32768 and -32769 into 32767, both of which Init accepts, so the check has to come
    // before the number is narrowed.
    for (const char *beyond : {"32768", "-32769", "65536"}) {
        setOption(QStringLiteral("_SendRoomOrGuestNumber"), QLatin1String(beyond));
        // Cleared before each Init so that the error counted below belongs to this value and not
        // to the one before.
        sink.clear();
        EXPECT_FALSE(driver->Init(col)) << beyond;
        ASSERT_EQ(sink.errors.size(), 1u) << beyond;
        EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow)) << beyond;
    }
}

} // namespace
