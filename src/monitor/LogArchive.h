// The archive of all log files that an error e-mail can carry: made with the
// zip program when it is installed, else with tar, each started from an
// argument vector so that no file name is read as a command.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

enum class LogArchiveTool { None, Zip, Tar };

// The tool found on this machine: zip, else tar, else none.
LogArchiveTool FindLogArchiveTool();

// The archive's file name for a tool: "ErrEMailLog.ZIP" or "ErrEMailLog.TGZ";
// empty for none.
QString LogArchiveName(LogArchiveTool tool);

// The program and the arguments that pack the files into the archive, the
// files stored under their own names without folders.
QString LogArchiveProgram(LogArchiveTool tool);
QStringList LogArchiveArguments(LogArchiveTool tool, const QString &archivePath, const QStringList &files);

struct LogArchiveResult
{
    bool made = false;
    QString path;
    QString errorText;
};

// Packs the files that exist into a new archive in folder (an old archive of
// that name is deleted first). Waits at most timeoutMs for the tool; runs on
// any thread.
LogArchiveResult MakeLogArchive(const QString &folder, const QStringList &files, int timeoutMs);

} // namespace qor
