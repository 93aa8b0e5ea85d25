// The KPG building-management driver on the rig: switch records only once
// enabled, paced ten seconds apart in arrival order unless confirmed, the
// answers it queues and the inquiries it raises.
#include "drivers/common/DriverRig.h"

#include "drivers/energy/EnergyDrivers.h"
#include "drivers/energy/ParseKPGClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The room number is padded with blanks, yet the records expected from it read C_101_1, so every
// test using this text also checks that the number is trimmed.
const QString GuestIn101 = QStringLiteral(R"(<GuestIn RoomNum=" 101 "/>)");
const QString GuestIn102 = QStringLiteral(R"(<GuestIn RoomNum="102"/>)");

// Each test gets a freshly started driver that has not been enabled, so a test that expects switch
// records must call enable() first.
class KpgTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("KPG"), RegisterEnergyDrivers); }
    // Plays the building system's C_EIN record. The driver queues Z99 in answer, so a test that
    // looks at queued() afterwards finds that entry too.
    void enable() { receive(QStringLiteral("C_EIN")); }
};

TEST_F(KpgTest, SwitchRecordsWaitUntilTheBuildingSystemEnablesThem)
{
    // The refused record is dropped, not kept for later. Had it gone out on enabling, the send
    // after enable() would fall inside the ten-second pace and return nothing.
    EXPECT_TRUE(send(GuestIn101).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Sending of CI/CO is not enabled by vendor system.")));
    enable();
    EXPECT_EQ(queued(), QStringList{QStringLiteral("Z99")});
    EXPECT_EQ(send(GuestIn101), QStringList{QStringLiteral("C_101_1")});
    receive(QStringLiteral("C_AUS"));
    EXPECT_TRUE(send(GuestIn102).isEmpty());
    // The Z99 from the enabling is still in the list, so a size of 2 means just one entry was
    // added since.
    EXPECT_EQ(queued().size(), 2);
}

TEST_F(KpgTest, ActionsBecomeRecords)
{
    enable();
    struct Case
    {
        const char *action;
        const char *record;
    };
    // A null record means the action is accepted but sends nothing. Only the first item of a post
    // list counts: rooms 101 and 102 give P_101_1 alone, and an empty list gives nothing. The
    // DataThrough text goes out unchanged.
    const Case cases[] = {
        {R"(<GuestOut RoomNum="101"/>)", "C_101_0"},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", "C_101_1"},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", "C_101_0"},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*1"/>)", nullptr},
        {R"(<PostList xmlns="x-schema:PostListSchema_O" WSNum="1"><PostListItem RoomNum="101"/><PostListItem RoomNum="102"/></PostList>)",
         "P_101_1"},
        {R"(<PostList xmlns="x-schema:PostListSchema_O" WSNum="1"/>)", nullptr},
        {R"(<PostAnswer PostInformation="101" RoomNum="101" AnswerStat="NG"/>)", "P_101_0"},
        {R"(<DataThrough Cryptogram="Z01"/>)", "Z01"},
    };
    for (const Case &c : cases) {
        // Lets the full pacing interval pass on the virtual clock. Otherwise a switch record would
        // be held back behind the one from an earlier row, and Send would return an empty list.
        loop.pump(10000);
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(KpgTest, SwitchRecordsArePacedInArrivalOrderWithoutWaitingInSend)
{
    enable();
    const qint64 start = loop.monotonicMs();
    EXPECT_EQ(send(GuestIn101), QStringList{QStringLiteral("C_101_1")});
    // The next two are queued; Send returns at once.
    EXPECT_TRUE(send(GuestIn102).isEmpty());
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestOut RoomNum="103"/>)")).isEmpty());
    // The virtual clock has not moved, which proves that Send queued the records instead of
    // waiting out the interval itself.
    EXPECT_EQ(loop.monotonicMs(), start);
    sink.clear();
    // Stopping one millisecond short and then adding one pins the interval to exactly 10000 ms
    // after the first record.
    loop.pump(9999);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.pump(1);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("C_102_1")});
    // A confirmation lets the next go at once.
    receive(QStringLiteral("C_102_OK"));
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("C_103_0")});
}

// The driver is never enabled here: inquiries and the answer to Z do not depend on C_EIN.
TEST_F(KpgTest, RecordsFromTheBuildingSystem)
{
    struct Case
    {
        const char *record;
        const char *action;
    };
    // The trailing carriage return must not end up in PostInformation.
    const Case cases[] = {
        {"A_101\r", R"(<PostInquiry PostInformation="101" MaximumGuestsNum="1" RequestType="144" WSNum="1"/>)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts({c.action})) << c.record;
    // An inquiry without a room cannot become an action: it is reported.
    EXPECT_TRUE(receive(QStringLiteral("A_")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    receive(QStringLiteral("Z"));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("Z01")});
    // An unknown record type, taken from the first character, raises no action and leaves only a
    // monitor line.
    EXPECT_TRUE(receive(QStringLiteral("X1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("ParseKPGClass/Received/ - Unexpected RecordType:X")));
}

TEST_F(KpgTest, ALinkStartDisablesSwitchRecordsAgain)
{
    // Enabled first, so that the refusal at the end can only come from the link start.
    enable();
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(ActionText(sink.received.first()).contains(QStringLiteral(R"(FktLogo="KPG")")));
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 6);
    EXPECT_TRUE(driver->XmlOut()->GetSchemaNameXml(QStringLiteral("PostListSchema_O"))
                    .contains(QStringLiteral(R"(<element type="PostListItem" maxOccurs="*"/>)")));
    EXPECT_FALSE(static_cast<ParseKPGClass *>(driver.get())->sendingEnabled());
    EXPECT_TRUE(send(GuestIn101).isEmpty());
}

TEST_F(KpgTest, AClassOfServiceThatIsNoNumberFailsTheSend)
{
    enable();
    qint32 result = 0;
    send(QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="on"/>)"), &result);
    // Only the 0x40 bit is compared, so other bits in the result do not matter to this test.
    EXPECT_EQ(result & 0x40, 0x40);
    // ASSERT stops the test here if no error was reported, because indexing the empty list below
    // would be undefined.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
}

} // namespace
