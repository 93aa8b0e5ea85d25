// The link controller's send road and send queue: the link-state gate,
// priority order, and the local answers of requests that time out.
#include "ControllerRig.h"

#include "core/RegionalSettings.h"
#include "core/QorErrorModule.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlSchemaCache.h"

#include <gtest/gtest.h>

#include <utility>

using namespace qor;
using namespace qortest;

namespace {

QString keyRequest(int wsNum)
{
    return QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" KeyType=\"1\" WSNum=\"%1\" "
                          "RoomNum=\"101\"/>")
        .arg(wsNum);
}

QString keyAnswer(int wsNum)
{
    return QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" WSNum=\"%1\"/>").arg(wsNum);
}

class SendTest : public ControllerTest
{
protected:
    void aliveDevice(const QString &conf = ObjectConf())
    {
        ASSERT_TRUE(make(QStringLiteral("QOR1"), conf));
        bringAlive();
        driver().sent.clear();
        host.toPms.clear();
        errors.clear();
    }
    qint32 queued() const
    {
        Variant obj, ref;
        qint32 state = 7;
        return form->SendQueue()->GetQueue(obj, ref, state, 7);
    }
    // The answers routed to the PMS side with their status.
    std::vector<QString> answerStats() const
    {
        std::vector<QString> stats;
        for (const RecordingHost::Routed &r : host.toPms)
            if (ElementOf(r.xml) == u"KeyAnswer")
                stats.push_back(AttrOf(r.xml, QStringLiteral("AnswerStat")));
        return stats;
    }
};

TEST_F(SendTest, NothingIsSentWhileTheTransportIsOff)
{
    ASSERT_TRUE(make());
    form->Send(keyRequest(1), 0);
    loop.pump(100);
    EXPECT_TRUE(driver().sent.empty());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Comm_State);
    EXPECT_EQ(errors[0].source, u"QOR5Form/Send");
    EXPECT_EQ(errors[0].descr, u"Insufficient LinkState=\"CommOff\" for \"KeyRequest\"");
    EXPECT_TRUE(errors[0].action.startsWith(u"Record not sent:\r\n<KeyRequest"));

    // At CommOn records are queued and sent.
    form->SetLinkAllow(LinkCommOn);
    form->Send(keyRequest(1), 0);
    loop.pump(100);
    EXPECT_EQ(sentNames(), std::vector<QString>{"KeyRequest"});
}

TEST_F(SendTest, ARefusedCardRecordShowsOnlyItsMaskedForm)
{
    ASSERT_TRUE(make());
    form->Send(QStringLiteral("<CcAuthor RoomNum=\"1\" CreditcardNum=\"4111111111111111\"/>"), 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Comm_State);
    EXPECT_TRUE(errors[0].action.startsWith(u"Record not sent:\r\n<CcAuthor")) << errors[0].action.toStdString();
    EXPECT_FALSE(errors[0].action.contains(u"4111111111111111")) << errors[0].action.toStdString();
}

TEST_F(SendTest, QueuedRecordsReachTheDriverInPriorityOrder)
{
    aliveDevice();
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"), 0);
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"2\"/>"), 0);
    form->Send(QStringLiteral("<WakeupClear RoomNum=\"3\"/>"), QOR5Form::PrioUrgent);
    EXPECT_TRUE(driver().sent.empty()) << "routed records wait for the queue's activation";
    loop.pump(100);
    ASSERT_EQ(driver().sent.size(), 3u);
    EXPECT_EQ(AttrOf(driver().sent[0], QStringLiteral("RoomNum")), u"3");
    EXPECT_EQ(AttrOf(driver().sent[1], QStringLiteral("RoomNum")), u"1");
    EXPECT_EQ(AttrOf(driver().sent[2], QStringLiteral("RoomNum")), u"2");
    EXPECT_EQ(queued(), 0) << "records without time-out leave the queue once sent";
}

TEST_F(SendTest, AQueuedRecordWaitsWhileARecordOfTheDriverIsInTheFramingsHandshake)
{
    aliveDevice();
    // The driver's own record (a poll, an answer to the device) waits in the
    // framing for its acknowledgement, letting events run meanwhile.
    std::vector<QString> sentDuringTheHandshake;
    framing().onSend = [this, &sentDuringTheHandshake] {
        framing().onSend = nullptr;
        form->Send(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"), 0);
        loop.pump(500);
        sentDuringTheHandshake = driver().sent;
    };
    qint32 result = 0;
    driver().OnSend(QStringLiteral("POLL"), result);
    EXPECT_TRUE(sentDuringTheHandshake.empty());
    loop.pump(100);
    EXPECT_EQ(sentNames(), std::vector<QString>{"WakeupSet"});
}

// A link record (priority 1) sent while the driver's own record is in the
// framing's handshake cannot reach the driver before its Send returns: it
// waits in the queue like any record and goes right after the handshake,
// or, when the transport falls inside the handshake, is cleared with the
// link records still waiting then.
TEST_F(SendTest, ALinkRecordSentInsideTheHandshakeGoesRightAfterItOrIsClearedWithTheTransport)
{
    const QString linkEnd = QStringLiteral("<LinkEnd Date=\"260101\" Time=\"120000\"/>");
    struct Case
    {
        const char *name;
        bool transportFalls;
    };
    const Case cases[] = {{"the handshake is through", false}, {"the transport falls inside it", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        aliveDevice();
        mon.clear();
        bool queuedWhenSendReturned = false;
        std::vector<QString> sentDuringTheHandshake;
        bool once = false;
        framing().onSend = [&] {
            if (std::exchange(once, true))
                return;
            form->Send(linkEnd, QOR5Form::PrioLink);
            queuedWhenSendReturned = driver().sent.empty() && queued() == 1;
            loop.pump(3000);
            if (c.transportFalls)
                transport().setState(CommOff);
            sentDuringTheHandshake = driver().sent;
        };
        qint32 result = 0;
        driver().OnSend(QStringLiteral("POLL"), result);
        EXPECT_TRUE(queuedWhenSendReturned);
        EXPECT_TRUE(sentDuringTheHandshake.empty());
        loop.pump(10);
        if (c.transportFalls) {
            EXPECT_TRUE(driver().sent.empty());
            bool cleared = false;
            for (const MonLine &m : mon)
                cleared |= m.value.toString().startsWith(u"Clear record from moSendQ: <LinkEnd");
            EXPECT_TRUE(cleared);
        } else {
            EXPECT_EQ(sentNames(), std::vector<QString>{"LinkEnd"});
        }
        EXPECT_EQ(queued(), 0);
        form.reset();
    }
}

// A request that waits out the driver's handshake (a silent device) meets
// its send time-out there: after 60% of its 30 s it is answered "BY"
// "Service is busy", and it never goes to the device, neither once the
// handshake is through nor later.
TEST_F(SendTest, ARequestWhoseSendTimeOutRunsOutInsideTheHandshakeIsAnsweredBusyAndNeverSent)
{
    aliveDevice();
    std::vector<QString> statsBeforeTheSendTimeOut;
    bool sentInsideTheHandshake = true;
    bool once = false;
    framing().onSend = [&] {
        if (std::exchange(once, true))
            return;
        form->Send(keyRequest(1), 0);
        loop.pump(17900);
        statsBeforeTheSendTimeOut = answerStats();
        loop.pump(6000);
        sentInsideTheHandshake = !driver().sent.empty();
    };
    qint32 result = 0;
    driver().OnSend(QStringLiteral("POLL"), result);
    EXPECT_TRUE(statsBeforeTheSendTimeOut.empty()) << "the request still waits just before its send time-out";
    EXPECT_FALSE(sentInsideTheHandshake);
    ASSERT_EQ(answerStats(), std::vector<QString>{"BY"});
    for (const RecordingHost::Routed &r : host.toPms)
        if (ElementOf(r.xml) == u"KeyAnswer") {
            EXPECT_EQ(AttrOf(r.xml, QStringLiteral("ClearText")), u"Service is busy");
            EXPECT_EQ(AttrOf(r.xml, QStringLiteral("WSNum")), u"1");
        }
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Send timeout expired for KeyRequest|WSNum1")));
    loop.pump(40000);
    EXPECT_TRUE(driver().sent.empty()) << "not sent after its failure answer";
    EXPECT_EQ(answerStats(), std::vector<QString>{"BY"}) << "answered once";
    EXPECT_EQ(queued(), 0);
}

TEST_F(SendTest, LinkRecordsAndOwnRepliesAreSentBeforeSendReturns)
{
    aliveDevice();
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"), QOR5Form::PrioLink);
    EXPECT_EQ(sentNames(), std::vector<QString>{"WakeupSet"});
}

TEST_F(SendTest, TooManyWaitingRecordsAreReportedAndStillQueued)
{
    aliveDevice();
    for (int i = 1; i <= 6; ++i)
        form->Send(QStringLiteral("<WakeupSet RoomNum=\"%1\"/>").arg(i), 0);
    EXPECT_TRUE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"6\"")));
    loop.pump(100);
    EXPECT_EQ(driver().sent.size(), 6u);
}

// The limit is read by the regional settings: with a comma as decimal
// separator "2,4" is the limit 2.
TEST_F(SendTest, TheWaitingRecordsLimitIsReadByTheRegionalSettings)
{
    struct CommaSeparator
    {
        const QString before = GetNumSeparator();
        CommaSeparator() { SetNumSeparator(QStringLiteral(",")); }
        ~CommaSeparator() { SetNumSeparator(before); }
    } comma;
    aliveDevice();
    WriteConf(GetRootPath() + QStringLiteral("/QOR1"), QStringLiteral("RefNum"), false, QStringLiteral("2,4"));
    for (int i = 1; i <= 3; ++i)
        form->Send(QStringLiteral("<WakeupSet RoomNum=\"%1\"/>").arg(i), 0);
    EXPECT_FALSE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"2\"")));
    EXPECT_TRUE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"3\"")));
}

// The limit is kept between records and follows a change of the
// configuration while the object runs.
TEST_F(SendTest, TheWaitingRecordsLimitFollowsTheConfiguration)
{
    aliveDevice();
    const QString node = GetRootPath() + QStringLiteral("/QOR1");
    WriteConf(node, QStringLiteral("RefNum"), false, QStringLiteral("7"));
    for (int i = 1; i <= 7; ++i)
        form->Send(QStringLiteral("<WakeupSet RoomNum=\"%1\"/>").arg(i), 0);
    EXPECT_FALSE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"6\"")));
    EXPECT_FALSE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"7\"")));
    WriteConf(node, QStringLiteral("RefNum"), false, QStringLiteral("2"));
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"8\"/>"), 0);
    EXPECT_TRUE(hasError(Parse_Global, QStringLiteral("RefNum overflow, RefNum=\"8\"")));
    loop.pump(100);
    EXPECT_EQ(driver().sent.size(), 8u);
}

TEST_F(SendTest, ARequestWithoutAnswerGetsNoResponseAndACancelRequest)
{
    aliveDevice();
    form->Send(keyRequest(1), 0);
    loop.pump(100);
    ASSERT_EQ(sentNames(), std::vector<QString>{"KeyRequest"});
    EXPECT_EQ(queued(), 1) << "the request waits for its answer";

    loop.pump(29000);
    EXPECT_TRUE(answerStats().empty());
    loop.pump(2000);
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Request timeout expired for KeyRequest|WSNum1")));
    ASSERT_EQ(answerStats(), std::vector<QString>{"NR"});
    for (const RecordingHost::Routed &r : host.toPms)
        if (ElementOf(r.xml) == u"KeyAnswer") {
            EXPECT_EQ(AttrOf(r.xml, QStringLiteral("ClearText")), u"No response from vendor");
            EXPECT_EQ(AttrOf(r.xml, QStringLiteral("WSNum")), u"1");
        }
    loop.pump(100);
    const std::vector<QString> names = sentNames();
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[1], u"CancelRequest");
    EXPECT_EQ(AttrOf(driver().sent[1], QStringLiteral("WSNum")), u"1");
    // The cancel waits for its own reply; when that does not come either,
    // no cancel of the cancel follows.
    EXPECT_EQ(queued(), 1);
    loop.pump(31000);
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Request timeout expired for CancelRequest|WSNum1")));
    EXPECT_EQ(sentNames().size(), 2u);
    EXPECT_EQ(queued(), 0);
}

TEST_F(SendTest, AnAnswerInTimeTakesItsRequestOutOfTheQueue)
{
    aliveDevice();
    form->Send(keyRequest(1), 0);
    loop.pump(5000);
    driver().Received(keyAnswer(1));
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(answerStats(), std::vector<QString>{"OK"});
    loop.pump(40000);
    EXPECT_EQ(answerStats(), std::vector<QString>{"OK"}) << "no local answer after a real one";
    EXPECT_TRUE(errors.empty());

    // A second answer has no request left: reported, and still routed.
    driver().Received(keyAnswer(1));
    EXPECT_TRUE(hasError(Parse_ItemNotFound, QStringLiteral("Request with ActRef=\"Key*|WSNum1\" not found in moSendQ")));
    EXPECT_EQ(answerStats().size(), 2u);
}

TEST_F(SendTest, AnAnswerForWorkstationStarLeavesOtherWorkstationsRequestsWaiting)
{
    aliveDevice();
    form->Send(keyRequest(3), 0);
    loop.pump(5000);
    driver().Received(QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" AnswerStat=\"OK\" WSNum=\"*\"/>"));
    EXPECT_EQ(queued(), 1);
    EXPECT_TRUE(hasError(Parse_ItemNotFound, QStringLiteral("Request with ActRef=\"Key*|WSNum*\" not found in moSendQ")));
    driver().Received(keyAnswer(3));
    EXPECT_EQ(queued(), 0);
}

TEST_F(SendTest, AFailedSendIsAnsweredBusyAtOnceUnlessTheFramingRetries)
{
    struct Case
    {
        const char *reInit;
        std::vector<QString> atOnce;
        std::vector<QString> later;
    };
    const Case cases[] = {{"N", {"BY"}, {"BY"}}, {"X", {}, {"NR"}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.reInit);
        aliveDevice(ObjectConf({{"PROT", "ReInit_On_ExpEnq", c.reInit}}));
        driver().resultBits = 8;
        form->Send(keyRequest(1), 0);
        loop.pump(100);
        EXPECT_EQ(answerStats(), c.atOnce);
        loop.pump(31000);
        EXPECT_EQ(answerStats(), c.later);
        for (const RecordingHost::Routed &r : host.toPms) {
            if (AttrOf(r.xml, QStringLiteral("AnswerStat")) == u"BY") {
                EXPECT_EQ(AttrOf(r.xml, QStringLiteral("ClearText")), u"Service is busy");
            }
        }
    }
}

TEST_F(SendTest, ASingleThreadedLinkWaitsForTheAnswerButSendsUrgentRecords)
{
    aliveDevice(ObjectConf({{"CSB", "SingleThread", "Y"}}));
    form->Send(keyRequest(1), 0);
    form->Send(keyRequest(2), 0);
    after(1000, [this] { form->Send(QStringLiteral("<WakeupClear RoomNum=\"9\"/>"), QOR5Form::PrioUrgent); });
    loop.pump(40000);
    // The first request went, then the urgent record during the wait; the
    // second waited past 60% of its time and was answered busy unsent.
    const std::vector<QString> names = sentNames();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], u"KeyRequest");
    EXPECT_EQ(names[1], u"WakeupClear");
    EXPECT_EQ(std::count(names.begin(), names.end(), QStringLiteral("KeyRequest")), 1);
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Send timeout expired for KeyRequest|WSNum2")));
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Request timeout expired for KeyRequest|WSNum1")));
    EXPECT_EQ(answerStats(), (std::vector<QString>{"BY", "NR"}));
}

TEST_F(SendTest, ALinkDescriptionDistributesThePmsSchemasToTheDriver)
{
    XmlDocClass pms;
    pms.Init(QStringLiteral("N"), true);
    for (const SchemaText &schema : StdSchemaTexts()) {
        QString err;
        if (schema.name == u"PostSimpleSchema_I" || schema.name == u"GuestInSchema_O")
            pms.AddSchemaCache(schema.text, &err);
    }
    host.schemaCache = pms.SchemaCache();
    aliveDevice();
    form->Send(QStringLiteral("<LinkDescription FktLogo=\"KOVA\" InterfaceFamily=\"PM\"/>"), QOR5Form::PrioLink);
    EXPECT_TRUE(errors.empty()) << errors.front().descr.toStdString();
    EXPECT_TRUE(form->LinkDescrSent());
    EXPECT_GE(driver().out.GetSchemaNum(QStringLiteral("PostSimpleSchema_I")), 0);
    EXPECT_EQ(driver().out.GetSchemaNum(QStringLiteral("GuestInSchema_O")), -1);
    EXPECT_GE(driver().in.GetSchemaNum(QStringLiteral("GuestInSchema_O")), 0);
    EXPECT_EQ(driver().in.GetSchemaNum(QStringLiteral("KeyAnswerSchema_I")), -1) << "the old caches were cleared";
    EXPECT_EQ(sentNames(), std::vector<QString>{"LinkDescription"});
    EXPECT_EQ(form->ObjInterfaceFamily(), u"PM");

    // A second one while alive is dropped silently.
    form->Send(QStringLiteral("<LinkDescription FktLogo=\"KOVA\"/>"), QOR5Form::PrioLink);
    EXPECT_EQ(driver().sent.size(), 1u);
    EXPECT_TRUE(errors.empty());
}

TEST_F(SendTest, ASchemaRecordWithoutDirectionIsRefused)
{
    aliveDevice();
    form->Send(QStringLiteral("<Schema name=\"GuestInSchema\"/>"), QOR5Form::PrioLink);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].number, Parse_Schema);
    EXPECT_EQ(errors[0].descr, u"\"...Schema\" (without \"_I\" or \"_O\" suffix) should be impossible!");
    EXPECT_TRUE(driver().sent.empty());
}

TEST_F(SendTest, ATimeOutWhileTheDriverIsStillSendingWaitsForTheSend)
{
    aliveDevice();
    driver().sendWaitMs = 32000;
    form->Send(keyRequest(1), 0);
    loop.pump(100);
    EXPECT_TRUE(hasError(Parse_ReqTimeOut, QStringLiteral("Reqeust timeout (while sending) expired for KeyRequest|WSNum1")));
    bool waits = false;
    for (const ErrorSeen &e : errors)
        waits |= e.action == u"Qor5 can't create unsuccessful Reply \"KeyAnswer\" (must wait until send is done)!";
    EXPECT_TRUE(waits);
    EXPECT_TRUE(answerStats().empty()) << "no answer while the driver still has the request";
    // Sent at last, with its time passed: answered at the next look.
    loop.pump(2000);
    EXPECT_EQ(answerStats(), std::vector<QString>{"NR"});
}

TEST_F(SendTest, ADriverThatRaisesWhileSendingDoesNotBlockTheQueue)
{
    aliveDevice();
    driver().throwOnSend = true;
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"1\"/>"), 0);
    loop.pump(100);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors[0].source, u"QOR5Form/moSendQ_IsActive/ScriptedDriver/Send");
    driver().throwOnSend = false;
    form->Send(QStringLiteral("<WakeupSet RoomNum=\"2\"/>"), 0);
    loop.pump(100);
    EXPECT_EQ(driver().sent.size(), 2u);
    EXPECT_EQ(queued(), 0);
}

} // namespace

namespace {

// A record handed over as the other side's document reaches the driver as
// the same text, with the same errors, as the record handed over as text,
// and the other side's document stays as it was: at every link state, for
// a request and an answer, for values outside ASCII and for a posting
// answer that the road may complete.
TEST_F(SendTest, ARecordHandedAsADocumentGoesAsItsText)
{
    // The document's schemas: the driver's own cache, a cache of its own
    // filled from the driver's schema texts, an empty one, or none.
    enum Schemas { DriverCache, SameSchemas, OtherSchemas, NoCache };
    const struct
    {
        bool alive;
        Schemas schemas;
        QString xml;
        bool masked = false;
        // An attribute added after the document passed its schema: the
        // copy's check refuses it.
        QString addedAfterCheck = QString();
    } cases[] = {
        {true, DriverCache, keyRequest(8), true},
        {true, DriverCache, keyRequest(3)},
        {true, SameSchemas, keyRequest(3)},
        {true, OtherSchemas, QStringLiteral("<KeyRequest KeyType=\"1\" WSNum=\"2\" RoomNum=\"101\"/>")},
        {true, DriverCache,
         QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" KeyType=\"1\" WSNum=\"4\" "
                        "RoomNum=\"10\u00e41\" GuestName=\"&lt;A &amp; B&gt;\"/>")},
        {true, SameSchemas,
         QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" KeyType=\"1\" WSNum=\"5\" "
                        "RoomNum=\"\u00e4\u20ac\"/>")},
        {true, NoCache, QStringLiteral("<PostAnswer AnswerStat=\"OK\" WSNum=\"6\"/>")},
        {true, NoCache, QStringLiteral("<PostInquiry WSNum=\"6\" PostInformation=\"101\"/>")},
        {false, DriverCache, keyRequest(7)},
        {true, DriverCache, keyRequest(9), false, QStringLiteral("NotInTheSchema")},
        {true, SameSchemas, keyRequest(9), false, QStringLiteral("NotInTheSchema")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xml.toStdString());
        std::vector<QString> sent[2];
        std::vector<ErrorSeen> seen[2];
        for (int asDocument = 0; asDocument < 2; ++asDocument) {
            if (c.alive)
                aliveDevice();
            else
                ASSERT_TRUE(make());
            // A record with a masked form is always copied (set after the
            // link start, which sets the monitor's masking).
            form->PropertyCol().set(QStringLiteral("MonMask"), Variant(c.masked ? 3 : 0));
            driver().sent.clear();
            errors.clear();
            XmlDocClass doc;
            doc.Init(QStringLiteral("N"), true);
            if (c.schemas == DriverCache) {
                doc.SetSchemaCache(driver().out.SchemaCache());
            } else if (c.schemas != NoCache) {
                doc.SetSchemaCache(std::make_shared<XmlSchemaCache>());
                for (qint32 i = 0; c.schemas == SameSchemas && i < driver().out.SchemaItemNum(); ++i)
                    ASSERT_EQ(doc.AddSchemaCache(driver().out.GetSchemaItemXml(i)), 0);
            }
            doc.LoadXml(c.xml);
            if (!c.addedAfterCheck.isEmpty())
                doc.AddAttr(c.addedAfterCheck, Variant(QStringLiteral("1")));
            const QString before = doc.Xml(false, true);
            if (asDocument)
                form->Send(doc, 0);
            else
                form->Send(before, 0);
            loop.pump(100);
            EXPECT_EQ(doc.Xml(false, true), before);
            sent[asDocument] = driver().sent;
            seen[asDocument] = errors;
            form.reset();
        }
        EXPECT_EQ(sent[1], sent[0]);
        ASSERT_EQ(seen[1].size(), seen[0].size());
        for (std::size_t i = 0; i < seen[0].size(); ++i) {
            EXPECT_EQ(seen[1][i].number, seen[0][i].number);
            EXPECT_EQ(seen[1][i].descr, seen[0][i].descr);
            EXPECT_EQ(seen[1][i].action, seen[0][i].action);
        }
        if (!c.addedAfterCheck.isEmpty())
            EXPECT_TRUE(sent[0].empty() && !seen[0].empty()) << "the copy's check refuses the changed record";
        else if (c.alive)
            EXPECT_EQ(sent[0].size(), 1u);
    }
}

} // namespace
