// One error e-mail as the mail worker carries it out: the text file of the
// body, the attachment (the reporting object's log or an archive of all
// logs), and either an SMTP mail or a batch job started with the attachment
// as its last argument. The error text only ever travels in the mail and in
// the text file, never in a command line.
#pragma once

#include "monitor/SmtpMail.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <optional>

namespace qor {

enum class MailJobKind { Smtp, BatchJob };

struct LogArchiveRequest
{
    // Where the archive goes: the folder of the reporting object's log.
    QString folder;
    QStringList files;
};

struct MailJob
{
    MailJobKind kind = MailJobKind::Smtp;
    // The body is written to this file (with CR LF after it) before the mail
    // goes out; nothing is written when it is empty.
    QString bodyFilePath;
    // The SMTP mail; its body is the error text.
    SmtpServerSettings server;
    SmtpMessage message;
    // The batch job: a program and its arguments.
    QString program;
    QStringList arguments;
    // The file attached: the reporting object's log, also the fall-back when
    // the archive cannot be made. Empty: no attachment.
    QString attachment;
    std::optional<LogArchiveRequest> archive;
    // Limit for making the archive.
    int archiveTimeoutMs = 120000;
};

struct MailResult
{
    // True when the server accepted the mail or the batch job was started.
    bool delivered = false;
    bool timedOut = false;
    QString errorText;
    // The file that went with the mail, or empty.
    QString attached;
    // What did not go as asked while the mail still went out (an archive
    // that could not be made, a log file that was missing).
    QString note;
};

// Writes text and CR LF as UTF-8 to the file; false when it cannot.
bool WriteMailBodyFile(const QString &path, const QString &text);

// Carries out one job on the calling thread. Setting cancel ends a running
// SMTP exchange soon after.
MailResult RunMailJob(const MailJob &job, const std::atomic<bool> *cancel = nullptr);

} // namespace qor
