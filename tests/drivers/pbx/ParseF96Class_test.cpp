// The F96 driver on the rig: actions to packed digit records for the
// models and room lengths, the room field, the name digits, the switch's
// records with their answers through the send queue, status requests, the
// status record on the virtual clock with its bounds, and a swap that
// fails half-way.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"
#include "core/RecordFields.h"
#include "drivers/pbx/ParseF96Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

QString P(const QString &digits)
{
    return PackDigits(digits, 0);
}

QString Zeros(int n)
{
    return QString(n, u'0');
}

class F96Test : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("F96"), RegisterPbxDrivers);
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/Language"), QStringLiteral("Lang_DE"), false, QStringLiteral("3"));
        reinit();
    }
    void reinit()
    {
        ASSERT_TRUE(driver->Init(col)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        driver->XmlOut()->ClearSchemaCache(QString());
        driver->XmlIn()->ClearSchemaCache(QString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        sink.clear();
    }
    void model(int m, int length = 4)
    {
        setOption(QStringLiteral("_Model"), QString::number(m));
        setOption(QStringLiteral("_RoomNum_Length"), QString::number(length));
        reinit();
    }
    void linkHandling(const char *value)
    {
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false,
                  QString::fromLatin1(value));
        reinit();
    }
    QStringList send(const QString &xml, qint32 *result = nullptr)
    {
        return DriverRig::send(OutActionXml(xml), result);
    }
    ParseF96Class &f96() { return static_cast<ParseF96Class &>(*driver); }
    // The records of the action, each Send starting from sequence digit 1.
    QStringList fresh(const QString &xml)
    {
        reinit();
        return send(xml);
    }
};

TEST_F(F96Test, RoomFieldAndNameDigits)
{
    QString tail;
    EXPECT_EQ(ParseF96Class::WriteRoomNum(QStringLiteral("123"), 4, tail), QStringLiteral("2301"));
    EXPECT_TRUE(tail.isEmpty());
    EXPECT_EQ(ParseF96Class::WriteRoomNum(QStringLiteral("105"), 5, tail), QStringLiteral("0501"));
    EXPECT_EQ(tail, QStringLiteral("0"));
    EXPECT_EQ(ParseF96Class::WriteRoomNum(QStringLiteral("12345"), 5, tail), QStringLiteral("4523"));
    EXPECT_EQ(tail, QStringLiteral("1"));
    EXPECT_EQ(ParseF96Class::WriteRoomNum(QStringLiteral("12345"), 4, tail), QStringLiteral("4523"));
    EXPECT_EQ(ParseF96Class::ReadRoomNum(QStringLiteral("11130501"), 4), QStringLiteral("105"));
    EXPECT_EQ(ParseF96Class::ReadRoomNum(QStringLiteral("1113452300000001"), 5), QStringLiteral("12345"));
    EXPECT_EQ(ParseF96Class::NameToDigits(QStringLiteral("Ab")), QStringLiteral("065066") + Zeros(58));
    EXPECT_EQ(ParseF96Class::NameToDigits(QStringLiteral("a\xe4z")).left(9), QStringLiteral("065032090"));
    EXPECT_EQ(ParseF96Class::NameToDigits(QString(30, u'A')).size(), 64);
}

struct SendCase
{
    const char *action;
    QStringList digits;
};

TEST_F(F96Test, ActionsForTheSeries3)
{
    const QString name = QStringLiteral("065066") + Zeros(39);
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="123" GuestName="AB" GuestLanguage="DE"/>)",
         {"16112301??", "32212301" + name + "?3000"}},
        {R"(<GuestIn RoomNum="123" SwapFlag="Y" GuestName="AB"/>)",
         {"17132301" "11?000??????", "32212301" + name + "?1000"}},
        {R"(<GuestdataChange RoomNum="123" GuestName="AB" GuestVip="1"/>)", {"32112301" + name + "?1100"}},
        {R"(<GuestOut RoomNum="123"/>)", {"16122301??"}},
        {R"(<GuestOut RoomNum="123" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="123" GuestShareflag="Y" SwapFlag="Y"/>)", {"17132301?0??01??????"}},
        {R"(<RoomEquipment RoomNum="123" ClassofService="0" MessageLightstatus="1"/>)",
         {"15122301" "01????", "13212301"}},
        {R"(<RoomEquipment RoomNum="123" ClassofService="*0" MessageLightstatus="2"/>)", {"13122301"}},
        {R"(<RoomEquipment RoomNum="123" ClassofService="5"/>)", {"15122301" "00????"}},
        {R"(<WakeupSet RoomNum="123" Time="073000"/>)", {"301123013007"}},
        {R"(<WakeupSet RoomNum="123" Time="7"/>)", {"301123010070"}},
        {R"(<WakeupSet RoomNum="123"/>)", {}},
        {R"(<WakeupClear RoomNum="123"/>)", {"30122301    "}},
        {R"(<DataresyncStart/>)", {"7013??"}},
        {R"(<DataresyncEnd/>)", {"7014??"}},
        {R"(<DataThrough Cryptogram="SendAliveRecord"/>)", {"701???"}},
        {R"(<DataThrough Cryptogram="1234"/>)", {"1234"}},
        {R"(<PostList PostNum="93"><PostListItem RoomNum="123" MessageLightstatus="1"/>)"
         R"(<PostListItem RoomNum="123" MessageLightstatus="0"/></PostList>)",
         {"13112301"}},
        {R"(<PostList PostNum="16"><PostListItem RoomNum="123"/></PostList>)", {"15122301" "00????"}},
        {R"(<PostList><PostListItem RoomNum="123"/></PostList>)", {}},
        {R"(<PostAnswer RoomNum="123" PostNum="16" AnswerStat="NR" PostInformation="123"/>)",
         {"15122301" "01????"}},
        {R"(<PostAnswer RoomNum="123" PostNum="93" AnswerStat="NR" PostInformation="123"/>)", {"13122301"}},
    };
    for (const SendCase &c : cases) {
        QStringList expected;
        for (const QString &d : c.digits)
            expected.append(P(d));
        EXPECT_EQ(fresh(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Send record: \"13122301\"")));
    fresh(QStringLiteral(R"(<WakeupSet RoomNum="123"/>)"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent.")));
}

TEST_F(F96Test, WhatTheModelsChange)
{
    const QString name20 = QStringLiteral("AB") + QString(18, u' ');
    const QString ff(2, QChar(255));
    model(1);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" GuestName="AB"/>)")),
              QStringList({P("16112301") + "??", P("32212301") + name20 + "100" + ff}));
    // The swap record carries the language "?" also in the name record.
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" SwapFlag="Y" GuestName="AB" GuestLanguage="DE"/>)")),
              QStringList({P("17132301") + "?1?000??????", P("32212301") + name20 + "?00" + ff}));
    model(4);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" GuestName="AB"/>)")),
              QStringList({P("16192301") + (name20 + "100").left(19)}));
    model(4, 5);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="12345" GuestName="AB"/>)")),
              QStringList({P("16194523") + name20 + "100" + P("?1")}));
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestdataChange RoomNum="12345" GuestName="AB"/>)")),
              QStringList({P("32114523") + name20 + "100" + ff + P("?1")}));
    model(0);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" GuestName="AB"/>)")), QStringList({P("16112301??")}));
    EXPECT_EQ(fresh(QStringLiteral(R"(<RoomEquipment RoomNum="123" ClassofService="0"/>)")),
              QStringList({P("16122301??")}));
    EXPECT_EQ(fresh(QStringLiteral(R"(<RoomEquipment RoomNum="123" ClassofService="1"/>)")),
              QStringList({P("16112301??")}));
    model(3);
    EXPECT_EQ(fresh(QStringLiteral(R"(<RoomEquipment RoomNum="123" ClassofService="0"/>)")),
              QStringList({P("15112301" "01????")}));
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestdataChange RoomNum="123" GuestName="AB"/>)")),
              QStringList({P("32112301" "065066" + Zeros(39) + "?1???")}));
    model(5);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestdataChange RoomNum="123" GuestName="AB"/>)")),
              QStringList({P("32112301" "065066" + Zeros(38) + "1000")}));
    // A room length of 5 ends every room record in its tail.
    model(2, 5);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestOut RoomNum="105"/>)")), QStringList({P("16120501???0")}));
}

TEST_F(F96Test, TheAdditionalNameRecordOption)
{
    setOption(QStringLiteral("_Additional_GuestdataChange"), QStringLiteral("1"));
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123"/>)")).size(), 1);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" GuestShareflag="Y"/>)")).size(), 2);
    setOption(QStringLiteral("_Additional_GuestdataChange"), QStringLiteral("0"));
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" GuestShareflag="Y"/>)")).size(), 1);
    EXPECT_EQ(fresh(QStringLiteral(R"(<GuestIn RoomNum="123" SwapFlag="Y"/>)")).size(), 2);
}

TEST_F(F96Test, TheSequenceDigitRunsOneToNineOverAllRecords)
{
    QString seen;
    for (int i = 0; i < 10; ++i)
        seen += UnpackDigits(send(QStringLiteral("<DataresyncEnd/>"))[0], 0).at(2);
    EXPECT_EQ(seen, QStringLiteral("1234567891"));
}

TEST_F(F96Test, SchemasByModelSwapAndStatusRequests)
{
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 11);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 6);
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("N"));
    model(0);
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 7);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 2);
    setOption(QStringLiteral("_StatusRequest_Option"), QStringLiteral("1"));
    model(1);
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), 11);
    EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), 3);
}

TEST_F(F96Test, RoomStatusAndWakeupRecordsAreTakenAndAnswered)
{
    EXPECT_EQ(receive(P("11532301000000")), ActionTexts({R"(<RoomEquipment RoomNum="123" RoomStatus="3"/>)"}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received record: 11532301000000")));
    EXPECT_EQ(queued(), QStringList({"11592301000000"}));
    EXPECT_EQ(host.queued[0].priority, 0);
    host.queued.clear();
    // 07:30 is past at 12:00: tomorrow's.
    EXPECT_EQ(receive(P("304323013007")),
              ActionTexts({R"(<WakeupSet RoomNum="123" Date="260106" Time="073000"/>)"}));
    EXPECT_EQ(receive(P("304323010013")),
              ActionTexts({R"(<WakeupSet RoomNum="123" Date="260105" Time="130000"/>)"}));
    EXPECT_EQ(receive(P("304423010000")), ActionTexts({R"(<WakeupClear RoomNum="123"/>)"}));
    EXPECT_EQ(receive(P("304823010000")), ActionTexts({R"(<WakeupResult RoomNum="123" AnswerStat="UR"/>)"}));
    EXPECT_TRUE(receive(P("304923010000")).isEmpty());
    EXPECT_TRUE(receive(P("304523010000")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"304923013007", "304923010013", "304923010000", "304923010000",
                                     "304923010000"}));
    EXPECT_EQ(receive(P("31422301")), ActionTexts({R"(<WakeupResult RoomNum="123" AnswerStat="BY"/>)"}));
    EXPECT_EQ(receive(P("31412301")), ActionTexts({R"(<WakeupResult RoomNum="123" AnswerStat="OK"/>)"}));
    EXPECT_EQ(receive(P("31432301")), ActionTexts({R"(<WakeupResult RoomNum="123" AnswerStat="NR"/>)"}));
    EXPECT_EQ(queued().size(), 5);

    // The model 4 answers only 3, 4 and 8; the model 1 reads no wake-ups.
    model(4);
    host.queued.clear();
    EXPECT_TRUE(receive(P("304523010000")).isEmpty());
    EXPECT_TRUE(host.queued.empty());
    model(1);
    EXPECT_TRUE(receive(P("304323013007")).isEmpty());
    EXPECT_TRUE(receive(P("31422301")).isEmpty());
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(F96Test, StatusRequestsGoToThePmsByTheOption)
{
    const char *lamp = R"(<PostInquiry PostInformation="123" RequestType="144" MaximumGuestsNum="1" WSNum="1" PostNum="93"/>)";
    const char *cos = R"(<PostInquiry PostInformation="123" RequestType="144" MaximumGuestsNum="1" WSNum="1" PostNum="16"/>)";
    EXPECT_TRUE(receive(P("93112301")).isEmpty());
    EXPECT_EQ(sink.mon.size(), 1u);
    setOption(QStringLiteral("_StatusRequest_Option"), QStringLiteral("2"));
    reinit();
    EXPECT_TRUE(receive(P("93112301")).isEmpty());
    EXPECT_EQ(receive(P("36192301")), ActionTexts({cos}));
    EXPECT_TRUE(receive(P("36112301")).isEmpty());
    EXPECT_EQ(receive(P("96122301")), ActionTexts({cos}));
    setOption(QStringLiteral("_StatusRequest_Option"), QStringLiteral("3"));
    reinit();
    EXPECT_EQ(receive(P("93112301")), ActionTexts({lamp}));
    setOption(QStringLiteral("_StatusRequest_Option"), QStringLiteral("1"));
    reinit();
    EXPECT_TRUE(receive(P("16192301")).isEmpty());
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(F96Test, OtherRecordsAreIgnoredOrShown)
{
    EXPECT_TRUE(receive(P("1511230100")).isEmpty());
    EXPECT_EQ(sink.mon.size(), 1u);
    EXPECT_TRUE(receive(P("4512")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Recordtype not supported: \"45\"")));
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(F96Test, StatusAnswersBringTheLinkUpAndSwapRequestsByPermission)
{
    linkHandling("Y");
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_FALSE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkDescription")));
    // "M": a swap request brings only the link up.
    QStringList raised = receive(P("701100"));
    ASSERT_EQ(raised.size(), 1);
    EXPECT_TRUE(raised[0].startsWith(QLatin1String("<LinkAlive")));
    host.linkState = LinkAlive;
    EXPECT_TRUE(receive(P("702000")).isEmpty());
    setOption(QStringLiteral("_AllowDbSwap"), QStringLiteral("Y"));
    reinit();
    EXPECT_EQ(receive(P("702200")),
              ActionTexts({R"(<DataResync RequestType="296" Date="260105" Time="120000"/>)"}));
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(F96Test, LinkStartEndsInLinkAliveWhenTheHandlingIsN)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_TRUE(sink.sent.isEmpty());
    EXPECT_TRUE(f96().statusTimerRunning());
}

TEST_F(F96Test, TheStatusRecordIsQueuedAfterOneAndThenEveryTenSecondsOneAtATime)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    loop.advance(1000);
    EXPECT_EQ(queued(), QStringList({"SendAliveRecord"}));
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_EQ(f96().statusTimerInterval(), 10000);
    // Not yet released: no second one beside it.
    loop.advance(10000);
    EXPECT_EQ(queued().size(), 1);
    EXPECT_EQ(send(QStringLiteral(R"(<DataThrough Cryptogram="SendAliveRecord"/>)")).size(), 1);
    loop.advance(10000);
    EXPECT_EQ(queued().size(), 2);
    // Never released: taken as lost after three periods.
    loop.advance(20000);
    EXPECT_EQ(queued().size(), 2);
    loop.advance(10000);
    EXPECT_EQ(queued().size(), 3);
    // A second link start keeps the interval.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    EXPECT_EQ(f96().statusTimerInterval(), 10000);
    loop.advance(10000);
    EXPECT_EQ(queued().size(), 4);
}

TEST_F(F96Test, ALostLinkEndsTheStatusRecordsAndKeepsUndeliveredAnswers)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    receive(P("11532301000000"));
    host.queued.clear();
    host.linkState = LinkCommOff;
    loop.advance(1000);
    EXPECT_TRUE(host.queued.empty());
    EXPECT_FALSE(f96().statusTimerRunning());
    sink.sendResultBits = 1;
    send(QStringLiteral(R"(<DataThrough Cryptogram="11592301000000"/>)"));
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(queued(), QStringList({"11592301000000"}));
    EXPECT_TRUE(f96().statusTimerRunning());
}

TEST_F(F96Test, TheDriversOwnAnswersInTheQueueAreBounded)
{
    for (qsizetype i = 0; i < OwnSendRoad::WaitLimit; ++i)
        receive(P("11532301000000"));
    EXPECT_TRUE(sink.errors.empty());
    receive(P("11532301000000"));
    EXPECT_EQ(host.queued.size(), std::size_t(OwnSendRoad::WaitLimit));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Prot_Stack);
}

TEST_F(F96Test, ASwapThatFailsHalfWayIsNotEndedAndIsReported)
{
    send(QStringLiteral("<DataresyncStart/>"));
    sink.sendResultBits = 4;
    // The swap record fails: its name record is held back already.
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)")).size(), 1);
    sink.sendResultBits = 0;
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestOut RoomNum="102" SwapFlag="Y"/>)")).isEmpty());
    EXPECT_EQ(send(QStringLiteral(R"(<GuestOut RoomNum="102"/>)")).size(), 1);
    qint32 word = 0;
    EXPECT_TRUE(send(QStringLiteral("<DataresyncEnd/>"), &word).isEmpty());
    EXPECT_EQ(word & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.contains(QLatin1String("keeps its previous data")));
    send(QStringLiteral("<DataresyncStart/>"));
    EXPECT_EQ(send(QStringLiteral(R"(<GuestOut RoomNum="102" SwapFlag="Y"/>)")).size(), 1);
    EXPECT_EQ(send(QStringLiteral("<DataresyncEnd/>")).size(), 1);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(F96Test, AModelThatIsNoNumberFailsInit)
{
    setOption(QStringLiteral("_Model"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

} // namespace
