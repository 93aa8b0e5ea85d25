// The VXA posting link inside its link controller on virtual time: the link
// comes up on the PMS's ping answer, postings go out through the controller
// and the PMS's answers come back to the device side, and the poll takes the
// controller's own send path.
#include "controller/ControllerRig.h"

#include "server/ParseSvrVXAClass.h"

using namespace qor;
using namespace qortest;

namespace {

const QChar Stx(0x02);
const QString Ping = QStringLiteral(" 0") + QString(16, u' ');

// The object's layers with the real VXA driver in place of the scripted one.
class VxaLayers : public TestLayers
{
public:
    std::unique_ptr<ParseMainClass> CreateParse(ObjPropertyCol &, QString &, bool) override
    {
        auto d = std::make_unique<ParseSvrVXAClass>();
        vxa = d.get();
        return d;
    }
    ParseSvrVXAClass *vxa = nullptr;
};

QString VxaConf()
{
    return QStringLiteral(
        "<QOR5><GENERAL/>"
        "<QOR1 Required=\"Y\" RefNum=\"5\"><PARSE FktLogo=\"CSB\" XmlDecl=\"N\" "
        "XmlPackEmptyAttr=\"Y\"><CSB/></PARSE><PROT/><COMM Layer1=\"COM\" Port=\"1\"/><MON/></QOR1>"
        "<PMS1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"VXA\">"
        "<PARSE FktLogo=\"PROTEL\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><PROTEL PollTimer=\"60\" "
        "PathId=\"1\" SalesItemizerNum=\"16\" PostInfoLength=\"16\" GuestNotFoundMess=\"\" "
        "ChargeFormat=\"#0.00\" ChargeSeparator=\".\" PostListItemFormat=\"GuestName&quot; &quot;RoomNum\" "
        "RoomPaymethod=\"16,1:2|116,1:2\" CcPaymethod=\"\"/></PARSE>"
        "<PROT ReInit_On_ExpEnq=\"N\"/><COMM Layer1=\"TCP\" Port=\"5000\" Param=\"\"/><MON/></PMS1>"
        "</QOR5>");
}

class VxaControllerTest : public VirtualTimeTest
{
protected:
    void TearDown() override
    {
        form.reset();
        loop.pump(0);
    }
    bool make()
    {
        confFile.emplace(VxaConf());
        layers.monSettings.logFileName = logDir.path() + QStringLiteral("/<ObjName>.RTF");
        form = std::make_unique<QOR5Form>(&host, &layers);
        QObject::connect(form.get(), &QOR5Form::monitorLine, form.get(), [this](qint32 type, const Variant &value) {
            mon.push_back({type, value});
        });
        col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
        col.set(QStringLiteral("PmsNum"), Variant(1));
        col.set(QStringLiteral("QorNum"), Variant(1));
        return form->Init(col, false);
    }
    StateTransport &transport() { return *layers.transport; }
    void pmsAnswers(const QString &ws, const QString &type, const QString &data)
    {
        transport().deliver(ws.rightJustified(2, u' ') + QStringLiteral("PMS             ") + Stx + type + data);
        loop.pump(100);
    }
    // The monitor lines, for a failure's message.
    std::string monText() const
    {
        std::string text;
        for (const MonLine &m : mon)
            text += m.value.toString().toStdString() + "\n";
        return text;
    }

    QTemporaryDir logDir;
    std::optional<ConfFile> confFile;
    RecordingHost host;
    VxaLayers layers;
    ObjPropertyCol col;
    std::unique_ptr<QOR5Form> form;
    std::vector<MonLine> mon;
};

} // namespace

TEST_F(VxaControllerTest, PostingsTravelBothWaysThroughTheController)
{
    ASSERT_TRUE(make()) << monText();
    ASSERT_NE(layers.vxa, nullptr);
    // The link's schemas, as the main window hands them to the controller.
    XmlDocClass linkSchemas;
    linkSchemas.Init(QStringLiteral("N"), true);
    SetStdSchemaCache(linkSchemas, linkSchemas);
    host.schemaCache = linkSchemas.SchemaCache();
    layers.vxa->XmlLinkDescription()->LoadXml(
        QStringLiteral("<LinkDescription Date=\"260101\" Time=\"120000\" RequestType=\"0\"/>"));
    form->SetLinkAllow(LinkCommOn);
    form->SetLinkAllow(LinkStart);
    loop.pump(100);
    // The controller's LinkAlive goes out as the ping; the PMS's answer to
    // it brings the link up.
    form->SetLinkAllow(LinkAlive);
    loop.pump(100);
    ASSERT_TRUE(transport().written.contains(Ping)) << transport().written.join(u'|').toStdString() << monText();
    transport().deliver(Ping);
    loop.pump(100);
    ASSERT_EQ(form->LinkState(), LinkAlive) << monText();

    // A posting of the device side goes out as a VXA record.
    transport().written.clear();
    form->Send(QStringLiteral("<PostRequest xmlns=\"x-schema:PostRequestSchema_I\" WSNum=\"3\" "
                              "PostInformation=\"101\" PostListItemNum=\"1\" PaymentMethod=\"16\" SalesOutlet=\"2\" "
                              "TotalAmount=\"1234\"/>"),
               QOR5Form::PrioLink);
    loop.pump(100);
    QString posting;
    for (const QString &w : transport().written)
        if (w.contains(QStringLiteral(" 2 101")))
            posting = w;
    ASSERT_FALSE(posting.isEmpty()) << transport().written.join(u'|').toStdString() << monText();
    EXPECT_TRUE(posting.startsWith(QStringLiteral(" 3Morvane")));
    EXPECT_TRUE(posting.contains(QStringLiteral("     12.34")));

    // Its answer comes back to the device side.
    host.toDevice.clear();
    mon.clear();
    pmsAnswers(QStringLiteral("3"), QStringLiteral(" 2"), QStringLiteral("Doe Jon      101"));
    ASSERT_FALSE(host.toDevice.empty()) << monText();
    EXPECT_EQ(ElementOf(host.toDevice.back().xml), QStringLiteral("PostAnswer"));
    EXPECT_EQ(AttrOf(host.toDevice.back().xml, QStringLiteral("AnswerStat")), QStringLiteral("OK"));

    // Outlet 3 is not the PMS's: answered at once, nothing sent.
    transport().written.clear();
    host.toDevice.clear();
    form->Send(QStringLiteral("<PostRequest xmlns=\"x-schema:PostRequestSchema_I\" WSNum=\"4\" "
                              "PostInformation=\"102\" PostListItemNum=\"1\" PaymentMethod=\"16\" SalesOutlet=\"3\" "
                              "TotalAmount=\"100\"/>"),
               QOR5Form::PrioLink);
    loop.pump(100);
    for (const QString &w : transport().written)
        EXPECT_FALSE(w.contains(QStringLiteral("102"))) << w.toStdString();
    ASSERT_FALSE(host.toDevice.empty());
    EXPECT_EQ(AttrOf(host.toDevice.back().xml, QStringLiteral("AnswerStat")), QStringLiteral("IA"));
    EXPECT_EQ(AttrOf(host.toDevice.back().xml, QStringLiteral("ClearText")), QStringLiteral("Invalid account"));

    // The poll goes out through the controller every 60 seconds.
    transport().written.clear();
    loop.advance(60 * 1000 + 100);
    EXPECT_TRUE(transport().written.contains(Ping)) << transport().written.join(u'|').toStdString();
}
