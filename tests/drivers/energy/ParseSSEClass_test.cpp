// The SSE building-management driver on the rig: its room-state records,
// the records it ignores, and the link start in its documents.
#include "drivers/energy/EnergyRig.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class SseTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("SSE")); }
};

TEST_F(SseTest, ActionsBecomeRoomStateRecords)
{
    struct Case
    {
        const char *action;
        const char *record;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="12" ClassofService="3"/>)", "100012"},
        {R"(<GuestIn RoomNum=" 7 "/>)", "100007"},
        {R"(<GuestIn RoomNum="1234567"/>)", "134567"},
        {R"(<GuestIn RoomNum="12" ClassofService="0"/>)", "000012"},
        {R"(<GuestIn RoomNum="12" ClassofService="*0"/>)", "000012"},
        {R"(<GuestIn RoomNum="12" ClassofService="*5"/>)", "100012"},
        {R"(<GuestOut RoomNum="1234"/>)", "001234"},
        {R"(<GuestOut RoomNum="1234" GuestShareflag="Y"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="12" ClassofService="0"/>)", "000012"},
        {R"(<RoomEquipment RoomNum="12" ClassofService="4"/>)", "100012"},
        {R"(<RoomEquipment RoomNum="12"/>)", nullptr},
        {R"(<DataResync RequestType="48"/>)", nullptr},
    };
    for (const Case &c : cases) {
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(SseTest, RecordsOfTheSystemAreIgnored)
{
    for (const char *record : {"100012", "R", "\x06"}) {
        EXPECT_TRUE(receive(QString::fromUtf8(record)).isEmpty()) << record;
        EXPECT_TRUE(sink.errors.empty());
    }
}

TEST_F(SseTest, AnUndeliveredRecordIsKeptButNoDataResync)
{
    sink.sendResultBits = 8;
    send(QStringLiteral(R"(<DataResync xmlns="x-schema:DataResyncSchema_O" RequestType="48"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="12"/>)"));
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    EXPECT_EQ(linkStart(QStringLiteral("SSE"), QStringLiteral("1.0")), QStringList{QStringLiteral("000012")});
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("GuestInSchema_O"),
                                          QStringLiteral("GuestOutSchema_O"), QStringLiteral("RoomEquipmentSchema_O"),
                                          QStringLiteral("DataResyncSchema_I"), QStringLiteral("LinkAlive")}));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
