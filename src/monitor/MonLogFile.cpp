// Log-file names, rotation names and safe whole-file writing.
#include "monitor/MonLogFile.h"

#include "monitor/MonDateFormat.h"

#include <QFileInfo>
#include <QSaveFile>

namespace qor {

// Builds log names from a template, derives the folder and archive name, and writes a finished log
// in one step. The finder takes the first bracketed part whatever it holds, so the named
// placeholders have to be replaced before the date one; otherwise <ObjName> would be read as a
// date format.
bool FindLogDatePlaceholder(const QString &name, qsizetype &start, qsizetype &length)
{
    const qsizetype open = name.indexOf(u'<');
    const qsizetype close = name.indexOf(u'>');
    if (open < 0 || close < 0 || open > close)
        return false;
    start = open;
    length = close - open + 1;
    return true;
}

QString ReplaceLogNameValues(const QString &nameTemplate, const LogNameValues &values)
{
    QString name = nameTemplate;
    name.replace(QLatin1String("<ObjName>"), values.objName);
    name.replace(QLatin1String("<FktLogo>"), values.fktLogo);
    name.replace(QLatin1String("<QOR_FktLogo>"), values.qorFktLogo);
    return name;
}

QString ReplaceLogDatePlaceholder(const QString &name, const QDateTime &time)
{
    qsizetype start = 0;
    qsizetype length = 0;
    if (!FindLogDatePlaceholder(name, start, length))
        return name;
    const QString placeholder = name.mid(start, length);
    QString result = name;
    // The two brackets are cut off: <dd> has length 4, which leaves the two characters dd as the
    // format.
    result.replace(placeholder, FormatMonDate(time, placeholder.mid(1, length - 2)));
    return result;
}

QString LogFolderOf(const QString &name)
{
    const qsizetype cut = qMax(name.lastIndexOf(u'\\'), name.lastIndexOf(u'/'));
    return cut < 0 ? QString() : name.left(cut + 1);
}

QString LocalLogPath(const QString &name)
{
    QString path = name;
    path.replace(u'\\', u'/');
    return path;
}

QString RotatedLogName(const QString &name, const QDate &day)
{
    const QString dayText = QStringLiteral("_%1").arg(day.day(), 2, 10, QLatin1Char('0'));
    if (name.contains(QLatin1String(".TXT"))) {
        QString archive = name;
        archive.replace(QLatin1String(".TXT"), dayText + QStringLiteral(".TXT"));
        return archive;
    }
    const qsizetype folderEnd = LogFolderOf(name).size();
    // A dot in the folder part is no extension: for C:\a.b\log the folder part has 7 characters
    // and the dot is at 4, so the day goes to the end.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > folderEnd)
        return name.left(dot) + dayText + name.mid(dot);
    return name + dayText;
}

bool WriteLogFileSafely(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    // A short write counts as a failure, and commit runs only after all bytes were accepted.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

} // namespace qor
