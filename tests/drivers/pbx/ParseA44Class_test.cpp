// The A44 driver on the rig: station, voice-mail, room-tie, release and
// night-audit records by room and by guest, the switch's records to
// actions, the conversions of durations and charges, and the masked PIN.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseA44Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Positions are 1-based, as in a record layout, so {7, "*"} lands at index 6 of the blank record.
// Fields go in one after the other, and a later one overwrites an earlier one at the same place. A
// text that runs past the end makes the record longer instead of being cut, so a wrong position
// shows up as a wrong size.
QString Place(int length, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString t = QString::fromUtf8(text);
        record.replace(position - 1, t.size(), t);
    }
    return record;
}

// A station record of 54 characters (5-digit extensions).
QString Station(const char *type, const char *num, std::initializer_list<std::pair<int, const char *>> fields)
{
    // The fields go in first, then the type and the number, so positions 1 to 6 belong to those
    // two whatever the list holds. The number is right-justified in five places: "101" becomes "
    // 101" and "4711" becomes " 4711". It must not be longer than five, because rightJustified
    // does not cut and the rest of the record would shift.
    QString record = Place(54, fields);
    record.replace(0, 1, QString::fromLatin1(type));
    record.replace(1, 5, QString::fromLatin1(num).rightJustified(5));
    return record;
}

// The fields of a station record for room equipment and wake-up calls.
std::initializer_list<std::pair<int, const char *>> const ZeroFields
    = {{7, "0"}, {8, "00000000000000000000"}, {28, "0"}, {29, "0"}};

// The fixture adds to the rig the start of a driver under a chosen type name and a second Init. A
// test starts the type once, then changes options and calls reinit before it sends or receives
// with them.
class A44Test : public DriverRig
{
protected:
    // The type name is put into each %1, so "A44" gives A44_TypeForPool_1 and so on. Pool 1 gets
    // type 6, pool 2 type 3 and pool 3 type 0; the guest-mode test depends on this difference,
    // since it expects the full set of records for a number in pool 1 and none for one in pool 2
    // or 3.
    void startType(const char *type, const QString &attrs = QString())
    {
        start(QString::fromLatin1(type), RegisterPbxDrivers, attrs,
              QStringLiteral("<DID_PoolTypes %1_TypeForPool_1=\"6\" %1_TypeForPool_2=\"3\" %1_TypeForPool_3=\"0\"/>")
                  .arg(QLatin1String(type)));
    }
    // An ASSERT in a helper leaves the helper, not the test, so after a failed Init the calling
    // test still runs on and may report further failures that merely follow from it.
    void reinit() { ASSERT_TRUE(driver->Init(col)); }
};

// Without A44_Room_Or_GPIN="G" the records carry the room number itself. The table pairs one
// action with the exact list of records it must cause, in order.
TEST_F(A44Test, RoomModeRecords)
{
    startType("A44");
    struct Case
    {
        // Pairs of name=value separated by semicolons, applied on top of the reset values. The
        // names begin with an underscore because setOption takes them without the type name in
        // front.
        const char *settings;
        const char *action;
        // An empty list means that the action must send nothing, as for a check-out with
        // GuestShareflag="Y", where the room is still shared.
        QStringList records;
    };
    QString vmOpen = QStringLiteral("F  205P1     ");
    QString wake = Station("M", "102", ZeroFields);
    // Index 48 is position 49 of the record. The five places take hours and minutes and a blank,
    // so Time="063000" is expected as "0630 " and its seconds are lost.
    wake.replace(48, 5, QStringLiteral("0630 "));
    QString clear = Station("M", "102", ZeroFields);
    // A cleared wake-up fills the same five places with zeros. The last one is a zero and not the
    // blank that follows a set time, which keeps it apart from a call at midnight.
    clear.replace(48, 5, QStringLiteral("00000"));
    // Some rules the rows pin down: GuestFormattedname wins over GuestName, a share flag of "Y"
    // puts "*" in position 7, and a missing language gives "E". Class of service "*2" takes the
    // value of _COS_National, here "07", while "*1" in a RoomEquipment with an empty lamp state
    // sends nothing. Do-not-disturb "1" is written as "2" in position 54.
    const std::vector<Case> cases = {
        {"",
         R"(<GuestIn RoomNum="101" GuestShareflag="Y" GuestFormattedname="GUEST A" GuestName="X"/>)",
         {Station("A", "101", {{7, "*"}, {8, "GUEST A"}, {28, "E"}})}},
        {"_SendVoicemailOpen=1",
         R"(<GuestIn RoomNum="205" GuestShareflag="N" GuestName="B"/>)",
         {Station("A", "205", {{8, "B"}, {28, "E"}}), vmOpen}},
        {"_SendCOSinCheckinRecord=1;_COS_National=07",
         R"(<GuestIn RoomNum="101" GuestShareflag="N" ClassofService="*2"/>)",
         {Station("A", "101", {{8, " "}, {28, "E"}, {37, "07"}})}},
        {"_SendCOSinCheckinRecord=1",
         R"(<GuestIn RoomNum="101" GuestShareflag="N"/>)",
         {Station("A", "101", {{28, "E"}, {37, "04"}})}},
        {"",
         R"(<GuestdataChange RoomNum="101" GuestName="C" GuestLanguage="DE"/>)",
         {Station("M", "101", {{8, "C"}, {28, "D"}})}},
        {"",
         R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)",
         {Station("M", "101", {{7, "0"}, {8, "00000000000000000000"}, {28, "0"}, {29, "0"}, {48, "0"}})}},
        {"",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1"/>)",
         {Station("M", "101", {{7, "0"}, {8, "00000000000000000000"}, {28, "0"}, {29, "0"}, {37, "00"}, {54, "2"}})}},
        {"", R"(<RoomEquipment RoomNum="101" ClassofService="*1" MessageLightstatus=""/>)", {}},
        {"", R"(<WakeupSet RoomNum="102" Time="063000"/>)", {wake}},
        {"", R"(<WakeupClear RoomNum="102"/>)", {clear}},
        {"", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"", R"(<GuestOut RoomNum="101"/>)", {"D  101"}},
        {"_SendNightAudit=Y", R"(<NightauditEnd/>)", {"N     00001" + QString(20, u' ')}},
        {"", R"(<NightauditEnd/>)", {}},
    };
    for (const Case &c : cases) {
        // Options stay in the settings from one case to the next, so each case first puts back
        // those that the table changes. An option newly used in the table has to be added here
        // too, or it leaks into the cases after it.
        for (const char *reset :
             {"_SendVoicemailOpen=0", "_SendCOSinCheckinRecord=0", "_COS_National=04", "_SendNightAudit=N"})
            setOption(QString::fromLatin1(reset).section(u'=', 0, 0), QString::fromLatin1(reset).section(u'=', 1));
        // SkipEmptyParts matters for cases with no settings: splitting "" would otherwise give one
        // empty pair and write an option without a name.
        for (const QString &pair : QString::fromLatin1(c.settings).split(u';', Qt::SkipEmptyParts))
            setOption(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        // Init has to run again after the options are written and before the action is sent, so
        // that the case is judged with its own settings.
        reinit();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // Without a room number there is nothing to address: no record goes out, and the monitor gets
    // a level 2 line naming the attribute.
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn GuestShareflag="N"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Invalid or missing attribute (RoomNum).")));
}

TEST_F(A44Test, EightDigitExtensionsAndTheShortA41Name)
{
    // The option carries the type name as its prefix, so under the name A41 it must be written
    // A41_Use8digitExtensions.
    startType("A41", QStringLiteral("A41_Use8digitExtensions=\"1\""));
    const QStringList sent
        = send(QStringLiteral(R"(<GuestIn RoomNum="101" GuestShareflag="Y" GuestName="ABCDEFGHIJKL"/>)"));
    ASSERT_EQ(sent.size(), 1);
    // The number field grows from five to eight places, which moves the rest by three: 54 + 3 =
    // 57.
    EXPECT_EQ(sent[0].size(), 57);
    // The number is right-justified in eight places, then comes the share mark. The name of twelve
    // letters is cut to nine and closed with "-", ten characters in all, followed by blanks.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("A     101*ABCDEFGHI-  ")));
}

TEST_F(A44Test, GuestModeTiesNumbersToTheRoom)
{
    // With "G" the records go to the numbers in the equipment lists and not to the room.
    // A44_ReplyWakeupResult="1" makes the driver answer a wake-up order itself, which is checked
    // further down.
    startType("A44", QStringLiteral("A44_Room_Or_GPIN=\"G\" A44_ReplyWakeupResult=\"1\""));
    const QStringList in = send(QStringLiteral(
        R"(<GuestIn RoomNum="101" GuestShareflag="N" GuestName="G" EquipmentNumber="4711|4712" EquipmentPoolId="1|3" EquipmentStatus="1|1"/>)"));
    // The lists run in parallel, so the first entries belong together: 4711, pool 1, status 1. It
    // gets the check-in, the tie "H" with number and room, and the voice-mail opening "F". The
    // second number, 4712, is in pool 3 of type 0; it sends no record and leaves a level 4 line
    // instead.
    EXPECT_EQ(in, QStringList({Station("A", "4711", {{8, "G"}, {28, "E"}}), "H 4711  101", "F 4711P1     "}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Invalid attribute (EquipmentPoolId).")));

    // The old list is handled before the new one. Old number 4700 with status 0 is released by
    // "D". Of the new numbers, status 1 gives 4711 the full set of three records, status 3 gives
    // 4713 the tie alone, and status 0 releases 4714.
    EXPECT_EQ(
        send(QStringLiteral(
            R"(<GuestdataChange RoomNum="101" GuestName="G" EquipmentOldNumber="4700" EquipmentOldPoolId="1" EquipmentOldStatus="0" EquipmentNumber="4711|4713|4714" EquipmentPoolId="1|1|1" EquipmentStatus="1|3|0"/>)")),
        QStringList({"D 4700", Station("A", "4711", {{8, "G"}, {28, "E"}}), "H 4711  101", "F 4711P1     ",
                     "H 4713  101", "D 4714"}));
    // At check-out, status 0 releases the number with "D", while status 2 sends "H" with five
    // blanks in place of the room, which unties the number without releasing it.
    EXPECT_EQ(
        send(QStringLiteral(
            R"(<GuestOut RoomNum="101" EquipmentNumber="4711|4712" EquipmentPoolId="1|1" EquipmentStatus="0|2"/>)")),
        QStringList({"D 4711", "H 4712     "}));
    QString wake = Station("M", "4711", ZeroFields);
    // The wake-up is written to the number 4711, not to room 101. Number 4712 is in pool 2 of type
    // 3 and is expected to get no wake-up record.
    wake.replace(48, 5, QStringLiteral("0700 "));
    EXPECT_EQ(
        send(QStringLiteral(
            R"(<WakeupSet RoomNum="101" Date="260106" Time="070000" EquipmentNumber="4711|4712" EquipmentPoolId="1|2"/>)")),
        QStringList({wake}));
    // The reply comes back from the driver without any answer of the switch. It repeats the room,
    // date and time of the order; the size is asserted first because the next line reads element
    // 0.
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(R"(<WakeupResult RoomNum="101" Date="260106" Time="070000" AnswerStat="OK"/>)"));
    // Without the lists: the line, no records, the reply all the same.
    EXPECT_TRUE(send(QStringLiteral(R"(<WakeupSet RoomNum="101" Time="070000"/>)")).isEmpty());
    EXPECT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl2,
                    QStringLiteral("Invalid or missing attribute (EquipmentPoolId/EquipmentNumber/EquipmentStatus).")));
    // A number list shorter than the pools is an error of the send.
    qint32 result = 0;
    // Two pools and two states stand against a single number, so the second entry has no number to
    // go with it.
    send(
        QStringLiteral(
            R"(<GuestIn RoomNum="101" GuestShareflag="N" EquipmentNumber="1" EquipmentPoolId="1|1" EquipmentStatus="1|1"/>)"),
        &result);
    EXPECT_EQ(sink.errors.size(), 1u);
    // The bit 0x40 in the result tells the caller that the send failed, in addition to the error
    // in the sink.
    EXPECT_NE(result & 0x40, 0);
}

TEST_F(A44Test, SwitchRecordsBecomeActions)
{
    startType("A44");
    // A call of 1 min 32 s on 31 January 05 at 15:21, 12.75 in the charge field.
    const QString call = Place(63, {{1, "J"},
                                    {2, "  101"},
                                    {7, "1"},
                                    {11, "1"},
                                    {12, "  202"},
                                    {17, "310105"},
                                    {23, "1521"},
                                    {28, "00132"},
                                    {33, "   12.75"},
                                    {41, "0001"},
                                    {45, "0049301234"}});
    // The incoming call is the same record with "A" in position 11. Its charge field, positions 33
    // to 40, holds plain units instead of an amount with decimals.
    QString incoming = call;
    incoming.replace(10, 1, u'A');
    incoming.replace(32, 8, QStringLiteral("00012   "));
    struct Case
    {
        // Pairs as in the send table, but UseUnits may also appear here; it is stored without the
        // type name and needs another way of writing.
        const char *settings;
        QString record;
        std::vector<const char *> actions;
    };
    // UseUnits=1 gives a charge, PostType "C" with 1275 for 12.75, and without it the same field
    // is read as 12 pulses with PostType "T". Incoming calls post 0 pulses under
    // _ProcessIncomingCalls=0, their real 12 under 2, and nothing under 1. In a "C" record the
    // last _RoomStatusLength characters are the status and those before it the user: "10011"
    // splits into "1001" and "1", or into "1" and "0011" for length 4.
    const std::vector<Case> cases = {
        {"UseUnits=1",
         call,
         {R"(<PostSimple RoomNum="101" RequestType="16" SalesOutlet="1" Date="050131" Time="152100" Duration="000132" PostType="C" TotalAmount="1275" PostRoute="0001" DialedDigits="0049301234"/>)"}},
        {"",
         call,
         {R"(<PostSimple RoomNum="101" RequestType="16" SalesOutlet="1" Date="050131" Time="152100" Duration="000132" PostType="T" MeterPulse="12" PostRoute="0001" DialedDigits="0049301234"/>)"}},
        {"",
         incoming,
         {R"(<PostSimple RoomNum="101" RequestType="16" SalesOutlet="1" Date="050131" Time="152100" Duration="000132" PostType="T" MeterPulse="0" PostRoute="0001" DialedDigits="0049301234"/>)"}},
        {"_ProcessIncomingCalls=2",
         incoming,
         {R"(<PostSimple RoomNum="101" RequestType="16" SalesOutlet="1" Date="050131" Time="152100" Duration="000132" PostType="T" MeterPulse="12" PostRoute="0001" DialedDigits="0049301234"/>)"}},
        {"_ProcessIncomingCalls=1", incoming, {}},
        {"",
         QStringLiteral("C  10310011"),
         {R"(<RoomEquipment RoomNum="103" RequestType="16" UserID="1001" RoomStatus="1"/>)"}},
        {"_RoomStatusLength=4",
         QStringLiteral("C  10310011"),
         {R"(<RoomEquipment RoomNum="103" RequestType="16" UserID="1" RoomStatus="0011"/>)"}},
        {"",
         QStringLiteral("P  102W  P 0902051603R    1715 "),
         {R"(<WakeupSet RoomNum="102" RequestType="16" Time="171500" Date="260105"/>)"}},
        {"",
         QStringLiteral("P  102W  P 0902051603R    1115 "),
         {R"(<WakeupSet RoomNum="102" RequestType="16" Time="111500" Date="260106"/>)"}},
        {"",
         QStringLiteral("P  102W  N 0902051603R    1715 "),
         {R"(<WakeupResult RoomNum="102" RequestType="16" Date="050209" Time="171500" AnswerStat="NR"/>)"}},
        {"",
         QStringLiteral("P  102W  B 0902051603R        "),
         {R"(<WakeupResult RoomNum="102" RequestType="16" Date="050209" Time="160300" AnswerStat="BY"/>)"}},
        {"_WakeupClear_Use_DateTime=0",
         QStringLiteral("P  102W  C 0902051603R    1715 "),
         {R"(<WakeupClear RoomNum="102" RequestType="16"/>)"}},
        {"",
         QStringLiteral("P  102W  C 0902051603R    1715 "),
         {R"(<WakeupClear RoomNum="102" RequestType="16" Time="171500" Date="260105"/>)"}},
        {"",
         QStringLiteral("P  1011234502000123"),
         {R"(<PostSimple RoomNum="101" RequestType="16" Date="260105" Time="120000" MinibarArtNum="2" MinibarArticle="000123" PostType="M"/>)"}},
        {"_Minibar_Format=1",
         QStringLiteral("P  1011234513000123"),
         {R"(<PostSimple RoomNum="101" RequestType="16" Date="260105" Time="120000" MinibarArtNum="3" MinibarArticle="000123" PostType="M"/>)"}},
        {"", QStringLiteral("P  1011234502"), {}},
        {"_Minibar_Format=2;_Charge_Multiplier=1.5",
         QStringLiteral("P  10112349") + QStringLiteral("00000000000000000150"),
         {R"(<PostSimple RoomNum="101" RequestType="16" Date="260105" Time="120000" SalesOutlet="9" TotalAmount="225" PostType="C"/>)"}},
        {"_Minibar_Format=2", QStringLiteral("P  10112349") + QStringLiteral("0000000000000000ABCD"), {}},
        {"", QStringLiteral("F  101M1"), {R"(<RoomEquipment RoomNum="101" RequestType="16" VoiceMail="1"/>)"}},
        {"", QStringLiteral("F  101"), {}},
        {"",
         Place(61, {{1, "U"}, {2, "  999"}, {7, "F"}, {8, "  101"}, {61, "1"}}),
         {R"(<RoomEquipment RoomNum="101" RequestType="16" VoiceMail="1"/>)"}},
        {"", QStringLiteral("R 55001234IA"), {}},
        {"", QStringLiteral("X"), {}},
    };
    for (const Case &c : cases) {
        // Everything the table changes is put back before each case. The charge multiplier goes
        // back to 1, since 1.5 turns an amount of 150 into 225 and would alter later charges.
        for (const char *reset : {"UseUnits=0", "_ProcessIncomingCalls=0", "_RoomStatusLength=1",
                                  "_WakeupClear_Use_DateTime=1", "_Minibar_Format=0", "_Charge_Multiplier=1"}) {
            const QString key = QString::fromLatin1(reset).section(u'=', 0, 0);
            // UseUnits lies under the type's path without the type name in front, so setOption
            // would write a different key and the driver would keep the old value.
            if (key == QLatin1String("UseUnits"))
                WriteConf(typePath(), key, false, QString::fromLatin1(reset).section(u'=', 1));
            else
                setOption(key, QString::fromLatin1(reset).section(u'=', 1));
        }
        // The same split between the two kinds of key as in the reset loop; both loops must treat
        // UseUnits alike, or a case would run with the value that was just reset.
        for (const QString &pair : QString::fromLatin1(c.settings).split(u';', Qt::SkipEmptyParts)) {
            if (pair.startsWith(QLatin1String("UseUnits")))
                WriteConf(typePath(), pair.section(u'=', 0, 0), false, pair.section(u'=', 1));
            else
                setOption(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        }
        reinit();
        // The minibar records hold no date, yet 260105 and 120000 are expected, so the rig's time
        // is noon of that day. A wake-up order for 1715 is therefore still due that day, while one
        // for 1115 has passed and moves to 260106. Wake-up results take the day from the record
        // instead, 090205 becoming 050209, and a result without a wake time takes the record's own
        // 1603.
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
    // The loop checks just that nothing comes of "X"; here the level 2 line that reports it is
    // checked as well.
    EXPECT_TRUE(receive(QStringLiteral("X")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported.")));
    receive(QStringLiteral("P  10112349") + QStringLiteral("0000000000000000ABCD"));
}

TEST_F(A44Test, GuestModeAnswersAndTheMaskedPin)
{
    startType("A44", QStringLiteral("A44_Room_Or_GPIN=\"G\""));
    struct Case
    {
        // The record without its leading "R": five places for the number, four for the PIN, two
        // for the status.
        const char *record;
        std::vector<const char *> actions;
    };
    const Case cases[] = {
        {" 55001234IA", {R"(<RoomAssignment EquipmentNumber="5500" GuestPin="1234" AnswerStat="OK"/>)"}},
        {" 55001234JA", {R"(<RoomAssignment EquipmentNumber="5500" GuestPin="1234" AnswerStat="AA"/>)"}},
        {" 55001234J ", {R"(<RoomAssignment EquipmentNumber="5500" GuestPin="1234" AnswerStat="UR"/>)"}},
        {" 55001234XA", {}},
    };
    for (const Case &c : cases) {
        // With the "R" in front, the status is at index 10: "R", five places of number and four of
        // PIN come before it.
        const QString record = u'R' + QString::fromLatin1(c.record);
        EXPECT_EQ(receive(record), ActionTexts(c.actions)) << c.record;
        // The line is expected for an unknown status such as "XA" too, where no action follows.
        // The number and the status stay readable and the PIN does not.
        EXPECT_TRUE(
            sink.hasMon(MonMessLvl3, QStringLiteral("Reply-Message for GPIN/Room:5500 Pwd:***MASKED-DATA*** Status:")
                                         + record.mid(10, 2)));
        // Looks through every line and not just the reply message, so a PIN shown anywhere else
        // fails too. The number 5500 shares no digits with the PIN, so a match can come from the
        // PIN alone.
        for (const MonLine &m : sink.mon)
            EXPECT_FALSE(m.value.toString().contains(QStringLiteral("1234"))) << m.value.toString().toStdString();
    }
    // The mask replaces the four places of the PIN and leaves what stands before and after, so the
    // result is longer than the record.
    EXPECT_EQ(driver->GetMonMask(Variant(QStringLiteral("R 55001234IA"))), QStringLiteral("R 5500***MASKED-DATA***IA"));
    // Room status in guest mode names its number as a DID.
    EXPECT_EQ(receive(QStringLiteral("C  10310011")),
              ActionTexts({R"(<RoomEquipment RoomNum="103" RequestType="528" UserID="1001" RoomStatus="1"/>)"}));
}

TEST(A44Conversions, DurationsAndCharges)
{
    // The first three digits are minutes and the last two seconds. "12345" is 123 minutes 45
    // seconds, so 2 hours, 3 minutes and 45 seconds, and the largest regular value, 999 minutes
    // 59, gives "163959". Text that is no number gives all zeros and not an error.
    EXPECT_EQ(ParseA44Class::ConvertA44Duration("00132"), QStringLiteral("000132"));
    EXPECT_EQ(ParseA44Class::ConvertA44Duration("12345"), QStringLiteral("020345"));
    EXPECT_EQ(ParseA44Class::ConvertA44Duration("99959"), QStringLiteral("163959"));
    EXPECT_EQ(ParseA44Class::ConvertA44Duration("abcde"), QStringLiteral("000000"));
    // The second value is the number of decimal places. Missing places are filled with zeros, so
    // "12.5" gives 1250 and "12,7" with three places gives 12700; a comma counts as a point. With
    // no places "12.75" gives 12, cut and not rounded, and an empty charge gives "0".
    const std::vector<std::tuple<const char *, int, const char *>> charges
        = {{"12.75", 2, "1275"}, {"12.5", 2, "1250"},  {"12", 2, "1200"}, {"0.00", 2, "0"},
           {"12.75", 0, "12"},   {"12,7", 3, "12700"}, {"", 2, "0"}};
    for (const auto &[text, places, expected] : charges)
        EXPECT_EQ(ParseA44Class::ChargeToMinorUnits(QString::fromLatin1(text), places), QString::fromLatin1(expected))
            << text;
    // Characters that are no digits are skipped, so "1x2" reads as 12, and whatever follows the
    // point is cut. With no digit before the point the result is "0" and not an empty text.
    EXPECT_EQ(ParseA44Class::UnitsFromText("1x2.9"), QStringLiteral("12"));
    EXPECT_EQ(ParseA44Class::UnitsFromText(".5"), QStringLiteral("0"));
}

} // namespace

// Class of service, lamp and do-not-disturb are compared as the numbers they
// hold: a fraction is neither 0, 1 nor 2, a number beyond 32 bits is a
// number like any other, and text that is no number is "anything else".
TEST_F(A44Test, FlagsAreComparedAsTheNumbersTheyHold)
{
    startType("A44");
    // The three classes get values that differ from one another and from "00", so the expected
    // record shows which branch was taken.
    setOption(QStringLiteral("_COS_Local"), QStringLiteral("01"));
    setOption(QStringLiteral("_COS_National"), QStringLiteral("02"));
    setOption(QStringLiteral("_COS_Unbar"), QStringLiteral("09"));
    reinit();
    // Builds the one expected record: the zero fields of a room equipment record, with one text
    // written over them at a 1-based position.
    const auto station = [](qint32 position, const QString &text) {
        QString record = Station("M", "101", ZeroFields);
        record.replace(position - 1, text.size(), text);
        return QStringList({record});
    };
    // An empty optional equals none of the three numbers, so text that is no number ends at "09"
    // together with fractions and larger numbers. For example, 0.5 gives "09", not the "00" that
    // cutting the fraction would give.
    const auto cosOf = [](std::optional<double> n) {
        return n == 0 ? QStringLiteral("00") : n == 1 ? QStringLiteral("01") : n == 2 ? QStringLiteral("02")
                                                                                     : QStringLiteral("09");
    };
    // Sends the same text as each of the three flags in turn. Class of service has four outcomes,
    // while lamp and do-not-disturb tell 1 from everything else; do-not-disturb writes "2" for on.
    const auto walk = [&](const char *text, std::optional<double> n) {
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text)),
                  station(37, cosOf(n)));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", text)),
                  station(48, n == 1 ? QStringLiteral("1") : QStringLiteral("0")));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", text)),
                  station(54, n == 1 ? QStringLiteral("2") : QStringLiteral("0")));
        EXPECT_TRUE(sink.errors.empty());
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // The separator object lives for one pass of the loop, so the walk has to run inside it:
        // whether a text with a point or comma is a number depends on it.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        walk(f.text, f.number);
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        walk(text, std::nullopt);
    }
}
