// The DAS framing on virtual time against a scripted switch: the two-phase
// send with its refusal, repeats and discard, the receive handshake with
// and without a good check, and the poll clock.
#include "layers/FramingTestSupport.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ProtDASClass.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"
#include "support/FakeDriverHost.h"

using namespace qor;
using namespace qortest;

namespace {

// The arguments are the check type and whether a wrong check is ignored. Tests that need others
// call useDefaults again before they initialise, since SetUp has already put in the set without a
// check.
FramingDefaults DasDefaults(const char *check = "N", const char *ignore = "Y")
{
    return {"LLC_DAS",
            {{"CheckSum", check}, {"RecBuffTimeOut", "500"}, {"RecMaxLength", "64000"}, {"MaxStackCount", "32"}},
            {{"LLC_IgnoreChecksum", ignore}, {"LLC_TimeOutWaitingForACK", "3000"}, {"LLC_ENQRetries", "5"}}};
}

// The first two characters are not sent with the data: "13" goes out in the announcement "$13#",
// and the remaining sixteen characters form the data frame.
const QString Record = QStringLiteral("13F101FFFFFFFFF101");

class DasTest : public LayerFixture<ProtDASClass>
{
protected:
    void SetUp() override { useDefaults(DasDefaults()); }
    // The link state has to be in place before Init, as the layer gets its host through "ObjForm"
    // there. A failed ASSERT leaves only this helper, not the test that called it.
    void initWithHost(qint16 linkState)
    {
        // The host stays reachable, so a test can change the state later and the next poll tick
        // sees it.
        host.linkState = linkState;
        rig.attach(&layer);
        rig.col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        ASSERT_TRUE(layer.Init(rig.col));
    }
    QStringList written() const { return rig.transport.written; }
    bool shown(const QString &text) const
    {
        for (const MonLine &m : rig.sink.mon)
            if (m.value.toString() == text)
                return true;
        return false;
    }
    FakeDriverHost host;
    ProtDASClass &das = layer;
};

TEST_F(DasTest, ARecordIsAnnouncedThenSentAsADataFrame)
{
    initWithHost(-2);
    // The "#" at 100 ms takes the announcement, the one at 300 ms confirms the data. The same
    // character means different things by the state of the exchange, so their order decides.
    at(100, [this] { das.Received(QStringLiteral("#")); });
    at(300, [this] { das.Received(QStringLiteral("#")); });
    qint32 result = 0;
    EXPECT_TRUE(das.Send(Record, result));
    EXPECT_EQ(written(), (QStringList{QStringLiteral("$13#"), QStringLiteral("F101FFFFFFFFF101#")}));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(das.exchangeState(), ProtDASClass::Idle);
    EXPECT_EQ(das.ReplyTimeOut(), 3);
}

TEST_F(DasTest, TheDasCheckIsTheWordSumWithEndAroundCarry)
{
    useDefaults(DasDefaults("DAS"));
    initWithHost(-2);
    // The words F101, FFFF, FFFF and F101 add up to 3E200. Adding the carry 3 back to E200 gives
    // E203, and the frame carries it low byte first as "03E2", ahead of the closing "#".
    EXPECT_EQ(das.BuildFrame(QStringLiteral("F101FFFFFFFFF101"), false), QStringLiteral("F101FFFFFFFFF10103E2#"));
}

TEST_F(DasTest, RefusalsRepeatsAndDiscardEndTheSendAsTheyShould)
{
    initWithHost(-2);
    struct Case
    {
        const char *name;
        std::function<void()> script;
        qint32 bits;
        const char *error;
        int announcements;
    };
    const std::vector<Case> cases = {
        // No answer at all: R + 1 announcements, T apart.
        {"silent", [] {}, SendEnqExpired, "Send retries expired", 6},
        // Refused, and the "?" after the poll tick is not answered either.
        {"refused", [this] { at(100, [this] { das.Received(QStringLiteral("?")); }); }, SendNakExpired | SendOtherError,
         "NAK retries expired", 1},
        {"discarded", [this] { at(100, [this] { das.Received(QStringLiteral("*")); }); }, SendOtherError,
         "Error sending :", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Blocks and errors are cleared for each case, but the monitor lines are not: the check
        // for "Received discard" after the loop needs those of the last case.
        rig.transport.written.clear();
        rig.sink.errors.clear();
        // The answers are set up just before Send, which then runs the virtual time on which they
        // arrive.
        c.script();
        qint32 result = 0;
        const qint64 start = now();
        EXPECT_FALSE(das.Send(Record, result));
        EXPECT_EQ(result, c.bits);
        ASSERT_EQ(rig.sink.errors.size(), 1u);
        EXPECT_EQ(rig.sink.errors[0].descr, QString::fromLatin1(c.error));
        EXPECT_EQ(int(written().count(QStringLiteral("$13#"))), c.announcements);
        EXPECT_FALSE(written().contains(QStringLiteral("F101FFFFFFFFF101#"))) << "no data without a taken announcement";
        EXPECT_EQ(das.exchangeState(), ProtDASClass::Idle);
        if (c.announcements == 6) {
            // LLC_ENQRetries counts repeats, not sendings: 5 repeats make 6 announcements, and
            // waiting 3000 ms after each one takes at least 18000 ms.
            EXPECT_GE(now() - start, 6 * 3000);
        }
    }
    EXPECT_TRUE(shown(QStringLiteral("Received discard")));
}

// A refusal does not lead to a repeat at once. The layer waits for the poll tick, sends "?" and
// repeats the announcement only when that is answered with "#". This poll goes out at link state
// -2, where an idle line is not polled.
TEST_F(DasTest, ARefusedAnnouncementIsRepeatedWhenTheSwitchAnswersThePoll)
{
    initWithHost(-2);
    at(100, [this] { das.Received(QStringLiteral("?")); });
    qint32 result = 0;
    bool polled = false;
    // The "?" after the poll tick is answered "#": the announcement goes
    // again and is taken.
    at(3500, [&] {
        // Looked up before the "#" is fed, so it proves that the poll had gone out by itself and
        // was not caused by this answer.
        polled = written().contains(QStringLiteral("?"));
        das.Received(QStringLiteral("#"));
    });
    at(3700, [this] { das.Received(QStringLiteral("#")); });
    at(3900, [this] { das.Received(QStringLiteral("#")); });
    EXPECT_TRUE(das.Send(Record, result)) << descriptions().join(u'|').toStdString();
    EXPECT_TRUE(polled);
    EXPECT_EQ(int(written().count(QStringLiteral("$13#"))), 2);
    EXPECT_TRUE(written().contains(QStringLiteral("F101FFFFFFFFF101#")));
}

TEST_F(DasTest, TheSwitchsRecordIsRequestedHandedUpAndConfirmed)
{
    useDefaults(DasDefaults("DAS", "N"));
    initWithHost(-2);
    // On an idle line "#" means that the switch has a record. The layer asks for it with "$01#",
    // confirms it with "$02#", and is idle again only after one more "#".
    das.Received(QStringLiteral("#"));
    EXPECT_EQ(written(), QStringList{QStringLiteral("$01#")});
    EXPECT_EQ(das.exchangeState(), ProtDASClass::RecvRequested);
    const QString data = QStringLiteral("F101FFFFFFFFF101");
    das.Received(data + QStringLiteral("03E2#"));
    EXPECT_EQ(rig.sink.records(), QStringList{data});
    EXPECT_EQ(written().last(), QStringLiteral("$02#"));
    EXPECT_EQ(das.exchangeState(), ProtDASClass::RecvAcknowledged);
    das.Received(QStringLiteral("#"));
    EXPECT_EQ(das.exchangeState(), ProtDASClass::Idle);

    // A wrong check is reported and not confirmed.
    rig.transport.written.clear();
    // Request and frame come in one block, so the layer has to change state in the middle of it:
    // the first "#" asks, the last one ends the frame.
    das.Received(QStringLiteral("#") + data + QStringLiteral("0000#"));
    EXPECT_EQ(rig.sink.records().size(), 1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_CheckSum);
    EXPECT_EQ(rig.sink.errors[0].descr, QStringLiteral("Invalid CheckSum Expected:\"03E2\"/Received:\"0000\""));
    EXPECT_FALSE(written().contains(QStringLiteral("$02#")));

    // A frame shorter than its check is dropped with a line, never cut.
    rig.sink.errors.clear();
    // "AB" has two characters where the check alone takes four. The exchange must also return to
    // Idle, or the next request would be taken for something else.
    das.Received(QStringLiteral("#AB#"));
    EXPECT_EQ(rig.sink.records().size(), 1);
    ASSERT_EQ(rig.sink.errors.size(), 1u);
    EXPECT_EQ(rig.sink.errors[0].number, Prot_Frame);
    EXPECT_EQ(das.exchangeState(), ProtDASClass::Idle);
}

TEST_F(DasTest, AWrongCheckIsTakenWhenChecksAreIgnored)
{
    useDefaults(DasDefaults("DAS", "Y"));
    initWithHost(-2);
    // The check for "F101" would be "01F1", not "0000". Ignoring it affects the comparison only:
    // the four characters are still cut off, and the record is confirmed as usual.
    das.Received(QStringLiteral("#F1010000#"));
    EXPECT_EQ(rig.sink.records(), QStringList{QStringLiteral("F101")});
    EXPECT_EQ(written().last(), QStringLiteral("$02#"));
    EXPECT_TRUE(rig.sink.errors.empty());
}

TEST_F(DasTest, ThePollGoesOnlyWhileTheLinkIsAlive)
{
    initWithHost(-2);
    loop.advance(7000);
    EXPECT_FALSE(written().contains(QStringLiteral("?")));
    // Changed without another Init: the state is asked at each tick. With ticks 3000 ms apart, the
    // one at 9000 ms falls into the next 3100 ms, which gives one poll.
    host.linkState = 0;
    loop.advance(3100);
    EXPECT_EQ(written().count(QStringLiteral("?")), 1);
    // A request the switch does not follow up ends with the next tick.
    das.Received(QStringLiteral("#"));
    EXPECT_EQ(das.exchangeState(), ProtDASClass::RecvRequested);
    loop.advance(3000);
    EXPECT_EQ(das.exchangeState(), ProtDASClass::Idle);
}

TEST_F(DasTest, ALongAnswerWaitLastsWhatItIsSetTo)
{
    set("LLC_TimeOutWaitingForACK", QStringLiteral("12000"));
    set("LLC_ENQRetries", QStringLiteral("0"));
    // Without repeats there is a single announcement, so an answer at 11000 ms succeeds only if
    // the wait really lasts the 12000 ms set. A wait cut short would end the send before it.
    initWithHost(-2);
    at(11000, [this] { das.Received(QStringLiteral("#")); });
    at(11500, [this] { das.Received(QStringLiteral("#")); });
    qint32 result = 0;
    EXPECT_TRUE(das.Send(Record, result));
    EXPECT_EQ(das.ReplyTimeOut(), 12);
}

// The read-char time-out is a 32-bit setting: one beyond fails Init rather
// than turning into another interval (2^32 + 500 ms into 500 ms).
TEST_F(DasTest, AReadCharTimeOutBeyondThirtyTwoBitsFailsInit)
{
    // 4294967796 is 2^32 + 500 and would pass for an ordinary 500 ms if cut to 32 bits. The other
    // two values are the largest that fits and the first one below the range.
    expectSettingEdges<ProtDASClass>({{"RecBuffTimeOut", "2147483647", 0, true},
                                      {"RecBuffTimeOut", "4294967796", 32, true},
                                      {"RecBuffTimeOut", "-2147483649", 32, true}},
                                     &das);
}

} // namespace
