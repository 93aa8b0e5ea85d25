// Packing the log files of all objects into one archive.
#include "monitor/LogArchive.h"

#include "core/ChildProcess.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace qor {

LogArchiveTool FindLogArchiveTool()
{
    if (!QStandardPaths::findExecutable(QStringLiteral("zip")).isEmpty())
        return LogArchiveTool::Zip;
    if (!QStandardPaths::findExecutable(QStringLiteral("tar")).isEmpty())
        return LogArchiveTool::Tar;
    return LogArchiveTool::None;
}

QString LogArchiveName(LogArchiveTool tool)
{
    switch (tool) {
    case LogArchiveTool::Zip:
        return QStringLiteral("ErrEMailLog.ZIP");
    case LogArchiveTool::Tar:
        return QStringLiteral("ErrEMailLog.TGZ");
    case LogArchiveTool::None:
        break;
    }
    return QString();
}

QString LogArchiveProgram(LogArchiveTool tool)
{
    switch (tool) {
    case LogArchiveTool::Zip:
        return QStringLiteral("zip");
    case LogArchiveTool::Tar:
        return QStringLiteral("tar");
    case LogArchiveTool::None:
        break;
    }
    return QString();
}

QStringList LogArchiveArguments(LogArchiveTool tool, const QString &archivePath, const QStringList &files)
{
    QStringList arguments;
    if (tool == LogArchiveTool::Zip) {
        // -j stores the bare names; "--" ends the options, so a file name
        // that starts with "-" stays a file name.
        arguments << QStringLiteral("-q") << QStringLiteral("-j") << archivePath << QStringLiteral("--") << files;
    } else if (tool == LogArchiveTool::Tar) {
        arguments << QStringLiteral("-czf") << archivePath;
        for (const QString &file : files) {
            const QFileInfo info(file);
            // "./" keeps a name that starts with "-" from being an option.
            arguments << QStringLiteral("-C") << info.absolutePath() << QStringLiteral("./") + info.fileName();
        }
    }
    return arguments;
}

LogArchiveResult MakeLogArchive(const QString &folder, const QStringList &files, int timeoutMs)
{
    LogArchiveResult result;
    const LogArchiveTool tool = FindLogArchiveTool();
    if (tool == LogArchiveTool::None) {
        result.errorText = QStringLiteral("No compression program (zip or tar) is installed");
        return result;
    }
    QStringList existing;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (info.isFile())
            existing << info.absoluteFilePath();
    }
    if (existing.isEmpty()) {
        result.errorText = QStringLiteral("None of the log files exists");
        return result;
    }
    result.path = QDir(folder).absoluteFilePath(LogArchiveName(tool));
    QFile::remove(result.path);

    // Through ChildProcess, so the program and its arguments go over as an
    // argument vector and tests can script the archiver.
    const QString program = LogArchiveProgram(tool);
    const std::unique_ptr<ChildProcess> process = ChildProcess::create();
    if (!process->start(program, LogArchiveArguments(tool, result.path, existing), QString())) {
        result.errorText = QStringLiteral("Can't start %1: %2").arg(program, process->errorText());
        return result;
    }
    if (process->isRunning(timeoutMs)) {
        process->kill();
        process->isRunning(1000);
        result.errorText = QStringLiteral("%1 did not finish in time").arg(program);
        return result;
    }
    if (process->exitCode() != 0 || !QFileInfo::exists(result.path)) {
        result.errorText = QStringLiteral("%1 ended with exit code %2").arg(program).arg(process->exitCode());
        return result;
    }
    result.made = true;
    return result;
}

} // namespace qor
