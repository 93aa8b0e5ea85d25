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
    // The byte of a character, "?" (63) when the page lacks it: toByte with
    // the characters below 256 answered from a table, for loops over long
    // device strings.
    quint8 byteOrQuestionMark(char16_t c) const
    {
        if (c < m_lowBytes.size() && m_lowBytes[c] != NoByte)
            return quint8(m_lowBytes[c]);
        return toByte(c).value_or(quint8('?'));
    }

private:
    static constexpr char16_t Undefined = 0xFFFF;
    static constexpr quint16 NoByte = 0x100;
    qint32 m_codePage = 0;
    std::array<char16_t, 256> m_chars {};
    QHash<char16_t, quint8> m_bytes;
    // m_bytes of the characters 0 to 255, NoByte where the page lacks one.
    std::array<quint16, 256> m_lowBytes {};

    friend class CodePageTableSet;
};

} // namespace qor
