// The systemd unit of the service for one configuration: written into a
// unit folder (the system's, or one given) and removed again. systemctl is
// asked to reload only when the folder is the system's.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

class UnitFile
{
public:
    static QString SystemUnitDir() { return QStringLiteral("/etc/systemd/system"); }

    // The text of the unit that starts the program on the configuration.
    static QString Text(const QString &psProgram, const QString &psConfigPath);
    // The same with the program's own arguments in place of the
    // configuration and "-I".
    static QString Text(const QString &psProgram, const QString &psConfigPath, const QStringList &arguments);
    // Writes it as <dir>/<unit name>; psMessage says what was done or why
    // not. True on success.
    static bool Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath,
                      QString &psMessage);
    static bool Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath,
                      const QStringList &arguments, QString &psMessage);
    static bool Remove(const QString &psDir, const QString &psConfigPath, QString &psMessage);
};

} // namespace qor
