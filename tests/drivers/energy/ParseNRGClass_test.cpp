// The NRG energy-management driver on the virtual clock: occupied and
// vacant records each waiting for the system's answer, three transmissions
// 3 s apart, the link ended and the record kept after no answer, the link
// start's alive record, the 30 s alive check and the resync request.
#include "drivers/energy/EnergyRig.h"

#include "drivers/energy/ParseNRGClass.h"
#include "monitor/MonLineTags.h"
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

class NrgTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("NRG")); }
    ParseNRGClass &nrg() { return static_cast<ParseNRGClass &>(*driver); }
    void setMode(const char *mode)
    {
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QString::fromLatin1(mode));
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
    // What went to the system since the last look.
    QStringList drain()
    {
        const QStringList sent = sink.sent;
        sink.sent.clear();
        return sent;
    }
    bool raised(const QString &element) const
    {
        for (const QString &xml : sink.received)
            if (xml.startsWith(u'<' + element))
                return true;
        return false;
    }
};

TEST_F(NrgTest, ActionsBecomeRoomRecordsOneAtATime)
{
    host.linkState = 0;
    struct Case
    {
        const char *action;
        const char *record;
    };
    const Case cases[] = {
        {R"(<GuestIn RoomNum="101"/>)", "101   S01"},
        {R"(<GuestOut RoomNum="2034"/>)", "2034  U"},
        {R"(<GuestOut RoomNum="2034" GuestShareflag="Y"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="12" ClassofService="0"/>)", "12    U"},
        {R"(<RoomEquipment RoomNum="12" ClassofService="5"/>)", "12    S01"},
        {R"(<RoomEquipment RoomNum="12" ClassofService="*0"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="12"/>)", nullptr},
        {R"(<GuestIn RoomNum="1234567"/>)", "123456S01"},
        {R"(<DataresyncStart Date="260105"/>)", "RESYNC"},
        {R"(<DataThrough Cryptogram="X"/>)", nullptr},
        {R"(<DataThrough Cryptogram="SendAliveRecord"/>)", "ROOM"},
    };
    for (const Case &c : cases) {
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(Out(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
        if (c.record) {
            EXPECT_EQ(nrg().sendState(), ParseNRGClass::Waiting);
            receive(QStringLiteral("OK"));
        }
        EXPECT_EQ(nrg().sendState(), ParseNRGClass::Idle);
    }
    // A second record waits for the answer to the first.
    send(Out(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_TRUE(send(Out(R"(<GuestOut RoomNum="102"/>)")).isEmpty());
    EXPECT_EQ(nrg().recordsWaiting(), 1);
    sink.sent.clear();
    receive(QStringLiteral("A"));
    EXPECT_EQ(drain(), QStringList{QStringLiteral("102   U")});
}

TEST_F(NrgTest, AnUnansweredRecordEndsTheLinkAndWaitsForItsReturn)
{
    host.linkState = 0;
    send(Out(R"(<GuestIn RoomNum="101"/>)"));
    send(Out(R"(<GuestOut RoomNum="102"/>)"));
    // The second Send cleared the rig's record of the first transmission:
    // two more follow, 3 s apart.
    loop.pump(6100);
    EXPECT_EQ(drain(), (QStringList{QStringLiteral("101   S01"), QStringLiteral("101   S01")}));
    loop.pump(3000);
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Send - Retries exceeded - State: Closed")));
    EXPECT_TRUE(raised(QStringLiteral("LinkEnd")));
    EXPECT_EQ(nrg().recordsWaiting(), 2) << "both wait for the link";
    loop.pump(9000);
    EXPECT_TRUE(drain().isEmpty());

    // The next link start: schemas, the alive record, and once it is
    // answered the link is alive and the records go again, in order.
    host.linkState = -3;
    sink.received.clear();
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("ROOM")});
    EXPECT_FALSE(raised(QStringLiteral("LinkAlive")));
    sink.sent.clear();
    receive(QStringLiteral("OK"));
    EXPECT_TRUE(raised(QStringLiteral("LinkAlive")));
    EXPECT_EQ(drain(), QStringList{QStringLiteral("101   S01")});
    receive(QStringLiteral("OK"));
    EXPECT_EQ(drain(), QStringList{QStringLiteral("102   U")});
    EXPECT_TRUE(nrg().aliveCheckRunning());
}

TEST_F(NrgTest, WithModeNAnUnansweredRecordNeitherEndsTheLinkNorHoldsTheRest)
{
    setMode("N");
    host.linkState = 0;
    send(Out(R"(<GuestIn RoomNum="101"/>)"));
    send(Out(R"(<GuestOut RoomNum="102"/>)"));
    loop.pump(9000);
    EXPECT_FALSE(raised(QStringLiteral("LinkEnd")));
    EXPECT_EQ(drain().last(), QStringLiteral("102   U"));
}

TEST_F(NrgTest, TheLinkStartOffersTheAliveRecordByTheMode)
{
    // "Y": a silent system never gets the link reported alive.
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    loop.pump(30000);
    EXPECT_FALSE(raised(QStringLiteral("LinkAlive")));
    EXPECT_GE(int(drain().count(QStringLiteral("ROOM"))), 6);
}

TEST_F(NrgTest, WithModeXTheLinkIsAliveAfterOneOfferAndTheAliveCheckRuns)
{
    setMode("X");
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    loop.pump(9100);
    EXPECT_TRUE(raised(QStringLiteral("LinkAlive")));
    EXPECT_TRUE(nrg().aliveCheckRunning());

    // The alive check queues its record every 30 s; a LinkEnd stops it.
    host.queued.clear();
    loop.pump(30000);
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendAliveRecord")});
    host.linkState = -5;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_FALSE(nrg().aliveCheckRunning());
}

TEST_F(NrgTest, ASyncRecordAsksForAResyncAndAnswersTheRecordInTransfer)
{
    host.linkState = 0;
    send(Out(R"(<GuestIn RoomNum="101"/>)"));
    const QStringList actions = receive(QStringLiteral("SYNC"));
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].startsWith(QStringLiteral("<DataResync"))) << actions[0].toStdString();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("RequestType=\"48\"")));
    EXPECT_EQ(nrg().sendState(), ParseNRGClass::Idle);
}

} // namespace
