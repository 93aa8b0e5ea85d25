// Options of the XML link, the generic XML door-lock and point-of-sale
// drivers and the Ludra XML link.
#include "DriverOptionsTestKit.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"

using namespace qor;
using namespace qortest;

namespace {

using XmlOptionsTest = DriverOptionsTest;

QString protectedKey(const QString &keyText)
{
    return EncryptText(keyText, GetDefCryptParam(), CryptForm_Base64);
}

TEST_F(XmlOptionsTest, PmsSideHasOnlyTheKeyItems)
{
    object(QStringLiteral("PMS1"), QStringLiteral("XML"),
           QStringLiteral("QorAuthKey=\"%1\"").arg(protectedKey(NewDes3Key(192).KeyText)));
    EXPECT_EQ(raised(false).number(), 0);
    EXPECT_EQ(typeItems(), QStringList({"QorAuthKey", "QorCryptMeth"}));
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), QStringLiteral("RsaDes3"));
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    EXPECT_EQ(GetSingleThreadDef(), 0);

    // The QOR4 link has no crypt method, and its key's error is examined at once.
    object(QStringLiteral("PMS1"), QStringLiteral("XML_QOR4"),
           QStringLiteral("QorAuthKey=\"%1\"").arg(protectedKey(NewAesKey(128).KeyText)));
    EXPECT_EQ(raised(false).number(), 0);
    EXPECT_EQ(typeItems(), QStringList({"QorAuthKey"}));
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, protectedKey(QStringLiteral("no key")));
    EXPECT_EQ(raised().number(), Config_InvValue);
}

TEST_F(XmlOptionsTest, DeviceSide)
{
    object(QStringLiteral("QOR1"), QStringLiteral("XML_ZMG"), QString(), QStringLiteral("ParseCharSet=\"1252\""));
    declare();
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingSize", "QorAuthKey", "EFT_RequestTimeout", "DLS_RequestTimeout",
                                        "DataResyncOption", "SingleThread"}));
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    EXPECT_EQ(typeAttr(QStringLiteral("DataResyncOption")), QStringLiteral("0"));
    EXPECT_EQ(typeHelp(QStringLiteral("DataResyncOption")),
              QStringLiteral("The DataResync options --> \"0\"=default, \"1\"=ignore incoming DataResync, "
                             "\"2\"=ignore incoming DataResync 60sec. after LA"));
    EXPECT_EQ(typeValues(QStringLiteral("SingleThread")), QStringList({"N", "Y"}));
    EXPECT_EQ(typeHelp(QStringLiteral("QorAuthKey")),
              QStringLiteral("The Qor5 authorization key for protected Xml communication (to enable enter the "
                             "\"QorAuthKey\" of the connected PMS object here)"));
    EXPECT_EQ(warnings().size(), 1);

    const struct
    {
        const char *size;
        bool fixAttr;
    } sizes[] = {{"0", false}, {"-2", true}, {"3", true}};
    for (const auto &c : sizes) {
        object(QStringLiteral("QOR1"), QStringLiteral("XML"),
               QStringLiteral("DoublePostingSize=\"%1\" DataResyncOption=\"3\"").arg(QLatin1String(c.size)));
        declare();
        EXPECT_EQ(has(typePath(), QStringLiteral("DoublePostingFixAttr")), c.fixAttr) << c.size;
        // The comparison type is never offered for this driver.
        EXPECT_FALSE(typeItems().contains(QStringLiteral("DoublePostingType")));
        EXPECT_EQ(typeAttr(QStringLiteral("DataResyncOption")), QStringLiteral("0"));
    }
}

TEST_F(XmlOptionsTest, DeviceKeyIsKeptProtected)
{
    const QString plainKey = NewAesKey(128).KeyText;
    const QString database = Des3EncryptText(plainKey, GetDefCryptParam(), CryptForm_Base64, CryptPad_None);
    object(QStringLiteral("QOR1"), QStringLiteral("XML"), QStringLiteral("QorAuthKey=\"%1\"").arg(database));
    declare();
    const QString stored = typeAttr(QStringLiteral("QorAuthKey"));
    EXPECT_EQ(GetCryptTagId(stored), 17);
    EXPECT_EQ(DecryptText(stored, GetDefCryptParam()), plainKey);
    EXPECT_EQ(typeHelp(QStringLiteral("QorAuthKey")),
              QStringLiteral("The Qor5 authorization key for protected Xml communication"));
    EXPECT_TRUE(warnings().isEmpty());
}

TEST_F(XmlOptionsTest, DoorLockDriver)
{
    object(QStringLiteral("QOR1"), QStringLiteral("XML_DLS"));
    declare();
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingSize", "DLS_RequestTimeout", "Track1Type", "Track2Type",
                                        "Track3Type", "DlsType", "DataResyncOption", "SingleThread"}));
    EXPECT_EQ(typeHelp(QStringLiteral("Track3Type")),
              QStringLiteral("Type of Track3 support --> \"N\"=no Track2 support(default), \"PMS\"=build by PMS, "
                             "\"DLS\"=build by DLS"));
    const struct
    {
        const char *item;
        const char *stored;
        const char *after;
    } cases[] = {
        {"Track2Type", "N", "PMS"},        {"Track1Type", "N", "N"},          {"Track3Type", "DLS", "DLS"},
        {"DlsType", "roombased", "ResBased"}, {"DlsType", "RoomMove", "RoomMove"}, {"DLS_RequestTimeout", "120", "120"},
        {"DoublePostingSize", "6", "0"},
    };
    for (const auto &c : cases) {
        object(QStringLiteral("QOR1"), QStringLiteral("XML_DLS"),
               QStringLiteral("%1=\"%2\"").arg(QLatin1String(c.item), QLatin1String(c.stored)));
        declare();
        EXPECT_EQ(typeAttr(QString::fromLatin1(c.item)), QString::fromLatin1(c.after)) << c.item << " " << c.stored;
    }
    object(QStringLiteral("QOR1"), QStringLiteral("XML_DLS"), QStringLiteral("DoublePostingSize=\"-1\""));
    declare();
    // The ignored attribute keeps its reserved place at the head of the list.
    EXPECT_EQ(typeItems().mid(0, 3), QStringList({"DoublePostingSize", "DoublePostingFixAttr", "DLS_RequestTimeout"}));
}

TEST_F(XmlOptionsTest, PointOfSaleDriver)
{
    object(QStringLiteral("QOR1"), QStringLiteral("XML_POS_ADP"));
    declare();
    EXPECT_EQ(typeItems(), QStringList({"DoublePostingSize", "DataResyncOption", "SingleThread"}));
    EXPECT_EQ(typeValues(QStringLiteral("SingleThread")), QStringList({"N", "Y"}));
    object(QStringLiteral("QOR1"), QStringLiteral("XML_POS"), QStringLiteral("DoublePostingSize=\"1\""));
    declare();
    EXPECT_EQ(typeItems(),
              QStringList({"DoublePostingSize", "DoublePostingFixAttr", "DataResyncOption", "SingleThread"}));
}

TEST_F(XmlOptionsTest, LudraLink)
{
    object(QStringLiteral("PMS1"), QStringLiteral("LUDRA"));
    // The missing interface number stops every call until it is set.
    for (bool raise : {false, true, false}) {
        const RaisedError error = raised(raise);
        EXPECT_EQ(error.number(), Config_AttrNotFound_QorNum);
        EXPECT_FALSE(has(typePath(), QStringLiteral("QorNum")));
    }
    EXPECT_EQ(typeHelp(QStringLiteral("QorNum")),
              QStringLiteral("The \"QorNum\" property  --> set this to the related LUDRA interface ID"));
    EXPECT_EQ(typeValues(QStringLiteral("QorNum")), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9"}));

    WriteConf(typePath(), QStringLiteral("QorNum"), true, QStringLiteral("12"));
    EXPECT_EQ(raised(false).number(), 0);
    EXPECT_EQ(typeItems(), QStringList({"QorNum", "QorAuthKey", "CcDecSeparator", "CcMerchantId", "MaxTrack2Length",
                                        "Enable_UTF8"}));
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{{"QorNum", "12"},
                                                                              {"QorAuthKey", ""},
                                                                              {"CcDecSeparator", "."},
                                                                              {"CcMerchantId", ""},
                                                                              {"MaxTrack2Length", "-1"},
                                                                              {"Enable_UTF8", "N"}})
        EXPECT_EQ(typeAttr(QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_EQ(attr(typePath() + QStringLiteral("/CONFIG/MaxTrack2Length"), QStringLiteral("Image")),
              QStringLiteral("SheetSpec"));
    EXPECT_EQ(warnings().size(), 1);

    // With a key, the crypt method of the Ludra base method.
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, protectedKey(NewDes3Key(192).KeyText));
    EXPECT_EQ(raised().number(), 0);
    EXPECT_EQ(typeAttr(QStringLiteral("QorCryptMeth")), QStringLiteral("Des3Idx_Ludra_1"));
    EXPECT_EQ(typeValues(QStringLiteral("QorCryptMeth")),
              QStringList({"Des3Idx_Ludra_1", "RsaAes|RsaPad:ZERO", "RsaAes|RsaPad:PKCS7", "RsaAes|RsaPad:OAEP"}));
}

TEST_F(XmlOptionsTest, LudraStoredValues)
{
    const struct
    {
        const char *item;
        const char *stored;
        const char *after;
    } cases[] = {
        {"QorNum", "abc", "1"},           {"MaxTrack2Length", "2000", "-1"}, {"MaxTrack2Length", "-2", "-1"},
        {"MaxTrack2Length", "40", "40"},  {"CcDecSeparator", ";", "."},      {"CcDecSeparator", "", ""},
        {"Enable_UTF8", "y", "N"},        {"CcMerchantId", "M-77", "M-77"},
    };
    for (const auto &c : cases) {
        const QString item = QString::fromLatin1(c.item);
        QString attrs = QStringLiteral("%1=\"%2\"").arg(item, QLatin1String(c.stored));
        if (item != QStringLiteral("QorNum"))
            attrs += QStringLiteral(" QorNum=\"2\"");
        object(QStringLiteral("PMS1"), QStringLiteral("LUDRA"), attrs, QStringLiteral("ParseCharSet=\"65001\""));
        declare();
        EXPECT_EQ(typeAttr(item), QString::fromLatin1(c.after)) << c.item << " " << c.stored;
        EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("65001"));
    }
    // A text interface number is raised only under the raise flag.
    object(QStringLiteral("PMS1"), QStringLiteral("LUDRA"), QStringLiteral("QorNum=\"abc\""));
    EXPECT_EQ(raised(false).number(), 0);
    WriteConf(typePath(), QStringLiteral("QorNum"), true, QStringLiteral("abc"));
    EXPECT_EQ(raised(true).number(), Config_InvValue);
}

} // namespace
