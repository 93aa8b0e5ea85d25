// Objects as a new user gets them: a device node without any item takes the
// default simulated type, is declared by the real definitions and comes
// alive with a simulated PMS, all on the virtual clock.
#include "app/SimulatedObjectsRig.h"

#include "controller/QOR5Form.h"
#include "monitor/LinkStateNames.h"
#include "xml/XmlConfigModule.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

using FreshObjectsTest = SimulatedObjectsTest;

TEST_F(FreshObjectsTest, ADeviceNodeWithoutItemsIsSimulatedAndComesAlive)
{
    QStringList lines;
    // Runs once build has made the controller, before its load.
    loop.post([&] {
        QObject::connect(controller.get(), &MainController::monitorLine, controller.get(),
                         [&](const QString &t) { lines << t; });
    });
    build(QStringLiteral("<QOR5><QOR1/><PMS1><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/>"
                         "<COMM Layer1=\"SIM\"/></PMS1><GENERAL/></QOR5>"));

    ASSERT_NE(controller->QorForm(1), nullptr);
    EXPECT_TRUE(lines.filter(QStringLiteral("unsuccessful")).isEmpty()) << lines.join(u'\n').toStdString();
    EXPECT_EQ(ReadConf(GetParsePath(QStringLiteral("QOR1")), QStringLiteral("FktLogo")), QStringLiteral("SIM"));
    ASSERT_NE(controller->QorForm(1)->Parse(), nullptr);
    EXPECT_STREQ(controller->QorForm(1)->Parse()->metaObject()->className(), "qor::ParseSimClass");
    EXPECT_EQ(controller->QorForm(1)->LinkState(), LinkAlive);
    EXPECT_EQ(controller->PmsForm(1)->LinkState(), LinkAlive);
}

} // namespace
