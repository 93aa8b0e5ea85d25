// Test entry point: a Qt application object for the loop and the object
// model, and the same regional settings on every machine.
#include "core/RegionalSettings.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    qor::RegionalSettings::setCurrent(qor::RegionalSettings());
    return RUN_ALL_TESTS();
}
