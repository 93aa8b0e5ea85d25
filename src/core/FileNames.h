// File names as the configuration and the command line give them: written
// on the original platform with "\" or here with "/", both taken as folder
// separators wherever a file name is read.
#pragma once

#include <QString>

namespace qor {

// The position of the last "\" or "/", or -1.
qsizetype LastFolderSeparator(const QString &fileName);
// The name for this system's file calls: every "\" becomes "/".
QString LocalFileName(const QString &fileName);

} // namespace qor
