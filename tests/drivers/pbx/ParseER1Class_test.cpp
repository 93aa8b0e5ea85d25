// The ER1 driver on the rig: actions to its counted, checked records in
// both modes, the switch's call and room records to actions, and in ER9 the
// wait for each record's confirmation: sent again after 10 s, three
// sendings in all, freed by the confirmation.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseER1Class.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString End = QStringLiteral("\r\n") + QString(3, QChar(0));

class Er1Test : public DriverRig
{
protected:
    void startType(const char *type) { start(QString::fromLatin1(type), RegisterPbxDrivers); }
    ParseER1Class &er1() { return static_cast<ParseER1Class &>(*driver); }
};

TEST_F(Er1Test, ActionsBecomeCheckedRecords)
{
    startType("ER1");
    struct Case
    {
        const char *action;
        QStringList records;
    };
    // The check: the digits added, plus 3, modulo 100.
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101"/>)", {"61 0 0 101  #12" + End}},
        {R"(<GuestOut RoomNum="101"/>)", {"62 0 0 101  #13" + End}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="12345" ClassofService="0" MessageLightstatus="Y"/>)",
         {"62 0 0 1234 #21" + End, "71 0 0 1234 #21" + End}},
        {R"(<RoomEquipment RoomNum="7" ClassofService="*0" MessageLightstatus="0"/>)", {"71 0 2 7    #20" + End}},
        {R"(<RoomEquipment RoomNum="7" ClassofService="2"/>)", {"61 0 0 7    #17" + End}},
        {R"(<WakeupSet RoomNum="7" Time="063000"/>)", {"81 0 0 7    0630 #28" + End}},
        {R"(<WakeupSet RoomNum="7" Time="06"/>)", {"81 0 0 7    0600 #25" + End}},
        {R"(<WakeupClear RoomNum="7"/>)", {"81 0 2 7         #21" + End}},
        {R"(<PostAnswer RoomNum="7" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(OutDoc(c.action)), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    EXPECT_TRUE(send(OutDoc(R"(<WakeupSet RoomNum="7"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error: invalid wakeup time - record will not be sent.")));
    // ER1 ignores confirmations.
    EXPECT_TRUE(receive(QStringLiteral("11 4 0 0101")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(Er1Test, SwitchRecordsBecomeActions)
{
    startType("ER1");
    //                          4 6  9  12 14   19        28             44
    const QString call = QStringLiteral("01 1146 0026 0074 A        00493012345678 0829");
    EXPECT_EQ(
        receive(call),
        ActionTexts(
            {R"(<PostSimple PostType="T" PostCalltype="A" Date="260105" Time="114600" Duration="000236" MeterPulse="74" DialedDigits="00493012345678" RoomNum="829"/>)"}));
    QString other = call;
    other[18] = u'B';
    EXPECT_TRUE(receive(other).isEmpty());
    EXPECT_EQ(receive(QStringLiteral("10 4 1 1021 1 #14")),
              ActionTexts({R"(<RoomEquipment RoomNum="1021" RoomStatus="1"/>)"}));
    EXPECT_TRUE(receive(QStringLiteral("20 whatever")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("55 whatever")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Recordtype not supported: 55")));
}

TEST_F(Er1Test, Er9CountsItsRecordsAndResendsTheUnconfirmedThreeTimesInAll)
{
    startType("ER9");
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="101"/>)")), QStringList{"61 0 0 101  #12" + End});
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="102"/>)")), QStringList{"61 1 0 102  #14" + End});
    EXPECT_EQ(er1().waitingRecords(), 2);
    // 102 is confirmed; a confirmation of nothing waiting is shown.
    EXPECT_TRUE(receive(QStringLiteral("11 4 0 0102")).isEmpty());
    EXPECT_EQ(er1().waitingRecords(), 1);
    receive(QStringLiteral("12 4 0 0102"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("RemoveQueueEntry - No entry found: \"62|102|\"")));

    // 101 stays unconfirmed: again after 10 s with the next counter, twice.
    QStringList sent;
    for (int round = 0; round < 3; ++round) {
        loop.advance(11500);
        ASSERT_EQ(host.queued.size(), std::size_t(round + 1)) << round;
        sent += send(host.queued.back().record);
    }
    EXPECT_EQ(sent, QStringList({"61 2 0 101  #14" + End, "61 3 0 101  #15" + End}));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("No confirmation received, retries exceeded.")));
    EXPECT_EQ(er1().waitingRecords(), 0);

    // A failed confirmation is shown and frees the entry all the same.
    send(OutDoc(R"(<WakeupSet RoomNum="7" Time="0630"/>)"));
    EXPECT_EQ(er1().waitingRecords(), 1);
    receive(QStringLiteral("31 4 1 7    0630"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Wakeup (#7) failed.")));
    EXPECT_EQ(er1().waitingRecords(), 0);
    // An undelivered record is not waited for; the action is parked.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 4;
    send(OutDoc(R"(<GuestIn RoomNum="103"/>)"));
    EXPECT_EQ(er1().waitingRecords(), 0);
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    host.linkState = LinkStartReq;
    const QStringList resent = send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(resent.size(), 1);
    EXPECT_TRUE(resent[0].startsWith(QStringLiteral("61 ")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_TRUE(sink.received.join(u'\n').contains(QStringLiteral("DataThroughSchema_O")));
}

} // namespace
