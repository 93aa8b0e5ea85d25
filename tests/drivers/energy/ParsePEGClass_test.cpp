// The PEG energy-management driver on the rig: occupied and unoccupied
// records by check-in, last guest's check-out and class of service, the
// system's resynchronisation request, and what it ignores or refuses.
#include "drivers/energy/EnergyRig.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

QString Out(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(u' ');
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(text.mid(1, end - 1)));
}

QString Record(char kind, const char *room)
{
    return QChar(kind) + QString::fromLatin1(room).rightJustified(20);
}

class PegTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("PEG")); }
};

TEST_F(PegTest, ActionsBecomeOccupancyRecords)
{
    struct Case
    {
        const char *action;
        QStringList records;
    };
    const std::vector<Case> cases = {
        {R"(<GuestIn RoomNum="101"/>)", {Record('O', "101")}},
        {R"(<GuestIn RoomNum="1234567890123456789012345"/>)", {Record('O', "67890123456789012345")}},
        {R"(<GuestOut RoomNum="101"/>)", {Record('U', "101")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {Record('U', "101")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0"/>)", {Record('U', "101")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="12"/>)", {Record('O', "101")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*3"/>)", {}},
        {R"(<RoomEquipment RoomNum="101"/>)", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    EXPECT_EQ(Record('O', "101").size(), 21);

    qint32 result = 0;
    EXPECT_TRUE(send(Out(R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(result & 0x40, 0);
}

TEST_F(PegTest, UndeliveredRecordIsKeptOthersAreNot)
{
    sink.sendResultBits = 8;
    send(Out(R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)"));
    send(QStringLiteral("<DataResync RequestType=\"48\"/>"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(Out(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    EXPECT_EQ(linkStart(QStringLiteral("PEG"), QStringLiteral("1.0")), QStringList{Record('O', "101")});
    EXPECT_EQ(raisedNames(), (QStringList{"LinkDescription", "GuestInSchema_O", "GuestOutSchema_O",
                                          "RoomEquipmentSchema_O", "DataResyncSchema_I", "LinkAlive"}));
}

TEST_F(PegTest, ReqiniAsksForAResynchronisation)
{
    const QStringList resync = ActionTexts({R"(<DataResync Date="260105" RequestType="48" Time="120000"/>)"});
    EXPECT_EQ(receive(QStringLiteral("REQINI")), resync);
    EXPECT_EQ(receive(QStringLiteral("REQINI 7")), resync);
    EXPECT_TRUE(receive(QStringLiteral("reqini")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("REQIN")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

} // namespace
