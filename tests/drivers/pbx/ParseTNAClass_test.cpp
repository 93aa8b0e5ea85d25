// The TNA driver on the rig: line and do-not-disturb records cut to the send
// length, charge records in every format and room status from the switch,
// and the port modes.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {


// Most tests here change a single option and need the driver to read it, which the two-argument
// reinit() does in one step.
class TnaTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("TNA"), RegisterPbxDrivers); }
    void reinit(const char *key, const char *value)
    {
        setOption(QString::fromLatin1(key), QString::fromLatin1(value));
        // The qualification is needed: the two-argument reinit() hides the one of the base class,
        // and a plain reinit() would not compile here.
        DriverRig::reinit();
    }
};

// Runs one table twice, for the default send length and for 10, so that the two lengths differ in
// nothing but the end of the record.
TEST_F(TnaTest, RecordsToTheSwitch)
{
    const struct
    {
        const char *action;
        // The same records in both lengths; the longer one has a further 0 at the end. A record is
        // a two-digit type, the room in five digits and a two-digit state: 01, 00101 and 01 make
        // "010010101". Shorter rooms are filled with zeros, and of a longer one the last five
        // digits count, so 1234567 becomes 34567. A class of service with a star, "*1", sends no
        // line record, while the do-not-disturb part beside it is still sent.
        QStringList nine, ten;
    } cases[] = {
        {R"(<GuestIn RoomNum="101"/>)", {"010010101"}, {"0100101010"}},
        {R"(<GuestIn RoomNum="1234567"/>)", {"013456701"}, {"0134567010"}},
        {R"(<GuestOut RoomNum="101"/>)", {"010010102"}, {"0100101020"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"010010102"}, {"0100101020"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}, {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1"/>)",
         {"010010102", "030010101"},
         {"0100101020", "0300101010"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*1" DoNotdisturb="00"/>)", {"030010102"}, {"0300101020"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="3"/>)", {"010010101"}, {"0100101010"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}, {}},
    };
    // No option has been set yet, so this pass covers the default length of nine.
    for (const auto &c : cases)
        EXPECT_EQ(send(SchemaDoc(c.action)), c.nine) << c.action;
    reinit("_SendLength", "10");
    for (const auto &c : cases)
        EXPECT_EQ(send(SchemaDoc(c.action)), c.ten) << c.action;
    // A length other than the two tabled ones gives the nine-character record, as 11 shows here.
    reinit("_SendLength", "11");
    EXPECT_EQ(send(SchemaDoc(R"(<GuestIn RoomNum="101"/>)")), QStringList({"010010101"}));
    EXPECT_TRUE(sink.errors.empty());
}

// Follows one action through a failed send and the next link start. The result bits stand in for a
// line that does not take the record.
TEST_F(TnaTest, AFailedFirstRecordHoldsBackTheSecondAndTheActionIsKept)
{
    // The kept action is looked up by the link's name and not through the fixture, so one left
    // from before has to go; otherwise the check below would prove nothing about this send.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 4;
    qint32 result = 0;
    EXPECT_EQ(send(SchemaDoc(R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1"/>)"), &result),
              QStringList({"010010102"}));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    // The action is repeated from its beginning, so the record that failed goes out again before
    // the one that was held back.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"010010102", "030010101"}));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Written as a sum to show the order: the opening action with the version number, two groups
    // of four and three, and the closing LinkAlive. The assertion guards first() and last() below.
    ASSERT_EQ(sink.received.size(), 1u + 4u + 3u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QLatin1String("VerNum=\"1.3\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
}

// The two flags are handled one after the other. The line record for class of service 0 is already
// out when the "x" fails, and it is not taken back.
TEST_F(TnaTest, ANonNumberFailsTheSendAfterWhatWasSent)
{
    qint32 result = 0;
    EXPECT_EQ(send(SchemaDoc(R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="x"/>)"), &result),
              QStringList({"010010102"}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseTNAClass/Send/")));
}

// A flag is read as a number and compared as it stands: the line is open
// for any number but 0, do-not-disturb is on only for the number 1.
TEST_F(TnaTest, FlagsAreComparedAsTheNumbersTheyRead)
{
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Changes the decimal separator for this pass alone, because whether a text with a point
        // or a comma reads as a number depends on it.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text))),
                  QStringList({f.number != 0 ? "010010101" : "010010102"}));
        EXPECT_EQ(send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text))),
                  QStringList({f.number == 1 ? "030010101" : "030010102"}));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 result = 0;
        EXPECT_TRUE(
            send(SchemaDoc(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text)), &result).isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        // front() on an empty list is undefined, so the test has to stop here if no error came.
        ASSERT_FALSE(sink.errors.empty());
        // The switch compares the flag with a number: the type mismatch.
        EXPECT_EQ(sink.errors.front().number, System_IncompatibleType);
        EXPECT_EQ(result & 64, 64);
    }
}

// Without a format set the record has 37 characters: room from position 6, number from 11, pulses
// from 30 and seconds from 34. In the first record 0002 gives 2 pulses and 0075 gives 75 seconds,
// written as 000115.
TEST_F(TnaTest, ChargeRecordsByFormat)
{
    // 12:00:00 on 5 January 2026 on the rig's clock.
    EXPECT_EQ(
        receive(QStringLiteral("0200 00101012345999888       00020075")),
        ActionTexts(
            {R"(<PostSimple RoomNum="101" DialedDigits="012345999888" MeterPulse="2" Duration="000115" Date="260105" Time="120000" PostType="T"/>)"}));
    // One character less and one more than the 37 the default format takes. Both are refused as a
    // whole.
    for (const int length : {36, 38}) {
        sink.clear();
        EXPECT_TRUE(receive(QString(length, u'0')).isEmpty());
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Invalid length of charge record"));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseTNAClass/Received/")));
    }
    // The seconds field reads "xx75". A duration that is no number is left out, but the charge
    // itself must still arrive.
    const QString noDuration = FixedRecord({{1, "0200 00101012345999888       0002xx75"}}, 37);
    const QStringList undated = receive(noDuration);
    ASSERT_EQ(undated.size(), 1);
    EXPECT_FALSE(undated[0].contains(QLatin1String("Duration")));
    // FixedRecord takes pairs of a position, counted from 1, and a text, then the total length.
    // The formats differ in positions and length: 3600 seconds at position 33 of format 3 give
    // 010000. Format 6 has no duration, and its charge is taken with type 99 too. Format 7 brings
    // its own date and time, so 251231 and 235900 replace the clock. Format 9 is read like the
    // default one. The nine-character records show that room status still gets through under
    // formats 3 and 7.
    const struct
    {
        const char *format;
        QString record;
        std::vector<const char *> actions;
    } cases[] = {
        {"1", FixedRecord({{1, "02"}, {6, "00101"}, {11, "0049"}, {34, "0003"}, {38, "0060"}}, 41),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049" MeterPulse="3" Duration="000100" Date="260105" Time="120000" PostType="T"/>)"}},
        {"2", FixedRecord({{6, "00101"}, {11, "0049"}, {37, "0000"}, {41, "0001"}}, 44),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049" MeterPulse="0" Duration="000001" Date="260105" Time="120000" PostType="T"/>)"}},
        {"3", FixedRecord({{1, "02"}, {5, "00102"}, {10, "0049"}, {29, "0012"}, {33, "3600"}}, 36),
         {R"(<PostSimple RoomNum="102" DialedDigits="0049" MeterPulse="12" Duration="010000" Date="260105" Time="120000" PostType="T"/>)"}},
        {"6", FixedRecord({{1, "99"}, {5, "00101"}, {14, "0049"}, {33, "0005"}}, 36),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049" MeterPulse="5" Date="260105" Time="120000" PostType="T"/>)"}},
        {"7", FixedRecord({{1, "02"}, {5, "00101"}, {10, "0049"}, {34, "0001"}, {38, "0010"}, {42, "251231"}, {48, "2359"}}, 51),
         {R"(<PostSimple RoomNum="101" DialedDigits="0049" MeterPulse="1" Duration="000010" Date="251231" Time="235900" PostType="T"/>)"}},
        {"3", QStringLiteral("040010101"), {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"7", QStringLiteral("040010100"), {R"(<RoomEquipment RoomNum="101" RoomStatus="0"/>)"}},
        {"3", QStringLiteral("050010101"), {}},
        {"9", QStringLiteral("0200 00101012345999888       00020075"),
         {R"(<PostSimple RoomNum="101" DialedDigits="012345999888" MeterPulse="2" Duration="000115" Date="260105" Time="120000" PostType="T"/>)"}},
    };
    for (const auto &c : cases) {
        // The format is taken up by the driver's Init, so setting the option alone would not be
        // enough here.
        reinit("_ChargeFormat", c.format);
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.format << " " << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.format << " " << c.record.toStdString() << (sink.errors.empty() ? std::string() : sink.errors[0].descr.toStdString());
    }
    EXPECT_FALSE(sink.hasMon(MonMessLvl2, QStringLiteral("Record type not supported")));
    // A charge without its room reaches no room.
    EXPECT_TRUE(receive(FixedRecord({{1, "02"}, {5, "00000"}, {29, "0012"}}, 36)).isEmpty());
    // The room field holds 00000, which counts as no room, and the charge ends as an error instead
    // of being posted to a room 0.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    // The same record gave no action in the table above. Here the other half is checked: an
    // unknown type leaves a line on the monitor.
    reinit("_ChargeFormat", "3");
    receive(QStringLiteral("050010101"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record type not supported")));
}

// Mode 1 sends nothing but still takes charges; mode 2 is the reverse. The same charge record is
// used for both, so the mode alone makes the difference.
TEST_F(TnaTest, PortModes)
{
    reinit("_PortMode", "1");
    for (const char *action : {R"(<GuestIn RoomNum="101"/>)", R"(<GuestOut RoomNum="101"/>)",
                               R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)"})
        EXPECT_TRUE(send(SchemaDoc(action)).isEmpty()) << action;
    EXPECT_EQ(receive(QStringLiteral("0200 00101012345999888       00020075")).size(), 1);
    reinit("_PortMode", "2");
    EXPECT_TRUE(receive(QStringLiteral("0200 00101012345999888       00020075")).isEmpty());
    // The charge is dropped silently in this mode, without a monitor line.
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_EQ(send(SchemaDoc(R"(<GuestIn RoomNum="101"/>)")), QStringList({"010010101"}));
}

} // namespace
