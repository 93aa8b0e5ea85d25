// The check of a user's credentials against the accounts of the system the
// program runs on. The program installs the PAM check (platform/); tests
// install a fake.
#pragma once

#include <QString>

namespace qor {

class CredentialCheck
{
public:
    virtual ~CredentialCheck() = default;
    // True when the password is the user's and the account may be used.
    // A check that cannot be carried out at all throws RaisedError.
    virtual bool check(const QString &user, const QString &domain, const QString &password) = 0;

    // The check in force: the installed one, else one that throws RaisedError
    // because no check can be carried out.
    static CredentialCheck &current();
    static CredentialCheck *install(CredentialCheck *check);
};

} // namespace qor
