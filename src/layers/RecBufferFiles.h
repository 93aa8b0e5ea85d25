// The two text-file helpers of the link controller's record buffer: records
// kept while the link is down are appended line by line and read back whole.
// Files are text in the system's code page, lines ended by CR LF.
#pragma once

#include <QString>

namespace qor {

// Appends the text and CR LF, creating the file when needed. False, writing
// nothing, when the text or the file name is empty. A file error raises.
bool AppendFileText(const QString &text, const QString &fileName);
// When the file exists: text becomes its whole content, the result is the
// number of CR LF-separated pieces minus one, and the file is deleted when
// deleteFile. When it does not exist: 0, text unchanged. A file error raises.
qint32 ReadFileText(QString &text, const QString &fileName, bool deleteFile);

} // namespace qor
