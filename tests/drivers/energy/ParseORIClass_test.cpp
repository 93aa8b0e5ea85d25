// The ORI energy-management driver on the rig: check-in and check-out
// records with the expected check-out date and time, what it ignores, and an
// undelivered record that is lost, not kept.
#include "drivers/energy/EnergyRig.h"

#include "xml/XmlConfigModule.h"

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

class OriTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("ORI")); }
    void setTime(const char *value) { WriteConf(typePath(), QStringLiteral("CO_Time_Default"), false, QString::fromLatin1(value)); }
};

TEST_F(OriTest, CheckInAndCheckOutRecords)
{
    // The rig's clock stands at 5 January 2026.
    struct Case
    {
        const char *time;
        const char *action;
        const char *record;
    };
    const Case cases[] = {
        {"1100", R"(<GuestIn RoomNum="12" GuestDeparture="240315"/>)", "CCA;EA0;CO202403151100;GR12;"},
        {"1200", R"(<GuestIn RoomNum=" 101 "/>)", "CCA;EA0;CO202601051200;GR101;"},
        {"930", R"(<GuestIn RoomNum="1" GuestDeparture="2403151"/>)", "CCA;EA0;CO202403159300;GR1;"},
        {"12345", R"(<GuestIn RoomNum="1" GuestDeparture="2403"/>)", "CCA;EA0;CO202403001234;GR1;"},
        {"", R"(<GuestIn RoomNum="1234567"/>)", "CCA;EA0;CO202601050000;GR1234567;"},
        {"1200", R"(<GuestOut RoomNum="12"/>)", "CCG;EA0;GR12;"},
        {"1200", R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", nullptr},
        {"1200", R"(<GuestOut RoomNum="12" GuestShareflag="Y" SwapFlag="Y"/>)", "CCG;EA0;GR12;"},
    };
    for (const Case &c : cases) {
        setTime(c.time);
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(Out(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // Actions it has no schema for, and whatever the system sends, do nothing.
    EXPECT_TRUE(send(QStringLiteral(R"(<RoomEquipment RoomNum="12" ClassofService="0"/>)")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("CCA;EA0;")).isEmpty());
}

TEST_F(OriTest, WithoutTheTimeItemCheckInsFailButCheckOutsGo)
{
    DeleteConf(typePath(), QStringLiteral("CO_Time_Default"));
    qint32 result = 0;
    EXPECT_TRUE(send(Out(R"(<GuestIn RoomNum="12"/>)"), &result).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(result & 0x40, 0);
    EXPECT_EQ(send(Out(R"(<GuestOut RoomNum="12"/>)")), QStringList{QStringLiteral("CCG;EA0;GR12;")});
}

TEST_F(OriTest, AnUndeliveredCheckInIsLostAndTheLinkStartsWithoutAResend)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    send(Out(R"(<GuestIn RoomNum="12"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Even a record left in the store by an earlier run is not offered.
    SaveLinkProtRec(QStringLiteral("QOR1"), Out(R"(<GuestIn RoomNum="12"/>)"));
    sink.sendResultBits = 0;
    host.linkState = -7;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    // The link description, its three schemas, then LinkAlive at once.
    ASSERT_EQ(sink.received.size(), 5);
    EXPECT_TRUE(sink.received.first().startsWith(QStringLiteral("<LinkDescription")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("InterfaceFamily=\"EM\"")));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    ClearLinkProtRec(QStringLiteral("QOR1"));
}

} // namespace
