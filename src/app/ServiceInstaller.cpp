// The service's installation and removal from the running program.
#include "app/ServiceInstaller.h"

#include "app/StartUp.h"
#include "app/UnitFile.h"
#include "core/UserPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace qor {

namespace {
constexpr int BoxInformation = 64;
constexpr int BoxExclamation = 48;
const QString AdminHint = QStringLiteral("Please check if Qor5 runs as Admin.");
} // namespace

ServiceInstaller::ServiceInstaller(const QString &psUnitDir, const QString &psProgram, const QString &psConfigPath)
    : m_unitDir(psUnitDir), m_program(psProgram), m_configPath(psConfigPath)
{
    m_installed = QFile::exists(UnitPath());
}

bool ServiceInstaller::RunSystemctl(const QStringList &arguments)
{
    return QProcess::execute(QStringLiteral("systemctl"), arguments) == 0;
}

QString ServiceInstaller::UnitPath() const
{
    return QDir(m_unitDir).filePath(StartUp::UnitName(m_configPath));
}

QString ServiceInstaller::ProposedCommandLine() const
{
    return QLatin1Char('"') + m_configPath + QStringLiteral("\" -I");
}

QString ServiceInstaller::programName() const
{
    return QFileInfo(m_program).fileName();
}

bool ServiceInstaller::manage(const QStringList &arguments)
{
    return !m_manager || m_manager(arguments);
}

void ServiceInstaller::SvcInst(bool &pbCancel)
{
    pbCancel = true;
    const QString title = programName() + QStringLiteral(": Install Service");
    Choice proposed;
    proposed.commandLine = ProposedCommandLine();
    const std::optional<Choice> choice = m_dialog ? m_dialog(proposed) : std::nullopt;
    if (!choice)
        return;
    pbCancel = false;
    const QStringList arguments = QProcess::splitCommand(choice->commandLine);
    QString message;
    const QString unit = StartUp::UnitName(m_configPath);
    bool ok = !arguments.isEmpty() && UnitFile::Write(m_unitDir, m_program, m_configPath, arguments, message);
    if (arguments.isEmpty())
        message = QStringLiteral("The command line is empty.");
    if (ok && choice->autoStart && !manage({QStringLiteral("enable"), unit})) {
        ok = false;
        message = QStringLiteral("The service manager did not enable ") + unit;
    }
    if (!ok) {
        UserPrompt::current().messageBox(QStringLiteral("Installation of \"") + programName()
                                             + QStringLiteral("\" service failed.\r\n") + AdminHint
                                             + QStringLiteral("\r\n") + message,
                                         BoxExclamation, title);
        return;
    }
    m_installed = true;
    UserPrompt::current().messageBox(programName() + QStringLiteral(" service successfully installed."),
                                     BoxInformation, title);
}

void ServiceInstaller::SvcUninst()
{
    const QString title = programName() + QStringLiteral(": UnInstall Service");
    const QString unit = StartUp::UnitName(m_configPath);
    QString message;
    bool ok = true;
    if (QFile::exists(UnitPath())) {
        // A service that is not running or not enabled is no failure here.
        manage({QStringLiteral("stop"), unit});
        manage({QStringLiteral("disable"), unit});
        ok = UnitFile::Remove(m_unitDir, m_configPath, message);
    }
    if (!ok) {
        UserPrompt::current().messageBox(QStringLiteral("Can't uninstall \"") + programName()
                                             + QStringLiteral("\" service.\r\n") + AdminHint
                                             + QStringLiteral("\r\n") + message,
                                         BoxExclamation, title);
        return;
    }
    m_installed = false;
    UserPrompt::current().messageBox(programName() + QStringLiteral(" service successfully deinstalled."),
                                     BoxInformation, title);
}

} // namespace qor
