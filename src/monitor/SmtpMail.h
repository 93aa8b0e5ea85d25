// Sending one mail to an SMTP server: plain SMTP, STARTTLS when asked for,
// implicit TLS on port 465, a text body and files attached, and a time-out
// for the whole exchange. Blocks the calling thread, so it is run on the
// mail worker's thread and never on the event thread. The sender itself is
// installed by the program (platform/CurlSmtpSender.h), so that what links
// the monitor without sending mail needs no mail library.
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

// A header value on one line: line breaks would start header lines of their
// own, so they become blanks.
QString MailHeaderLine(const QString &text);

// The URL that the server settings give: "smtps://" on port 465, else
// "smtp://", host and port.
QString SmtpUrl(const SmtpServerSettings &server);

// What carries a mail to the server.
class SmtpSender
{
public:
    virtual ~SmtpSender() = default;
    virtual SmtpResult send(const SmtpServerSettings &server, const SmtpMessage &message,
                            const std::atomic<bool> *cancel) = 0;
    // The version of the library behind it, for test reports.
    virtual QString libraryVersion() = 0;

    // The sender in force: the installed one, else one that refuses every
    // mail.
    static SmtpSender &current();
    // Installs a sender (nullptr removes it); returns the previous.
    static SmtpSender *install(SmtpSender *sender);
};

// Sends the message through the sender in force. Setting cancel to true from
// another thread ends the exchange soon after.
SmtpResult SendSmtpMail(const SmtpServerSettings &server, const SmtpMessage &message,
                        const std::atomic<bool> *cancel = nullptr);

// The version of the SMTP library, for test reports.
QString SmtpLibraryVersion();

} // namespace qor
