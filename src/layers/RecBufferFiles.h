// The text-file helpers of the link controller's record buffer: records
// kept while the link is down are appended line by line and read back whole.
// Files are text in the system's code page, lines ended by CR LF, readable
// by the owner only. Each buffered record is kept enciphered under the
// configuration protection, as the kept link records are.
#pragma once

#include <QString>
#include <QtGlobal>

namespace qor {

// Appends the text and CR LF, creating the file (owner-only) when needed.
// False, writing nothing, when the text or the file name is empty. A file
// error raises.
bool AppendFileText(const QString &text, const QString &fileName);
// Appends one received record in its kept (enciphered) form. False, writing
// nothing, when the file would grow past maxBytes.
bool AppendBufferRecord(const QString &record, const QString &fileName, qint64 maxBytes);
// The record of one line of a buffer file; a line of an earlier file (plain
// Base64) is read as well. A line that does not decipher raises.
QString BufferRecordOf(const QString &line);
// When the file exists: text becomes its whole content, the result is the
// number of CR LF-separated pieces minus one, and the file is deleted when
// deleteFile. When it does not exist: 0, text unchanged. A file error raises.
qint32 ReadFileText(QString &text, const QString &fileName, bool deleteFile);

} // namespace qor
