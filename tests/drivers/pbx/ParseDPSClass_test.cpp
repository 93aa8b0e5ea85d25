// The DPS driver on the rig: actions to its one-line records (sharers,
// swaps, room moves, wake-up calls with and without their date), the
// device's charge, room, voice-mail and swap records to actions, and the
// parked action resent at link start.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The header of the rig's clock, 2026-01-05 12:00:00.
QString H(char type)
{
    return QChar::fromLatin1(type) + QStringLiteral(" 260105 120000");
}
// Pads the text with blanks to the width and cuts off what runs past it, so every field keeps its
// column whatever the length of the text.
QString P(const char *text, int width)
{
    return QString::fromUtf8(text).leftJustified(width, u' ', true);
}
// Room sits at columns 17 to 21, name at 23 to 52, VIP at 59 and 60, language at 62 and 63. The
// VIP text is not padded, so callers must pass two characters, or the language shifts and the
// length of 68 is lost.
QString Guest(char type, const char *room, const char *name, const char *vip, const char *lang)
{
    return H(type) + u' ' + P(room, 5) + u' ' + P(name, 30) + u' ' + QString(4, u' ') + u' ' + QLatin1String(vip) + u' '
           + P(lang, 2) + QStringLiteral(" N 00");
}
// The same columns as a guest record up to the name, which goes out blank; the tail is shorter,
// giving 60 characters.
QString Out(const char *room)
{
    return H('O') + u' ' + P(room, 5) + u' ' + QString(30, u' ') + QStringLiteral(" N      ");
}

class DpsTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("DPS"), RegisterPbxDrivers); }
};

// With _SharerHandling 0 a sharer's check-in goes out as G instead of I; with 1 it sends nothing,
// and a change for the same room without a share flag takes the G instead. A sharer's check-out
// sends nothing.
TEST_F(DpsTest, ActionsBecomeRecords)
{
    struct Case
    {
        const char *settings; // _SharerHandling and _WakeupCallHandling
        const char *action;
        QStringList records;
    };
    // A move is one S record, old room first, only while no sharer is involved. Coming from a
    // shared room, 101 is not checked out and only 102 gets a record; moving in as a sharer checks
    // 101 out and sends G for 102. Room equipment keeps the order class of service, do not
    // disturb, lamp, and "*0" sends nothing. With _WakeupCallHandling 1 the date follows the time,
    // and "2601" is filled up to 260100.
    const Case cases[] = {
        {"00",
         R"(<GuestIn RoomNum="101" GuestName="Smith" GuestLanguage="DE" GuestVip="1"/>)",
         {Guest('I', "101", "Smith", "01", "DE")}},
        {"00",
         R"(<GuestIn RoomNum="101" GuestFormattedname="Abcdefghijklmnopqrstuvwxyz0123456" GuestShareflag="Y"/>)",
         {Guest('G', "101", "Abcdefghijklmnopqrstuvwxyz0123", "00", "EN")}},
        {"10", R"(<GuestIn RoomNum="101" GuestName="Smith" GuestShareflag="Y"/>)", {}},
        {"00",
         R"(<GuestIn RoomNum="101" GuestName="Smith" MessageLightstatus="1" SwapFlag="Y"/>)",
         {H('D') + " 101   " + P("Smith", 30) + " N O       00 EN N 00"}},
        {"00",
         R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)",
         {H('D') + " 101   " + QString(30, u' ') + " F V       00    N 00"}},
        {"00", R"(<GuestOut RoomNum="101"/>)", {Out("101")}},
        {"00", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"00", R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)", {H('S') + " 101   102  "}},
        {"00",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" GuestName="Lee"/>)",
         {Guest('I', "102", "Lee", "00", "EN")}},
        {"00",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y" GuestName="Lee"/>)",
         {Out("101"), Guest('G', "102", "Lee", "00", "EN")}},
        {"10", R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y" GuestName="Lee"/>)", {Out("101")}},
        {"00",
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y" GuestShareflagOld="Y"/>)",
         {Guest('G', "102", "", "00", "EN")}},
        {"00",
         R"(<GuestdataChange RoomNum="101" GuestShareflag="Y" GuestName="Lee"/>)",
         {Guest('G', "101", "Lee", "00", "EN")}},
        {"10", R"(<GuestdataChange RoomNum="101" GuestShareflag="Y" GuestName="Lee"/>)", {}},
        {"10", R"(<GuestdataChange RoomNum="101" GuestName="Lee"/>)", {Guest('G', "101", "Lee", "00", "EN")}},
        {"00",
         R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1" MessageLightstatus="0"/>)",
         {H('H') + " 101  ", H('A') + " 101  ", H('F') + " 101  "}},
        {"00",
         R"(<RoomEquipment RoomNum="101" ClassofService="*0" DoNotdisturb="0" MessageLightstatus="1"/>)",
         {H('Z') + " 101  ", H('N') + " 101  "}},
        {"00", R"(<WakeupSet RoomNum="101" Time="0730"/>)", {H('W') + " 101   0730"}},
        {"01", R"(<WakeupSet RoomNum="101" Date="2601" Time="0730"/>)", {H('W') + " 101   0730 260100"}},
        {"00", R"(<WakeupClear RoomNum="101"/>)", {H('X') + " 101  "}},
        {"01", R"(<WakeupClear RoomNum="101" Date="260106" Time="0730"/>)", {H('X') + " 101   0730 260106"}},
        {"00", R"(<DataresyncEnd/>)", {H('E')}},
        {"00", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        // The first character of settings is the sharer item, the second the wake-up item: "01"
        // means sharers 0, wake-up 1.
        setOption(QStringLiteral("_SharerHandling"), QString(QChar::fromLatin1(c.settings[0])));
        setOption(QStringLiteral("_WakeupCallHandling"), QString(QChar::fromLatin1(c.settings[1])));
        // Init runs again after the options change, so each row is sent under its own settings.
        ASSERT_TRUE(driver->Init(col));
        // Both caches are emptied before SetSchemaCache, so nothing from the row before is left in
        // them.
        driver->XmlOut()->ClearSchemaCache(QString());
        driver->XmlIn()->ClearSchemaCache(QString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        EXPECT_EQ(send(OutDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // These two check the helpers' own lengths, since a wrong width there would spoil each
    // expectation built from them.
    EXPECT_EQ(Guest('I', "1", "", "00", "").size(), 68);
    EXPECT_EQ(Out("1").size(), 60);
}

TEST_F(DpsTest, DeviceRecordsBecomeActions)
{
    struct Case
    {
        // Factor on the charge: 15.45 is 1545 in minor units, and times 1.5 it is 2317.5, posted
        // as 2318.
        const char *multiplier;
        QString record;
        std::vector<const char *> actions;
    };
    //                   17    23 25     32              48       57
    const QString call = QStringLiteral("C 251231 235900 101   L 000133 0049301234      00015.45 A123");
    const char *post
        = R"(<PostSimple RoomNum="101" Date="251231" Time="235900" PostType="C" PostCalltype="L" Duration="000133" DialedDigits="0049301234" TotalAmount="%1" UserID="A123"/>)";
    // The case table holds bare pointers into these arrays, so they must be named and outlive the
    // loop; a temporary would leave the pointers dangling.
    const QByteArray post1545 = QString::fromLatin1(post).arg(QStringLiteral("1545")).toUtf8();
    const QByteArray post2318 = QString::fromLatin1(post).arg(QStringLiteral("2318")).toUtf8();
    // An M record posts without call type, duration or digits, and the blanks after its user are
    // dropped. For P, a blank field means "N" while 03 becomes "3". The resync takes its time from
    // the rig's clock, 120000, not the 110000 in the B record.
    const Case cases[] = {
        {"1", call, {post1545.constData()}},
        {"1.5", call, {post2318.constData()}},
        {"1.5",
         QStringLiteral("M 251231 235900 101   00015.45 B9  "),
         {R"(<PostSimple RoomNum="101" Date="251231" Time="235900" PostType="C" TotalAmount="1545" UserID="B9"/>)"}},
        {"1", QStringLiteral("R 260105 110000 101   3"), {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}},
        {"1", QStringLiteral("Q 260105 110000 101    "), {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"1", QStringLiteral("P 260105 110000 101    "), {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"1", QStringLiteral("P 260105 110000 101   03 "), {R"(<RoomEquipment RoomNum="101" VoiceMail="3"/>)"}},
        {"1", QStringLiteral("B 260105 110000"), {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        {"1", QStringLiteral("E 260105 110000"), {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_Charge_Multiplier"), QLatin1String(c.multiplier));
        ASSERT_TRUE(driver->Init(col));
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString();
    }
    // An unknown type gives no action, only a monitor line.
    EXPECT_TRUE(receive(QStringLiteral("X 260105 110000")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Unsupported record type")));

    // Without voice mail, on the charge port or without swaps: nothing.
    setOption(QStringLiteral("_UseVoiceMail"), QStringLiteral("0"));
    setOption(QStringLiteral("_SwapMode"), QStringLiteral("0"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(receive(QStringLiteral("Q 260105 110000 101    ")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("B 260105 110000")).isEmpty());
    // Swaps are switched on again, so the empty result below can only come from the port.
    setOption(QStringLiteral("_SwapMode"), QStringLiteral("1"));
    setOption(QStringLiteral("_PortSelection"), QStringLiteral("2"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(receive(QStringLiteral("B 260105 110000")).isEmpty());
}

TEST_F(DpsTest, TheSchemasFollowThePortAndTheSwitches)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // The description first, then eleven schemas, then LinkAlive. On port 2 without voice mail,
    // three schemas remain.
    ASSERT_EQ(sink.received.size(), 1 + 11 + 1);
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    const QString all = sink.received.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("\"VoiceMail\"")));
    setOption(QStringLiteral("_PortSelection"), QStringLiteral("2"));
    setOption(QStringLiteral("_UseVoiceMail"), QStringLiteral("0"));
    ASSERT_TRUE(driver->Init(col));
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 1 + 3 + 1);
    EXPECT_FALSE(sink.received.join(u'\n').contains(QStringLiteral("\"VoiceMail\"")));
}

// The action would give two records, H for the class of service and A for do not disturb. The
// first one fails, so the second is not tried and the whole action is kept for the next link
// start.
TEST_F(DpsTest, AnUndeliveredCheckInIsParkedAndItsFurtherRecordsHeldBack)
{
    // The kept record lives outside the fixture, so one left by another test must go first.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1"/>)")).size(), 1);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Delivery works again from here; otherwise the resend would fail too and the action would
    // stay parked.
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    // Both records go down now, the failed one included, because the action is sent again from its
    // start.
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")).size(), 2);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

} // namespace
