// Entry point of the headless tests: a core application for the loop and the
// object model.
#include "platform/PlatformServices.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    // The tests run on the machine's services, as the program does.
    qor::InstallPlatformServices();
    qortest::TestEnvironment environment;
    return RUN_ALL_TESTS();
}
