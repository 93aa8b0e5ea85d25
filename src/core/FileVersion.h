// Version texts: reading the file version that a program file carries and
// comparing versions part by part, as the start-up checks, the links and the
// database access do with the versions of their peers and components.
#pragma once

#include <QByteArray>
#include <QString>
#include <array>

namespace qor {

// The four whole-number parts of a version text. Digits build the current
// part; any other character moves on to the next one; a fifth part is
// dropped; an empty part is 0. A part too large for 32 bits throws an
// overflow error.
std::array<qint32, 4> SplitVersion(const QString &version);

// 1 when version1 is the higher, -1 when it is the lower, 0 when all four
// parts are equal. Throws as SplitVersion does.
int CompareVersion(const QString &version1, const QString &version2);

// The file version of a program file as "major.minor.build.revision", or ""
// for a file that cannot be read or carries no version block.
QString GetFileVersion(const QString &filePath);

// The file version of a program image held in memory (the fixed version
// block of a Windows program file); "" when there is none.
QString FileVersionFromImage(const QByteArray &image);

} // namespace qor
