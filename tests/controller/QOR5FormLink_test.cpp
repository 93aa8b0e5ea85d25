// The link controller's link state under the main window's ceiling: start,
// alive and end on both sides, refusals beyond the ceiling, and the queue
// clean-up of a falling link.
#include "ControllerRig.h"

#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Drives the link through its two values: LinkAllow, the ceiling set from outside, and LinkState,
// which follows it as records arrive from the peer. A normal rise goes CommOn, Start, Alive, and
// each step needs the state before it to be reached. Device objects (QOR1) and PMS objects (PMS1)
// differ in who speaks first and in the LinkDescription that a PMS link sends before LinkAlive.
// The tests play the peer through driver().Received and the line through transport(), then read
// what was sent, handed to the PMS side or reported. Time is that of the fixture's loop, so a
// reply meant to arrive during a blocking call must be scheduled with after() beforehand.
class LinkTest : public ControllerTest
{
};

TEST_F(LinkTest, ADeviceLinkStartsBecomesAliveAndEnds)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    EXPECT_EQ(form->LinkState(), LinkCommOn);

    form->SetLinkAllow(LinkStart);
    // The device has not answered yet, so the state stops at the request form, StartReq, although
    // the ceiling is already Start.
    EXPECT_EQ(form->LinkState(), LinkStartReq);
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkStart"});

    // The device's LinkAlive while the PMS link is not up yet hands the
    // device's description to the PMS side.
    driver().Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
    // The device reports itself alive, but the state rises just to Start, because the ceiling is
    // still there.
    EXPECT_EQ(form->LinkState(), LinkStart);
    ASSERT_EQ(host.toPms.size(), 1u);
    EXPECT_EQ(ElementOf(host.toPms[0].xml), u"LinkDescription");

    // The device's LinkAlive has already come, so raising the ceiling sends the object's own
    // LinkAlive and reaches Alive without a further record.
    form->SetLinkAllow(LinkAlive);
    EXPECT_EQ(form->LinkState(), LinkAlive);
    EXPECT_EQ(sentNames().back(), u"LinkAlive");

    // Ending: LinkEnd goes out, the device's LinkEnd ends the link.
    driver().replies[QStringLiteral("LinkEnd")] = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120001\"/>");
    form->SetLinkAllow(LinkEnd);
    EXPECT_EQ(form->LinkState(), LinkEnd);
    EXPECT_EQ(sentNames().back(), u"LinkEnd");
    // The host was told of the four settled states. StartReq, which the link passed through above,
    // is not among them.
    EXPECT_EQ(host.linkStates, (std::vector<qint32>{LinkCommOn, LinkStart, LinkAlive, LinkEnd}));
    EXPECT_TRUE(errors.empty());

    form->SetLinkAllow(LinkCommOff);
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    EXPECT_EQ(transport().allowed.back(), CommOff);
}

TEST_F(LinkTest, APmsLinkSendsItsDescriptionThenLinkAlive)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    form->SetLinkAllow(LinkCommOn);
    // The PMS answers the start with its LinkStart within the reply time.
    after(500, [this] { driver().Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>")); });
    // This call runs the loop while it waits for the PMS, so the answer scheduled for 500 ms
    // arrives inside it and the state is already Start on return.
    form->SetLinkAllow(LinkStart);
    EXPECT_EQ(form->LinkState(), LinkStart);
    EXPECT_TRUE(driver().sent.empty()) << "no LinkEnd when the peer started in time";

    form->SetLinkAllow(LinkAlive);
    // The order counts: the description goes out before LinkAlive. The state then stays at
    // AliveReq until the PMS sends its own LinkAlive.
    EXPECT_EQ(sentNames(), (std::vector<QString>{"LinkDescription", "LinkAlive"}));
    EXPECT_TRUE(form->LinkDescrSent());
    EXPECT_EQ(form->LinkState(), LinkAliveReq);
    driver().Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120001\"/>"));
    EXPECT_EQ(form->LinkState(), LinkAlive);
}

TEST_F(LinkTest, APmsLinkWithoutADeviceDescriptionWaitsAtStartAndSaysSo)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    // The driver exists after make(), so its flag can be set no earlier than here.
    driver().hasDescription = false;
    form->SetLinkAllow(LinkCommOn);
    after(500, [this] { driver().Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>")); });
    form->SetLinkAllow(LinkStart);
    ASSERT_EQ(form->LinkState(), LinkStart);

    form->SetLinkAllow(LinkAlive);
    // The text after << is evaluated when the check fails, which is when sent has an entry;
    // calling front() on an empty list would be undefined.
    EXPECT_TRUE(driver().sent.empty()) << sentNames().front().toStdString();
    EXPECT_EQ(form->LinkState(), LinkStart);
    EXPECT_FALSE(form->LinkDescrSent());
    EXPECT_TRUE(errors.empty()) << errors[0].descr.toStdString();
    EXPECT_TRUE(hasMonText(
        QStringLiteral("LinkState=\"Start\": waiting for the LinkDescription of the QOR objects before LinkAlive")));
}

TEST_F(LinkTest, APmsLinkWithoutAnswerToItsStartIsEnded)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    form->SetLinkAllow(LinkCommOn);
    const qint64 before = loop.monotonicMs();
    form->SetLinkAllow(LinkStart);
    // With no answer scheduled, the call blocks for the whole reply time before it gives up and
    // sends LinkEnd. The state nevertheless stays at StartReq.
    EXPECT_GE(loop.monotonicMs() - before, 2000) << "waits the framing's reply time";
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkEnd"});
    EXPECT_EQ(form->LinkState(), LinkStartReq);
}

TEST_F(LinkTest, StatesAboveTheCeilingAreRefused)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    // ChangeLinkState sets the state directly but is bound by the ceiling: Alive over a ceiling of
    // CommOn is reported and leaves the state as it was.
    form->ChangeLinkState(LinkAlive);
    EXPECT_EQ(form->LinkState(), LinkCommOn);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Parse_LinkState);
    EXPECT_EQ(errors[0].descr, u"Insufficient LinkAllow=\"CommOn\" for LinkState=\"Alive\"");
    EXPECT_EQ(errors[0].action, u"ChangeLinkState impossible");

    form->SetLinkAllow(LinkStart);
    ASSERT_EQ(form->LinkState(), LinkStartReq);
    errors.clear();
    // The opposite check: the ceiling cannot go to Alive while the state is still StartReq,
    // because Start has not been reached. The refusal puts the ceiling back to Start and does not
    // leave it at the value asked for.
    form->SetLinkAllow(LinkAlive);
    EXPECT_EQ(form->LinkAllow(), LinkStart) << "the old ceiling comes back";
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].descr, u"Insufficient LinkState=\"StartReq\" for LinkAllow=\"Alive\"");
    EXPECT_EQ(errors[0].action, u"LinkAllow impossible");
    EXPECT_EQ(errors[0].source, u"QOR5Form/LinkAllow/Qor5Project");
}

TEST_F(LinkTest, TheCurrentValueChangesNothing)
{
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    // Empties what the first rise recorded, so anything found below comes from the two repeated
    // calls.
    mon.clear();
    host.linkStates.clear();
    form->SetLinkAllow(LinkCommOn);
    form->ChangeLinkState(LinkCommOn);
    EXPECT_TRUE(mon.empty());
    EXPECT_TRUE(host.linkStates.empty());
    // Ceilings that are only stored.
    for (qint32 allow : {LinkProtFail, LinkEndReq, LinkStartReq, LinkAliveReq}) {
        // These values change the ceiling alone. Even LinkProtFail and LinkEndReq do not bring the
        // link down from CommOn.
        form->SetLinkAllow(allow);
        EXPECT_EQ(form->LinkAllow(), allow);
        EXPECT_EQ(form->LinkState(), LinkCommOn);
    }
}

TEST_F(LinkTest, AnAsynchronousObjectNeedsNoConnectionForCommOn)
{
    struct Case
    {
        const char *required;
        std::vector<qint16> allowed;
        qint32 link;
    };
    // The transport is set to CommAsyn before the rise. The required object asks it for CommSync,
    // the asynchronous one asks for nothing, and both reach CommOn.
    const Case cases[] = {{"ASYNC", {}, LinkCommOn}, {"Y", {CommSync}, LinkCommOn}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.required);
        ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"QOR1", "Required", c.required}})));
        transport().state = CommAsyn;
        form->SetLinkAllow(LinkCommOn);
        EXPECT_EQ(transport().allowed, c.allowed);
        EXPECT_EQ(form->LinkState(), c.link);
    }
}

TEST_F(LinkTest, AFallingLinkClearsItsLinkRecordsAndAnswersItsWaitingRequests)
{
    ASSERT_TRUE(make());
    bringAlive();
    host.toPms.clear();
    errors.clear();
    // Queued but not yet sent when the transport goes.
    form->Send(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120002\"/>"), 0);
    // No time passes between the three sends and the fall of the transport, so all of them are
    // still queued. That is why the errors below speak of a send time-out and not of a request
    // time-out.
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"), 0);
    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" KeyType=\"1\" WSNum=\"3\"/>"), 0);
    transport().setState(CommOff);
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    bool cleared = false;
    for (const MonLine &m : mon)
        cleared |= m.value.toString().startsWith(u"Clear record from moSendQ: <LinkAlive");
    // The link record is dropped with a monitor line, as it has no meaning for the next
    // connection. The other two go through the time-out; the key request's reference also carries
    // its workstation number, KeyRequest|WSNum3.
    EXPECT_TRUE(cleared);
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Send timeout expired for WakeupSet")));
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Send timeout expired for KeyRequest|WSNum3")));
    Variant obj, ref;
    qint32 state = 7;
    EXPECT_EQ(form->SendQueue()->GetQueue(obj, ref, state, 7), 0);
    // Gives a record that might still be queued another second in which it could go out.
    loop.pump(1000);
    EXPECT_TRUE(driver().sent.size() <= 3u);
}

TEST_F(LinkTest, ARequestWaitingForItsAnswerIsAnsweredWhenTheLinkFalls)
{
    ASSERT_TRUE(make());
    bringAlive();
    host.toPms.clear();
    form->Send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" KeyType=\"1\" WSNum=\"4\"/>"), 0);
    // Lets the request leave the queue, so it is now waiting for its answer and has to end with
    // the request time-out.
    loop.pump(100);
    const qint64 before = loop.monotonicMs();
    form->ChangeLinkState(LinkCommOff);

    // Handed to the time-out at once, not after its 30 seconds.
    EXPECT_LT(loop.monotonicMs() - before, 5000);
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Request timeout expired for KeyRequest|WSNum4")));
    // The PMS side must get exactly one answer, marked NR, so that its request does not stay open
    // after the link has gone.
    ASSERT_EQ(host.toPms.size(), 1u);
    EXPECT_EQ(AttrOf(host.toPms[0].xml, QStringLiteral("AnswerStat")), u"NR");
    EXPECT_EQ(form->LinkState(), LinkCommOff);
}

TEST_F(LinkTest, TheDescriptionForThePmsSideCarriesTheObjectsRequestBits)
{
    extraCol.push_back({QStringLiteral("PmsNum"), Variant(2)});
    ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"CSB", "EFT_RequestTimeout", "80%"}})));
    driver().desc.LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\" RequestType=\"4\" "
                                         "Cryptogram=\"secret\"/>"));
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    driver().Received(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(host.toPms.size(), 1u);
    const QString desc = host.toPms[0].xml;
    EXPECT_EQ(ElementOf(desc), u"LinkDescription");
    // The driver's description holds a Cryptogram, and this attribute must not be passed on to the
    // PMS side.
    EXPECT_FALSE(desc.contains(u"Cryptogram"));
    // 4 of the driver, 2 for the payment percentage, 64 for two PMS objects,
    // 1 for postings with a payment method.
    EXPECT_EQ(AttrOf(desc, QStringLiteral("RequestType")), u"71");
}

TEST_F(LinkTest, TheRequestBitsFollowTheTimeOutSettingsAndTheNumberOfPms)
{
    struct Case
    {
        const char *what;
        int pmsNum;
        const char *eft; // nullptr: the setting is not there
        const char *dls;
        // The bits the driver's own description brings, before the object's settings are applied.
        int driverBits;
        const char *bits;
    };
    // Bit 2 stands for a payment percentage and bit 128 for a door-lock percentage. A setting that
    // is present decides its bit both ways: 130 is 128 + 2, and two settings in whole seconds
    // clear it to 0. A missing setting leaves the driver's bit alone. Two PMS objects add 64 + 1 =
    // 65.
    const Case cases[] = {
        {"payment percentage", 1, "40%", "30", 0, "2"},
        {"percentage sign first", 1, "%40", "30", 2, "0"},
        {"whole seconds clear the bit", 1, "40", "30", 130, "0"},
        {"door-lock percentage", 1, "40", "50%", 0, "128"},
        {"without the settings the driver's bits stay", 1, nullptr, nullptr, 130, "130"},
        {"one PMS leaves 64 and 1 as the driver set them", 1, nullptr, nullptr, 65, "65"},
        {"two PMS", 2, nullptr, nullptr, 0, "65"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QString conf = ObjectConf();
        // Takes both time-outs out of the default configuration so that the nullptr rows really
        // lack them. The text must match ObjectConf exactly, including the order of the
        // attributes; otherwise replace does nothing and gives no sign of it.
        conf.replace(QStringLiteral(" DLS_RequestTimeout=\"30\" EFT_RequestTimeout=\"20\""), QString());
        if (c.eft)
            conf = WithAttrs(conf, {{QStringLiteral("CSB"), QStringLiteral("EFT_RequestTimeout"), QString::fromLatin1(c.eft)}});
        if (c.dls)
            conf = WithAttrs(conf, {{QStringLiteral("CSB"), QStringLiteral("DLS_RequestTimeout"), QString::fromLatin1(c.dls)}});
        // Assigned and not appended, so that the count of an earlier row does not remain in the
        // collection.
        extraCol = {{QStringLiteral("PmsNum"), Variant(c.pmsNum)}};
        ASSERT_TRUE(make(QStringLiteral("QOR1"), conf));
        driver().desc.LoadXml(QStringLiteral("<LinkDescription RequestType=\"%1\"/>").arg(c.driverBits));
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        ASSERT_TRUE(form->BuildLinkDescription(doc));
        EXPECT_EQ(AttrOf(doc.Xml(false), QStringLiteral("RequestType")), QString::fromLatin1(c.bits));
    }
}

// A device object's merged-list size is three per PMS object, 16-bit: a
// count whose triple does not fit fails Init with the overflow.
TEST_F(LinkTest, APmsCountWhoseTripleLeavesSixteenBitsFailsInit)
{
    // The limits are those of a signed 16-bit number: 3 × 10922 = 32766 fits and 3 × 10923 = 32769
    // does not, and likewise below zero. The last count gives 2147483649, which is beyond 32 bits
    // too; cut to 16 bits it would be 1 and look valid, so the product must be checked before it
    // is narrowed.
    const struct
    {
        qint32 pmsNum;
        bool overflow;
    } cases[] = {{10922, false}, {10923, true}, {-10922, false}, {-10923, true}, {715827883, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pmsNum);
        extraCol = {{QStringLiteral("PmsNum"), Variant(c.pmsNum)}};
        try {
            EXPECT_TRUE(make(QStringLiteral("QOR1")));
            // Reached when Init did not raise, so a missing overflow error fails here, and an
            // unexpected one fails in the handler.
            EXPECT_FALSE(c.overflow);
        } catch (const RaisedError &e) {
            EXPECT_TRUE(c.overflow);
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description(), QStringLiteral("Overflow"));
        }
    }
}

TEST_F(LinkTest, ADriverWithoutDescriptionCannotBuildOne)
{
    ASSERT_TRUE(make());
    driver().hasDescription = false;
    errors.clear();
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    // The failure comes back as false with one reported error; it is not raised to the caller.
    EXPECT_FALSE(form->BuildLinkDescription(doc));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].source.startsWith(QStringLiteral("QOR5Form/BuildLinkDescription/")));
    EXPECT_EQ(errors[0].action, u"Can't build LinkDescription");
}

TEST_F(LinkTest, AWaitForAStateOrAQueueLastsAtMostTenSeconds)
{
    ASSERT_TRUE(make());
    const qint64 start = loop.monotonicMs();
    // A wait of 30 is asked for and cut to ten seconds. The time can be compared exactly because
    // the loop's clock is virtual.
    EXPECT_FALSE(form->WaitForLinkState(30, {LinkStart}));
    EXPECT_EQ(loop.monotonicMs() - start, 10000);

    // A state reached while waiting ends the wait.
    after(300, [this] { form->SetLinkAllow(LinkCommOn); });
    const qint64 again = loop.monotonicMs();
    // One state of the list is enough. CommOn arrives after 300 ms, and the bound of 400 leaves a
    // little room for the waiting loop's own step.
    EXPECT_TRUE(form->WaitForLinkState(5, {LinkEnd, LinkCommOn}));
    EXPECT_LT(loop.monotonicMs() - again, 400);

    // The link stands at CommOn, where this record stays queued, so the wait for the queue runs
    // into the same ten-second limit.
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"), 0);
    const qint64 queued = loop.monotonicMs();
    EXPECT_FALSE(form->WaitForQueue(30, *form->SendQueue(), 5, 1));
    EXPECT_EQ(loop.monotonicMs() - queued, 10000);
}

TEST_F(LinkTest, TheFallenLinkSendsItsDescriptionAgainAtTheNextRise)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    bringAlive();
    ASSERT_TRUE(form->LinkDescrSent());
    transport().setState(CommOff);
    // The fall has to reset this flag, since the next connection needs the description anew.
    EXPECT_FALSE(form->LinkDescrSent());
    // Removes the records of the first rise, so the final comparison sees the second one alone.
    driver().sent.clear();
    after(500, [this] { driver().Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>")); });
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    form->SetLinkAllow(LinkAlive);
    EXPECT_EQ(sentNames(), (std::vector<QString>{"LinkDescription", "LinkAlive"}));
}

} // namespace
