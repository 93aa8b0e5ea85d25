#include "core/Registry.h"
#include "support/TempSettings.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

using Registry = qortest::TempSettingsTest;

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
