// The systemd unit of the service for one configuration: written into a
// unit folder (the system's, or one given, made when missing) and removed
// again. systemctl is asked to reload only when the folder is the system's.
// The unit's text comes from the checked-in template that the installed
// template unit qor5@.service is made from: the service runs as the system
// user qor5 (in the group dialout for the serial lines) in systemd's sandbox,
// writing only to the configuration's folder and the log folders its objects
// name.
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
    // The folders the service writes to: the configuration's, and those of
    // the log files its objects name outside it (LogFileName, relative to
    // the configuration's folder), each once.
    static QStringList WrittenFolders(const QString &psConfigPath);
    // Writes it as <dir>/<unit name>; psMessage says what was done or why
    // not. A unit of that name that starts another configuration is left
    // alone. True on success.
    static bool Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath,
                      QString &psMessage);
    static bool Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath,
                      const QStringList &arguments, QString &psMessage);
    static bool Remove(const QString &psDir, const QString &psConfigPath, QString &psMessage);
};

} // namespace qor
