// Tests of the SMTP sender and of one mail job against a real SMTP server on
// loopback: addresses, header lines that stay header lines, encoded subjects,
// attachments that are missing, TLS that is insisted on.
#include "monitor/SmtpMail.h"

#include "SmtpTestServer.h"
#include "monitor/MailJob.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qor;

TEST(SmtpAddressTest, SplitsTheWaysRecipientsAreWritten)
{
    const std::vector<std::pair<QString, QStringList>> cases{
        {"a@example.org", {"a@example.org"}},
        {"a@example.org;b@example.org", {"a@example.org", "b@example.org"}},
        {" <a@example.org>, b@example.org ; c@example.org", {"a@example.org", "b@example.org", "c@example.org"}},
        {"", {}},
        {" ; , ", {}},
    };
    for (const auto &[text, expected] : cases)
        EXPECT_EQ(SplitMailAddresses(text), expected) << text.toStdString();
}

TEST(SmtpAddressTest, ImplicitTlsOnlyOnPort465)
{
    SmtpServerSettings server;
    server.host = QStringLiteral("mail.example.org");
    const std::vector<std::pair<int, QString>> cases{
        {25, "smtp://mail.example.org:25"},
        {587, "smtp://mail.example.org:587"},
        {465, "smtps://mail.example.org:465"},
    };
    for (const auto &[port, url] : cases) {
        server.port = quint16(port);
        EXPECT_EQ(SmtpUrl(server), url);
    }
}

TEST(SmtpAddressTest, NothingToSendWithoutServerOrRecipient)
{
    SmtpServerSettings server;
    SmtpMessage message;
    message.to << QStringLiteral("a@example.org");
    EXPECT_FALSE(SendSmtpMail(server, message).accepted);
    server.host = QStringLiteral("127.0.0.1");
    message.to = QStringList{QStringLiteral(" ; ")};
    const SmtpResult result = SendSmtpMail(server, message);
    EXPECT_FALSE(result.accepted);
    EXPECT_EQ(result.errorText, "No recipient is set");
}

class SmtpServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString whyNot;
        if (!server.start(whyNot))
            GTEST_SKIP() << whyNot.toStdString();
        settings.host = QStringLiteral("127.0.0.1");
        settings.port = server.port();
        settings.timeoutMs = 10000;
        message.from = QStringLiteral("qor5@example.org");
        message.to << QStringLiteral("ops@example.org");
        message.body = QStringLiteral("-Code: 161 (Comm_Connect)");
    }

    qortest::SmtpTestServer server;
    SmtpServerSettings settings;
    SmtpMessage message;
    QTemporaryDir folder;
};

TEST_F(SmtpServerTest, LineBreaksInHeaderTextsStartNoHeaderOfTheirOwn)
{
    message.subject = QStringLiteral("Alarm\r\nBcc: victim@example.org");
    const SmtpResult result = SendSmtpMail(settings, message);
    ASSERT_TRUE(result.accepted) << result.errorText.toStdString();
    QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("Subject: Alarm Bcc: victim@example.org")) << mails[0].toStdString();
    EXPECT_FALSE(mails[0].contains("\nBcc:"));

    // A recipient with a header line in it is no address: the server
    // refuses it and nothing goes out.
    message.to = QStringList{QStringLiteral("ops@example.org\r\nX-Evil: 1")};
    EXPECT_FALSE(SendSmtpMail(settings, message).accepted);
    mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails[0].contains("\nX-Evil:"));
}

TEST_F(SmtpServerTest, SubjectOutsideAsciiTravelsEncoded)
{
    message.subject = QStringLiteral("Fehler im Hotel \u00c4rger \u2013 Zimmer 101");
    message.to << QStringLiteral("night@example.org");
    const SmtpResult result = SendSmtpMail(settings, message);
    ASSERT_TRUE(result.accepted) << result.errorText.toStdString();
    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &mail = mails[0];
    EXPECT_TRUE(mail.contains("Subject: =?UTF-8?B?")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("To: ops@example.org, night@example.org"));
    // The server lists the envelope recipients it took.
    EXPECT_TRUE(mail.contains("X-RcptTo: ops@example.org, night@example.org")) << mail.toStdString();
}

TEST_F(SmtpServerTest, MissingAttachmentLeavesAMailWithANote)
{
    MailJob job;
    job.server = settings;
    job.message = message;
    job.attachment = folder.filePath(QStringLiteral("QOR7.log"));
    job.bodyFilePath = folder.filePath(QStringLiteral("Qor5ErrMsg.txt"));
    const MailResult result = RunMailJob(job);
    ASSERT_TRUE(result.delivered) << result.errorText.toStdString();
    EXPECT_TRUE(result.attached.isEmpty());
    EXPECT_TRUE(result.note.contains("does not exist")) << result.note.toStdString();
    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_FALSE(mails[0].contains("filename="));
    EXPECT_TRUE(QFile::exists(job.bodyFilePath));
}

TEST_F(SmtpServerTest, InsistingOnTlsFailsAgainstAServerWithoutIt)
{
    settings.useTls = true;
    const SmtpResult result = SendSmtpMail(settings, message);
    EXPECT_FALSE(result.accepted);
    EXPECT_FALSE(result.errorText.isEmpty());
    EXPECT_TRUE(server.mails().isEmpty()) << "nothing goes out in the clear";
}

} // namespace
