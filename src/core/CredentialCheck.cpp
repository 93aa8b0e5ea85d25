// The credential-check seam; PAM unless another check is installed.
#include "core/CredentialCheck.h"

#include "core/PamCredentialCheck.h"

namespace qor {

namespace {
CredentialCheck *installedCheck = nullptr;
}

CredentialCheck &CredentialCheck::current()
{
    if (installedCheck)
        return *installedCheck;
    static PamCredentialCheck pam;
    return pam;
}

CredentialCheck *CredentialCheck::install(CredentialCheck *check)
{
    CredentialCheck *previous = installedCheck;
    installedCheck = check;
    return previous;
}

} // namespace qor
