// Options of the interface server, the payment gateway and the VXC converter.
#include "DriverOptionsTestKit.h"

#include "core/ByteConv.h"
#include "core/CryptMethods.h"
#include "xml/XmlConfigModule.h"

using namespace qor;
using namespace qortest;

namespace {

using ServerLinkOptionsTest = DriverOptionsTest;

TEST_F(ServerLinkOptionsTest, MissingInterfaceNumberIsNeverFilledIn)
{
    object(QStringLiteral("PMS1"), QStringLiteral("SERV"));
    for (int run = 0; run < 2; ++run) {
        // Raised whatever the raise flag, and every time: 1 could well be the
        // number of another interface.
        const RaisedError error = raised(false);
        EXPECT_EQ(error.number(), Config_AttrNotFound_QorNum) << run;
        EXPECT_EQ(error.source(), QStringLiteral("DefObjCol/DefParseObject"));
        EXPECT_EQ(error.description(), QStringLiteral("Attribute not found in \"Qor5Config.Xml\" "
                                                      "XmlPath:<./QOR5/PMS1/PARSE/SERV/QorNum>"));
        EXPECT_FALSE(has(typePath(), QStringLiteral("QorNum"))) << run;
        EXPECT_EQ(driver, nullptr);
    }
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    // The editor still lists the item to be set.
    EXPECT_EQ(typeValues(QStringLiteral("QorNum")), QStringList({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
    EXPECT_EQ(typeHelp(QStringLiteral("QorNum")),
              QStringLiteral("The \"QorNum\" property  --> set this to the related ICFG_ID"));

    // An empty number is no number either.
    WriteConf(typePath(), QStringLiteral("QorNum"), true, QString());
    EXPECT_EQ(raised(false).number(), Config_AttrNotFound_QorNum);
    EXPECT_TRUE(has(typePath(), QStringLiteral("QorNum")));
    EXPECT_EQ(typeAttr(QStringLiteral("QorNum")), QString());

    WriteConf(typePath(), QStringLiteral("QorNum"), true, QStringLiteral("12"));
    EXPECT_EQ(raised(false).number(), 0);
    EXPECT_EQ(typeAttr(QStringLiteral("QorNum")), QStringLiteral("12"));
    EXPECT_NE(driver, nullptr);
}

TEST_F(ServerLinkOptionsTest, InvalidInterfaceNumberFollowsTheRaiseFlag)
{
    object(QStringLiteral("PMS1"), QStringLiteral("SERV"), QStringLiteral("QorNum=\"abc\""),
           QStringLiteral("ParseCharSet=\"1252\""));
    EXPECT_EQ(raised(false).number(), 0);
    EXPECT_EQ(typeAttr(QStringLiteral("QorNum")), QStringLiteral("1"));
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    // The repair is shown on the monitor.
    bool shown = false;
    for (const ConfRepair &repair : repairs)
        shown = shown || (repair.item == QStringLiteral("QorNum") && repair.number == Config_InvValue);
    EXPECT_TRUE(shown);

    WriteConf(typePath(), QStringLiteral("QorNum"), true, QStringLiteral("x"));
    EXPECT_EQ(raised(true).number(), Config_InvValue);
}

TEST_F(ServerLinkOptionsTest, GatewayKeyIsATripleDesKeyOfItsOwn)
{
    object(QStringLiteral("PMS1"), QStringLiteral("XML_ZMPOS_EFT"));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    EXPECT_EQ(typeAttr(QStringLiteral("QorAuthKey")), QString());
    const QStringList offered = typeValues(QStringLiteral("QorAuthKey"));
    ASSERT_EQ(offered.size(), 2);
    EXPECT_EQ(offered.at(0), QString());
    // Offered protected: inside, 32 characters of Base64 without a tag.
    const QString plain = DecryptText(offered.at(1), GetDefCryptParam());
    EXPECT_EQ(plain.size(), 32);
    EXPECT_EQ(GetCryptTagId(plain), 0);
    EXPECT_EQ(Base64ToBytes(plain).size(), 24);
    EXPECT_EQ(typeHelp(QStringLiteral("QorAuthKey")),
              QStringLiteral("The Qor5 authorization key for protected Xml communication (currently not used, "
                             "select from list to enable)"));
    EXPECT_EQ(warnings().size(), 1);
    // Never configured: nothing raised.
    EXPECT_EQ(raised().number(), 0);

    // A chosen key is kept; the empty entry stays offered.
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, offered.at(1));
    repairs.clear();
    EXPECT_EQ(raised().number(), 0);
    EXPECT_EQ(typeValues(QStringLiteral("QorAuthKey")), QStringList({offered.at(1), QString()}));
    EXPECT_EQ(typeHelp(QStringLiteral("QorAuthKey")),
              QStringLiteral("The Qor5 authorization key for protected Xml communication"));
    EXPECT_TRUE(warnings().isEmpty());

    // A key that deciphers to nothing is refused under the raise flag.
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true,
              EncryptText(QString(), GetDefCryptParam(), CryptForm_Base64));
    EXPECT_EQ(raised().number(), Config_InvValue);
    EXPECT_EQ(typeAttr(QStringLiteral("QorAuthKey")), QString());

    // A key typed in clear is enciphered and kept.
    WriteConf(typePath(), QStringLiteral("QorAuthKey"), true, plain);
    EXPECT_EQ(raised().number(), 0);
    EXPECT_EQ(GetCryptTagId(typeAttr(QStringLiteral("QorAuthKey"))), 17);
    EXPECT_EQ(DecryptText(typeAttr(QStringLiteral("QorAuthKey")), GetDefCryptParam()), plain);
}

TEST_F(ServerLinkOptionsTest, ConverterOnTheDeviceSideHasOnlyItsCodePage)
{
    object(QStringLiteral("QOR1"), QStringLiteral("VXCCONV"));
    declare();
    EXPECT_EQ(parseAttr(QStringLiteral("ParseCharSet")), QStringLiteral("-1"));
    EXPECT_FALSE(has(typePath(), QStringLiteral("VXCCONV_GstChk")));
    EXPECT_FALSE(has(typePath(), QStringLiteral("ConvertTMRoom_16_1")));
}

TEST_F(ServerLinkOptionsTest, ConverterRoutingOnThePmsSide)
{
    const struct
    {
        const char *path;
        QStringList written;
    } cases[] = {
        {"Y", {"VXCCONV_GstChk", "VXCCONV_Path", "PathRevId_1", "PathRevId_2", "ConvertTMRoom_16_1",
               "ConvertTMRoom_16_2"}},
        {"N", {"VXCCONV_GstChk", "VXCCONV_Path", "ConvertTMRoom_16_1", "ConvertTMRoom_16_2"}},
    };
    for (const auto &c : cases) {
        object(QStringLiteral("PMS1"), QStringLiteral("VXCCONV"),
               QStringLiteral("VXCCONV_Path=\"%1\"").arg(QLatin1String(c.path)));
        declare();
        QStringList declared = typeItems();
        declared.removeAll(QStringLiteral("SingleThread"));
        EXPECT_EQ(declared, c.written) << c.path;
    }
    EXPECT_EQ(typeAttr(QStringLiteral("ConvertTMRoom_16_2")), QStringLiteral("116"));
    EXPECT_EQ(typeHelp(QStringLiteral("ConvertTMRoom_16_2")),
              QStringLiteral("Convert the Room-TenderMedia=\"16\" for AddPosting when a CrossPosting on "
                             "PathId=\"2\" is detected"));

    object(QStringLiteral("PMS1"), QStringLiteral("VXCCONV"), QStringLiteral("VXCCONV_Path=\"Y\""));
    declare();
    EXPECT_EQ(typeAttr(QStringLiteral("PathRevId_1")), QStringLiteral("1"));
    EXPECT_EQ(typeAttr(QStringLiteral("PathRevId_2")), QStringLiteral("2"));
    EXPECT_EQ(typeHelp(QStringLiteral("PathRevId_2")),
              QStringLiteral("The RevNumRouting --> route the RevenueCenter=\"2\" to this PathId (if VXC_PATH.DBF is "
                             "used)"));
}

TEST_F(ServerLinkOptionsTest, ConverterTakesTheUsersRoutes)
{
    object(QStringLiteral("PMS1"), QStringLiteral("VXCCONV"),
           QStringLiteral("VXCCONV_Path=\"Y\" PathRevId_7=\"12\" PathRevId_3=\"4\" ConvertTMRoom_16=\"1\" "
                          "ConvertTMRoom_16_1_2=\"2\" ConvertTMRoom_20_5=\"117\""));
    declare();
    EXPECT_EQ(typeAttr(QStringLiteral("PathRevId_7")), QStringLiteral("1"));
    EXPECT_EQ(typeAttr(QStringLiteral("PathRevId_3")), QStringLiteral("4"));
    EXPECT_FALSE(has(typePath(), QStringLiteral("PathRevId_1")));
    // Names that do not split into room tender and path stay, undeclared.
    EXPECT_EQ(typeAttr(QStringLiteral("ConvertTMRoom_16")), QStringLiteral("1"));
    EXPECT_EQ(typeAttr(QStringLiteral("ConvertTMRoom_16_1_2")), QStringLiteral("2"));
    EXPECT_EQ(typeAttr(QStringLiteral("ConvertTMRoom_20_5")), QStringLiteral("117"));
    EXPECT_FALSE(has(typePath(), QStringLiteral("ConvertTMRoom_16_1")));
    const QStringList declared = typeItems();
    EXPECT_TRUE(declared.contains(QStringLiteral("ConvertTMRoom_20_5")));
    EXPECT_FALSE(declared.contains(QStringLiteral("ConvertTMRoom_16")));
    EXPECT_FALSE(declared.contains(QStringLiteral("ConvertTMRoom_16_1_2")));
}

} // namespace
