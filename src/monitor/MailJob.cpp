// Carrying out one error e-mail: body file, attachment, sending.
#include "monitor/MailJob.h"

#include "core/ChildProcess.h"
#include "monitor/LogArchive.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

namespace qor {

bool WriteMailBodyFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray bytes = (text + QStringLiteral("\r\n")).toUtf8();
    return file.write(bytes) == bytes.size();
}

namespace {

// The attachment that goes out: the archive when one was asked for and could
// be made, else the object's own log; a file that does not exist goes
// nowhere and is noted.
QString chooseAttachment(const MailJob &job, QString &note)
{
    QString attachment = job.attachment;
    if (job.archive) {
        const LogArchiveResult archive = MakeLogArchive(job.archive->folder, job.archive->files, job.archiveTimeoutMs);
        if (archive.made)
            return archive.path;
        note = QStringLiteral("The archive of all log files could not be made (%1)").arg(archive.errorText);
        if (!attachment.isEmpty())
            note += QStringLiteral("; the object's own log file is attached instead");
    }
    if (!attachment.isEmpty() && !QFileInfo(attachment).isFile()) {
        if (!note.isEmpty())
            note += QStringLiteral(". ");
        note += QStringLiteral("The log file \"%1\" does not exist and is not attached").arg(attachment);
        attachment.clear();
    }
    return attachment;
}

} // namespace

MailResult RunMailJob(const MailJob &job, const std::atomic<bool> *cancel)
{
    MailResult result;
    if (!job.bodyFilePath.isEmpty())
        WriteMailBodyFile(job.bodyFilePath, job.message.body);
    result.attached = chooseAttachment(job, result.note);

    if (job.kind == MailJobKind::BatchJob) {
        QStringList arguments = job.arguments;
        if (!result.attached.isEmpty())
            arguments << result.attached;
        // Started and left to run; its outcome is the batch job's own.
        if (job.program.isEmpty()) {
            result.errorText = QStringLiteral("No batch job is set");
        } else {
            const std::unique_ptr<ChildProcess> process = ChildProcess::create();
            if (process->start(job.program, arguments, QString())) {
                process->detach();
                result.delivered = true;
            } else {
                result.errorText = QStringLiteral("Can't start \"%1\": %2").arg(job.program, process->errorText());
            }
        }
        return result;
    }

    SmtpMessage message = job.message;
    if (!result.attached.isEmpty())
        message.attachments << result.attached;
    if (!result.note.isEmpty())
        message.body += QStringLiteral("\r\n\r\n(") + result.note + u')';
    const SmtpResult sent = SendSmtpMail(job.server, message, cancel);
    result.delivered = sent.accepted;
    result.timedOut = sent.timedOut;
    result.errorText = sent.errorText;
    return result;
}

} // namespace qor
