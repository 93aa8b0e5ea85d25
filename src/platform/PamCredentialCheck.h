// Credentials checked through PAM: authentication and account management of
// one PAM service ("qor5" unless told otherwise, which falls back to the
// system's "other" stack when the service has no file of its own). Accounts
// are those of the local system, so the domain is not part of the check.
#pragma once

#include "core/CredentialCheck.h"

namespace qor {

class PamCredentialCheck : public CredentialCheck
{
public:
    explicit PamCredentialCheck(const QString &service = QStringLiteral("qor5"));
    bool check(const QString &user, const QString &domain, const QString &password) override;

private:
    QString m_service;
};

} // namespace qor
