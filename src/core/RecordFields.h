// Building and cutting fixed-width device records, small separated lists held
// in one text, and picking, dropping, packing and unpacking characters. Every
// driver and framing builds on these, so they are exact to the character,
// including the double-byte cuts. None of them keeps state between calls.
//
// Positions are 1-based, lengths count characters. "Byte value" of a character
// means its code in the system's ANSI code page (see core/CodePage.h).
#pragma once

#include "core/CodePage.h"

#include <QString>
#include <QStringList>

namespace qor {

// ---- Fixed-width fields ----

// The text left-aligned in a field of the length: an empty text is replaced by
// the whole fill text, the fill text's first character pads up to the length
// (nothing pads when the fill text is empty), the trim flag strips blanks
// first, and with a double-byte code page the text is never cut inside a
// double-byte character. Throws RaisedError for a negative length.
QString AlignLeft(const QString &text, const QString &fill, qint32 length, bool trim = false,
                  qint32 codePage = -1);
// Mirrored: fill in front, the last characters kept.
QString AlignRight(const QString &text, const QString &fill, qint32 length, bool trim = false,
                   qint32 codePage = -1);

// Overwrites the field at the position of the record in place; the record
// never grows. Alignment 1 left, 0 left without trimming, anything else
// right. False when the field does not fit the record (what fitted stays
// written) or the length is negative.
bool PutField(QString &record, const QString &text, qint16 position, qint16 length,
              const QString &fill = QStringLiteral(" "), qint32 alignment = 1, bool trim = false);

// The field at the position, trimmed of blanks; with cutZeros its leading
// zeros removed, and with keepZero a field of zeros gives "0". "0" for a
// position below 1 or a negative length.
QString GetFieldEx(const QString &record, qint32 position, qint32 length, bool cutZeros,
                   bool keepZero);
QString GetField(const QString &record, qint32 position, qint32 length, bool cutZeros = false);

// Cuts a device byte string to at most length bytes without splitting a
// double-byte character; fromRight keeps the end of the text.
QString CutDbcs(const QString &deviceBytes, qint32 length, qint32 codePage, bool fromRight);

// ---- Separated lists ----
// Items are numbered from 0; an empty text has no items, an empty separator
// makes the whole text one item; comparisons are exact.

// The item, or an empty text past the end. Throws RaisedError for index < 0.
QString GetListItem(const QString &list, qint32 index, const QString &separator);
qint32 GetListCount(const QString &list, const QString &separator);
bool HasListItem(const QString &list, const QString &item, const QString &separator);
QString AddListItem(const QString &list, const QString &item, const QString &separator);
// Drops the first equal item, or every one with all. Empty items at the start
// of the list are lost when it is joined again.
QString DelListItem(const QString &list, const QString &item, const QString &separator,
                    bool all = false);

// ---- Trimming, picking and testing characters ----

// The text from its first character other than c; c of more than one
// character never matches.
QString TrimLeadChar(const QString &text, const QString &c);
QString TrimLeadZeros(const QString &text);
// Cuts repetitions of part from the front, then from the end. Throws
// RaisedError for an empty part.
QString TrimSubStr(const QString &text, const QString &part);
QString DefaultIfEmpty(const QString &text, const QString &defaultText);
QString GetLeadDigits(const QString &text);
QString GetDigits(const QString &text);
// Empty when the text holds only blanks.
QString RemoveChars(const QString &text, const QString &chars);
// All characters of the set in the text, or only its first run of them.
QString ExtractChars(const QString &text, const QString &charSet, bool firstRun);
bool IsSingleWord(const QString &text);
bool IsFieldChanged(const QString &newValue, const QString &oldValue, const QString &switchText);
// Every character whose byte value is below the limit becomes the replacement.
QString ReplaceCtrlChars(const QString &text, qint16 limit, const QString &replacement);
// True when the low byte of every UTF-16 unit is below 128.
bool CheckAscii(const QString &text);

// ---- Character codes ----

// The characters of the numeric items of a ";" list (others skipped); empty
// when a code lies outside 0 to 255.
QString CodesToStr(const QString &codes);
// Status 1 (chars set), 0 no text, -2 a code outside 0 to 255, -3 an item
// not numeric, -4 an empty item, -1 a number beyond 16 bits. chars is set
// only on success.
qint16 ParseCharCodes(const QString &codes, QString &chars, const QString &separator);
// Prefix, upper-case hexadecimal code and suffix for each character: the
// UTF-16 unit in two or four digits (wide), else the byte value in two.
QString StrToHex(const QString &text, bool wide = false, const QString &prefix = QString(),
                 const QString &suffix = QString());
// The chunks of the length in reverse order; empty for a chunk length below 1
// or a text without text.
QString ReverseChunks(const QString &text, qint16 chunkLength);
// The first character is the lowest bit; 0 when a bit of 16 or more is set.
qint16 BitStrToInt(const QString &bits, qint16 maxBits);

// ---- Packed digits ----

// Two characters a byte, high nibble first; mode 1 packs hexadecimal, modes 0
// and 2 pack "0" as 10 and non-digits as 15, other modes non-digits as 15.
QString PackDigits(const QString &digits, qint32 mode);
QString UnpackDigits(const QString &deviceBytes, qint32 mode);
// As UnpackDigits with the bytes from last to first.
QString UnpackDigitsRev(const QString &deviceBytes, qint32 mode);
// One digit character of a nibble; "0" for a value outside 0 to 15.
QString NibbleToDigit(qint16 nibble, qint32 mode);

// ---- Card track 2 ----

// Digits from the first one on, the first other character as firstSeparator
// ("=" when it has no text), later ones as "=", between the sentinels.
QString FormatTrack2(const QString &cardData, const QString &startSentinel,
                     const QString &endSentinel, const QString &firstSeparator);

} // namespace qor
