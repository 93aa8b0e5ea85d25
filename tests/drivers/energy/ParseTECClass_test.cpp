// The TEC room-control driver on the rig: occupied and vacant records by
// class of service and sharing, the room controllers' states and
// do-not-disturb switches, and what it refuses.
#include "drivers/energy/EnergyRig.h"

#include "monitor/MonLineTags.h"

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

const QString Vacant101 = QStringLiteral("(00010100") + QString(41, u' ');

QString Occupied(const char *room, const char *name)
{
    return u'>' + QString::fromLatin1(room) + QStringLiteral("01") + QString::fromUtf8(name).leftJustified(40, u' ', true)
           + u' ';
}

class TecTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("TEC")); }
};

TEST_F(TecTest, ActionsBecomeOccupiedAndVacantRecords)
{
    struct Case
    {
        const char *action;
        QStringList records;
    };
    const std::vector<Case> cases = {
        {R"(<GuestIn RoomNum="101" ClassofService="2" GuestName="A. Guest"/>)", {Occupied("000101", "A. Guest")}},
        {R"(<GuestIn RoomNum="101" ClassofService="0" GuestName="A. Guest"/>)", {Vacant101}},
        {R"(<GuestIn RoomNum="101" GuestName="A. Guest"/>)", {Vacant101}},
        {R"(<GuestIn RoomNum="101" ClassofService="2" GuestShareflag="Y"/>)", {}},
        {R"(<GuestIn RoomNum="101" ClassofService="2" GuestShareflag="Y" SwapFlag="Y" GuestFormattedname="Mr X"/>)",
         {Occupied("000101", "Mr X")}},
        {R"(<GuestIn RoomNum="101" ClassofService="*3"/>)", {Occupied("000101", " ")}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="*3" GuestName="B"/>)", {}},
        {R"(<GuestdataChange RoomNum="101" GuestName="B"/>)", {}},
        {R"(<GuestdataChange RoomNum="101" ClassofService="1" GuestName="B"/>)", {Occupied("000101", "B")}},
        {R"(<GuestIn RoomNum="12345678" ClassofService="1" GuestName="123456789012345678901234567890123456789012345"/>)",
         {Occupied("345678", "1234567890123456789012345678901234567890")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {Vacant101}},
        {R"(<GuestOut RoomNum="101"/>)", {Vacant101}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(Out(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    EXPECT_EQ(send(Out(R"(<GuestIn RoomNum="1" ClassofService="2"/>)")).value(0).size(), 50);
    qint32 result = 0;
    EXPECT_TRUE(send(Out(R"(<GuestIn RoomNum="101" ClassofService="x"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(result & 0x40, 0);
}

TEST_F(TecTest, WithoutARoomNothingGoesAndNothingIsKept)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    EXPECT_TRUE(send(Out(R"(<GuestOut RoomNum=""/>)")).isEmpty());
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    send(Out(R"(<GuestOut RoomNum="101"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(TecTest, RoomControllerRecordsBecomeRoomEquipment)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    const std::vector<Case> cases = {
        {"!0001011", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"!0000015", {R"(<RoomEquipment RoomNum="1" RoomStatus="5"/>)"}},
        {"/0001012", {R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"}},
        {"/0001011", {R"(<RoomEquipment RoomNum="101" DoNotdisturb="0"/>)"}},
        {"/0001010", {R"(<RoomEquipment RoomNum="101" DoNotdisturb="0"/>)"}},
        {"/0001019", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    EXPECT_TRUE(receive(QStringLiteral("X123")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Warning: unexpected record.")));
}

} // namespace
