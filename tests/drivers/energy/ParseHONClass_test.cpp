// The HON room-occupancy driver on the rig: the record of each dialect, the
// Honeywell dialect's thirty-second window, the devices' records, the
// errors, and the kept record resent at the next link start.
#include "drivers/energy/EnergyRig.h"

#include "drivers/energy/ParseHONClass.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class HonTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("HON")); }
    ParseHONClass *hon() const { return static_cast<ParseHONClass *>(driver.get()); }
};

TEST_F(HonTest, EachDialectWritesItsRecord)
{
    struct Case
    {
        const char *fktLogo;
        int variant;
        const char *room;
        const char *checkIn;
        const char *checkOut;
    };
    const Case cases[] = {
        {"HON", 0, "123", "CI 123", "CO 123"},    {"HON", 0, "7", "CI   7", "CO   7"},
        {"SAE", 1, "123", "E0123", "V0123"},      {"SAE_WSU", 1, "12345", "E2345", "V2345"},
        {"SAE_AEM", 1, " 12 ", "E0012", "V0012"}, {"CEM", 2, "123", "CI0123", "CO0123"},
        {"GRM", 3, "123", "O0123", "V0123"},      {"DCC", 4, "123", "I0123", "V0123"},
        {"TLT", 4, "123", "I0123", "V0123"},
    };
    for (const Case &c : cases) {
        startType(QString::fromUtf8(c.fktLogo));
        EXPECT_EQ(hon()->deviceVariant(), c.variant) << c.fktLogo;
        const QString room = QString::fromUtf8(c.room);
        const QString in = QString::fromUtf8(c.checkIn);
        const QString out = QString::fromUtf8(c.checkOut);
        const struct
        {
            QString action;
            QStringList records;
        } actions[] = {
            {QStringLiteral(R"(<GuestIn RoomNum="%1"/>)").arg(room), {in}},
            {QStringLiteral(R"(<GuestIn RoomNum="%1" ClassofService="0"/>)").arg(room), {out}},
            {QStringLiteral(R"(<GuestIn RoomNum="%1" ClassofService="*0"/>)").arg(room), {out}},
            {QStringLiteral(R"(<GuestOut RoomNum="%1"/>)").arg(room), {out}},
            {QStringLiteral(R"(<GuestOut RoomNum="%1" GuestShareflag="Y"/>)").arg(room), {}},
            {QStringLiteral(R"(<RoomEquipment RoomNum="%1" ClassofService="*2"/>)").arg(room), {in}},
            {QStringLiteral(R"(<RoomEquipment RoomNum="%1" ClassofService="0"/>)").arg(room), {out}},
            {QStringLiteral(R"(<WakeupSet RoomNum="%1"/>)").arg(room), {}},
        };
        for (const auto &a : actions) {
            // The Honeywell window is closed by the device's answer.
            receive(QStringLiteral("CI"));
            EXPECT_EQ(send(a.action), a.records) << c.fktLogo << " " << a.action.toStdString();
            EXPECT_TRUE(sink.errors.empty()) << a.action.toStdString();
            EXPECT_TRUE(sink.mon.empty()) << a.action.toStdString();
        }
    }
}

TEST_F(HonTest, HoneywellRecordsWaitThirtySecondsOrForTheAnswer)
{
    const qint64 start = loop.monotonicMs();
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101"/>)")).size(), 1);
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="102"/>)")).isEmpty());
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="103"/>)")).isEmpty());
    EXPECT_EQ(loop.monotonicMs(), start);
    sink.clear();
    loop.pump(29999);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.pump(1);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("CI 102")});
    receive(QStringLiteral("CO 102"));
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("CI 103")});
    // Another record of the device answers nothing.
    send(QStringLiteral(R"(<GuestIn RoomNum="104"/>)"));
    receive(QStringLiteral("XX"));
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseHONClass/Received/ - Unexpected RecordType:XX")));
    // The other dialects are paced by their framing, not by the driver.
    startType(QStringLiteral("SAE"));
    for (const char *room : {"101", "102"})
        EXPECT_EQ(send(QStringLiteral(R"(<GuestOut RoomNum="%1"/>)").arg(QLatin1String(room))).size(), 1);
}

TEST_F(HonTest, RecordsFromTheDevices)
{
    struct Case
    {
        const char *fktLogo;
        const char *record;
        const char *action;  // raised towards the PMS side
        const char *monitor; // after "ParseHONClass/Received/ "
    };
    const Case cases[] = {
        {"GRM", "R", R"(<DataResync Date="260105" Time="120000" RequestType="48"/>)", nullptr},
        {"GRM", "X1", nullptr, "- Unexpected RecordType:X"},
        {"DCC", "%", nullptr, nullptr},
        {"TLT", "R", nullptr, "- invalid room."},
        {"TLT", "S", nullptr, "- status code not available"},
        {"DCC", "Q", nullptr, "- unspecified status code: Q"},
        {"SAE", "E0123", nullptr, nullptr},
        {"CEM", "R", nullptr, nullptr},
        {"HON", "CI", nullptr, nullptr},
    };
    for (const Case &c : cases) {
        startType(QString::fromUtf8(c.fktLogo));
        const QStringList expected = c.action ? ActionTexts({c.action}) : QStringList();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), expected) << c.fktLogo << " " << c.record;
        if (c.monitor) {
            EXPECT_TRUE(
                sink.hasMon(MonMessLvl3, QStringLiteral("ParseHONClass/Received/ ") + QString::fromUtf8(c.monitor)))
                << c.record;
        } else {
            EXPECT_TRUE(sink.mon.empty()) << c.fktLogo << " " << c.record;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(HonTest, AClassOfServiceThatIsNoNumberFailsTheSend)
{
    for (const char *action : {R"(<GuestIn RoomNum="101" ClassofService="on"/>)", R"(<RoomEquipment RoomNum="101"/>)",
                               R"(<RoomEquipment RoomNum="101" ClassofService="*"/>)"}) {
        receive(QStringLiteral("CI"));
        qint32 result = 0;
        EXPECT_TRUE(send(QString::fromUtf8(action), &result).isEmpty()) << action;
        EXPECT_EQ(result & 0x40, 0x40) << action;
        ASSERT_EQ(sink.errors.size(), 1u) << action;
        EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue) << action;
        EXPECT_EQ(sink.errors[0].msgBox, -1);
    }
}

TEST_F(HonTest, AnUndeliveredRecordIsKeptAndResentBeforeTheLinkGoesAlive)
{
    startType(QStringLiteral("SAE"));
    sink.sendResultBits = 4;
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101"/>)"));
    ASSERT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // A second one is dropped while the first is kept.
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="102"/>)"));
    sink.sendResultBits = 0;
    EXPECT_EQ(linkStart(QStringLiteral("SAE"), QStringLiteral("1.5")), QStringList{QStringLiteral("E0101")});
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("GuestInSchema_O"),
                                          QStringLiteral("GuestOutSchema_O"), QStringLiteral("RoomEquipmentSchema_O"),
                                          QStringLiteral("DataResyncSchema_I"), QStringLiteral("LinkAlive")}));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
