// The SAU energy-management driver on the rig: its room-status records
// under each check-out option, the resynchronisation brackets, the
// system's request and the link start.
#include "drivers/energy/EnergyRig.h"

#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Blanks18(18, u' ');

QString Rec(const char *typeAndRoom)
{
    return QString::fromUtf8(typeAndRoom).leftJustified(9, u' ') + Blanks18;
}

class SauTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("SAU")); }
};

TEST_F(SauTest, ActionsBecomeRoomStatusRecords)
{
    struct Case
    {
        const char *options;
        const char *action;
        QStringList records;
    };
    const Case cases[] = {
        {"", R"(<GuestIn RoomNum="123"/>)", {Rec("1123")}},
        {"", R"(<GuestIn RoomNum="123" ClassofService="0"/>)", {Rec("0123")}},
        {"", R"(<GuestIn RoomNum="123" ClassofService=" 0 "/>)", {Rec("0123")}},
        {"", R"(<GuestIn RoomNum="123" ClassofService="*0"/>)", {Rec("0123")}},
        {"", R"(<GuestIn RoomNum="123" ClassofService="3"/>)", {Rec("1123")}},
        {"", R"(<GuestIn RoomNum="123" ClassofService="00"/>)", {Rec("1123")}},
        {"", R"(<GuestIn RoomNum="123456789"/>)", {Rec("112345678")}},
        {"", R"(<GuestOut RoomNum="123"/>)", {Rec("4123"), Rec("0123")}},
        {"", R"(<GuestOut RoomNum="123" GuestShareflag="Y"/>)", {}},
        {R"(SAU_Checkout_Option="1")", R"(<GuestOut RoomNum="123"/>)", {Rec("4123")}},
        {R"(SAU_Checkout_Option="2")", R"(<GuestOut RoomNum="123" GuestShareflag="N"/>)", {Rec("0123")}},
        {"", R"(<RoomEquipment RoomNum="123" ClassofService="0"/>)", {Rec("0123")}},
        {"", R"(<RoomEquipment RoomNum="123" ClassofService="1"/>)", {Rec("4123")}},
        {"", R"(<RoomEquipment RoomNum="123" ClassofService="2"/>)", {Rec("5123")}},
        {"", R"(<RoomEquipment RoomNum="123" ClassofService="7"/>)", {Rec("1123")}},
        {"", R"(<RoomEquipment RoomNum="123" ClassofService="*1"/>)", {}},
        {"", R"(<RoomEquipment RoomNum="123"/>)", {}},
        {"", R"(<DataresyncStart Date="260105" Time="120000"/>)", {QStringLiteral("S")}},
        {"", R"(<DataresyncEnd/>)", {QStringLiteral("E")}},
        {"", R"(<WakeupSet RoomNum="123"/>)", {}},
    };
    for (const Case &c : cases) {
        startType(QStringLiteral("SAU"), QString::fromUtf8(c.options));
        EXPECT_EQ(send(QString::fromUtf8(c.action)), c.records) << c.action;
        for (const QString &record : sink.sent) {
            if (record.size() > 1) {
                EXPECT_EQ(record.size(), 27) << c.action;
            }
        }
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(SauTest, RecordsFromTheSystem)
{
    EXPECT_EQ(receive(QStringLiteral("R")),
              ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="264"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("X")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Warning: received unexpected record")));
    // With resynchronisations started only by hand the request is dropped.
    startType(QStringLiteral("SAU"), QStringLiteral(R"(SAU_DBSwap_Option="1")"));
    EXPECT_TRUE(receive(QStringLiteral("R")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(SauTest, LinkStartAnnouncesTheSchemasThenGoesAlive)
{
    EXPECT_TRUE(linkStart(QStringLiteral("SAU"), QStringLiteral("1.3")).isEmpty());
    EXPECT_EQ(raisedNames(),
              (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("GuestInSchema_O"),
                           QStringLiteral("GuestOutSchema_O"), QStringLiteral("RoomEquipmentSchema_O"),
                           QStringLiteral("DataresyncStartSchema_O"), QStringLiteral("DataresyncEndSchema_O"),
                           QStringLiteral("DataResyncSchema_I"), QStringLiteral("LinkAlive")}));
}

TEST_F(SauTest, AnOptionThatIsNoNumberFailsTheInit)
{
    setOption(QStringLiteral("_Checkout_Option"), QStringLiteral("both"));
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

} // namespace
