// The parking of undelivered actions: which actions are kept, the link-start
// loop by the framing's restart setting, and the hold-back of a Send's
// further records.
#include "drivers/common/LinkRecordParking.h"

#include "support/FakeDriverHost.h"
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "layers/KeptLinkRecords.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Tests how an action that could not be delivered is kept and sent again, and how the framing's
// restart setting steers the link start and further records. Bits 4 and 8 of a send's result word
// mark it as undelivered, and the other bits do not count. A parked action is stored under its
// object's name in the configuration, one per object, and stays there until a resend leaves both
// bits clear. The tests drive this with made-up result words, a fake host and virtual time, so no
// device is needed.
class ParkingTest : public VirtualTimeTest
{
protected:
    // Parking writes into this configuration, so the tests can look for LinkProtRec in its bytes
    // to see what was saved or removed.
    ConfFile conf{QStringLiteral("<QOR5><GENERAL/><QOR1><PARSE FktLogo=\"DP3\"/></QOR1><PMS1><PARSE/></PMS1></QOR5>")};
    FakeDriverHost host;
};

TEST_F(ParkingTest, OnlyUndeliveredActionsOfRepeatableKindsAreParkedAndOnlyOne)
{
    struct Case
    {
        const char *object;
        const char *action;
        qint32 result;
        bool parked;
    };
    const Case cases[] = {
        {"QOR1", R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="1"/>)", 4, true},
        {"QOR1", R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="1"/>)", 8, true},
        // NAK retries alone and delivered records park nothing.
        {"QOR1", R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="1"/>)", 2, false},
        {"QOR1", R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="1"/>)", 0, false},
        {"QOR1", R"(<WakeupSet xmlns="x-schema:WakeupSetSchema_O" RoomNum="1" Time="0700"/>)", 4, true},
        {"QOR1", R"(<DataresyncEnd xmlns="x-schema:DataresyncEndSchema_O"/>)", 4, false},
        {"QOR1", R"(<LinkStart/>)", 4, false},
    };
    for (const Case &c : cases) {
        const QString object = QString::fromLatin1(c.object);
        // An occupied slot is not overwritten, so each case must start empty. Otherwise the third
        // case, with result 2, would still find the action parked by the second.
        ClearLinkProtRec(object);
        LinkRecordParking::park(object, QString::fromUtf8(c.action), c.result);
        EXPECT_EQ(HasLinkProtRec(object), c.parked) << c.action << " " << c.result;
    }
    // A second undelivered action leaves the first one parked.
    ClearLinkProtRec(QStringLiteral("QOR1"));
    LinkRecordParking::park(QStringLiteral("QOR1"), QString::fromUtf8(cases[0].action), 4);
    // WakeupSet with result 4 is parked when the slot is empty, as the table shows, so only the
    // occupied slot can keep it out here.
    LinkRecordParking::park(QStringLiteral("QOR1"), QString::fromUtf8(cases[4].action), 4);
    QString kept;
    ASSERT_TRUE(GetLinkProtRec(QStringLiteral("QOR1"), kept));
    EXPECT_EQ(kept, QString::fromUtf8(cases[0].action));
    EXPECT_TRUE(conf.bytes().contains("LinkProtRec")) << "parking saves the file at once";
}

TEST_F(ParkingTest, TheResendRemovesTheParkedActionOnlyOnceItWentThrough)
{
    const QString action = QStringLiteral(R"(<GuestOut xmlns="x-schema:GuestOutSchema_O" RoomNum="1"/>)");
    SaveLinkProtRec(QStringLiteral("QOR1"), action);
    QStringList sent;
    // 0x40 lies outside the undelivered bits and must survive. The word goes from 0x44 to 0x40
    // before the send, and the failing sender then makes it 0x48.
    qint32 result = 4 | 0x40;
    LinkRecordParking::resend(
        QStringLiteral("QOR1"),
        [&](const QString &xml, qint32 &word) {
            sent << xml;
            word |= 8;
        },
        result);
    EXPECT_EQ(sent, QStringList{action});
    EXPECT_EQ(result, 8 | 0x40) << "the earlier undelivered bits are cleared first";
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    // The word still carries the 8 of the failed resend. This sender leaves the word alone, so the
    // action counts as delivered only because resend clears that bit before it sends.
    LinkRecordParking::resend(
        QStringLiteral("QOR1"), [&](const QString &xml, qint32 &) { sent << xml; }, result);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
    EXPECT_FALSE(conf.bytes().contains("LinkProtRec"));
    // Nothing parked: only the bits are cleared.
    result = 12;
    LinkRecordParking::resend(
        QStringLiteral("QOR1"), [&](const QString &xml, qint32 &) { sent << xml; }, result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sent.size(), 2);
}

TEST_F(ParkingTest, TheLinkStartLoopByTheFramingsRestartSetting)
{
    struct Case
    {
        // With 0 a failed attempt still leaves the link alive, with 1 attempts repeat until one
        // goes through or the loop is stopped, and with 2 the first failure ends it.
        qint32 reInit;
        int failures; // attempts that fail before one goes through
        qint32 stopRequest;
        bool alive;
        int attempts;
    };
    const Case cases[] = {
        {0, 100, 0, true, 1},                                             // one attempt, alive whatever its outcome
        {1, 0, 0, true, 1},    {1, 3, 0, true, 4}, {1, 100, 2, false, 1}, // shut down
        {1, 100, 4, false, 1},                                            // restart
        {2, 100, 0, false, 1},                                            // restarts always: one attempt
        {2, 0, 0, true, 1},
    };
    for (const Case &c : cases) {
        host.reInitOnExpEnq = c.reInit;
        host.linkState = LinkStartReq;
        SetStartStopReqHook([&c] { return c.stopRequest; });
        int attempts = 0;
        qint32 result = 0;
        const bool alive = LinkRecordParking::startLoop(
            &host,
            [&](qint32 &word) {
                // Clears what an earlier failed attempt left in the word, so that a successful
                // attempt does not look undelivered.
                word &= ~LinkRecordParking::Undelivered;
                // The count is compared before it is raised: with 3 failures, the attempts seeing
                // 0, 1 and 2 fail and the one seeing 3 goes through, which makes 4.
                if (attempts++ < c.failures)
                    word |= 4;
            },
            result);
        EXPECT_EQ(alive, c.alive) << c.reInit << "/" << c.failures << "/" << c.stopRequest;
        EXPECT_EQ(attempts, c.attempts) << c.reInit << "/" << c.failures << "/" << c.stopRequest;
    }
    // The hook holds a reference to the loop's case, so it must be gone once the table ends. It
    // also leaves the link state as the only thing that can stop the next loop.
    SetStartStopReqHook({});
    // A link that falls while the attempts go on ends the loop.
    host.reInitOnExpEnq = 1;
    host.linkState = LinkStartReq;
    int attempts = 0;
    qint32 result = 0;
    EXPECT_FALSE(LinkRecordParking::startLoop(
        &host,
        [&](qint32 &word) {
            // The fifth attempt drops the link and fails as well, so the loop must notice the new
            // state before it tries a sixth time.
            if (++attempts == 5)
                host.linkState = LinkCommOff;
            word |= 8;
        },
        result));
    EXPECT_EQ(attempts, 5);
    EXPECT_GE(loop.monotonicMs(), 4000) << "failed attempts are paced";
}

TEST_F(ParkingTest, FurtherRecordsAreHeldBackOnlyWhileTheFramingRestarts)
{
    struct Case
    {
        qint32 reInit;
        qint32 result;
        bool held;
    };
    // Holding back needs both an undelivered bit and a setting other than 0: result 4 is held
    // under 1 but not under 0, and result 2 is not held even under 1.
    for (const Case &c :
         {Case{0, 4, false}, Case{1, 4, true}, Case{2, 8, true}, Case{1, 2, false}, Case{1, 0, false}}) {
        host.reInitOnExpEnq = c.reInit;
        EXPECT_EQ(LinkRecordParking::holdsBack(&host, c.result), c.held) << c.reInit << "/" << c.result;
    }
    // Without a host there is no restart setting to go by, so even an undelivered result holds
    // nothing back.
    EXPECT_FALSE(LinkRecordParking::holdsBack(nullptr, 4));
}

} // namespace
