// The VXA posting link inside its controller, with its real VXCTCP framing
// and TCP client transport, against a scripted PMS peer on the loopback
// address, on the Qt event loop. Waits are bounded.
#include "VxaPmsPeer.h"
#include "controller/ControllerRig.h"

#include "actions/BuiltInSchemas.h"
#include "core/EventLoop.h"
#include "layers/ProtClass.h"
#include "server/ParseSvrVXAClass.h"
#include "transports/CommTcpClienClass.h"
#include "transports/QtTcpSocketPort.h"
#include "transports/TcpSettings.h"

#include <QTcpServer>
#include <QTcpSocket>

using namespace qor;
using namespace qortest;

namespace {

// Upper bound for one wait of the test on the link's state or on a record at the device side. The
// peer's next() doesn't use it but has its own default of 10000 ms.
constexpr int WaitMs = 10000;
constexpr char Stx = VxaPmsPeer::Stx;

// Callers put the result in an ASSERT_TRUE, so a condition that never comes true ends the test
// there, and no later step works with a missing socket or answer.
bool waitFor(const std::function<bool()> &done)
{
    return WaitUntil(done, WaitMs, 5);
}

// The object's real layers: the VXA driver, its framing and its transport.
class VxaRealLayers : public TestLayers
{
public:
    // These three overrides take the place of the rig's scripted layers; whatever else the
    // controller asks of its layers still comes from TestLayers.
    std::unique_ptr<ParseMainClass> CreateParse(ObjPropertyCol &, QString &, bool) override
    {
        return std::make_unique<ParseSvrVXAClass>();
    }
    std::unique_ptr<ProtMainClass> CreateProt(ObjPropertyCol &, QString &, bool) override
    {
        return std::make_unique<ProtClass>();
    }
    std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &, QString &, bool) override
    {
        return std::make_unique<CommTcpClienClass>();
    }
};

// The port is a parameter because the peer's is known only once it listens. PMS1 is a TCP client
// to that port, with CheckSum N to match the peer, which puts nothing but SOH and ETX around its
// data. The test reads the peer's records strictly in order, so a second ping ahead of the posting
// would be taken for the posting.
QString Conf(quint16 port)
{
    return QStringLiteral(
               "<QOR5><GENERAL/>"
               "<QOR1 Required=\"Y\" RefNum=\"5\"><PARSE FktLogo=\"CSB\" XmlDecl=\"N\" "
               "XmlPackEmptyAttr=\"Y\"><CSB/></PARSE><PROT/><COMM Layer1=\"COM\" Port=\"1\"/><MON/></QOR1>"
               "<PMS1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"VXA\">"
               "<PARSE FktLogo=\"PROTEL\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><PROTEL PollTimer=\"0\" "
               "PathId=\"1\" SalesItemizerNum=\"16\" PostInfoLength=\"16\" GuestNotFoundMess=\"\" "
               "ChargeFormat=\"#0.00\" ChargeSeparator=\".\" PostListItemFormat=\"GuestName&quot; &quot;RoomNum\" "
               "RoomPaymethod=\"\" CcPaymethod=\"\"/></PARSE>"
               "<PROT Layer2=\"VXCTCP\" CheckSum=\"N\" RecBuffTimeOut=\"0\" RecMaxLength=\"4000\" "
               "MaxStackCount=\"10\" ReInit_On_ExpEnq=\"N\"/>"
               "<COMM Layer1=\"TCP/C\" Port=\"%1\" Param=\"LOCAL\" CheckState=\"Y\"><TCP_C SendTimeOut=\"0\"/>"
               "</COMM><MON/></PMS1></QOR5>")
        .arg(port);
}

} // namespace

// Both ends run in this one process, and the peer's waits pump the event loop they share. The
// steps build on each other: connection, start, ping and its answer, and only then a posting and
// its answer.
TEST(VxaLoopbackTest, PostingsAndAnswersOverTheLoopback)
{
    RegisterQtTcpSocketClass();
    // Listening on port 0 lets the system pick a free port, so the peer has to exist before the
    // configuration that names its port. The function passed in is what next() calls while it
    // waits; without it the link in this process would not get to run.
    VxaPmsPeer pms([] { EventLoop::current().pump(5); });
    ConfFile conf(Conf(pms.server.serverPort()));
    QTemporaryDir logDir;
    RecordingHost host;
    VxaRealLayers layers;
    layers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
    XmlDocClass linkSchemas;
    linkSchemas.Init(QStringLiteral("N"), true);
    SetStdSchemaCache(linkSchemas, linkSchemas);
    host.schemaCache = linkSchemas.SchemaCache();

    // The form takes plain pointers to host and layers, which are declared before it so that they
    // outlive it even when an ASSERT leaves the test early.
    auto form = std::make_unique<QOR5Form>(&host, &layers);
    std::string monText;
    QObject::connect(form.get(), &QOR5Form::monitorLine, form.get(),
                     [&monText](qint32, const Variant &value) { monText += value.toString().toStdString() + "\n"; });
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    ASSERT_TRUE(form->Init(col, false));

    form->SetLinkAllow(LinkCommOn);
    // Both conditions are needed: the peer writes through its socket without checking it, and the
    // link must have reached LinkCommOn before it is allowed to start.
    ASSERT_TRUE(waitFor([&] { return pms.socket != nullptr && form->LinkState() >= LinkCommOn; }));
    form->SetLinkAllow(LinkStart);
    form->SetLinkAllow(LinkAlive);
    // next() has already taken off SOH and ETX, so the text begins with the two-character
    // workstation field, here a blank and 0.
    const QString ping = pms.next();
    ASSERT_EQ(ping.left(2), QStringLiteral(" 0")) << ping.toStdString();
    // The answer repeats the ping's 18 characters and ends with STX, with no type or data behind
    // it; send() adds SOH and ETX.
    pms.send(QByteArray(" 0") + QByteArray(16, ' ') + Stx);
    ASSERT_TRUE(waitFor([&] { return form->LinkState() == LinkAlive; }));

    // Device side to PMS: a posting goes out as its VXA record.
    form->Send(QStringLiteral("<PostRequest xmlns=\"x-schema:PostRequestSchema_I\" WSNum=\"12\" "
                              "PostInformation=\"204\" PostListItemNum=\"1\" PaymentMethod=\"16\" "
                              "TotalAmount=\"2550\"/>"),
               QOR5Form::PrioLink);
    // WSNum 12 fills the two-character workstation field, and TotalAmount 2550 appears as 25.50,
    // set right in ten characters, hence the five blanks in the check below.
    const QString posting = pms.next();
    ASSERT_TRUE(posting.startsWith(QStringLiteral("12Morvane"))) << posting.toStdString();
    EXPECT_TRUE(posting.contains(QStringLiteral(" 2 204"))) << posting.toStdString();
    EXPECT_TRUE(posting.contains(QStringLiteral("     25.50"))) << posting.toStdString();

    // PMS to device side: the posting answer reaches the routing.
    pms.send(QByteArray("12PMS             ") + Stx + QByteArray(" 2Jon Doe      204"));
    // The whole list is searched, not just its last entry, because other records may reach the
    // device side before or after the PostAnswer.
    ASSERT_TRUE(waitFor([&] {
        for (const auto &r : host.toDevice)
            if (ElementOf(r.xml) == QStringLiteral("PostAnswer"))
                return true;
        return false;
    }));
    QString answer;
    // Without a break the last PostAnswer wins. The wait above has made sure that there is one, so
    // the answer isn't empty here.
    for (const auto &r : host.toDevice)
        if (ElementOf(r.xml) == QStringLiteral("PostAnswer"))
            answer = r.xml;
    EXPECT_EQ(AttrOf(answer, QStringLiteral("AnswerStat")), QStringLiteral("OK"));
    EXPECT_EQ(AttrOf(answer, QStringLiteral("RoomNum")), QStringLiteral("204"));
    // The form is released by hand, not at the end of the scope, so that the loop can still run
    // afterwards while host, layers and peer exist.
    form.reset();
    // The released layers are deleted from the loop.
    EventLoop::current().pump(100);
}
