// The LNG building-management driver on the rig: its mode commands, one at
// a time until an answer or the reply time-out, and its link start.
#include "drivers/energy/EnergyRig.h"

#include "drivers/energy/ParseLNGClass.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class LngTest : public EnergyRig
{
protected:
    void SetUp() override { startType(QStringLiteral("LNG")); }
    // The cast is unchecked and holds only while the rig runs the LNG type, which SetUp and the
    // restart in the time-out test both keep.
    ParseLNGClass *lng() const { return static_cast<ParseLNGClass *>(driver.get()); }
};

TEST_F(LngTest, ActionsBecomeModeCommands)
{
    struct Case
    {
        const char *action;
        const char *record;
    };
    // An occupied room gets NORIN and a vacated one RED. The class of service is read with or
    // without a leading asterisk: *0 gives RED, while *1 and 2 both give NORIN. A check-out with
    // GuestShareflag Y sends nothing, and neither do the wake-up and DataThrough rows, all without
    // an error.
    const Case cases[] = {
        {R"(<GuestIn RoomNum=" 101 "/>)", "RD 101 ERAUM:=NORIN"},
        {R"(<GuestOut RoomNum="101"/>)", "RD 101 ERAUM:=RED"},
        {R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", "RD 101 ERAUM:=RED"},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", nullptr},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0"/>)", "RD 101 ERAUM:=RED"},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*1"/>)", "RD 101 ERAUM:=NORIN"},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2"/>)", "RD 101 ERAUM:=NORIN"},
        {R"(<WakeupSet RoomNum="101"/>)", nullptr},
        {R"(<DataThrough Cryptogram="X"/>)", nullptr},
    };
    // On the first pass the OK arrives with no command outstanding, which must not disturb the
    // send that follows.
    for (const Case &c : cases) {
        // Each answered, so none waits for the one before.
        receive(QStringLiteral("OK"));
        const QStringList expected = c.record ? QStringList{QString::fromUtf8(c.record)} : QStringList();
        EXPECT_EQ(send(QString::fromUtf8(c.action)), expected) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(LngTest, ACommandWaitsForTheAnswerOrTheReplyTimeOut)
{
    // No option was set, so this is the default that the clock steps below rely on.
    EXPECT_EQ(lng()->replyTimeoutMs(), 5000);
    const qint64 start = loop.monotonicMs();
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="101"/>)")).size(), 1);
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="102"/>)")).isEmpty());
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="103"/>)")).isEmpty());
    // Both later commands were queued without the virtual clock moving, so Send does not block
    // while an answer is due.
    EXPECT_EQ(loop.monotonicMs(), start);
    sink.clear();
    // The wait is pinned to the millisecond: nothing at 4999 ms, then room 102 at 5000 ms. Room
    // 103 stays queued, since the command for 102 now waits for its own answer.
    loop.pump(4999);
    EXPECT_TRUE(sink.sent.isEmpty());
    loop.pump(1);
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("RD 102 ERAUM:=NORIN")});
    // Any record answers it: the next goes at once.
    receive(QStringLiteral("x"));
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("RD 103 ERAUM:=NORIN")});
    // An empty record answers nothing.
    send(QStringLiteral(R"(<GuestIn RoomNum="104"/>)"));
    receive(QString());
    EXPECT_TRUE(sink.sent.isEmpty());
    // The one waiting is room 104. The command for 103 is already sent and awaiting its answer,
    // and is not counted.
    EXPECT_EQ(lng()->commandsWaiting(), 1);
}

TEST_F(LngTest, WithoutAReplyTimeOutCommandsGoBackToBack)
{
    // Starts the driver again with the option in place, replacing the one from SetUp.
    startType(QStringLiteral("LNG"), QStringLiteral(R"(LNG_ReplyTimeout="0")"));
    EXPECT_EQ(lng()->replyTimeoutMs(), 0);
    // No answer is received and the clock is not advanced between the sends, so each command going
    // out at once shows that zero turns the waiting off.
    for (const char *room : {"101", "102", "103"})
        EXPECT_EQ(send(QStringLiteral(R"(<GuestOut RoomNum="%1"/>)").arg(QLatin1String(room))).size(), 1) << room;
}

TEST_F(LngTest, LinkEndStopsTheWaitAndReportsOnlyFromEndReq)
{
    send(QStringLiteral(R"(<GuestIn RoomNum="101"/>)"));
    // Room 101 is still unanswered, so this command is held back until the LinkEnd below releases
    // it.
    send(QStringLiteral(R"(<GuestIn RoomNum="102"/>)"));
    host.linkState = LinkAlive;
    // While the link is alive, a LinkEnd sends the held command at once, without an answer or
    // time-out, but raises no action. Only the second one, in LinkEndReq, is reported.
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("RD 102 ERAUM:=NORIN")});
    host.linkState = LinkEndReq;
    send(QStringLiteral("<LinkEnd/>"));
    EXPECT_EQ(raisedNames(), QStringList{QStringLiteral("LinkEnd")});
}

TEST_F(LngTest, LinkStartAnnouncesTheSchemasAndGoesAliveWithoutAResend)
{
    // The sink now returns non-zero result bits for what is sent. Even so, the driver must leave
    // no link protocol record for a later resend.
    sink.sendResultBits = 4;
    send(QStringLiteral(R"(<GuestIn RoomNum="101"/>)"));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    // Cleared again so that the link start runs with normal send results.
    sink.sendResultBits = 0;
    EXPECT_TRUE(linkStart(QStringLiteral("LNG"), QStringLiteral("1.1")).isEmpty());
    // The whole list is compared, so the order counts as well: description first, then the
    // schemas, and LinkAlive last.
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("GuestInSchema_O"),
                                          QStringLiteral("GuestOutSchema_O"), QStringLiteral("RoomEquipmentSchema_O"),
                                          QStringLiteral("DataResyncSchema_I"), QStringLiteral("LinkAlive")}));
}

TEST_F(LngTest, Errors)
{
    qint32 result = 0;
    // Four ways to fail: a missing class of service, one that is no number, XML cut off in the
    // middle, and an empty text.
    for (const char *action : {R"(<RoomEquipment RoomNum="101"/>)",
                               R"(<RoomEquipment RoomNum="101" ClassofService="on"/>)", "<GuestIn", ""}) {
        EXPECT_TRUE(send(QString::fromUtf8(action), &result).isEmpty()) << action;
        EXPECT_EQ(result & 0x40, 0x40) << action;
        // The count must be one on every pass, which relies on the errors of the previous pass
        // being gone by then.
        ASSERT_EQ(sink.errors.size(), 1u) << action;
        EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("/Send/"))) << action;
    }
    // A reply time-out that is no number fails the Init.
    setOption(QStringLiteral("_ReplyTimeout"), QStringLiteral("soon"));
    // Drops the error left by the last pass, so that the first entry checked below comes from
    // Init.
    sink.clear();
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

} // namespace
