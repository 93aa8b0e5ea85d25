// The link controller's receive road: link records answered, stop requests
// of a PMS, device records held while the PMS link comes up, and routing to
// the other side.
#include "ControllerRig.h"

#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace qor;
using namespace qortest;

namespace {

class ReceiveTest : public ControllerTest
{
};

TEST_F(ReceiveTest, ALinkEndOfThePmsCanStopOrRestartTheProgramButNeverForced)
{
    // The hard bit (8) does not force the stop: it still waits for the
    // records being sent. The bits are those of the nearest whole number,
    // halves to the even one: 1.5 and 2.5 are both 2, a restart.
    const std::pair<const char *, qint32> cases[]
        = {{"10", 29}, {"2", 29}, {"9", 27}, {"1", 27}, {"3", 29}, {"1.5", 29}, {"2.5", 29}};
    for (const auto &[requestType, stop] : cases) {
        SCOPED_TRACE(requestType);
        // The host keeps its request from one case to the next, so it is cleared or the next case
        // would start with the last one's bits.
        host.SetStartStopReq(0);
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        // The ceiling stays at CommOn, so the link never gets as far as its start: a PMS can ask
        // for the stop before any link sequence has run.
        form->SetLinkAllow(LinkCommOn);
        driver().Received(QStringLiteral("<LinkEnd RequestType=\"%1\"/>").arg(QString::fromLatin1(requestType)));
        // Bit 1 gives 27 and bit 2 gives 29. With both set, as in 3, the restart wins. 9 and 10
        // are 1 and 2 with the hard bit added and end at the same values as without it.
        EXPECT_EQ(host.StartStopReq(), stop);
        EXPECT_FALSE(host.StartStopReq() & StopForced);
        EXPECT_EQ(form->LinkState(), LinkCommOn) << "no link state changes";
        // Unlike a device's LinkEnd, this one is not answered with a LinkEnd.
        EXPECT_TRUE(driver().sent.empty());
        EXPECT_TRUE(std::any_of(mon.begin(), mon.end(), [](const MonLine &m) {
            return m.value.toString().contains(QStringLiteral("from PMS1"));
        })) << "the sender is logged";
    }
}

TEST_F(ReceiveTest, ADeviceCannotStopTheProgramWithItsLinkEnd)
{
    // The same bits that stop or restart the program when a PMS sends them, with and without the
    // hard bit.
    for (int requestType : {1, 2, 9, 10}) {
        SCOPED_TRACE(requestType);
        host.SetStartStopReq(0);
        ASSERT_TRUE(make());
        bringAlive();
        driver().sent.clear();
        // Leaves just the errors of the record below, so that exactly one can be expected.
        errors.clear();
        driver().Received(QStringLiteral("<LinkEnd RequestType=\"%1\"/>").arg(requestType));
        EXPECT_EQ(host.StartStopReq(), 0);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].number, Parse_InvAttrValue);
        EXPECT_TRUE(errors[0].descr.contains(QStringLiteral("from QOR1"))) << errors[0].descr.toStdString();
        // Its link ends as for any other LinkEnd.
        EXPECT_EQ(sentNames(), std::vector<QString>{"LinkEnd"});
        EXPECT_EQ(form->LinkState(), LinkEnd);
    }
}

TEST_F(ReceiveTest, AnOrdinaryLinkEndIsAnsweredAndEndsTheLink)
{
    // A request type beyond 32 bits asks for no stop or restart either.
    for (const char *requestType : {"", "4", "8", "0.5", "1e10"}) {
        SCOPED_TRACE(requestType);
        host.SetStartStopReq(0);
        ASSERT_TRUE(make());
        bringAlive();
        driver().sent.clear();
        driver().Received(QStringLiteral("<LinkEnd RequestType=\"%1\"/>").arg(QString::fromLatin1(requestType)));
        EXPECT_EQ(host.StartStopReq(), 0);
        EXPECT_EQ(sentNames(), std::vector<QString>{"LinkEnd"});
        EXPECT_EQ(form->LinkState(), LinkEnd);
    }
}

TEST_F(ReceiveTest, LinkStartsAreAnsweredByState)
{
    // Device side below Start: LinkStart back; alive: LinkAlive back.
    ASSERT_TRUE(make());
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    // Raising the ceiling to Start made the controller ask for the link start itself. That is
    // dropped here, so the LinkStart found below is the answer to the device's.
    driver().sent.clear();
    driver().Received(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkStart"});

    ASSERT_TRUE(make());
    bringAlive();
    driver().sent.clear();
    driver().Received(QStringLiteral("<LinkStart/>"));
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkAlive"});
    // The repeated LinkStart is answered without taking the running link down.
    EXPECT_EQ(form->LinkState(), LinkAlive);

    // Beyond the ceiling it is refused.
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    form->SetLinkAllow(LinkCommOn);
    // The ceiling End lies below Start, so the LinkStart asks for more than is allowed. The error
    // names the ceiling and the state reached, both End here.
    form->SetLinkAllow(LinkEnd);
    errors.clear();
    driver().Received(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Parse_LinkState);
    EXPECT_EQ(errors[0].source, u"QOR5Form/Received");
    EXPECT_EQ(errors[0].descr, u"Insufficient state LinkAllow=\"End\"/LinkState=\"End\" for \"LinkStart\"");
    EXPECT_EQ(errors[0].action, u"Processing impossible");
}

TEST_F(ReceiveTest, ADeviceLinkAliveWithoutDescriptionIsAnsweredWithLinkEnd)
{
    ASSERT_TRUE(make());
    // Set before the link is raised. The driver then has no description to offer when the device
    // reports alive, and the controller ends the link instead of going on; nothing is passed to
    // the PMS side either.
    driver().hasDescription = false;
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    driver().sent.clear();
    driver().Received(QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkEnd"});
    EXPECT_TRUE(host.toPms.empty());
}

TEST_F(ReceiveTest, RecordsOfTheOtherKindsGoToTheMainWindowForRouting)
{
    ASSERT_TRUE(make());
    bringAlive();
    host.toPms.clear();
    struct Case
    {
        // The destination the host's routing gives back, and below it the destinations the record
        // must then be handed over with. An empty one still means one delivery, of a text with a
        // bar only the part before it counts (2|7 goes to 2), and an array gives one delivery for
        // each entry, in its order.
        Variant dest;
        std::vector<QString> delivered;
    };
    const std::vector<Case> cases = {
        {Variant(QString()), {""}},
        {Variant(QStringLiteral("2|7")), {"2"}},
        {Variant::array({Variant(QStringLiteral("PMS1")), Variant(QStringLiteral("PMS2"))}), {"PMS1", "PMS2"}},
    };
    for (const Case &c : cases) {
        host.toPms.clear();
        host.routeDest = c.dest;
        driver().Received(QStringLiteral("<PostSimple RoomNum=\"101\"/>"));
        std::vector<QString> got;
        for (const RecordingHost::Routed &r : host.toPms) {
            EXPECT_EQ(ElementOf(r.xml), u"PostSimple");
            got.push_back(r.dest.toString());
        }
        EXPECT_EQ(got, c.delivered);
    }

    // The PMS side hands its records to the device side.
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    bringAlive();
    host.routeDest = Variant(QStringLiteral("QOR1"));
    // A text the routing gives back along with the destination; it has to turn up as a monitor
    // line.
    host.routeMonText = QStringLiteral("routed by room");
    driver().Received(QStringLiteral("<GuestIn RoomNum=\"101\"/>"));
    ASSERT_EQ(host.toDevice.size(), 1u);
    EXPECT_EQ(host.toDevice[0].dest.toString(), u"QOR1");
    EXPECT_TRUE(hasMonText(QStringLiteral("routed by room")));
}

TEST_F(ReceiveTest, APmsRequestThatMustNotBeProcessedIsDenied)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    bringAlive();
    driver().sent.clear();
    // Not the name of an object but the routing's word for a record that must go nowhere. A
    // request still gets an answer, made by the controller, so that the sender does not wait in
    // vain.
    host.routeDest = Variant(QStringLiteral("NoProcess"));
    driver().Received(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" KeyType=\"1\" WSNum=\"5\"/>"));
    EXPECT_TRUE(host.toDevice.empty());
    EXPECT_TRUE(hasMonText(QStringLiteral("Unsuccessful Reply \"KeyAnswer\" will be generated by Qor5!")));
    // The monitor line is there as soon as Received() returns, but the answer itself goes out
    // through the event loop and needs the pump.
    loop.pump(100);
    ASSERT_EQ(sentNames(), std::vector<QString>{"KeyAnswer"});
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("AnswerStat")), u"DN");
    // Copied from the request, so that the answer can be matched to the station that asked.
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("WSNum")), u"5");

    // A notice gets no answer.
    driver().sent.clear();
    // The destination is still NoProcess here; what differs is the kind of record. The pump gives
    // a wrongly made answer the time to appear.
    driver().Received(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"));
    loop.pump(100);
    EXPECT_TRUE(driver().sent.empty());
}

TEST_F(ReceiveTest, ALinkDescriptionWhileAliveIsTakenAndTheLinkAsksAgain)
{
    ASSERT_TRUE(make());
    bringAlive();
    driver().Received(QStringLiteral("<LinkDescription InterfaceFamily=\"PM\"/>"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].action, u"Problem will be fixed by QOR5");
    // The new description puts the alive link back to asking for its LinkAlive, as what was agreed
    // under the old one no longer holds.
    EXPECT_EQ(form->LinkState(), LinkAliveReq);
    EXPECT_EQ(form->ObjInterfaceFamily(), u"PM");
    // The record received carried no FktLogo, yet the description the driver holds afterwards has
    // one.
    EXPECT_EQ(AttrOf(driver().desc.Xml(false), QStringLiteral("FktLogo")), u"CSB");
}

TEST_F(ReceiveTest, ARecordWhileTheTransportIsOffIsRefused)
{
    ASSERT_TRUE(make());
    // Nothing has raised the ceiling since make(), so both it and the state are still CommOff, and
    // the LinkStart is refused without an answer.
    driver().Received(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].descr, u"Insufficient state LinkAllow=\"CommOff\"/LinkState=\"CommOff\" for \"LinkStart\"");
    EXPECT_TRUE(driver().sent.empty());
}

TEST_F(ReceiveTest, APmsAnswerMadeAfterThePmsLinkFellStillReachesTheDevice)
{
    // The link of the PMS object is down: its driver answered a device's
    // posting (nothing booked) while the database took the link with it.
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    // Checks the precondition: a freshly built object is off until a ceiling is set, which stands
    // in for the fallen link.
    ASSERT_EQ(form->LinkState(), LinkCommOff);
    host.routeDest = Variant(QStringLiteral("QOR1"));
    struct Case
    {
        const char *record;
        // Only the answer passes a link that is down. The PMS's own news and its link records are
        // refused as usual.
        bool handedOver;
    };
    const Case cases[] = {
        {"<PostAnswer RoomNum=\"101\" AnswerStat=\"NP\" WSNum=\"1\"/>", true},
        {"<GuestIn RoomNum=\"101\"/>", false},
        {"<LinkStart/>", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.record);
        host.toDevice.clear();
        errors.clear();
        driver().Received(QString::fromLatin1(c.record));
        EXPECT_EQ(host.toDevice.size(), c.handedOver ? 1u : 0u);
        // Being handed over and being reported exclude each other: a refused record leaves an
        // error, a delivered one none.
        EXPECT_EQ(errors.empty(), c.handedOver);
    }
}

TEST_F(ReceiveTest, DeviceRecordsWaitWhileThePmsLinkComesUp)
{
    ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"PARSE", "LA_TimeOut", "3000"}})));
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    driver().Received(QStringLiteral("<LinkAlive/>"));
    // The device has reported alive, but the ceiling Start keeps the link one step short. This is
    // the state in which records are held.
    ASSERT_EQ(form->LinkState(), LinkStart);
    host.toPms.clear();

    driver().Received(QStringLiteral("<PostSimple RoomNum=\"1\"/>"));
    EXPECT_TRUE(hasMonText(QStringLiteral(
        "Insufficient LinkState: Qor5 will try to process \"PostSimple\" in the next 3sec. (LA_TimeOut)")));
    // One of the three seconds passes, so the second record arrives while the first is still
    // waiting.
    loop.pump(1000);
    // Clears the first record's notice. The second joins a wait that is already announced, and the
    // line must not come again.
    mon.clear();
    driver().Received(QStringLiteral("<PostSimple RoomNum=\"2\"/>"));
    EXPECT_FALSE(hasMonText(QStringLiteral(
        "Insufficient LinkState: Qor5 will try to process \"PostSimple\" in the next 3sec. (LA_TimeOut)")));
    EXPECT_TRUE(host.toPms.empty());

    // The link comes alive within the time: both go on, in order.
    form->SetLinkAllow(LinkAlive);
    loop.pump(100);
    std::vector<QString> rooms;
    for (const RecordingHost::Routed &r : host.toPms)
        rooms.push_back(AttrOf(r.xml, QStringLiteral("RoomNum")));
    // The extra brackets keep the comma between the two rooms from being read as one between macro
    // arguments.
    EXPECT_EQ(rooms, (std::vector<QString>{"1", "2"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ReceiveTest, ADeviceRecordWaitsWhileTheDeviceLinkStartIsUnderWay)
{
    // The driver has been asked for its link start and still waits for the
    // device's answer to it when the device sends a charge.
    ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"PARSE", "LA_TimeOut", "3000"}})));
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    // One state earlier than in the test before: the start is asked for but not answered. The hold
    // has to cover this state as well.
    ASSERT_EQ(form->LinkState(), LinkStartReq);
    host.toPms.clear();
    driver().sent.clear();
    driver().Received(QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" PostType=\"C\" RoomNum=\"7\" "
                                     "TotalAmount=\"250\"/>"));
    EXPECT_TRUE(hasMonText(QStringLiteral(
        "Insufficient LinkState: Qor5 will try to process \"PostSimple\" in the next 3sec. (LA_TimeOut)")));
    EXPECT_TRUE(host.toPms.empty());
    driver().Received(QStringLiteral("<LinkAlive/>"));
    form->SetLinkAllow(LinkAlive);
    loop.pump(100);
    std::vector<QString> rooms;
    for (const RecordingHost::Routed &r : host.toPms)
        if (r.xml.startsWith(QStringLiteral("<PostSimple")))
            rooms.push_back(AttrOf(r.xml, QStringLiteral("RoomNum")));
    EXPECT_EQ(rooms, (std::vector<QString>{"7"}));
    EXPECT_TRUE(errors.empty());
}

TEST_F(ReceiveTest, DeviceRecordsAfterTheWaitAreRefused)
{
    ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"PARSE", "LA_TimeOut", "3000"}})));
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    driver().Received(QStringLiteral("<LinkAlive/>"));
    host.toPms.clear();
    driver().Received(QStringLiteral("<PostSimple RoomNum=\"1\"/>"));
    // Four seconds are past the LA_TimeOut of three, and the ceiling was never raised to Alive.
    // The held record is then given up with the error an immediate refusal would have had.
    loop.pump(4000);
    EXPECT_TRUE(hasError(Parse_LinkState,
                         QStringLiteral("Insufficient state LinkAllow=\"Start\"/LinkState=\"Start\" for \"PostSimple\"")));
    EXPECT_TRUE(host.toPms.empty());
}

TEST_F(ReceiveTest, ADevicePostingRefusedAfterTheWaitIsAnsweredRetry)
{
    // The framing acknowledged the posting long ago: the device must learn
    // that it was not booked, or the charge is gone.
    ASSERT_TRUE(make(QStringLiteral("QOR1"), ObjectConf({{"PARSE", "LA_TimeOut", "3000"}})));
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    driver().Received(QStringLiteral("<LinkAlive/>"));
    host.toPms.clear();
    driver().sent.clear();
    driver().Received(
        QStringLiteral("<PostSimple xmlns=\"x-schema:PostSimpleSchema_I\" PostType=\"C\" RoomNum=\"1\" "
                       "TotalAmount=\"250\"/>"));
    loop.pump(4000);
    EXPECT_TRUE(host.toPms.empty());
    // The answer is made when the wait runs out, while the link is still not alive.
    EXPECT_TRUE(hasMonText(QStringLiteral("Unsuccessful Reply \"PostAnswer\" will be generated by Qor5!")));
    // Only now can the answer go out: it waits until the link to the device is alive, so a refused
    // posting is answered late rather than not at all.
    form->SetLinkAllow(LinkAlive);
    loop.pump(100);
    // Coming alive may send link records of its own, so the answer is searched for and not
    // expected at a fixed place.
    const auto it = std::find_if(driver().sent.begin(), driver().sent.end(),
                                 [](const QString &x) { return ElementOf(x) == u"PostAnswer"; });
    ASSERT_NE(it, driver().sent.end()) << "the device gets its answer";
    // RY where a request that must not be processed gets DN: the charge was not booked, and the
    // device may send it again.
    EXPECT_EQ(AttrOf(*it, QStringLiteral("AnswerStat")), u"RY");
    EXPECT_EQ(AttrOf(*it, QStringLiteral("RoomNum")), u"1");
}

TEST_F(ReceiveTest, APmsConfigurationIsKeptInTheCollection)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    bringAlive();
    driver().Received(QStringLiteral("<LinkPmsConf PathId=\"2\" DefRef2=\"FO 8\" DefRef3=\"M 1\" DefRef4=\"D 3\" "
                                     "DefRef9=\"PmsPrnConf:5\"/>"));
    ObjPropertyCol &c = form->PropertyCol();
    // Each attribute ends under its own name in the collection: PathId, then DefRef2 to DefRef4 as
    // the three versions. The whole record is kept beside them as text.
    EXPECT_EQ(c.value(QStringLiteral("PmsPathId")).toString(), u"2");
    EXPECT_EQ(c.value(QStringLiteral("LinkPmsFoVers")).toString(), u"FO 8");
    EXPECT_EQ(c.value(QStringLiteral("LinkPmsMainVers")).toString(), u"M 1");
    EXPECT_EQ(c.value(QStringLiteral("LinkPmsDriverVers")).toString(), u"D 3");
    EXPECT_TRUE(c.value(QStringLiteral("LinkPmsConf.Xml")).toString().startsWith(u"<LinkPmsConf"));
    // The 5 of the PMS is added to the printers installed where the test runs, a number it cannot
    // know. None gives 5, one gives 6, and from two on the cap holds it at 7.
    EXPECT_LE(form->PrnCount(), 7);
    EXPECT_GE(form->PrnCount(), 5);
    // And it is routed on to the device side.
    ASSERT_FALSE(host.toDevice.empty());
    // The last record is looked at, since bringing the link up may have handed over others before
    // it.
    EXPECT_EQ(ElementOf(host.toDevice.back().xml), u"LinkPmsConf");

    // A device object refuses it.
    ASSERT_TRUE(make());
    bringAlive();
    driver().Received(QStringLiteral("<LinkPmsConf PathId=\"1\"/>"));
    ASSERT_FALSE(errors.empty());
    // A configuration comes from a PMS, so from a device it is the record type that is wrong, not
    // one of its values.
    EXPECT_EQ(errors.back().number, Parse_InvRecType);
}

// The PMS's printer count adds to the installed ones and is capped at 7;
// a count at or beyond the 64-bit end is beyond the cap too.
TEST_F(ReceiveTest, AHugePmsPrinterCountIsCappedAtSeven)
{
    // The largest signed 64-bit number, one with too many digits for it, and the one just below
    // it. With two printers installed even the last would run over when added, and a sum that
    // wrapped to a negative number would slip under the cap.
    for (const char *count : {"9223372036854775807", "99999999999999999999", "9223372036854775806"}) {
        SCOPED_TRACE(count);
        ASSERT_TRUE(make(QStringLiteral("PMS1")));
        bringAlive();
        driver().Received(
            QStringLiteral("<LinkPmsConf PathId=\"2\" DefRef9=\"PmsPrnConf:%1\"/>").arg(QLatin1String(count)));
        EXPECT_EQ(form->PrnCount(), 7);
    }
}

} // namespace
