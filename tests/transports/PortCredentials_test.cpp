// Credentials of the transports' Port item and the authorisation key: plain
// values found in the configuration file are enciphered there on reading,
// enciphered ones are read back in plain text, and the shown form masks them.
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"
#include "support/Printers.h"
#include "transports/PortCredentials.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString CommPath = QStringLiteral("./QOR5/QOR1/COMM");

TEST(PortCredentials, SplitPlainAndEncipheredPasswords)
{
    const QString tagged = EncryptText(QStringLiteral("pw|with|bars"), GetDefCryptParam(), CryptForm_Base64);
    const struct
    {
        QString value, address, user, password, shown;
    } cases[] = {
        {"srv|usr|pw", "srv", "usr", "pw", "srv|usr|***MASKED-DATA***"},
        {"srv|usr|pw|x|y", "srv", "usr", "pw", "srv|usr|***MASKED-DATA***|x|y"},
        {"srv|usr|" + tagged, "srv", "usr", "pw|with|bars", "srv|usr|***MASKED-DATA***"},
        {"http://h/x", "http://h/x", "", "", "http://h/x"},
        {"http://h/x|u", "http://h/x", "u", "", "http://h/x|u"},
    };
    for (const auto &c : cases) {
        const PortCredentials got = SplitPortCredentials(c.value);
        EXPECT_EQ(got.address, c.address) << c.value.toStdString();
        EXPECT_EQ(got.user, c.user);
        EXPECT_EQ(got.password, c.password);
        EXPECT_EQ(got.shown, c.shown);
    }
}

TEST(PortCredentials, PlainSecretsAreEncipheredInTheFile)
{
    XmlDocClass &conf = GetConfDoc();
    conf.Init(QStringLiteral("N"), true);
    conf.LoadXml(QStringLiteral("<QOR5><QOR1><COMM Port=\"srv|usr|s3cret|old\"/>"
                                "<PARSE FktLogo=\"XML_A\"><XML_A QorAuthKey=\"key-1\"/></PARSE>"
                                "</QOR1><GENERAL/></QOR5>"));
    ASSERT_EQ(ReadConf(CommPath, QStringLiteral("Port"), true), QStringLiteral("srv|usr|s3cret|old"));
    ProtectPortPassword(CommPath, QStringLiteral("Port"), ReadConf(CommPath, QStringLiteral("Port"), true));
    const QString stored = ReadConf(CommPath, QStringLiteral("Port"), true);
    EXPECT_TRUE(stored.startsWith(QStringLiteral("srv|usr|MorCrypt")));
    EXPECT_FALSE(stored.contains(QStringLiteral("s3cret")));
    EXPECT_EQ(SplitPortCredentials(stored).password, QStringLiteral("s3cret"));
    // Already enciphered: left as it is.
    ProtectPortPassword(CommPath, QStringLiteral("Port"), stored);
    EXPECT_EQ(ReadConf(CommPath, QStringLiteral("Port"), true), stored);

    const QString keyPath = QStringLiteral("./QOR5/QOR1/PARSE/XML_A");
    EXPECT_EQ(ReadProtectedSetting(keyPath, QStringLiteral("QorAuthKey")), QStringLiteral("key-1"));
    const QString storedKey = ReadConf(keyPath, QStringLiteral("QorAuthKey"), true);
    EXPECT_EQ(GetCryptTagId(Variant(storedKey)), 17);
    EXPECT_EQ(ReadProtectedSetting(keyPath, QStringLiteral("QorAuthKey")), QStringLiteral("key-1"));
    EXPECT_FALSE(conf.Xml(false, false).contains(QStringLiteral("key-1")));
    EXPECT_FALSE(conf.Xml(false, false).contains(QStringLiteral("s3cret")));
    EXPECT_TRUE(ReadProtectedSetting(keyPath, QStringLiteral("Missing")).isEmpty());
    conf.LoadXml(QStringLiteral("<QOR5/>"));
}

} // namespace
