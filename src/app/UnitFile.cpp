// Writing and removing the service's systemd unit.
#include "app/UnitFile.h"

#include "app/StartUp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>

namespace qor {

namespace {
// A word of ExecStart: quoted, with the characters that systemd reads
// specially escaped.
QString execWord(QString word)
{
    word.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    word.replace(QLatin1String("\""), QLatin1String("\\\""));
    word.replace(QLatin1String("%"), QLatin1String("%%"));
    word.replace(QLatin1String("$"), QLatin1String("$$"));
    return QLatin1Char('"') + word + QLatin1Char('"');
}

void reloadSystemd(const QString &psDir)
{
    if (QDir(psDir).canonicalPath() != QDir(UnitFile::SystemUnitDir()).canonicalPath())
        return;
    QProcess::execute(QStringLiteral("systemctl"), {QStringLiteral("daemon-reload")});
}
} // namespace

QString UnitFile::Text(const QString &psProgram, const QString &psConfigPath)
{
    return Text(psProgram, psConfigPath, {psConfigPath, QStringLiteral("-I")});
}

QString UnitFile::Text(const QString &psProgram, const QString &psConfigPath, const QStringList &arguments)
{
    QString description = StartUp::ServiceDescription(psConfigPath);
    description.replace(QLatin1String("%"), QLatin1String("%%"));
    QString t;
    t += QStringLiteral("[Unit]\n");
    t += QStringLiteral("Description=") + description + QStringLiteral("\n");
    t += QStringLiteral("After=network-online.target\nWants=network-online.target\n\n");
    t += QStringLiteral("[Service]\n");
    t += QStringLiteral("Type=notify\n");
    t += QStringLiteral("NotifyAccess=main\n");
    t += QStringLiteral("ExecStart=") + execWord(psProgram);
    for (const QString &argument : arguments) {
        // A switch stays a bare word; everything else is quoted.
        static const QRegularExpression bareSwitch(QStringLiteral("^[-+][A-Za-z0-9]+$"));
        t += QLatin1Char(' ') + (bareSwitch.match(argument).hasMatch() ? argument : execWord(argument));
    }
    t += QLatin1Char('\n');
    QString folder = QFileInfo(psConfigPath).absolutePath();
    folder.replace(QLatin1String("%"), QLatin1String("%%"));
    t += QStringLiteral("WorkingDirectory=") + folder + QStringLiteral("\n");
    t += QStringLiteral("Restart=on-failure\n");
    t += QStringLiteral("TimeoutStopSec=60\n\n");
    t += QStringLiteral("[Install]\nWantedBy=multi-user.target\n");
    return t;
}

bool UnitFile::Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath, QString &psMessage)
{
    return Write(psDir, psProgram, psConfigPath, {psConfigPath, QStringLiteral("-I")}, psMessage);
}

bool UnitFile::Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath,
                     const QStringList &arguments, QString &psMessage)
{
    const QString path = QDir(psDir).filePath(StartUp::UnitName(psConfigPath));
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text(psProgram, psConfigPath, arguments).toUtf8()) < 0 || !file.commit()) {
        psMessage = QStringLiteral("Installation of the service unit ") + path + QStringLiteral(" failed: ")
            + file.errorString();
        return false;
    }
    reloadSystemd(psDir);
    psMessage = QStringLiteral("Service unit written: ") + path;
    return true;
}

bool UnitFile::Remove(const QString &psDir, const QString &psConfigPath, QString &psMessage)
{
    const QString path = QDir(psDir).filePath(StartUp::UnitName(psConfigPath));
    if (!QFile::exists(path)) {
        psMessage = QStringLiteral("No service unit ") + path;
        return false;
    }
    if (!QFile::remove(path)) {
        psMessage = QStringLiteral("Can't remove the service unit ") + path;
        return false;
    }
    reloadSystemd(psDir);
    psMessage = QStringLiteral("Service unit removed: ") + path;
    return true;
}

} // namespace qor
