// Guest languages: the numbering by which the program indexes its
// per-language tables, and the conversions between two- and three-letter
// language codes, numbers and English names. Codes are upper case and
// compared with their case.
#pragma once

#include <QString>

namespace qor {

// The number of a code that names no language of the table.
constexpr qint32 UnknownLanguageNum = 187;

// The number (0 to 186) of a two- or three-letter code; 187 otherwise.
qint32 LangCodeToNum(const QString &code);
// LangCodeToNum, but a code outside the table counts as English (0).
qint32 GetLangNum(const QString &code);
// The two-letter code of a number 0 to 186; the empty text otherwise.
QString LangNumToCode(qint32 number);
// The English name of a two- or three-letter code; the empty text otherwise.
QString LangCodeToName(const QString &code);

} // namespace qor
