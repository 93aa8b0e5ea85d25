// The M1G driver on the rig: actions to tagged records, the switch's
// records to actions by port selection, the tag lookup, the kept action.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseM1GClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs each test with port selection 1 unless the test chooses another one through ports().
class M1gDriverTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("M1G"), RegisterPbxDrivers);
        // Maps the guest language DE to the switch's code 2, which the first case below expects as
        // "LA2".
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_DE"), false, QStringLiteral("2"));
        ports("1");
    }
    // Changes the port selection of a running driver. The option takes effect through Init, and
    // the schemas depend on it too, so both caches are emptied before they are filled for the new
    // selection. The sink is cleared last, so that a test sees only what its own actions cause.
    void ports(const char *selection)
    {
        setOption(QStringLiteral("_PortSelection"), QString::fromLatin1(selection));
        ASSERT_TRUE(driver->Init(col));
        driver->XmlOut()->ClearSchemaCache(QString());
        driver->XmlIn()->ClearSchemaCache(QString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        sink.clear();
    }
    QStringList records(const char *xml, qint32 *result = nullptr)
    {
        return send(OutActionXml(QString::fromUtf8(xml)), result);
    }
};

struct SendCase
{
    const char *action;
    QStringList records;
};

TEST_F(M1gDriverTest, ActionsBecomeTaggedRecords)
{
    // Commas separate the fields, so the one in "Smith, Jr" is dropped, while RE stands last and
    // keeps those of "4,7". A guest without a language gets "LAEN". A move depends on who shares:
    // normally one RS record names the new and the old room; a guest who joins someone in the new
    // room only leaves the old one (CO); one who leaves a sharer behind only checks in to the new
    // room (CI); with both flags nothing is sent. Without an old room the change is a plain NS
    // record. The date 070618 turns into 18062007.
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum=" 101 " GuestName="Smith, Jr" GuestFirstname="Ann" GuestTitle="Dr" GuestLanguage="DE" GuestNum="4,7"/>)",
         {"CI,EX101,NLSmith Jr,NFAnn,NHDr,LA2,RE4,7,"}},
        {R"(<GuestIn RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestIn RoomNum="" GuestName="X"/>)", {}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestName="Smith"/>)",
         {"RS,EX102,OE101,NLSmith,NF,NH,LAEN,RE,"}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y"/>)", {"CO,EX101,"}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" GuestName="Smith"/>)",
         {"CI,EX102,NLSmith,NF,NH,LAEN,RE,"}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" GuestShareflag="Y"/>)", {}},
        {R"(<GuestdataChange RoomNum="102" GuestName="Smith"/>)", {"NS,EX102,NLSmith,NF,NH,LAEN,RE,"}},
        {R"(<GuestOut RoomNum="101"/>)", {"CO,EX101,"}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"ML,EX101,ST1,"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"ML,EX101,ST0,"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Date="070618" Time="063000"/>)", {"WO,EX101,DA18062007,TI0630,"}},
        {R"(<WakeupClear RoomNum="101"/>)", {"WC,EX101,"}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(records(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // A room of blanks counts as no room: the action is given up with a line in the monitor.
    records(R"(<GuestOut RoomNum=" "/>)");
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Invalid RoomNum. Processing aborted.")));
}

TEST_F(M1gDriverTest, TagsAreFoundInAnyOrderAndTheFirstWins)
{
    // The lookup goes field by field from the left: "RS" and "STx" do not begin with the tag, "EX
    // 12 " does and gives "12" without its blanks, and "EX13" is not reached. A tag that is not
    // there gives an empty text.
    EXPECT_EQ(ParseM1GClass::GetTaggedField(QStringLiteral("RS,STx,EX 12 ,EX13"), QStringLiteral("EX")),
              QStringLiteral("12"));
    EXPECT_TRUE(ParseM1GClass::GetTaggedField(QStringLiteral("RS,EX12"), QStringLiteral("PI")).isEmpty());
}

struct ReceiveCase
{
    const char *ports;
    const char *record;
    std::vector<const char *> actions;
};

TEST_F(M1gDriverTest, RecordsOfTheSwitchByPortSelection)
{
    // The same TC record is a charge under selection 2 and nothing under 1, and RS is read under 3
    // but not under 2. CS takes its room from CA, so 101 and not the 999 of EX. DU600 is 600
    // seconds, written as 001000. MB has no date of its own and gets the current time of the rig.
    // For WR the status picks the action: 1 sets, 3 clears, 2 reports OK, 6 reports NR and 5 gives
    // none; the date of the year 2000 is dropped even with status 1.
    const std::vector<ReceiveCase> cases = {
        {"2", "TC,EX101,CO001244,FLF,DA18062007,TI1306,DU600,NU0123",
         {R"(<PostSimple RoomNum="101" PostType="C" TotalAmount="1244" PostCalltype="F" Date="070618" Time="130600" Duration="001000" DialedDigits="0123"/>)"}},
        {"1", "TC,EX101,CO001244,FLF,DA18062007,TI1306,DU600,NU0123", {}},
        {"3", "RS,PI77,ST3,EX101", {R"(<RoomEquipment RoomNum="101" RoomStatus="3" UserID="77"/>)"}},
        {"1", "CS,EX999,CA101,ST2,PI1", {R"(<RoomEquipment RoomNum="101" RoomStatus="2" UserID="1"/>)"}},
        {"2", "RS,EX101,ST3", {}},
        {"1", "MB,EX101,NU2,AR15,PI9",
         {R"(<PostSimple RoomNum="101" PostType="M" MinibarArtNum="2" MinibarArticle="15" UserID="9" Date="260105" Time="120000"/>)"}},
        {"1", "WR,EX101,ST1,DA18062007,TI0630", {R"(<WakeupSet RoomNum="101" Date="070618" Time="063000"/>)"}},
        {"1", "WR,EX101,ST3,DA18062007,TI0630", {R"(<WakeupClear RoomNum="101" Date="070618" Time="063000"/>)"}},
        {"1", "WR,EX101,ST2,DA18062007,TI0630",
         {R"(<WakeupResult RoomNum="101" AnswerStat="OK" Date="070618" Time="063000"/>)"}},
        {"1", "WR,EX101,ST6,DA18062007,TI0630",
         {R"(<WakeupResult RoomNum="101" AnswerStat="NR" Date="070618" Time="063000"/>)"}},
        {"1", "WR,EX101,ST5,DA18062007,TI0630", {}},
        {"1", "WR,EX101,ST1,DA18062000,TI0630", {}},
        {"1", "XX,EX101", {}},
    };
    for (const ReceiveCase &c : cases) {
        // The selection is set anew for each case, since neighbouring cases use different ones;
        // this also empties the sink.
        ports(c.ports);
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.ports << " " << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // The loop leaves its last selection behind, so the one needed here is set again. An EM record
    // gives no action, only a monitor line with the room and the text of the switch.
    ports("1");
    EXPECT_TRUE(receive(QStringLiteral("EM,EX101,TXno such room")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received error message for room 101: no such room")));
}

TEST_F(M1gDriverTest, TheSchemaSetFollowsThePortSelection)
{
    // SetUp has chosen selection 1, which has 13 schemas over both directions; selection 2 needs a
    // single one for each.
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum() + driver->XmlIn()->SchemaItemNum(), 13);
    ports("2");
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 1);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 1);
}

TEST_F(M1gDriverTest, AnUndeliveredCheckInIsKeptButASharersIsNot)
{
    host.reInitOnExpEnq = 1;
    // From here on the sink reports records as undelivered, which is the condition for keeping an
    // action.
    sink.sendResultBits = 4;
    qint32 word = 0;
    // A sharer's check-in writes no record, so there is nothing undelivered and nothing may be
    // kept.
    records(R"(<GuestIn RoomNum="101" GuestShareflag="Y"/>)", &word);
    QString kept;
    EXPECT_FALSE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    records(R"(<GuestIn RoomNum="101" GuestName="Smith"/>)", &word);
    EXPECT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    // The action itself is kept and not the record made from it, so the next link start has to
    // convert it again.
    EXPECT_TRUE(kept.contains(QLatin1String("GuestIn")));
    // The next link start sends it again, then reports the link alive.
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    records("<LinkStart/>");
    EXPECT_EQ(sink.sent, QStringList({"CI,EX101,NLSmith,NF,NH,LAEN,RE,"}));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    // Once it has been delivered the kept action is gone; otherwise the following link start would
    // check the guest in a second time.
    EXPECT_FALSE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
}

} // namespace
