// Tests of the error e-mail settings read from a configuration file.
#include "monitor/ErrorEMailConf.h"

#include "core/ConfStoreHost.h"
#include "core/CryptMethods.h"
#include "core/UserPrompt.h"
#include "xml/XmlConfigModule.h"
#include "monitor/ErrorMailer.h"
#include "monitor/QorEMailModule.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qor;

// Gives each test its own configuration file and a prompt and host without a user interface. The
// prompt, the configuration name and the changed flag are global, so TearDown puts them back for
// the tests that follow.
class ErrorEMailConfTest : public ::testing::Test
{
protected:
    void SetUp() override { previousPrompt = UserPrompt::install(&prompt); }
    void TearDown() override
    {
        // The installed prompt is a member of this fixture and ends with it, so the previous one
        // must be back before that.
        UserPrompt::install(previousPrompt);
        SetConfFileName(QString());
        SetConfChanged(false);
    }

    // Writes the same file name on each call, so a second call within a test replaces the first
    // configuration. A failed ASSERT in here leaves only this helper; the calling test goes on.
    void openText(const QString &xml)
    {
        const QString name = dir.filePath(QStringLiteral("Hotel.xml"));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
        file.close();
        host.setConfigXmlName(false, name);
        ASSERT_TRUE(OpenConf(name));
        SetConfFileName(name);
    }

    QTemporaryDir dir;
    HeadlessConfStoreHost host;
    // Takes the address of host, so host has to be declared before it.
    ScopedConfStoreHost hostScope{&host};
    HeadlessPrompt prompt;
    UserPrompt *previousPrompt = nullptr;
};

TEST_F(ErrorEMailConfTest, ReadsTheToolAndTheItemsOfTheNode)
{
    const QString stored = EncryptText(QStringLiteral("s3cr3t!"), GetDefCryptParam(), 2);
    // Without this check a text that was not enciphered would still pass the password comparison
    // below, since passwords in the clear are accepted too.
    ASSERT_TRUE(stored.startsWith("MorCrypt"));
    openText(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"MS-CDO\"><ErrorEMail"
                            " Subject='QOR5 Error in \"Grand\"' SmtpServer=\"mail.example.org:465\" SmtpSsl=\"Y\""
                            " UserAccount=\"night\" PassWord=\"%1\" SmtpSender=\"\" EMailTest=\"me@example.org\""
                            " EMailZipLog=\"N\" Comm_Connect=\"ops@example.org|ObjLog\" Err_Global=\"N\""
                            " EMail_InvAccount=\"never@example.org\"/></GENERAL></QOR5>")
                 .arg(stored));
    const ErrorEMailSettings s = ReadErrorEMailConf();
    EXPECT_EQ(s.tool, "MS-CDO");
    EXPECT_EQ(s.subject, "QOR5 Error in \"Grand\"");
    EXPECT_EQ(s.smtpServer, "mail.example.org:465");
    EXPECT_EQ(s.smtpSsl, "Y");
    EXPECT_EQ(s.userAccount, "night");
    EXPECT_EQ(s.password, "s3cr3t!") << "the stored password is deciphered";
    // An empty SmtpSender is present with an empty value, whereas a missing one gives no value at
    // all, as the next test shows. The ASSERT also guards the dereference after it.
    ASSERT_TRUE(s.smtpSender.has_value());
    EXPECT_EQ(*s.smtpSender, "");
    EXPECT_EQ(s.emailTest, "me@example.org");
    EXPECT_EQ(s.emailZipLog, "N");
    EXPECT_EQ(s.errorItems.value("Comm_Connect"), "ops@example.org|ObjLog");
    EXPECT_EQ(s.errorItems.value("Err_Global"), "N");
    // The attribute stands in the file above, so the reader has to leave it out by its name.
    EXPECT_FALSE(s.errorItems.contains("EMail_InvAccount")) << "e-mail errors have no item";
}

TEST_F(ErrorEMailConfTest, OlderFilesAndMissingItems)
{
    openText(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"BatchJob\">"
                            "<ErrorEMail PassWord=\"plain-old\"/></GENERAL></QOR5>"));
    const ErrorEMailSettings s = ReadErrorEMailConf();
    EXPECT_EQ(s.tool, "BatchJob");
    EXPECT_EQ(s.password, "plain-old") << "a password in the clear is taken as it is";
    EXPECT_FALSE(s.smtpSender.has_value());
    EXPECT_TRUE(s.errorItems.isEmpty());

    openText(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL/></QOR5>"));
    // Without the ErrorEMail attribute the tool is empty. The attribute names the tool, while the
    // child element of the same name holds the items.
    EXPECT_EQ(ReadErrorEMailConf().tool, "");
}

TEST_F(ErrorEMailConfTest, InstalledReaderSwitchesMailsOnFromTheFile)
{
    // Mailer and reader are global. Both are kept here and put back at the end, so use EXPECT in
    // this body: a fatal ASSERT would return before that.
    ErrorMailer *previousMailer = ErrorMailer::install(nullptr);
    const ErrorEMailSettingsReader previousReader = InstallErrorEMailSettingsReader({});
    InstallErrorEMail();
    openText(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"N\"/></QOR5>"));
    EXPECT_FALSE(ErrorMailer::current().IsErrorEMailOn(true));
    // The same mailer must now answer differently, so the file opened last has to count.
    openText(QStringLiteral("<QOR5><QOR1/><PMS1/><GENERAL ErrorEMail=\"MS-CDO\"/></QOR5>"));
    EXPECT_TRUE(ErrorMailer::current().IsErrorEMailOn(true));
    InstallErrorEMailSettingsReader(previousReader);
    ErrorMailer::install(previousMailer);
}

TEST(ErrorEMailItemNamesTest, EveryOwnErrorButTheEMailOnes)
{
    const QStringList names = ErrorEMailItemNames();
    EXPECT_TRUE(names.contains("Comm_Connect"));
    EXPECT_TRUE(names.contains("Err_Global"));
    EXPECT_TRUE(names.contains("LinkState_AliveTimeOut"));
    EXPECT_FALSE(names.contains("EMail_InvAccount"));
    EXPECT_FALSE(names.contains("Unknown"));
}

} // namespace
