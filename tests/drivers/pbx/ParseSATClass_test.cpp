// The SAT driver on the rig: actions to fixed-width records in both
// protocol layouts, switch records to actions, and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseSATClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record from its fields, each padded with blanks to its width.
QString Fields(std::initializer_list<std::pair<const char *, int>> fields)
{
    QString record;
    // The last argument of leftJustified cuts longer text, so a record is as long as the sum of
    // its widths: 8, 7 and 7 give 22 characters whatever the texts are.
    for (const auto &[text, width] : fields)
        record += QString::fromUtf8(text).leftJustified(width, u' ', true);
    return record;
}

// No items are given at the start, so the old layout applies until a test sets _ProtocolMode and
// runs Init again. The length test relies on this for its first two checks.
class SatTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("SAT"), RegisterPbxDrivers); }
};

// One action with the protocol mode it is sent under and the records it must cause, in order. An
// empty list means that nothing goes to the switch.
struct SendCase
{
    const char *protocol;
    const char *action;
    QStringList records;
};

// Covers both layouts and the order of the records: direct-dial numbers follow a check-in, but
// those to be released come before a check-out, and on a move the old room's numbers come before
// the guest record.
TEST_F(SatTest, ActionsBecomeFixedRecords)
{
    // Names reach the switch in capitals and padded to 30 characters, though the actions below
    // spell this one "Alpha".
    const QString alpha = QStringLiteral("ALPHA").leftJustified(30);
    // The old check-in adds up to 61: 2 for the code, 5 room, 30 name, 1 language, 1 VIP, 8
    // departure, 7 group and 7 guest number. The new one has 8 blanks and 2 letters more, so 71.
    // GuestFormattedname wins over GuestName, and a departure that is not six digits becomes
    // 31/12/10. Numbers without pool ids send no 08 record. The check-out ends in 1, or in 0 when
    // the room is still shared.
    const std::vector<SendCase> cases = {
        // Old layout: 61 characters, the departure left blank.
        {"0",
         R"(<GuestIn RoomNum="101" GuestNum="123" GuestName="Alpha" GuestLanguage="EN" GuestVip="1" GuestGroupNum="G1"/>)",
         {"03101  " + alpha + "E1" + Fields({{"", 8}, {"G1", 7}, {"123", 7}})}},
        // New layout: the departure as dd/mm/yy and the tail; a VIP of 0 is a blank.
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="123" GuestFormattedname="Alpha" GuestName="Other" GuestDeparture="110324" GuestShareflag="Y"/>)",
         {"03101  " + alpha + "E 24/03/11" + Fields({{"", 7}, {"123", 7}, {"", 8}}) + "OO"}},
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha" GuestDeparture="1103"/>)",
         {"03101  " + alpha + "E 31/12/10" + Fields({{"", 7}, {"1", 7}, {"", 8}}) + "ON"}},
        // A swap: "06", with 16 blanks only for "Y".
        {"0",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha" SwapFlag="Y"/>)",
         {"06101  " + alpha + "E " + Fields({{"", 8}, {"", 16}, {"", 7}, {"1", 7}})}},
        {"0",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha" SwapFlag="x"/>)",
         {"06101  " + alpha + "E " + Fields({{"", 8}, {"", 7}, {"1", 7}})}},
        // Direct-dial numbers of status 1 to 3 follow the check-in.
        {"0",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha" EquipmentNumber="5551|5552|5553" EquipmentPoolId="1|1|1" EquipmentStatus="1|0|3"/>)",
         {"03101  " + alpha + "E " + Fields({{"", 8}, {"", 7}, {"1", 7}}), "08101  5551 ", "08101  5553 "}},
        {"0",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha" EquipmentNumber="5551" EquipmentStatus="1"/>)",
         {"03101  " + alpha + "E " + Fields({{"", 8}, {"", 7}, {"1", 7}})}},
        // A name change without move: the room again in the new layout.
        {"1",
         R"(<GuestdataChange RoomNum="101" GuestNum="1" GuestName="Alpha" GuestDeparture="110324" EquipmentNumber="5551|5552" EquipmentPoolId="1|1" EquipmentStatus="0|1"/>)",
         {"04101  " + alpha + "E 24/03/11" + Fields({{"101", 5}, {"", 7}, {"1", 7}, {"", 8}}) + "ON", "98101  5551 ",
          "08101  5552 "}},
        {"0",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="1" GuestName="Alpha" EquipmentOldNumber="5551|5552" EquipmentOldPoolId="1|1" EquipmentOldStatus="3|2" EquipmentNumber="5553|5554" EquipmentPoolId="1|1" EquipmentStatus="2|0"/>)",
         {"98101  5551 ", "08101  5552 ", "04102  " + alpha + "E " + Fields({{"", 8}, {"101", 5}, {"", 7}, {"1", 7}}),
          "08102  5553 "}},
        {"0",
         R"(<GuestOut RoomNum="101" GuestNum="1" EquipmentNumber="5551|5552|5553" EquipmentPoolId="1|1|1" EquipmentStatus="0|1|3"/>)",
         {"98101  5551 ", "98101  5553 ", "05101         1      1"}},
        {"0", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {"05101                0"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="1"/>)", {"15101  4", "07101  4"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="*0"/>)", {"15101  5"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="*1" MessageLightstatus="0"/>)", {"07101  5"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="7"/>)", {"15101  1"}},
        {"0", R"(<RoomEquipment RoomNum="101" ClassofService="1"/>)", {"15101  3"}},
        {"0", R"(<WakeupSet RoomNum="101" Date="260105" Time="063000"/>)", {"11101  06:30"}},
        {"0", R"(<WakeupClear RoomNum="101"/>)", {"12101  "}},
        {"0", R"(<DataresyncEnd Date="260105" Time="120000"/>)", {"16"}},
        {"0", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        setOption(QStringLiteral("_ProtocolMode"), QString::fromLatin1(c.protocol));
        // The mode takes effect through Init, so it runs again for each row. A failure ends the
        // whole test, since the rows after it would run with the wrong layout.
        ASSERT_TRUE(driver->Init(col));
        // Unlike the S20 the records need no answer in between: a class of service and a lamp in
        // one action give both the 15 and the 07 record from a single send.
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// A flag is read as a number and compared as it stands: class of service 0,
// 1 and 2 have their codes and any other number (0.5, 2.5, 1e10) the open
// line; the lamp is off only for the number 0.
TEST_F(SatTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // The codes do not follow the order of the numbers: 0 gives 5, 1 gives 3, 2 gives 4, and
        // the rest, such as 2.5, give 1. The comparison is exact, so 0.5 is not taken for 0.
        const char *cos = f.number == 0 ? "15101  5" : f.number == 1 ? "15101  3" : f.number == 2 ? "15101  4" : "15101  1";
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text)), QStringList({cos}));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text)),
                  QStringList({f.number == 0 ? "07101  5" : "07101  4"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    // Here text without a number is an error, not an open line: no record goes out, one error is
    // reported and bit 64 is set in the result.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text), &result).isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(result & 64, 64);
    }
}

// The protocol mode is numeric text taken as a whole number, halves to
// even: above 0 the records to the switch have the new layout, and text
// that is no number keeps the old one without an error.
TEST_F(SatTest, TheProtocolModeIsReadAsANumber)
{
    // The length of the check-in record shows which layout was chosen, 61 for the old and 71 for
    // the new, so its content need not be compared.
    const char *guestIn = R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha"/>)";
    // Rounding comes before the comparison with 0: 0.6 becomes 1 and selects the new layout, 0.4
    // becomes 0 and keeps the old, 1.5 becomes 2 and -0.6 becomes -1. Blanks around the number do
    // no harm.
    const std::pair<const char *, qsizetype> cases[] = {
        {"1.0", 71}, {"1e0", 71}, {"0.6", 71}, {" 1 ", 71}, {"1.5", 71},
        {"0.0", 61}, {"0.4", 61}, {"-0.6", 61}, {"x", 61},
    };
    for (const auto &[mode, length] : cases) {
        SCOPED_TRACE(mode);
        setOption(QStringLiteral("_ProtocolMode"), QString::fromLatin1(mode));
        sink.clear();
        ASSERT_TRUE(driver->Init(col));
        // value(0) gives an empty string when nothing was sent, so the test fails on a length of 0
        // instead of reading past the list.
        EXPECT_EQ(send(QString::fromUtf8(guestIn)).value(0).size(), length);
        EXPECT_TRUE(sink.errors.empty());
    }
}

// The protocol mode is a 16-bit setting: the largest and smallest fit and
// select their layouts, one beyond is the overflow error of the Init rather
// than a mode that selects the new layout.
TEST_F(SatTest, AProtocolModeBeyondSixteenBitsFailsTheInit)
{
    const char *guestIn = R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha"/>)";
    // The limits of a signed 16-bit number. The largest is above 0 and gives the new layout, the
    // smallest is below and gives the old.
    const std::pair<const char *, qsizetype> fits[] = {{"32767", 71}, {"-32768", 61}};
    for (const auto &[mode, length] : fits) {
        SCOPED_TRACE(mode);
        setOption(QStringLiteral("_ProtocolMode"), QString::fromLatin1(mode));
        sink.clear();
        ASSERT_TRUE(driver->Init(col));
        EXPECT_EQ(send(QString::fromUtf8(guestIn)).value(0).size(), length);
    }
    // Cut to 16 bits these would turn into other valid modes: 40000 into -25536, -32769 into 32767
    // and 2147483647 into -1. 1e10 does not even fit 32 bits.
    for (const char *beyond : {"32768", "40000", "-32769", "2147483647", "1e10"}) {
        SCOPED_TRACE(beyond);
        setOption(QStringLiteral("_ProtocolMode"), QString::fromLatin1(beyond));
        // The errors are read straight after Init with no send in between, so the sink may hold
        // nothing from the pass before.
        sink.clear();
        EXPECT_FALSE(driver->Init(col));
        // An ASSERT, because the next line reads the first error and must not run on an empty
        // list.
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
    }
}

// A change record is 5 characters longer than a check-in in either layout, for the old room: 61
// becomes 66 and 71 becomes 76. The first two checks run on the default mode.
TEST_F(SatTest, GuestRecordLengthsOfBothLayouts)
{
    const char *guestIn = R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha"/>)";
    const char *change = R"(<GuestdataChange RoomNum="101" GuestNum="1" GuestName="Alpha"/>)";
    EXPECT_EQ(send(QString::fromUtf8(guestIn)).value(0).size(), 61);
    EXPECT_EQ(send(QString::fromUtf8(change)).value(0).size(), 66);
    setOption(QStringLiteral("_ProtocolMode"), QStringLiteral("1"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(send(QString::fromUtf8(guestIn)).value(0).size(), 71);
    const QString newChange = send(QString::fromUtf8(change)).value(0);
    EXPECT_EQ(newChange.size(), 76);
    // The old room starts at 47, after 2 for the code, 5 room, 30 name, 2 for language and VIP and
    // 8 departure. The action names no old room, so the new layout repeats the current one.
    EXPECT_EQ(newChange.mid(47, 5), QStringLiteral("101  "));
}

TEST_F(SatTest, BadNumbersEndTheSendWithAnError)
{
    // Three ways to a bad number: a class of service that is text, lists of unequal length with
    // two pool ids and statuses for one number, and a status that is text.
    const char *cases[] = {
        R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)",
        R"(<GuestIn RoomNum="101" GuestNum="1" EquipmentNumber="5551" EquipmentPoolId="1|1" EquipmentStatus="1|1"/>)",
        R"(<GuestOut RoomNum="101" EquipmentNumber="5551" EquipmentPoolId="1" EquipmentStatus="on"/>)",
    };
    for (const char *action : cases) {
        qint32 result = 0;
        // The returned records are left unchecked; what counts is the single error with its source
        // and bit 64 in the result.
        send(QString::fromUtf8(action), &result);
        ASSERT_EQ(sink.errors.size(), 1u) << action;
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseSATClass/Send/")) << action;
        EXPECT_EQ(sink.errors[0].msgBox, -1);
        EXPECT_EQ(result & 64, 64) << action;
    }
    qint32 result = 0;
    // Cut-off XML cannot be loaded, so the send fails before there is an action to translate,
    // again with one error and bit 64.
    send(QStringLiteral("<GuestIn"), &result);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid or empty moXmlOut:")));
    EXPECT_EQ(result & 64, 64);
}

// With the failing result bits set for every write, the check-out must be kept for later, while
// the PostAnswer, which has no record for the switch, leaves nothing behind.
TEST_F(SatTest, UndeliveredActionIsKeptButAnAnswerIsNot)
{
    // Starts from an empty state, since a record kept earlier under this name would break the
    // first check and hide a failure of the second.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    const QString answer = QStringLiteral(R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)");
    send(answer);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The kept record is not part of the fixture, so it is removed here before another test that
    // uses the same name can find it.
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

// One record from the switch with the actions it must give under the named protocol mode. An empty
// list stands for a record that is read without causing an action.
struct ReceiveCase
{
    const char *protocol;
    QString record;
    std::vector<const char *> actions;
};

TEST_F(SatTest, SwitchRecordsBecomeActions)
{
    // The first 27 characters of a charge: code 00 with the room, outlet and dialled digits. The
    // rows add 8 for the date, 5 time, 6 pulses and 8 amount, which makes 54.
    const QString charge = Fields({{"00101", 7}, {"0001", 4}, {"0049301234", 16}});
    // A full minibar record of 69 characters. The date 30/11/96 comes out as 961130, and the
    // amount padded with blanks on the left as 399.
    const QString minibar = Fields({{"02101", 7},
                                    {"9999", 4},
                                    {"01", 3},
                                    {"Cola", 20},
                                    {"", 10},
                                    {"30/11/96", 8},
                                    {"16:15", 5},
                                    {"     399", 8},
                                    {"0003", 4}});
    // Mode 1 adds the clear text and the user to what the same record gives in mode 0. A user such
    // as 0003 keeps its zeros, while a room status of 05 becomes 5 and a blank one 0. A wake-up at
    // exactly 12:00 still counts for today. In a 97 record the last character decides: 1 is OK, 2
    // is NR and a blank is UR.
    const std::vector<ReceiveCase> cases = {
        {"0",
         charge + "24/03/11" + "14:05" + "    12" + "00000399",
         {R"(<PostSimple RoomNum="101" SalesOutlet="0001" DialedDigits="0049301234" Date="110324" Time="140500" MeterPulse="12" TotalAmount="399" PostType="C"/>)"}},
        // Blank date, time and counters: today, now and zeros.
        {"0",
         charge + Fields({{"", 8}, {"", 5}, {"", 6}, {"00000000", 8}}),
         {R"(<PostSimple RoomNum="101" SalesOutlet="0001" DialedDigits="0049301234" Date="260105" Time="120000" MeterPulse="0" TotalAmount="0" PostType="C"/>)"}},
        {"0",
         minibar,
         {R"(<PostSimple RoomNum="101" MinibarArticle="01" Date="961130" Time="161500" TotalAmount="399" MinibarArtNum="1" PostType="M"/>)"}},
        {"1",
         minibar,
         {R"(<PostSimple RoomNum="101" MinibarArticle="01" ClearText="Cola" UserID="0003" Date="961130" Time="161500" TotalAmount="399" MinibarArtNum="1" PostType="M"/>)"}},
        {"0", "01101  05x0003", {R"(<RoomEquipment RoomNum="101" RoomStatus="5"/>)"}},
        {"1", "01101  05x0003", {R"(<RoomEquipment RoomNum="101" RoomStatus="5" UserID="0003"/>)"}},
        {"0", "01101    ", {R"(<RoomEquipment RoomNum="101" RoomStatus="0"/>)"}},
        {"0", "07101  2", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"0", "07101  3", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"0", "07101  1", {}},
        {"0", "10", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        // The rig's clock stands at 12:00: an earlier wake-up is tomorrow's.
        {"0", "11101  06:30", {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)"}},
        {"0", "11101  13:00", {R"(<WakeupSet RoomNum="101" Date="260105" Time="130000"/>)"}},
        {"0", "11101  12:00", {R"(<WakeupSet RoomNum="101" Date="260105" Time="120000"/>)"}},
        {"0", "12101  ", {R"(<WakeupClear RoomNum="101"/>)"}},
        {"0", "97101  13:001", {R"(<WakeupResult RoomNum="101" Date="260105" Time="130000" AnswerStat="OK"/>)"}},
        {"0", "97101  13:002", {R"(<WakeupResult RoomNum="101" Date="260105" Time="130000" AnswerStat="NR"/>)"}},
        {"0", "97101  13:00 ", {R"(<WakeupResult RoomNum="101" Date="260105" Time="130000" AnswerStat="UR"/>)"}},
        {"0", "990000", {}},
        {"0", "", {}},
    };
    for (const ReceiveCase &c : cases) {
        setOption(QStringLiteral("_ProtocolMode"), QString::fromLatin1(c.protocol));
        ASSERT_TRUE(driver->Init(col));
        // The whole list is compared, so an extra action fails the row just as a missing one does.
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
}

TEST_F(SatTest, MonitorLinesOfTheSwitchRecords)
{
    struct Line
    {
        QString record;
        qint32 type;
        QString text;
    };
    // The faulty date is shown after it was turned round: xx/03/11 is reported as 1103xx, year
    // first. A status is shown as it came, without being read as a number, so "ab" appears too. An
    // unknown code such as 55 gets its line on level 3 instead of 2.
    const std::vector<Line> cases = {
        {Fields({{"00101", 7}, {"", 20}, {"xx/03/11", 8}, {"14:05", 5}}), MonMessLvl2,
         "Error in date: \"11"
         "03xx\", using system date"},
        {"990012", MonMessLvl2, "Received error status: 0012"},
        {"99ab", MonMessLvl2, "Received error status: ab"},
        {"55101", MonMessLvl3, "Record ignored"},
    };
    for (const Line &c : cases) {
        receive(c.record);
        EXPECT_TRUE(sink.hasMon(c.type, c.text)) << c.record.toStdString();
    }
    // Status 0000 is the one that reports no error: neither an action nor a monitor line may come
    // from it.
    EXPECT_TRUE(receive(QStringLiteral("990000")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

// The function is static and is called without going through a send. It turns yymmdd into
// dd/mm/yy, so 110324 gives 24/03/11. Text that is one digit short or empty gives the fixed date
// 31/12/10 rather than an error.
TEST_F(SatTest, DepartureDates)
{
    EXPECT_EQ(ParseSATClass::FormatDepartureDate(QStringLiteral("110324")), QStringLiteral("24/03/11"));
    EXPECT_EQ(ParseSATClass::FormatDepartureDate(QStringLiteral("11032")), QStringLiteral("31/12/10"));
    EXPECT_EQ(ParseSATClass::FormatDepartureDate(QString()), QStringLiteral("31/12/10"));
}

TEST_F(SatTest, LinkStartAnnouncesTheSchemasAndGoesAlive)
{
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    // One LinkStart, 14 schemas and one LinkAlive. The schemas begin at index 1, where the
    // check-in is expected, and the ASSERT guards the indexed reads.
    ASSERT_EQ(sink.received.size(), 1u + 14u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("InterfaceFamily=\"PB\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"1.5\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"SAT\"")));
    EXPECT_TRUE(sink.received.at(1).contains(QStringLiteral("GuestInSchema_O")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // In state 0 a further LinkStart is ignored, so the schemas are not announced a second time.
    host.linkState = 0;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(sink.received.isEmpty());
}

} // namespace
