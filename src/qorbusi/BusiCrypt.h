// The crypt routines that only the workstation library has; everything else
// (tags, enciphering, deciphering, key import) is the program's own
// (core/CryptMethods.h), so both ends read and write the same tags.
#pragma once

#include <QString>

namespace qor::busi {

// The payload of a tagged value, decoded by its transfer form; form and
// crypt kind come back. An untagged value has kind 0.
QString SplitCryptValue(const QString &value, qint32 &form, qint32 &kind);
// The digest of the text's UTF-8 bytes by method (1 MD5, 2 SHA-1,
// 3 SHA-256, 4 SHA-512; any other gives the empty text), in form 0 as
// text, 1 as upper-case hex, else as Base64.
QString HashText(const QString &text, qint32 form, qint32 method);
// The bytes of a hexadecimal text as text of the code page.
QString HexToText(const QString &hex, const QString &codePage);

} // namespace qor::busi
