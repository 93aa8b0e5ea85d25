// The link controller as its driver's host: the driver finds it in its
// collection and reaches it only through typed calls, so what a driver asks
// (hold the link down, refresh a node, queue a record) acts on the real
// controller.
#include "ControllerRig.h"

#include "core/CollectionRoutines.h"
#include "xml/XmlConfigModule.h"
#include "layers/DriverHost.h"
#include "pmslink/PmsLinkSecurity.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A PMS-side driver whose link carries card data: without an
// authorisation key its link description is refused, as the PMS links do.
class KeyCheckingDriver : public ScriptedDriver
{
    // The expiry date's order of the Kova link, whose node it reads.
    static constexpr bool SwapsExpiry = true;

public:
    KeyCheckingDriver(std::vector<QString> &log, bool pmsSide)
        : ScriptedDriver(log, pmsSide), security(this, QStringLiteral("KeyCheckingDriver"), SwapsExpiry)
    {
    }
    bool Init(ObjPropertyCol &col) override
    {
        const QString objName = GetColItem(col, QStringLiteral("ObjName")).toString();
        const QString parsePath = GetParsePath(ConfObjRef(objName));
        security.setObject(&col, objName, parsePath, parsePath + QStringLiteral("/KOVA"));
        security.readAuthKey();
        return ScriptedDriver::Init(col);
    }
    void Send(const QString &psXmlOut, qint32 &piResult) override
    {
        if (ElementOf(psXmlOut) == QLatin1String("LinkDescription")) {
            XmlDocClass doc;
            doc.Init(QStringLiteral("N"), true);
            doc.LoadXml(psXmlOut);
            if (!security.writeLinkDescription(doc, 1, piResult))
                return;
        }
        ScriptedDriver::Send(psXmlOut, piResult);
    }

    PmsLinkSecurity security;
};

class DriverHostTest : public ControllerTest
{
protected:
    void useKeyCheckingDriver()
    {
        layers.makeDriver = [](std::vector<QString> &log, bool pmsSide) {
            return std::make_unique<KeyCheckingDriver>(log, pmsSide);
        };
    }
};

TEST_F(DriverHostTest, TheControllerIsFoundAsItsDriversHost)
{
    useKeyCheckingDriver();
    // A plain key is enciphered in the configuration, and the editor is
    // asked to show the node anew.
    ASSERT_TRUE(make(QStringLiteral("PMS1"), ObjectConf({{QStringLiteral("KOVA"), QStringLiteral("QorAuthKey"),
                                                          QStringLiteral("plain-key")}})));
    EXPECT_EQ(host.refreshed, std::vector<QString>{QStringLiteral("./QOR5/PMS1/PARSE/KOVA")});

    DriverHost *driverHost = DriverHostOf(&form->PropertyCol());
    ASSERT_EQ(driverHost, static_cast<DriverHost *>(form.get()));
    form->SetLinkAllow(LinkCommOn);
    EXPECT_EQ(driverHost->LinkState(), LinkCommOn);
    EXPECT_EQ(&driverHost->Controls(), static_cast<ControlHost *>(form.get()));
}

TEST_F(DriverHostTest, ARefusedKeyHoldsTheLinkDown)
{
    useKeyCheckingDriver();
    ASSERT_TRUE(make(QStringLiteral("PMS1")));
    form->SetLinkAllow(LinkCommOn);
    after(500, [this] { driver().Received(QStringLiteral("<LinkStart Date=\"260101\" Time=\"120000\"/>")); });
    form->SetLinkAllow(LinkStart);
    ASSERT_EQ(form->LinkState(), LinkStart);

    form->SetLinkAllow(LinkAlive);
    EXPECT_EQ(form->LinkAllow(), LinkCommOff);
    EXPECT_EQ(form->LinkState(), LinkCommOff);
    ASSERT_FALSE(transport().allowed.empty());
    EXPECT_EQ(transport().allowed.back(), CommOff);
    EXPECT_TRUE(driver().sent.empty()) << "nothing goes out without a key";
    EXPECT_EQ(ReadConf(QStringLiteral("./QOR5/PMS1/PARSE/KOVA"), QStringLiteral("QorAuthKey")),
              QStringLiteral("(QorAuthKey is needed)"));
}

} // namespace

// A driver's transport that does not come up: the links are restarted when
// the main window's first initialisation is still pending, else the editor
// opens at the transport's node.
TEST_F(DriverHostTest, ATransportThatDoesNotOpenRestartsOrOpensTheEditor)
{
    ASSERT_TRUE(make(QStringLiteral("PMS1"), ObjectConf()));
    DriverHost *driverHost = DriverHostOf(&form->PropertyCol());
    ASSERT_NE(driverHost, nullptr);

    driverHost->TransportDidNotOpen(QStringLiteral("./QOR5/PMS1/COMM"), Comm_Connect);
    EXPECT_EQ(host.StartStopReq(), 0);
    ASSERT_EQ(host.opened.size(), 1u);
    EXPECT_EQ(host.opened[0].path, QStringLiteral("./QOR5/PMS1/COMM"));
    EXPECT_EQ(host.opened[0].number, Comm_Connect);

    host.initReq = 1;
    driverHost->TransportDidNotOpen(QStringLiteral("./QOR5/PMS1/COMM"), Comm_Connect);
    EXPECT_EQ(host.StartStopReq(), 29);
    EXPECT_EQ(host.opened.size(), 1u);
}
