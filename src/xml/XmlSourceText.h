// The source text of a document as the parser is given it, whichever road
// it came by: a file's bytes decoded from the encoding that the file itself
// states into UTF-8, and the look for the characters at which the parser
// would cut a text short without a word. A text and a file of the same
// document pass the same look.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstddef>

namespace qor {

// A file's document in UTF-8, or why its bytes cannot be read.
struct XmlFileText
{
    QByteArray utf8; // without a byte-order mark
    QString error;   // empty when the bytes were read
    int line = 0;    // the line of the failure
};

// Reads the bytes of a document file. The encoding is that of a byte-order
// mark (UTF-8, UTF-16, UTF-32) or the pattern of "<?" in UTF-16 and UTF-32;
// otherwise the one that the "encoding" pseudo-attribute of the XML
// declaration names, and UTF-8 for a file without one. An encoding that the
// program does not know, and bytes that are no characters of the file's
// encoding, are refused.
XmlFileText ReadXmlFileText(const QByteArray &bytes);

// The offset in a UTF-8 text of a NUL, or of a character reference to no
// character (0, a surrogate, beyond U+10FFFF) in character data or an
// attribute value, where the parser would keep only what came before; -1
// for none. Comments, CDATA sections, processing instructions and the
// document type declaration take such text literally and are not looked in.
std::ptrdiff_t CutOffset(const char *data, std::size_t size);

} // namespace qor
