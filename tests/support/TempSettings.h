// Test fixture that points the settings files at a fresh temporary folder, so
// that no test reads or writes the real user's settings.
#pragma once

#include "core/UserSettings.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace qortest {

class TempSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(folder.isValid());
        qor::SetSettingsFolder(folder.path());
    }
    void TearDown() override { qor::SetSettingsFolder(QString()); }

    QTemporaryDir folder;
};

} // namespace qortest
