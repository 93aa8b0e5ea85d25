// Conversions between texts, byte arrays, hexadecimal text and Base64 text,
// as the crypt methods and the key exchange need them, with the program's
// two Base64 alphabets: the standard one (0) and the program's own order (1),
// which every peer that exchanges "Base64_1" values must share.
#pragma once

#include <QByteArray>
#include <QString>

namespace qor {

// The alphabets by number; "=" pads in both.
inline constexpr char Base64Alphabet0[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr char Base64Alphabet1[] = "zyxwvutsrqponmlkjihgfedcba9876543210ZYXWVUTSRQPONMLKJIHGFEDCBA/+";

// Pairs of hexadecimal digits to bytes: half as many bytes as characters,
// rounded half to even; a pair is read up to its first non-hexadecimal
// character (0 when it starts with one); an odd last character is ignored.
// Throws RaisedError for a text of fewer than 2 or more than 65534 characters.
QByteArray HexToBytes(const QString &hex);
// Two upper-case digits a byte. Throws RaisedError for an empty array.
QString BytesToHex(const QByteArray &bytes);

// A code page is given as decimal text; the empty text is the system's ANSI
// code page. Unknown code pages and undecodable bytes throw RaisedError.
QByteArray TextToBytes(const QString &text, const QString &codePage);
QString BytesToText(const QByteArray &bytes, const QString &codePage);
QString TextToHex(const QString &text, const QString &codePage);

// Standard Base64. Decoding ignores blanks and line breaks, accepts a text
// without its padding, and throws RaisedError (Parse_InvAttrValue) for
// anything else that is not Base64.
QByteArray Base64ToBytes(const QString &base64);
QString BytesToBase64(const QByteArray &bytes);
QString TextToBase64(const QString &text, const QString &codePage);
QString Base64ToText(const QString &base64, const QString &codePage);

// The program's own Base64 coder of texts in the ANSI code page; alphabet 1
// selects the own order, any other number the standard alphabet. Encoding
// throws RaisedError (System_Overflow) for a text above 32767 characters.
// Decoding never fails: characters outside the alphabet count as 0, a short
// last group is completed, and every character of code 0 is dropped.
QString EncodeBase64Text(const QString &text, qint32 alphabet);
QString DecodeBase64Text(const QString &base64, qint32 alphabet);

// The text up to its first character of code 0.
QString CutAtNul(const QString &text);

} // namespace qor
