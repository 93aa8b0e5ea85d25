// The TIG driver on the rig: actions to line, room data, direct-dial,
// transfer and equipment records in the three protocols, and the system's
// records to actions.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/PbxDrivers.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The byte 0x02 that follows the two-letter code in most expected records. The transfer records
// "TR" and "TS" have a plain blank in that place, so S must not be put into them.
const QString S = QStringLiteral("\x02");

// Puts the schema reference right behind the element name, where the first blank is. For <GuestIn
// RoomNum="101"/> the blank is at index 8, the name is the 7 characters from index 1, and the
// result starts <GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum=. The action therefore needs at
// least one attribute, since without a blank there is no place to insert at.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

class TigTest : public DriverRig
{
protected:
    // Gives pool 1 the equipment type 1 and pool 2 the type 2. The expected "VN" records carry
    // this type and not the pool id, and a pool missing from this element, such as 9, comes out as
    // type 0.
    void SetUp() override
    {
        start(QStringLiteral("TIG"), RegisterPbxDrivers, QString(),
              QStringLiteral("<DID_PoolTypes TIG_TypeForPool_1=\"1\" TIG_TypeForPool_2=\"2\"/>"));
    }
    // Switches the protocol by writing the option and running Init again, which also makes the
    // driver take up other options set just before. The assertion leaves this helper alone when it
    // fails, and the calling test goes on.
    void protocol(const char *value)
    {
        setOption(QStringLiteral("_Protocol"), QString::fromLatin1(value));
        ASSERT_TRUE(driver->Init(col));
    }
};

// The language "EN" of the rig in its 16-character field.
const QString Lang16 = QString(14, u' ') + QStringLiteral("EN");

struct SendCase
{
    const char *protocol;
    const char *action;
    // In the order of sending. An empty list means that the action must send nothing.
    QStringList records;
};

// Runs each action under its protocol and compares the complete list of records, so an additional,
// missing or reordered record fails as well as a wrong field.
TEST_F(TigTest, ActionsBecomeRecords)
{
    // The name field has 36 characters in protocol 2, 25 in protocol 1 and 24 in protocol 0. The
    // guest number before it is right-aligned to 8 characters in protocol 2 and to 6 in protocol
    // 1, so 4711 gets four or two blanks of padding besides the separator. Protocol 0 has neither
    // guest number nor language in its "LN" record.
    const QString name36 = QStringLiteral("Alpha").leftJustified(36);
    const QString name25 = QStringLiteral("Alpha").leftJustified(25);
    const QString name24 = QStringLiteral("Alpha").leftJustified(24);
    // The lists separated by "|" are read in parallel, one entry per piece of equipment. On
    // check-in status 1 gives a "VN" record and 0 none. On check-out it is 0 and 3 that give the
    // "off" record and 1 that gives none, so "1|2|1" with "0|1|3" yields two records of type 1. On
    // a move the old room's equipment is settled before "TR" and the new room's after it. Class of
    // service 0 appears as 2 in the room data record, and a missing one as 0.
    const std::vector<SendCase> cases = {
        {"2",
         R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="Alpha" EquipmentNumber="5551|5552" EquipmentPoolId="1|2" EquipmentStatus="1|0"/>)",
         {"LN" + S + "00101 3     4711 " + Lang16 + " " + name36, "VN" + S + "00000101 1 1 5551"}},
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="Alpha"/>)",
         {"LN" + S + "00101 3   4711 " + Lang16 + " " + name25}},
        {"0", R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)", {"LN" + S + "00101 3 " + name24}},
        // A sharer: nothing with protocol 0 or 1, "LS" with 2.
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestShareflag="Y" EquipmentNumber="5551" EquipmentPoolId="1" EquipmentStatus="1"/>)",
         {}},
        {"2",
         R"(<GuestIn RoomNum="101" GuestNum="1" GuestShareflag="Y"/>)",
         {"LS" + S + "00101 3        1 " + Lang16 + " " + QString(36, u' ')}},
        // A swap: the room data record, "SS" for a sharer with protocol 2.
        {"2",
         R"(<GuestIn RoomNum="101" GuestNum="1" SwapFlag="Y" GuestShareflag="Y" ClassofService="0" MessageLightstatus="1"/>)",
         {"SS" + S + "00101        1 9999 9999 " + Lang16 + " 2 1 99 " + QString(36, u' ')}},
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="1" SwapFlag="Y" GuestShareflag="Y"/>)",
         {"SR" + S + "00101      1 9999 9999 " + Lang16 + " 0 0 99 " + QString(25, u' ')}},
        {"0",
         R"(<GuestIn RoomNum="101" SwapFlag="Y" ClassofService="0"/>)",
         {"SR" + S + "00101 9999 9999 EN 2 0 " + QString(24, u' ')}},
        // Class of service 0: the room data record follows, or "LN" "0".
        {"1",
         R"(<GuestIn RoomNum="101" GuestNum="1" ClassofService="0"/>)",
         {"LN" + S + "00101 3      1 " + Lang16 + " " + QString(25, u' '),
          "SR" + S + "00101      1 9999 9999 " + Lang16 + " 2 0 99 " + QString(25, u' ')}},
        {"0",
         R"(<GuestIn RoomNum="101" ClassofService="0"/>)",
         {"LN" + S + "00101 3 " + QString(24, u' '), "LN" + S + "00101 0"}},
        {"2",
         R"(<GuestOut RoomNum="101" GuestNum="4711" EquipmentPoolId="1|2|1" EquipmentStatus="0|1|3"/>)",
         {"VN" + S + "00000101 0 1", "VN" + S + "00000101 0 1", "LN" + S + "00101 2     4711 " + Lang16}},
        {"1",
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentPoolId="2" EquipmentStatus="0"/>)",
         {"VN" + S + "00000101 0 2"}},
        {"0", R"(<GuestOut RoomNum="101"/>)", {"LN" + S + "00101 2"}},
        {"2",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="7" GuestShareflag="N" EquipmentOldNumber="5551|5552" EquipmentOldPoolId="1|9" EquipmentOldStatus="3|2" EquipmentNumber="5553" EquipmentPoolId="1" EquipmentStatus="2"/>)",
         {"VN" + S + "00000101 0 1", "VN" + S + "00000101 1 0 5552", "TR 00101 00102", "VN" + S + "00000102 1 1 5553"}},
        {"2",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="7" GuestShareflag="N" GuestShareflagOld="Y"/>)",
         {"TS 00101        7 00102"}},
        {"1", R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="7" GuestShareflag="Y"/>)", {}},
        {"0", R"(<GuestdataChange RoomNum="102" GuestShareflag="N" GuestName="Alpha"/>)", {}},
        {"1",
         R"(<GuestdataChange RoomNum="102" GuestNum="7" GuestShareflag="N" GuestName="Alpha" EquipmentNumber="5551|5552" EquipmentPoolId="1|1" EquipmentStatus="0|1"/>)",
         {"SR" + S + "00102      7 9999 9999 " + Lang16 + " 0 0 99 " + name25, "VN" + S + "00000102 0 1",
          "VN" + S + "00000102 1 1 5552"}},
        {"1",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1" MessageLightstatus="0"/>)",
         {"DN" + S + "050126 1200 000101 1", "MW" + S + "00101 2"}},
        {"0",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {"LN" + S + "00101 1", "MW" + S + "00101 1"}},
        {"1",
         R"(<WakeupSet RoomNum="101" Date="260106" Time="0630" GuestLanguage="DE"/>)",
         {"WK" + S + "0630 00101 DE 1"}},
        {"1", R"(<WakeupClear RoomNum="101"/>)", {"WK" + S + "0000 00101 NL 2"}},
    };
    for (const SendCase &c : cases) {
        // The driver is shared by the cases, so the protocol is set anew for each and no case
        // depends on the one before.
        protocol(c.protocol);
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.protocol << " " << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

// Sets options away from their defaults and checks what disappears or changes in the records. They
// take effect through the Init inside protocol(), so they have to be set before that call.
TEST_F(TigTest, OptionsShapeTheRecords)
{
    setOption(QStringLiteral("_UseNamedisplay"), QStringLiteral("N"));
    setOption(QStringLiteral("_UseDoNotDisturb"), QStringLiteral("N"));
    setOption(QStringLiteral("_MessageOffCharacter"), QStringLiteral("0"));
    protocol("1");
    // Without the name display the record ends after the language field, and no blanks stand in
    // for the name.
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="101" GuestNum="1" GuestName="Alpha"/>)")),
              QStringList({"LN" + S + "00101 3      1 " + Lang16}));
    // The do-not-disturb part of the action gives no "DN" record now, and the lamp-off character
    // is the configured 0 where the default gave 2.
    EXPECT_EQ(send(WithSchemaRef(R"(<RoomEquipment RoomNum="101" DoNotdisturb="1" MessageLightstatus="0"/>)")),
              QStringList({"MW" + S + "00101 0"}));
    setOption(QStringLiteral("_UseNamedisplay"), QStringLiteral("Y"));
    setOption(QStringLiteral("_AdjustNameLength"), QStringLiteral("N"));
    // Text that is no number keeps the protocol read before.
    protocol("x");
    // The last 24 characters are the separating blank and 23 letters, which pins the cut of the
    // name at 23 where the adjusted field has 25. Including the blank proves that the name starts
    // there. value(0) yields an empty string if nothing was sent, so that case fails as a plain
    // comparison.
    EXPECT_EQ(
        send(
            WithSchemaRef(
                R"(<GuestIn RoomNum="101" GuestNum="1" GuestFormattedname="Abcdefghijklmnopqrstuvwxyz0123456789XYZ"/>)"))
            .value(0)
            .right(24),
        QStringLiteral(" Abcdefghijklmnopqrstuvw"));
}

TEST_F(TigTest, AWakeupWithoutTimeIsAnsweredAsRefused)
{
    EXPECT_TRUE(send(WithSchemaRef(R"(<WakeupSet RoomNum="101" Date="260106"/>)")).isEmpty());
    // Must hold before the element is read in the next check. The refusal travels back to the
    // sender of the action, as nothing can go to the line without a time.
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral(
                  R"(<WakeupResult RoomNum="101" Date="260106" AnswerStat="UR" ClearText="Invalid date or time"/>)")));
}

// The first action has one equipment number against two pools and two statuses, the second a lamp
// status that is no number. Both must end in a single reported error and set bit 64 of the result.
// The records returned by send() are not compared, so the test says nothing about what went out
// before the error.
TEST_F(TigTest, BadListsAndNumbersEndTheSend)
{
    for (const char *action :
         {R"(<GuestIn RoomNum="101" GuestNum="1" EquipmentNumber="5551" EquipmentPoolId="1|2" EquipmentStatus="1|1"/>)",
          R"(<RoomEquipment RoomNum="101" MessageLightstatus="on"/>)"}) {
        qint32 result = 0;
        send(WithSchemaRef(action), &result);
        ASSERT_EQ(sink.errors.size(), 1u) << action;
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseTIGClass/Send/"));
        EXPECT_EQ(result & 64, 64);
    }
}

TEST_F(TigTest, RecordsOfTheSystemBecomeActions)
{
    struct Case
    {
        // Selects how the duration is read: with 0 it has four digits, minutes and seconds, so
        // 0130 becomes 000130; with 1 it has six, so 010203 stays as it is.
        const char *chargeFormat;
        // With 0 the minibar record carries an article and an amount and is posted as type C with
        // a count of 1. With 1 it carries article and count, 07 and 003 giving 7 and 3, and is
        // posted as type M.
        const char *minibarMode;
        QString record;
        std::vector<const char *> actions;
    };
    // A record with a time but no date takes the day from the rig's clock, hence 260105. The long
    // minibar record brings its own date, day first, so 311225 becomes 251231. Amounts lose their
    // leading zeros, 000399 giving 399. Of the "MW" codes, 5 and 4 switch the voice mail on and
    // off and 3 gives nothing. An unknown code and an empty record give no action.
    const std::vector<Case> cases = {
        {"0",
         "0",
         "CR" + S + "1405 00101 000399",
         {R"(<PostSimple RoomNum="101" PostType="C" SalesOutlet="CR" Date="260105" Time="140500" TotalAmount="399"/>)"}},
        {"0",
         "0",
         "CR" + S + "1405 00101 0130 " + QStringLiteral("0049301234").leftJustified(18) + " 000399",
         {R"(<PostSimple RoomNum="101" PostType="C" SalesOutlet="CR" Date="260105" Time="140500" Duration="000130" DialedDigits="0049301234" TotalAmount="399"/>)"}},
        {"1",
         "0",
         "CR" + S + "1405 00101 010203 " + QStringLiteral("0049301234").leftJustified(18) + " 000000",
         {R"(<PostSimple RoomNum="101" PostType="C" SalesOutlet="CR" Date="260105" Time="140500" Duration="010203" DialedDigits="0049301234" TotalAmount="0"/>)"}},
        {"0",
         "0",
         "MB" + S + "1405 00101 012 000250",
         {R"(<PostSimple RoomNum="101" PostType="C" SalesOutlet="MB" Date="260105" Time="140500" MinibarArticle="012" MinibarArtNum="1" TotalAmount="250"/>)"}},
        {"0",
         "1",
         "MB" + S + "311225 2359 000101 xxxxx 07 003",
         {R"(<PostSimple RoomNum="101" PostType="M" SalesOutlet="MB" Date="251231" Time="235900" MinibarArticle="7" MinibarArtNum="3"/>)"}},
        {"0", "0", "RS" + S + "1405 00101 03", {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}},
        {"0", "0", "MW" + S + "00101 5", {R"(<RoomEquipment RoomNum="101" VoiceMail="1"/>)"}},
        {"0", "0", "MW" + S + "00101 4", {R"(<RoomEquipment RoomNum="101" VoiceMail="0"/>)"}},
        {"0", "0", "MW" + S + "00101 3", {}},
        {"0", "0", "XX" + S + "1405", {}},
        {"0", "0", QString(), {}},
    };
    for (const Case &c : cases) {
        // The test itself runs no Init after these two settings, unlike protocol(), and still
        // expects the next record to be read by them.
        setOption(QStringLiteral("_ChargeRecordFormat"), QString::fromLatin1(c.chargeFormat));
        setOption(QStringLiteral("_MinibarMode"), QString::fromLatin1(c.minibarMode));
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
    }
}

} // namespace
