// The COR driver on the rig: actions to its coded fixed-width records, the
// hold of room-equipment commands while a swap or resynchronisation runs,
// and the switch's records to actions.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseCORClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Puts the reference to the outgoing schema before the first attribute. The name ends at the first
// space, so an element without attributes cannot be passed.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

class CorTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("COR"), RegisterPbxDrivers); }
    // Gives the tests SwapHoldActive(), which the common driver type of the rig does not offer
    // here without the cast.
    ParseCORClass &cor() { return static_cast<ParseCORClass &>(*driver); }
};

struct SendCase
{
    const char *action;
    QStringList records;
};

TEST_F(CorTest, ActionsBecomeRecords)
{
    // The rig's clock: 2026-01-05; the language "EN" goes right-aligned.
    const QString b20(20, u' '), b16(16, u' '), b8(8, u' ');
    // Numbers are right-aligned with blanks, the guest number in ten places and the room in eight.
    // Without dates the stay runs from the clock's day to seven days later. A different RoomOldNum
    // sends the 66 move, while a blank one counts as no old room and gives the 65 change. The
    // message lamp (67) goes by guest number, the records 71 and 72 by room, so an equipment
    // action without a guest number loses the lamp record and keeps the rest.
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="101" GuestNum="4711"/>)",
         {"62      4711     10100" + b20 + b8 + "2026010520260112" + b16 + "EN" + b20 + "101"}},
        {R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="a/b*c" GuestGroupNum="GRP" GuestArrival="260101" GuestDeparture="260110" GuestVip="1" GuestShareflag="Y"/>)",
         {"62      4711     10100" + QStringLiteral("a b c").leftJustified(20) + "GRP     " + "2026010120260110" + b16
          + "EN" + b20 + "110"}},
        {R"(<GuestdataChange RoomNum="102" GuestNum="4711" RoomOldNum="101"/>)", {"66      4711     102"}},
        {R"(<GuestdataChange RoomNum="102" GuestNum="4711" RoomOldNum="  " GuestName="Alpha"/>)",
         {"65      471100" + QStringLiteral("Alpha").leftJustified(20) + b8 + "2026010520260112" + b16 + "EN" + b20
          + "10"}},
        {R"(<GuestOut RoomNum="101" GuestNum="4711"/>)", {"63      4711  1"}},
        {R"(<GuestOut RoomNum="101" GuestNum="4711" GuestShareflag="Y"/>)", {"63      4711  0"}},
        {R"(<RoomEquipment RoomNum="101" GuestNum="4711" ClassofService="0" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {"72     1011", "67      47111", "71     1010"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="1" DoNotdisturb="2"/>)",
         {"71     1011"}},
        {R"(<WakeupSet RoomNum="101" GuestNum="4711" Time="073000"/>)", {"68      47110730001"}},
        {R"(<WakeupClear RoomNum="101" GuestNum="4711"/>)", {"68      4711    000"}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(send(WithSchemaRef(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // The fields add up to 2 + 10 + 8 + 2 + 20 + 8 + 16 + 16 + 2 + 20 + 3 = 107 characters. The
    // switch reads by position, so a field of another width would shift the rest.
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="101" GuestNum="4711"/>)")).value(0).size(), 107);
    send(WithSchemaRef(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: received message light command without guestnumber")));
}

TEST_F(CorTest, TheNameOptionSendsTheNameUnchanged)
{
    setOption(QStringLiteral("_Name_Convert_Option"), QStringLiteral("2"));
    ASSERT_TRUE(driver->Init(col));
    // The name starts at 22, after code, guest number, room and two digits (2 + 10 + 8 + 2).
    // Without the option "/" and "*" become blanks, as the table above shows.
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestIn RoomNum="1" GuestNum="1" GuestName="a/b*c"/>)")).value(0).mid(22, 5),
              QStringLiteral("a/b*c"));
    // A value that is no number makes Init fail instead of falling back to a default.
    setOption(QStringLiteral("_Name_Convert_Option"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(CorTest, ASwapHoldsBackRoomEquipment)
{
    // It has two commands that would normally be sent, so an empty result below can come only from
    // the hold.
    const char *equipment = R"(<RoomEquipment RoomNum="101" GuestNum="4711" ClassofService="1" DoNotdisturb="1"/>)";
    const QString swapIn
        = send(WithSchemaRef(R"(<GuestIn RoomNum="101" GuestNum="4711" SwapFlag="Y" ClassofService="0"/>)")).value(0);
    // The barring travels inside the swap record itself, in the two digits after the room. A
    // separate equipment record would be held back.
    EXPECT_EQ(swapIn.mid(20, 2), QStringLiteral("01"));
    EXPECT_TRUE(cor().SwapHoldActive());
    EXPECT_TRUE(send(WithSchemaRef(equipment)).isEmpty());
    // The end of the resynchronisation lifts the hold at once. The start below sets it again
    // without any swap.
    send(WithSchemaRef(R"(<DataresyncEnd Date="260105"/>)"));
    EXPECT_EQ(send(WithSchemaRef(equipment)), QStringList({"72     1010", "71     1011"}));
    send(WithSchemaRef(R"(<DataresyncStart Date="260105"/>)"));
    EXPECT_TRUE(send(WithSchemaRef(equipment)).isEmpty());
    // A hold that nothing ends closes after its minute.
    loop.advance(60000);
    EXPECT_FALSE(cor().SwapHoldActive());
    EXPECT_EQ(send(WithSchemaRef(equipment)).size(), 2);
    // A swap out: the room, no guest number needed, and the hold.
    EXPECT_EQ(send(WithSchemaRef(R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)")), QStringList({"64     101"}));
    EXPECT_TRUE(cor().SwapHoldActive());
}

TEST_F(CorTest, ACheckOutWithoutGuestNumberIsOnlyShown)
{
    // A plain check-out has no record that goes by room, so nothing is sent. The fault is a
    // monitor line and not a driver error.
    EXPECT_TRUE(send(WithSchemaRef(R"(<GuestOut RoomNum="101"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: received checkout without guestnumber")));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(CorTest, SwitchRecordsBecomeActions)
{
    // After the code come eight places for the room and two for the status: "     101" and "01".
    // Blanks and leading zeros are both stripped from the room.
    EXPECT_EQ(receive(QStringLiteral("75     10101")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}));
    // Status 00 leaves the RoomStatus attribute out of the action instead of passing a zero.
    EXPECT_EQ(receive(QStringLiteral("750000010100")), ActionTexts({R"(<RoomEquipment RoomNum="101"/>)"}));
    // Only the code 99 counts here; the text behind it does not disturb the request.
    EXPECT_EQ(receive(QStringLiteral("99 and more")),
              ActionTexts({R"(<DataResync RequestType="264" Date="260105" Time="120000"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("76")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Record not supported.")));
    EXPECT_TRUE(receive(QString()).isEmpty());
    // An empty record does not even write a received line.
    EXPECT_TRUE(sink.mon.empty());
}

} // namespace
