// The interface server's run state in the PMS database as its link starts,
// comes alive and ends, on both database backends.
#include "CommDbsRig.h"
#include "ScriptedMsqServer.h"
#include "support/FakeDriverHost.h"
#include "support/TestPorts.h"

#include "actions/BuiltInSchemas.h"
#include "core/ControlHost.h"
#include "core/QorErrorModule.h"
#include "core/SystemInfo.h"
#include "layers/QorQueueClass.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "server/CommMsqSvrClass.h"
#include "server/ParseSvrClass.h"
#include "server/SvrInterfaceConfig.h"
#include "transports/CommTcpSvrClass.h"
#include "xml/XmlConfigModule.h"

#include <QTcpServer>

#include <algorithm>
#include <tuple>

using namespace qor;
using namespace qor::test;

namespace {

// The DBS node names port 5021, the number SetUp also passes along with the scripted channel. The
// channel tests overwrite MsqTcpPort through WriteConf before they start the link.
const char *const ServerConf
    = R"(<QOR5><QOR1/><GENERAL><GlobalDbsConnect0 User="postgres" Alias="Y6" Pwd="" VpdHotelId=""/></GENERAL>
<PMS1 RefNum="5"><PARSE FktLogo="SERV" XmlDecl="N" XmlPackEmptyAttr="Y"><SERV QorNum="1"/></PARSE>
<COMM Layer1="DBS" Port="GlobalDbsConnect" Param="0"><DBS DbsDebugMode="N" PmsUserPwd="" MsqTcpPort="5021" MsqTcpDns="N"/></COMM></PMS1></QOR5>)";

// What the server hands up to the device side, as XML text. Like the
// controller, it takes the link as alive once the LinkAlive went up.
class UpSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(XmlDocClass *poXmlIn) override
    {
        // The records are told apart by how their text begins, here and in the tests, so the root
        // element has to come first in what Xml returns.
        received.push_back(poXmlIn->Xml(false, true));
        // With a null host the link state is left to the test, which sets it with each send. With
        // a host set, the state turns to alive as soon as the record is handed up, so whatever
        // follows in the driver finds the link alive.
        if (host && received.back().startsWith(QStringLiteral("<LinkAlive")))
            host->setProperty("LinkState", LinkAlive);
    }
    void OnError(qint32, const QString &psSource, const QString &psDescr, const QString &, qint32) override
    {
        errors.push_back(psSource + QStringLiteral(": ") + psDescr);
    }
    void OnMonDisplay(qint32, const Variant &) override {}

    std::vector<QString> received;
    std::vector<QString> errors;
    QObject *host = nullptr;
};

// Runs the driver against the test database, once per backend. The link state is a property of the
// host object, and the outcome is read back from the tables or from the records and errors the
// sink collected.
class ParseSvrLinkLifeTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so without
        // this check the set-up would go on without a usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        conf = std::make_unique<ConfFile>(QString::fromUtf8(ServerConf));
        ASSERT_TRUE(up());
        SvrInterfaceConfig::SetBuildViews(false);
        // The collection gets the addresses of fixture members, and it has to be filled before
        // Init, which is given it as its view of the surroundings.
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("QorError"), Variant::object(&error));
        col.set(QStringLiteral("MonClass"), Variant::object(&mon));
        col.set(QStringLiteral("CommClass"), Variant::object(&comm));
        driver.SetParseEvt(&events);
        ASSERT_TRUE(driver.Init(col));
        // The driver takes over ownership of the scripted channel. With the flag off it is left
        // without one, so that the first LinkAlive has to make it.
        if (scriptedChannel)
            driver.setMsqServer(std::make_unique<ScriptedMsqServer>(), 5021);
    }

    // Puts the host into the given link state first, because the same record has a different
    // effect in another state. The result of Send is dropped; tests judge by the database and the
    // sink.
    void send(qint32 linkState, const QString &record)
    {
        host.setProperty("LinkState", linkState);
        qint32 result = 0;
        driver.Send(record, result);
    }

    // Reads one value; the statement has to name its column V. The check is an EXPECT because an
    // ASSERT cannot be used in a function that returns a value, so after a failed query the test
    // still goes on.
    QString text(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).toString();
    }

    // SetUp reads this flag, so a derived fixture has to change it in its constructor; changing it
    // after the call of the base SetUp would come too late.
    bool scriptedChannel = true;
    ControlHost host;
    QorErrorClass error;
    MonClass mon;
    UpSink events;
    // Declared last and therefore destroyed first, while the host, error, monitor and sink objects
    // whose addresses it was given still exist.
    ParseSvrClass driver;
};

// Follows ICFG_STATUS through one life of the link: -2 once started, 0 once alive and -4 once
// ended.
TEST_P(ParseSvrLinkLifeTest, StartAliveAndEndAreWrittenAsTheInterfacesStatus)
{
    const QString status = QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1");
    send(LinkStartReq, QStringLiteral("<LinkStart Date=\"261219\" Time=\"101010\"/>"));
    EXPECT_EQ(text(status), QStringLiteral("-2"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_VERS V FROM ICFG WHERE ICFG_ID = 1")), SvrInterfaceConfig::IcfgVersion());
    EXPECT_EQ(driver.interfaceConfig().mvHotelId.toString(), QStringLiteral("1"));

    // The description has to be loaded before the LinkAlive, since its InterfaceFamily is what
    // turns up as ICFG_TYPE below.
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\"/>"));
    send(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101011\"/>"));
    EXPECT_EQ(text(status), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_TYPE V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("PB"));
    // DECODE matches NULL with NULL, which plain equality does not, and reduces the date to yes or
    // no so that its exact value does not matter.
    EXPECT_EQ(text(QStringLiteral("SELECT DECODE(ICFG_START_DATE, NULL, 'no', 'yes') V FROM ICFG WHERE ICFG_ID = 1")),
              QStringLiteral("yes"));

    // A second LinkAlive while alive changes nothing.
    const size_t sentUp = events.received.size();
    send(LinkAlive, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101012\"/>"));
    EXPECT_EQ(events.received.size(), sentUp);

    // LinkStart arriving while alive ends the interface.
    send(LinkAlive, QStringLiteral("<LinkStart Date=\"261219\" Time=\"101013\"/>"));
    EXPECT_EQ(text(status), QStringLiteral("-4"));
    ASSERT_FALSE(events.received.empty());
    // What goes up is a LinkEnd although a LinkStart came in. The check for an empty list before
    // it is fatal because back() on an empty vector is undefined.
    EXPECT_TRUE(events.received.back().startsWith(QStringLiteral("<LinkEnd"))) << events.received.back().toStdString();
}

// Without this line the TEST_P bodies would not run. It covers this fixture alone; the derived one
// below needs its own.
INSTANTIATE_TEST_SUITE_P(Backends, ParseSvrLinkLifeTest, BothBackends(), BackendNamer());

// The first LinkAlive makes the workstation channel the DBS node asks for
// and publishes it, with the workstation schemas, for the libraries.
class ParseSvrChannelTest : public ParseSvrLinkLifeTest
{
protected:
    // Set in the constructor because it runs before SetUp, where the flag decides whether the
    // scripted channel is put in.
    ParseSvrChannelTest() { scriptedChannel = false; }

    void SetUp() override
    {
        ParseSvrLinkLifeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        events.host = &host;
        SetStdSchemaCache(*driver.XmlOut(), *driver.XmlIn());
        // Stores requests 901 and 902 with priorities 1 and 2. The second arg fills both places
        // marked %2, so the priority also ends the DefRef3 text, 13.14.1 and 13.14.2, by which the
        // tests recognise each request.
        for (int i = 1; i <= 2; ++i) {
            qint32 result = 0;
            ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_ICFG_ID, IACT_PRIOR, IACT_DATA) "
                                                 "VALUES (%1, 1, %2, '<LinkPmsConf DefRef3=\"13.14.%2\"/>')")
                                      .arg(900 + i)
                                      .arg(i),
                                  result));
        }
    }

    // Takes the link from start to alive with the given MsqTcpPort; an empty port selects the
    // message queues. The port is written before the records go in, because the channel is made on
    // the first LinkAlive.
    void comeAlive(const QString &port)
    {
        WriteConf(GetCommPath(ConfObjRef(QStringLiteral("PMS1"))) + QStringLiteral("/DBS"),
                  QStringLiteral("MsqTcpPort"), false, port);
        send(LinkStartReq, QStringLiteral("<LinkStart Date=\"261219\" Time=\"101010\"/>"));
        driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\"/>"));
        send(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101011\"/>"));
    }

    // The workstation messages waiting in the server's queue, in order.
    QStringList queued() const
    {
        QStringList texts;
        // Entries in a state other than 1 are passed over, so the list holds just those still
        // waiting.
        for (int i = 0; i < driver.msqQueue()->count(); ++i)
            if (driver.msqQueue()->at(i).State == 1)
                texts.append(driver.msqQueue()->at(i).QueueObj.toString());
        return texts;
    }

    // Every workstation schema and the link description, one row each.
    void expectSchemasPublished()
    {
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ISCH WHERE ISCH_ICFG_ID = 1 AND ISCH_NAME = "
                                      "'LinkDescription'")),
                  QStringLiteral("1"));
        // The expected row count is the sum of the schemas of both directions plus one for the
        // link description. Each direction must have at least one schema, or an empty set would
        // satisfy the comparison.
        const qint32 schemas = driver.xmlBusiOut().SchemaItemNum() + driver.xmlBusiIn().SchemaItemNum();
        EXPECT_GT(driver.xmlBusiOut().SchemaItemNum(), 0);
        EXPECT_GT(driver.xmlBusiIn().SchemaItemNum(), 0);
        EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM ISCH WHERE ISCH_ICFG_ID = 1")),
                  QString::number(schemas + 1));
    }
};

TEST_P(ParseSvrChannelTest, ATcpPortGivesTheTcpChannelWhichTakesOverTheStoredRequests)
{
    const quint16 port = qortest::ClaimPort();
    ASSERT_NE(port, 0);
    comeAlive(QString::number(port));
    // The cast gives null for a channel of another kind as well as for none, so this one check
    // proves both that a channel was made and that it is the TCP one.
    ASSERT_NE(qobject_cast<CommTcpSvrClass *>(driver.msqServer()), nullptr);
    EXPECT_EQ(text(QStringLiteral("SELECT IMSQ_PORT V FROM IMSQ WHERE IMSQ_ICFG_ID = 1")), QString::number(port));
    expectSchemasPublished();
    // Both stored requests were claimed and queued as if they had come in.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM IACT WHERE IACT_ICFG_ID = 1")), QStringLiteral("0"));
    // Ids and priorities rise together in the stored rows, so this order does not show which of
    // the two decides it.
    EXPECT_EQ(queued(), QStringList({QStringLiteral("<LinkPmsConf DefRef3=\"13.14.1\"/>"),
                                     QStringLiteral("<LinkPmsConf DefRef3=\"13.14.2\"/>")}));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("0"));

    // A link end and a new LinkAlive keep the channel and its IMSQ row.
    CommMainSvrClass *channel = driver.msqServer();
    qint32 result = 0;
    // Port 1 serves as a marker: if the second LinkAlive wrote the IMSQ row again, the real port
    // would replace it and the check below would fail.
    ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE IMSQ SET IMSQ_PORT = 1 WHERE IMSQ_ICFG_ID = 1"), result));
    send(LinkAlive, QStringLiteral("<LinkEnd Date=\"261219\" Time=\"101012\"/>"));
    send(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101013\"/>"));
    EXPECT_EQ(driver.msqServer(), channel);
    EXPECT_EQ(text(QStringLiteral("SELECT IMSQ_PORT V FROM IMSQ WHERE IMSQ_ICFG_ID = 1")), QStringLiteral("1"));
    driver.msqServer()->Closed();
}

TEST_P(ParseSvrChannelTest, LinkDescriptionAndSchemaRepublishTheSchemasOnlyWhileAlive)
{
    // Port 0 lets the system choose a free port. The probe is destroyed when the lambda returns,
    // which releases the port for the channel to listen on.
    const quint16 port = [] {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
    }();
    ASSERT_NE(port, 0);
    comeAlive(QString::number(port));
    const QString rows = QStringLiteral("SELECT COUNT(*) V FROM ISCH WHERE ISCH_ICFG_ID = 1");
    const QString published = text(rows);
    qint32 result = 0;
    const QString clear = QStringLiteral("DELETE FROM ISCH WHERE ISCH_ICFG_ID = 1");
    // The rows are deleted before each record, so a count above 0 can only come from that record.
    // Both records leave the table empty in state LinkStartReq and bring back the full number of
    // rows in state LinkAlive.
    for (const auto &[state, record, expected] :
         {std::tuple{LinkStartReq, QStringLiteral("<Schema/>"), QStringLiteral("0")},
          std::tuple{LinkStartReq, QStringLiteral("<LinkDescription/>"), QStringLiteral("0")},
          std::tuple{LinkAlive, QStringLiteral("<Schema/>"), published},
          std::tuple{LinkAlive, QStringLiteral("<LinkDescription/>"), published}}) {
        ASSERT_TRUE(comm.Send(clear, result));
        send(state, record);
        EXPECT_EQ(text(rows), expected) << record.toStdString() << " at " << state;
    }
    driver.msqServer()->Closed();
}

TEST_P(ParseSvrChannelTest, NoPortGivesTheMessageQueuesWhichLeaveTheStoredRequests)
{
    // No broker listens on the port the DBS node names: the channel is
    // made and published, but does not open, and the link is not alive.
    const quint16 brokerPort = [] {
        QTcpServer probe;
        return probe.listen(QHostAddress::LocalHost, 0) ? probe.serverPort() : quint16(0);
    }();
    WriteConf(GetCommPath(ConfObjRef(QStringLiteral("PMS1"))) + QStringLiteral("/DBS"),
              QStringLiteral("MsqBrokerPort"), false, QString::number(brokerPort));
    comeAlive(QString());
    auto *queues = qobject_cast<CommMsqSvrClass *>(driver.msqServer());
    ASSERT_NE(queues, nullptr);
    // The broker port comes from MsqBrokerPort, while IMSQ_PORT is published as 0 because there is
    // no TCP port; the queue name in IMSQ_MQ_NAME is filled in its place.
    EXPECT_EQ(queues->settings().port, brokerPort);
    EXPECT_EQ(text(QStringLiteral("SELECT IMSQ_PORT V FROM IMSQ WHERE IMSQ_ICFG_ID = 1")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT IMSQ_MQ_NAME V FROM IMSQ WHERE IMSQ_ICFG_ID = 1")),
              QStringLiteral("SERV1_") + GetClientName(true));
    expectSchemasPublished();
    // The stored requests are for TCP servers only.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) V FROM IACT WHERE IACT_ICFG_ID = 1")), QStringLiteral("2"));
    EXPECT_TRUE(queued().isEmpty());
    EXPECT_TRUE(std::any_of(events.errors.begin(), events.errors.end(),
                            [](const QString &e) { return e.contains(QStringLiteral("did not open")); }));
    // The status stays at the -2 of the link start, since the failed opening keeps the LinkAlive
    // from being recorded.
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("-2"));
}

TEST_P(ParseSvrChannelTest, APortThatCannotBeListenedOnAsksTheMainWindowForARestart)
{
    // Another program holds the port the DBS node names.
    QTcpServer holder;
    // The holder lives to the end of the test, so the port stays taken while the driver tries to
    // listen on it.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    // The main window of the program, which decides between a restart and
    // the configuration editor.
    qortest::FakeDriverHost window;
    // Init already ran with the other host, so this works because the driver finds the window
    // through the collection at the time it needs it.
    col.set(QStringLiteral("ObjForm"), Variant::object(&window));
    WriteConf(GetCommPath(ConfObjRef(QStringLiteral("PMS1"))) + QStringLiteral("/DBS"), QStringLiteral("MsqTcpPort"),
              false, QString::number(holder.serverPort()));
    // The send helper sets the property on the fixture's host, which is no longer the ObjForm, so
    // the state has to be set on the window as well before each record.
    window.linkState = LinkStartReq;
    send(LinkStartReq, QStringLiteral("<LinkStart Date=\"261219\" Time=\"101010\"/>"));
    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\"/>"));
    window.linkState = LinkAliveReq;
    send(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101011\"/>"));
    EXPECT_NE(qobject_cast<CommTcpSvrClass *>(driver.msqServer()), nullptr);
    // One entry means the window was asked once. It carries the path of the COMM node, the number
    // of the Comm_Connect error and the word wait.
    EXPECT_EQ(window.notOpened, QStringList{QStringLiteral("./QOR5/PMS1/COMM|%1|wait").arg(qint32(Comm_Connect))});
    EXPECT_TRUE(std::any_of(events.errors.begin(), events.errors.end(),
                            [](const QString &e) { return e.contains(QStringLiteral("did not open")); }));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("-2"))
        << "the link is not alive while nothing listens";
    // The window is a local object and is gone before the fixture is torn down, so the collection
    // must not keep its address.
    col.set(QStringLiteral("ObjForm"), Variant::object(&host));
}

INSTANTIATE_TEST_SUITE_P(Backends, ParseSvrChannelTest, BothBackends(), BackendNamer());

} // namespace
