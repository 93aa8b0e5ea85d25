// Names and files of the monitor's log: the name template with its
// placeholders, the log folder, the archive name of a rotated plain-text log,
// and writing a whole log file so that a crash never leaves a half-written
// file in place of the last good one. Log names are written as the
// configuration gives them, with "\" between folders; LocalLogPath turns one
// into a path of this system.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace qor {

// What the placeholders of a log-file name template stand for.
struct LogNameValues
{
    QString objName;    // <ObjName>
    QString fktLogo;    // <FktLogo>
    QString qorFktLogo; // <QOR_FktLogo>
};

// The date and time placeholder of a name: the first "<" when it comes
// before the first ">", up to and including that ">". False when the name
// has none.
bool FindLogDatePlaceholder(const QString &name, qsizetype &start, qsizetype &length);

// The template with "<ObjName>", "<FktLogo>" and "<QOR_FktLogo>" (exact
// case) replaced.
QString ReplaceLogNameValues(const QString &nameTemplate, const LogNameValues &values);
// The name with every occurrence of its date and time placeholder replaced
// by the time written in the placeholder's format.
QString ReplaceLogDatePlaceholder(const QString &name, const QDateTime &time);

// The name up to and including its last "\" (or "/"); empty without one.
QString LogFolderOf(const QString &name);
// The name as a path of this system: "\" as "/".
QString LocalLogPath(const QString &name);

// The archive name of a plain-text log rotated on the given day: every
// ".TXT" (exact case) becomes "_" + the day as two digits + ".TXT". A name
// without ".TXT" gets the day before the extension of its file name, or at
// its end, so the archive never has the name of the current log.
QString RotatedLogName(const QString &name, const QDate &day);

// Writes the file through a temporary file that replaces the old one only
// once it is complete. False, with the reason in error, when that fails; the
// old file then stays as it was.
bool WriteLogFileSafely(const QString &path, const QByteArray &data, QString *error = nullptr);

} // namespace qor
