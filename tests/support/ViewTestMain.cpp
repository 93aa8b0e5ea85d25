// Entry point of the view tests: a widget application on the offscreen
// platform.
#include "platform/PlatformServices.h"
#include "support/TestEnvironment.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The tests run on the machine's services, as the program does.
    qor::InstallPlatformServices();
    qortest::TestEnvironment environment;
    return RUN_ALL_TESTS();
}
