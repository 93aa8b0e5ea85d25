// The LAS driver on the rig: actions to its records in both formats, the
// direct-dial steps, the sequence character, the switch's records, the link
// test on the virtual clock with its bounds, the swap requests and a swap
// that fails half-way.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseLASClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

QString Rec(std::initializer_list<const char *> pieces)
{
    QString record;
    for (const char *piece : pieces)
        record += QString::fromLatin1(piece);
    return record;
}

QString Blanks(int n)
{
    return QString(n, u' ');
}

// The records with their sequence character blanked, as the tables show them.
QStringList Plain(QStringList records)
{
    for (QString &r : records)
        if (r.size() >= 2)
            r[1] = u' ';
    return records;
}

class LasTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("LAS"), RegisterPbxDrivers); }
    void format(const char *value)
    {
        setOption(QStringLiteral("_RecordFormat"), QString::fromLatin1(value));
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
    QStringList records(const char *xml) { return Plain(send(QString::fromUtf8(xml))); }
    ParseLASClass &las() { return static_cast<ParseLASClass &>(*driver); }
    // Starts the link: LinkStart in StartReq, the switch's answer pending.
    void startLink()
    {
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        host.linkState = LinkAlive;
        host.queued.clear();
        sink.clear();
    }
};

struct SendCase
{
    const char *action;
    QStringList records;
};

TEST_F(LasTest, ActionsInTheStandardFormat)
{
    const QString name = QStringLiteral("Smith") + Blanks(10);
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestLanguage="DE"/>)",
         {Rec({"& CKI1", "00101", "0000"}) + name + Blanks(4) + "DEn" + Blanks(3)}},
        // Class of service *0 bars the room after the check-in.
        {R"(<GuestIn RoomNum="101" GuestFormattedname="Smith" GuestName="X" ClassofService="*0"/>)",
         {Rec({"& CKI1", "00101", "0000"}) + name + Blanks(4) + "EN" + "n" + Blanks(3), "% CR 100101 1  "}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y" GuestName="Smith" MessageLightstatus="1" ClassofService="0"/>)",
         {Rec({"' RMI3", "00101", "1101", "0000"}) + name + Blanks(4) + "EN" + Blanks(4)}},
        // The swap test is exact: "y" is a check-in.
        {R"(<GuestIn RoomNum="101" SwapFlag="y"/>)",
         {Rec({"& CKI1", "00101", "0000", " "}) + Blanks(14) + Blanks(4) + "EN" + "n" + Blanks(3)}},
        {R"(<GuestdataChange RoomNum="101" GuestName="Smith" GuestLanguage="DE"/>)",
         {Rec({"( GIC1", "00101", "0000"}) + name + Blanks(4) + "DE" + Blanks(4)}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)", {"$ RMC10010200101  "}},
        // The old room was shared: a check-in for the new one.
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflagOld="Y" GuestName="Smith"/>)",
         {Rec({"& CKI1", "00102", "0000"}) + name + Blanks(4) + "EN" + "n" + Blanks(3)}},
        {R"(<GuestOut RoomNum="101"/>)", {") CKO100101  "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<GuestOut RoomNum="101" SwapFlag="Y" GuestShareflag="Y"/>)",
         {Rec({"' RMI3", "00101", "00 1", "0000"}) + Blanks(25)}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1"/>)",
         {"% CR 100101 1  ", "# MSG10010122  "}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="0"/>)", {"# MSG20010132  "}},
        {R"(<RoomEquipment RoomNum="" ClassofService="1"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Time="063000" Date="260105"/>)", {"H AWU100101NNN     0630    "}},
        {R"(<WakeupSet RoomNum="101" Time="63"/>)", {"H AWU100101NNN     6300    "}},
        {R"(<WakeupClear RoomNum="101" Time="0630"/>)", {"H AWU200101NNN     0630    "}},
        // A room longer than the field keeps its rightmost digits.
        {R"(<GuestOut RoomNum="1234567"/>)", {") CKO134567  "}},
        {R"(<DataresyncStart/>)", {"q STS3F  "}},
        {R"(<DataresyncEnd/>)", {"q STS4F  "}},
        {R"(<DataThrough Cryptogram="StopOK"/>)", {"q STS6F  "}},
        {R"(<DataThrough Cryptogram="SwapStartStop"/>)", {"q STS3F  ", "q STS4F  "}},
        {R"(<DataThrough Cryptogram="!xABC9001011FFFFF  "/>)", {"! ABC9001011FFFFF  "}},
        {R"(<DataThrough Cryptogram=""/>)", {}},
        {R"(<PostAnswer RoomNum="101"/>)", {}},
    };
    for (const SendCase &c : cases) {
        EXPECT_EQ(records(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(LasTest, ActionsInTheExtendedFormat)
{
    format("1");
    const QString name = QStringLiteral("Smith") + Blanks(22);
    const std::vector<SendCase> cases = {
        {R"(<GuestIn RoomNum="101" GuestName="Smith" GuestLanguage="DE"/>)",
         {Rec({"& CKI1", "0000101", "0000"}) + name + Blanks(4) + "DEn" + Blanks(2)}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y" GuestName="Smith"/>)",
         {Rec({"' RMI3", "0000101", "1000", "0000"}) + name + Blanks(4) + "EN" + Blanks(2)}},
        {R"(<GuestdataChange RoomNum="101" GuestName="Smith" GuestLanguage="DE"/>)",
         {Rec({"( GIC1", "0000101", "0000"}) + name + Blanks(4) + "DE" + Blanks(2)}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101"/>)", {"$ RMC100001020000101"}},
        {R"(<GuestOut RoomNum="101"/>)", {") CKO10000101"}},
        {R"(<GuestOut RoomNum="101" SwapFlag="Y"/>)", {Rec({"' RMI3", "0000101", "00 1", "0000"}) + Blanks(35)}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" MessageLightstatus="1"/>)",
         {"% CR 10000101 0", "# MSG1000010122"}},
        {R"(<WakeupSet RoomNum="101" Time="0630"/>)", {"H AWU10000101NNN       0630    "}},
    };
    for (const SendCase &c : cases)
        EXPECT_EQ(records(c.action), c.records) << c.action;
    EXPECT_EQ(records(R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)")[0].size(), 56);
}

TEST_F(LasTest, DirectDialNumbersFollowTheirStates)
{
    const char *equipment = R"( EquipmentNumber="1001|1002" EquipmentPoolId="1|2" EquipmentStatus="1|0")";
    const QString assign1001 = QStringLiteral("I VIP10010101001") + Blanks(24);
    const QString remove1002 = QStringLiteral("I VIP70010101002") + Blanks(24);
    auto with = [&](const char *head) { return (QString::fromLatin1(head) + equipment + "/>").toUtf8(); };
    QStringList in = records(with(R"(<GuestIn RoomNum="101")").constData());
    ASSERT_EQ(in.size(), 2);
    EXPECT_EQ(in[1], assign1001);
    EXPECT_EQ(records(with(R"(<GuestOut RoomNum="101" GuestShareflag="Y")").constData()), QStringList({remove1002}));
    QStringList change = records(with(R"(<GuestdataChange RoomNum="101")").constData());
    ASSERT_EQ(change.size(), 3);
    EXPECT_EQ(change.mid(1), QStringList({assign1001, remove1002}));
    // A move: the old room's state 2 is assigned, the new room's 1.
    QStringList move = records(R"(<GuestdataChange RoomNum="102" RoomOldNum="101" EquipmentOldNumber="2001" )"
                               R"(EquipmentOldPoolId="1" EquipmentOldStatus="2" EquipmentNumber="2002|" )"
                               R"(EquipmentPoolId="1|1" EquipmentStatus="3|1"/>)");
    EXPECT_EQ(move, QStringList({QStringLiteral("I VIP10010102001") + Blanks(24), "$ RMC10010200101  ",
                                 QStringLiteral("I VIP10010202002") + Blanks(24)}));
    // A status that is no number fails the send after what went.
    qint32 word = 0;
    QStringList failed = Plain(send(QString::fromUtf8(
        R"(<GuestIn RoomNum="101" EquipmentNumber="1" EquipmentPoolId="1" EquipmentStatus="x"/>)"), &word));
    EXPECT_EQ(failed.size(), 1);
    EXPECT_EQ(word & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseLASClass/Send/")));
}

TEST_F(LasTest, TheSequenceCharacterRunsFrom2FTo0xBF)
{
    QString seen;
    for (int i = 0; i < 11; ++i)
        seen += send(QStringLiteral("<DataresyncEnd/>"))[0].at(1);
    QString expected;
    for (int n = 2; n <= 11; ++n)
        expected += QChar(16 * n + 15);
    expected += QChar(0x2F);
    EXPECT_EQ(seen, expected);
}

TEST_F(LasTest, AWithheldRecordTakesNoSequenceCharacter)
{
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 4;
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101" ClassofService="0"/>)")).size(), 1);
    sink.sendResultBits = 0;
    EXPECT_EQ(send(QStringLiteral("<DataresyncEnd/>"))[0].at(1), QChar(0x3F));
}

TEST_F(LasTest, RecordsFromTheSwitch)
{
    EXPECT_EQ(receive(QStringLiteral("!/ABC1001011FFFFF  ")),
              ActionTexts({R"(<RoomEquipment RoomNum="101" RoomStatus="1" UserID="1"/>)"}));
    EXPECT_EQ(queued(), QStringList({"!/ABC9001011FFFFF  "}));
    EXPECT_EQ(host.queued[0].priority, 4);
    host.queued.clear();
    // The acknowledgement is the record in 19 characters, cut or filled.
    EXPECT_EQ(receive(QStringLiteral("\"/ABC20020212345678901")),
              ActionTexts({R"(<RoomEquipment RoomNum="202" RoomStatus="2" UserID="123456"/>)"}));
    EXPECT_EQ(queued(), QStringList({"\"/ABC90020212345678"}));

    struct Answer
    {
        const char *record;
        const char *line;
    };
    const Answer answers[] = {
        {"I/VIP3", "DID not assigned, room not checked in."},
        {"I/VIP4", "DID not assigned, DID number not available."},
        {"I/VIP5", "No action taken - DID removed at PBX console."},
        {"I/VIP6", "No action taken - DID assigned at PBX console."},
    };
    for (const Answer &a : answers) {
        EXPECT_TRUE(receive(QString::fromLatin1(a.record)).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, QString::fromLatin1(a.line))) << a.record;
    }
    EXPECT_TRUE(receive(QStringLiteral("I/VIP2")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(receive(QStringLiteral("Z/XYZ1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record not supported")));
    EXPECT_TRUE(receive(QStringLiteral("q/STS7")).isEmpty());
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(LasTest, LinkStartSendsALinkTestAndTheSwitchsAnswerBringsTheLinkUp)
{
    host.linkState = LinkStartReq;
    const QStringList sent = Plain(send(QStringLiteral("<LinkStart/>")));
    EXPECT_EQ(sent, QStringList({"q STSFF  "}));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkDescription")));
    EXPECT_FALSE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    EXPECT_EQ(sink.received.size(), 1 + 11);
    EXPECT_TRUE(las().linkTestRunning());
    EXPECT_EQ(receive(QStringLiteral("q/STS0")).size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkAlive")));
    host.linkState = LinkAlive;
    EXPECT_TRUE(receive(QStringLiteral("q/STS0")).isEmpty());
    // Alive: LinkStart does nothing.
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(LasTest, TheLinkTestIsQueuedEveryEightSecondsOneAtATime)
{
    startLink();
    loop.advance(7999);
    EXPECT_TRUE(host.queued.empty());
    loop.advance(1);
    EXPECT_EQ(queued(), QStringList({"AliveRequest"}));
    EXPECT_EQ(host.queued[0].priority, 0);
    // The queue has not released it: no second one waits beside it.
    loop.advance(8000);
    EXPECT_EQ(queued().size(), 1);
    // Released, it goes as status F and the test restarts from there.
    loop.advance(4000);
    EXPECT_EQ(Plain(send(QStringLiteral(R"(<DataThrough Cryptogram="AliveRequest"/>)"))),
              QStringList({"q STSFF  "}));
    loop.advance(7999);
    EXPECT_EQ(queued().size(), 1);
    loop.advance(1);
    EXPECT_EQ(queued().size(), 2);
    // One that the queue never releases counts as lost after three periods.
    loop.advance(16000);
    EXPECT_EQ(queued().size(), 2);
    loop.advance(8000);
    EXPECT_EQ(queued().size(), 3);
}

TEST_F(LasTest, ALostLinkEndsTheLinkTestAndKeepsUndeliveredAnswers)
{
    startLink();
    receive(QStringLiteral("!/ABC1001011FFFFF  "));
    const QString ack = queued().at(0);
    host.queued.clear();
    host.linkState = LinkCommOff;
    loop.advance(8000);
    EXPECT_FALSE(las().linkTestRunning());
    EXPECT_TRUE(host.queued.empty());
    // The answer comes back from the queue but the link cannot carry it.
    sink.sendResultBits = 8;
    qint32 word = 0;
    sink.clear();
    driver->Send(QStringLiteral("<DataThrough Cryptogram=\"") + ack + QStringLiteral("\"/>"), word);
    EXPECT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(las().ownRoad().kept(), 1);
    sink.sendResultBits = 0;
    // The next link start queues it again.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(queued(), QStringList({ack}));
    EXPECT_TRUE(las().linkTestRunning());
    EXPECT_EQ(las().ownRoad().kept(), 0);
}

TEST_F(LasTest, TheDriversOwnRecordsInTheQueueAreBounded)
{
    startLink();
    for (qsizetype i = 0; i < OwnSendRoad::WaitLimit; ++i)
        receive(QStringLiteral("!/ABC1001011FFFFF  "));
    EXPECT_EQ(host.queued.size(), std::size_t(OwnSendRoad::WaitLimit));
    EXPECT_TRUE(sink.errors.empty());
    receive(QStringLiteral("!/ABC1001011FFFFF  "));
    EXPECT_EQ(host.queued.size(), std::size_t(OwnSendRoad::WaitLimit));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Prot_Stack);
    // One released frees a place.
    send(QStringLiteral("<DataThrough Cryptogram=\"!/ABC9001011FFFFF  \"/>"));
    receive(QStringLiteral("!/ABC1001011FFFFF  "));
    EXPECT_EQ(host.queued.size(), std::size_t(OwnSendRoad::WaitLimit) + 1);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(LasTest, LinkEndFromEitherSide)
{
    startLink();
    // Not ending: nothing.
    EXPECT_TRUE(send(QStringLiteral("<LinkEnd/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkEndReq;
    EXPECT_EQ(Plain(send(QStringLiteral("<LinkEnd/>"))), QStringList({"q STS5F  "}));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkEnd")));
    EXPECT_FALSE(las().linkTestRunning());

    startLink();
    EXPECT_EQ(receive(QStringLiteral("q/STS5")).size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<LinkEnd")));
    EXPECT_EQ(queued(), QStringList({"StopOK"}));
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_FALSE(las().linkTestRunning());
}

TEST_F(LasTest, SwapRequestsByTheIgnoreWindow)
{
    host.linkState = LinkStartReq;
    const QStringList raised = receive(QStringLiteral("q/STS1"));
    ASSERT_EQ(raised.size(), 2);
    EXPECT_TRUE(raised[0].startsWith(QLatin1String("<LinkAlive")));
    EXPECT_EQ(raised[1], ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"})[0]);
    host.linkState = LinkAlive;
    EXPECT_EQ(queued(), QStringList({"SwapStartStop"}));
    EXPECT_EQ(host.queued[0].priority, 4);
    // 0: every request goes on.
    EXPECT_EQ(receive(QStringLiteral("q/STS2")).size(), 1);

    setOption(QStringLiteral("_IgnoreSwapRequest"), QStringLiteral("60"));
    loop.advance(10000);
    EXPECT_TRUE(receive(QStringLiteral("q/STS1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Swap request will be ignored (previous request not finished)")));
    loop.advance(51000);
    EXPECT_EQ(receive(QStringLiteral("q/STS1")).size(), 1);
    // The PMS started the swap: the next request goes on at once.
    send(QStringLiteral("<DataresyncStart/>"));
    EXPECT_EQ(receive(QStringLiteral("q/STS1")).size(), 1);

    setOption(QStringLiteral("_IgnoreSwapRequest"), QStringLiteral("-1"));
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("q/STS1")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"SwapStartStop"}));
}

TEST_F(LasTest, TheIgnoreWindowHoldsAcrossMidnight)
{
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(23, 59, 55)));
    host.linkState = LinkAlive;
    setOption(QStringLiteral("_IgnoreSwapRequest"), QStringLiteral("60"));
    EXPECT_EQ(receive(QStringLiteral("q/STS1")).size(), 1);
    loop.advance(10000);
    EXPECT_TRUE(receive(QStringLiteral("q/STS1")).isEmpty());
    loop.advance(51000);
    EXPECT_EQ(receive(QStringLiteral("q/STS1")).size(), 1);
}

TEST_F(LasTest, ASwapThatFailsHalfWayIsNotEndedAndIsReported)
{
    EXPECT_EQ(records("<DataresyncStart/>"), QStringList({"q STS3F  "}));
    EXPECT_EQ(records(R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)").size(), 1);
    // A room image is not delivered: the rest of the swap is held back.
    sink.sendResultBits = 8;
    EXPECT_EQ(records(R"(<GuestIn RoomNum="102" SwapFlag="Y"/>)").size(), 1);
    sink.sendResultBits = 0;
    EXPECT_TRUE(records(R"(<GuestOut RoomNum="103" SwapFlag="Y"/>)").isEmpty());
    // Records outside the swap still go.
    EXPECT_EQ(records(R"(<RoomEquipment RoomNum="104" MessageLightstatus="1"/>)").size(), 1);
    qint32 word = 0;
    EXPECT_TRUE(send(QStringLiteral("<DataresyncEnd/>"), &word).isEmpty());
    EXPECT_EQ(word & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_TRUE(sink.errors[0].descr.contains(QLatin1String("keeps its previous data"))) << sink.errors[0].descr.toStdString();
    // The next swap starts afresh and ends.
    records("<DataresyncStart/>");
    EXPECT_EQ(records(R"(<GuestOut RoomNum="103" SwapFlag="Y"/>)").size(), 1);
    EXPECT_EQ(records("<DataresyncEnd/>"), QStringList({"q STS4F  "}));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(LasTest, AnUnreadableRecordFormatFailsInit)
{
    setOption(QStringLiteral("_RecordFormat"), QStringLiteral("x"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

} // namespace
