// The program's error e-mail: the Kova example with error e-mails switched
// on, a record the PMS driver cannot read raising an error on the PMS
// object, and the mail arriving at a real SMTP server on loopback, or the
// batch job started with its arguments as they were configured.
#include "monitor/SmtpTestServer.h"
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

constexpr int kBusyMachineMs = 30000;
const QString kPassword = QStringLiteral("s3cr3t!");

class ErrorEMailProgramTest : public ::testing::Test
{
protected:
    // The example with the error e-mail node; errorItem is the value of the
    // item of the error the unknown record raises.
    QString writeConf(const QString &tool, const QString &smtpServer, const QString &errorItem)
    {
        port = FreePort();
        const QString node
            = QStringLiteral("<SimAttrDef/><ErrorEMail Subject=\"&quot;QOR5 Error in "
                             "Grand Hotel/Kova&quot;\" SmtpServer=\"%1\" UserAccount=\"night-audit\" "
                             "PassWord=\"%2\" SmtpSender=\"qor5@example.org\" Parse_InvRecType=\"%3\"/>")
                  .arg(smtpServer, kPassword, errorItem.toHtmlEscaped());
        return CopyExample(dir, QStringLiteral("examples/kova-tcp/Qor5Config.Xml"),
                           {{QStringLiteral("Port=\"5010\""), QStringLiteral("Port=\"%1\"").arg(port)},
                            {QStringLiteral("ErrorEMail=\"N\""), QStringLiteral("ErrorEMail=\"%1\"").arg(tool)},
                            {QStringLiteral("<SimAttrDef/>"), node}});
    }

    // Starts the program, brings the PMS link up and sends a record of a
    // type the driver does not know.
    void raiseErrorOnThePms(Qor5Process &qor5, KovaPmsPeer &peer, const QString &conf)
    {
        ASSERT_FALSE(conf.isEmpty());
        ASSERT_TRUE(qor5.start({conf}));
        ASSERT_TRUE(peer.connectTo(port, kBusyMachineMs));
        ASSERT_TRUE(peer.startLink());
        ASSERT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());
        peer.send(QStringLiteral("ZZ|RN101|"));
        ASSERT_FALSE(qor5.waitFor(QStringLiteral("(Parse_InvRecType)"), kBusyMachineMs).isEmpty());
    }

    QTemporaryDir dir;
    quint16 port = 0;
};

TEST_F(ErrorEMailProgramTest, AnErrorOnAnObjectArrivesAsAMail)
{
    SmtpTestServer server;
    QString whyNot;
    if (!server.start(whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    Qor5Process qor5;
    KovaPmsPeer peer;
    raiseErrorOnThePms(qor5, peer,
                       writeConf(QStringLiteral("/opt/blat/Blat.Exe"),
                                 QStringLiteral("127.0.0.1:%1").arg(server.port()), QStringLiteral("ops@example.org")));

    // The monitor line comes once the server took the mail; the password in
    // the mailer's settings is shown as X characters.
    // The console shows the line and the settings below it as one line.
    const QString settings
        = qor5.waitFor(QStringLiteral("[PMS1] MessLvl2 Sent Parse_InvRecType Error as EMail with:"), kBusyMachineMs);
    ASSERT_FALSE(settings.isEmpty());
    EXPECT_TRUE(settings.contains(QStringLiteral("-to ops@example.org"))) << settings.toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral(" -u night-audit -pw XXXXXXX -subject \"QOR5 Error in Grand "
                                                 "Hotel/Kova\" -server 127.0.0.1 -port %1 -f qor5@example.org")
                                      .arg(server.port())))
        << settings.toStdString();

    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    // The body comes quoted-printable: its soft line breaks joined again.
    QByteArray mail = mails[0];
    mail.replace("=\r\n", "").replace("=\n", "").replace("=20", " ");
    EXPECT_TRUE(mail.contains("Subject: QOR5 Error in Grand Hotel/Kova")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("To: ops@example.org"));
    EXPECT_TRUE(mail.contains("From: <qor5@example.org>"));
    EXPECT_TRUE(mail.contains("] Error in \"")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("\"(PMS1):")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("-Code: 103 (Parse_InvRecType)"));
    EXPECT_TRUE(mail.contains("RecordType \"ZZ\" not supported"));
    EXPECT_FALSE(mail.contains(kPassword.toUtf8()));

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
    EXPECT_FALSE(qor5.lines().join(u'\n').contains(kPassword));
}

TEST_F(ErrorEMailProgramTest, TheBatchJobGetsItsArgumentsAsConfigured)
{
    // The job writes each argument it got on a line of its own.
    const QString job = dir.filePath(QStringLiteral("error job.sh"));
    const QString received = dir.filePath(QStringLiteral("arguments.txt"));
    {
        QFile script(job);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"%1.part\"\n"
                                    "mv \"%1.part\" \"%1\"\n")
                         .arg(received)
                         .toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    // Quotes group, and what a shell would expand stays as it stands.
    const QString commandLine = QStringLiteral("\"%1\" \"night audit\" ;touch $HOME/x").arg(job);
    Qor5Process qor5;
    KovaPmsPeer peer;
    raiseErrorOnThePms(qor5, peer,
                       writeConf(QStringLiteral("BatchJob"), QString(), commandLine + QStringLiteral("|ObjLog")));

    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl2 Sent Parse_InvRecType Error & attached LogFile to BatchJob: ")
                                  + commandLine,
                              kBusyMachineMs)
                     .isEmpty());
    QElapsedTimer waited;
    waited.start();
    while (!QFile::exists(received) && waited.elapsed() < WaitBound(kBusyMachineMs))
        QThread::msleep(50);
    const QStringList arguments = QString::fromUtf8(FileBytes(received)).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(arguments.size(), 4) << arguments.join(u'|').toStdString();
    EXPECT_EQ(arguments[0], QStringLiteral("night audit"));
    EXPECT_EQ(arguments[1], QStringLiteral(";touch"));
    EXPECT_EQ(arguments[2], QStringLiteral("$HOME/x"));
    // The object's log, written before the job starts, is the last argument.
    EXPECT_TRUE(QFileInfo(arguments[3]).isAbsolute()) << arguments[3].toStdString();
    EXPECT_TRUE(QFile::exists(arguments[3])) << arguments[3].toStdString();

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
}

} // namespace
