// The coding of text in documents: control characters in attribute values
// travel as characters of a private-use block, and a document handed on as
// one line of text carries every character above 127 as a reference. Every
// attribute read and write of every record passes here, so each routine
// returns its input untouched when there is nothing to change.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVarLengthArray>

#include <string>
#include <string_view>

namespace qor {

// First character of the block that stands for U+0000..U+001F.
constexpr char16_t CtrlCharBase = 0xF8E0;

// U+0000..U+001F become U+F8E0..U+F8FF; everything else stays.
QString EncodeCtrlChars(const QString &text);
// U+F8E0..U+F8FF become U+0000..U+001F; everything else stays.
QString DecodeCtrlChars(const QString &text);
// Every character above 127 becomes "&#x" + upper-case hex code point + ";".
// A character outside the basic plane is one reference of its code point; a
// lone surrogate, which no reference may name, becomes &#xFFFD;.
QString EscapeNonAscii(const QString &text);

// The same codings between the UTF-16 text of the program and the UTF-8
// that the document tree holds.
QByteArray ToCodedUtf8(const QString &text);      // EncodeCtrlChars, then UTF-8
QString FromCodedUtf8(std::string_view utf8);     // UTF-8, then DecodeCtrlChars
QString FromUtf8(std::string_view utf8);
// FromUtf8 for the names of elements and attributes: a record's few names
// are asked for again and again, so the text of a name seen lately is
// handed out again (shared) instead of being converted anew.
QString FromUtf8Name(const char *utf8);

// The UTF-8 of the text (control characters coded when coded is true, as
// ToCodedUtf8 codes them), ended by a NUL, in the caller's buffer: the short
// ASCII names and values of records are written byte by byte without a heap
// allocation. A NUL of the text stays in the buffer (size() - 1 bytes).
using Utf8Buffer = QVarLengthArray<char, 256>;
const char *ToUtf8Into(QStringView text, bool coded, Utf8Buffer &buffer);

// Appends "&#x<hex>;" for a code point.
void AppendCharReference(std::string &out, char32_t codePoint);
// Decodes one UTF-8 sequence at text[pos]; advances pos. Malformed bytes
// give U+FFFD and advance by one.
char32_t NextCodePoint(std::string_view text, std::size_t &pos);

// True when the text holds nothing but blanks, TABs, CRs and LFs.
bool IsBlank(const char *utf8);

// True when a UTF-16 name equals a UTF-8 name, without converting for ASCII.
bool NameEquals(QStringView name, const char *utf8);

} // namespace qor
