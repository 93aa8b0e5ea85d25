// The HCZ message-lamp driver on the rig and the virtual clock: the lamp
// command of a RoomEquipment, the device's replies, the second sending after
// the reply time-out, and what becomes of an unanswered command by
// ReInit_On_LnkErr, at once and at the next link start.
#include "drivers/energy/EnergyRig.h"

#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/Timer.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/messaging/ParseHCZClass.h"
#include "layers/SendResult.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const QString Lamp101On = OutDoc(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)");

// Send runs the loop until a reply or the time-out ends its wait, so a reply has to be arranged
// beforehand through at() or replyTo(). A plain driver->Send without them plays a silent device.
class HczTest : public EnergyRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("HCZ"), RegisterMessagingDrivers);
        host.linkState = LinkAlive;
    }
    // The hook and the kept record are reached through free functions and not through the fixture,
    // so a test that left them behind would change the link start of the next one.
    void TearDown() override
    {
        SetStartStopReqHook({});
        ClearLinkParseRec(QStringLiteral("QOR1"));
    }
    ParseHCZClass &hcz() { return *static_cast<ParseHCZClass *>(driver.get()); }
    // Callers follow this with reinit() so that the driver works with the new value.
    void setParse(const QString &key, const QString &value)
    {
        WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), key, false, value);
    }

    // Runs fn from the loop after ms, while a Send waits.
    void at(int ms, std::function<void()> fn)
    {
        auto timer = EventLoop::current().createTimer();
        Timer *raw = timer.get();
        raw->setTickHandler([raw, fn] {
            // Disabled before fn runs, which makes the timer a one-shot. fn may itself start a
            // Send that runs the loop for seconds, and a timer still enabled would tick again
            // inside it.
            raw->setEnabled(false);
            fn();
        });
        raw->setInterval(ms);
        raw->setEnabled(true);
        // The handler holds the raw pointer, so the timer has to live on after at() returns; the
        // fixture owns it until the test ends.
        m_timers.push_back(std::move(timer));
    }
    // The device answers every command handed down with the reply after ms.
    void replyTo(const QString &reply, int ms = 50)
    {
        // Clearing the sink here lets the list returned by sendAnswered hold this exchange alone.
        // An empty reply stands for a device that stays silent.
        sink.clear();
        m_reply = reply;
        m_replyMs = ms;
    }
    // Sends the document; the device answers as replyTo said.
    QStringList sendAnswered(const QString &xml, qint32 &result)
    {
        const qsizetype before = sink.sent.size();
        std::function<void()> watch;
        // Polls at 10 ms steps until the command count has risen above its value at entry, then
        // schedules the reply and stops polling. One call therefore yields one reply: a second
        // command handed down during the same call stays unanswered.
        watch = [this, before, &watch] {
            if (sink.sent.size() > before && !m_reply.isEmpty()) {
                const QString reply = m_reply;
                at(m_replyMs, [this, reply] { driver->Received(reply); });
                return;
            }
            at(10, watch);
        };
        if (!m_reply.isEmpty())
            at(10, watch);
        driver->Send(xml, result);
        return sink.sent;
    }
    // Compares the whole text, so a line that merely contains it does not count.
    qsizetype shownCount(const QString &text) const
    {
        qsizetype n = 0;
        for (const MonLine &m : sink.mon)
            n += m.value.toString() == text ? 1 : 0;
        return n;
    }

private:
    std::vector<std::unique_ptr<Timer>> m_timers;
    QString m_reply;
    int m_replyMs = 50;
};

TEST_F(HczTest, ALampDocumentBecomesRoomAndLampCommand)
{
    struct Case
    {
        const char *action;
        const char *command; // nullptr: nothing is sent
    };
    // The command is the room in four places, filled up with F on the right, then the lamp digit:
    // 7 gives 7FFF, and 12345 is cut to its first four, 1234. Blanks around the room and the star
    // before the status are dropped. Status 1 gives lamp digit 1, while 0 and 2 give 0; an empty
    // or absent status sends nothing.
    const Case cases[] = {
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", "101F1"},
        {R"(<RoomEquipment RoomNum="12345" MessageLightstatus="0"/>)", "12340"},
        {R"(<RoomEquipment RoomNum=" 7 " MessageLightstatus="*1"/>)", "7FFF1"},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="2"/>)", "101F0"},
        {R"(<RoomEquipment RoomNum="" MessageLightstatus="1"/>)", "FFFF1"},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus=""/>)", nullptr},
        {R"(<RoomEquipment RoomNum="101"/>)", nullptr},
    };
    for (const Case &c : cases) {
        replyTo(QStringLiteral("0"));
        qint32 result = 0;
        const QStringList expected = c.command ? QStringList{QString::fromUtf8(c.command)} : QStringList();
        EXPECT_EQ(sendAnswered(OutDoc(c.action), result), expected) << c.action;
        // The result stays 0 for the documents that send nothing too: having nothing to send is no
        // failure to deliver.
        EXPECT_EQ(result, 0) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
        EXPECT_EQ(hcz().sendState(), CommandReplyCycle::Idle);
    }
    // Other documents produce nothing.
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="101"/>)")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(HczTest, EveryReplyEndsTheWaitAndErrorRepliesAreShown)
{
    struct Case
    {
        const char *reply;
        const char *text; // nullptr: no line
    };
    // Replies 0, 1 and 3 end the wait without a message. 29 shows the text of 2, so the first
    // digit picks it.
    const Case cases[] = {
        {"0", nullptr},
        {"1", nullptr},
        {"2", "unlogical room number"},
        {"3", nullptr},
        {"4", "unlogical command"},
        {"5", "unknown command"},
        {"6", "lamp/LED/loop is defect"},
        {"29", "unlogical room number"},
    };
    for (const Case &c : cases) {
        replyTo(QString::fromLatin1(c.reply));
        qint32 result = 0;
        const qint64 start = loop.monotonicMs();
        EXPECT_EQ(sendAnswered(Lamp101On, result).size(), 1) << c.reply << ": sent once";
        // Less than the 25 s time-out shows that the reply ended the wait and not the clock.
        EXPECT_LT(loop.monotonicMs() - start, 25000) << c.reply;
        EXPECT_EQ(result, 0) << c.reply;
        bool shown = false;
        for (const MonLine &m : sink.mon)
            shown |= m.type == MonMessLvl2 && m.value.toString().startsWith(QLatin1String("Error notification: "));
        // Checked in both directions: a reply without a text must show no line with this prefix.
        EXPECT_EQ(shown, c.text != nullptr) << c.reply;
        if (c.text) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Error notification: ") + QLatin1String(c.text)));
        }
    }
}

TEST_F(HczTest, AnUnansweredCommandGoesOutTwiceAReplyTimeOutApartThenIsKeptAndTheLinkEnds)
{
    const qint64 start = loop.monotonicMs();
    std::vector<qint64> handed;
    qint32 result = 0;
    sink.clear();
    // Watch the times the command is handed down.
    std::function<void()> watch;
    qsizetype seen = 0;
    // Notes the clock whenever the list of commands has grown and re-arms itself, since both
    // sendings have to be seen. Polling makes a noted time late by up to about 10 ms, which the
    // 200 ms tolerance below absorbs.
    watch = [&] {
        if (sink.sent.size() > seen) {
            seen = sink.sent.size();
            handed.push_back(loop.monotonicMs() - start);
        }
        at(10, watch);
    };
    at(1, watch);
    driver->Send(Lamp101On, result);
    EXPECT_EQ(sink.sent, (QStringList{QStringLiteral("101F1"), QStringLiteral("101F1")}));
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_NEAR(double(handed[1] - handed[0]), 25000.0, 200.0);
    // The flag reports the unanswered command and does not depend on the keeping: the test with
    // "N" sees it set although no record is stored.
    EXPECT_TRUE(HasParseRecFlag(result));
    QString kept;
    ASSERT_TRUE(GetLinkParseRec(QStringLiteral("QOR1"), kept));
    // What is kept is the document with its attributes and not the command 101F1, so a later link
    // start has to convert it again.
    EXPECT_TRUE(kept.contains(QStringLiteral("RoomNum=\"101\"")));
    ASSERT_FALSE(sink.received.isEmpty());
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkEnd")));
    // Each of the two sendings ran out its reply time-out.
    EXPECT_EQ(shownCount(QStringLiteral("Timeout - State: Waiting -> Closing")), 2);
    EXPECT_EQ(hcz().sendState(), CommandReplyCycle::Idle);
}

TEST_F(HczTest, WithoutKeepingAnUnansweredCommandIsDroppedAndTheLinkStaysUp)
{
    // Both sendings still take place with "N"; the setting decides what happens after the second
    // time-out, not how often the command is tried.
    setParse(QStringLiteral("ReInit_On_LnkErr"), QStringLiteral("N"));
    reinit();
    host.linkState = LinkAlive;
    qint32 result = 0;
    driver->Send(Lamp101On, result);
    EXPECT_EQ(sink.sent.size(), 2);
    EXPECT_TRUE(HasParseRecFlag(result));
    EXPECT_FALSE(HasLinkParseRec(QStringLiteral("QOR1")));
    EXPECT_TRUE(sink.received.isEmpty()) << "no LinkEnd";
}

TEST_F(HczTest, AKeptCommandIsNotReplacedByALaterOne)
{
    qint32 result = 0;
    driver->Send(Lamp101On, result);
    ASSERT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    result = 0;
    // This command goes unanswered as well, but the record for room 101 is already there and
    // stays.
    driver->Send(OutDoc(R"(<RoomEquipment RoomNum="202" MessageLightstatus="0"/>)"), result);
    QString kept;
    ASSERT_TRUE(GetLinkParseRec(QStringLiteral("QOR1"), kept));
    EXPECT_TRUE(kept.contains(QStringLiteral("RoomNum=\"101\"")));
    // A result word already marked for keeping sends nothing more.
    sink.clear();
    result = SendKeepParseRec;
    // Callers that reuse a result word therefore have to set it back to 0 first, as the second
    // Send above does.
    driver->Send(Lamp101On, result);
    EXPECT_TRUE(sink.sent.isEmpty());
}

TEST_F(HczTest, ACommandArrivingWhileOneWaitsIsHeldUntilTheFirstEnds)
{
    replyTo(QStringLiteral("0"), 3000);
    qint32 second = 0;
    std::vector<QString> order;
    // Fires while the first Send is still waiting, so the second Send runs nested inside the loop
    // of the first. The outer call can return only after the nested one has, which is why both
    // entries of order are present when they are checked.
    at(1000, [&] {
        order.push_back(QStringLiteral("second in"));
        driver->Send(OutDoc(R"(<RoomEquipment RoomNum="202" MessageLightstatus="0"/>)"), second);
        order.push_back(QStringLiteral("second done"));
    });
    qint32 result = 0;
    sendAnswered(Lamp101On, result);
    // The device answers only the first command, after 3 s: the second
    // command, offered meanwhile, went down only after that reply.
    ASSERT_GE(sink.sent.size(), 2);
    EXPECT_EQ(sink.sent[0], QStringLiteral("101F1"));
    EXPECT_EQ(sink.sent[1], QStringLiteral("202F0"));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("second in"), QStringLiteral("second done")}));
    EXPECT_TRUE(HasParseRecFlag(second)) << "the second command got no reply";
    EXPECT_FALSE(HasParseRecFlag(result)) << "the first one did";
}

struct StartCase
{
    const char *name;
    const char *reInit;
    bool deviceAnswers;
    // -1 stands for an open number of repeated offers, of which at least four sendings are
    // demanded.
    int handedDown;     // commands handed down during the link start
    bool linkAlive;     // LinkAlive raised
    bool stillKept;     // the command is still kept afterwards
    qint32 reInitOnExp; // ProtReInitOnExpEnq of the object
};

class HczLinkStart : public HczTest, public ::testing::WithParamInterface<StartCase>
{};

TEST_P(HczLinkStart, TheKeptCommandIsOfferedAsItsSettingSays)
{
    const StartCase &c = GetParam();
    setParse(QStringLiteral("ReInit_On_LnkErr"), QString::fromLatin1(c.reInit));
    reinit();
    SaveLinkParseRec(QStringLiteral("QOR1"), Lamp101On);
    ASSERT_TRUE(HasLinkParseRec(QStringLiteral("QOR1")));
    host.reInitOnExpEnq = c.reInitOnExp;
    host.linkState = LinkStartReq;
    if (c.deviceAnswers)
        replyTo(QStringLiteral("0"));
    // With "Y" and a silent device, the start repeats until a restart is
    // asked for.
    at(200000, [] { SetStartStopReqHook([] { return StartStopReqRestart; }); });
    qint32 result = 0;
    // Cleared after reinit() so that the names below begin with this link start.
    sink.clear();
    if (c.deviceAnswers)
        sendAnswered(QStringLiteral("<LinkStart/>"), result);
    else
        driver->Send(QStringLiteral("<LinkStart/>"), result);
    QStringList names = raisedNames();
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("RoomEquipmentSchema_O"),
                                           QStringLiteral("DataResyncSchema_I")}));
    if (c.handedDown >= 0)
        EXPECT_EQ(sink.sent.size(), c.handedDown);
    else
        EXPECT_GE(sink.sent.size(), 4) << "offered again and again";
    EXPECT_EQ(names.contains(QStringLiteral("LinkAlive")), c.linkAlive);
    EXPECT_FALSE(names.contains(QStringLiteral("LinkEnd"))) << "a starting link is not ended again";
    EXPECT_EQ(HasLinkParseRec(QStringLiteral("QOR1")), c.stillKept);
    EXPECT_TRUE(ActionText(sink.received[0]).contains(QStringLiteral(R"(InterfaceFamily="MS")")));
}

// One offer to a silent device is two commands, hence the 2 in the third and fourth cases. They
// part afterwards: reInitOnExp 2 leaves the link down with the record kept, while "X" drops the
// record and lets the link come alive. The last argument builds the test names, which GoogleTest
// wants unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, HczLinkStart,
    ::testing::Values(StartCase{"KeptAndAnswered", "Y", true, 1, true, false, 0},
                      StartCase{"KeptUntilARestart", "Y", false, -1, false, true, 0},
                      StartCase{"KeptButReInitTwoStops", "Y", false, 2, false, true, 2},
                      StartCase{"OneOfferOnly", "X", false, 2, true, false, 0},
                      StartCase{"NotKeptAtAll", "N", false, 0, true, false, 0}),
    [](const ::testing::TestParamInfo<StartCase> &info) { return std::string(info.param.name); });

TEST_F(HczTest, AReplyTimeOutAboveItsLimitFailsInit)
{
    setOption(QStringLiteral("_CommandTimeout"), QStringLiteral("32768"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("ParseHCZClass/Init/")));
    EXPECT_EQ(sink.errors.back().msgBox, 50);
    // 32767, the largest signed 16-bit number, is the last value accepted. Init can be called
    // again on the same driver after it has failed.
    setOption(QStringLiteral("_CommandTimeout"), QStringLiteral("32767"));
    sink.clear();
    EXPECT_TRUE(driver->Init(col));
}

} // namespace
