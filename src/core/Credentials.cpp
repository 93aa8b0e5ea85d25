// The credential question on the prompt and check seams.
#include "core/Credentials.h"

#include "core/ValueTests.h"
#include "core/CredentialCheck.h"
#include "core/CredentialPrompt.h"
#include "core/SystemInfo.h"

namespace qor {

namespace {

QString rememberedUser;
QString rememberedDomain;

// Clears the prompt's busy pointer however the check ends.
class BusyPointer
{
public:
    explicit BusyPointer(CredentialPrompt &prompt) : m_prompt(prompt) { m_prompt.setBusy(true); }
    ~BusyPointer() { m_prompt.setBusy(false); }
    BusyPointer(const BusyPointer &) = delete;
    BusyPointer &operator=(const BusyPointer &) = delete;

private:
    CredentialPrompt &m_prompt;
};

Credentials firstEntries()
{
    Credentials entries;
    if (HasValue(Variant(rememberedUser))) {
        entries.user = rememberedUser;
        entries.domain = rememberedDomain;
        return entries;
    }
    qint32 session = -1;
    qint32 version6 = 0;
    entries.user = GetSessionInfo(SessionUserInfo, session, version6);
    return entries;
}

} // namespace

bool AskWinCredentials()
{
    CredentialPrompt &prompt = CredentialPrompt::current();
    Credentials prefill = firstEntries();
    QString caption;
    for (int tries = 0; tries < MaxCredentialTries; ++tries) {
        std::optional<Credentials> entries = prompt.ask(prefill, caption);
        if (!entries)
            return false;
        bool accepted = false;
        {
            BusyPointer busy(prompt);
            accepted = CredentialCheck::current().check(entries->user, entries->domain, entries->password);
        }
        rememberedUser = entries->user;
        rememberedDomain = entries->domain;
        entries->password.fill(QLatin1Char('\0'));
        if (accepted)
            return true;
        prefill = Credentials{entries->user, entries->domain, QString()};
        caption = QStringLiteral("Credentials invalid, retry");
    }
    return false;
}

QString RememberedCredentialUser()
{
    return rememberedUser;
}

QString RememberedCredentialDomain()
{
    return rememberedDomain;
}

void ForgetCredentials()
{
    rememberedUser.clear();
    rememberedDomain.clear();
}

} // namespace qor
