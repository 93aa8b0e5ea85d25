// The interface server's run state in the PMS database as its link starts,
// comes alive and ends, on both database backends.
#include "CommDbsRig.h"
#include "ScriptedMsqServer.h"

#include "core/ControlHost.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonClass.h"
#include "monitor/QorErrorClass.h"
#include "server/ParseSvrClass.h"
#include "server/SvrInterfaceConfig.h"

using namespace qor;
using namespace qor::test;

namespace {

const char *const ServerConf
    = R"(<QOR5><QOR1/><GENERAL><GlobalDbsConnect0 User="postgres" Alias="Y6" Pwd="" VpdHotelId=""/></GENERAL>
<PMS1 RefNum="5"><PARSE FktLogo="SERV" XmlDecl="N" XmlPackEmptyAttr="Y"><SERV QorNum="1"/></PARSE>
<COMM Layer1="DBS" Port="GlobalDbsConnect" Param="0" MsqTcpPort="5021"><DBS DbsDebugMode="N" PmsUserPwd=""/></COMM></PMS1></QOR5>)";

// What the server hands up to the device side, as XML text.
class UpSink : public ParseMainEvents
{
public:
    void OnSend(const QString &, qint32 &, const QString &) override {}
    void OnReceived(XmlDocClass *poXmlIn) override { received.push_back(poXmlIn->Xml(false, true)); }
    void OnError(qint32, const QString &psSource, const QString &psDescr, const QString &, qint32) override
    {
        errors.push_back(psSource + QStringLiteral(": ") + psDescr);
    }
    void OnMonDisplay(qint32, const Variant &) override {}

    std::vector<QString> received;
    std::vector<QString> errors;
};

class ParseSvrLinkLifeTest : public CommDbsTest
{
protected:
    void SetUp() override
    {
        CommDbsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        conf = std::make_unique<ConfFile>(QString::fromUtf8(ServerConf));
        ASSERT_TRUE(up());
        SvrInterfaceConfig::SetBuildViews(false);
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("QorError"), Variant::object(&error));
        col.set(QStringLiteral("MonClass"), Variant::object(&mon));
        col.set(QStringLiteral("CommClass"), Variant::object(&comm));
        driver.SetParseEvt(&events);
        ASSERT_TRUE(driver.Init(col));
        driver.setMsqServer(std::make_unique<ScriptedMsqServer>(), 5021);
    }

    void send(qint32 linkState, const QString &record)
    {
        host.setProperty("LinkState", linkState);
        qint32 result = 0;
        driver.Send(record, result);
    }

    QString text(const QString &sql)
    {
        EXPECT_TRUE(comm.Query(sql)) << sql.toStdString();
        return comm.ReadField(Variant(QStringLiteral("V"))).toString();
    }

    ControlHost host;
    QorErrorClass error;
    MonClass mon;
    UpSink events;
    ParseSvrClass driver;
};

TEST_P(ParseSvrLinkLifeTest, StartAliveAndEndAreWrittenAsTheInterfacesStatus)
{
    const QString status = QStringLiteral("SELECT ICFG_STATUS V FROM ICFG WHERE ICFG_ID = 1");
    send(LinkStartReq, QStringLiteral("<LinkStart Date=\"261219\" Time=\"101010\"/>"));
    EXPECT_EQ(text(status), QStringLiteral("-2"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_VERS V FROM ICFG WHERE ICFG_ID = 1")), SvrInterfaceConfig::IcfgVersion());
    EXPECT_EQ(driver.interfaceConfig().mvHotelId.toString(), QStringLiteral("1"));

    driver.XmlLinkDescription()->LoadXml(QStringLiteral("<LinkDescription InterfaceFamily=\"PB\"/>"));
    send(LinkAliveReq, QStringLiteral("<LinkAlive Date=\"261219\" Time=\"101011\"/>"));
    EXPECT_EQ(text(status), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICFG_TYPE V FROM ICFG WHERE ICFG_ID = 1")), QStringLiteral("PB"));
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
    EXPECT_TRUE(events.received.back().startsWith(QStringLiteral("<LinkEnd"))) << events.received.back().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, ParseSvrLinkLifeTest, BothBackends(), BackendNamer());

} // namespace
