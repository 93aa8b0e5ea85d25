// The authorization key and crypt method of a protected PMS link, kept
// enciphered: the key lists, new keys, key kinds, and their fit with the
// crypt method.
#include "DriverOptionsTestKit.h"

#include "core/ByteConv.h"
#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"
#include "definitions/AuthKeyProtection.h"
#include "definitions/LinkAuthKeys.h"
#include "support/LayerTestKit.h"

using namespace qor;
using namespace qortest;

namespace {

const QString Oaep = QStringLiteral("RsaAes|RsaPad:OAEP");

QString protectedKey(const QString &keyText)
{
    return EncryptText(keyText, GetDefCryptParam(), CryptForm_Base64);
}

// The bytes of a stored key: deciphered, untagged, from Base64.
qsizetype keyBytes(const QString &stored)
{
    return Base64ToBytes(StripCryptTag(DecryptText(stored, GetDefCryptParam()))).size();
}

class AuthKeyProtectionTest : public DriverOptionsTest
{
protected:
    void pms(const QString &typeAttrs)
    {
        object(QStringLiteral("PMS1"), QStringLiteral("KOVA"), typeAttrs);
    }
    QString key() const { return typeAttr(QStringLiteral("QorAuthKey")); }
};

TEST_F(AuthKeyProtectionTest, NewKeyFitsTheMethodAndIsStoredProtected)
{
    const struct
    {
        const char *method;
        qsizetype bytes;
    } cases[] = {{nullptr, 16}, {"RsaAes|RsaPad:PKCS7", 16}, {"RsaDes3", 24}, {"Des3Idx_Ludra_1", 24}};
    for (const auto &c : cases) {
        pms(c.method ? QStringLiteral("QorCryptMeth=\"%1\"").arg(QLatin1String(c.method)) : QString());
        const QString offered = NewProtectedAuthKey(typePath(), false);
        EXPECT_FALSE(has(typePath(), QStringLiteral("QorAuthKey")));
        EXPECT_EQ(GetCryptTagId(offered), 17) << offered.toStdString();
        EXPECT_EQ(keyBytes(offered), c.bytes) << (c.method ? c.method : "none");
        const QString written = NewProtectedAuthKey(typePath(), true);
        EXPECT_EQ(key(), written);
        EXPECT_NE(written, offered);
        EXPECT_EQ(GetCryptTagId(DecryptText(written, GetDefCryptParam())), 1);
    }
}

TEST_F(AuthKeyProtectionTest, KeyKindByLength)
{
    pms(QString());
    QString aes = protectedKey(NewAesKey(128).KeyText);
    QString des = protectedKey(NewDes3Key(192).KeyText);
    EXPECT_EQ(GetAuthKeyKind(typePath(), aes), 5);
    EXPECT_EQ(GetAuthKeyKind(typePath(), des), 4);
    EXPECT_FALSE(has(typePath(), QStringLiteral("QorAuthKey")));

    // The earlier database form is converted and stored.
    const QString plain = NewDes3Key(192).KeyText;
    QString database = Des3EncryptText(plain, GetDefCryptParam(), CryptForm_Base64, CryptPad_None);
    EXPECT_EQ(GetAuthKeyKind(typePath(), database), 4);
    EXPECT_EQ(GetCryptTagId(database), 17);
    EXPECT_EQ(key(), database);
    EXPECT_EQ(DecryptText(database, GetDefCryptParam()), plain);
}

TEST_F(AuthKeyProtectionTest, ItemsOfTheConfiguredKey)
{
    QStringList items;
    QString help;
    const QString base = QStringLiteral("The Qor5 authorization key for protected Xml communication");

    pms(QString());
    EXPECT_FALSE(GetProtectedAuthKeyItems(typePath(), items, help));
    EXPECT_EQ(items.at(0), QString());
    EXPECT_EQ(GetCryptTagId(items.at(1)), 17);
    EXPECT_EQ(help, base + QStringLiteral(" (currently not used, select from list to enable)"));

    const QString usable = protectedKey(NewAesKey(128).KeyText);
    pms(QStringLiteral("QorAuthKey=\"%1\"").arg(usable));
    EXPECT_TRUE(GetProtectedAuthKeyItems(typePath(), items, help));
    EXPECT_EQ(items, QStringList({usable, QString()}));
    EXPECT_EQ(help, base + QStringLiteral(" (use QorAuthKey=\"\" to build a new QorAuthKey)"));

    // A protected value that is no key text is of no use.
    pms(QStringLiteral("QorAuthKey=\"%1\"").arg(protectedKey(QStringLiteral("hello"))));
    EXPECT_FALSE(GetProtectedAuthKeyItems(typePath(), items, help));
    EXPECT_EQ(items.at(0), QString());
    EXPECT_EQ(help, base);

    // A database-form key does not serve the RsaAes method.
    const QString database =
        Des3EncryptText(NewDes3Key(192).KeyText, GetDefCryptParam(), CryptForm_Base64, CryptPad_None);
    pms(QStringLiteral("QorAuthKey=\"%1\" QorCryptMeth=\"RsaAes|RsaPad:PKCS7\"").arg(database));
    EXPECT_FALSE(GetProtectedAuthKeyItems(typePath(), items, help));
    EXPECT_EQ(items.at(0), QString());
    EXPECT_EQ(keyBytes(items.at(1)), 16);
}

TEST_F(AuthKeyProtectionTest, KeyThatDoesNotFitTheMethodIsReplaced)
{
    const QString aes = protectedKey(NewAesKey(128).KeyText);
    pms(QStringLiteral("QorAuthKey=\"%1\" QorCryptMeth=\"RsaDes3\"").arg(aes));
    declare();
    EXPECT_NE(key(), aes);
    // The replacement is stored enciphered, never as the plain key text.
    EXPECT_EQ(GetCryptTagId(key()), 17) << key().toStdString();
    EXPECT_EQ(keyBytes(key()), 24);
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), QStringLiteral("RsaDes3"));
    EXPECT_EQ(typeValues(QStringLiteral("QorAuthKey")), QStringList({key(), QString()}));

    const QString des = protectedKey(NewDes3Key(192).KeyText);
    pms(QStringLiteral("QorAuthKey=\"%1\" QorCryptMeth=\"%2\"").arg(des, Oaep));
    declare();
    EXPECT_EQ(keyBytes(key()), 16);
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), Oaep);

    // Without a method the key stays and its kind chooses the default.
    pms(QStringLiteral("QorAuthKey=\"%1\"").arg(aes));
    declare();
    EXPECT_EQ(key(), aes);
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), Oaep);
    pms(QStringLiteral("QorAuthKey=\"%1\"").arg(des));
    declare();
    EXPECT_EQ(key(), des);
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), QStringLiteral("RsaDes3"));
}

TEST_F(AuthKeyProtectionTest, DatabaseKeyUnderRsaAesIsDroppedAndRaised)
{
    const QString database =
        Des3EncryptText(NewDes3Key(192).KeyText, GetDefCryptParam(), CryptForm_Base64, CryptPad_None);
    pms(QStringLiteral("QorAuthKey=\"%1\" QorCryptMeth=\"RsaAes|RsaPad:PKCS7\"").arg(database));
    declare();
    EXPECT_EQ(key(), QString());
    EXPECT_FALSE(typeItems().contains(QStringLiteral("QorCryptMeth")));
    const QStringList offered = typeValues(QStringLiteral("QorAuthKey"));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(keyBytes(offered.at(1)), 16);

    // A configured key that is refused is an error under the raise flag;
    // the message does not show the key.
    declare();
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, database);
    const RaisedError error = raised();
    EXPECT_EQ(error.number(), Config_InvValue);
    EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
    EXPECT_FALSE(error.description().contains(database));
}

TEST_F(AuthKeyProtectionTest, KeyStoredInClearIsEncipheredAndKept)
{
    // Keys written in clear by earlier versions: the Base64 key text.
    const QString clear = NewAesKey(128).KeyText;
    pms(QStringLiteral("QorAuthKey=\"%1\"").arg(clear));
    // The same configuration as a file: the key leaves the disk in clear
    // at once, the configuration not being saved otherwise.
    ConfFile file(QStringLiteral("<QOR5><PMS1><PARSE FktLogo=\"KOVA\"><KOVA QorAuthKey=\"%1\"/></PARSE></PMS1>"
                                 "<QOR1/><GENERAL/></QOR5>")
                      .arg(clear));
    declare();
    EXPECT_FALSE(file.bytes().contains(clear.toLatin1())) << file.bytes().toStdString();
    EXPECT_TRUE(file.bytes().contains(("QorAuthKey=\"" + key() + "\"").toLatin1())) << file.bytes().toStdString();
    EXPECT_EQ(GetCryptTagId(key()), 17);
    EXPECT_EQ(DecryptText(key(), GetDefCryptParam()), clear);
    EXPECT_TRUE(typeItems().contains(QStringLiteral("QorCryptMeth")));
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(AuthKeyProtectionTest, UnusedKeyRaisesNothing)
{
    pms(QString());
    declare();
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, QString());
    EXPECT_EQ(raised().number(), 0);
    DeleteConf(typePath(), QStringLiteral("QorAuthKey"));
    EXPECT_EQ(raised().number(), 0);
    EXPECT_FALSE(typeItems().contains(QStringLiteral("QorCryptMeth")));
}

} // namespace
