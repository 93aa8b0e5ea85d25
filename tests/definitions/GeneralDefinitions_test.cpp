// The general node: defaults, simulation values, caption, regional items,
// service installation, global database connections and error e-mail.
#include "DefinitionTestKit.h"

#include "core/CryptMethods.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/GeneralDefinitions.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

using namespace qor;
using namespace qortest;

namespace {

const QString General = QStringLiteral("./QOR5/GENERAL");
const QString Mail = QStringLiteral("./QOR5/GENERAL/ErrorEMail");

class GeneralDefinitionsTest : public DefinitionTest
{
protected:
    // The error of a raising run, or 0.
    qint32 raisingRun()
    {
        try {
            DefGeneralObject(editor, true);
        } catch (const RaisedError &error) {
            lastError = error.description();
            return error.number();
        }
        return 0;
    }
    QString lastError;
};

TEST_F(GeneralDefinitionsTest, FreshGeneralNodeGetsItsDefaults)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>"));
    DefGeneralObject(editor, false);
    for (const auto &[name, value] : QList<QPair<const char *, const char *>>{
             {"ConfAllowed", "Y"}, {"PrgCaption", "\"QOR5\""}, {"Regio_CurrSymbol", ""}, {"Regio_NumDigits", ""},
             {"LinkAlive_TimeOutErr", "0"}, {"ErrorEMail", "N"}, {"ServiceInst", "N"}})
        EXPECT_EQ(attr(General, QString::fromLatin1(name)), QString::fromLatin1(value)) << name;
    EXPECT_TRUE(has(General, QStringLiteral("Regio_CurrDigits")));
    EXPECT_TRUE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/GENERAL/SimAttrDef")));
    EXPECT_FALSE(GetConfDoc().SelectItemList(Mail));
    EXPECT_FALSE(GetConfDoc().SelectItemList(QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect0")));
    EXPECT_EQ(suggestions(General, QStringLiteral("Regio_CurrSymbol")), QStringList({"", "EUR"}));
    EXPECT_EQ(suggestions(General, QStringLiteral("PrgCaption")), QStringList({"\"QOR5\""}));
    EXPECT_EQ(attr(General + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip")), QStringLiteral("The General setup"));
    EXPECT_EQ(attr(General + QStringLiteral("/CONFIG/ServiceInst"), QStringLiteral("Image")),
              QStringLiteral("SheetDbs"));
}

TEST_F(GeneralDefinitionsTest, RaisingRunsAdvanceOneItemAtATime)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>"));
    EXPECT_EQ(raisingRun(), Config_ElementNotFound); // SimAttrDef created
    EXPECT_EQ(raisingRun(), Config_AttrNotFound);    // ConfAllowed written
    EXPECT_EQ(attr(General, QStringLiteral("ConfAllowed")), QStringLiteral("Y"));
    EXPECT_FALSE(has(General, QStringLiteral("PrgCaption")));
    int runs = 0;
    while (raisingRun() != 0 && runs < 20)
        ++runs;
    EXPECT_EQ(runs, 9); // PrgCaption, five regional items, the time-out, ErrorEMail, ServiceInst
}

TEST_F(GeneralDefinitionsTest, SimulationValuesCaptionAndCorrections)
{
    load(QStringLiteral("<QOR5><QOR1><PARSE FktLogo=\"KOVA_PBX\"/></QOR1><PMS1/><GENERAL Regio_CurrSymbol=\"$\" "
                        "LinkAlive_TimeOutErr=\"1440\" ServiceInst=\"Y\"><SimAttrDef GuestName_12=\"A\" _5=\"B\" "
                        "Amount_X=\"C\" Amount=\"D\"/></GENERAL></QOR5>"));
    DefGeneralObject(editor, false);
    const QString sim = QStringLiteral("./QOR5/GENERAL/SimAttrDef/CONFIG/");
    EXPECT_EQ(attr(sim + QStringLiteral("GuestName_12"), QStringLiteral("ToolTip")),
              QStringLiteral("The default simulation mode value for \"GuestName\" in case of request type \"12\" "));
    for (const char *name : {"_5", "Amount_X", "Amount"})
        EXPECT_EQ(attr(sim + QString::fromLatin1(name), QStringLiteral("ToolTip")),
                  QStringLiteral("The default simulation mode value for \"") + QString::fromLatin1(name)
                      + QStringLiteral("\" "));
    const QStringList caption = suggestions(General, QStringLiteral("PrgCaption"));
    ASSERT_EQ(caption.size(), 2);
    EXPECT_TRUE(caption.at(1).startsWith(QStringLiteral("\"QOR5\"|\"")));
    EXPECT_EQ(suggestions(General, QStringLiteral("Regio_CurrSymbol")), QStringList({"", "EUR", "$"}));
    EXPECT_EQ(attr(General, QStringLiteral("LinkAlive_TimeOutErr")), QStringLiteral("0"));
    // The stored service flag follows the installation, reported as a repair.
    EXPECT_EQ(attr(General, QStringLiteral("ServiceInst")), QStringLiteral("N"));
    EXPECT_EQ(repairs.last().item, QStringLiteral("ServiceInst"));
    platform.service = true;
    DefGeneralObject(editor, false);
    EXPECT_EQ(attr(General, QStringLiteral("ServiceInst")), QStringLiteral("Y"));
}

TEST_F(GeneralDefinitionsTest, GlobalDatabaseConnections)
{
    platform.odbc = {QStringLiteral("Tarvel in Client11g"), QStringLiteral("SQL Server"), QStringLiteral("TARVEL IN X")};
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL><GlobalDbsConnect2/><GlobalDbsConnect007/><SimAttrDef/>"
                        "</GENERAL></QOR5>"));
    DefGeneralObject(editor, false);
    for (const char *n : {"2", "7"}) {
        const QString path = QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect") + QString::fromLatin1(n);
        EXPECT_EQ(attr(path, QStringLiteral("DbsConfig")), QStringLiteral("ICFG(0)"));
        EXPECT_EQ(attr(path, QStringLiteral("User")), QStringLiteral("D6Adir"));
        EXPECT_EQ(attr(path, QStringLiteral("Alias")), QStringLiteral("Y6"));
        EXPECT_EQ(attr(path + QStringLiteral("/CONFIG"), QStringLiteral("ToolTip")),
                  QStringLiteral("The GlobalDbsConnect") + QString::fromLatin1(n) + QStringLiteral(" configuration"));
        // The built-in password is kept enciphered and never suggested in clear.
        const QString pwd = attr(path, QStringLiteral("Pwd"));
        EXPECT_TRUE(IsCrypted(pwd));
        EXPECT_EQ(DecryptText(pwd, GetDefCryptParam()), QStringLiteral("<nvcz uufh luqodvdl bwap>"));
        EXPECT_FALSE(suggestions(path, QStringLiteral("Pwd")).contains(QStringLiteral("<nvcz uufh luqodvdl bwap>")));
        EXPECT_EQ(suggestions(path, QStringLiteral("OdbcDriverName")),
                  QStringList({"", "Tarvel in Client11g", "TARVEL IN X"}));
    }
    EXPECT_FALSE(has(QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect007"), QStringLiteral("User")));
    for (const ConfRepair &repair : repairs)
        EXPECT_FALSE(repair.value.contains(QStringLiteral("nvcz"))) << repair.item.toStdString();

    // A name without a number ends the run before any connection.
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL><GlobalDbsConnect3/><GlobalDbsConnectX/></GENERAL></QOR5>"));
    try {
        DefGeneralObject(editor, false);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), System_IncompatibleType);
    }
    EXPECT_FALSE(has(QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect3"), QStringLiteral("User")));
}

TEST_F(GeneralDefinitionsTest, DatabaseModeCreatesConnectionZero)
{
    struct Case { bool dbs; const char *pms; bool created; };
    const Case cases[] = {
        {true, "<PMS1><PARSE FktLogo=\"SERV\"/></PMS1><PMS2><PARSE FktLogo=\"KOVA\"/></PMS2>", true},
        {true, "<PMS1/>", true},
        {true, "<PMS1><PARSE FktLogo=\"KOVA\"/></PMS1>", false},
        {false, "<PMS1><PARSE FktLogo=\"SERV\"/></PMS1>", false},
    };
    for (const Case &c : cases) {
        platform.dbs = c.dbs;
        load(QStringLiteral("<QOR5><QOR1/>") + QString::fromLatin1(c.pms) + QStringLiteral("<GENERAL/></QOR5>"));
        DefGeneralObject(editor, false);
        EXPECT_EQ(has(QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect0"), QStringLiteral("DbsConfig")), c.created)
            << c.pms;
    }
}

TEST_F(GeneralDefinitionsTest, ErrorEMailByMailer)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"OutLook\"/></QOR5>"));
    DefGeneralObject(editor, false);
    EXPECT_EQ(attr(Mail, QStringLiteral("Subject")), QStringLiteral("QOR5 Error in \"HotelName\"/\"InterfaceName\""));
    EXPECT_FALSE(has(Mail, QStringLiteral("SmtpServer")));
    QStringList items = definitions(Mail);
    EXPECT_EQ(items.size(), 3 + 43);
    EXPECT_EQ(items.at(3), QStringLiteral("ComObj_NotRegistered"));
    EXPECT_EQ(items.at(7), QStringLiteral("Unknown"));
    EXPECT_EQ(items.last(), QStringLiteral("Err_Global"));
    EXPECT_FALSE(items.contains(QStringLiteral("EMail_InvAccount")));
    EXPECT_EQ(attr(General, QStringLiteral("ServiceInst")), QStringLiteral("N"));

    // Batch jobs, whatever the case of the mailer's name.
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"batchjob\"/></QOR5>"));
    DefGeneralObject(editor, false);
    EXPECT_EQ(attr(Mail, QStringLiteral("EMailTest")), QStringLiteral("C:\\Qor5\\Qor5Error.Bat"));
    EXPECT_EQ(suggestions(Mail, QStringLiteral("Xml_Parse")),
              QStringList({"N", "C:\\Qor5\\Qor5Error.Bat", "C:\\Qor5\\Qor5Error.Bat|ObjLog",
                           "C:\\Qor5\\Qor5Error.Bat|ZipLog"}));
}

TEST_F(GeneralDefinitionsTest, IncompleteSmtpDataRaiseWhateverTheFlag)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"MS-CDO\"/></QOR5>"));
    platform.mailerProfile = {{QStringLiteral("SMTP server"), QStringLiteral("mail.hotel.test")}};
    try {
        DefGeneralObject(editor, false);
        FAIL() << "no error";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), EMail_InvAccount);
        EXPECT_EQ(error.description(), QStringLiteral("SmtpServer is not configured properly. Please set the missing "
                                                      "ErrorEmail parameters manually."));
    }
    // CDO does not read the mailer's profile.
    EXPECT_EQ(attr(Mail, QStringLiteral("SmtpServer")), QStringLiteral("(SMTPServer)"));
    EXPECT_FALSE(has(Mail, QStringLiteral("EMailTest")));
    EXPECT_EQ(suggestions(Mail, QStringLiteral("SmtpSsl")), QStringList({"N", "Y"}));
}

TEST_F(GeneralDefinitionsTest, MailerProfileCompletesTheSmtpData)
{
    load(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"D:\\Tools\\blat.exe\"/></QOR5>"));
    platform.mailerProfile = {{QStringLiteral("SMTP server"), QStringLiteral("smtp.gmail.com")},
                              {QStringLiteral("Login"), QStringLiteral("hotel")},
                              {QStringLiteral("Pwd"), QStringLiteral("secret")},
                              {QStringLiteral("Sender"), QStringLiteral("qor@hotel.test")}};
    DefGeneralObject(editor, false);
    EXPECT_EQ(attr(Mail, QStringLiteral("SmtpServer")), QStringLiteral("smtp.gmail.com"));
    EXPECT_EQ(suggestions(Mail, QStringLiteral("SmtpServer")).at(1), QStringLiteral("(SMTPServer)"));
    EXPECT_EQ(attr(Mail, QStringLiteral("UserAccount")), QStringLiteral("hotel"));
    const QString password = attr(Mail, QStringLiteral("PassWord"));
    EXPECT_TRUE(IsCrypted(password));
    EXPECT_EQ(DecryptText(password, GetDefCryptParam()), QStringLiteral("secret"));
    for (const ConfRepair &repair : repairs)
        EXPECT_NE(repair.value, password);
    EXPECT_TRUE(has(Mail, QStringLiteral("EMailTest")));
}

} // namespace

namespace {

TEST(SystemDefinitionPlatform, DatabaseModeIsTheCatalogues)
{
    SystemDefinitionPlatform system;
    EXPECT_FALSE(system.dbsMode());
    SetDbsModeQuery([] { return true; });
    EXPECT_TRUE(system.dbsMode());
    SetDbsModeQuery({});
    EXPECT_FALSE(system.dbsMode());
}

} // namespace
