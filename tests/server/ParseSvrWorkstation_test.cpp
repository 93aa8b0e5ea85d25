// The interface server's workstation side on the virtual clock: the intake
// of messages from a scripted server transport, the reading of the
// workstations' announcements and requests, and the dispatch of the
// records the controller hands over, with answers routed back to the
// workstation that asked.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"
#include "pmslink/LinkDriverFixture.h"

#include "ScriptedMsqServer.h"

#include "actions/BuiltInSchemas.h"
#include "actions/XmlLogicModule.h"
#include "core/ControlHost.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/CommMainClass.h"
#include "layers/CommMainSvrClass.h"
#include "layers/QorQueueClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "server/ParseSvrClass.h"
#include "server/WsExchange.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QRegularExpression>

using namespace qor;
using namespace qortest;
using qor::test::ScriptedMsqServer;

namespace {

// Stands in for the device side and the monitor: what the driver raises through ParseMainEvents is
// stored in vectors the tests read and clear. OnSend is left empty because outgoing workstation
// traffic is checked on the scripted transport instead.
class SvrSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    // Serialised at once, since the pointer leads to a document the driver may go on using. The
    // stored text keeps the state at the moment of the call.
    void OnReceived(XmlDocClass *poXmlIn) override { up.push_back(poXmlIn->Xml(false, true)); }
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &psAction,
                 qint32) override
    {
        // ErrorLine has no field for the action, so that goes into a vector of its own, with -1
        // filling the last field. The two indexes match only until a test clears errors alone, as
        // many here do.
        errors.push_back({piNumber, psSource, psDescr, -1});
        actions.push_back(psAction);
    }
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override { mon.push_back({piMessType, psBuffer}); }

    // Finds a case-sensitive part of the description in anything reported since errors was last
    // cleared. A test that must tell a new error from an earlier one has to clear the vector
    // first.
    bool hasError(const QString &part) const
    {
        for (const ErrorLine &e : errors)
            if (e.descr.contains(part))
                return true;
        return false;
    }

    std::vector<QString> up;
    std::vector<ErrorLine> errors;
    std::vector<QString> actions;
    std::vector<MonLine> mon;
};

// Builds the configuration with the given RefNum. The User value is the name the replies must
// carry in UserID, and port 5111 is the one start() hands over together with the scripted server.
QString Config(int refNum)
{
    return QStringLiteral(
               "<QOR5><QOR1/><GENERAL><GlobalDbsConnect1 User=\"y6user\"/></GENERAL>"
               "<PMS1 RefNum=\"%1\"><PARSE FktLogo=\"SERV\" XmlPackEmptyAttr=\"Y\" XmlDecl=\"N\">"
               "<SERV QorNum=\"7\"/></PARSE>"
               "<COMM Layer1=\"DBS\" Port=\"GlobalDbsConnect\" Param=\"1\"><DBS MsqTcpPort=\"5111\"/></COMM></PMS1></QOR5>")
        .arg(refNum);
}

// Returns the first value of the named attribute anywhere in the text, with entities left
// undecoded. A missing attribute and an empty one both compare equal to an empty string, so tests
// for absence can't tell them apart.
QString Attr(const QString &xml, const QString &name)
{
    // The leading space makes the name match as a whole: a search for Num doesn't hit the end of
    // WSNum. The name enters the pattern unescaped, so it must hold no regular expression
    // characters.
    const QRegularExpressionMatch m
        = QRegularExpression(u' ' + name + QStringLiteral("=\"([^\"]*)\"")).match(xml);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Cuts the root name out between the opening bracket and the first space, slash or closing
// bracket. In "<LinkAlive UserID=..." the space is at 10, so 9 characters from position 1 give
// LinkAlive. The text must start with the root element, because an XML declaration would be taken
// for the name.
QString Root(const QString &xml)
{
    const qsizetype end = xml.indexOf(QRegularExpression(QStringLiteral("[ />]")), 1);
    return xml.mid(1, end - 1);
}

// A valid action document of the built-in schema with its sample values,
// then the given attributes.
QString Action(const QString &schema, const QList<QPair<QString, QString>> &attrs = {})
{
    // Static, so the built-in schemas are loaded once per process and the two documents are reused
    // by each call. That is why the function returns text and not a document.
    static XmlDocClass out, in;
    if (!out.SchemaCache()) {
        out.Init(QStringLiteral("N"), true);
        in.Init(QStringLiteral("N"), true);
        SetStdSchemaCache(out, in);
    }
    // SetStdSchemaCache puts the "_O" schemas into its first argument and the "_I" ones into its
    // second, so the suffix picks the document. start() follows the same order with the driver's
    // XmlIn and XmlOut.
    XmlDocClass &doc = schema.endsWith(QLatin1String("_O")) ? out : in;
    Variant requestType;
    // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. After a
    // failure the function goes on and returns whatever the document holds.
    EXPECT_TRUE(CreateActionXml(schema, doc, true, requestType)) << schema.toStdString();
    doc.SelectRootElement();
    // Only schemas that declare PathId get one; setting it on the others would add an attribute
    // their schema doesn't know.
    if (SchemaHasAttr(doc, schema, QStringLiteral("PathId")))
        doc.SetAttrNameVal(QStringLiteral("PathId"), QStringLiteral("1"));
    // Applied last, so a caller's value wins over the sample values and over the PathId set above.
    for (const auto &[name, value] : attrs)
        doc.SetAttrNameVal(name, value);
    return doc.Xml(false, true);
}

const QString kPmsConf13 = QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"101010\" DefRef3=\"13.14.0\"/>");

// Wires a real ParseSvrClass to a scripted transport and a recording sink, with the test playing
// the controller. Incoming messages are queued by msq->receive and read only when the loop
// advances, whereas driver.Send acts before it returns.
class ParseSvrWorkstationTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // RefNum 5 is the limit the overflow test counts against: its sixth waiting message is the
        // first one reported.
        start(5);
    }

    // Fills the property collection and sets the sink before Init, which receives the collection,
    // and installs the transport last. A failed Init leaves only this function, with msq still
    // null.
    void start(int refNum)
    {
        conf = std::make_unique<ConfFile>(Config(refNum));
        col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("QorError"), Variant::object(&error));
        col.set(QStringLiteral("MonClass"), Variant::object(&mon));
        col.set(QStringLiteral("CommClass"), Variant::object(&comm));
        driver.SetParseEvt(&sink);
        ASSERT_TRUE(driver.Init(col));
        // The server sends the "_I" schemas and takes the "_O" ones.
        SetStdSchemaCache(*driver.XmlIn(), *driver.XmlOut());
        setLinkState(LinkStartReq);
        auto owned = std::make_unique<ScriptedMsqServer>();
        // The raw pointer has to be taken before the move, which leaves owned empty. From then on
        // the driver owns the server and msq only observes it.
        msq = owned.get();
        driver.setMsqServer(std::move(owned), 5111);
    }

    // The link state lives as a property on the host, which the driver was given as ObjForm.
    // Setting it here replaces the state changes a controller would make.
    void setLinkState(qint32 state) { host.setProperty("LinkState", state); }

    // The link goes alive: the server answers LinkAlive and fills its
    // workstation schema sets.
    void goAlive()
    {
        qint32 result = 0;
        // The state is LinkAliveReq while the record is sent and LinkAlive only afterwards, so the
        // steps keep the order of a link coming up. Tests that send card or key requests call this
        // first, since those need the filled schema sets.
        setLinkState(LinkAliveReq);
        driver.Send(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101010\"/>"), result);
        setLinkState(LinkAlive);
    }

    // A workstation at connection idx connects and announces itself.
    void logIn(qint32 idx, const QString &conf = kPmsConf13)
    {
        // Being in step creates the table entry, and the announcement needs that entry, so bring
        // comes before receive. The advance then lets the queued announcement be read. Calling
        // this again for the same connection announces it anew.
        msq->bring(idx, CommSync);
        msq->receive(idx, conf);
        loop.advance(20);
    }

    std::unique_ptr<ConfFile> conf;
    ObjPropertyCol col;
    ControlHost host;
    QorErrorClass error;
    MonClass mon;
    CommMainClass comm;
    SvrSink sink;
    // Declared after the objects it is given pointers to (host, error, mon, comm and sink), so
    // that it is destroyed before them. Moving it up would leave it with dangling pointers during
    // teardown.
    ParseSvrClass driver;
    ScriptedMsqServer *msq = nullptr;
};

TEST_F(ParseSvrWorkstationTest, LinkPmsConfTakesTheLibraryVersionAndIsAnsweredWithTheDatabaseUser)
{
    struct Case
    {
        const char *defRef3;
        const char *busiVer;
    };
    const Case cases[] = {{"13.14.0", "8.13.14.0"}, {"8.13.14.0", "8.13.14.0"}, {nullptr, "8.13.14.0"}};
    logIn(1);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.defRef3 ? c.defRef3 : "(none)");
        msq->sent.clear();
        msq->receive(1, c.defRef3 ? QStringLiteral("<LinkPmsConf DefRef3=\"%1\"/>").arg(QLatin1String(c.defRef3))
                                  : QStringLiteral("<LinkPmsConf Date=\"261219\"/>"));
        loop.advance(20);
        // The table holds one entry before any connection exists, so the first workstation is at
        // position 1 and the size is 2. Repeated announcements must not add entries.
        ASSERT_EQ(driver.wsList().size(), 2);
        EXPECT_EQ(driver.wsList().at(1).BusiVer, QLatin1String(c.busiVer));
        ASSERT_EQ(msq->to(1).size(), 1u);
        EXPECT_EQ(Root(msq->to(1).front().text), QStringLiteral("LinkAlive"));
        EXPECT_EQ(Attr(msq->to(1).front().text, QStringLiteral("UserID")), QStringLiteral("y6user"));
        EXPECT_TRUE(msq->to(1).front().sync);
    }
    // The streamed text is evaluated only when the check fails, so front() is never called on an
    // empty vector here.
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().descr.toStdString();
}

TEST_F(ParseSvrWorkstationTest, AnOldLibraryIsRefusedItsRequestsButMayEndItsLink)
{
    goAlive();
    logIn(1, QStringLiteral("<LinkPmsConf DefRef3=\"3.2.1\"/>"));
    EXPECT_EQ(driver.wsList().at(1).BusiVer, QStringLiteral("8.3.2.1"));
    msq->sent.clear();
    sink.up.clear();
    msq->receive(1, Action(QStringLiteral("GuestInSchema_O")));
    loop.advance(20);
    ASSERT_EQ(msq->to(1).size(), 1u);
    const QString reply = msq->to(1).front().text;
    // The refusal is a LinkPmsConf and not the answer belonging to the request. The reason travels
    // as a suffix on the user name, so the workstation can show it.
    EXPECT_EQ(Root(reply), QStringLiteral("LinkPmsConf"));
    EXPECT_TRUE(Attr(reply, QStringLiteral("UserID")).endsWith(QStringLiteral(" (Insufficient BusiVers)")));
    EXPECT_EQ(Attr(reply, QStringLiteral("UserID")), QStringLiteral("y6user (Insufficient BusiVers)"));
    // ASSERT, because the lines below read errors.back(), which needs at least one entry.
    ASSERT_TRUE(sink.hasError(QStringLiteral("Insufficient QorBusi version < 8.4.0.0 detected")));
    EXPECT_EQ(sink.errors.back().number, Parse_NotSupported);
    EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("ParseSvrClass/MsqRead/")));
    EXPECT_TRUE(sink.up.empty());

    // Its LinkEnd is still read, and nothing is answered.
    sink.errors.clear();
    msq->sent.clear();
    // Type 4 is the one LinkEnd of types 1 to 4 that isn't refused as an attempt to stop the
    // program, so a silent result here means the version gate let it through.
    msq->receive(1, QStringLiteral("<LinkEnd RequestType=\"4\"/>"));
    loop.advance(20);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(msq->sent.empty());
}

TEST_F(ParseSvrWorkstationTest, RequestsBeforeAnAcceptedLinkPmsConfAreRefused)
{
    goAlive();
    // Connected and in step, but never announced.
    msq->bring(1, CommAsyn);
    msq->bring(1, CommSync);
    // Written straight into the transport's state, without the notice that bring gives, so the
    // table entry stays as it is.
    msq->states[1] = CommAsyn; // a state that would let the version gate pass
    sink.up.clear();
    msq->receive(1, Action(QStringLiteral("KeyRequestSchema_O")));
    loop.advance(20);
    EXPECT_TRUE(sink.hasError(QStringLiteral("before an accepted LinkPmsConf")));
    EXPECT_TRUE(sink.up.empty());
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(Root(msq->to(1).front().text), QStringLiteral("LinkPmsConf"));
}

TEST_F(ParseSvrWorkstationTest, WhatAQueueKeptWhileTheProgramWasDownIsReadOnceItsWorkstationLogsIn)
{
    goAlive();
    const QString request = Action(QStringLiteral("CancelRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("31")},
                                                                            {QStringLiteral("SequenceNum"), QStringLiteral("7")}});
    // The queue hands over what waited in it before its connection is in
    // step: kept, neither read nor dropped.
    sink.up.clear();
    // Connection 3 has never been brought up, so it has no entry at this point. An action request
    // is held for its login, unlike the link record further down, which is dropped.
    msq->receive(3, request);
    loop.advance(20);
    EXPECT_TRUE(sink.up.empty());
    EXPECT_FALSE(sink.hasError(QStringLiteral("without workstation entry dropped")));
    // The login lets it in.
    logIn(3);
    // Exactly one document goes up: the held request. The announcement that released it is
    // answered by the server itself and not handed on.
    ASSERT_EQ(sink.up.size(), 1u);
    EXPECT_EQ(Root(sink.up.front()), QStringLiteral("CancelRequest"));
    // Link records of a connection without entry are not kept.
    msq->receive(4, QStringLiteral("<LinkEnd/>"));
    loop.advance(20);
    EXPECT_TRUE(sink.hasError(QStringLiteral("without workstation entry dropped")));

    // A flood is capped.
    sink.errors.clear();
    // The "<=" sends one message more than MaxHeldForLogin allows, so the last one meets the
    // limit. Connection 5 never logs in, so nothing drains the held messages meanwhile.
    for (qsizetype i = 0; i <= ParseSvrClass::MaxHeldForLogin; ++i)
        msq->receive(5, request);
    loop.advance(20);
    EXPECT_TRUE(sink.hasError(QStringLiteral("messages already wait for the connection's login")));
}

TEST_F(ParseSvrWorkstationTest, AWorkstationCannotShutDownOrRestartTheProgram)
{
    goAlive();
    logIn(1);
    for (const char *requestType : {"1", "2", "3", "4"}) {
        SCOPED_TRACE(requestType);
        sink.up.clear();
        sink.errors.clear();
        // Logs in again in each round, so that every type is tried from a logged-in workstation,
        // whatever the LinkEnd of the round before did to the session.
        logIn(1);
        msq->receive(1, QStringLiteral("<LinkEnd RequestType=\"%1\"/>").arg(QLatin1String(requestType)));
        loop.advance(20);
        // Nothing reaches the device side, which would end the program.
        EXPECT_TRUE(sink.up.empty());
        // Types 1 to 3 must be reported as refused, while type 4, an ordinary end of the link,
        // must not. QByteArray makes the comparison one of contents and not of pointers.
        EXPECT_EQ(sink.hasError(QStringLiteral("asking to shut down or restart Qor5 refused")),
                  QByteArray(requestType) != "4");
    }
}

TEST_F(ParseSvrWorkstationTest, TheWorkstationTableFollowsTheConnections)
{
    msq->bring(2, CommAsyn);
    EXPECT_EQ(driver.wsList().size(), 1) << "a connection that is not in step gets no entry";
    msq->bring(2, CommSync);
    msq->bring(5, CommSync);
    ASSERT_EQ(driver.wsList().size(), 3);
    // A position in the table is not the connection number: connection 2 sits at 1 and connection
    // 5 at 2. MsqIdx links the two.
    EXPECT_EQ(driver.wsList().at(1).MsqIdx.integerValue(), 2);
    EXPECT_EQ(driver.wsList().at(2).MsqIdx.integerValue(), 5);

    msq->receive(2, QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\" WSNum=\"12\"/>"));
    loop.advance(20);
    EXPECT_EQ(driver.wsList().at(1).WSNum.toString(), QStringLiteral("12"));
    msq->receive(2, QStringLiteral("<LinkAlive/>"));
    loop.advance(20);
    EXPECT_EQ(driver.wsList().at(1).WSNum.toString(), QStringLiteral("12")) << "a message without WSNum keeps it";
    // This workstation never gave a number, so its entry gets a fallback that isn't in the
    // message. Connection 2 above shows the other side of the rule: a number already stored is not
    // replaced by the fallback.
    msq->receive(5, QStringLiteral("<LinkAlive/>"));
    loop.advance(20);
    EXPECT_EQ(driver.wsList().at(2).WSNum.toString(), QStringLiteral("10.0.0.5"));

    // Off and back: same position, announcement forgotten.
    msq->bring(2, CommOff);
    msq->bring(2, CommSync);
    ASSERT_EQ(driver.wsList().size(), 3);
    EXPECT_TRUE(driver.wsList().at(1).BusiVer.isEmpty());
    EXPECT_FALSE(driver.wsList().at(1).LoggedIn);
    EXPECT_TRUE(driver.wsList().at(1).WSNum.toString().isEmpty());

    // A message of a connection without entry is dropped, not misread.
    sink.errors.clear();
    // Connection 9 was never brought up, and an announcement can't create its own entry. It is
    // reported and gets no reply.
    msq->receive(9, kPmsConf13);
    loop.advance(20);
    EXPECT_TRUE(sink.hasError(QStringLiteral("without workstation entry")));
    EXPECT_TRUE(msq->to(9).empty());
}

TEST_F(ParseSvrWorkstationTest, MessagesAreReadOneAfterTheOtherAndBadOnesAreDropped)
{
    msq->bring(1, CommSync);
    msq->bring(2, CommSync);
    // The closing "/>" is missing, so this one can't be parsed. It must neither be answered nor
    // block the two announcements behind it, hence two replies for three messages.
    msq->receive(1, QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\""));
    msq->receive(1, kPmsConf13);
    msq->receive(2, kPmsConf13);
    EXPECT_TRUE(msq->sent.empty()) << "receiving only queues";
    loop.advance(50);
    ASSERT_EQ(msq->sent.size(), 2u);
    EXPECT_EQ(msq->sent.at(0).idx, 1);
    EXPECT_EQ(msq->sent.at(1).idx, 2);
    // The condition keeps at(0) away from an empty queue. If an entry is left at the head, its
    // State must be 0.
    EXPECT_EQ(driver.msqQueue()->count() > 0 ? driver.msqQueue()->at(0).State : 0, 0);
}

TEST_F(ParseSvrWorkstationTest, BeyondRefNumAMessageIsReportedAndStillRead)
{
    goAlive();
    logIn(1);
    msq->sent.clear();
    // A room number of its own keeps the six requests distinct, so none can pass for a repeat of
    // another.
    const auto request = [](int i) {
        return Action(QStringLiteral("KeyRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("12")},
                                                             {QStringLiteral("RoomNum"), QString::number(i)}});
    };
    for (int i = 1; i <= 6; ++i)
        msq->receive(1, request(i));
    // Checked before the loop advances: the overflow is reported on arrival, while all six still
    // wait. The fifth still fits RefNum 5, so only the number 6 may appear.
    ASSERT_TRUE(sink.hasError(QStringLiteral("RefNum overflow, RefNum=\"6\"")));
    EXPECT_FALSE(sink.hasError(QStringLiteral("RefNum overflow, RefNum=\"5\"")));
    // Nothing is answered before it is read, and all six are read.
    EXPECT_TRUE(msq->to(1).empty());
    loop.advance(50);
    // KeyRequest has no handler here, so each request read gives one "UR" answer. Six answers thus
    // prove that the message over the limit was read as well.
    EXPECT_EQ(msq->to(1).size(), 6u);
}

// The queue has a hard bound all the same: past it a message is answered at
// once and not kept.
TEST_F(ParseSvrWorkstationTest, PastTheQueuesBoundAMessageIsAnsweredUrAndNotQueued)
{
    goAlive();
    logIn(1);
    msq->sent.clear();
    // Sends MaxQueuedRequests + 1 messages with no advance between them, so nothing leaves the
    // queue and the last one finds it full.
    for (int i = 0; i <= ParseSvrClass::MaxQueuedRequests; ++i)
        msq->receive(1,
                     Action(QStringLiteral("KeyRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("12")}}));
    EXPECT_EQ(driver.msqQueue()->count(), ParseSvrClass::MaxQueuedRequests);
    // The single reply comes before any loop advance, so it stems from the arrival of the surplus
    // message. It has the answer type that fits the request, so the workstation isn't left
    // waiting.
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(Root(msq->to(1).front().text), QStringLiteral("KeyAnswer"));
    EXPECT_EQ(Attr(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("UR"));
}

TEST_F(ParseSvrWorkstationTest, ARequestWithoutHandlerIsAnsweredUrToItsWorkstationAlone)
{
    goAlive();
    logIn(1);
    logIn(2);
    msq->sent.clear();
    msq->receive(2, Action(QStringLiteral("KeyRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("22")}}));
    loop.advance(20);
    EXPECT_TRUE(msq->to(1).empty());
    ASSERT_EQ(msq->to(2).size(), 1u);
    const QString answer = msq->to(2).front().text;
    EXPECT_EQ(Root(answer), QStringLiteral("KeyAnswer"));
    EXPECT_EQ(Attr(answer, QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    // The answer repeats the WSNum of the request, and connection 1 sees nothing of it although it
    // is logged in too.
    EXPECT_EQ(Attr(answer, QStringLiteral("WSNum")), QStringLiteral("22"));

    // A plugged handler takes the request instead.
    int handled = 0;
    // Handlers are keyed by the action's name plus the direction suffix, so KeyRequestSchema_O is
    // plugged as KeyRequest_O. A key containing "Schema" would not match.
    driver.requestHandlers().plug(QStringLiteral("KeyRequest_O"), [&](ActionValue &) {
        ++handled;
        return false;
    });
    msq->sent.clear();
    msq->receive(2, Action(QStringLiteral("KeyRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("22")}}));
    loop.advance(20);
    EXPECT_EQ(handled, 1);
}

TEST_F(ParseSvrWorkstationTest, ADeviceAnswerGoesBackToTheWorkstationThatAsked)
{
    goAlive();
    logIn(1);
    logIn(2);
    msq->sent.clear();
    sink.up.clear();
    msq->receive(
        1, Action(QStringLiteral("CancelRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("11")},
                                                            {QStringLiteral("SequenceNum"), QStringLiteral("41")}}));
    loop.advance(20);
    ASSERT_EQ(sink.up.size(), 1u) << "the request goes on to the device side";
    EXPECT_EQ(Root(sink.up.front()), QStringLiteral("CancelRequest"));

    qint32 result = 0;
    // The reply repeats WSNum 11 and SequenceNum 41 of the request, and connection 1 had asked.
    // Send routes it before returning, so no loop advance is needed before the checks.
    driver.Send(Action(QStringLiteral("CancelReplySchema_I"), {{QStringLiteral("WSNum"), QStringLiteral("11")},
                                                               {QStringLiteral("SequenceNum"), QStringLiteral("41")},
                                                               {QStringLiteral("AnswerStat"), QStringLiteral("OK")}}),
                result);
    EXPECT_TRUE(msq->to(2).empty());
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(Root(msq->to(1).front().text), QStringLiteral("CancelReply"));
    // The device's own status reaches the workstation.
    EXPECT_EQ(Attr(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("OK"));
}

TEST_F(ParseSvrWorkstationTest, ADeviceRequestWithoutHandlerIsAnsweredUrToTheDeviceSide)
{
    goAlive();
    // Cleared after goAlive, whose LinkAlive may already have raised something, so that the count
    // below covers the posting alone.
    sink.up.clear();
    qint32 result = 0;
    // PostSimple comes from the device, so its refusal goes back up through the sink as a
    // PostAnswer and not out to a workstation.
    driver.Send(Action(QStringLiteral("PostSimpleSchema_I")), result);
    ASSERT_EQ(sink.up.size(), 1u);
    EXPECT_EQ(Root(sink.up.front()), QStringLiteral("PostAnswer"));
    EXPECT_EQ(Attr(sink.up.front(), QStringLiteral("AnswerStat")), QStringLiteral("UR"));

    sink.errors.clear();
    // A root name that matches no record gets an error and no "UR", as there is no answer type to
    // build. The error's source names Send as the entry point, where messages from workstations
    // are reported under MsqRead.
    driver.Send(QStringLiteral("<NoSuchThing/>"), result);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().number, Parse_InvRecType);
    EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("ParseSvrClass/Send/")));
}

TEST_F(ParseSvrWorkstationTest, CardAnswersWithoutTheirWorkstationGoToNone)
{
    goAlive();
    logIn(1);
    logIn(2);
    msq->sent.clear();
    qint32 result = 0;
    // Neither workstation has number 99. A card answer that can't be matched is withheld and
    // reported, because sending it to all would show card data to workstations that never asked.
    driver.Send(Action(QStringLiteral("CcAuthorSchema_I"), {{QStringLiteral("WSNum"), QStringLiteral("99")},
                                                            {QStringLiteral("AnswerStat"), QStringLiteral("OK")}}),
                result);
    EXPECT_TRUE(msq->sent.empty());
    EXPECT_TRUE(sink.hasError(QStringLiteral("card answers are not sent to all workstations")));

    // Other answers without their workstation go to every one in step.
    msq->states[2] = CommAsyn;
    driver.Send(Action(QStringLiteral("CancelReplySchema_I"), {{QStringLiteral("WSNum"), QStringLiteral("99")}}),
                result);
    EXPECT_EQ(msq->to(1).size(), 1u);
    EXPECT_TRUE(msq->to(2).empty());
}

TEST_F(ParseSvrWorkstationTest, LinkDescriptionIsAnsweredWithTheRequestedFields)
{
    // Set after Init and still expected in DefRef10, so the value has to be looked up when the
    // answer is built.
    col.set(QStringLiteral("PmsHotelId"), Variant(QStringLiteral("Morvane Demo")));
    // The request is loaded straight into the driver's link description document. The Send below
    // only triggers the answer, and its own attributes don't select the fields.
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"2096\"/>"));
    qint32 result = 0;
    driver.Send(QStringLiteral("<LinkDescription Date=\"261219\" Time=\"101010\"/>"), result);
    ASSERT_EQ(sink.up.size(), 1u);
    const QString conf = sink.up.front();
    EXPECT_EQ(Root(conf), QStringLiteral("LinkPmsConf"));
    // Computed from the program's version text, so the test still holds when that version changes.
    EXPECT_EQ(Attr(conf, QStringLiteral("DefRef3")), ParseSvrClass::OwnBusiVersion(QStringLiteral(QOR_VERSION_TEXT)));
    EXPECT_EQ(Attr(conf, QStringLiteral("DefRef4")), QStringLiteral("6.15"));
    EXPECT_EQ(Attr(conf, QStringLiteral("DefRef10")), QStringLiteral("Morvane Demo"));

    // Without a request type nothing is answered.
    sink.up.clear();
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription RequestType=\"0\"/>"));
    driver.Send(QStringLiteral("<LinkDescription/>"), result);
    EXPECT_TRUE(sink.up.empty());
}

TEST_F(ParseSvrWorkstationTest, LinkEndForgetsTheWorkstationsAndTheirReferences)
{
    goAlive();
    logIn(1);
    msq->receive(
        1, Action(QStringLiteral("CancelRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("11")},
                                                            {QStringLiteral("SequenceNum"), QStringLiteral("41")}}));
    loop.advance(20);
    // The reference table, like the workstation table, holds one entry of its own from the start,
    // so more than 1 means that the forwarded request left a reference. After LinkEnd both tables
    // must be back to 1.
    ASSERT_GT(driver.routingRefs().count(), 1);
    qint32 result = 0;
    driver.Send(QStringLiteral("<LinkEnd/>"), result);
    EXPECT_EQ(driver.wsList().size(), 1);
    EXPECT_EQ(driver.routingRefs().count(), 1);
    // The transport is closed exactly once, and the LinkEnd is still passed up as the last
    // document.
    EXPECT_EQ(msq->closed, 1);
    ASSERT_FALSE(sink.up.empty());
    EXPECT_EQ(Root(sink.up.back()), QStringLiteral("LinkEnd"));
}

TEST_F(ParseSvrWorkstationTest, AFullReferenceTableAnswersTheRequestUr)
{
    goAlive();
    logIn(1);
    // With a limit of 2, the requests 1 and 2 go up and keep their references, since no reply
    // comes. The third finds no room and is answered "UR" without reaching the device side. The
    // table's own entry doesn't count towards the limit.
    driver.routingRefs().setLimits(2, 60000);
    sink.up.clear();
    msq->sent.clear();
    for (int i = 1; i <= 3; ++i)
        msq->receive(
            1, Action(QStringLiteral("CancelRequestSchema_O"), {{QStringLiteral("WSNum"), QStringLiteral("11")},
                                                                {QStringLiteral("SequenceNum"), QString::number(i)}}));
    loop.advance(50);
    EXPECT_EQ(sink.up.size(), 2u);
    ASSERT_EQ(msq->to(1).size(), 1u);
    EXPECT_EQ(Root(msq->to(1).front().text), QStringLiteral("CancelReply"));
    EXPECT_EQ(Attr(msq->to(1).front().text, QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    EXPECT_TRUE(sink.hasError(QStringLiteral("Too many outstanding requests")));
}

} // namespace

namespace {

// Card data in use: the link description's schemas carry card numbers, and
// a workstation must send its session key under the server's public key.
class ParseSvrCardKeyTest : public ParseSvrWorkstationTest
{
protected:
    void SetUp() override
    {
        ParseSvrWorkstationTest::SetUp();
        // Static, because generating a 2048-bit RSA pair is slow; all tests of this class share
        // the one pair.
        static const CryptKeyPair keys = NewRsaKeyPair(2048);
        driver.setCryptKeys(keys);
        // Passing the document twice gives it the schemas of both directions. This has to happen
        // before goAlive, which fills the workstations' sets.
        SetStdSchemaCache(*driver.XmlLinkDescription(), *driver.XmlLinkDescription());
        goAlive();
        // Only brought in step, not announced, so that each test makes the first announcement
        // itself with the key material it needs.
        msq->bring(1, CommSync);
        msq->sent.clear();
        sink.errors.clear();
    }

    // Sends a LinkPmsConf and returns the last reply to connection 1, or an empty string if there
    // was none. The attributes are pasted in as XML, so they must already be quoted and escaped;
    // Base64 text needs no escaping.
    QString announce(const QString &attrs)
    {
        msq->sent.clear();
        msq->receive(1, QStringLiteral("<LinkPmsConf %1/>").arg(attrs));
        loop.advance(20);
        return msq->to(1).empty() ? QString() : msq->to(1).back().text;
    }

    // Does the workstation's part of the key exchange: the session key's text is encrypted under
    // the server's public key, so only the server's private key opens it.
    QString cryptogram(const CryptParamRec &session) const
    {
        return EncryptText(session.KeyText, driver.cryptKeys().PubKey, CryptForm_Base64);
    }
};

TEST_F(ParseSvrCardKeyTest, AnAcceptedSessionKeyTellsItsKindAndLetsTheWorkstationIn)
{
    struct Case
    {
        CryptParamRec session;
        qint32 kind;
    };
    // The second case announces over the same connection without a reconnect, so the AES key must
    // replace the Triple DES key stored before it.
    const Case cases[] = {{NewDes3Key(192), CryptKind_Des3}, {NewAesKey(256), CryptKind_Aes}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        const QString reply = announce(QStringLiteral("DefRef3=\"13.14.0\" Cryptogram=\"%1\"").arg(cryptogram(c.session)));
        // The bare user name is the sign of acceptance; a refusal would append its reason in
        // brackets.
        EXPECT_EQ(Attr(reply, QStringLiteral("UserID")), QStringLiteral("y6user"));
        EXPECT_EQ(driver.wsList().at(1).SessionKey.CryptKind, c.kind);
        EXPECT_EQ(driver.wsList().at(1).SessionKey.KeyText, c.session.KeyText);
        EXPECT_TRUE(driver.wsList().at(1).LoggedIn);
    }
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().descr.toStdString();
}

// A card request whose card field carries a tag but does not decipher under
// the workstation's session key (its payload cut short of one block) is
// refused with the cipher's error, the field named and none of its value:
// it is neither carried out nor handed up with that field emptied, and the
// workstation gets no answer for it. The same request whose field deciphers
// goes up to the device side with the card number in clear.
TEST_F(ParseSvrCardKeyTest, ACardRequestWhoseCardFieldDoesNotDecipherIsRefused)
{
    const CryptParamRec session = NewDes3Key(192);
    announce(QStringLiteral("DefRef3=\"13.14.0\" Cryptogram=\"%1\"").arg(cryptogram(session)));
    ASSERT_EQ(driver.wsList().at(1).SessionKey.CryptKind, CryptKind_Des3);
    const QString cipher = EncryptText(QStringLiteral("4111111111111111"), session, CryptForm_Base64);
    sink.errors.clear();
    sink.up.clear();
    msq->sent.clear();
    // Keeps the 11 characters of the tag and 8 of the payload. Eight Base64 characters hold 6
    // bytes, less than one 8-byte Triple DES block, so the field still looks encrypted but can't
    // be deciphered.
    msq->receive(1, Action(QStringLiteral("CcAuthorSchema_O"), {{QStringLiteral("CreditcardNum"), cipher.left(11 + 8)}}));
    loop.advance(20);
    EXPECT_TRUE(sink.up.empty()) << sink.up.front().toStdString();
    EXPECT_TRUE(msq->to(1).empty()) << msq->to(1).front().text.toStdString();
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
    EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("/MsqRead/"))) << sink.errors[0].source.toStdString();
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("CreditcardNum"))) << sink.errors[0].descr.toStdString();
    // Error texts may end up in logs, so not even the encrypted part of the field may appear in
    // them.
    EXPECT_FALSE(sink.errors[0].descr.contains(cipher.mid(11, 8)));

    sink.errors.clear();
    msq->receive(1, Action(QStringLiteral("CcAuthorSchema_O"), {{QStringLiteral("CreditcardNum"), cipher}}));
    loop.advance(20);
    ASSERT_EQ(sink.up.size(), 1u);
    EXPECT_EQ(Attr(sink.up.front(), QStringLiteral("CreditcardNum")), QStringLiteral("4111111111111111"));
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().descr.toStdString();
}

TEST_F(ParseSvrCardKeyTest, AMissingOrForeignKeyAndAnOldLibraryAreRefused)
{
    struct Case
    {
        QString attrs;
        const char *userSuffix;
        const char *error;
    };
    // A valid key pair that isn't the server's. A session key encrypted under it looks right but
    // doesn't open with the server's private key, and is treated like a missing one.
    const CryptKeyPair foreign = NewRsaKeyPair(1024);
    const Case cases[] = {
        {QStringLiteral("DefRef3=\"13.14.0\""), " (Invalid CryptKey)", "Invalid CryptKey received from Idx:1"},
        {QStringLiteral("DefRef3=\"13.14.0\" Cryptogram=\"%1\"")
             .arg(EncryptText(NewDes3Key(192).KeyText, foreign.PubKey, CryptForm_Base64)),
         " (Invalid CryptKey)", "Invalid CryptKey received from Idx:1"},
        {QStringLiteral("DefRef3=\"7.9.3\""), " (Insufficient BusiVers)", "Insufficient QorBusi version < 8.8.0.0 detected"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.error);
        sink.errors.clear();
        const QString reply = announce(c.attrs);
        // Even a refusal is answered with LinkAlive, so the root name alone doesn't tell success;
        // the suffix on UserID does.
        EXPECT_EQ(Root(reply), QStringLiteral("LinkAlive"));
        EXPECT_EQ(Attr(reply, QStringLiteral("UserID")), QStringLiteral("y6user") + QLatin1String(c.userSuffix));
        ASSERT_FALSE(sink.errors.empty());
        EXPECT_EQ(sink.errors.back().descr, QLatin1String(c.error));
        // A refused announcement must leave neither a login nor a session key behind, also after
        // the cases before it.
        EXPECT_FALSE(driver.wsList().at(1).LoggedIn);
        EXPECT_EQ(driver.wsList().at(1).SessionKey.CryptKind, CryptKind_None);
    }
}

} // namespace

namespace {

TEST_F(ParseSvrWorkstationTest, AGuestMessageWithoutKindIsSentOnAsATextMessage)
{
    // Added before goAlive, which fills the workstations' schema sets, so that the message can be
    // read against this schema.
    driver.XmlIn()->AddSchemaCache(qortest::XdrSchema(QStringLiteral("GuestMessSchema_O"), QStringLiteral("GuestMess"),
                                             {QStringLiteral("RoomNum"), QStringLiteral("RequestType")}));
    goAlive();
    logIn(1);
    struct Case
    {
        const char *requestType;
        const char *forwarded;
    };
    // A missing RequestType becomes 8. Type 2 passes unchanged, while 16 has the 8 added and goes
    // on as 24.
    const Case cases[] = {{nullptr, "8"}, {"2", "2"}, {"16", "24"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.requestType ? c.requestType : "(none)");
        sink.up.clear();
        msq->receive(1, QStringLiteral("<GuestMess xmlns=\"x-schema:GuestMessSchema_O\" RoomNum=\"101\"%1/>")
                            .arg(c.requestType ? QStringLiteral(" RequestType=\"%1\"").arg(QLatin1String(c.requestType))
                                               : QString()));
        loop.advance(20);
        ASSERT_EQ(sink.up.size(), 1u);
        EXPECT_EQ(Attr(sink.up.front(), QStringLiteral("RequestType")), QLatin1String(c.forwarded));
    }
}

TEST_F(ParseSvrWorkstationTest, AnActionTheServerDoesNotTakeIsReportedWithItsFullName)
{
    // With this schema in place the message itself can be read, so the refusal comes from the
    // dispatch. Unlike KeyRequest, which the server knows but has no handler for, this action gets
    // an error and is not handed up.
    driver.XmlIn()->AddSchemaCache(
        qortest::XdrSchema(QStringLiteral("HousekeepingSchema_O"), QStringLiteral("Housekeeping"), {QStringLiteral("RoomNum")}));
    goAlive();
    logIn(1);
    sink.errors.clear();
    sink.up.clear();
    msq->receive(1, QStringLiteral("<Housekeeping xmlns=\"x-schema:HousekeepingSchema_O\" RoomNum=\"101\"/>"));
    loop.advance(20);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors.front().number, Parse_InvRecType);
    // The name is put together from the direction, Out for "_O", and the action's name, so the
    // report shows what the server looked for.
    EXPECT_EQ(sink.errors.front().descr, QStringLiteral("Unsupported Action:\"Qor_Out_Action_Housekeeping\""));
    EXPECT_TRUE(sink.up.empty());
}

} // namespace

namespace {

// The simulation entries of the object window: a workstation's request is
// offered in the workstations' set and read as the server's own (its
// RequestType corrected on the way like any workstation's guest message);
// a device action goes the road of the server's Send; Cancel does nothing.
TEST_F(ParseSvrWorkstationTest, TheSimulationEntriesTakeTheRoadsOfAWorkstationAndOfTheDevice)
{
    driver.XmlIn()->AddSchemaCache(qortest::XdrSchema(QStringLiteral("GuestMessSchema_O"), QStringLiteral("GuestMess"),
                                                      {QStringLiteral("RoomNum"), QStringLiteral("RequestType")}));
    // The simulation entries count from 1 and GetSchemaNum from 0, hence the + 1. A lookup
    // yielding -1 would give 0, which the assertions below catch.
    const qint16 guestMess = qint16(driver.XmlIn()->GetSchemaNum(QStringLiteral("GuestMessSchema_O")) + 1);
    const qint16 postSimple = qint16(driver.XmlOut()->GetSchemaNum(QStringLiteral("PostSimpleSchema_I")) + 1);
    ASSERT_GT(guestMess, 0);
    ASSERT_GT(postSimple, 0);
    // Not passed to anything: it takes the place of the entry box just by existing. It records
    // each text offered in shown and returns what edit makes of it.
    ScriptedRecordEntry form;

    // Before the link is alive the workstations' set is empty: nothing is
    // offered, least of all a document read earlier.
    qint16 number = guestMess;
    driver.ReadSimRec(number);
    EXPECT_TRUE(form.shown.isEmpty());

    goAlive();
    sink.up.clear();
    sink.errors.clear();
    // Plays the user who fills in the empty room number of the offered document. The replacement
    // does nothing if that attribute isn't offered empty, so the check for 101 further down covers
    // the offer too.
    form.edit = [](const QString &text) {
        QString edited = text;
        return edited.replace(QStringLiteral("RoomNum=\"\""), QStringLiteral("RoomNum=\"101\""));
    };
    driver.ReadSimRec(number);
    ASSERT_EQ(form.shown.size(), 1);
    EXPECT_EQ(Root(form.shown.front()), QStringLiteral("GuestMess"));
    ASSERT_EQ(sink.up.size(), 1u) << (sink.errors.empty() ? "" : sink.errors.front().descr.toStdString());
    EXPECT_EQ(Root(sink.up.front()), QStringLiteral("GuestMess"));
    EXPECT_EQ(Attr(sink.up.front(), QStringLiteral("RoomNum")), QStringLiteral("101"));
    EXPECT_EQ(Attr(sink.up.front(), QStringLiteral("RequestType")), QStringLiteral("8"));
    // The request was the server's own: no workstation got anything.
    EXPECT_TRUE(msq->sent.empty());

    // A device action offered with its simulation values takes the posting
    // road: the empty database has no destination for it, so it is answered
    // "UR" towards the device side.
    form.edit = {};
    sink.up.clear();
    number = postSimple;
    driver.WriteSimRec(number);
    ASSERT_EQ(form.shown.size(), 2);
    EXPECT_EQ(Root(form.shown.back()), QStringLiteral("PostSimple"));
    ASSERT_EQ(sink.up.size(), 1u);
    EXPECT_EQ(Root(sink.up.front()), QStringLiteral("PostAnswer"));
    EXPECT_EQ(Attr(sink.up.front(), QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    EXPECT_TRUE(sink.hasError(QStringLiteral("Posting destination not found")));

    // Cancel (an emptied box) sends nothing either way.
    form.edit = [](const QString &) { return QString(); };
    sink.up.clear();
    sink.errors.clear();
    for (bool outgoing : {false, true}) {
        number = outgoing ? postSimple : guestMess;
        outgoing ? driver.WriteSimRec(number) : driver.ReadSimRec(number);
    }
    // Two texts were offered before and two more in this loop, so the box did open both times. The
    // silence below is thus due to the cancelling and not to a skipped offer.
    EXPECT_EQ(form.shown.size(), 4);
    EXPECT_TRUE(sink.up.empty());
    EXPECT_TRUE(msq->sent.empty());
    EXPECT_TRUE(sink.errors.empty()) << sink.errors.front().descr.toStdString();

    // A broken edit is told to the menu that asked.
    form.edit = [](const QString &) { return QStringLiteral("<GuestMess RoomNum=\"101\""); };
    number = guestMess;
    EXPECT_THROW(driver.ReadSimRec(number), RaisedError);
    EXPECT_TRUE(sink.up.empty());
}

} // namespace
