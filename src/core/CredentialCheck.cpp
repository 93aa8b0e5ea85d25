// The credential-check seam; the program installs the system's check at
// start-up, a library without one refuses every check as not possible.
#include "core/CredentialCheck.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

namespace {
CredentialCheck *installedCheck = nullptr;

class NoCredentialCheck : public CredentialCheck
{
public:
    bool check(const QString &, const QString &, const QString &) override
    {
        throw RaisedError(Err_Global, QStringLiteral("CredentialCheck/check"),
                          QStringLiteral("No credential check is available"));
    }
};
} // namespace

CredentialCheck &CredentialCheck::current()
{
    if (installedCheck)
        return *installedCheck;
    static NoCredentialCheck none;
    return none;
}

CredentialCheck *CredentialCheck::install(CredentialCheck *check)
{
    CredentialCheck *previous = installedCheck;
    installedCheck = check;
    return previous;
}

} // namespace qor
