// The RSE energy-management driver on the rig: its room-state codes with
// and without a room move, the room-status records of the system, and the
// link start.
#include "drivers/energy/EnergyRig.h"

#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class RseTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("RSE")); }
};

TEST_F(RseTest, ActionsBecomeRoomStateRecords)
{
    struct Case
    {
        const char *action;
        const char *record;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="12"/>)", "30012"},
        {R"(<GuestIn RoomNum="12" SwapFlag="Y"/>)", "20012"},
        {R"(<GuestIn RoomNum="12" ClassofService="0"/>)", "10012"},
        {R"(<GuestIn RoomNum="12" ClassofService="0" SwapFlag="Y"/>)", "70012"},
        {R"(<GuestIn RoomNum="12" SwapFlag="y"/>)", "30012"},
        {R"(<GuestIn RoomNum="12345"/>)", "32345"},
        {R"(<GuestOut RoomNum="12" SwapFlag="Y" GuestShareflag="Y"/>)", "70012"},
        {R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", nullptr},
        {R"(<GuestOut RoomNum="12"/>)", "10012"},
        {R"(<RoomEquipment RoomNum="12" ClassofService="*0"/>)", "10012"},
        {R"(<RoomEquipment RoomNum="12" ClassofService="2"/>)", "30012"},
        {R"(<RoomEquipment RoomNum="12"/>)", nullptr},
        {R"(<LinkPmsConf/>)", nullptr},
    };
    for (const Case &c : cases) {
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(RseTest, RoomStatusRecordsBecomeRoomEquipment)
{
    struct Case
    {
        const char *record;
        const char *action;
    };
    const Case cases[] = {
        {"01012", R"(<RoomEquipment RoomNum="101" RoomStatus="2"/>)"},
        // An empty status is packed away like every empty attribute.
        {"0101", R"(<RoomEquipment RoomNum="101"/>)"},
        {"123457xyz", R"(<RoomEquipment RoomNum="1234" RoomStatus="5"/>)"},
        {"", nullptr},
    };
    for (const Case &c : cases) {
        const QStringList expected = c.action ? ActionTexts({c.action}) : QStringList();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), expected) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(RseTest, ARecordWithoutARoomIsReportedAndNothingRaised)
{
    EXPECT_TRUE(receive(QStringLiteral("00002")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType"));
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseRSEClass/Received/")));
}

TEST_F(RseTest, LinkStartAnnouncesTheSchemasThenGoesAlive)
{
    EXPECT_TRUE(linkStart(QStringLiteral("RSE"), QStringLiteral("1.0")).isEmpty());
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("GuestInSchema_O"),
                                          QStringLiteral("GuestOutSchema_O"), QStringLiteral("RoomEquipmentSchema_O"),
                                          QStringLiteral("RoomEquipmentSchema_I"), QStringLiteral("DataResyncSchema_I"),
                                          QStringLiteral("LinkAlive")}));
}

} // namespace
