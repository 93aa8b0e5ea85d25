// The error-mail seam of the error object and its null form.
#include "monitor/ErrorMailer.h"

namespace qor {

namespace {
ErrorMailer *installedMailer = nullptr;
}

ErrorMailer &ErrorMailer::current()
{
    if (installedMailer)
        return *installedMailer;
    static NullErrorMailer nullMailer;
    return nullMailer;
}

ErrorMailer *ErrorMailer::install(ErrorMailer *mailer)
{
    ErrorMailer *previous = installedMailer;
    installedMailer = mailer;
    return previous;
}

bool NullErrorMailer::IsErrorEMailOn(bool refresh)
{
    Q_UNUSED(refresh);
    return false;
}

void NullErrorMailer::SendErrorEMail(QObject *ownerForm, qint32 number, const QString &errMsg,
                                     const QString &subject, const QString &body, const QString &recipients)
{
    Q_UNUSED(ownerForm);
    Q_UNUSED(number);
    Q_UNUSED(errMsg);
    Q_UNUSED(subject);
    Q_UNUSED(body);
    Q_UNUSED(recipients);
}

} // namespace qor
