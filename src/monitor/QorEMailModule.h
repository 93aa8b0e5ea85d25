// Error e-mail notification: errors of the interface objects mailed, or
// handed to a batch job, as the ErrorEMail node configures them per error
// name. The mail text is built on the event thread; the sending runs on the
// mail worker behind a queue with a rate limit, and the "Sent" line reaches
// the reporting object's monitor only once the server has taken the mail.
#pragma once

#include "monitor/ErrorMailer.h"
#include "monitor/MailOutbox.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QObject;

namespace qor {

// Tools as they are compared (upper case, folder removed).
inline constexpr char16_t kMailerTool[] = u"BLAT.EXE";
inline constexpr char16_t kCdoTool[] = u"MS-CDO";
inline constexpr char16_t kOutlookTool[] = u"OUTLOOK";
inline constexpr char16_t kBatchJobTool[] = u"BATCHJOB";

// The getters read the settings anew when refresh is set or the value last
// read is empty.
bool IsErrorEMailOn(bool refresh);
// ErrorEMail up to and including its last "\" or "/"; empty without one.
QString GetEMailToolPath(bool refresh);
// ErrorEMail without that folder part.
QString GetEMailTool(bool refresh);
// For the mailer program and CDO: SmtpServer, else the mailer's own stored
// server; empty for other tools.
QString GetSmtpServer();
QString GetSmtpHost();
// The port after ":" when it is a port number, else 25.
quint16 GetSmtpPort();
bool IsSmtpSsl();
// For the mailer program and CDO: SmtpSender, else the mailer's own stored
// sender; empty for other tools. found is false when the item is missing
// from the node, in which case the mail goes out without sender.
QString GetSmtpSender(bool *found = nullptr);
QString GetEMailAccount(bool refresh);
QString GetEMailPassword(bool refresh);
// Subject without double-quote characters.
QString GetEMailSubject(bool refresh);
// The error item of the number's name ("Err_Global" for a number without
// name): with the attachment flag the whole value when it names an
// attachment, else empty; without, its recipients part.
QString GetErrorRecipients(qint32 number, bool withAttachment);

// The text with each occurrence of the password shown as one "X" per
// character.
QString MaskPassword(const QString &text, const QString &password);

// Where the body of the last error mail is kept: "Qor5ErrMsg.txt" in the
// mailer program's folder when it exists, else in the current folder.
QString ErrorEMailTextFile();

// One error mail as it was worked out, before it is handed over.
struct ErrorEMailPlan
{
    // The tool as compared, upper case.
    QString tool;
    // The number after the foreign-number rule and its name.
    qint32 number = 0;
    QString errName;
    QString subject;
    QString body;
    // The recipients part (for the batch job its command line).
    QString recipients;
    bool withAttachment = false;
    // The reporting object's log file, its folder made whole.
    QString attachment;
    // The logs of all objects, when the archive was asked for and can be
    // made.
    std::optional<LogArchiveRequest> archive;
    // Lines shown on the owner's monitor while the mail is worked out.
    QStringList notes;
};

// Works out the mail for one error, or nothing when no mail is configured
// for it. With an owner the logs that go with it are written first.
std::optional<ErrorEMailPlan> PlanErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg,
                                             const QString &subject, const QString &body,
                                             const QString &recipients);

// The job that carries out the plan with the tool, or nothing when the tool
// cannot send (another tool, or one not available here).
std::optional<MailJob> ErrorEMailJob(const ErrorEMailPlan &plan);

// The monitor line of a mail that the server accepted (or the batch job that
// was started) with the file that went with it, password masked.
QString ErrorEMailSentLine(const ErrorEMailPlan &plan, const QString &attached);

// Mails one error: works it out, writes the body file and queues the mail;
// returns at once. The owner's monitor shows the outcome when it is known.
void SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg, const QString &subject,
                    const QString &body, const QString &recipients);

// Sends a test mail to the recipient (for the batch job: runs the command
// line) and hands the report text to done on the event thread.
void SendTestEMail(const QString &testRecipient, std::function<void(const QString &)> done);
// The same, waiting for the report while events go on.
QString SendTestEMail(const QString &testRecipient);

// The queue of error mails; made on first use over the mail worker.
MailOutbox &ErrorEMailOutbox();
// Puts a transport (nullptr: the mail worker) and a rate limit behind a new
// queue of error mails; mails still waiting in the old one are dropped.
void InstallErrorEMailTransport(MailTransport *transport, MailRateLimit limit = {});

// The mailer that the error object asks: the functions above.
class QorEMailMailer : public ErrorMailer
{
public:
    bool IsErrorEMailOn(bool refresh) override;
    void SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg, const QString &subject,
                        const QString &body, const QString &recipients) override;
};

} // namespace qor
