// Block checks of device records: a framing layer names its check (its option
// CheckSum), asks once for the length of the check field and then for the check
// characters of every record span it sends or receives. Every routine is a
// pure function of its arguments.
//
// The data is a device byte string (core/CodePage.h): every character enters
// with its byte in the system's ANSI code page, and a raw check character is
// the character of its byte. Names are matched exactly, letter case included;
// an unknown name is no error, it simply has no check (length 0, empty text).
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace qor {

// The offered check names, long "CKS_" names first, then the older short
// names, in the order the configuration suggests them.
QStringList GetChecksumList();
// Length of the check field of a name; 0 for no check and unknown names.
qint16 GetChecksumLen(const QString &name);
// The check characters of the named kind over data. width is the number of
// characters that the digit kinds produce (callers pass GetChecksumLen); the
// raw and fixed-width kinds ignore it.
QString CalcChecksum(const QString &name, const QString &data, qint16 width);
// The same over a part of a string, for a caller that checks a span of its
// buffer without copying it out.
QString CalcChecksum(const QString &name, QStringView data, qint16 width);

// The check routines, over a whole string or a part of one. Hexadecimal and
// decimal fields of width n are the value's digits padded with "0" on the left
// and cut to their last n characters.

// XOR of all codes as one raw character.
QString CksXor(QStringView data);
// XOR of all codes as a hexadecimal field.
QString CksAxor(QStringView data, qint16 width);
// Sum of the codes modulo 256 as a hexadecimal field.
QString CksHexSum(QStringView data, qint16 width);
// Sum of the codes as a hexadecimal field.
QString CksVxc(QStringView data, qint16 width);
// Negated sum (two's complement) as a hexadecimal field.
QString CksDtw(QStringView data, qint16 width);
// Complement of the sum's low byte, all higher bits set, as a hexadecimal field.
QString CksHcz(QStringView data, qint16 width);
// The data read as hexadecimal text in little-endian 16-bit words, added with
// end-around carry, as a hexadecimal field; "FFFF" when a word is no number.
QString CksDas(QStringView data, qint16 width);
// XOR of all codes as a decimal field ("000" to "255" with width 3).
QString CksNcs(QStringView data, qint16 width);
// Codes minus 48 (blanks left out) plus 3, remainder by 100, as a decimal field.
QString CksEri(QStringView data, qint16 width);
// Low four bits of every code added, modulo 10, as a decimal field.
QString CksSae(QStringView data, qint16 width);
// Sum modulo 256 as two hexadecimal digits.
QString CksAsciiAdd(QStringView data);
// Complemented low byte of the sum as two characters 0x30 + nibble, high first.
QString CksDis(QStringView data);
// CRC-16/KERMIT as four hexadecimal digits, low byte first.
QString CksCrcT(QStringView data);
// CRC-16/KERMIT as two raw characters, low byte first.
QString CksCrcB(QStringView data);
// CRC-16/CCITT-FALSE as two raw characters, high byte first.
QString CksCrcCcitt(QStringView data);

} // namespace qor
