// Writing and removing the service's systemd unit.
#include "app/UnitFile.h"

#include "app/StartUp.h"
#include "embedded/UnitTemplate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <pwd.h>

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

// A path as one word of a unit setting, its specifiers escaped.
QString pathWord(QString path)
{
    path.replace(QLatin1String("%"), QLatin1String("%%"));
    if (path.contains(u' ') || path.contains(u'"') || path.contains(u'\\')) {
        path.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        path.replace(QLatin1String("\""), QLatin1String("\\\""));
        return QLatin1Char('"') + path + QLatin1Char('"');
    }
    return path;
}

bool isInside(const QString &folder, const QString &base)
{
    return folder == base || folder.startsWith(base.endsWith(u'/') ? base : base + u'/');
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
    QString exec = execWord(psProgram);
    for (const QString &argument : arguments) {
        // A switch stays a bare word; everything else is quoted.
        static const QRegularExpression bareSwitch(QStringLiteral("^[-+][A-Za-z0-9]+$"));
        exec += QLatin1Char(' ') + (bareSwitch.match(argument).hasMatch() ? argument : execWord(argument));
    }
    QString folder = QFileInfo(psConfigPath).absolutePath();
    folder.replace(QLatin1String("%"), QLatin1String("%%"));
    QStringList writable;
    const QStringList folders = WrittenFolders(psConfigPath);
    for (qsizetype i = 0; i < folders.size(); ++i) {
        // A log folder that is not there yet must not keep the service from
        // starting; the configuration's folder must be there.
        writable << QStringLiteral("ReadWritePaths=")
                        + pathWord((i == 0 ? QString() : QStringLiteral("-")) + folders.at(i));
    }
    QString t = QString::fromUtf8(data::UnitTemplate, qsizetype(data::UnitTemplateSize));
    t.replace(QLatin1String("@QOR_UNIT_DESCRIPTION@"), description);
    t.replace(QLatin1String("@QOR_UNIT_EXEC_START@"), exec);
    t.replace(QLatin1String("@QOR_UNIT_WORKING_DIRECTORY@"), folder);
    t.replace(QLatin1String("@QOR_UNIT_READ_WRITE_PATHS@"), writable.join(u'\n'));
    return t;
}

QStringList UnitFile::WrittenFolders(const QString &psConfigPath)
{
    const QString base = QFileInfo(psConfigPath).absolutePath();
    QStringList folders{base};
    QFile file(psConfigPath);
    if (!file.open(QIODevice::ReadOnly))
        return folders;
    QXmlStreamReader reader(&file);
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        QString name = reader.attributes().value(QLatin1String("LogFileName")).toString();
        if (name.isEmpty())
            continue;
        // The folders up to the first placeholder are known now.
        name.replace(u'\\', u'/');
        const qsizetype placeholder = name.indexOf(u'<');
        if (placeholder >= 0)
            name.truncate(placeholder);
        const qsizetype slash = name.lastIndexOf(u'/');
        name = slash >= 0 ? name.left(slash) : QString();
        const QString folder = QDir::cleanPath(QDir(base).absoluteFilePath(name));
        if (!isInside(folder, base) && !folders.contains(folder))
            folders << folder;
    }
    return folders;
}

bool UnitFile::Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath, QString &psMessage)
{
    return Write(psDir, psProgram, psConfigPath, {psConfigPath, QStringLiteral("-I")}, psMessage);
}

bool UnitFile::Write(const QString &psDir, const QString &psProgram, const QString &psConfigPath,
                     const QStringList &arguments, QString &psMessage)
{
    const QString path = QDir(psDir).filePath(StartUp::UnitName(psConfigPath));
    if (!QDir().mkpath(psDir)) {
        psMessage = QStringLiteral("Installation of the service unit ") + path
                    + QStringLiteral(" failed: the folder cannot be made");
        return false;
    }
    // Two configurations of one name would share the unit: the one there
    // first keeps it.
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        QString description = StartUp::ServiceDescription(psConfigPath);
        description.replace(QLatin1String("%"), QLatin1String("%%"));
        if (!QString::fromUtf8(existing.readAll()).contains(QStringLiteral("\nDescription=") + description + u'\n')) {
            psMessage = QStringLiteral("Installation of the service unit ") + path
                        + QStringLiteral(" failed: it starts another configuration");
            return false;
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(Text(psProgram, psConfigPath, arguments).toUtf8()) < 0 || !file.commit()) {
        psMessage = QStringLiteral("Installation of the service unit ") + path + QStringLiteral(" failed: ")
            + file.errorString();
        return false;
    }
    reloadSystemd(psDir);
    psMessage = QStringLiteral("Service unit written: ") + path;
    if (!::getpwnam("qor5"))
        psMessage += QStringLiteral(" (it runs as the system user qor5, which is not there yet: adduser --system "
                                    "--group --home /var/lib/qor5 qor5 && adduser qor5 dialout)");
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
