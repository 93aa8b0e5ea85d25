// Installing and removing the program's system service for its
// configuration from a running program (the configuration editor's
// "ServiceInst" item): the user chooses the start mode and the command line,
// the unit is written into the unit folder, enabled when it starts on its own,
// and the outcome is told in a message box. The choice dialog and the service
// manager's commands are hooks: a test runs it on a folder of its own with a
// manager that only records.
#pragma once

#include "configeditor/EditorServiceControl.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace qor {

class ServiceInstaller : public EditorServiceControl
{
public:
    struct Choice
    {
        bool autoStart = true;
        QString commandLine;
    };
    // Shows the choice as proposed; nothing when the user cancelled.
    using Dialog = std::function<std::optional<Choice>(const Choice &proposed)>;
    // Runs the service manager with the arguments; true when it did.
    using Manager = std::function<bool(const QStringList &arguments)>;

    ServiceInstaller(const QString &psUnitDir, const QString &psProgram, const QString &psConfigPath);

    void SetDialog(Dialog dialog) { m_dialog = std::move(dialog); }
    // Without one, only the unit file is written and removed.
    void SetManager(Manager manager) { m_manager = std::move(manager); }
    // The system's service manager, systemctl.
    static bool RunSystemctl(const QStringList &arguments);

    // Whether the service of this configuration exists: its unit was there
    // when this was made, or was installed since.
    bool Installed() const override { return m_installed; }
    QString UnitPath() const;
    // The command line the dialog proposes: the configuration, unattended.
    QString ProposedCommandLine() const;

    // Asks, then installs; pbCancel tells whether the user cancelled.
    void SvcInst(bool &pbCancel) override;
    // Stops, disables and removes the service.
    void SvcUninst() override;

private:
    QString programName() const;
    bool manage(const QStringList &arguments);

    QString m_unitDir;
    QString m_program;
    QString m_configPath;
    Dialog m_dialog;
    Manager m_manager;
    bool m_installed = false;
};

} // namespace qor
