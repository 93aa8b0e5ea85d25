// The dialog that asks how the program's service is to be installed: whether
// it starts on its own with the system, and the command line it is started
// with. OK takes the entries, Cancel (or the close box) gives up.
#pragma once

#include "app/ServiceInstaller.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

namespace qor {

class ServiceInstallForm : public QDialog
{
    Q_OBJECT
public:
    explicit ServiceInstallForm(const ServiceInstaller::Choice &proposed, QWidget *parent = nullptr);

    ServiceInstaller::Choice choice() const;

    // Shows the dialog modally over the parent; nothing when cancelled.
    static std::optional<ServiceInstaller::Choice> Ask(QWidget *parent, const ServiceInstaller::Choice &proposed);

    QCheckBox *chkAuto = nullptr;
    QLineEdit *txtCmdLine = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
};

} // namespace qor
