// The DP3 driver on the rig: actions to its blank-separated records, the
// switch's records to actions, the link records it answers itself and the
// parked action resent at link start.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Checks the DP3 driver record by record: actions to texts such as LG and MW, the switch's RS and
// CR records to actions, and the driver's handling of the link. Tests call send or receive on the
// rig and then read what the sink gathered; roots() reduces the received XML to its root names, so
// an exchange can be compared as a list. What the driver does with link records depends on
// host.linkState, which the tests set beforehand. The kept action is reached by the name QOR1, and
// the tests that use it clear it first.
class Dp3Test : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("DP3"), RegisterPbxDrivers); }
    QStringList roots() const
    {
        static const QRegularExpression root(QStringLiteral("^<(\\w+)"));
        QStringList names;
        for (const QString &xml : sink.received)
            names << root.match(WithoutSchemaRef(xml)).captured(1);
        return names;
    }
};

struct SendCase
{
    // Value of the option _Send_Guestname for this case; the test sets it and runs Init before the
    // send.
    const char *sendName;
    const char *action;
    std::vector<const char *> records;
};

TEST_F(Dp3Test, ActionsBecomeRecords)
{
    // The room is right-aligned in five places and loses digits in front: 123456 gives 23456. A
    // check-in with the option Y is LG, taking GuestFormattedname before GuestName and a dash when
    // both are missing; N makes it LN, while a GuestdataChange still sends LG with the name. Class
    // 00 is not barred, so the text 0 counts and not the number. A shared guest's check-out sends
    // nothing unless SwapFlag is Y.
    const SendCase cases[] = {
        {"Y",
         R"(<GuestIn RoomNum="101" GuestFormattedname="Smith, John" GuestName="Smith"/>)",
         {"LG   101 0 Smith, John"}},
        {"N", R"(<GuestIn RoomNum="101" GuestFormattedname="Smith, John"/>)", {"LN   101 0"}},
        {"Y", R"(<GuestIn RoomNum="101"/>)", {"LG   101 0 -"}},
        {"Y", R"(<GuestIn RoomNum="123456" GuestName="Smith"/>)", {"LG 23456 0 Smith"}},
        // The class digit: 4 for barred ("0"), 1 for anything else.
        {"N", R"(<GuestdataChange RoomNum="101" GuestName="Smith" ClassofService="0"/>)", {"LG   101 4 Smith"}},
        {"Y", R"(<GuestdataChange RoomNum="101" GuestName="Smith" ClassofService="*0"/>)", {"LG   101 4 Smith"}},
        {"Y", R"(<GuestdataChange RoomNum="101" GuestName="Smith" ClassofService="00"/>)", {"LG   101 1 Smith"}},
        {"Y", R"(<GuestdataChange RoomNum="101" GuestName="Smith" ClassofService="2"/>)", {"LG   101 1 Smith"}},
        {"Y", R"(<GuestdataChange RoomNum="101" GuestName="Smith"/>)", {"LG   101 1 Smith"}},
        {"Y", R"(<GuestOut RoomNum="101"/>)", {"LN   101 5"}},
        {"Y", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"Y", R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)", {"LN   101 5"}},
        {"Y", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"MW   101 1"}},
        {"Y", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"MW   101 0"}},
        {"Y", R"(<RoomEquipment RoomNum="101" MessageLightstatus="2"/>)", {"MW   101 1"}},
        {"Y", R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {"Y", R"(<RoomEquipment RoomNum="101"/>)", {}},
        {"Y", R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
        {"Y", R"(<DataThrough Cryptogram="LN   101 5"/>)", {}},
    };
    for (const SendCase &c : cases) {
        setOption(QStringLiteral("_Send_Guestname"), QLatin1String(c.sendName));
        ASSERT_TRUE(driver->Init(col));
        QStringList expected;
        for (const char *record : c.records)
            expected << QString::fromUtf8(record);
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(Dp3Test, SwitchRecordsBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
    };
    // Leading zeros go from room, status and amount: 00101, 01 and 000200 give 101, 1 and 200. The
    // duration is minutes and seconds and is turned into hours: 9959 is 99 minutes 59 seconds, or
    // 013959. The empty record is dropped without a monitor line.
    const Case cases[] = {
        {"RS 1237   101 01", {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {"RS 1237 00101 00", {R"(<RoomEquipment RoomNum="101" RoomStatus="0"/>)"}},
        // Time 12:37, room 101, 10 min 21 s, the number, the amount.
        {"CR 1237   101 1021 0049301234         000200",
         {R"(<PostSimple PostType="C" Time="123700" RoomNum="101" Duration="001021" DialedDigits="0049301234" TotalAmount="200"/>)"}},
        {"CR 1237   101 9959 0049301234         000000",
         {R"(<PostSimple PostType="C" Time="123700" RoomNum="101" Duration="013959" DialedDigits="0049301234" TotalAmount="0"/>)"}},
        {"", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
        EXPECT_TRUE(sink.mon.empty()) << c.record;
    }
    EXPECT_TRUE(receive(QStringLiteral("XX 1237")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Recordtype not supported: \"XX\"")));
    EXPECT_TRUE(receive(QStringLiteral("CR 1237   101")).isEmpty());
    ASSERT_EQ(sink.mon.size(), 1u);
    EXPECT_EQ(sink.mon[0].type, MonMessLvl2) << "a record shorter than its layout is shown and dropped";
}

TEST_F(Dp3Test, LinkRecordsAreAnsweredByTheLinkState)
{
    struct Case
    {
        const char *record;
        qint16 state;
        std::vector<const char *> answer;
    };
    // The same record is answered in one state and ignored in another: LinkAlive brings a
    // LinkStart in LinkCommOn and nothing in LinkStart. LinkEnd is returned where the end was
    // requested.
    const Case cases[] = {
        {"<LinkEnd/>", LinkEndReq, {"LinkEnd"}},
        {"<LinkEnd/>", LinkAlive, {}},
        {"<LinkAlive/>", LinkCommOn, {"LinkStart"}},
        {"<LinkAlive/>", LinkStart, {}},
        {"<LinkStart/>", LinkAlive, {}},
        {"<LinkStart/>", LinkStart, {}},
    };
    for (const Case &c : cases) {
        host.linkState = c.state;
        send(QString::fromUtf8(c.record));
        QStringList expected;
        for (const char *name : c.answer)
            expected << QString::fromLatin1(name);
        EXPECT_EQ(roots(), expected) << c.record << " in " << c.state;
    }
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    const QStringList names = roots();
    // One description, a group of five, a group of three and the LinkAlive. Positions 5, 6 and 8
    // checked below are the last of the five and the first and last of the three.
    ASSERT_EQ(names.size(), 1 + 5 + 3 + 1);
    EXPECT_EQ(names.first(), QStringLiteral("LinkDescription"));
    EXPECT_EQ(names.last(), QStringLiteral("LinkAlive"));
    const QString description = ActionText(sink.received.first());
    for (const char *field : {R"(FktLogo="DP3")", R"(InterfaceFamily="PB")", R"(VerNum="1.0")"})
        EXPECT_TRUE(description.contains(QLatin1String(field))) << description.toStdString();
    EXPECT_TRUE(sink.received.at(5).contains(QStringLiteral("PostAnswerSchema_O")));
    EXPECT_TRUE(sink.received.at(6).contains(QStringLiteral("DataResyncSchema_I")));
    EXPECT_TRUE(sink.received.at(8).contains(QStringLiteral("RoomEquipmentSchema_I")));
}

TEST_F(Dp3Test, AnUndeliveredCheckInIsParkedAndResentAtTheNextLinkStart)
{
    // An action left under this name would block the new one, since the first one kept stays.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    const QString checkIn
        = QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestName="Smith"/>)");
    sink.sendResultBits = 4;
    send(checkIn);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    // Kept word for word, with the schema reference, so that the record can be built from it again
    // at the link start.
    EXPECT_EQ(kept, checkIn);
    // A second failing action is not kept; nor is one without a record.
    send(QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="102"/>)"));
    GetLinkProtRec(QStringLiteral("QOR1"), kept);
    EXPECT_EQ(kept, checkIn);

    // The switch never acknowledges and the framing restarts on expired
    // ENQs: the check-in goes again and again, no LinkAlive, until a shut
    // down is asked for.
    host.reInitOnExpEnq = 1;
    host.linkState = LinkStartReq;
    // The send below goes on until a shut down is asked for, so something has to ask while it
    // runs: after 4500 ms on the loop's clock the timer sets a hook that returns 2.
    std::unique_ptr<Timer> stop = loop.createTimer();
    stop->setTickHandler([] { SetStartStopReqHook([] { return 2; }); });
    stop->setInterval(4500);
    stop->setEnabled(true);
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    // Takes the hook away again, as it would otherwise go on asking for a shut down in the second
    // link start below.
    SetStartStopReqHook({});
    // The count depends on timing, so the test asks for at least four; that they are alike shows
    // the one kept check-in being repeated.
    EXPECT_GE(sent.size(), 4);
    for (const QString &record : sent)
        EXPECT_EQ(record, QStringLiteral("LG   101 0 Smith"));
    EXPECT_NE(roots().last(), QStringLiteral("LinkAlive"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));

    // The switch answers again: sent once, removed, then LinkAlive.
    sink.sendResultBits = 0;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("LG   101 0 Smith")});
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

TEST_F(Dp3Test, ABrokenDocumentFailsTheSendAndParksNothing)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    // Makes sending fail as in the test above, so a parked action would turn up if the broken text
    // got that far.
    sink.sendResultBits = 4;
    qint32 result = 4;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Xml_Parse);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseDP3Class/Send/")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace
