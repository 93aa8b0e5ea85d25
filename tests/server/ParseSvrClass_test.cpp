// The interface server driver's initialisation and the members that carry no
// action: what Init takes from the object and its configuration, what it
// resets and keeps on a second call, and how it fails.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "core/ControlHost.h"
#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "layers/CommMainClass.h"
#include "layers/QorQueueClass.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "server/ParseSvrClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs ParseSvrClass::Init against a property collection, a configuration built as text and a sink
// that records what the driver reports. SetUp fills the collection and connects the sink, but no
// configuration exists until a test calls load, so load has to come before Init. Config builds a
// document that initialises without errors, and the tests vary its arguments or take an item out
// of the collection. Where one test goes through several configurations, each case gets a fresh
// driver and its own copy of the collection, so nothing carries over except the shared sink.
class SvrSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(XmlDocClass *) override {}
    void OnError(qint32 piNumber, const QString &psSource, const QString &psDescr, const QString &, qint32) override
    {
        // The last two arguments are not kept and the fourth field is fixed at -1, so tests with
        // this sink can judge number, source and text only.
        errors.push_back({piNumber, psSource, psDescr, -1});
    }
    void OnMonDisplay(qint32 piMessType, const Variant &psBuffer) override { mon.push_back({piMessType, psBuffer}); }

    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

// The three arguments fill the PARSE attributes, the SERV attributes and the COMM parameter. Param
// picks the connection whose user Init reads: "1" appended to GlobalDbsConnect gives
// GlobalDbsConnect1 and so y6user.
QString Config(const QString &parseAttrs = QStringLiteral("XmlPackEmptyAttr=\"Y\" XmlDecl=\"Y\""),
               const QString &servAttrs = QStringLiteral("QorNum=\"7\""), const QString &param = QStringLiteral("1"))
{
    return QStringLiteral("<QOR5><QOR1/><GENERAL><GlobalDbsConnect0 User=\"zero\"/><GlobalDbsConnect1 User=\"y6user\"/>"
                          "</GENERAL><PMS1><PARSE FktLogo=\"SERV\" %1><SERV %2/></PARSE>"
                          "<COMM Layer1=\"DBS\" Port=\"GlobalDbsConnect\" Param=\"%3\"/></PMS1></QOR5>")
        .arg(parseAttrs, servAttrs, param);
}

class ParseSvrInitTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        VirtualTimeTest::SetUp();
        // The name has to match the PMS1 element of Config; it also becomes part of the names of
        // the queue's timers, as in timPMS1ParseSvrMsqQ_ReqTimeOut.
        col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("QorError"), Variant::object(&error));
        col.set(QStringLiteral("MonClass"), Variant::object(&mon));
        col.set(QStringLiteral("CommClass"), Variant::object(&comm));
        driver.SetParseEvt(&sink);
    }

    // The new ConfFile is constructed before the assignment destroys the previous one, so on a
    // repeated load the two exist together for a moment.
    void load(const QString &config) { conf = std::make_unique<ConfFile>(config); }

    std::unique_ptr<ConfFile> conf;
    ObjPropertyCol col;
    ControlHost host;
    QorErrorClass error;
    MonClass mon;
    CommMainClass comm;
    SvrSink sink;
    // Declared last and therefore destroyed first, while the window, error, monitor and
    // communication objects and the sink it was given still exist.
    ParseSvrClass driver;
};

TEST(ParseSvrVersion, OwnBusiVersionPutsEightBeforeTheProgramsNumbers)
{
    EXPECT_EQ(ParseSvrClass::OwnBusiVersion(QStringLiteral("13.14.0")), QStringLiteral("8.13.14.0"));
    // A program version of two numbers is filled up with a zero, so the result has four parts here
    // as well.
    EXPECT_EQ(ParseSvrClass::OwnBusiVersion(QStringLiteral("5.0")), QStringLiteral("8.5.0.0"));
}

TEST_F(ParseSvrInitTest, InitTakesTheInterfaceNumberTheDatabaseUserAndMakesTheServersOwnEntry)
{
    load(Config());
    // A value left from earlier lets the test tell an item that Init empties from one it does not
    // touch.
    col.set(QStringLiteral("PmsHotelId"), Variant(QStringLiteral("old hotel")));
    ASSERT_TRUE(driver.Init(col));
    EXPECT_EQ(driver.qorNum(), 7);
    EXPECT_EQ(driver.dbsUser(), QStringLiteral("y6user"));
    EXPECT_TRUE(col.value(QStringLiteral("PmsHotelId")).isEmpty());
    // The item has to stay in the collection with an empty value; this check rules out that Init
    // removed it.
    EXPECT_TRUE(col.contains(QStringLiteral("PmsHotelId")));
    ASSERT_EQ(driver.wsList().size(), 1);
    const WsEntry &self = driver.wsList().first();
    EXPECT_EQ(self.MsqIdx.integerValue(), 0);
    EXPECT_EQ(self.WSNum.toString(), QStringLiteral("Internal"));
    EXPECT_EQ(self.BusiVer, ParseSvrClass::OwnBusiVersion(QStringLiteral(QOR_VERSION_TEXT)));
    EXPECT_EQ(self.SessionKey.CryptKind, 0);
    EXPECT_EQ(driver.cryptKeys().PrivKey.CryptKind, 0);
    // Nothing has been sent yet, and the table still has one row. Counts of open references
    // therefore start from one.
    EXPECT_EQ(driver.lastQorOut().size(), 1);
    ASSERT_FALSE(sink.mon.empty());
    EXPECT_EQ(sink.mon.back().type, 6);
    EXPECT_EQ(sink.mon.back().value.toString(), QStringLiteral("Init ParseSvrClass (V6.15) --> done"));
    EXPECT_TRUE(sink.errors.empty());
    // The queue's timers are controls of the object's window.
    EXPECT_TRUE(host.findControl(QStringLiteral("timPMS1ParseSvrMsqQ_ReqTimeOut")));
    EXPECT_TRUE(host.findControl(QStringLiteral("timPMS1ParseSvrMsqQ_ActiveTimer")));
    EXPECT_EQ(driver.msqQueue()->reqTimeOutInterval(), 1000);
}

TEST_F(ParseSvrInitTest, ANonNumericParameterReadsTheFirstGlobalConnection)
{
    load(Config(QStringLiteral("XmlPackEmptyAttr=\"Y\" XmlDecl=\"Y\""), QStringLiteral("QorNum=\"7\""),
                QStringLiteral("abc")));
    ASSERT_TRUE(driver.Init(col));
    // "abc" counts as 0, which leads to GlobalDbsConnect0 and its user.
    EXPECT_EQ(driver.dbsUser(), QStringLiteral("zero"));
}

TEST_F(ParseSvrInitTest, DocumentSettingsReachTheServerAndWorkstationDocuments)
{
    struct Case
    {
        const char *attrs;
        bool pack;
        bool serverDecl;
    };
    // The first case shows that a capital N switches a setting off. The lower-case n of the last
    // case does not: packing stays on there.
    const Case cases[] = {
        {"XmlPackEmptyAttr=\"N\" XmlDecl=\"N\"", false, false},
        {"XmlPackEmptyAttr=\"Y\" XmlDecl=\"Y\"", true, true},
        {"XmlPackEmptyAttr=\"n\" XmlDecl=\"\"", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attrs);
        load(Config(QString::fromLatin1(c.attrs)));
        ParseSvrClass fresh;
        fresh.SetParseEvt(&sink);
        ObjPropertyCol own = col;
        // Each driver gets a window of its own, because the queue's timers are controls there
        // under names made from the object name, and the drivers of this loop are all called PMS1.
        // The driver is passed as parent and so owns the window.
        own.set(QStringLiteral("ObjForm"), Variant::object(new ControlHost(&fresh)));
        ASSERT_TRUE(fresh.Init(own));
        for (XmlDocClass *doc :
             {fresh.XmlOut(), fresh.XmlIn(), fresh.XmlLinkDescription(), &fresh.xmlBusiOut(), &fresh.xmlBusiIn()})
            EXPECT_EQ(doc->PackEmptyAttr(), c.pack);
        fresh.XmlOut()->CreateXml(QStringLiteral("LinkAlive"));
        EXPECT_EQ(fresh.XmlOut()->Xml(true, false).startsWith(QStringLiteral("<?xml")), c.serverDecl);
        fresh.xmlBusiOut().CreateXml(QStringLiteral("LinkAlive"));
        // The workstation document goes without a declaration even in the cases where XmlDecl
        // switches it on for the server document.
        EXPECT_FALSE(fresh.xmlBusiOut().Xml(true, false).startsWith(QStringLiteral("<?xml")));
    }
}

TEST_F(ParseSvrInitTest, ASecondInitKeepsTheQueueWithItsMessagesAndResetsTheWorkstations)
{
    load(Config());
    ASSERT_TRUE(driver.Init(col));
    QorQueueClass *queue = driver.msqQueue();
    // The message is queued between the two calls of Init, so finding it afterwards proves that
    // the queue was neither replaced nor emptied.
    queue->SetQueue(Variant(QStringLiteral("<GuestIn/>")), Variant(QStringLiteral("1")));
    ASSERT_TRUE(driver.Init(col));
    EXPECT_EQ(driver.msqQueue(), queue);
    Variant obj, ref;
    qint32 state = 1;
    EXPECT_EQ(queue->GetQueue(obj, ref, state), 1);
    EXPECT_EQ(obj.toString(), QStringLiteral("<GuestIn/>"));
    // One row means the table was built anew; had the second Init appended its own entry, there
    // would be two.
    EXPECT_EQ(driver.wsList().size(), 1);
}

TEST_F(ParseSvrInitTest, InitFailuresAreRaisedUnderTheDriversName)
{
    struct Case
    {
        QString config;
        const char *removedItem;
        qint32 number;
    };
    // The first two cases spoil the interface number, once by leaving QorNum out and once with the
    // non-numeric "x7". The other two keep a good configuration and take an object out of the
    // collection, which gives a different error number.
    const Case cases[] = {
        {Config(QStringLiteral("XmlPackEmptyAttr=\"Y\" XmlDecl=\"Y\""), QString()), nullptr, Xml_Parse},
        {Config(QStringLiteral("XmlPackEmptyAttr=\"Y\" XmlDecl=\"Y\""), QStringLiteral("QorNum=\"x7\"")), nullptr,
         Xml_Parse},
        {Config(), "CommClass", System_ObjNothing},
        {Config(), "ObjForm", System_ObjNothing},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.config.toStdString() + (c.removedItem ? c.removedItem : ""));
        load(c.config);
        ObjPropertyCol own = col;
        if (c.removedItem)
            own.remove(QString::fromLatin1(c.removedItem));
        ParseSvrClass fresh;
        fresh.SetParseEvt(&sink);
        // The sink is shared by the cases, so it is emptied here to make the check for a missing
        // done line speak for this case alone.
        sink.mon.clear();
        try {
            fresh.Init(own);
            // ADD_FAILURE records the failure and goes on, so the remaining cases still run.
            ADD_FAILURE() << "Init did not fail";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), c.number);
            EXPECT_EQ(e.source(), QStringLiteral("ParseSvrClass/Init"));
        }
        // Nothing after the failing step: no workstation table, no done line.
        EXPECT_TRUE(fresh.wsList().isEmpty());
        EXPECT_TRUE(sink.mon.empty());
    }
}

TEST_F(ParseSvrInitTest, ReceivedIsRefusedAndTheMonitorMaskPassesTheFirstElement)
{
    load(Config());
    ASSERT_TRUE(driver.Init(col));
    try {
        driver.Received(QStringLiteral("abc"));
        ADD_FAILURE() << "Received did not raise";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), Parse_Global);
        EXPECT_EQ(e.description(), QStringLiteral("Unexpected function call"));
    }
    const QString card = QStringLiteral("<CcAuthor CreditcardNum=\"4111111111111111\"/>");
    // The first of the two elements comes back unchanged, and the second, "x", leaves no trace in
    // the result.
    EXPECT_EQ(driver.GetMonMask(Variant::array({Variant(card), Variant(QStringLiteral("x"))})), card);
}

TEST_F(ParseSvrInitTest, TheLinkStateIsTheControllers)
{
    load(Config());
    ASSERT_TRUE(driver.Init(col));
    host.setProperty("LinkState", qint32(-3));
    EXPECT_EQ(driver.GetLinkState(), -3);
    // The property changes without another Init, so the second reading shows that the driver asks
    // the window at each call and holds no copy.
    host.setProperty("LinkState", qint32(0));
    EXPECT_EQ(driver.GetLinkState(), 0);
}

} // namespace
