// Test entry point: a Qt application object for the loop and the object
// model, and the same regional settings on every machine.
#include "core/RegionalSettings.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    qor::RegionalSettings::setCurrent(qor::RegionalSettings());
    // Protected values made by tests are bound to a throw-away host key.
    QTemporaryDir keyDir;
    qputenv("QOR5_HOST_KEY_FILE", keyDir.filePath(QStringLiteral("HostKey.bin")).toLocal8Bit());
    return RUN_ALL_TESTS();
}
