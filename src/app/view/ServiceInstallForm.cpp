// The service installation dialog.
#include "app/view/ServiceInstallForm.h"

#include "core/view/ModalDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qor {

// Builds a small dialog from a proposed choice and hands the edited one back. Ask runs the whole
// course: it fills the widgets from the proposal, waits in the modal loop and reads the widgets
// only after acceptance. The proposal itself is not changed.
ServiceInstallForm::ServiceInstallForm(const ServiceInstaller::Choice &proposed, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ServiceInstallForm"));
    setWindowTitle(QStringLiteral("service installation"));
    chkAuto = new QCheckBox(this);
    chkAuto->setObjectName(QStringLiteral("chkAuto"));
    chkAuto->setChecked(proposed.autoStart);
    txtCmdLine = new QLineEdit(proposed.commandLine, this);
    txtCmdLine->setObjectName(QStringLiteral("txtCmdLine"));
    txtCmdLine->setMinimumWidth(360);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // As the default button, OK is also pressed by Enter in the command line box.
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("StartUp Auto:"), chkAuto);
    form->addRow(QStringLiteral("StartUp CmdLine:"), txtCmdLine);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    // Both inner layouts were made without a parent; adding them here hands their ownership to the
    // outer layout, which belongs to the dialog.
    layout->addLayout(form);
    layout->addLayout(buttons);
}

ServiceInstaller::Choice ServiceInstallForm::choice() const
{
    return ServiceInstaller::Choice{chkAuto->isChecked(), txtCmdLine->text()};
}

std::optional<ServiceInstaller::Choice> ServiceInstallForm::Ask(QWidget *parent,
                                                               const ServiceInstaller::Choice &proposed)
{
    // The dialog lives on the stack, so choice() has to copy the entries out before the function
    // returns.
    ServiceInstallForm form(proposed, parent);
    if (ModalDialog::Exec(form) != QDialog::Accepted)
        return std::nullopt;
    return form.choice();
}

} // namespace qor
