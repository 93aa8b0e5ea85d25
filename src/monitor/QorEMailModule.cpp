// Error e-mail notification: reading the settings, working out each mail,
// handing it to the queue and showing the outcome.
#include "monitor/QorEMailModule.h"

#include "monitor/MonLineTags.h"
#include "core/EventLoop.h"
#include "core/ProcessRunner.h"
#include "core/Registry.h"
#include "xml/XmlConfigModule.h"
#include "core/UserPrompt.h"
#include "monitor/ErrorEMailHost.h"
#include "monitor/ErrorEMailSettings.h"
#include "monitor/ErrorOwnerForm.h"
#include "monitor/MailOwnerForm.h"
#include "monitor/MailWorker.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QProcess>
#include <memory>

namespace qor {

namespace {

const QString kCrLf = QStringLiteral("\r\n");
const QString kMailerRegKey = QStringLiteral("SOFTWARE\\Public Domain\\Blat");
// Exclamation icon of a message box.
constexpr int kWarningBoxStyle = 48;

// The values last read; every use asks for a fresh reading.
struct ModuleState
{
    ErrorEMailSettings settings;
    bool read = false;
};

ModuleState &state()
{
    static ModuleState s;
    return s;
}

const ErrorEMailSettings &settings(bool refresh)
{
    ModuleState &s = state();
    if (refresh || !s.read) {
        s.settings = ReadErrorEMailSettings();
        s.read = true;
    }
    return s.settings;
}

// A value with the getters' rule: read anew on refresh or when it was empty.
QString value(bool refresh, QString ErrorEMailSettings::*member)
{
    if (!refresh && !(settings(false).*member).isEmpty())
        return settings(false).*member;
    return settings(true).*member;
}

// Item n of a separated list, or empty.
QString listItem(const QString &text, QChar separator, int n)
{
    const QStringList items = text.split(separator);
    return n < items.size() ? items.at(n) : QString();
}

int folderEnd(const QString &path)
{
    return int(qMax(path.lastIndexOf(u'\\'), path.lastIndexOf(u'/')));
}

bool isSmtpTool(const QString &tool)
{
    return tool == QStringView(kMailerTool) || tool == QStringView(kCdoTool);
}

QString upperTool()
{
    return GetEMailTool(false).toUpper();
}

QString storedMailerValue(const QString &name)
{
    qint32 kind = RegKindText;
    return ReadRegValue(RegRoot::LocalMachine, kMailerRegKey, name, kind);
}

// The compression programs that switch the archive of all logs on.
bool isArchiveTool(const QString &value)
{
    const QString name = value.mid(folderEnd(value) + 1).toUpper();
    return name == u"WINZIP32.EXE" || name == u"WINRAR.EXE" || name == u"ZIP" || name == u"TAR";
}

// A log name relative to the current folder made whole.
QString wholeLogPath(const QString &name)
{
    if (name.startsWith(u".\\") || name.startsWith(u"./"))
        return QDir::currentPath() + u'/' + name.mid(2);
    return name;
}

QString mainCaption()
{
    if (ErrorEMailHost *host = ErrorEMailHost::current())
        return host->MainCaption();
    return QCoreApplication::applicationName();
}

QString nowText(const char *format)
{
    return EventLoop::current().now().toString(QString::fromLatin1(format));
}

QString bodyTime()
{
    const QDateTime now = EventLoop::current().now();
    return QLocale::system().toString(now.date(), QLocale::ShortFormat) + u' ' + now.time().toString(u"HH:mm:ss");
}

SmtpServerSettings serverSettings()
{
    SmtpServerSettings server;
    server.host = GetSmtpHost();
    server.port = GetSmtpPort();
    server.useTls = IsSmtpSsl();
    server.user = GetEMailAccount(false);
    server.password = GetEMailPassword(false);
    server.timeoutMs = settings(false).timeoutMs;
    return server;
}

// The mail's settings in the mailer program's own argument form, as the
// monitor and the test report show them.
QString mailerArgumentText(const QString &recipients, const QString &subject, const QString &attachment)
{
    QString text = QStringLiteral("-to ") + recipients;
    if (!GetEMailAccount(false).isEmpty())
        text += QStringLiteral(" -u ") + GetEMailAccount(false);
    if (!GetEMailPassword(false).isEmpty())
        text += QStringLiteral(" -pw ") + GetEMailPassword(false);
    text += QStringLiteral(" -subject \"") + subject + u'"';
    if (!attachment.isEmpty())
        text += QStringLiteral(" -attach ") + attachment;
    text += QStringLiteral(" -server ") + GetSmtpHost();
    if (GetSmtpPort() != 25)
        text += QStringLiteral(" -port ") + QString::number(GetSmtpPort());
    bool found = false;
    const QString sender = GetSmtpSender(&found);
    if (found)
        text += QStringLiteral(" -f ") + sender;
    return MaskPassword(text, GetEMailPassword(false));
}

QString outlookMissingText()
{
    return QStringLiteral("The e-mail tool \"OutLook\" is not available on this system (%1)")
        .arg(GetErrName(ComObj_NotRegistered));
}

void showLine(const QPointer<QObject> &ownerForm, const QString &text)
{
    if (MailOwnerForm *owner = qobject_cast<MailOwnerForm *>(ownerForm.data()))
        owner->ShowMonText(MonMessLvl2, MaskPassword(text, GetEMailPassword(false)));
}

// The batch job's command line as a program and its arguments; never read
// by a shell.
bool splitCommandLine(const QString &commandLine, QString &program, QStringList &arguments)
{
    arguments = QProcess::splitCommand(commandLine);
    if (arguments.isEmpty())
        return false;
    program = arguments.takeFirst();
    return true;
}

struct Outbox
{
    MailTransport *transport = nullptr;
    MailRateLimit limit;
    std::unique_ptr<MailOutbox> outbox;
};

Outbox &outboxState()
{
    static Outbox o;
    return o;
}

MailTransport &transport()
{
    Outbox &o = outboxState();
    return o.transport ? *o.transport : MailWorker::instance();
}

} // namespace

bool IsErrorEMailOn(bool refresh)
{
    const QString tool = value(refresh, &ErrorEMailSettings::tool);
    return !tool.isEmpty() && tool != u"N";
}

QString GetEMailToolPath(bool refresh)
{
    const QString tool = value(refresh, &ErrorEMailSettings::tool);
    return tool.left(folderEnd(tool) + 1);
}

QString GetEMailTool(bool refresh)
{
    const QString tool = value(refresh, &ErrorEMailSettings::tool);
    return tool.mid(folderEnd(tool) + 1);
}

QString GetSmtpServer()
{
    if (!isSmtpTool(upperTool()))
        return QString();
    const QString server = settings(false).smtpServer;
    return server.isEmpty() ? storedMailerValue(QStringLiteral("SMTP server")) : server;
}

QString GetSmtpHost()
{
    return listItem(GetSmtpServer(), u':', 0);
}

quint16 GetSmtpPort()
{
    bool ok = false;
    const uint port = listItem(GetSmtpServer(), u':', 1).trimmed().toUInt(&ok);
    return ok && port > 0 && port <= 65535 ? quint16(port) : quint16(25);
}

bool IsSmtpSsl()
{
    return settings(false).smtpSsl == u"Y";
}

QString GetSmtpSender(bool *found)
{
    const std::optional<QString> &sender = settings(false).smtpSender;
    const bool smtp = isSmtpTool(upperTool());
    if (found)
        *found = smtp && sender.has_value();
    if (!smtp || !sender)
        return QString();
    return sender->isEmpty() ? storedMailerValue(QStringLiteral("Sender")) : *sender;
}

QString GetEMailAccount(bool refresh)
{
    return value(refresh, &ErrorEMailSettings::userAccount);
}

QString GetEMailPassword(bool refresh)
{
    return value(refresh, &ErrorEMailSettings::password);
}

QString GetEMailSubject(bool refresh)
{
    return value(refresh, &ErrorEMailSettings::subject).remove(u'"');
}

QString GetErrorRecipients(qint32 number, bool withAttachment)
{
    QString name = GetErrName(number);
    if (name == u"Unknown")
        name = GetErrName(Err_Global);
    const QString item = settings(false).errorItems.value(name);
    if (item.isEmpty() || item == u"N")
        return QString();
    if (withAttachment)
        return listItem(item, u'|', 1).isEmpty() ? QString() : item;
    return listItem(item, u'|', 0);
}

QString MaskPassword(const QString &text, const QString &password)
{
    if (password.isEmpty())
        return text;
    QString masked = text;
    masked.replace(password, QString(password.size(), u'X'));
    return masked;
}

QString ErrorEMailTextFile()
{
    const QString folder = GetEMailToolPath(false);
    const QString name = QStringLiteral("Qor5ErrMsg.txt");
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return QDir(folder).absoluteFilePath(name);
    return QDir::current().absoluteFilePath(name);
}

std::optional<ErrorEMailPlan> PlanErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg,
                                             const QString &subject, const QString &body,
                                             const QString &recipients)
{
    ErrorEMailPlan plan;
    plan.tool = upperTool();
    plan.number = number > Err_Global ? qint32(Err_Global) : number;
    plan.errName = GetErrName(plan.number);
    plan.subject = subject.isEmpty() ? GetEMailSubject(false) : subject;

    MailOwnerForm *owner = qobject_cast<MailOwnerForm *>(ownerForm);
    if (!body.isEmpty()) {
        plan.body = body;
    } else {
        const QString where = owner ? u'"' + owner->ObjLongDesc() + QStringLiteral("\"(") + owner->ObjName() + u')'
                                    : u'"' + mainCaption() + u'"';
        plan.body = u'[' + bodyTime() + QStringLiteral("] Error in ") + where + u':' + kCrLf + errMsg;
    }

    const bool given = !recipients.isEmpty();
    const QString configured = given ? QString() : GetErrorRecipients(plan.number, true);
    if (!given && !configured.isEmpty() && owner) {
        plan.withAttachment = true;
        const bool archiveWanted = listItem(configured, u'|', 1) == u"ZipLog";
        plan.recipients = listItem(configured, u'|', 0);
        QString archiveTool = settings(false).emailZipLog;
        if (archiveWanted && archiveTool != u"N" && !isArchiveTool(archiveTool)) {
            plan.notes << QStringLiteral("Invalid compression tool definition in \"") + GetGeneralPath()
                    + QStringLiteral("/ErrorEMail/EMailZipLog\" detected. Compression of attachments not possible");
            archiveTool = QStringLiteral("N");
        }
        plan.attachment = wholeLogPath(owner->LogFileName());
        if (archiveTool == u"N" || !archiveWanted) {
            if (ErrorOwnerForm *form = qobject_cast<ErrorOwnerForm *>(ownerForm))
                form->CloseMon(true);
        } else {
            LogArchiveRequest archive;
            archive.folder = QFileInfo(plan.attachment).absolutePath();
            QList<QObject *> forms;
            if (ErrorEMailHost *host = ErrorEMailHost::current())
                forms = host->ObjectForms();
            if (forms.isEmpty())
                forms << ownerForm;
            for (QObject *object : forms) {
                if (ErrorOwnerForm *form = qobject_cast<ErrorOwnerForm *>(object))
                    form->CloseMon(true);
                if (MailOwnerForm *each = qobject_cast<MailOwnerForm *>(object))
                    archive.files << wholeLogPath(each->LogFileName());
            }
            plan.archive = archive;
        }
        return plan;
    }

    plan.recipients = given ? recipients : GetErrorRecipients(plan.number, false);
    if (plan.recipients.isEmpty())
        return std::nullopt;
    return plan;
}

std::optional<MailJob> ErrorEMailJob(const ErrorEMailPlan &plan)
{
    MailJob job;
    job.bodyFilePath = ErrorEMailTextFile();
    job.message.body = plan.body;
    job.attachment = plan.attachment;
    job.archive = plan.archive;
    if (isSmtpTool(plan.tool)) {
        job.kind = MailJobKind::Smtp;
        job.server = serverSettings();
        job.message.from = GetSmtpSender();
        job.message.to = SplitMailAddresses(plan.recipients);
        job.message.subject = plan.subject;
        return job;
    }
    if (plan.tool == QStringView(kBatchJobTool)) {
        job.kind = MailJobKind::BatchJob;
        if (!splitCommandLine(plan.recipients, job.program, job.arguments))
            return std::nullopt;
        return job;
    }
    return std::nullopt;
}

QString ErrorEMailSentLine(const ErrorEMailPlan &plan, const QString &attached)
{
    const QString sent = QStringLiteral("Sent ") + plan.errName;
    const bool att = plan.withAttachment;
    QString line;
    if (plan.tool == QStringView(kMailerTool)) {
        line = sent + (att ? QStringLiteral(" Error & attached LogFile as EMail with:")
                           : QStringLiteral(" Error as EMail with:"))
            + kCrLf + mailerArgumentText(plan.recipients, plan.subject, attached);
    } else if (plan.tool == QStringView(kCdoTool)) {
        line = sent + (att ? QStringLiteral(" Error & attached LogFile as EMail via MS-CDO/")
                           : QStringLiteral(" Error as EMail via MS-CDO/"))
            + GetSmtpServer() + QStringLiteral(" to: ") + plan.recipients;
    } else if (plan.tool == QStringView(kBatchJobTool)) {
        line = sent
            + (att ? QStringLiteral(" Error & attached LogFile to BatchJob: ") : QStringLiteral(" Error to BatchJob: "))
            + plan.recipients;
    }
    return MaskPassword(line, GetEMailPassword(false));
}

void SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg, const QString &subject,
                    const QString &body, const QString &recipients)
{
    settings(true);
    const std::optional<ErrorEMailPlan> plan = PlanErrorEMail(ownerForm, number, errMsg, subject, body, recipients);
    if (!plan)
        return;
    const QPointer<QObject> owner(ownerForm);
    for (const QString &note : plan->notes)
        showLine(owner, note);

    const std::optional<MailJob> job = ErrorEMailJob(*plan);
    if (!job) {
        // Nothing can send it; the text is kept all the same.
        WriteMailBodyFile(ErrorEMailTextFile(), plan->body);
        if (plan->tool == QStringView(kOutlookTool))
            showLine(owner, outlookMissingText() + QStringLiteral(": ") + plan->errName
                                + QStringLiteral(" Error not sent as EMail"));
        else if (plan->tool == QStringView(kBatchJobTool))
            showLine(owner, plan->errName + QStringLiteral(" Error not handed to BatchJob: no command line"));
        return;
    }

    const ErrorEMailPlan sent = *plan;
    const QString errName = plan->errName;
    const QString via = job->kind == MailJobKind::BatchJob ? QStringLiteral("handed to BatchJob")
                                                           : QStringLiteral("sent as EMail via ") + GetEMailTool(false);
    const bool queued = ErrorEMailOutbox().enqueue(*job, [owner, sent, errName, via](const MailResult &result) {
        if (!result.delivered) {
            showLine(owner, errName + QStringLiteral(" Error not ") + via + QStringLiteral(": ") + result.errorText);
            return;
        }
        showLine(owner, ErrorEMailSentLine(sent, result.attached));
        if (!result.note.isEmpty())
            showLine(owner, result.note);
    });
    if (!queued)
        showLine(owner, errName + QStringLiteral(" Error not ") + via
                            + QStringLiteral(": too many error e-mails are waiting to go out"));
}

namespace {

QString sessionLine(const char *what)
{
    return nowText("yyyy.MM.dd HH.mm.ss") + QStringLiteral("------------") + QString::fromLatin1(what)
        + QStringLiteral(" of Session-----------------") + kCrLf;
}

void smtpTest(const QString &recipient, std::function<void(const QString &)> done)
{
    const QString tool = upperTool();
    const QString label = GetEMailTool(false);
    const QString subject = GetEMailSubject(false);
    const QString password = GetEMailPassword(false);
    const SmtpServerSettings server = serverSettings();
    QString report = sessionLine("Start");
    report += QStringLiteral("Sending via: SMTP mail sender (libcurl ") + SmtpLibraryVersion() + QStringLiteral(") ")
        + SmtpUrl(server) + QStringLiteral(" to ") + recipient + kCrLf;
    if (tool == QStringView(kMailerTool))
        report += QStringLiteral("Mailer settings: ") + mailerArgumentText(recipient, subject, QString()) + kCrLf;
    report += QStringLiteral("Subject: ") + subject + kCrLf;

    MailJob job;
    job.kind = MailJobKind::Smtp;
    job.bodyFilePath = ErrorEMailTextFile();
    job.server = server;
    job.message.from = GetSmtpSender();
    job.message.to = SplitMailAddresses(recipient);
    job.message.subject = subject;
    job.message.body = tool == QStringView(kCdoTool) ? QStringLiteral("This is an QOR5-ErrorEMail(CDO) test message.")
                                                     : QStringLiteral("This is an QOR5-ErrorEMail(BLAT) test message.");
    transport().deliver(job, [report, label, password, done](const MailResult &result) {
        QString text = report + QStringLiteral("Send TestEmail via ") + label;
        if (result.delivered)
            text += QStringLiteral(": done") + kCrLf;
        else if (result.errorText.isEmpty())
            text += QStringLiteral(": failed") + kCrLf;
        else
            text += QStringLiteral(" failed:") + kCrLf + result.errorText + kCrLf;
        text += sessionLine("End");
        done(MaskPassword(text, password));
    });
}

QString batchTest(const QString &commandLine)
{
    QString program;
    QStringList arguments;
    const QString notFound = QStringLiteral("Batch job not found in \"") + commandLine + u'"' + kCrLf;
    if (!splitCommandLine(commandLine, program, arguments))
        return notFound;
    try {
        qint32 noLimit = -1;
        if (ShellWait(program, arguments, 6, true, noLimit, false) == 0)
            return QStringLiteral("Testing Batch job successful") + kCrLf;
    } catch (const RaisedError &) {
    }
    return notFound;
}

QString outlookTest(const QString &recipient)
{
    return sessionLine("Start") + QStringLiteral("Sending via: ") + outlookMissingText() + QStringLiteral(" to ")
        + recipient + kCrLf + QStringLiteral("Subject: ") + GetEMailSubject(false) + kCrLf
        + QStringLiteral("Send TestEmail via OutLook: failed") + kCrLf + sessionLine("End");
}

} // namespace

void SendTestEMail(const QString &testRecipient, std::function<void(const QString &)> done)
{
    settings(true);
    const QString tool = upperTool();
    const QString password = GetEMailPassword(false);
    if (isSmtpTool(tool)) {
        smtpTest(testRecipient, std::move(done));
        return;
    }
    QString report;
    if (tool == QStringView(kOutlookTool)) {
        report = outlookTest(testRecipient);
    } else if (tool == QStringView(kBatchJobTool)) {
        report = batchTest(testRecipient);
    } else {
        UserPrompt::current().messageBox(QStringList{QStringLiteral("This EMail tool is currently not supported."),
                                                     QStringLiteral("Supported EMail tools:"),
                                                     QStringLiteral(" 1. \"Blat.Exe\""),
                                                     QStringLiteral(" 2. \"OutLook\""),
                                                     QStringLiteral(" 3. \"BatchJob\"")}
                                             .join(kCrLf),
                                         kWarningBoxStyle, QCoreApplication::applicationName());
    }
    done(MaskPassword(report, password));
}

QString SendTestEMail(const QString &testRecipient)
{
    auto report = std::make_shared<std::optional<QString>>();
    SendTestEMail(testRecipient, [report](const QString &text) { *report = text; });
    EventLoop &loop = EventLoop::current();
    // The exchange has its own time-out; this only guards against a result
    // that never comes back.
    const qint64 deadline = loop.monotonicMs() + settings(false).timeoutMs + 10000;
    while (!report->has_value() && loop.monotonicMs() < deadline)
        loop.pump(20);
    return report->value_or(QString());
}

MailOutbox &ErrorEMailOutbox()
{
    Outbox &o = outboxState();
    if (!o.outbox)
        o.outbox = std::make_unique<MailOutbox>(transport(), o.limit);
    return *o.outbox;
}

void InstallErrorEMailTransport(MailTransport *mailTransport, MailRateLimit limit)
{
    Outbox &o = outboxState();
    o.outbox.reset();
    o.transport = mailTransport;
    o.limit = limit;
}

bool QorEMailMailer::IsErrorEMailOn(bool refresh)
{
    return qor::IsErrorEMailOn(refresh);
}

void QorEMailMailer::SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg,
                                    const QString &subject, const QString &body, const QString &recipients)
{
    qor::SendErrorEMail(ownerForm, number, errMsg, subject, body, recipients);
}

} // namespace qor
