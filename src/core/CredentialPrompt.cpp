// Credential prompt seam and its headless form.
#include "core/CredentialPrompt.h"

namespace qor {

namespace {
CredentialPrompt *installedPrompt = nullptr;
}

CredentialPrompt &CredentialPrompt::current()
{
    if (installedPrompt)
        return *installedPrompt;
    static HeadlessCredentialPrompt headless;
    return headless;
}

CredentialPrompt *CredentialPrompt::install(CredentialPrompt *prompt)
{
    CredentialPrompt *previous = installedPrompt;
    installedPrompt = prompt;
    return previous;
}

std::optional<Credentials> HeadlessCredentialPrompt::ask(const Credentials &prefill, const QString &caption)
{
    Q_UNUSED(prefill);
    Q_UNUSED(caption);
    return std::nullopt;
}

} // namespace qor
