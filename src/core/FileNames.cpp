// Folder separators of both platforms.
#include "core/FileNames.h"

#include <algorithm>

namespace qor {

qsizetype LastFolderSeparator(const QString &fileName)
{
    return std::max(fileName.lastIndexOf(QLatin1Char('\\')), fileName.lastIndexOf(QLatin1Char('/')));
}

QString LocalFileName(const QString &fileName)
{
    QString name = fileName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

} // namespace qor
