/*
 * Writes setting items under an application path, a section and an item number, and reads each
 * section back as one list ordered by item number. The fixture supplies the settings folder, so
 * tests that need the place on disk go through folder or SetSettingsFolder. The last test does
 * without the fixture and checks the folder used by default.
 */
#include "core/UserSettings.h"
#include "support/TempSettings.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString configApp = QStringLiteral("Qor5_Settings\\/srv/hotel configs/Tower A\\East/Qor5Config.Xml");

using UserSettings = qortest::TempSettingsTest;

TEST_F(UserSettings, ValuesReadBackUnderAConfigurationPathWithSpacesAndBackslashes)
{
    const QStringList winPos{"4815", "9600", "120", "-30", "2"};
    for (int i = 0; i < winPos.size(); ++i)
        ASSERT_TRUE(WriteSettingItem(configApp, "WinPos", winPos[i], i));
    ASSERT_TRUE(WriteSettingItem(configApp, "QOR1\\LastLogFile", ".\\Log\\QOR1 first.log", 0));

    QStringList read;
    ASSERT_TRUE(ReadSettingList(configApp, "WinPos", read));
    EXPECT_EQ(read, winPos);
    ASSERT_TRUE(ReadSettingList(configApp, "QOR1\\LastLogFile", read));
    EXPECT_EQ(read, QStringList{".\\Log\\QOR1 first.log"});
    // Nothing was written outside the settings folder.
    EXPECT_TRUE(QFile::exists(folder.filePath("UserSettings.ini")));
}

TEST_F(UserSettings, NamesThatDifferOnlyInTheirSeparatorsStayApart)
{
    // The store itself treats "/" and "\" alike as group separators.
    ASSERT_TRUE(WriteSettingItem("Qor5_Settings\\a/b", "S", "slash", 0));
    ASSERT_TRUE(WriteSettingItem("Qor5_Settings\\a\\b", "S", "backslash", 0));
    // Joined with plain separators, this path and section would name the same place as "a/b" with
    // "S" and overwrite it. The "%2Fb" item below would clash in the same way if a slash were
    // escaped without escaping the percent sign too.
    ASSERT_TRUE(WriteSettingItem("Qor5_Settings\\a", "b/S", "section", 0));
    ASSERT_TRUE(WriteSettingItem("Qor5_Settings\\a%2Fb", "S", "percent", 0));

    const std::pair<const char *, const char *> expected[] = {
        {"Qor5_Settings\\a/b", "slash"},
        {"Qor5_Settings\\a\\b", "backslash"},
        {"Qor5_Settings\\a%2Fb", "percent"},
    };
    for (const auto &[app, value] : expected) {
        QStringList read;
        ASSERT_TRUE(ReadSettingList(app, "S", read)) << app;
        EXPECT_EQ(read, QStringList{value}) << app;
    }
}

TEST_F(UserSettings, NumberedKeysReadInNumericOrderAndReversed)
{
    // Written out of order and with gaps. Sorting the keys as text would give 0, 1, 10, 11, 2,
    // while numeric order puts 2 before 10.
    const int order[] = {10, 2, 0, 11, 1};
    for (int item : order)
        ASSERT_TRUE(WriteSettingItem("Qor5_Settings\\MBR\\COM3", "SequenceNumber", QString("v%1").arg(item), item));

    QStringList read;
    ASSERT_TRUE(ReadSettingList("Qor5_Settings\\MBR\\COM3", "SequenceNumber", read));
    EXPECT_EQ(read, (QStringList{"v0", "v1", "v2", "v10", "v11"}));
    // The list still holds the five values of the first read, so this also shows that a successful
    // read replaces the content instead of appending to it.
    ASSERT_TRUE(ReadSettingList("Qor5_Settings\\MBR\\COM3", "SequenceNumber", read, true));
    EXPECT_EQ(read, (QStringList{"v11", "v10", "v2", "v1", "v0"}));
}

TEST_F(UserSettings, TextsWithTheStoreSyntaxReadBackUnchanged)
{
    // The empty text comes last on purpose: it must come back as a seventh entry and not be
    // dropped.
    const QString values[] = {"a, b", "@Variant(x)", "key=value; note", "\"quoted\"", "  blanks  ", "Zürich €", ""};
    int item = 0;
    for (const QString &value : values)
        ASSERT_TRUE(WriteSettingItem(configApp, "Texts", value, item++));
    QStringList read;
    ASSERT_TRUE(ReadSettingList(configApp, "Texts", read));
    EXPECT_EQ(read, QStringList(std::begin(values), std::end(values)));
}

TEST_F(UserSettings, RewritingAnItemReplacesIt)
{
    // Only item 3 exists, so the list read back has one entry; the unused numbers 0 to 2 are not
    // filled with blanks.
    ASSERT_TRUE(WriteSettingItem(configApp, "WinPos", "100", 3));
    ASSERT_TRUE(WriteSettingItem(configApp, "WinPos", "200", 3));
    QStringList read;
    ASSERT_TRUE(ReadSettingList(configApp, "WinPos", read));
    EXPECT_EQ(read, QStringList{"200"});
}

TEST_F(UserSettings, MissingSectionGivesFalseAndLeavesTheList)
{
    // The list starts with an entry so that a failed read which cleared it would be noticed. The
    // first call misses the section, the second the whole application path.
    QStringList read{"kept"};
    EXPECT_FALSE(ReadSettingList(configApp, "NoSuchSection", read));
    EXPECT_FALSE(ReadSettingList("Qor5_Settings\\Nothing", "WinPos", read));
    EXPECT_EQ(read, QStringList{"kept"});
}

TEST_F(UserSettings, UnwritableFolderGivesFalse)
{
    // A plain file stands where the parent folder would have to be, so "file/sub" cannot be
    // created, whatever rights the user running the test has.
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetSettingsFolder(folder.filePath("file/sub"));
    EXPECT_FALSE(WriteSettingItem(configApp, "WinPos", "1", 0));
}

TEST(UserSettingsFolder, DefaultsToTheUsersConfigurationFolder)
{
    // Test mode sends QStandardPaths to locations meant for tests, which keeps the user's real
    // configuration out of it. It has to be on before either path is worked out.
    QStandardPaths::setTestModeEnabled(true);
    SetSettingsFolder(QString());
    EXPECT_EQ(SettingsFolder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Qor5");
}

} // namespace
