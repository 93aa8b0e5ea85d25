// Reads the checked-in single-byte tables once, on first use.
#include "core/CodePageTable.h"
#include "embedded/SingleByteCodePages.h"

#include <QMap>

#include <algorithm>
#include <cstddef>

namespace qor {

// All tables, parsed from the embedded text: "codepage <n>" followed by 256
// four-digit hexadecimal codes ("----" for an undefined byte); "#" starts a
// comment line.
class CodePageTableSet
{
public:
    // Fills one table per "codepage" line, then derives the quick lookup for low character codes.
    CodePageTableSet()
    {
        const QByteArray text = QByteArray::fromRawData(data::SingleByteCodePages,
                                                        qsizetype(data::SingleByteCodePagesSize));
        // Points into the map; later insertions do not move the entries of a QMap that is not
        // shared.
        CodePageTable *table = nullptr;
        int next = 0;
        for (const QByteArray &rawLine : text.split('\n')) {
            const QByteArray line = rawLine.trimmed();
            if (line.isEmpty() || line.startsWith('#'))
                continue;
            if (line.startsWith("codepage ")) {
                const qint32 number = line.mid(9).toInt();
                table = &tables[number];
                table->m_codePage = number;
                next = 0;
                continue;
            }
            for (const QByteArray &field : line.simplified().split(' ')) {
                // Stops data before the first "codepage" line and a 257th field, which would be
                // written past the 256 places.
                if (!table || next > 255)
                    qFatal("code-page table data out of shape");
                bool ok = false;
                const char16_t c = field == "----" ? CodePageTable::Undefined
                                                   : char16_t(field.toUShort(&ok, 16));
                table->m_chars[next] = c;
                // When two bytes have the same character, the lower byte is kept for encoding,
                // while both still decode.
                if (c != CodePageTable::Undefined && !table->m_bytes.contains(c))
                    table->m_bytes.insert(c, quint8(next));
                ++next;
            }
        }
        for (CodePageTable &each : tables) {
            // A separate pass, because m_bytes must be complete first; NoByte marks the codes that
            // the page lacks.
            for (quint16 c = 0; c < each.m_lowBytes.size(); ++c) {
                const auto byte = each.m_bytes.constFind(char16_t(c));
                each.m_lowBytes[c] = byte == each.m_bytes.cend() ? CodePageTable::NoByte : quint16(byte.value());
            }
        }
    }

    // CodePageTable::find hands out pointers to these entries, so the map must not change after
    // construction.
    QMap<qint32, CodePageTable> tables;
};

namespace {
const CodePageTableSet &tableSet()
{
    // Built at the first lookup, whichever source file asks first.
    static const CodePageTableSet set;
    return set;
}
} // namespace

// Null for a number without a table; otherwise the pointer stays valid until the statics are
// destroyed.
const CodePageTable *CodePageTable::find(qint32 codePage)
{
    const auto &tables = tableSet().tables;
    const auto it = tables.constFind(codePage);
    return it == tables.cend() ? nullptr : &it.value();
}

QList<qint32> CodePageTable::codePages()
{
    return tableSet().tables.keys();
}

std::optional<char16_t> CodePageTable::toChar(quint8 byte) const
{
    const char16_t c = m_chars[byte];
    if (c == Undefined)
        return std::nullopt;
    return c;
}

// The condition for an ANSI page: a single undefined byte is enough for false.
bool CodePageTable::definesAllBytes() const
{
    return std::find(m_chars.cbegin(), m_chars.cend(), Undefined) == m_chars.cend();
}

// No value means that the page lacks the character; the replacement is the caller's choice.
std::optional<quint8> CodePageTable::toByte(char16_t c) const
{
    const auto it = m_bytes.constFind(c);
    if (it == m_bytes.cend())
        return std::nullopt;
    return it.value();
}

} // namespace qor
