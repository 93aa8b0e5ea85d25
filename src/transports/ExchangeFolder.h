// The exchange folder of the file transport: a configured folder path (with
// "\" or "/" separators) and the plain file names read and written in it. A
// name that would leave the folder (a separator, "..", a drive or an absolute
// path) is refused, so neither a peer nor the configuration can make the
// transport touch another file. Records are written to a hidden temporary
// name and renamed, so a peer polling the folder never reads half a record.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// The folder as a path with "/" separators that ends in "/".
QString NormaliseExchangeFolder(const QString &configured);
// Raises Config_InvValue when name is no plain file name (see above); source
// and item name the configuration item in the error.
void CheckExchangeFileName(const QString &name, const QString &item);

// True when folder + name is a regular file.
bool ExchangeFileExists(const QString &folder, const QString &name);
// The file's bytes. Raises Comm_State "Can't open file:"<path>"" when the
// file is missing or cannot be read.
QByteArray ReadExchangeFile(const QString &folder, const QString &name);
// Writes the bytes under a temporary name and renames it onto name, replacing
// an earlier file. Raises Comm_State "Can't open file:"<path>"" when the
// folder is missing or cannot be written.
void WriteExchangeFile(const QString &folder, const QString &name, const QByteArray &bytes);
// Deletes the file; a missing file is no failure.
void DeleteExchangeFile(const QString &folder, const QString &name);

// One trailing CR LF removed from the text.
QString StripOneLineEnd(const QString &text);

} // namespace qor
