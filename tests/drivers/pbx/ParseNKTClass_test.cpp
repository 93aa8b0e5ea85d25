// The NKT driver on the rig: actions to its fixed records on the PMS port,
// the switch's notices and call charges to actions, the alive record at link
// start and on its timer, and the schema sets of the two ports.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseNKTClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The last argument also cuts text longer than the width: "123456789" in 8 gives "12345678".
// Without it a long value would push the following fields out of place.
QString Pad(const char *text, int width)
{
    return QString::fromUtf8(text).leftJustified(width, u' ', true);
}

// A check-in or name record: the code, the room in 8, three names in 20
// and the blank tail.
QString Guest(const char *code, const char *room, const char *n1, const char *n2, const char *n3)
{
    // The code brings its own trailing blank, so it fills 5 characters. With the room, three names
    // and the tail the record is 5 + 8 + 60 + 63 = 136 characters long.
    return QString::fromLatin1(code) + Pad(room, 8) + Pad(n1, 20) + Pad(n2, 20) + Pad(n3, 20) + QString(63, u' ');
}

class NktDriverTest : public DriverRig
{
protected:
    // Port "1" is the PMS port, with guest records and notices, and port "2" the charge port. The
    // choice decides how received text is read, which schemas are announced and whether the alive
    // timer runs.
    void startPort(const char *port)
    {
        start(QStringLiteral("NKT"), RegisterPbxDrivers, QStringLiteral("NKT_PortSelection=\"%1\"").arg(port));
    }
    ParseNKTClass &nkt() { return static_cast<ParseNKTClass &>(*driver); }
    // Takes the schema names in the order received and skips records without one, such as
    // LinkAlive. An index in this list is therefore not an index in sink.received.
    QStringList schemaNames() const
    {
        static const QRegularExpression name(QStringLiteral("Schema name=\"(\\w+)\""));
        QStringList names;
        for (const QString &xml : sink.received)
            if (const QRegularExpressionMatch m = name.match(xml); m.hasMatch())
                names << m.captured(1);
        return names;
    }
};

// The first name field takes GuestFormattedname, else GuestName, else blanks. The second takes
// GuestName, else "..", and the third GuestFirstname, else GuestTitle, else "..". So Lee, Ann and
// Dr give Lee, Lee, Ann. Class 5 becomes RST3, and one with a star sends nothing. The lamp is read
// as a number and only 1 lights it: "01" gives MW 1, "2" gives MW 0. An empty GuestShareflag
// counts as not shared.
TEST_F(NktDriverTest, ActionsBecomeFixedRecords)
{
    startPort("1");
    struct Case
    {
        const char *action;
        QStringList records;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101" GuestFormattedname="Mr John Smith" GuestName="Smith"/>)",
         {Guest("CHK1 ", "101", "Mr John Smith", "Smith", "..")}},
        {R"(<GuestIn RoomNum="101"/>)", {Guest("CHK1 ", "101", "", "..", "..")}},
        {R"(<GuestIn RoomNum="123456789" GuestName="Abcdefghijklmnopqrstuvwxy" GuestTitle="Dr"/>)",
         {Guest("CHK1 ", "12345678", "Abcdefghijklmnopqrst", "Abcdefghijklmnopqrst", "Dr")}},
        {R"(<GuestdataChange RoomNum="7" GuestName="Lee" GuestFirstname="Ann" GuestTitle="Dr"/>)",
         {Guest("EDT1 ", "7", "Lee", "Lee", "Ann")}},
        {R"(<GuestOut RoomNum="101"/>)", {"CHK0 101     "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag=""/>)", {"CHK0 101     "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", {"RST2 101     "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="5"/>)", {"RST3 101     "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*2"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" DoNotdisturb="1" MessageLightstatus="01"/>)",
         {"RST0 101     ", "DND1 101     ", "MW 1 101     "}},
        {R"(<RoomEquipment RoomNum="101" DoNotdisturb="0" MessageLightstatus="2"/>)",
         {"DND0 101     ", "MW 0 101     "}},
        {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)", {"WAK1 101     0630"}},
        {R"(<WakeupClear RoomNum="101" Time="0630"/>)", {"WAK2 101     0630"}},
        {R"(<DataresyncStart/>)", {"GRS       "}},
        {R"(<DataresyncEnd/>)", {"END       "}},
        {R"(<DataThrough Cryptogram="AREYUTHERE"/>)", {"AREYUTHERE"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(OutDoc(c.action)), c.records) << c.action;
        // Actions that send nothing, such as PostAnswer, must do so without an error.
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// One action may give several records, sent one after the other with DND before MW. The lamp fails
// only when its turn comes, so the DND record has already gone and is not taken back.
TEST_F(NktDriverTest, ALampThatIsNoNumberFailsAfterTheRecordsBeforeIt)
{
    startPort("1");
    qint32 result = 0;
    EXPECT_EQ(send(OutDoc(R"(<RoomEquipment RoomNum="101" DoNotdisturb="1" MessageLightstatus="on"/>)"), &result),
              QStringList{QStringLiteral("DND1 101     ")});
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseNKTClass/Send/")));
}

// A wake-up notice carries no date. WAK1 takes today when its time is not before the clock, so
// 1325 and 1200 stay on the 5th, and 0630 moves to the 6th. WAK3 and WAK4 report a call already
// made and keep today's date even at 0630. WAK2 drops its time. Codes without an action, such as
// WAK5 or XYZ, are passed over silently, and missing padding after the room does no harm.
TEST_F(NktDriverTest, PmsPortNoticesBecomeActions)
{
    startPort("1");
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // The rig's clock stands at 2026-01-05 12:00:00.
    const Case cases[] = {
        {"STS4 101     ", {R"(<RoomEquipment RoomNum="101" RoomStatus="4"/>)"}},
        {"MW 1 101     ", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}},
        {"MW 0 101", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}},
        {"DND1 101", {R"(<RoomEquipment RoomNum="101" DoNotdisturb="1"/>)"}},
        {"DNDx 101", {R"(<RoomEquipment RoomNum="101" DoNotdisturb="0"/>)"}},
        {"WAK1 101     1325", {R"(<WakeupSet RoomNum="101" Date="260105" Time="132500"/>)"}},
        {"WAK1 101     1200", {R"(<WakeupSet RoomNum="101" Date="260105" Time="120000"/>)"}},
        {"WAK1 101     0630", {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)"}},
        {"WAK2 101     1325", {R"(<WakeupClear RoomNum="101"/>)"}},
        {"WAK3 101     0630", {R"(<WakeupResult RoomNum="101" Date="260105" Time="063000" AnswerStat="OK"/>)"}},
        {"WAK4 101     0630", {R"(<WakeupResult RoomNum="101" Date="260105" Time="063000" AnswerStat="NR"/>)"}},
        {"RQI", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}},
        {"WAK5 101     0630", {}},
        {"AREYUTHERE", {}},
        {"CHK1 101", {}},
        {"XYZ", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

// A switched-off notice must disappear in two places: its records give no action, and the schema
// announced at link start no longer lists its attribute.
TEST_F(NktDriverTest, SwitchedOffNoticesAreDropped)
{
    start(QStringLiteral("NKT"), RegisterPbxDrivers,
          QStringLiteral(R"(NKT_UseVoiceMail="0" NKT_UseIncomingDND="0" NKT_SwapMode="0")"));
    for (const char *record : {"MW 1 101", "DND1 101", "RQI"})
        EXPECT_TRUE(receive(QString::fromLatin1(record)).isEmpty()) << record;
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    const int at = schemaNames().indexOf(QStringLiteral("RoomEquipmentSchema_I"));
    // Stops the test when the schema is missing, since the index -1 would otherwise lead to
    // reading the wrong record below.
    ASSERT_GE(at, 0);
    // The link's own record comes first and has no schema name, so the position in received is one
    // higher than in schemaNames().
    const QString schema = sink.received.at(at + 1);
    EXPECT_FALSE(schema.contains(QStringLiteral("VoiceMail")));
    EXPECT_FALSE(schema.contains(QStringLiteral("DoNotdisturb")));
}

TEST_F(NktDriverTest, ChargePortReadsEveryRecordAsACallCharge)
{
    startPort("2");
    // Month at 10, day at 13, the room at 17 in 8, hour and minute at 26 and
    // 29, the minutes at 32 in 5, the amount at 38 in 6, the number at 45 in
    // 12 and the call type at 58; what lies between is the switch's.
    const auto charge
        = [](const char *lead, const char *month, const char *day, const char *roomNum, const char *hour,
             const char *minute, const char *minutes, const char *amount, const char *number, const char *type) {
              // Positions count from 1. The lead fills 1 to 9, the month 10 and 11, the day 13 and
              // 14, and the room 17 to 24; the other fields follow with one separator each, up to
              // the call type at 58.
              return Pad(lead, 9) + month + u' ' + day + QStringLiteral("  ") + Pad(roomNum, 8) + u' ' + hour + u':'
                     + minute + u' ' + minutes + u' ' + amount + u' ' + Pad(number, 12) + u' ' + type;
          };
    // The port alone decides how the text is read, so the record that opens with STS is still a
    // charge and no room status.
    const QString records[] = {
        charge("xxxxxxxxx", "01", "04", "101", "09", "15", "00005", "012.50", "0049301234", "2"),
        charge("STS", "12", "31", "2201", "23", "59", "00075", "000125", "112", "1"),
        charge("", "01", "05", "7", "00", "00", "00000", "000000", "0", " "),
    };
    // The record has no year: 12 31 lies after the rig's date of 5 January 2026 and becomes
    // 251231, while 01 04 becomes 260104. Minutes turn into hours and minutes, so 00075 gives
    // 011500. The amount comes out in hundredths with or without a point: "012.50" gives 1250 and
    // "000125" gives 12500. A blank call type is passed on as a blank.
    const char *actions[] = {
        R"(<PostSimple PostType="C" Date="260104" RoomNum="101" Time="091500" Duration="000500" TotalAmount="1250" DialedDigits="0049301234" PostCalltype="2"/>)",
        R"(<PostSimple PostType="C" Date="251231" RoomNum="2201" Time="235900" Duration="011500" TotalAmount="12500" DialedDigits="112" PostCalltype="1"/>)",
        R"(<PostSimple PostType="C" Date="260105" RoomNum="7" Time="000000" Duration="000000" TotalAmount="0" DialedDigits="0" PostCalltype=" "/>)",
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(receive(records[i]), ActionTexts({actions[i]})) << records[i].toStdString();
        EXPECT_TRUE(sink.errors.empty()) << i;
    }
}

TEST_F(NktDriverTest, EachPortAnnouncesItsSchemas)
{
    const QStringList pms
        = {"GuestInSchema_O",      "GuestdataChangeSchema_O", "GuestOutSchema_O",        "RoomEquipmentSchema_O",
           "WakeupSetSchema_O",    "WakeupClearSchema_O",     "DataresyncStartSchema_O", "DataresyncEndSchema_O",
           "DataThroughSchema_O",  "RoomEquipmentSchema_I",   "WakeupSetSchema_I",       "WakeupClearSchema_I",
           "WakeupResultSchema_I", "DataResyncSchema_I"};
    const QStringList charge = {"PostAnswerSchema_O", "PostSimpleSchema_I"};
    // The lists are compared whole, so a changed order fails as well as a missing or additional
    // schema.
    for (const auto &[port, expected] : {std::pair{"1", pms}, std::pair{"2", charge}}) {
        startPort(port);
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        EXPECT_EQ(schemaNames(), expected) << port;
        EXPECT_TRUE(sink.received.first().contains(QStringLiteral(R"(VerNum="1.3")")));
        EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive"))) << port;
        // The charge port only listens; the PMS port greets the switch.
        EXPECT_EQ(sink.sent, port == std::string("1") ? QStringList{"AREYUTHERE"} : QStringList{}) << port;
        // Comparing through std::string compares the characters. Two plain const char pointers
        // would be compared by address.
        EXPECT_EQ(nkt().aliveTimerRunning(), port == std::string("1")) << port;
    }
}

TEST_F(NktDriverTest, TheAliveRecordGoesEveryThirtySecondsThroughTheSendQueue)
{
    startPort("1");
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_TRUE(nkt().aliveTimerRunning());
    // The first tick comes while the link is not yet alive. It queues nothing, but the timer keeps
    // running, so the tick 30 s later can queue the record.
    loop.advance(30000);
    EXPECT_TRUE(host.queued.empty()) << "not alive yet";
    host.linkState = LinkAlive;
    loop.advance(30000);
    ASSERT_EQ(queued(), QStringList{QStringLiteral("AREYUTHERE")});
    // A DataThrough restarts the period.
    loop.advance(20000);
    // Sent 20 s into the period, the record starts a new 30 s. After 29 s more the queue still
    // holds one entry, though 49 s have passed since the last tick, and the next second brings the
    // second. The test never empties the queue, so its size counts the ticks that wrote.
    EXPECT_EQ(send(host.queued.back().record), QStringList{QStringLiteral("AREYUTHERE")});
    loop.advance(29000);
    EXPECT_EQ(host.queued.size(), 1u);
    loop.advance(1000);
    EXPECT_EQ(host.queued.size(), 2u);
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_FALSE(nkt().aliveTimerRunning());
}

// With the option off, LinkStart leaves the timer stopped, but a DataThrough still starts it. Its
// first tick then stops it and queues nothing. The link is set alive beforehand, so the empty
// queue comes from the option and not from the link state.
TEST_F(NktDriverTest, WithoutAliveRecordsTheTimerStopsAtItsFirstTick)
{
    start(QStringLiteral("NKT"), RegisterPbxDrivers, QStringLiteral(R"(NKT_AliveRecord="0")"));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_FALSE(nkt().aliveTimerRunning());
    host.linkState = LinkAlive;
    send(OutDoc(R"(<DataThrough Cryptogram="X"/>)"));
    EXPECT_TRUE(nkt().aliveTimerRunning());
    loop.advance(30000);
    EXPECT_FALSE(nkt().aliveTimerRunning());
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(NktDriverTest, TheLinkStartGreetingRepeatsOnlyWhileTheFramingRestarts)
{
    startPort("1");
    // Each send now returns result bit 4, which the driver takes as a record not delivered. The
    // cases below differ only in how the host is set to restart the framing.
    sink.sendResultBits = 4;
    // Without restarts: one attempt, LinkAlive all the same, nothing kept.
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("AREYUTHERE")});
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Restart once: the greeting goes once and no LinkAlive.
    host.reInitOnExpEnq = 2;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("AREYUTHERE")});
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Restart always: repeated until a shut down is asked for.
    host.reInitOnExpEnq = 1;
    // The repeating LinkStart returns only once a stop is requested, so the timer that requests it
    // must be set up before the Send. It fires after 4.5 s on the virtual clock, and at least
    // three greetings must have gone out by then.
    std::unique_ptr<Timer> stop = loop.createTimer();
    stop->setTickHandler([] { SetStartStopReqHook([] { return 2; }); });
    stop->setInterval(4500);
    stop->setEnabled(true);
    EXPECT_GE(send(QStringLiteral("<LinkStart/>")).size(), 3);
    // The hook is not part of the fixture and would otherwise still ask for a stop in later tests.
    // The check above is an EXPECT, so this line is reached even when it fails.
    SetStartStopReqHook({});
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // An undelivered check-in is not kept.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // Restarts are switched off again so that the check-in is tried once and Send returns. The
    // kept records were cleared just before, so a record found afterwards could only come from
    // this action.
    host.reInitOnExpEnq = 0;
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
