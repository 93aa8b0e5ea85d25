#include "core/Registry.h"
#include "core/UserSettings.h"
#include "support/Printers.h"

#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qor;

namespace {

class SettingsFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QStandardPaths::setTestModeEnabled(true);
        ASSERT_TRUE(folder.isValid());
        SetSettingsFolder(folder.path());
    }
    void TearDown() override { SetSettingsFolder(QString()); }

    QTemporaryDir folder;
};

const QString configApp = QStringLiteral("Qor5_Settings\\/srv/hotel configs/Tower A\\East/Qor5Config.Xml");

using UserSettings = SettingsFolderTest;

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
    const int order[] = {10, 2, 0, 11, 1};
    for (int item : order)
        ASSERT_TRUE(WriteSettingItem("Qor5_Settings\\MBR\\COM3", "SequenceNumber", QString("v%1").arg(item), item));

    QStringList read;
    ASSERT_TRUE(ReadSettingList("Qor5_Settings\\MBR\\COM3", "SequenceNumber", read));
    EXPECT_EQ(read, (QStringList{"v0", "v1", "v2", "v10", "v11"}));
    ASSERT_TRUE(ReadSettingList("Qor5_Settings\\MBR\\COM3", "SequenceNumber", read, true));
    EXPECT_EQ(read, (QStringList{"v11", "v10", "v2", "v1", "v0"}));
}

TEST_F(UserSettings, TextsWithTheStoreSyntaxReadBackUnchanged)
{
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
    ASSERT_TRUE(WriteSettingItem(configApp, "WinPos", "100", 3));
    ASSERT_TRUE(WriteSettingItem(configApp, "WinPos", "200", 3));
    QStringList read;
    ASSERT_TRUE(ReadSettingList(configApp, "WinPos", read));
    EXPECT_EQ(read, QStringList{"200"});
}

TEST_F(UserSettings, MissingSectionGivesFalseAndLeavesTheList)
{
    QStringList read{"kept"};
    EXPECT_FALSE(ReadSettingList(configApp, "NoSuchSection", read));
    EXPECT_FALSE(ReadSettingList("Qor5_Settings\\Nothing", "WinPos", read));
    EXPECT_EQ(read, QStringList{"kept"});
}

TEST_F(UserSettings, UnwritableFolderGivesFalse)
{
    QFile blocker(folder.filePath("file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    SetSettingsFolder(folder.filePath("file/sub"));
    EXPECT_FALSE(WriteSettingItem(configApp, "WinPos", "1", 0));
}

TEST(UserSettingsFolder, DefaultsToTheUsersConfigurationFolder)
{
    QStandardPaths::setTestModeEnabled(true);
    SetSettingsFolder(QString());
    EXPECT_EQ(SettingsFolder(),
              QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/Qor5");
}

using Registry = SettingsFolderTest;

const QString blatKey = QStringLiteral("SOFTWARE\\Public Domain\\Blat");

TEST_F(Registry, TextValueReadsBackWithItsKindWhateverTheSlashesAndCase)
{
    ASSERT_TRUE(WriteRegValue("HKEY_LOCAL_MACHINE\\" + blatKey + "\\SMTP server", "mail.example.com", "REG_SZ"));
    const QString paths[] = {blatKey, "\\" + blatKey + "\\", blatKey + "\\", "software\\PUBLIC DOMAIN\\blat"};
    for (const QString &path : paths) {
        qint32 kind = RegKindUnknown;
        EXPECT_EQ(ReadRegValue(RegRoot::LocalMachine, path, "smtp SERVER", kind), "mail.example.com") << path.toStdString();
        EXPECT_EQ(kind, RegKindText) << path.toStdString();
        EXPECT_TRUE(OpenRegKey(RegRoot::LocalMachine, path)) << path.toStdString();
        CloseRegKey();
    }
    qint32 kind = RegKindUnknown;
    EXPECT_EQ(ReadRegValue(RegRoot::ClassesRoot, blatKey, "SMTP server", kind), "") << "other root";
}

TEST_F(Registry, KindsAndFallbacks)
{
    ASSERT_TRUE(WriteRegValue("HKLM\\" + blatKey + "\\Port", "25", "REG_DWORD"));
    ASSERT_TRUE(WriteRegValue("HKLM\\" + blatKey + "\\Flags", "7", "REG_BINARY"));
    ASSERT_TRUE(WriteRegValue("HKLM\\" + blatKey + "\\Sender", "REG_DWORD, 5", "REG_SZ"));

    struct Case
    {
        const char *value;
        qint32 kindIn;
        qint32 kindOut;
        const char *result;
    } cases[] = {
        {"Port", 0, RegKindNumber, ""},
        {"Flags", 0, RegKindBinary, ""},
        {"Sender", 0, RegKindText, "REG_DWORD, 5"},
        {"Missing", 0, RegKindUnknown, ""},
        {"Missing", RegKindText, RegKindText, "fallback"},
        {"Port", RegKindText, RegKindText, "fallback"},
        {"Sender", RegKindNumber, RegKindNumber, ""},
    };
    for (const Case &c : cases) {
        qint32 kind = c.kindIn;
        EXPECT_EQ(ReadRegValue(RegRoot::LocalMachine, blatKey, c.value, kind, "fallback"), c.result) << c.value;
        EXPECT_EQ(kind, c.kindOut) << c.value;
    }
    qint32 kind = RegKindUnknown;
    EXPECT_EQ(ReadRegValue(RegRoot::LocalMachine, "SOFTWARE\\Nobody", "Port", kind, "fallback"), "");
    EXPECT_EQ(kind, RegKindUnknown);
    kind = RegKindText;
    EXPECT_EQ(ReadRegValue(RegRoot::LocalMachine, "SOFTWARE\\Nobody", "Port", kind, "fallback"), "fallback");
}

TEST_F(Registry, EnumeratesSubKeysAndValues)
{
    const QString odbc = "HKEY_LOCAL_MACHINE\\SOFTWARE\\ODBC\\ODBCINST.INI\\";
    ASSERT_TRUE(WriteRegValue(odbc + "PostgreSQL Unicode\\Driver", "/usr/lib/psqlodbcw.so", "REG_SZ"));
    ASSERT_TRUE(WriteRegValue(odbc + "SQLite3\\Driver", "/usr/lib/libsqlite3odbc.so", "REG_SZ"));
    ASSERT_TRUE(WriteRegValue(odbc + "SQLite3\\", "default text", "REG_SZ"));
    ASSERT_TRUE(WriteRegValue(odbc + "SQLite3\\UsageCount", "1", "REG_DWORD"));

    const auto drivers = EnumRegKey(RegRoot::LocalMachine, "SOFTWARE\\ODBC\\ODBCINST.INI", true);
    ASSERT_TRUE(drivers);
    EXPECT_EQ(drivers->names, (QStringList{"PostgreSQL Unicode", "SQLite3"}));

    const auto leaf = EnumRegKey(RegRoot::LocalMachine, "SOFTWARE\\ODBC\\ODBCINST.INI\\SQLite3", true);
    ASSERT_TRUE(leaf);
    EXPECT_EQ(leaf->names, QStringList{QString()});

    const auto values = EnumRegKey(RegRoot::LocalMachine, "SOFTWARE\\ODBC\\ODBCINST.INI\\SQLite3", false);
    ASSERT_TRUE(values);
    ASSERT_EQ(values->names.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QString &name = values->names[i];
        const QString &value = values->values[i];
        if (name.isEmpty())
            EXPECT_EQ(value, "default text");
        else if (name == "Driver")
            EXPECT_EQ(value, "/usr/lib/libsqlite3odbc.so");
        else {
            EXPECT_EQ(name, "UsageCount");
            EXPECT_EQ(value, "");
        }
    }
    EXPECT_FALSE(EnumRegKey(RegRoot::LocalMachine, "SOFTWARE\\ODBC\\Missing", true));
    EXPECT_FALSE(OpenRegKey(RegRoot::LocalMachine, "SOFTWARE\\ODBC\\Missing"));
}

TEST_F(Registry, WriteRefusesWhatItCannotStore)
{
    EXPECT_FALSE(WriteRegValue("HKEY_NOWHERE\\Key\\Value", "x", "REG_SZ"));
    EXPECT_FALSE(WriteRegValue("HKLM", "x", "REG_SZ"));
    EXPECT_FALSE(WriteRegValue("HKLM\\Key\\Value", "x", "REG_MULTI_SZ"));
    EXPECT_FALSE(WriteRegValue("HKLM\\Key\\Value", "not a number", "REG_DWORD"));
    EXPECT_FALSE(OpenRegKey(RegRoot::LocalMachine, "Key"));
}

TEST_F(Registry, RewritingMatchesTheStoredNameWithoutRegardToCase)
{
    const QString service = "HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Services\\Qor5\\Description";
    ASSERT_TRUE(WriteRegValue(service, "first", "REG_SZ"));
    ASSERT_TRUE(WriteRegValue(QString(service).toUpper(), "second", "REG_SZ"));
    const auto values = EnumRegKey(RegRoot::LocalMachine, "SYSTEM\\CurrentControlSet\\Services\\Qor5", false);
    ASSERT_TRUE(values);
    EXPECT_EQ(values->names, QStringList{"Description"});
    EXPECT_EQ(values->values, QStringList{"second"});
}

} // namespace
