// The single-byte code pages that the program knows: for each, the character
// of every byte value and the byte of every character it holds. The tables
// are checked-in data compiled into the program, so the conversions are the
// same on every machine whatever the local converter libraries offer.
#pragma once

#include <QHash>
#include <QString>
#include <array>
#include <optional>

namespace qor {

class CodePageTable
{
public:
    // The table of a single-byte code page, or nullptr when the program has
    // none for that number (double-byte pages, UTF-8, unknown numbers).
    static const CodePageTable *find(qint32 codePage);
    // The numbers of every table, in ascending order.
    static QList<qint32> codePages();

    qint32 codePage() const { return m_codePage; }
    // The character of a byte; none for a byte that the page leaves undefined.
    std::optional<char16_t> toChar(quint8 byte) const;
    // The byte of a character; none when the page lacks the character.
    std::optional<quint8> toByte(char16_t c) const;
    // True when every byte value has a character.
    bool definesAllBytes() const;

private:
    static constexpr char16_t Undefined = 0xFFFF;
    qint32 m_codePage = 0;
    std::array<char16_t, 256> m_chars {};
    QHash<char16_t, quint8> m_bytes;

    friend class CodePageTableSet;
};

} // namespace qor
