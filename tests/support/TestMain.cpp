// Entry point of the headless tests: a core application for the loop and the
// object model.
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    qortest::TestEnvironment environment;
    return RUN_ALL_TESTS();
}
