// The card-payment gateway inside its link controller, on the Qt event loop:
// the controller starts the link, the gateway listens on a real loopback
// port, a scripted workstation exchanges keys and sends an enciphered card
// authorisation, the controller routes it to the device side, and the
// payment device's answer sent through the controller reaches only that
// workstation. The object's own framing and transport are the rig's.
#include "EftTestKit.h"
#include "controller/ControllerRig.h"

#include "actions/BuiltInSchemas.h"
#include "core/EventLoop.h"
#include "actions/CardDataCrypt.h"
#include "transports/QtTcpSocketPort.h"

using namespace qor;
using namespace qortest;

namespace {

class EftLayers : public TestLayers
{
public:
    std::unique_ptr<ParseMainClass> CreateParse(ObjPropertyCol &, QString &, bool) override
    {
        auto d = std::make_unique<ParseSvrEftClass>();
        eft = d.get();
        return d;
    }
    ParseSvrEftClass *eft = nullptr;
};

QString Conf(quint16 port)
{
    return QStringLiteral(
               "<QOR5><GENERAL/>"
               "<QOR1 Required=\"Y\" RefNum=\"5\"><PARSE FktLogo=\"CSB\" XmlDecl=\"N\" "
               "XmlPackEmptyAttr=\"Y\"><CSB/></PARSE><PROT/><COMM Layer1=\"COM\" Port=\"1\"/><MON/></QOR1>"
               "<PMS1 Required=\"Y\" RefNum=\"20\" ObjCaption=\"EFT\">"
               "<PARSE FktLogo=\"XML_ZMPOS_EFT\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><XML_ZMPOS_EFT/>"
               "</PARSE><PROT ReInit_On_ExpEnq=\"N\"/><COMM Layer1=\"TCP_IDX\" Port=\"%1\"/><MON/></PMS1></QOR5>")
        .arg(port);
}

} // namespace

TEST(EftControllerTest, ACardAuthorisationTravelsThroughTheControllerAndBack)
{
    RegisterQtTcpSocketClass();
    QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
    const quint16 port = FreeLoopbackPort();
    ConfFile conf(Conf(port));
    const QString authKey = StripCryptTag(NewDes3Key(192).KeyText);
    WriteConfProtected(EftTypePath, QStringLiteral("QorAuthKey"), authKey);

    QTemporaryDir logDir;
    RecordingHost host;
    EftLayers layers;
    layers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
    XmlDocClass linkSchemas;
    linkSchemas.Init(QStringLiteral("N"), true);
    SetStdSchemaCache(linkSchemas, linkSchemas);
    host.schemaCache = linkSchemas.SchemaCache();

    auto form = std::make_unique<QOR5Form>(&host, &layers);
    std::vector<QString> monitor;
    QObject::connect(form.get(), &QOR5Form::monitorLine, form.get(),
                     [&monitor](qint32, const Variant &value) { monitor.push_back(value.toString()); });
    ObjPropertyCol col;
    col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
    col.set(QStringLiteral("PmsNum"), Variant(1));
    col.set(QStringLiteral("QorNum"), Variant(1));
    ASSERT_TRUE(form->Init(col, false));
    ASSERT_NE(layers.eft, nullptr);

    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    form->SetLinkAllow(LinkAlive);
    ASSERT_TRUE(WaitForEft([&] { return form->LinkState() == LinkAlive; }));
    ASSERT_NE(layers.eft->PmsServer(), nullptr);

    WorkstationPeer one;
    WorkstationPeer two;
    ASSERT_TRUE(one.connectTo(port));
    ASSERT_TRUE(two.connectTo(port));
    ASSERT_TRUE(WaitForEft([&] { return layers.eft->PmsCommTab().size() == 3; }));
    for (auto [peer, ws] : {std::pair{&one, "21"}, std::pair{&two, "22"}}) {
        ASSERT_NO_FATAL_FAILURE(peer->agreeKey(authKey, QLatin1String(ws)));
    }
    ASSERT_TRUE(WaitForEft([&] {
        return layers.eft->PmsCommTab()[1].CryptParam.CryptKind == CryptKind_Des3
               && layers.eft->PmsCommTab()[2].CryptParam.CryptKind == CryptKind_Des3;
    }));

    host.toDevice.clear();
    one.send(EftCardRequest(one.session, QStringLiteral("21"), QStringLiteral("9")));
    auto routedRequest = [&host]() -> QString {
        for (const auto &r : host.toDevice)
            if (ElementOf(r.xml) == QStringLiteral("CcAuthor"))
                return r.xml;
        return QString();
    };
    ASSERT_TRUE(WaitForEft([&] { return !routedRequest().isEmpty(); }));
    EXPECT_EQ(AttrOf(routedRequest(), QStringLiteral("CreditcardNum")), EftCard);

    // The payment device's answer, routed to the gateway by the controller.
    form->Send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_I\" AnswerStat=\"OK\" AuthNum=\"A1\" "
                              "WSNum=\"21\" SequenceNum=\"9\"/>"),
               QOR5Form::PrioLink);
    const QStringList replies = one.read(1);
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(XmlAttrOf(replies.first(), QStringLiteral("AuthNum")), QStringLiteral("A1"));
    EXPECT_EQ(DecryptText(XmlAttrOf(replies.first(), QStringLiteral("CreditcardNum")), one.session), EftCard);
    EXPECT_TRUE(two.drain().isEmpty());

    // The card number is never in clear on the monitor, nor in the log.
    for (const QString &line : monitor)
        EXPECT_FALSE(line.contains(EftCard)) << line.toStdString();
    form.reset();
    // The released layers are deleted from the loop.
    EventLoop::current().pump(100);
    for (const QFileInfo &file : QDir(logDir.path()).entryInfoList(QDir::Files)) {
        QFile log(file.absoluteFilePath());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_FALSE(log.readAll().contains(EftCard.toLatin1())) << file.fileName().toStdString();
    }
    QtTcpSocketPort::setListenAddress(QHostAddress::Any);
}
