// The MTX driver on the rig: its numbered records as tables (the sequence
// field checked on its own), the switch's records, the enable record at
// link start and every 90 seconds on the virtual clock, and the link-start
// loop when the framing cannot deliver it.
#include "drivers/common/DriverRig.h"

#include "core/Timer.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// "mmddhhnn" of the rig's clock, 2026-01-05 12:00.
const QString Stamp = QStringLiteral("01051200");

class MtxTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("MTX"), RegisterPbxDrivers);
        host.linkState = LinkAlive;
    }
    // The records of the action without their sequence fields.
    QStringList bodies(const char *xml)
    {
        QStringList out;
        for (const QString &record : send(WithOutSchemaRef(QString::fromUtf8(xml))))
            out.append(record.mid(4));
        return out;
    }
    QStringList roots() const { return RootNames(sink.received); }
};

struct RecordCase
{
    const char *action;
    QStringList bodies; // without the sequence field; "@" stands for the time stamp
};

TEST_F(MtxTest, ActionsBecomeTheirNumberedRecords)
{
    const QString guest = QStringLiteral("GUEST") + QString(19, u' ');
    const QString vacant = QStringLiteral("VACANT") + QString(18, u' ');
    const std::vector<RecordCase> cases = {
        {"<GuestIn RoomNum=\"123\" GuestName=\"GUEST\" ClassofService=\"1\"/>", {"010000000123@1002" + guest}},
        {"<GuestIn RoomNum=\"123\" GuestName=\"GUEST\"/>", {"010000000123@1002" + guest}},
        {"<GuestIn RoomNum=\"123\" GuestName=\"GUEST\" ClassofService=\"*0\"/>", {"010000000123@2000" + guest}},
        {"<GuestIn RoomNum=\"123\" GuestName=\"GUEST\" GuestFormattedname=\"Mr Abcdefghijklmnopqrstuvwxyz\"/>",
         {"010000000123@1002Mr Abcdefghijklmnopqrstu"}},
        {"<GuestIn RoomNum=\"1234567\"/>", {"010000234567@1002 " + QString(23, u' ')}},
        {"<GuestIn RoomNum=\"123\" GuestName=\"GUEST\" SwapFlag=\"Y\"/>", {"090000000123@        01231002" + guest}},
        {"<GuestdataChange RoomNum=\"123\" GuestName=\"GUEST\" ClassofService=\"0\"/>", {"010000000123@2000" + guest}},
        {"<GuestOut RoomNum=\"123\"/>", {"010000000123@2000" + vacant}},
        {"<GuestOut RoomNum=\"123\" GuestShareflag=\"Y\"/>", {}},
        {"<GuestOut RoomNum=\"123\" GuestShareflag=\"Y\" SwapFlag=\"Y\"/>", {"090000000123@        01232000" + vacant}},
        {"<RoomEquipment RoomNum=\"12\" DoNotdisturb=\"1\" MessageLightstatus=\"1\"/>",
         {"100000000012@01", "040000000012@01"}},
        {"<RoomEquipment RoomNum=\"12\" DoNotdisturb=\"0\" MessageLightstatus=\"Y\"/>",
         {"100000000012@02", "040000000012@02"}},
        {"<RoomEquipment RoomNum=\"12\" DoNotdisturb=\"*1\" MessageLightstatus=\"*1\"/>", {}},
        {"<WakeupSet RoomNum=\"12\" Date=\"810102\" Time=\"0630\"/>", {"020000000012@100020630001290645"}},
        {"<WakeupSet RoomNum=\"12\" Date=\"20240101\" Time=\"235000\"/>", {"020000000012@157062350001292405"}},
        {"<WakeupSet RoomNum=\"12\" Time=\"0630\"/>", {"020000000012@100020630001290645"}},
        {"<WakeupClear RoomNum=\"12\"/>", {"020000000012@2        0012     "}},
        {"<DataresyncEnd Date=\"260105\"/>", {"090000" + QString(54, u'F')}},
        {"<DataThrough Cryptogram=\"RAW RECORD\"/>", {"RECORD"}},
    };
    for (const RecordCase &c : cases) {
        QStringList expected;
        for (const QString &body : c.bodies)
            expected.append(QString(body).replace(u'@', Stamp));
        EXPECT_EQ(bodies(c.action), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(MtxTest, NumbersRunOnAndTheEnableRecordStartsThemAgain)
{
    const QString lamp = WithOutSchemaRef(QStringLiteral("<RoomEquipment RoomNum=\"1\" MessageLightstatus=\"1\"/>"));
    EXPECT_EQ(send(lamp).value(0).left(4), QStringLiteral("0001"));
    EXPECT_EQ(send(lamp).value(0).left(4), QStringLiteral("0002"));
    EXPECT_EQ(send(WithOutSchemaRef(QStringLiteral("<DataThrough Cryptogram=\"X\"/>"))), QStringList{"X"})
        << "a record passed through takes no number";
    EXPECT_EQ(send(lamp).value(0).left(4), QStringLiteral("0003"));

    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("000199") + QString(10, u' ') + Stamp});
    host.linkState = LinkAlive;
    EXPECT_EQ(send(lamp).value(0).left(4), QStringLiteral("0001"));
}

TEST_F(MtxTest, TheSwitchsRecords)
{
    EXPECT_EQ(receive(QStringLiteral("0000020000101              1 ")),
              QStringList{QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"1\"/>")});
    EXPECT_EQ(receive(QStringLiteral("0000020000000101           00")),
              QStringList{QStringLiteral("<RoomEquipment RoomNum=\"101\" RoomStatus=\"0\"/>")});
    EXPECT_EQ(receive(QStringLiteral("000008000000")),
              QStringList{QStringLiteral("<DataResync Date=\"260105\" RequestType=\"312\" Time=\"120000\"/>")});
    for (const char *quiet : {"000097000000", "000005000000", "000099"}) {
        EXPECT_TRUE(receive(QString::fromLatin1(quiet)).isEmpty()) << quiet;
        EXPECT_TRUE(sink.mon.empty()) << quiet;
    }
    EXPECT_TRUE(receive(QStringLiteral("000011000000")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Unexpected record type: \"11\"")));
}

TEST_F(MtxTest, LinkStartSendsTheEnableRecordThenComesAlive)
{
    for (const qint16 state : {qint16(LinkAlive), qint16(LinkAliveReq), qint16(LinkStart)}) {
        host.linkState = state;
        EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
        EXPECT_TRUE(sink.received.isEmpty()) << state;
    }
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sink.received.size(), 12);
    EXPECT_TRUE(sink.received[0].contains(QLatin1String("InterfaceFamily=\"PB\"")));
    EXPECT_TRUE(sink.received[0].contains(QLatin1String("VerNum=\"1.0\"")));
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));
}

TEST_F(MtxTest, TheAliveLinkGetsAnEnableRecordEvery90Seconds)
{
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    host.linkState = LinkAlive;
    loop.advance(89000);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(2000);
    const QString enable = QStringLiteral("000199") + QString(10, u' ') + QStringLiteral("01051201");
    ASSERT_EQ(queued(), QStringList{enable});
    EXPECT_EQ(host.queued.back().priority, 0);
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Write to send queue: ") + enable));
    EXPECT_EQ(send(host.queued.back().record).size(), 1);

    // Ended: no more enable records.
    host.queued.clear();
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_EQ(roots(), QStringList{QStringLiteral("LinkEnd")});
    host.linkState = LinkAlive;
    loop.advance(200000);
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(MtxTest, AnUndeliveredEnableRecordHoldsTheLinkStart)
{
    sink.sendResultBits = 4;
    // Given up at once when the framing restarts always.
    host.reInitOnExpEnq = 2;
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")).size(), 1);
    EXPECT_NE(roots().last(), QStringLiteral("LinkAlive"));

    // Without restarts the link comes alive after one attempt.
    host.reInitOnExpEnq = 0;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")).size(), 1);
    EXPECT_EQ(roots().last(), QStringLiteral("LinkAlive"));

    // Restarted only while alive: repeated until a stop request.
    host.reInitOnExpEnq = 1;
    std::unique_ptr<Timer> stop = loop.createTimer();
    stop->setTickHandler([] { SetStartStopReqHook([] { return 2; }); });
    stop->setInterval(4500);
    stop->setEnabled(true);
    EXPECT_GE(send(QStringLiteral("<LinkStart/>")).size(), 2);
    SetStartStopReqHook({});
    EXPECT_NE(roots().last(), QStringLiteral("LinkAlive"));
}

} // namespace
