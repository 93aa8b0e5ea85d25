// The credential prompt that guards the configuration editor: a small modal
// window over the main window with user, domain and password. The windowed
// program installs its own; headless nobody can answer, so the prompt counts
// as closed.
#pragma once

#include <QString>
#include <optional>

namespace qor {

struct Credentials
{
    QString user;
    QString domain;
    QString password;
};

class CredentialPrompt
{
public:
    virtual ~CredentialPrompt() = default;
    // Shows the prompt modally, centred over the main window, with the
    // given entries filled in (the password box gets the focus when a user
    // is given) and the caption (empty: the prompt's own). The entries as
    // confirmed, or nothing when the prompt was closed otherwise.
    virtual std::optional<Credentials> ask(const Credentials &prefill, const QString &caption) = 0;
    // The main window's hourglass pointer while the entries are checked.
    virtual void setBusy(bool busy) { Q_UNUSED(busy); }

    // The prompt in force: the installed one, else the headless prompt.
    static CredentialPrompt &current();
    static CredentialPrompt *install(CredentialPrompt *prompt);
};

class HeadlessCredentialPrompt : public CredentialPrompt
{
public:
    std::optional<Credentials> ask(const Credentials &prefill, const QString &caption) override;
};

} // namespace qor
