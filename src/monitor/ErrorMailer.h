// What the error object needs of the error e-mail notification: whether
// error e-mails are on, and sending one error. The notification installs its
// mailer at start; until then the null mailer keeps e-mails off.
#pragma once

#include <QString>

class QObject;

namespace qor {

class ErrorMailer
{
public:
    virtual ~ErrorMailer() = default;

    // True when error e-mails are switched on; refresh reads the setting anew.
    virtual bool IsErrorEMailOn(bool refresh) = 0;
    // Mails one error and returns when the mail has been handed over. The
    // owner is the window of the reporting object, or none for the main
    // window's own errors; the number is the caller's as given. Empty
    // subject, body and recipients take the configured defaults.
    virtual void SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg, const QString &subject,
                                const QString &body, const QString &recipients) = 0;

    // The mailer in force: the installed one, else the null mailer.
    static ErrorMailer &current();
    // Installs a mailer (nullptr: the null mailer again); returns the one
    // installed before.
    static ErrorMailer *install(ErrorMailer *mailer);
};

// E-mails off; sends nothing.
class NullErrorMailer : public ErrorMailer
{
public:
    bool IsErrorEMailOn(bool refresh) override;
    void SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg, const QString &subject,
                        const QString &body, const QString &recipients) override;
};

} // namespace qor
