// The credential dialog that guards the configuration: user name, domain and
// password (shown as "*"), and a Login button. Login, or Enter in the
// password box, hides it with the entries kept; closing it cancels. As the
// program's credential prompt it is shown modally over the main window.
#pragma once

#include "core/CredentialPrompt.h"

#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;

namespace qor {

class WinAuthForm : public QDialog
{
    Q_OBJECT
public:
    explicit WinAuthForm(QWidget *parent = nullptr);

    QLineEdit *txtUser = nullptr;
    QLineEdit *txtDomain = nullptr;
    QLineEdit *txtPwd = nullptr;
    QPushButton *btmLogin = nullptr;

    static QString DesignCaption() { return QStringLiteral("Authentication by WinUser"); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// The prompt of the windowed program: the dialog above, over the owner.
class WinAuthPrompt : public CredentialPrompt
{
public:
    explicit WinAuthPrompt(QWidget *owner = nullptr) : m_owner(owner) {}
    std::optional<Credentials> ask(const Credentials &prefill, const QString &caption) override;
    void setBusy(bool busy) override;

    // The dialog while it is shown (tests drive it).
    WinAuthForm *form() const { return m_form; }

private:
    QPointer<QWidget> m_owner;
    QPointer<WinAuthForm> m_form;
};

} // namespace qor
