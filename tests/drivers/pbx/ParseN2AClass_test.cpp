// The N2A driver on the rig: actions to its coded records (swaps, room
// changes, sharers, the lamp digit by its setting), the switch's call,
// room and resynchronisation records to actions, and "BE" at link start,
// repeated while the framing restarts, "BS0" at link end.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class N2aTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("N2A"), RegisterPbxDrivers); }
};

TEST_F(N2aTest, ActionsBecomeCodedRecords)
{
    struct Case
    {
        const char *lampOn;
        const char *action;
        QStringList records;
    };
    const QString guest = QStringLiteral("GUEST") + QString(10, u' ');
    const Case cases[] = {
        {"1",
         R"(<GuestIn RoomNum="12" GuestGroupNum="7" GuestLanguage="DE" GuestVip="1" GuestName="GUEST"/>)",
         {"CI000012000007D1" + guest}},
        {"1",
         R"(<GuestIn RoomNum="12" GuestGroupNum="7" GuestLanguage="DE" GuestVip="1" GuestName="GUEST" SwapFlag="Y"/>)",
         {"SR0000120000071D1" + guest}},
        {"1",
         R"(<GuestIn RoomNum="12345678" GuestFormattedname="Abcdefghijklmnopq"/>)",
         {"CI345678000000E0Abcdefghijklmno"}},
        {"1", R"(<GuestdataChange RoomNum="205" RoomOldNum="101" GuestShareflag=""/>)", {"RC000101000205"}},
        {"1",
         R"(<GuestdataChange RoomNum="205" RoomOldNum="101" GuestShareflag="N" GuestShareflagOld="Y" GuestName="GUEST"/>)",
         {"CI000205000000E0" + guest}},
        {"1",
         R"(<GuestdataChange RoomNum="205" RoomOldNum="101" GuestShareflag="Y" GuestShareflagOld="N"/>)",
         {"CO000205"}},
        {"1", R"(<GuestdataChange RoomNum="205" RoomOldNum="101" GuestShareflag="Y" GuestShareflagOld="Y"/>)", {}},
        {"1", R"(<GuestdataChange RoomNum="205" GuestShareflag="N" GuestName="GUEST"/>)", {"GN000205" + guest}},
        {"1", R"(<GuestOut RoomNum="101"/>)", {"CO000101"}},
        {"1", R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="N"/>)", {}},
        {"1",
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)",
         {"SR000101" + QString(6, u' ') + "3" + QString(17, u' ')}},
        // The rig's clock stands at 12:00.
        {"1",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {"SA000101      2  ", "MW00010111200"}},
        {"1", R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="0"/>)", {"MW00010101200"}},
        {"0",
         R"(<RoomEquipment RoomNum="101" ClassofService="3" MessageLightstatus="1"/>)",
         {"SA000101      1  ", "MW00010101200"}},
        {"0", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"MW00010111200"}},
        {"1", R"(<PostAnswer RoomNum="101"/>)", {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_MSG_On_Value"), QLatin1String(c.lampOn));
        ASSERT_TRUE(driver->Init(col));
        EXPECT_EQ(send(OutDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // The controller's own records pass through unchanged.
    EXPECT_EQ(send(QStringLiteral(R"(<DataThrough Cryptogram="TT"/>)")), QStringList{QStringLiteral("TT")});
}

// The lamp value is a 16-bit setting and the "off" digit, the absolute
// value of the lamp value less one, is worked out in 16 bits: where either
// leaves them, the overflow error ends the Send; a setting beyond 16 bits
// fails the Init.
TEST_F(N2aTest, TheLampDigitsStayWithinSixteenBits)
{
    const struct
    {
        const char *lampOn;
        const char *lamp;
        const char *digit; // nullptr: the overflow error
    } cases[] = {
        {"32767", "0", "32766"}, {"-32766", "0", "32767"}, {"-32767", "0", nullptr},
        {"-32768", "0", nullptr}, {"-32768", "1", "-32768"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.lampOn) + " " + c.lamp);
        setOption(QStringLiteral("_MSG_On_Value"), QLatin1String(c.lampOn));
        ASSERT_TRUE(driver->Init(col));
        qint32 result = 0;
        const QStringList sent = send(
            OutDoc(QStringLiteral(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)").arg(QLatin1String(c.lamp))),
            &result);
        if (c.digit) {
            EXPECT_EQ(sent, QStringList({QStringLiteral("MW000101") + QLatin1String(c.digit) + QStringLiteral("1200")}));
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(sent.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_EQ(result & 64, 64);
        }
    }
    for (const char *beyond : {"32768", "-32769", "-2147483648"}) {
        SCOPED_TRACE(beyond);
        setOption(QStringLiteral("_MSG_On_Value"), QLatin1String(beyond));
        sink.clear();
        EXPECT_FALSE(driver->Init(col));
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
    }
}

TEST_F(N2aTest, SwitchRecordsBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // Outlet, T, room, amount, day, hhnnss, minutes (3), seconds (2), a
    // filler, the number in 14.
    const Case cases[] = {
        {"CL0001011", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"SR", {R"(<DataResync RequestType="296"/>)"}},
        {"OT0001010001250312345600723X0049301234567 ",
         {R"(<PostSimple SalesOutlet="O" RoomNum="101" TotalAmount="125" Date="260103" Time="123456" Duration="000723" DialedDigits="0049301234567" PostType="C"/>)"}},
        {"OT000101000000031234560xx45X112",
         {R"(<PostSimple SalesOutlet="O" RoomNum="101" TotalAmount="0" Date="260103" Time="123456" Duration="000045" DialedDigits="112" PostType="C"/>)"}},
        {"TT123", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        EXPECT_TRUE(sink.mon.empty()) << c.record;
    }
    EXPECT_TRUE(receive(QStringLiteral("XY123")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Record not supported.")));
}

// The duration is minutes times 60 plus seconds in 32 bits; numeric text
// with an exponent is a number, so three characters can hold minutes whose
// seconds do not fit: the overflow error of the record, and no posting.
TEST_F(N2aTest, MinutesWhoseSecondsDoNotFitThirtyTwoBitsAreAnOverflow)
{
    const struct
    {
        const char *minutes;
        const char *duration; // nullptr: the overflow error
    } cases[] = {
        {"3e7", "000023"}, // 1800000023 s: hour 500000, its last two digits
        {"4e7", nullptr},
        {"9e9", "000023"}, // beyond 32 bits already: no number, 0 minutes
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        sink.errors.clear();
        const QStringList raised
            = receive(QStringLiteral("OT00010100012503123456") + QLatin1String(c.minutes) + QStringLiteral("23X112"));
        if (c.duration) {
            EXPECT_EQ(raised, ActionTexts({QStringLiteral(R"(<PostSimple SalesOutlet="O" RoomNum="101" TotalAmount="125" Date="260103" Time="123456" Duration="%1" DialedDigits="112" PostType="C"/>)")
                                               .arg(QLatin1String(c.duration))
                                               .toUtf8()
                                               .constData()}));
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(raised.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseN2AClass/Received/")))
                << sink.errors[0].source.toStdString();
        }
    }
}

TEST_F(N2aTest, BeginAtLinkStartAndEndAtLinkEnd)
{
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("BE")});
    EXPECT_TRUE(sink.received.first().startsWith(QStringLiteral("<LinkDescription")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    host.linkState = LinkAlive;
    EXPECT_TRUE(send(QStringLiteral("<LinkAlive/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkEndReq;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList{QStringLiteral("BS0")});
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkEnd")));

    // A switch that never acknowledges while the framing restarts: "BE"
    // again and again until a shut down, no LinkAlive; nothing is kept.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 4;
    host.reInitOnExpEnq = 1;
    host.linkState = LinkStartReq;
    std::unique_ptr<Timer> stop = loop.createTimer();
    stop->setTickHandler([] { SetStartStopReqHook([] { return 4; }); });
    stop->setInterval(4500);
    stop->setEnabled(true);
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    SetStartStopReqHook({});
    EXPECT_GE(sent.size(), 3);
    EXPECT_EQ(sent.count(QStringLiteral("BE")), sent.size());
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    host.reInitOnExpEnq = 0;
    send(OutDoc(R"(<GuestOut RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
