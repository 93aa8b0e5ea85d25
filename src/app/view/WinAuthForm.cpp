// The credential dialog.
#include "app/view/WinAuthForm.h"

#include "core/view/ModalDialog.h"

#include <QApplication>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {

// Asks for credentials in a modal dialog and returns them, or nothing when the user cancels. The
// dialog handles the keys and the acceptance, while the prompt fills it, runs it and copies the
// entries out. The prompt's form pointer is set just for the time of the modal loop.
WinAuthForm::WinAuthForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("WinAuthForm"));
    setWindowTitle(DesignCaption());
    txtUser = new QLineEdit(this);
    txtUser->setObjectName(QStringLiteral("txtUser"));
    txtDomain = new QLineEdit(this);
    txtDomain->setObjectName(QStringLiteral("txtDomain"));
    txtPwd = new QLineEdit(this);
    txtPwd->setObjectName(QStringLiteral("txtPwd"));
    txtPwd->setEchoMode(QLineEdit::Password);
    btmLogin = new QPushButton(QStringLiteral("Login"), this);
    btmLogin->setObjectName(QStringLiteral("btmLogin"));
    // Enter elsewhere must not press the button.
    btmLogin->setAutoDefault(false);
    btmLogin->setDefault(false);
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("User Name:"), txtUser);
    form->addRow(QStringLiteral("Domain:"), txtDomain);
    form->addRow(QStringLiteral("Password:"), txtPwd);
    layout->addLayout(form);
    layout->addWidget(btmLogin, 0, Qt::AlignHCenter);
    connect(btmLogin, &QPushButton::clicked, this, &QDialog::accept);
    for (QLineEdit *box : {txtUser, txtDomain, txtPwd})
        box->installEventFilter(this);
}

bool WinAuthForm::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the key before the box does; returning true consumes it, so it reaches
    // neither the box nor the dialog. Other keys go on as usual.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Only Enter in the password box ends the entry; elsewhere the
            // dialog ignores it instead of closing.
            if (watched == txtPwd)
                accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

std::optional<Credentials> WinAuthPrompt::ask(const Credentials &prefill, const QString &caption)
{
    WinAuthForm form(m_owner);
    m_form = &form;
    form.setWindowTitle(caption.isEmpty() ? WinAuthForm::DesignCaption() : caption);
    form.txtUser->setText(prefill.user);
    form.txtDomain->setText(prefill.domain);
    form.txtPwd->setText(prefill.password);
    // With the user name already filled in, the password is the likely entry left, so typing
    // starts there.
    if (!prefill.user.isEmpty())
        form.txtPwd->setFocus();
    form.setModal(true);
    const bool confirmed = ModalDialog::Exec(form) == QDialog::Accepted;
    // The form object lives until the function returns, so the pointer is cleared by hand to make
    // form() give null as soon as the dialog is over.
    m_form = nullptr;
    if (!confirmed)
        return std::nullopt;
    // The entries are copied before the password box is emptied.
    Credentials entries{form.txtUser->text(), form.txtDomain->text(), form.txtPwd->text()};
    form.txtPwd->clear();
    return entries;
}

void WinAuthPrompt::setBusy(bool busy)
{
    // Qt keeps override cursors on a stack, so each call with true needs one matching call with
    // false.
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

} // namespace qor
