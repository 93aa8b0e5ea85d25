// Sending one mail to an SMTP server: plain SMTP, STARTTLS when asked for,
// implicit TLS on port 465, a text body and files attached, and a time-out
// for the whole exchange. Blocks the calling thread, so it is run on the
// mail worker's thread and never on the event thread.
#pragma once

#include <QString>
#include <QStringList>
#include <atomic>

namespace qor {

struct SmtpServerSettings
{
    QString host;
    quint16 port = 25;
    // Insists on TLS: STARTTLS on ordinary ports; port 465 always speaks TLS
    // from the first byte.
    bool useTls = false;
    QString user;
    QString password;
    // Limit for the whole exchange, connection included.
    int timeoutMs = 30000;
    // The name this machine gives in its greeting; the host name when empty.
    QString heloName;
};

struct SmtpMessage
{
    // Sender address; without one the envelope sender is empty and the mail
    // carries no From line.
    QString from;
    QStringList to;
    QString subject;
    QString body;
    QStringList attachments;
};

struct SmtpResult
{
    // True only when the server accepted the mail.
    bool accepted = false;
    QString errorText;
    // True when the exchange ran out of time.
    bool timedOut = false;
};

// Recipients as written in a setting ("a@b.c, d@e.f; g@h.i"): split at
// commas, semicolons and blanks, each without enclosing "<>".
QStringList SplitMailAddresses(const QString &addresses);

// The URL that the server settings give: "smtps://" on port 465, else
// "smtp://", host and port.
QString SmtpUrl(const SmtpServerSettings &server);

// Sends the message. Setting cancel to true from another thread ends the
// exchange soon after.
SmtpResult SendSmtpMail(const SmtpServerSettings &server, const SmtpMessage &message,
                        const std::atomic<bool> *cancel = nullptr);

// The version of the SMTP library, for test reports.
QString SmtpLibraryVersion();

} // namespace qor
