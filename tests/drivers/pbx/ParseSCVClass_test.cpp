// The SCV driver on the rig: guest, direct-dial, language, room status and
// wake-up records in V4 and V3 (and for the NSG type), the switch's records
// to actions, the bind and the kept record at link start, the time record
// and the article swap on their timers, and the errors.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseSCVClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The 19 characters that open the guest, number, room and wake-up records: a three-character type,
// the room padded to six and ten zeros, so type 061 for room 101 gives "061101   0000000000".
// leftJustified without its truncate argument does not cut, so a room of seven characters would
// push the fields behind it one place to the right.
QString H(const char *type, const char *room)
{
    return QString::fromLatin1(type) + QString::fromLatin1(room).leftJustified(6) + QStringLiteral("0000000000");
}

// The result is exactly width characters long: blanks fill a short text, and the last argument
// cuts a long one. Both are needed in records read by position, where one character more or less
// would move what follows.
QString Pad(const QString &text, int width)
{
    return text.leftJustified(width, u' ', true);
}

// A V4 guest record.
QString G4(const char *room, char function, const char *lang, const QString &name, char swap, const char *guestNum,
           const char *oldRoom = "")
{
    // The header's 19 characters, the two zeros, the function and the two language characters put
    // the name at offset 24 and the swap flag at offset 64. Ten characters of guest number, ten
    // blanks and six of old room bring the record to 91. An empty guest number and a single blank
    // give the same ten blanks, so the cases may use either.
    return H("091", room) + QStringLiteral("00") + QChar::fromLatin1(function) + QString::fromLatin1(lang)
           + Pad(name, 40) + QChar::fromLatin1(swap) + Pad(QString::fromLatin1(guestNum), 10) + QString(10, u' ')
           + Pad(QString::fromLatin1(oldRoom), 6);
}

// A V3 guest record has the V4 layout up to the name and ends there: 19 + 2 + 1 + 2 + 40 = 64
// characters. It has no place for a swap flag, a guest number or an old room.
QString G3(const char *room, char function, const char *lang, const QString &name)
{
    return H("011", room) + QStringLiteral("00") + QChar::fromLatin1(function) + QString::fromLatin1(lang)
           + Pad(name, 40);
}

// Builds a record from the switch out of (position, text) pairs on a line of blanks. Positions
// count from 1, as in a record layout, so {4, "101"} fills characters 4 to 6.
QString Place(int length, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString t = QString::fromUtf8(text);
        // The text replaces as many characters as it has, which keeps the length as long as the
        // field ends inside the record. A field running over the end would make the record longer,
        // and one that starts beyond it would be dropped by QString without a word.
        record.replace(position - 1, t.size(), t);
    }
    return record;
}

// The fixture shared by the SCV and NSG tests. A test calls startType first, because the other
// helpers work on the driver that it creates; options changed after that are followed by reinit.
class ScvTest : public DriverRig
{
protected:
    // The pool attributes carry the type as a prefix, so they have to be built from the same name
    // the driver is started with. They map pool 1 to type 5 and pool 2 to type 7, which is the
    // digit before the last one in the expected 061 records.
    void startType(const char *type, const QString &attrs = QString())
    {
        start(
            QString::fromLatin1(type), RegisterPbxDrivers, attrs,
            QStringLiteral("<DID_PoolTypes %1_TypeForPool_1=\"5\" %1_TypeForPool_2=\"7\"/>").arg(QLatin1String(type)));
    }
    // Runs Init again on the same driver object, so what the object holds from earlier cases is
    // still there. The assertion sits in a helper: when it fails it marks the test as failed but
    // returns from the helper alone, and the calling test goes on.
    void reinit() { ASSERT_TRUE(driver->Init(col)); }
    // The cast is not checked at run time, so the driver started before must really be a
    // ParseSCVClass. It gives access to members such as articleList and articleIndex, which the
    // rig's driver pointer does not offer.
    ParseSCVClass &scv() { return static_cast<ParseSCVClass &>(*driver); }
};

// An action and the exact list of records it must lead to, in order. Version "1" stands for the V4
// layout and "0" for V3; an empty list means that the action sends nothing and still raises no
// error.
struct SendCase
{
    const char *version;
    const char *action;
    QStringList records;
};

// Check-in, check-out and data change walk through both layouts. The function character tells the
// V4 events apart: 1 and 2 for a check-in alone and shared, 3 for a move, 6 and 5 for a check-out
// alone and shared. V3 uses 1 and 2 for in and out, and mostly puts a shared guest's name as ROOM
// SHARED.
TEST_F(ScvTest, GuestActionsInBothVersions)
{
    startType("SCV");
    // The equipment lists run in parallel, entry by entry. At check-in "5551|5552|5553" with pools
    // "1|2|1" and statuses "1|0|2" switches on 5551 and 5553 with type 5, after the guest record,
    // and passes over the status 0. At check-out the statuses "0|1|3" switch off the first and the
    // third, before the guest record. A data change without move reads them differently again: 0
    // is off, 1 is on and 2 sends nothing.
    const std::vector<SendCase> cases = {
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="77" GuestName="Alpha" GuestLanguage="DE" SwapFlag="1" EquipmentNumber="5551|5552|5553" EquipmentPoolId="1|2|1" EquipmentStatus="1|0|2"/>)",
         {G4("101", '1', "DE", "Alpha", '1', "77"), H("061", "101") + "5551  5" + "1",
          H("061", "101") + "5553  5" + "1"}},
        {"1",
         R"(<GuestIn RoomNum="101" GuestFormattedname="Mr Alpha" GuestName="Alpha" GuestShareflag="Y"/>)",
         {G4("101", '2', "EN", "Mr Alpha+", '0', " ")}},
        // The "+" costs a 40-character name its last character.
        {"1",
         R"(<GuestIn RoomNum="101" GuestName="ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLMN" GuestShareflag="Y"/>)",
         {G4("101", '2', "EN", "ABCDEFGHIJKLMNOPQRSTUVWXYZABCDEFGHIJKLM+", '0', " ")}},
        {"0", R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)", {G3("101", '1', "EN", "Alpha")}},
        {"0",
         R"(<GuestIn RoomNum="101" GuestName="Alpha" GuestShareflag="Y"/>)",
         {H("231", "101") + Pad("ROOM SHARED", 40)}},
        {"0",
         R"(<GuestIn RoomNum="101" GuestName="Alpha" GuestShareflag="Y" SwapFlag="1"/>)",
         {G3("101", '1', "EN", "ROOM SHARED")}},
        {"1", R"(<GuestIn GuestName="Alpha"/>)", {}},
        {"1",
         R"(<GuestOut RoomNum="101" EquipmentNumber="5551|5552|5553" EquipmentPoolId="1|1|2" EquipmentStatus="0|1|3"/>)",
         {H("061", "101") + "5551  5" + "0", H("061", "101") + "5553  7" + "0", G4("101", '6', "01", "", '0', " ")}},
        {"1", R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="1"/>)", {G4("101", '5', "01", "", '1', " ")}},
        {"0", R"(<GuestOut RoomNum="101" GuestName="Alpha"/>)", {G3("101", '2', "01", "Alpha")}},
        {"0",
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentNumber="5551" EquipmentPoolId="1" EquipmentStatus="0"/>)",
         {H("061", "101") + "5551  5" + "0"}},
        // A data change without move: the name, the language, the numbers.
        {"1",
         R"(<GuestdataChange RoomNum="101" GuestNum="7" GuestName="Alpha" GuestShareflag="Y" GuestLanguage="DE" EquipmentNumber="5551|5552|5553" EquipmentPoolId="1|1|1" EquipmentStatus="0|1|2"/>)",
         {H("231", "101") + Pad("Alpha+", 40), H("351", "101") + "DE", H("061", "101") + "5551  5" + "0",
          H("061", "101") + "5552  5" + "1"}},
        {"0",
         R"(<GuestdataChange RoomNum="101" GuestNum="7" GuestName="Alpha" GuestShareflag="Y"/>)",
         {H("231", "101") + Pad("ROOM SHARED", 40), H("351", "101") + "EN"}},
        {"1",
         R"(<GuestdataChange RoomNum="101" GuestNum="7" GuestName="Alpha" RequestType="2" EquipmentNumber="5551" EquipmentPoolId="1" EquipmentStatus="1"/>)",
         {H("061", "101") + "5551  5" + "1"}},
        {"1", R"(<GuestdataChange RoomNum="101" GuestNum="7" RequestType="3"/>)", {}},
        // A move: old numbers off, the new room, the old room freed, new numbers on.
        {"1",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="7" GuestName="Alpha" GuestShareflagOld="N" EquipmentOldNumber="5551|5552" EquipmentOldPoolId="1|1" EquipmentOldStatus="3|2" EquipmentNumber="5553" EquipmentPoolId="2" EquipmentStatus="2"/>)",
         {H("061", "101") + "5551  5" + "0", H("061", "101") + "5552  5" + "1",
          G4("102", '3', "EN", "Alpha", '0', "7", "101"), G4("101", '6', "01", "Alpha", '0', "7"),
          H("061", "102") + "5553  7" + "1"}},
        {"0",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="7" EquipmentNumber="5553" EquipmentPoolId="2" EquipmentStatus="2"/>)",
         {}},
    };
    for (const SendCase &c : cases) {
        // The version stays set from one case to the next, so each case writes its own before the
        // Init, even when it equals the one before.
        setOption(QStringLiteral("_VersionMode"), QString::fromLatin1(c.version));
        reinit();
        // The whole list is compared, so a record too many or in the wrong order fails as well as
        // a missing one. The order counts in a move, where the old room's numbers go first and the
        // new room's last.
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// Checks the helpers and the driver against plain numbers. The other tests compare the driver with
// G4 and G3, so a wrong width in a helper would otherwise show up as a fault of the driver.
TEST_F(ScvTest, RecordLengths)
{
    startType("SCV");
    EXPECT_EQ(G4("1", '1', "EN", "", '0', "").size(), 91);
    EXPECT_EQ(G3("1", '1', "EN", "").size(), 64);
    // value(0) gives an empty string when nothing was sent, so a missing record fails here with a
    // length of 0 instead of an access outside the list.
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)")).value(0).size(), 91);
    // 19 characters of header, ten of day, month, year, hour and minute, and the closing flag make
    // 30.
    EXPECT_EQ(send(QStringLiteral(R"(<WakeupSet RoomNum="1" Date="260106" Time="063000"/>)")).value(0).size(), 30);
    EXPECT_EQ(ParseSCVClass::TimeRecord(QDateTime(QDate(2026, 1, 5), QTime(12, 0))).size(), 35);
    // 19 characters of header, six of article number, one flag and twenty of text make 46.
    EXPECT_EQ(ParseSCVClass::ArticleRecord("10", "Water", false).size(), 46);
}

// Room status, message lamp, do-not-disturb and wake-up records under three options. Type 211
// carries two things: the digits 2 to 5 are a class of service, 0 and 1 are do-not-disturb, so one
// action may send it twice.
TEST_F(ScvTest, RoomAndWakeupRecords)
{
    startType("SCV");
    struct Case
    {
        const char *version;
        const char *messageType;
        const char *wakeupMode;
        const char *action;
        QStringList records;
    };
    // Class 1 becomes 4, class 0 becomes 5 and a class such as 7 becomes 2, while values led by a
    // star send nothing. With message type 3 the V4 driver clears the lamp by a 301 record ending
    // in 30. A wake-up turns date 260106 and time 063000 into 0601260630, day first and without
    // seconds. A V3 clear has ten zeros there unless the wake-up mode is 1.
    const std::vector<Case> cases = {
        {"1",
         " ",
         "0",
         R"(<RoomEquipment RoomNum="101" ClassofService="1" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {H("211", "101") + "4", H("021", "101") + "1", H("211", "101") + "0"}},
        {"1",
         "3",
         "0",
         R"(<RoomEquipment RoomNum="101" ClassofService="7" MessageLightstatus="0" DoNotdisturb="1"/>)",
         {H("211", "101") + "2", H("301", "101") + "30", H("211", "101") + "1"}},
        {"0",
         "3",
         "0",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {H("211", "101") + "5", H("021", "101") + "1"}},
        {"1", " ", "0", R"(<RoomEquipment RoomNum="101" ClassofService="*2" MessageLightstatus="*1"/>)", {}},
        {"1",
         " ",
         "0",
         R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)",
         {H("031", "101") + "0601260630" + "1"}},
        {"1",
         " ",
         "0",
         R"(<WakeupClear RoomNum="101" Date="260106" Time="063000"/>)",
         {H("031", "101") + "0601260630" + "0"}},
        {"0",
         " ",
         "0",
         R"(<WakeupClear RoomNum="101" Date="260106" Time="063000"/>)",
         {H("031", "101") + "0000000000" + "0"}},
        {"0",
         " ",
         "1",
         R"(<WakeupClear RoomNum="101" Date="260106" Time="063000"/>)",
         {H("031", "101") + "0601260630" + "0"}},
        {"1", " ", "0", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
        {"1", " ", "0", R"(<DataThrough Cryptogram="RAW"/>)", {"RAW"}},
    };
    for (const Case &c : cases) {
        // The three options are written for each case, because a value left over from the case
        // before would change the records of this one.
        setOption(QStringLiteral("_VersionMode"), QString::fromLatin1(c.version));
        setOption(QStringLiteral("_MessageType"), QString::fromLatin1(c.messageType));
        setOption(QStringLiteral("_WakeupMode"), QString::fromLatin1(c.wakeupMode));
        reinit();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(ScvTest, NsgSpeaksV3WhateverItsVersionSays)
{
    // The version is given under the NSG prefix and asks for V4, yet the check-in has to come out
    // as the 64-character V3 record.
    startType("NSG", QStringLiteral("NSG_VersionMode=\"1\""));
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)")),
              QStringList({G3("101", '1', "EN", "Alpha")}));
    // The move sends nothing, just like the V3 move in the SCV cases.
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="1"/>)")).isEmpty());
    // The same voicemail record that the SCV type turns into a RoomEquipment action leads to no
    // action for this type.
    EXPECT_TRUE(receive(QStringLiteral("121101   00000000001")).isEmpty());
}

// Feeds records as the switch sends them and compares the resulting actions. Records without a
// date of their own take the rig's clock, which stands at 12:00 on 2026-01-05.
TEST_F(ScvTest, SwitchRecordsBecomeActions)
{
    startType("SCV");
    // A call of room 101 from 08:15:00 to 08:17:30 on trunk 0012.
    const QString call = Place(116, {{1, "111"},
                                     {4, "101"},
                                     {10, "0000000000"},
                                     {24, "260104"},
                                     {30, "081500"},
                                     {36, "081730"},
                                     {52, "0012"},
                                     {56, "00007"},
                                     {61, "0049301234"},
                                     {79, "PIN0000042"},
                                     {92, "0000001250"},
                                     {102, "0000009999"},
                                     {112, "OUT01"}});
    // One record with the options it is read under. The settings are name=value pairs parted by
    // semicolons, and an empty action list means that the record is taken without an action.
    struct Case
    {
        const char *settings;
        QString record;
        std::vector<const char *> actions;
    };
    // The request type option 1 gives 16, 2 gives 512 and 0 gives 528, which is both together; the
    // blanks around " 2 " do no harm. Charge position 1 takes the amount from position 102, 9999
    // instead of the 1250 at 92. With _AmtPin equal to the trunk 0012 the field at 79 takes the
    // place of the room. The call cut to 111 characters ends before the outlet, so the posting has
    // no SalesOutlet.
    const std::vector<Case> cases = {
        {"",
         call,
         {R"(<PostSimple RoomNum="101" RequestType="16" Date="260104" Time="081500" Duration="000230" DialedDigits="0049301234" PostRoute="0012" MeterPulse="7" TotalAmount="1250" SalesOutlet="OUT01" CrossReference1="OUT01" PostType="T"/>)"}},
        {"_ChargePosition=1;_UseUnits=1;_RequestType= 2 ",
         call.left(111),
         {R"(<PostSimple RoomNum="101" RequestType="512" Date="260104" Time="081500" Duration="000230" DialedDigits="0049301234" PostRoute="0012" MeterPulse="7" TotalAmount="9999" PostType="C"/>)"}},
        {"_AmtPin=0012;_RequestType=0",
         call,
         {R"(<PostSimple RoomNum="PIN0000042" RequestType="528" Date="260104" Time="081500" Duration="000230" DialedDigits="0049301234" PostRoute="0012" MeterPulse="7" TotalAmount="1250" SalesOutlet="OUT01" CrossReference1="OUT01" PostType="T"/>)"}},
        {"",
         Place(26, {{1, "151"}, {4, "101"}, {20, "A12"}}),
         {R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" Date="260105" Time="120000" MinibarArticle="A12" MinibarArtNum="1"/>)"}},
        {"",
         Place(31, {{1, "161"}, {4, "101"}, {20, "MAID7"}, {26, "B7"}}),
         {R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" Date="260105" Time="120000" MinibarArticle="B7" MinibarArtNum="1" UserID="MAID7"/>)"}},
        {"",
         Place(36, {{1, "181"}, {4, "101"}, {20, "C3"}, {26, "0"}, {27, "USER1"}}),
         {R"(<PostSimple RoomNum="101" RequestType="16" PostType="M" Date="260105" Time="120000" MinibarArticle="C3" MinibarArtNum="-1" UserID="USER1"/>)"}},
        // 06:00 asked at 12:00 is tomorrow's, 13:00 today's.
        {"",
         Place(24, {{1, "141"}, {4, "101"}, {20, "06001"}}),
         {R"(<WakeupSet RoomNum="101" RequestType="16" Date="260106" Time="060000"/>)"}},
        {"",
         Place(24, {{1, "141"}, {4, "101"}, {20, "13001"}}),
         {R"(<WakeupSet RoomNum="101" RequestType="16" Date="260105" Time="130000"/>)"}},
        {"", Place(24, {{1, "141"}, {4, "101"}, {20, "13000"}}), {R"(<WakeupClear RoomNum="101" RequestType="16"/>)"}},
        {"",
         Place(30, {{1, "171"}, {4, "101"}, {20, "040126"}, {26, "0630"}, {30, "1"}}),
         {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="OK" Date="260104" Time="063000"/>)"}},
        {"_VersionMode=0",
         Place(30, {{1, "171"}, {4, "101"}, {20, "040126"}, {26, "0630"}, {30, "2"}}),
         {R"(<WakeupResult RoomNum="101" RequestType="16" AnswerStat="NR" Date="260105" Time="120000"/>)"}},
        {"",
         QStringLiteral("121101   00000000001"),
         {R"(<RoomEquipment RoomNum="101" RequestType="16" VoiceMail="Y"/>)"}},
        {"",
         QStringLiteral("131101   000000000001"),
         {R"(<RoomEquipment RoomNum="101" RequestType="16" RoomStatus="1" UserID="0"/>)"}},
        {"",
         QStringLiteral("131101   000000000000"),
         {R"(<RoomEquipment RoomNum="101" RequestType="16" UserID="0"/>)"}},
        {"",
         QStringLiteral("191101   000000000012MAID42"),
         {R"(<RoomEquipment RoomNum="101" RequestType="16" RoomStatus="12" UserID="MAID42"/>)"}},
        {"",
         QStringLiteral("25100000000000000001"),
         {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        {"", QStringLiteral("25100000000000000005"), {R"(<DataResync Date="260105" Time="120000" RequestType="32"/>)"}},
        {"", QStringLiteral("25100000000000000002"), {}},
        {"", QStringLiteral("25100000000000000007"), {}},
        {"", QStringLiteral("25100000000000000X"), {}},
        {"", QStringLiteral("221101"), {}},
    };
    for (const Case &c : cases) {
        // Puts the five options back to their base values first, so that a case is read under its
        // own settings alone. An option newly used in a settings text has to be added here, or it
        // would stay set for the cases behind it.
        for (const char *reset : {"_ChargePosition=0", "_UseUnits=0", "_RequestType=1", "_AmtPin=8", "_VersionMode=1"})
            setOption(QString::fromLatin1(reset).section(u'=', 0, 0), QString::fromLatin1(reset).section(u'=', 1));
        // The base case has an empty settings text, and SkipEmptyParts makes it yield no pair at
        // all. Blanks are not trimmed, which is how " 2 " reaches the driver with them.
        for (const QString &pair : QString::fromLatin1(c.settings).split(u';', Qt::SkipEmptyParts))
            setOption(pair.section(u'=', 0, 0), pair.section(u'=', 1));
        reinit();
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
}

// Covers records that lead to no action: a status goes to the monitor, a bind is answered with a
// record, and an unknown or short record is dropped. None of them counts as an error.
TEST_F(ScvTest, StatusBindAndUnknownRecords)
{
    startType("SCV");
    EXPECT_TRUE(
        receive(
            Place(37, {{1, "261"}, {4, "000000"}, {10, "0000000000"}, {20, "0A"}, {22, "123"}, {26, "all lines up"}}))
            .isEmpty());
    // The monitor line joins the fields at 20 and 22 in the brackets and adds the text from
    // position 26.
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Caracas Status (0A/123): all lines up")));
    EXPECT_TRUE(receive(QStringLiteral("0A100000000000000001")).isEmpty());
    // The answer to the switch's bind is queued at the host instead of being sent at once, so it
    // shows up in queued() and not in what receive returns.
    EXPECT_EQ(queued(), QStringList({"0A100000000000000001"}));
    EXPECT_TRUE(receive(QStringLiteral("99xyz")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported: \"99xyz\"")));
    // A call record cut short is dropped with a line, not posted as 0.
    EXPECT_TRUE(receive(QStringLiteral("111101   0000000000")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

// Bad input has several outcomes here: an error that ends the action, a monitor line that ends it,
// a monitor line after which it goes on, and an Init that fails.
TEST_F(ScvTest, ErrorsEndTheActionAndAreReported)
{
    startType("SCV");
    qint32 result = 0;
    // The class of service is handled before the lamp, so the text "x" ends the action and the
    // valid lamp flag next to it sends nothing either.
    EXPECT_TRUE(
        send(QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="x" MessageLightstatus="1"/>)"), &result)
            .isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    // The failure also reaches the caller as bit 0x40 of the result. The test masks that bit and
    // leaves the rest of the number open.
    EXPECT_NE(result & 0x40, 0);
    // The check-in's guest record went, the bad numbers end the rest.
    EXPECT_EQ(send(QStringLiteral(
                       R"(<GuestIn RoomNum="101" EquipmentNumber="1" EquipmentPoolId="1|1" EquipmentStatus="1|1"/>)"))
                  .size(),
              1);
    EXPECT_EQ(sink.errors.size(), 1u);
    send(QStringLiteral(R"(<GuestdataChange RoomNum="" GuestNum="1"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Invalid RoomNum. Processing aborted.\"")));
    send(QStringLiteral(R"(<GuestdataChange RoomNum="101"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Invalid GuestNum. Continue with empty GuestNum.\"")));
    // 3000000 seconds are 3000000000 milliseconds, more than the 2147483647 a signed 32-bit number
    // holds, so Init must refuse the offset.
    setOption(QStringLiteral("_TimeRecordOffset"), QStringLiteral("3000000"));
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(ScvTest, FailedRecordStopsTheRestOfTheAction)
{
    startType("SCV");
    // The sink now reports a failure for a record it is given. The class record still appears in
    // the list because it was handed over, but the lamp record behind it must not follow.
    sink.sendResultBits = 4;
    EXPECT_EQ(
        send(QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="1" MessageLightstatus="1"/>)")).size(), 1);
}

// At link start the driver either sends its bind record or, with the bind switched off, the record
// kept from a failed send. Both ways end with LinkAlive. The kept record lives outside the driver
// under the name QOR1, so the test clears it before each half.
TEST_F(ScvTest, LinkStartBindsOrResendsTheKeptRecord)
{
    startType("SCV");
    host.linkState = -3;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"0A100000000000000001"}));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("RequestType=\"512\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // With the bind a failed check-in is not kept.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestName="Alpha"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;

    // Without the bind a failed check-in is kept, once, and resent.
    setOption(QStringLiteral("_SendBindOnStartup"), QStringLiteral("0"));
    reinit();
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestName="Alpha"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The second failure must not replace the first: the resend below is expected to bring Alpha
    // in room 101, not Beta in room 102.
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="102" GuestName="Beta"/>)"));
    sink.sendResultBits = 0;
    // The sink accepts records again, so the kept check-in goes out and its place is emptied. It
    // comes back as the finished V4 record, with the default language EN.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({G4("101", '1', "EN", "Alpha", '0', " ")}));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

// Checks the layout of the time record and then its timer, with a period of 30 seconds and the
// link first at -3 and then at -8.
TEST_F(ScvTest, TimeRecordFollowsItsPeriodOnlyAboveCommOff)
{
    startType("SCV", QStringLiteral("SCV_TimeRecordOffset=\"30\""));
    // After the 19 characters of header and "710" come year, month, day, hour, minute and second,
    // and then the day of the week from 1 for Monday to 7 for Sunday. 2026-01-04 is a Sunday,
    // hence the closing 7.
    EXPECT_EQ(ParseSCVClass::TimeRecord(QDateTime(QDate(2026, 1, 4), QTime(23, 59, 58))),
              QStringLiteral("0B0000000") + QStringLiteral("0000000000") + QStringLiteral("710")
                  + QStringLiteral("260104235958") + QStringLiteral("7"));
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    // At exactly 30 seconds nothing may be queued yet; the record has to come within the next 200
    // milliseconds. The two steps pin the period from both sides.
    loop.advance(30000);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(200);
    ASSERT_EQ(queued().size(), 1);
    EXPECT_TRUE(queued()[0].startsWith(QStringLiteral("0B00000000000000000710260105")));
    EXPECT_TRUE(queued()[0].endsWith(QStringLiteral("1"))); // a Monday
    host.linkState = -8;
    // 120 seconds would be time for several records at this period, so an unchanged count shows
    // that the link state holds them back.
    loop.advance(120000);
    EXPECT_EQ(host.queued.size(), 1u);
}

// The time-record period is the offset in milliseconds as a 32-bit number:
// the largest offset whose milliseconds fit starts the Init, one more is
// the overflow error, and so is an offset whose 64-bit product would wrap
// back into a small period.
TEST_F(ScvTest, AnOffsetWhoseMillisecondsDoNotFitThirtyTwoBitsFailsTheInit)
{
    startType("SCV");
    // 2147483 seconds are 2147483000 milliseconds, 647 below the largest 32-bit number. A negative
    // offset and 0 start as well.
    for (const char *fits : {"2147483", "-2147483", "0"}) {
        SCOPED_TRACE(fits);
        setOption(QStringLiteral("_TimeRecordOffset"), QLatin1String(fits));
        // Init is called directly here, so the sink is emptied by hand; an error of the round
        // before would otherwise be counted again.
        sink.clear();
        EXPECT_TRUE(driver->Init(col));
        EXPECT_TRUE(sink.errors.empty());
    }
    // 18446744073709552 times 1000 is 384 more than 2 to the power of 64, so a 64-bit product
    // would wrap to a harmless-looking 384. The largest 64-bit number times 1000 would wrap to
    // -1000. The range has to be checked before the multiplication, not on its result.
    for (const char *beyond : {"2147484", "-2147484", "18446744073709552", "9223372036854775807"}) {
        SCOPED_TRACE(beyond);
        setOption(QStringLiteral("_TimeRecordOffset"), QLatin1String(beyond));
        sink.clear();
        EXPECT_FALSE(driver->Init(col));
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
    }
}

// The swap is a chain: an opening record is queued, sending it starts a timer of one second, and
// the timer queues the next article. Nothing moves on unless the queued record is really sent, so
// the test plays the host and sends it back in.
TEST_F(ScvTest, ArticleSwapSendsOneArticleASecond)
{
    startType("SCV");
    host.linkState = 0;
    send(QStringLiteral(R"(<LinkPmsConf DefRef8="10=Water|11=Beer"/>)"));
    // A second configuration without DefRef8 must leave the list alone instead of emptying it.
    send(QStringLiteral(R"(<LinkPmsConf/>)"));
    EXPECT_EQ(scv().articleList(), QStringLiteral("10=Water|11=Beer"));
    send(QStringLiteral(R"(<NightauditEnd/>)"));
    // The opening record is built with the flag true and no article; the records with articles
    // follow with the flag false.
    ASSERT_EQ(queued(), QStringList({ParseSCVClass::ArticleRecord({}, {}, true)}));
    // Each record that goes out through Send brings on the next.
    for (const QString &expected :
         {ParseSCVClass::ArticleRecord("10", "Water", false), ParseSCVClass::ArticleRecord("11", "Beer", false)}) {
        EXPECT_EQ(send(host.queued.back().record), QStringList({queued().last()}));
        EXPECT_TRUE(scv().articleTimerRunning());
        loop.advance(1000);
        EXPECT_EQ(queued().last(), expected);
    }
    send(host.queued.back().record);
    loop.advance(1000);
    // One opening record and two articles make three. The index 2 then stands behind the last
    // article, so sending that one queues nothing more.
    EXPECT_EQ(host.queued.size(), 3u);
    EXPECT_EQ(scv().articleIndex(), 2);
    // A number longer than six characters and a text longer than twenty are cut, which keeps the
    // record at 46 characters.
    EXPECT_EQ(ParseSCVClass::ArticleRecord("1234567", "A text longer than twenty", false),
              QStringLiteral("2410000000000000000123456") + u'1' + QStringLiteral("A text longer than t"));
}

// An entry without an equals sign stops the swap where it stands. This time it is started by the
// switch, with a 251 record ending in 3.
TEST_F(ScvTest, BadArticleEndsTheSwap)
{
    startType("SCV");
    host.linkState = 0;
    send(QStringLiteral(R"(<LinkPmsConf DefRef8="10=Water|11|12=Tea"/>)"));
    EXPECT_EQ(receive(QStringLiteral("25100000000000000003")), QStringList());
    ASSERT_EQ(host.queued.size(), 1u);
    send(host.queued.back().record);
    loop.advance(1000);
    send(host.queued.back().record);
    loop.advance(1000);
    loop.advance(5000);
    // The opening record and Water are queued, then "11" fails to split. Even five more seconds
    // bring no third record, so the good entry "12=Tea" is not reached. The index is 2 because it
    // has already moved past the bad entry.
    EXPECT_EQ(host.queued.size(), 2u);
    EXPECT_EQ(scv().articleIndex(), 2);
}

// The article list comes with LinkPmsConf and every article goes to the
// switch as a finished record in DataThrough's Cryptogram, which no
// conversion touches: with ParseCharSet 850 an article text reaches the
// switch as the PMS wrote it, while a guest name of a check-in is converted.
TEST_F(ScvTest, ArticleTextsGoAsThePmsWroteThemWhileGuestNamesAreConverted)
{
    startType("SCV");
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ParseCharSet"), false, QStringLiteral("850"));
    host.linkState = 0;
    send(QStringLiteral(R"(<LinkPmsConf DefRef8="10=Gr&#xFC;ntee"/>)"));
    EXPECT_EQ(scv().articleList(), QStringLiteral("10=Gr\u00fcntee"));
    send(QStringLiteral(R"(<NightauditEnd/>)"));
    send(host.queued.back().record);
    loop.advance(1000);
    const QString article = ParseSCVClass::ArticleRecord("10", QStringLiteral("Gr\u00fcntee"), false);
    EXPECT_EQ(queued().last(), article);
    // Sending the queued action returns the very record that was built, so the Cryptogram passes
    // through unchanged.
    EXPECT_EQ(send(host.queued.back().record), QStringList({article}));
    const QString checkIn
        = send(QStringLiteral(R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="M&#xFC;ller"/>)")).join(u'|');
    const QByteArray bytes = DeviceStringToBytes(checkIn);
    // In code page 850 the byte 0x81 is the small u with diaeresis and 0x9A the capital one. The
    // three spellings leave open whether the name keeps its case, is raised in its plain letters
    // or is raised in full.
    EXPECT_TRUE(bytes.contains("M\x81ller") || bytes.contains("M\x81LLER") || bytes.contains("M\x9aLLER"))
        << bytes.toStdString();
}

} // namespace

// The flags are compared as the numbers they hold: a fraction is neither 0,
// 1 nor 2 and a number beyond 32 bits is a number like any other. A class
// of service that is no number ends the action; a lamp or do-not-disturb
// flag that is none is not 1. The swap flag is the number 1 or not.
TEST_F(ScvTest, FlagsAreComparedAsTheNumbersTheyHold)
{
    startType("SCV");
    // With message type 3 a cleared lamp would be a 301 record, so the option is set to a blank to
    // get the 021 record for both lamp states.
    setOption(QStringLiteral("_MessageType"), QStringLiteral(" "));
    reinit();
    // The expected class digit comes from the number and not from its text: 0 gives 5, 1 gives 4,
    // 2 gives 3, and whatever else, a fraction included, gives 2.
    const auto cos = [](double n) { return n == 0 ? "5" : n == 1 ? "4" : n == 2 ? "3" : "2"; };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        // Some texts are numbers under one decimal separator and not under another, so each is
        // read under its own, set for this round alone.
        const DecimalSeparatorScope separator(f.decimalSeparator);
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text)),
                  QStringList({H("211", "101") + cos(f.number)}));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text)),
                  QStringList({H("021", "101") + (f.number == 1 ? "1" : "0")}));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text)),
                  QStringList({H("211", "101") + (f.number == 1 ? "1" : "0")}));
        EXPECT_TRUE(sink.errors.empty());
        const QStringList in = send(WithFlag(R"(<GuestIn RoomNum="101" GuestNum="7" SwapFlag="%1"/>)", f.text));
        // Stops here if nothing was sent, since first() may not be called on an empty list.
        ASSERT_FALSE(in.isEmpty());
        // Offset 64 is the swap flag, right behind the 40 characters of the name.
        EXPECT_EQ(in.first().mid(64, 1), f.number == 1 ? QStringLiteral("1") : QStringLiteral("0"));
    }
    // Texts that are no number split the fields: the lamp and do-not-disturb send their 0 record
    // without an error, but the class of service sends nothing, raises one error and sets bit
    // 0x40.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", text)),
                  QStringList({H("021", "101") + "0"}));
        EXPECT_EQ(send(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", text)),
                  QStringList({H("211", "101") + "0"}));
        EXPECT_TRUE(sink.errors.empty());
        qint32 result = 0;
        EXPECT_TRUE(send(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text), &result).isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(result & 0x40, 0x40);
    }
}
