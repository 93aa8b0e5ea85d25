// Tests of the error e-mail notification: settings getters, the mail worked
// out from an error, the tools, the "Sent" line only for mails the server
// took, batch jobs from argument vectors, and mails that reach a real SMTP
// server on loopback.
#include "monitor/QorEMailModule.h"

#include "monitor/MonLineTags.h"
#include "ScriptedMailTransport.h"
#include "SmtpTestServer.h"
#include "support/TestWaits.h"
#include "core/QtEventLoop.h"
#include "core/Registry.h"
#include "core/UserPrompt.h"
#include "core/UserSettings.h"
#include "core/VirtualEventLoop.h"
#include "monitor/ErrorEMailHost.h"
#include "monitor/ErrorEMailSettings.h"
#include "monitor/ErrorOwnerForm.h"
#include "monitor/LogArchive.h"
#include "monitor/MailOwnerForm.h"
#include "monitor/QorErrorClass.h"
#include "core/QorErrorModule.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace qor;
using qortest::ScriptedMailTransport;

// Plays an object's window for the mailer and records the calls it gets. Q_INTERFACES lets
// qobject_cast find both interfaces from the plain QObject pointers that the host hands out.
class FakeObjectForm : public QObject, public ErrorOwnerForm, public MailOwnerForm
{
    Q_OBJECT
    Q_INTERFACES(qor::ErrorOwnerForm qor::MailOwnerForm)

public:
    FakeObjectForm(const QString &name, const QString &logFile) : m_name(name), m_logFile(logFile) {}

    // Keeps the flag of each call, so a test sees both how often the log was closed and in which
    // way.
    void CloseMon(bool logOnly) override { closeMonCalls << logOnly; }
    QString ObjName() const override { return m_name; }
    QString ObjLongDesc() const override { return QStringLiteral("Telephone switch ") + m_name; }
    QString LogFileName() const override { return m_logFile; }
    // Text and type are appended together, so the same index in lines and types belongs to one
    // call.
    void ShowMonText(qint32 messType, const QString &text) override
    {
        lines << text;
        types << messType;
    }

    QList<bool> closeMonCalls;
    QStringList lines;
    QList<qint32> types;

private:
    QString m_name;
    QString m_logFile;
};

// Gives the mailer the caption and the list of object windows. The list holds plain pointers and
// owns none of them, so a test may replace it.
class FakeHost : public ErrorEMailHost
{
public:
    QString MainCaption() const override { return QStringLiteral("Qor5 main window"); }
    QList<QObject *> ObjectForms() const override { return forms; }
    QList<QObject *> forms;
};

// Settings, host, transport and folders of one test; the loop is chosen by
// the derived fixture.
class EMailFixture
{
protected:
    EMailFixture()
    {
        // Qt's test mode moves the standard locations away from the user's real ones.
        QStandardPaths::setTestModeEnabled(true);
        SetSettingsFolder(settingsFolder.path());
        previousFolder = QDir::currentPath();
        QDir::setCurrent(workFolder.path());
        // The reader returns the member as it is at the time of the call, so a test edits settings
        // and then has the module read them anew, often through GetEMailTool(true).
        previousReader = InstallErrorEMailSettingsReader([this] { return settings; });
        previousHost = ErrorEMailHost::install(&host);
        previousPrompt = UserPrompt::install(&prompt);

        settings.tool = QStringLiteral("MS-CDO");
        settings.subject = QStringLiteral("QOR5 Error in \"Grand Hotel\"/\"PBX\"");
        settings.smtpServer = QStringLiteral("mail.example.org");
        settings.userAccount = QStringLiteral("night-audit");
        settings.password = QStringLiteral("s3cr3t!");
        settings.smtpSender = QStringLiteral("qor5@example.org");
        // Each item maps an error name to its recipients. After a bar may follow ObjLog for the
        // object's own log or ZipLog for an archive of the logs; N, as for Xml_Parse, switches the
        // mail off.
        settings.errorItems.insert(QStringLiteral("Comm_Connect"), QStringLiteral("ops@example.org"));
        settings.errorItems.insert(QStringLiteral("Parse_Global"), QStringLiteral("dev@example.org|ObjLog"));
        settings.errorItems.insert(QStringLiteral("Prot_TimeOut"), QStringLiteral("all@example.org|ZipLog"));
        settings.errorItems.insert(QStringLiteral("Err_Global"), QStringLiteral("global@example.org"));
        settings.errorItems.insert(QStringLiteral("Xml_Parse"), QStringLiteral("N"));

        // Creates an empty log for QOR1; the temporary QFile closes it at the end of the
        // statement. No file is made for PMS1.
        QFile(workFolder.filePath(QStringLiteral("QOR1.log"))).open(QIODevice::WriteOnly);
        host.forms << &qor1 << &pms1;
    }
    ~EMailFixture()
    {
        // Taken down in the reverse order of the constructor, after the transport. The reader,
        // host and prompt installed there are members or refer to members, so they must be
        // replaced before these are destroyed.
        InstallErrorEMailTransport(nullptr);
        UserPrompt::install(previousPrompt);
        ErrorEMailHost::install(previousHost);
        InstallErrorEMailSettingsReader(previousReader);
        // The current folder has to leave workFolder before that temporary folder is removed with
        // the members.
        QDir::setCurrent(previousFolder);
        SetSettingsFolder(QString());
    }

    QString workPath(const QString &name) const { return QDir(workFolder.path()).absoluteFilePath(name); }

    QTemporaryDir settingsFolder;
    QTemporaryDir workFolder;
    QString previousFolder;
    ErrorEMailSettingsReader previousReader;
    ErrorEMailHost *previousHost = nullptr;
    UserPrompt *previousPrompt = nullptr;
    HeadlessPrompt prompt;
    ErrorEMailSettings settings;
    FakeHost host;
    // This log path is relative and the one of pms1 absolute, so the tests can see that the first
    // is completed and the second kept.
    FakeObjectForm qor1{QStringLiteral("QOR1"), QStringLiteral("./QOR1.log")};
    FakeObjectForm pms1{QStringLiteral("PMS1"), QStringLiteral("/var/log/qor5/PMS1.log")};
};

class EMailTest : public ::testing::Test, protected EMailFixture
{
protected:
    VirtualEventLoop loop;
    ScopedEventLoop scope{&loop};
    ScriptedMailTransport transport;

    // The limit is far above the few mails of a test, so it plays no part unless a test installs a
    // smaller one.
    void SetUp() override { InstallErrorEMailTransport(&transport, MailRateLimit{100, 60000, 100}); }
    // The queue goes before the loop and the transport it uses.
    void TearDown() override { InstallErrorEMailTransport(nullptr); }
};

// Used as plain text only: the error that selects the recipients is the number passed beside it,
// not the code written here.
const QString kErrMsg = QStringLiteral("-Code: 161 (Comm_Connect) \r\n-Source: CommClass/Connect/\r\n"
                                       "-Description: Connection refused");

TEST_F(EMailTest, OnForEveryToolButN)
{
    // Only the exact "N" and the empty text switch the mail off. A small "n" counts as the name of
    // a tool.
    const std::vector<std::pair<QString, bool>> cases{
        {"N", false}, {"", false}, {"MS-CDO", true}, {"BatchJob", true}, {"C:\\Blat\\Blat.Exe", true}, {"n", true}};
    for (const auto &[tool, on] : cases) {
        settings.tool = tool;
        EXPECT_EQ(IsErrorEMailOn(true), on) << tool.toStdString();
    }
}

TEST_F(EMailTest, RefreshReadsTheSettingsAnew)
{
    settings.tool = QStringLiteral("N");
    // true reads the settings again and false answers from the last reading, which the next three
    // lines tell apart.
    EXPECT_FALSE(IsErrorEMailOn(true));
    settings.tool = QStringLiteral("MS-CDO");
    EXPECT_FALSE(IsErrorEMailOn(false)) << "the value last read stands";
    EXPECT_TRUE(IsErrorEMailOn(true));
}

TEST_F(EMailTest, ToolAndItsFolder)
{
    // The value is split after its last separator, backslash or slash, which stays with the
    // folder. A name without a separator has an empty folder.
    const std::vector<std::tuple<QString, QString, QString>> cases{
        {"C:\\Program Files\\Blat\\Blat.Exe", "C:\\Program Files\\Blat\\", "Blat.Exe"},
        {"/opt/blat/Blat.Exe", "/opt/blat/", "Blat.Exe"},
        {"MS-CDO", "", "MS-CDO"},
        {"BatchJob", "", "BatchJob"},
    };
    for (const auto &[value, folder, tool] : cases) {
        settings.tool = value;
        EXPECT_EQ(GetEMailToolPath(true), folder) << value.toStdString();
        EXPECT_EQ(GetEMailTool(true), tool) << value.toStdString();
    }
}

TEST_F(EMailTest, ServerHostAndPort)
{
    // A port that is 0, above 65535 or not a number falls back to 25. Port 40000 must survive,
    // which it would not in a signed 16-bit number.
    const std::vector<std::tuple<QString, QString, int>> cases{
        {"mail.example.org", "mail.example.org", 25},   {"mail.example.org:465", "mail.example.org", 465},
        {"10.0.0.5:587", "10.0.0.5", 587},              {"mail:0", "mail", 25},
        {"mail:40000", "mail", 40000},                  {"mail:70000", "mail", 25},
        {"mail:abc", "mail", 25},
    };
    for (const auto &[server, host, port] : cases) {
        settings.smtpServer = server;
        // The host and port getters take no refresh argument, so this call brings in the server
        // just set.
        GetEMailTool(true);
        EXPECT_EQ(GetSmtpHost(), host) << server.toStdString();
        EXPECT_EQ(GetSmtpPort(), port) << server.toStdString();
    }
}

TEST_F(EMailTest, ServerAndSenderOnlyForSmtpToolsWithTheMailersStoredValues)
{
    // The values stored for the mailer itself, used when the settings leave the server or the
    // sender empty.
    ASSERT_TRUE(WriteRegValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Public Domain\\Blat\\SMTP server"),
                              QStringLiteral("stored.example.org:2525"), QStringLiteral("REG_SZ")));
    ASSERT_TRUE(WriteRegValue(QStringLiteral("HKEY_LOCAL_MACHINE\\SOFTWARE\\Public Domain\\Blat\\Sender"),
                              QStringLiteral("stored@example.org"), QStringLiteral("REG_SZ")));
    settings.smtpServer.clear();
    // The sender is optional, and empty differs from missing: an empty text takes the stored
    // sender, while after reset() below the getter returns nothing and reports not found.
    settings.smtpSender = QString();
    settings.tool = QStringLiteral("/opt/blat/Blat.Exe");
    GetEMailTool(true);
    EXPECT_EQ(GetSmtpServer(), "stored.example.org:2525");
    EXPECT_EQ(GetSmtpPort(), 2525);
    EXPECT_EQ(GetSmtpSender(), "stored@example.org");

    settings.smtpSender.reset();
    GetEMailTool(true);
    // Starts as true so that the false expected below can only come from the call.
    bool found = true;
    EXPECT_EQ(GetSmtpSender(&found), "");
    EXPECT_FALSE(found) << "a missing sender item is not the stored sender";

    // A batch job does not talk to an SMTP server, so the getter returns nothing although a server
    // is set.
    settings.tool = QStringLiteral("BatchJob");
    settings.smtpServer = QStringLiteral("mail.example.org");
    GetEMailTool(true);
    EXPECT_EQ(GetSmtpServer(), "");
}

TEST_F(EMailTest, SubjectLosesItsDoubleQuotes)
{
    // The quotes must go because the subject is later placed between double quotes in the line
    // shown for the command-line mailer.
    EXPECT_EQ(GetEMailSubject(true), "QOR5 Error in Grand Hotel/PBX");
}

TEST_F(EMailTest, RecipientsOfAnError)
{
    // A bar with nothing after it names no attachment, so this error counts as one without.
    settings.errorItems.insert(QStringLiteral("Comm_State"), QStringLiteral("a@example.org|"));
    GetEMailTool(true);
    struct Case
    {
        qint32 number;
        bool withAttachment;
        QString expected;
    };
    // Asked with an attachment, the item comes back whole, bar included, but only if it names one;
    // otherwise the answer is empty. Asked without, only the part before the bar is returned.
    // Comm_Close has a name but no item and gets nothing, while the number without a name takes
    // Err_Global.
    const std::vector<Case> cases{
        {Comm_Connect, false, "ops@example.org"},
        {Comm_Connect, true, ""},
        {Parse_Global, false, "dev@example.org"},
        {Parse_Global, true, "dev@example.org|ObjLog"},
        {Prot_TimeOut, true, "all@example.org|ZipLog"},
        {Comm_State, true, ""},
        {Comm_State, false, "a@example.org"},
        {Xml_Parse, false, ""},
        {Comm_Close, false, ""},
        {qint32(0x80040010u), false, "global@example.org"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetErrorRecipients(c.number, c.withAttachment), c.expected)
            << GetErrName(c.number).toStdString() << " " << c.withAttachment;
}

TEST_F(EMailTest, MailOfAnObjectsErrorWithoutAttachment)
{
    GetEMailTool(true);
    // The three empty texts are subject, body and recipients: left empty, they are worked out from
    // the settings and the error.
    const auto plan = PlanErrorEMail(&qor1, Comm_Connect, kErrMsg, QString(), QString(), QString());
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->tool, "MS-CDO");
    EXPECT_EQ(plan->errName, "Comm_Connect");
    EXPECT_EQ(plan->subject, "QOR5 Error in Grand Hotel/PBX");
    EXPECT_EQ(plan->recipients, "ops@example.org");
    EXPECT_FALSE(plan->withAttachment);
    EXPECT_TRUE(plan->attachment.isEmpty());
    EXPECT_TRUE(plan->body.startsWith(u'['));
    // The virtual clock stands at noon, so the time can be compared exactly; the date before it is
    // left open.
    EXPECT_TRUE(
        plan->body.endsWith(QStringLiteral("12:00:00] Error in \"Telephone switch QOR1\"(QOR1):\r\n") + kErrMsg))
        << plan->body.toStdString();
    // With nothing to attach there is no reason to close the object's log.
    EXPECT_TRUE(qor1.closeMonCalls.isEmpty());
}

TEST_F(EMailTest, GivenSubjectBodyAndRecipientsWinAndCarryNoAttachment)
{
    GetEMailTool(true);
    // Parse_Global has ObjLog in its item, but recipients given by the caller replace the whole
    // item and with it the attachment.
    const auto plan = PlanErrorEMail(&qor1, Parse_Global, kErrMsg, QStringLiteral("S"), QStringLiteral("B"),
                                     QStringLiteral("given@example.org"));
    ASSERT_TRUE(plan);
    EXPECT_EQ(plan->subject, "S");
    EXPECT_EQ(plan->body, "B");
    EXPECT_EQ(plan->recipients, "given@example.org");
    EXPECT_FALSE(plan->withAttachment);
}

TEST_F(EMailTest, ObjectLogAttachedWithItsFolderMadeWhole)
{
    GetEMailTool(true);
    const auto plan = PlanErrorEMail(&qor1, Parse_Global, kErrMsg, QString(), QString(), QString());
    ASSERT_TRUE(plan);
    EXPECT_TRUE(plan->withAttachment);
    EXPECT_EQ(plan->recipients, "dev@example.org");
    // Canonical paths are compared because the temporary folder may be reached through a symbolic
    // link.
    EXPECT_EQ(QFileInfo(plan->attachment).canonicalFilePath(), QFileInfo(workPath("QOR1.log")).canonicalFilePath());
    EXPECT_FALSE(plan->archive);
    EXPECT_EQ(qor1.closeMonCalls, QList<bool>{true}) << "the log is written before it is attached";
}

TEST_F(EMailTest, ArchiveOfAllLogsOnlyWithAKnownCompressionTool)
{
    struct Case
    {
        QString zipLog;
        bool archive;
        bool invalidLine;
    };
    // "N" means no compression and is accepted silently. An unknown tool or an empty value also
    // gives no archive but adds a note, and in each of these cases the mail still carries an
    // attachment.
    const std::vector<Case> cases{
        {"N", false, false},
        {"C:\\Program Files\\WinZip\\WINZIP32.EXE", true, false},
        {"C:\\Program Files\\WinRAR\\WinRAR.exe", true, false},
        {"/usr/bin/zip", true, false},
        {"C:\\Tools\\7z.exe", false, true},
        {"", false, true},
    };
    for (const Case &c : cases) {
        settings.emailZipLog = c.zipLog;
        // The same two objects serve all cases, so the calls recorded in the pass before must be
        // dropped.
        qor1.closeMonCalls.clear();
        pms1.closeMonCalls.clear();
        GetEMailTool(true);
        const auto plan = PlanErrorEMail(&qor1, Prot_TimeOut, kErrMsg, QString(), QString(), QString());
        ASSERT_TRUE(plan);
        const std::string what = c.zipLog.toStdString();
        EXPECT_EQ(plan->recipients, "all@example.org") << what;
        EXPECT_TRUE(plan->withAttachment) << what;
        EXPECT_EQ(bool(plan->archive), c.archive) << what;
        EXPECT_EQ(plan->notes.size(), c.invalidLine ? 1 : 0) << what;
        if (c.invalidLine) {
            // value(0) returns an empty text if there is no note, so a failure shows as a mismatch
            // and not as an access past the end.
            EXPECT_EQ(plan->notes.value(0), "Invalid compression tool definition in \"./QOR5/GENERAL/ErrorEMail/"
                                            "EMailZipLog\" detected. Compression of attachments not possible");
        }
        if (c.archive) {
            // QOR1's relative path is completed with the current folder. PMS1's absolute path is
            // listed as it stands, although this test makes no such file.
            EXPECT_EQ(plan->archive->files,
                      (QStringList{QDir::currentPath() + "/QOR1.log", "/var/log/qor5/PMS1.log"}));
            // An archive takes the logs of all objects, so each is closed first; without one only
            // the log of the object in error is.
            EXPECT_EQ(pms1.closeMonCalls, QList<bool>{true}) << what;
        } else {
            EXPECT_TRUE(pms1.closeMonCalls.isEmpty()) << what;
        }
        EXPECT_EQ(qor1.closeMonCalls, QList<bool>{true}) << what;
    }
}

TEST_F(EMailTest, MainWindowErrorNamesTheCaptionAndAttachesNothing)
{
    GetEMailTool(true);
    // No object means no log, so the ObjLog of the item is passed over and only its address is
    // used. The body names the main window's caption, with no short name in brackets after it.
    const auto plan = PlanErrorEMail(nullptr, Parse_Global, kErrMsg, QString(), QString(), QString());
    ASSERT_TRUE(plan);
    EXPECT_FALSE(plan->withAttachment);
    EXPECT_EQ(plan->recipients, "dev@example.org");
    EXPECT_TRUE(plan->body.endsWith(QStringLiteral("] Error in \"Qor5 main window\":\r\n") + kErrMsg));
}

TEST_F(EMailTest, ErrorsWithoutOwnItemUseTheGlobalItem)
{
    GetEMailTool(true);
    // A foreign number is the global error; an own number without a name
    // keeps "Unknown" as its name.
    const std::vector<std::tuple<qint32, QString>> cases{{91, "Err_Global"}, {qint32(0x80040010u), "Unknown"}};
    for (const auto &[number, name] : cases) {
        const auto plan = PlanErrorEMail(&qor1, number, kErrMsg, QString(), QString(), QString());
        ASSERT_TRUE(plan);
        // The names differ but the recipients do not: both numbers end at the global item.
        EXPECT_EQ(plan->errName, name);
        EXPECT_EQ(plan->recipients, "global@example.org");
    }
}

TEST_F(EMailTest, NoMailWithoutRecipients)
{
    settings.errorItems.remove(QStringLiteral("Err_Global"));
    GetEMailTool(true);
    // Three ways to have no recipients: an item set to N, a named error without an item, and a
    // foreign number whose global item has just been removed.
    for (qint32 number : {qint32(Xml_Parse), qint32(Comm_Close), 91})
        EXPECT_FALSE(PlanErrorEMail(&qor1, number, kErrMsg, QString(), QString(), QString()))
            << GetErrName(number).toStdString();
}

TEST_F(EMailTest, SentLinesPerToolShowThePasswordMasked)
{
    settings.smtpServer = QStringLiteral("mail.example.org:465");
    // The command-line mailer's line lists its arguments with host and port apart, MS-CDO shows
    // the server as configured, and the batch job names no server. The password has seven
    // characters and so becomes seven X.
    const std::vector<std::tuple<QString, qint32, QString>> cases{
        {"/opt/blat/Blat.Exe", Comm_Connect,
         "Sent Comm_Connect Error as EMail with:\r\n-to ops@example.org -u night-audit -pw XXXXXXX -subject \"QOR5 "
         "Error in Grand Hotel/PBX\" -server mail.example.org -port 465 -f qor5@example.org"},
        {"MS-CDO", Comm_Connect,
         "Sent Comm_Connect Error as EMail via MS-CDO/mail.example.org:465 to: ops@example.org"},
        {"MS-CDO", Parse_Global,
         "Sent Parse_Global Error & attached LogFile as EMail via MS-CDO/mail.example.org:465 to: dev@example.org"},
        {"BatchJob", Comm_Connect, "Sent Comm_Connect Error to BatchJob: ops@example.org"},
        {"BatchJob", Parse_Global, "Sent Parse_Global Error & attached LogFile to BatchJob: dev@example.org"},
    };
    for (const auto &[tool, number, line] : cases) {
        settings.tool = tool;
        GetEMailTool(true);
        const auto plan = PlanErrorEMail(&qor1, number, kErrMsg, QString(), QString(), QString());
        ASSERT_TRUE(plan);
        const QString sent = ErrorEMailSentLine(*plan, plan->attachment);
        EXPECT_EQ(sent, line);
        EXPECT_FALSE(sent.contains(settings.password));
    }
}

TEST_F(EMailTest, MaskPasswordReplacesEveryOccurrence)
{
    EXPECT_EQ(MaskPassword("-pw ab12 and ab12 again", "ab12"), "-pw XXXX and XXXX again");
    // An empty password must leave the text alone: an empty search text would match between all
    // characters.
    EXPECT_EQ(MaskPassword("nothing", ""), "nothing");
}

TEST_F(EMailTest, SmtpJobCarriesServerEnvelopeAndAttachment)
{
    settings.smtpServer = QStringLiteral("mail.example.org:587");
    settings.smtpSsl = QStringLiteral("Y");
    // Addresses are separated by a semicolon, and the blank after it must not become part of the
    // second one.
    settings.errorItems.insert(QStringLiteral("Parse_Global"), QStringLiteral("a@example.org; b@example.org|ObjLog"));
    GetEMailTool(true);
    const auto plan = PlanErrorEMail(&qor1, Parse_Global, kErrMsg, QString(), QString(), QString());
    ASSERT_TRUE(plan);
    const auto job = ErrorEMailJob(*plan);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->kind, MailJobKind::Smtp);
    EXPECT_EQ(job->server.host, "mail.example.org");
    EXPECT_EQ(job->server.port, 587);
    EXPECT_TRUE(job->server.useTls);
    EXPECT_EQ(job->server.user, "night-audit");
    EXPECT_EQ(job->server.password, "s3cr3t!");
    EXPECT_EQ(job->message.from, "qor5@example.org");
    EXPECT_EQ(job->message.to, (QStringList{"a@example.org", "b@example.org"}));
    EXPECT_EQ(job->message.subject, plan->subject);
    EXPECT_EQ(job->message.body, plan->body);
    EXPECT_EQ(job->attachment, plan->attachment);
    // The body also gets a file name in the current folder, which the batch job test below reads
    // back.
    EXPECT_EQ(job->bodyFilePath, workPath("Qor5ErrMsg.txt"));
}

TEST_F(EMailTest, SentLineOnlyWhenTheServerTookTheMail)
{
    // Gives the second error an item of its own, so the two result lines can be told apart by
    // name.
    settings.errorItems.insert(QStringLiteral("Comm_State"), QStringLiteral("ops@example.org"));
    SendErrorEMail(&qor1, Comm_Connect, kErrMsg, QString(), QString(), QString());
    SendErrorEMail(&qor1, Comm_State, kErrMsg, QString(), QString(), QString());
    // Advancing by 0 runs what is already due without moving the clock.
    loop.advance(0);
    EXPECT_TRUE(qor1.lines.isEmpty()) << "nothing is shown before the server answers";
    // Two mails were sent but only one is with the transport: the second waits until the first has
    // its answer.
    ASSERT_EQ(transport.deliveries.size(), 1u);

    // A refused mail is reported and then leaves the queue; it must not hold up the one behind it.
    transport.finish(0, false, QStringLiteral("Login denied"));
    loop.advance(0);
    ASSERT_EQ(transport.deliveries.size(), 2u);
    transport.finish(1, true);
    loop.advance(0);

    ASSERT_EQ(qor1.lines.size(), 2);
    EXPECT_EQ(qor1.lines[0], "Comm_Connect Error not sent as EMail via MS-CDO: Login denied");
    EXPECT_EQ(qor1.lines[1], "Sent Comm_State Error as EMail via MS-CDO/mail.example.org to: ops@example.org");
    EXPECT_EQ(qor1.types, (QList<qint32>{MonMessLvl2, MonMessLvl2}));
}

TEST_F(EMailTest, MainWindowErrorShowsNoLine)
{
    transport.finishAtOnce = true;
    SendErrorEMail(nullptr, Comm_Connect, kErrMsg, QString(), QString(), QString());
    loop.advance(0);
    // The mail still goes out; there is just no object whose monitor could show the result.
    EXPECT_EQ(transport.deliveries.size(), 1u);
    EXPECT_TRUE(qor1.lines.isEmpty());
}

TEST_F(EMailTest, FullQueueIsSaidOnTheMonitor)
{
    // Room for one mail under way and one waiting: the first is started, the second waits and the
    // third is turned away.
    InstallErrorEMailTransport(&transport, MailRateLimit{1, 60000, 1});
    for (int i = 0; i < 3; ++i)
        SendErrorEMail(&qor1, Comm_Connect, kErrMsg, QString(), QString(), QString());
    // The loop has not been advanced, so the refusal is shown within the call itself. The first
    // two mails have no answer yet and show nothing.
    ASSERT_EQ(qor1.lines.size(), 1);
    EXPECT_EQ(qor1.lines[0],
              "Comm_Connect Error not sent as EMail via MS-CDO: too many error e-mails are waiting to go out");
}

TEST_F(EMailTest, ToolsThatCannotSendKeepTheTextAndSaySo)
{
    // A tool that is known but not available is named on the monitor, an unknown one shows no
    // line. Both must leave the error text in the file.
    const std::vector<std::pair<QString, QString>> cases{
        {"OutLook", "The e-mail tool \"OutLook\" is not available on this system (ComObj_NotRegistered): "
                    "Comm_Connect Error not sent as EMail"},
        {"Pigeon", ""},
    };
    for (const auto &[tool, line] : cases) {
        settings.tool = tool;
        qor1.lines.clear();
        // Removed in each pass, or the file from the first tool would satisfy the check for the
        // second.
        QFile::remove(workPath("Qor5ErrMsg.txt"));
        SendErrorEMail(&qor1, Comm_Connect, kErrMsg, QString(), QString(), QString());
        loop.advance(0);
        EXPECT_TRUE(transport.deliveries.empty());
        EXPECT_EQ(qor1.lines.join("|"), line);
        QFile text(workPath("Qor5ErrMsg.txt"));
        ASSERT_TRUE(text.open(QIODevice::ReadOnly)) << tool.toStdString();
        EXPECT_TRUE(QString::fromUtf8(text.readAll()).endsWith(kErrMsg + "\r\n"));
    }
}

TEST_F(EMailTest, BatchJobFromItsArgumentsWithTheAttachmentLastAndNoErrorText)
{
    settings.tool = QStringLiteral("BatchJob");
    // The quotes keep a program path with a blank in one piece, and $(reboot) must stay a literal
    // argument, since no shell is to expand it.
    settings.errorItems.insert(QStringLiteral("Parse_Global"),
                               QStringLiteral("\"/opt/qor 5/notify.sh\" --level 2 $(reboot)|ObjLog"));
    // An error text full of shell characters, to show that it reaches the body and none of the
    // arguments.
    const QString hostile = QStringLiteral("-Description: \"; rm -rf / ; `reboot` $(halt) & del *.*");
    GetEMailTool(true);
    const auto plan = PlanErrorEMail(&qor1, Parse_Global, hostile, QString(), QString(), QString());
    ASSERT_TRUE(plan);
    const auto job = ErrorEMailJob(*plan);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->kind, MailJobKind::BatchJob);
    EXPECT_EQ(job->program, "/opt/qor 5/notify.sh");
    EXPECT_EQ(job->arguments, (QStringList{"--level", "2", "$(reboot)"}));
    // The attachment is kept apart from the arguments; running the job puts it last, as the next
    // test shows.
    EXPECT_EQ(job->attachment, plan->attachment);
    for (const QString &argument : job->arguments)
        EXPECT_FALSE(argument.contains("rm -rf")) << argument.toStdString();
    EXPECT_TRUE(job->message.body.contains(hostile)) << "the text goes into the body file";
}

TEST_F(EMailTest, RealBatchJobGetsOnlyItsArgumentsAndTheLogPath)
{
    const QString script = workPath("notify.sh");
    const QString out = workPath("args.txt");
    {
        QFile file(script);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The script writes one argument per line to a side file and then renames it, so the file
        // awaited below appears complete and cannot be read half written.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.tmp\"\nmv \"$0.tmp\" \"" +
                   out.toUtf8() + "\"\n");
    }
    // The job is started as a program, so its owner needs the right to execute it.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    settings.tool = QStringLiteral("BatchJob");
    settings.errorItems.insert(QStringLiteral("Parse_Global"), script + QStringLiteral(" first|ObjLog"));
    GetEMailTool(true);
    const auto plan =
        PlanErrorEMail(&qor1, Parse_Global, QStringLiteral("boom; touch pwned"), QString(), QString(), QString());
    ASSERT_TRUE(plan);
    const MailResult result = RunMailJob(*ErrorEMailJob(*plan));
    ASSERT_TRUE(result.delivered) << result.errorText.toStdString();

    QElapsedTimer waited;
    waited.start();
    // The script's output may appear only after the result is returned, so the test polls for it,
    // up to ten seconds times the wait factor.
    while (!QFile::exists(out) && waited.elapsed() < qortest::WaitBound(10000))
        QThread::msleep(20);
    QFile args(out);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "first\n" + plan->attachment + "\n");
    // Had the error text passed through a shell, its second command would have made this file in
    // the current folder.
    EXPECT_FALSE(QFile::exists(workPath("pwned")));
    QFile body(workPath("Qor5ErrMsg.txt"));
    ASSERT_TRUE(body.open(QIODevice::ReadOnly));
    EXPECT_TRUE(body.readAll().contains("boom; touch pwned"));
}

TEST_F(EMailTest, ErrorObjectHandsItsErrorToTheMailer)
{
    QorEMailMailer mailer;
    ErrorMailer *previous = ErrorMailer::install(&mailer);
    QorErrorClass error;
    error.SetObjForm(&qor1);
    // Setting the error is enough to start the mail: the error object calls the installed mailer
    // itself.
    error.SetError(Comm_Connect, QStringLiteral("CommClass/Connect/"), QStringLiteral("Connection refused"),
                   QString());
    // The mailer is local to this test, so the previous one is put back before it goes out of
    // scope.
    ErrorMailer::install(previous);
    ASSERT_EQ(transport.deliveries.size(), 1u);
    EXPECT_TRUE(transport.deliveries[0].job.message.body.endsWith(error.ErrMsg()));
    EXPECT_EQ(transport.deliveries[0].job.message.to, QStringList{"ops@example.org"});
}

TEST_F(EMailTest, TestMailOfOtherToolsAndUnsupportedTool)
{
    settings.tool = QStringLiteral("OutLook");
    const QString outlook = SendTestEMail(QStringLiteral("me@example.org"));
    EXPECT_TRUE(outlook.contains("Send TestEmail via OutLook: failed\r\n"));
    EXPECT_TRUE(outlook.contains("not available on this system"));
    EXPECT_TRUE(outlook.endsWith("------------End of Session-----------------\r\n"));

    settings.tool = QStringLiteral("Pigeon");
    // An unsupported tool gives an empty report and tells the user through the prompt instead.
    EXPECT_EQ(SendTestEMail(QStringLiteral("me@example.org")), "");
    ASSERT_EQ(prompt.shown().size(), 1);
    EXPECT_TRUE(prompt.shown()[0].contains("This EMail tool is currently not supported."));

    settings.tool = QStringLiteral("BatchJob");
    // For a batch job the argument is the program to run and not an address.
    EXPECT_EQ(SendTestEMail(QStringLiteral("/bin/true")), "Testing Batch job successful\r\n");
    // The program exists but ends with a failure code; the report has the same wording as for a
    // missing one.
    EXPECT_EQ(SendTestEMail(QStringLiteral("/bin/false")), "Batch job not found in \"/bin/false\"\r\n");
    EXPECT_EQ(SendTestEMail(QStringLiteral("/no/such/job.sh")), "Batch job not found in \"/no/such/job.sh\"\r\n");
}

// The same on the Qt loop with the real mail worker and SMTP servers on
// loopback.
class RealServerEMailTest : public ::testing::Test, protected EMailFixture
{
protected:
    void SetUp() override
    {
        // Without a transport of the test's own, the mails go through the real worker.
        InstallErrorEMailTransport(nullptr);
        settings.tool = QStringLiteral("/opt/blat/Blat.Exe");
        settings.smtpSender = QStringLiteral("qor5@example.org");
        settings.timeoutMs = 10000;
    }

    // Lets events run until the object has n monitor lines, at most ms (times
    // the wait factor).
    bool waitForLines(FakeObjectForm &form, int n, int ms)
    {
        QElapsedTimer waited;
        waited.start();
        // Each pump lets events run briefly before the count and the time are looked at again.
        while (form.lines.size() < n && waited.elapsed() < qortest::WaitBound(ms))
            EventLoop::current().pump(20);
        // The count decides, not the clock, so a line that arrives in the last pump still counts.
        return form.lines.size() >= n;
    }
};

TEST_F(RealServerEMailTest, ErrorMailWithLogAttachedReachesTheServer)
{
    qortest::SmtpTestServer server;
    QString whyNot;
    // Where the test server cannot be started the test is skipped with the reason, not failed.
    if (!server.start(whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    settings.smtpServer = QStringLiteral("127.0.0.1:%1").arg(server.port());
    {
        QFile log(workPath("QOR1.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        // A known line, so that its encoded form can be looked for in the mail received.
        log.write("[01.01.26/12:00:00] -> GuestIn RN101\r\n");
    }

    SendErrorEMail(&qor1, Parse_Global, kErrMsg, QString(), QString(), QString());
    ASSERT_TRUE(waitForLines(qor1, 1, 20000));
    EXPECT_EQ(qor1.lines[0], QStringLiteral("Sent Parse_Global Error & attached LogFile as EMail with:\r\n-to "
                                            "dev@example.org -u night-audit -pw XXXXXXX -subject \"QOR5 Error in "
                                            "Grand Hotel/PBX\" -attach ")
                                 + QDir::currentPath() + QStringLiteral("/QOR1.log")
                                 + QStringLiteral(" -server 127.0.0.1 -port %1 -f qor5@example.org")
                                       .arg(server.port()));
    EXPECT_FALSE(qor1.lines.join(" ").contains("s3cr3t!"));

    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    const QByteArray &mail = mails[0];
    EXPECT_TRUE(mail.contains("Subject: QOR5 Error in Grand Hotel/PBX")) << mail.toStdString();
    EXPECT_TRUE(mail.contains("To: dev@example.org"));
    EXPECT_TRUE(mail.contains("From: <qor5@example.org>"));
    EXPECT_TRUE(mail.contains("Connection refused"));
    EXPECT_TRUE(mail.contains("filename=\"QOR1.log\""));
    // The 38 bytes of the log become 52 Base64 characters, which fit on one MIME line of 76, so
    // the text is not broken up.
    EXPECT_TRUE(mail.contains(QByteArray("[01.01.26/12:00:00] -> GuestIn RN101\r\n").toBase64()));
}

TEST_F(RealServerEMailTest, ArchiveOfAllLogsGoesWithTheMail)
{
    qortest::SmtpTestServer server;
    QString whyNot;
    if (!server.start(whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    settings.smtpServer = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // Allows compression; the name of the archive expected below comes from the tool that
    // FindLogArchiveTool finds on this machine.
    settings.emailZipLog = QStringLiteral("/usr/bin/zip");
    // Used in place of the fixture's pms1, whose log lies outside the work folder; here the file
    // can be created and packed.
    FakeObjectForm pms{QStringLiteral("PMS1"), workPath("PMS1.log")};
    QFile(pms.LogFileName()).open(QIODevice::WriteOnly);
    host.forms = {&qor1, &pms};

    SendErrorEMail(&qor1, Prot_TimeOut, kErrMsg, QString(), QString(), QString());
    ASSERT_TRUE(waitForLines(qor1, 1, 20000));
    const QString archive = workPath(LogArchiveName(FindLogArchiveTool()));
    EXPECT_TRUE(qor1.lines[0].contains(QStringLiteral(" -attach ") + archive)) << qor1.lines[0].toStdString();
    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("filename=\"" + LogArchiveName(FindLogArchiveTool()).toUtf8() + "\""));
    EXPECT_EQ(pms.closeMonCalls, QList<bool>{true});
}

TEST_F(RealServerEMailTest, TestMailReportMasksThePassword)
{
    qortest::SmtpTestServer server;
    QString whyNot;
    if (!server.start(whyNot))
        GTEST_SKIP() << whyNot.toStdString();
    settings.smtpServer = QStringLiteral("127.0.0.1:%1").arg(server.port());
    // The test mail returns its report when the exchange is over, so the server's mails are read
    // without waiting.
    const QString report = SendTestEMail(QStringLiteral("me@example.org"));
    EXPECT_TRUE(report.contains("Mailer settings: -to me@example.org -u night-audit -pw XXXXXXX"))
        << report.toStdString();
    EXPECT_TRUE(report.contains("Send TestEmail via Blat.Exe: done\r\n"));
    EXPECT_FALSE(report.contains("s3cr3t!"));
    const QList<QByteArray> mails = server.mails();
    ASSERT_EQ(mails.size(), 1);
    EXPECT_TRUE(mails[0].contains("This is an QOR5-ErrorEMail(BLAT) test message."));
}

TEST_F(RealServerEMailTest, TestMailToAServerThatIsNotThereReportsTheFailure)
{
    quint16 port = 0;
    // Binding finds a free port and closing it leaves nobody listening there, so the connection
    // fails.
    const int fd = qortest::boundLoopbackSocket(port);
    ASSERT_GE(fd, 0);
    ::close(fd);
    settings.tool = QStringLiteral("MS-CDO");
    settings.smtpServer = QStringLiteral("127.0.0.1:%1").arg(port);
    const QString report = SendTestEMail(QStringLiteral("me@example.org"));
    const QStringList lines = report.split(QStringLiteral("\r\n"));
    // Stops the test before lines[5] is read if the report is shorter than expected.
    ASSERT_GE(lines.size(), 6) << report.toStdString();
    EXPECT_TRUE(lines[0].endsWith("------------Start of Session-----------------"));
    EXPECT_TRUE(lines[1].startsWith("Sending via: SMTP mail sender"));
    EXPECT_TRUE(lines[1].endsWith(" to me@example.org"));
    EXPECT_EQ(lines[2], "Subject: QOR5 Error in Grand Hotel/PBX");
    EXPECT_EQ(lines[3], "Send TestEmail via MS-CDO failed:");
    // The reason comes from the network code and may vary in wording, so it only has to be there.
    EXPECT_FALSE(lines[4].isEmpty());
    EXPECT_TRUE(lines[5].endsWith("------------End of Session-----------------"));
}

TEST_F(RealServerEMailTest, ServerThatNeverAnswersEndsInATimeOutWithoutBlocking)
{
    qortest::SilentSmtpServer silent;
    ASSERT_TRUE(silent.isListening());
    settings.tool = QStringLiteral("MS-CDO");
    settings.smtpServer = QStringLiteral("127.0.0.1:%1").arg(silent.port());
    // The time-out lies above the 400 ms allowed to the call below: a call that waited for the
    // server would take at least 500 ms and fail the check.
    settings.timeoutMs = 500;

    QElapsedTimer call;
    call.start();
    SendErrorEMail(&qor1, Comm_Connect, kErrMsg, QString(), QString(), QString());
    EXPECT_LT(call.elapsed(), 400) << "the caller does not wait for the server";
    // No events have run since the call, so the result cannot have been shown yet.
    EXPECT_TRUE(qor1.lines.isEmpty());

    ASSERT_TRUE(waitForLines(qor1, 1, 20000));
    EXPECT_TRUE(qor1.lines[0].startsWith("Comm_Connect Error not sent as EMail via MS-CDO: "))
        << qor1.lines[0].toStdString();
    // The wording of a time-out is left open; leaving off the first letter matches both "Timeout"
    // and "timeout".
    EXPECT_TRUE(qor1.lines[0].contains("imeout") || qor1.lines[0].contains("timed out"))
        << qor1.lines[0].toStdString();
}

} // namespace

#include "QorEMailModule_test.moc"
