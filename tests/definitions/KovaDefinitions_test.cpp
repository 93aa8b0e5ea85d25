// The Kova link's options on a device-side Kova type and on the PMS side.
#include "DriverOptionsTestKit.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"

using namespace qor;
using namespace qortest;

namespace {

class KovaOptionsTest : public DriverOptionsTest
{
protected:
    void device(const QString &typeAttrs = QString(), const QString &parseAttrs = QString(),
                const QString &children = QString())
    {
        object(QStringLiteral("QOR1"), QStringLiteral("KOVA_PBX"), typeAttrs, parseAttrs, children);
    }
    void pms(const QString &typeAttrs = QString())
    {
        object(QStringLiteral("PMS1"), QStringLiteral("KOVA"), typeAttrs);
    }
};

TEST_F(KovaOptionsTest, FreshDeviceSideNode)
{
    device();
    // The result is that of the group's last declaration, the charge multiplier.
    EXPECT_EQ(declare(), Config_AttrNotFound);
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("850"));
    EXPECT_EQ(suggestions(parsePath(), QStringLiteral("ParseCharSet")), QStringList({"850", "1252"}));
    // The double-posting size heads the list; the type and the ignored
    // attribute are not this driver's items while the check is off.
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingSize", "QorAuthKey", "EFT_RequestTimeout", "DLS_RequestTimeout",
                                        "PackReRights", "PostInfoFix", "GetInLineSchema", "DataResyncOption",
                                        "UseKeyCount", "ChargeOutMultiply", "SingleThread"}));
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{{"EFT_RequestTimeout", "80%"},
                                                                              {"DLS_RequestTimeout", "80%"},
                                                                              {"DoublePostingSize", "0"},
                                                                              {"PackReRights", "Y"},
                                                                              {"PostInfoFix", "0"},
                                                                              {"GetInLineSchema", "InLineSchemaConfig"},
                                                                              {"DataResyncOption", "2"},
                                                                              {"UseKeyCount", "N"},
                                                                              {"ChargeOutMultiply", "100"},
                                                                              {"SingleThread", "N"},
                                                                              {"QorAuthKey", ""}})
        EXPECT_EQ(typeAttr(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_EQ(declare(), 0);
    EXPECT_EQ(typeValues(QStringLiteral("SingleThread")), QStringList({"N", "Y"}));
    EXPECT_EQ(typeValues(QStringLiteral("ChargeOutMultiply")), QStringList({"100", "10", "1", "0,1"}));
    EXPECT_FALSE(has(typePath(), QStringLiteral("DoublePostingFixAttr")));
    EXPECT_FALSE(has(typePath(), QStringLiteral("DoublePostingType")));
    // The translation folders, with the language of number 0.
    EXPECT_EQ(attr(parsePath() + QStringLiteral("/VIP"), QStringLiteral("VIP_Default")), QStringLiteral("DISABLED"));
    EXPECT_EQ(attr(parsePath() + QStringLiteral("/Language"), QStringLiteral("Lang_EN")), QStringLiteral("EN"));
    EXPECT_EQ(attr(parsePath() + QStringLiteral("/Language/CONFIG/Lang_EN"), QStringLiteral("ToolTip")),
              QStringLiteral("<ToolTipKovaGuestLanguage>"));
    EXPECT_EQ(attr(parsePath() + QStringLiteral("/Language/CONFIG"), QStringLiteral("ToolTip")),
              QStringLiteral("Language Codes"));
    // The device side asks for the key of the PMS object.
    EXPECT_EQ(typeHelp(QStringLiteral("QorAuthKey")),
              QStringLiteral("The Qor5 authorization key for protected Xml communication (to enable enter the "
                             "\"QorAuthKey\" of the connected PMS object here)"));
}

TEST_F(KovaOptionsTest, CodePageIsAnyNumber)
{
    device(QString(), QStringLiteral("ParseCharSet=\"437\""));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("437"));

    // Where the ANSI code page is 850 itself it is offered once.
    platform.codePage = 850;
    device(QString(), QStringLiteral("ParseCharSet=\"x\""));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("850"));
    EXPECT_EQ(suggestions(parsePath(), QStringLiteral("ParseCharSet")), QStringList({"850"}));
}

TEST_F(KovaOptionsTest, IgnoredAttributeOnlyWithTheCheckOn)
{
    const struct
    {
        const char *size;
        bool fixAttr;
    } cases[] = {{"0", false}, {"-1", true}, {"3", true}, {"abc", false}};
    for (const auto &c : cases) {
        device(QStringLiteral("DoublePostingSize=\"%1\"").arg(QLatin1String(c.size)));
        declare();
        EXPECT_EQ(typeItems().contains(QStringLiteral("DoublePostingFixAttr")), c.fixAttr) << c.size;
        EXPECT_EQ(has(typePath(), QStringLiteral("DoublePostingFixAttr")), c.fixAttr) << c.size;
        // Kova never offers the comparison type.
        EXPECT_FALSE(typeItems().contains(QStringLiteral("DoublePostingType"))) << c.size;
    }
    // An out-of-range size is replaced by 0.
    device(QStringLiteral("DoublePostingSize=\"-6\""));
    declare();
    EXPECT_EQ(typeAttr(QStringLiteral("DoublePostingSize")), QStringLiteral("0"));
    EXPECT_EQ(typeValues(QStringLiteral("DoublePostingSize")), QStringList({"0", "1", "-1", "-2", "-3", "-4", "-5"}));
}

TEST_F(KovaOptionsTest, TimeOutsAndChargeMultiplierAcceptAnyText)
{
    device(QStringLiteral("EFT_RequestTimeout=\"120\" DLS_RequestTimeout=\"50%\" ChargeOutMultiply=\"0,1\" "
                          "PostInfoFix=\"8\" DataResyncOption=\"3\" PackReRights=\"y\""));
    declare();
    EXPECT_EQ(typeAttr(QStringLiteral("EFT_RequestTimeout")), QStringLiteral("120"));
    EXPECT_EQ(typeAttr(QStringLiteral("DLS_RequestTimeout")), QStringLiteral("50%"));
    EXPECT_EQ(typeAttr(QStringLiteral("ChargeOutMultiply")), QStringLiteral("0,1"));
    // Values outside their lists are repaired.
    EXPECT_EQ(typeAttr(QStringLiteral("PostInfoFix")), QStringLiteral("0"));
    EXPECT_EQ(typeAttr(QStringLiteral("DataResyncOption")), QStringLiteral("2"));
    EXPECT_EQ(typeAttr(QStringLiteral("PackReRights")), QStringLiteral("Y"));
}

TEST_F(KovaOptionsTest, ChargeMultiplierFollowsTheCurrencyDigits)
{
    platform.regional[RegionalItem::CurrDigits] = QStringLiteral("3");
    platform.regional[RegionalItem::NumSeparator] = QStringLiteral(".");
    pms();
    declare();
    EXPECT_EQ(typeAttr(QStringLiteral("ChargeOutMultiply")), QStringLiteral("1000"));
    EXPECT_EQ(typeValues(QStringLiteral("ChargeOutMultiply")), QStringList({"100", "10", "1", "0.1"}));
}

TEST_F(KovaOptionsTest, LanguageItemsAreTheUsersOwn)
{
    const struct
    {
        const char *attrs;
        bool english;
    } cases[] = {
        {"", true},
        {"Lang_DE=\"GER\" Lang_FR=\"FRA\"", false},
        {"Lang_DE=\"GER\" Lang_FR=\"\"", true},
        {"Other=\"1\"", true},
    };
    for (const auto &c : cases) {
        device(QString(), QString(),
               QStringLiteral("<Language %1/>").arg(QLatin1String(c.attrs)));
        declare();
        const QString path = parsePath() + QStringLiteral("/Language");
        EXPECT_EQ(has(path, QStringLiteral("Lang_EN")), c.english) << c.attrs;
        if (QByteArray(c.attrs).contains("GER")) {
            EXPECT_EQ(attr(path, QStringLiteral("Lang_DE")), QStringLiteral("GER"));
            EXPECT_EQ(suggestions(path, QStringLiteral("Lang_DE")), QStringList({"GER"}));
        }
        // Attributes without the prefix are not declared.
        EXPECT_FALSE(definitions(path).contains(QStringLiteral("Other")));
    }
}

TEST_F(KovaOptionsTest, DeviceKeyOfTheDatabaseFormIsRewrittenProtected)
{
    const QString plainKey = NewDes3Key(192).KeyText;
    const QString databaseForm = Des3EncryptText(plainKey, GetDefCryptParam(), CryptForm_Base64, CryptPad_None);
    ASSERT_EQ(GetCryptTagId(databaseForm), 10);
    device(QStringLiteral("QorAuthKey=\"%1\"").arg(databaseForm));
    declare();
    const QString stored = typeAttr(QStringLiteral("QorAuthKey"));
    EXPECT_EQ(GetCryptTagId(stored), 17) << stored.toStdString();
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), plainKey);
    EXPECT_EQ(typeValues(QStringLiteral("QorAuthKey")), QStringList({stored}));
    EXPECT_EQ(typeHelp(QStringLiteral("QorAuthKey")),
              QStringLiteral("The Qor5 authorization key for protected KOVA communication"));
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(KovaOptionsTest, DeviceKeyInClearIsEnciphered)
{
    for (const QString &clear : {QStringLiteral("SecretKeyText"), NewAesKey(128).KeyText}) {
        device(QStringLiteral("QorAuthKey=\"%1\"").arg(clear));
        repairs.clear();
        declare();
        const QString stored = typeAttr(QStringLiteral("QorAuthKey"));
        EXPECT_TRUE(stored.startsWith(QStringLiteral("MorCryptPB|"))) << stored.toStdString();
        EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), clear);
        // The correction reaches the monitor without the key.
        bool reported = false;
        for (const ConfRepair &repair : repairs) {
            EXPECT_FALSE(repair.value.contains(clear));
            EXPECT_FALSE(repair.description.contains(clear));
            reported = reported || repair.item == QStringLiteral("QorAuthKey");
        }
        EXPECT_TRUE(reported);
    }
}

TEST_F(KovaOptionsTest, DeviceWithoutKeyRunsUnprotectedWithOneWarning)
{
    device();
    declare();
    ASSERT_EQ(warnings().size(), 1);
    EXPECT_TRUE(warnings().first().contains(QStringLiteral("without authorization")));
    EXPECT_TRUE(warnings().first().contains(typePath()));

    // Everything else in place, the missing key raises nothing.
    DeleteConf(typePath(), QStringLiteral("QorAuthKey"));
    repairs.clear();
    EXPECT_EQ(raised().number(), 0) << desc.toStdString();
    EXPECT_EQ(typeAttr(QStringLiteral("QorAuthKey")), QString());
    EXPECT_EQ(warnings().size(), 1);
}

TEST_F(KovaOptionsTest, PmsSideOffersTheKeyAndCryptMethod)
{
    pms();
    EXPECT_EQ(raised(false).number(), 0);
    // PMS side: no time-outs, no double posting, no single-thread mode.
    EXPECT_EQ(typeItems(), QStringList({"QorAuthKey", "ChargeOutMultiply"}));
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("850"));
    EXPECT_FALSE(has(parsePath(), QStringLiteral("CharPlaceHolder_Def")));
    const QStringList offered = typeValues(QStringLiteral("QorAuthKey"));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(0), QString());
    // The new key is offered protected; inside is a tagged AES key of 128 bits.
    const QString key = DecryptText(offered.at(1), GetDefCryptParam());
    EXPECT_EQ(GetCryptTagId(key), 1);
    EXPECT_EQ(GetCryptKeyBytes({key, CryptKind_Aes, CryptPad_None}).size(), 16);
    EXPECT_EQ(warnings().size(), 1);

    // Choosing the new key enables the crypt method, the AES default.
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, offered.at(1));
    EXPECT_EQ(raised().number(), 0);
    EXPECT_EQ(typeItems(), QStringList({"QorAuthKey", "QorCryptMeth", "ChargeOutMultiply"}));
    EXPECT_EQ(typeAttr(QStringLiteral("QorAuthKey")), offered.at(1));
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), QStringLiteral("RsaAes|RsaPad:OAEP"));
    EXPECT_EQ(typeValues(QStringLiteral("QorCryptMeth")),
              QStringList({"RsaDes3", "RsaAes|RsaPad:ZERO", "RsaAes|RsaPad:PKCS7", "RsaAes|RsaPad:OAEP"}));
    EXPECT_EQ(typeHelp(QStringLiteral("QorCryptMeth")),
              QStringLiteral("The predefined crypting method for protected XML communication (standard is "
                             "HighestSafety=\"RsaAes|RsaPad:OAEP\")"));
    EXPECT_EQ(typeValues(QStringLiteral("QorAuthKey")).first(), offered.at(1));
}

} // namespace
