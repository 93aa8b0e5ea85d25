// The WSW pay-TV driver on the rig: its options, the link start with and
// without supervision, the rights records of every action, postings with
// their answers, the poll and its reply time-out on the virtual clock, and
// the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseWSWClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A posting for room 101 with check number 29169, ending in its time 002626. It holds no amount of
// its own.
const QString Posting
    = QStringLiteral("0120000029169001013310194233000010294005000010190000000010294000011010294002626");

// There is no SetUp: each test calls startWsw itself, because the supervision setting has to be
// chosen before the driver is initialised.
class WswTest : public DriverRig
{
protected:
    // With P the link is supervised, with N it is not. The old driver is released first, so a test
    // may call this repeatedly to get a fresh one. The setting is written after the rig's start,
    // hence the second Init, and the sink is emptied last so that tests see only their own
    // traffic.
    void startWsw(const QString &supervision = QStringLiteral("P"))
    {
        driver.reset();
        start(QStringLiteral("WSW"), RegisterPayTvDrivers, QStringLiteral("WSW_Charge=\"925\""));
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, supervision);
        ASSERT_TRUE(driver->Init(col));
        sink.clear();
    }
    ParseWSWClass &wsw() { return static_cast<ParseWSWClass &>(*driver); }
    // The state must be set before the record is sent, because the driver acts on link records
    // according to the link state. Returns the root names of what reached the PMS side, in order.
    QStringList linkStart()
    {
        host.linkState = LinkStartReq;
        send(QStringLiteral("<LinkStart/>"));
        return RootNames(sink.received);
    }
};

TEST_F(WswTest, InitReadsTheChargeAndRefusesAMissingOne)
{
    startWsw();
    EXPECT_EQ(wsw().charge(), 925);
    EXPECT_TRUE(sink.errors.empty());
    // Without the entry there is no default charge: Init fails and reports message box 50.
    DeleteConf(typePath(), QStringLiteral("WSW_Charge"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

TEST_F(WswTest, ALinkStartDeclaresTheSchemasAndStartsPolling)
{
    startWsw();
    const QStringList names = linkStart();
    ASSERT_FALSE(sink.received.isEmpty());
    for (const char *part : {"InterfaceFamily=\"VI\"", "VerNum=\"1.4\"", "FktLogo=\"WSW\""})
        EXPECT_TRUE(sink.received[0].contains(QLatin1String(part))) << part;
    QStringList schemas;
    static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
    // Actions without a schema name are passed over, so the list holds just the schemas, in the
    // order they were sent.
    for (const QString &xml : sink.received)
        if (const QRegularExpressionMatch m = name.match(xml); m.hasMatch())
            schemas.append(m.captured(1));
    EXPECT_EQ(schemas, (QStringList{"GuestInSchema_O", "GuestOutSchema_O", "RoomEquipmentSchema_O",
                                    "PostAnswerSchema_O", "DataThroughSchema_O", "PostSimpleSchema_I",
                                    "DataResyncSchema_I"}));
    // Under supervision the system's first answer reports the link alive.
    EXPECT_FALSE(names.contains(QStringLiteral("LinkAlive")));
    EXPECT_TRUE(wsw().pollingOn());

    startWsw(QStringLiteral("N"));
    // Without supervision the driver does not wait for the system and closes the start with
    // LinkAlive itself.
    EXPECT_EQ(linkStart().last(), QStringLiteral("LinkAlive"));
    EXPECT_TRUE(wsw().pollingOn());
}

struct SendCase
{
    const char *xml;
    QStringList records;
};

TEST_F(WswTest, EachActionBecomesItsRightsRecord)
{
    // A record is 51, the last five digits of the room, then either 1 and nine ones or 3 and nine
    // zeros; 123456 gives 23456. At check-in a missing Tvright or 2 gives the ones, while 0 and 1
    // give the zeros, as a check-out does. For RoomEquipment, ClassofService goes before Tvright:
    // 4 wins over 0. A starred class is passed over in favour of Tvright, and if both are starred
    // nothing is sent.
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="12"/>)", {"51000121111111111"}},
        {R"(<GuestIn RoomNum="12" Tvright="1"/>)", {"51000123000000000"}},
        {R"(<GuestIn RoomNum="12" Tvright="*1"/>)", {"51000123000000000"}},
        {R"(<GuestIn RoomNum="12" Tvright="0"/>)", {"51000123000000000"}},
        {R"(<GuestIn RoomNum="123456" Tvright="2"/>)", {"51234561111111111"}},
        {R"(<GuestOut RoomNum="12"/>)", {"51000123000000000"}},
        {R"(<GuestOut RoomNum="12" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="12" ClassofService="0" Tvright="5"/>)", {"51000123000000000"}},
        {R"(<RoomEquipment RoomNum="12" ClassofService="4" Tvright="0"/>)", {"51000121111111111"}},
        {R"(<RoomEquipment RoomNum="12" ClassofService="*2" Tvright="0"/>)", {"51000123000000000"}},
        {R"(<RoomEquipment RoomNum="12" ClassofService="*2" Tvright="*2"/>)", {}},
        {R"(<PostAnswer RoomNum="12" AnswerStat="OK"/>)", {}},
        {R"(<DataThrough Cryptogram="5200000291691"/>)", {"5200000291691"}},
    };
    for (const SendCase &c : cases) {
        // A fresh driver for each case keeps an answer still awaited from the previous case out of
        // the check below.
        startWsw();
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
        // A rights record awaits its answer; an answer of our own does not.
        const bool rights = !c.records.isEmpty() && c.records[0].startsWith(QStringLiteral("51"));
        EXPECT_EQ(wsw().awaitingReply(), rights) << c.xml;
    }
}

TEST_F(WswTest, RightsThatAreNoNumberSendNothingAndAreReported)
{
    // Rights that cannot be read must not be taken for 0 or for a missing value, as either would
    // change what the room may see.
    for (const char *xml : {R"(<GuestIn RoomNum="12" Tvright="x"/>)",
                            R"(<RoomEquipment RoomNum="12" ClassofService="abc"/>)"}) {
        startWsw();
        EXPECT_TRUE(send(OutDoc(xml)).isEmpty()) << xml;
        ASSERT_EQ(sink.errors.size(), 1u) << xml;
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseWSWClass/Send/"))) << xml;
    }
    startWsw();
    send(QStringLiteral("<GuestIn"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.sent.isEmpty());
}

TEST_F(WswTest, APostingIsRaisedAndAnsweredAsTaken)
{
    startWsw();
    host.linkState = LinkAlive;
    // The amount 925 is the configured charge, since the posting brings none.
    EXPECT_EQ(receive(Posting),
              ActionTexts({R"(<PostSimple RoomNum="101" CheckNum="29169" TotalAmount="925" PostType="C" ClearText="2" SalesOutlet="3" Date="940201" Time="002626"/>)"}));
    EXPECT_TRUE(sink.errors.empty());
    // The answer holds the check number 29169, filled with zeros to ten digits, between 52 and a
    // closing 1. It is queued and not sent at once; the last step feeds the queued action through
    // the driver to get the bare record.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("5200000291691")});
    ASSERT_EQ(host.queued.size(), 1u);
    EXPECT_EQ(host.queued[0].priority, 4);
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("5200000291691")});
}

TEST_F(WswTest, RecordsOfTheSystemAnswerAndBringTheLinkBack)
{
    startWsw();
    host.linkState = LinkStartReq;
    // A record while the link is starting reports it alive; a rights answer
    // raises nothing else.
    EXPECT_EQ(RootNames(sink.received), QStringList());
    receive(QStringLiteral("02"));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkAlive")});
    EXPECT_TRUE(wsw().pollingOn());
    host.linkState = LinkAlive;
    EXPECT_TRUE(receive(QStringLiteral("0200102")).isEmpty());
    EXPECT_TRUE(host.queued.empty());

    // Without supervision the link start has its own LinkAlive, so a record from the system must
    // not raise a second one.
    startWsw(QStringLiteral("N"));
    host.linkState = LinkStartReq;
    EXPECT_TRUE(receive(QStringLiteral("02")).isEmpty());
}

TEST_F(WswTest, PollsEverySecondAndAnUnansweredPollEndsTheLink)
{
    startWsw();
    linkStart();
    host.linkState = LinkAlive;
    // Drops whatever the link start queued, so that the counts below are of polls only.
    host.queued.clear();
    loop.advance(1000);
    ASSERT_EQ(queued(), QStringList{QStringLiteral("99")});
    EXPECT_EQ(host.queued[0].priority, 4);
    // Polling stops as soon as a poll is queued and resumes with the reply, so polls cannot pile
    // up behind a silent system.
    EXPECT_FALSE(wsw().pollingOn());
    // The poll comes back through the send road and awaits its answer.
    EXPECT_EQ(send(host.queued[0].record), QStringList{QStringLiteral("99")});
    EXPECT_TRUE(wsw().awaitingReply());
    loop.advance(5000);
    EXPECT_EQ(host.queued.size(), 1u) << "no poll while an answer is awaited";
    receive(QStringLiteral("02"));
    EXPECT_FALSE(wsw().awaitingReply());
    loop.advance(1000);
    ASSERT_EQ(host.queued.size(), 2u);
    sink.clear();
    send(host.queued[1].record);
    // Ten seconds without a reply to the second poll end the link towards the PMS, yet polling
    // goes on so that a returning system is noticed.
    loop.advance(10000);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error: timeout waiting for reply")));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkEnd")});
    EXPECT_TRUE(wsw().pollingOn());
}

TEST_F(WswTest, WithoutSupervisionATimeoutOnlyShowsItsLine)
{
    startWsw(QStringLiteral("N"));
    linkStart();
    host.linkState = LinkAlive;
    host.queued.clear();
    loop.advance(1000);
    ASSERT_EQ(host.queued.size(), 1u);
    sink.clear();
    send(host.queued[0].record);
    loop.advance(10000);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error: timeout waiting for reply")));
    // The same time-out as under supervision, but no LinkEnd reaches the PMS.
    EXPECT_TRUE(sink.received.isEmpty());
    // With the communication off, nothing is polled.
    host.linkState = LinkCommOff;
    host.queued.clear();
    loop.advance(3000);
    EXPECT_TRUE(host.queued.empty());
}

TEST_F(WswTest, LinkRecordsFollowTheLinkState)
{
    startWsw();
    // A LinkEnd is passed on only when the state asks for the end; with the link alive the same
    // record raises nothing. A LinkAlive that arrives while a start is requested is answered with
    // a LinkStart.
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkEnd")});
    host.linkState = LinkAlive;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkStart")});
}

} // namespace
