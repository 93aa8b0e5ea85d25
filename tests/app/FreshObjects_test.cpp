// Objects as a new user gets them: a device node without any item takes the
// default simulated type, is declared by the real definitions and comes
// alive with a simulated PMS, all on the virtual clock.
#include "support/LayerTestKit.h"
#include "support/VirtualTime.h"

#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "controller/QOR5Form.h"
#include "xml/XmlConfigModule.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonHooks.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

class FreshObjectsTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        InitFktLogoList();
        RegisterLinkClasses();
        SetDefFktLogoHook([](const QString &side) { return GetDefFktLogo(side); });
        previous = QDir::currentPath();
    }
    void TearDown() override
    {
        controller.reset();
        loop.pump(0);
        SetDefFktLogoHook({});
        QDir::setCurrent(previous);
    }
    QString previous;
    std::unique_ptr<MainController> controller;
};

TEST_F(FreshObjectsTest, ADeviceNodeWithoutItemsIsSimulatedAndComesAlive)
{
    ConfFile file(QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/>"
                                 "<COMM Layer1=\"SIM\"/></PMS1><GENERAL/></QOR5>"));
    QDir::setCurrent(QFileInfo(file.path()).absolutePath());
    controller = std::make_unique<MainController>();
    controller->SetUnattended(true);
    QStringList lines;
    QObject::connect(controller.get(), &MainController::monitorLine, controller.get(),
                     [&](const QString &t) { lines << t; });
    loop.post([&] { controller->Load(file.path()); });
    loop.advance(5000);

    ASSERT_NE(controller->QorForm(1), nullptr);
    EXPECT_TRUE(lines.filter(QStringLiteral("unsuccessful")).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(ReadConf(GetParsePath(QStringLiteral("QOR1")), QStringLiteral("FktLogo")), QStringLiteral("SIM"));
    ASSERT_NE(controller->QorForm(1)->Parse(), nullptr);
    EXPECT_STREQ(controller->QorForm(1)->Parse()->metaObject()->className(), "qor::ParseSimClass");
    EXPECT_EQ(controller->QorForm(1)->LinkState(), LinkAlive);
    EXPECT_EQ(controller->PmsForm(1)->LinkState(), LinkAlive);
}

} // namespace
