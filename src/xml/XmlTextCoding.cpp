// Control-character coding and character references.
#include "xml/XmlTextCoding.h"

#include <cstdint>
#include <cstring>

namespace qor {

// Converts XML text between QString and UTF-8, shifting control characters below 0x20 into a
// private range at CtrlCharBase on the way out and back again on the way in. Outgoing text is
// scanned first and takes the slower conversion only when a character needs it. Incoming short
// names and attribute values are looked up in two small per-thread tables, so that repeated texts
// share one QString. Those tables are made on first use, and once the thread has destroyed them
// the same calls convert directly. The remaining helpers read code points, write character
// references and compare names without building strings.
QString EncodeCtrlChars(const QString &text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *p = begin;
    while (p != end && p->unicode() >= 0x20)
        ++p;
    if (p == end)
        return text;
    QString coded = text;
    // Coding swaps one unit for one unit, so the length stays and the work can start at the first
    // hit. Tab and line ends are coded too: 0x0A becomes CtrlCharBase + 0x0A.
    for (qsizetype i = p - begin; i < coded.size(); ++i) {
        const char16_t c = coded.at(i).unicode();
        if (c < 0x20)
            coded[i] = QChar(char16_t(CtrlCharBase + c));
    }
    return coded;
}

static bool isCoded(char16_t c)
{
    return c >= CtrlCharBase && c <= CtrlCharBase + 0x1F;
}

QString DecodeCtrlChars(const QString &text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *p = begin;
    // Coded characters lie above 0xFF, so plain Latin text is passed with one comparison per
    // character; the range test starts only at the first character beyond it.
    while (p != end && p->unicode() <= 0xFF)
        ++p;
    if (p == end)
        return text;
    while (p != end && !isCoded(p->unicode()))
        ++p;
    if (p == end)
        return text;
    QString plain = text;
    for (qsizetype i = p - begin; i < plain.size(); ++i) {
        const char16_t c = plain.at(i).unicode();
        if (isCoded(c))
            plain[i] = QChar(char16_t(c - CtrlCharBase));
    }
    return plain;
}

void AppendCharReference(std::string &out, char32_t codePoint)
{
    static const char digits[] = "0123456789ABCDEF";
    // Eight places hold the hexadecimal digits of any 32-bit value.
    char buffer[8];
    int n = 0;
    // Digits come out lowest first and are written in reverse below: 0x20AC fills the buffer with
    // C, A, 0, 2 and gives "&#x20AC;". The test at the end lets 0 still produce one digit.
    do {
        buffer[n++] = digits[codePoint & 0xF];
        codePoint >>= 4;
    } while (codePoint != 0);
    out += "&#x";
    while (n > 0)
        out += buffer[--n];
    out += ';';
}

QString EscapeNonAscii(const QString &text)
{
    const QChar *begin = text.constData();
    const QChar *end = begin + text.size();
    const QChar *p = begin;
    while (p != end && p->unicode() <= 127)
        ++p;
    if (p == end)
        return text;
    std::string out;
    out.reserve(std::size_t(text.size()) + 16);
    for (const QChar *q = begin; q != p; ++q)
        out += char(q->unicode());
    for (; p != end; ++p) {
        const char16_t c = p->unicode();
        if (c <= 127) {
            out += char(c);
        } else if (QChar::isHighSurrogate(c) && p + 1 != end && QChar::isLowSurrogate(p[1].unicode())) {
            // A pair becomes one reference: D83D DE00 gives "&#x1F600;". The extra step past the
            // low half keeps it from being taken for a lone surrogate.
            AppendCharReference(out, QChar::surrogateToUcs4(c, p[1].unicode()));
            ++p;
        } else if (QChar::isSurrogate(c)) {
            // A lone surrogate is no character and may not be referenced in XML, so the
            // replacement character stands in for it.
            AppendCharReference(out, 0xFFFD);
        } else {
            AppendCharReference(out, c);
        }
    }
    return QString::fromLatin1(out.data(), qsizetype(out.size()));
}

QByteArray ToCodedUtf8(const QString &text)
{
    return EncodeCtrlChars(text).toUtf8();
}

const char *ToUtf8Into(QStringView text, bool coded, Utf8Buffer &buffer)
{
    const qsizetype size = text.size();
    buffer.resize(size + 1);
    char *out = buffer.data();
    const char16_t *in = text.utf16();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = in[i];
        // The loop assumes one byte per character. The first one that breaks this restarts the
        // whole text through the general conversion, which resizes the buffer. With coded set, a
        // NUL also goes that way, so the terminator is the only NUL in the result.
        if (c >= 0x80 || (coded && c < 0x20)) {
            const QByteArray bytes = coded ? ToCodedUtf8(text.toString()) : text.toUtf8();
            buffer.resize(bytes.size() + 1);
            std::memcpy(buffer.data(), bytes.constData(), std::size_t(bytes.size()));
            buffer[bytes.size()] = '\0';
            return buffer.constData();
        }
        out[i] = char(c);
    }
    out[size] = '\0';
    // The pointer leads into the caller's buffer and holds only until that buffer is changed or
    // destroyed.
    return buffer.constData();
}

QString FromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

namespace {
// Texts of up to MaxKeptSize bytes in a small table, two to a set chosen by
// a hash of the bytes; a new text takes the first place of its set and
// moves the one there to the second. Per thread, as documents are; one
// table for names, one for short attribute values (a record's flags,
// numbers and codes come again and again).
constexpr std::size_t MaxKeptSize = 48;
constexpr std::size_t MaxKeptValueSize = 16;
constexpr std::size_t KeptSets = 128;
struct KeptText
{
    // 0 marks an unused place, whose bytes are not initialised. Empty texts must therefore stay
    // out of the table, which both callers see to.
    unsigned char size = 0;
    char bytes[MaxKeptSize];
    QString text;
};
struct KeptTable
{
    KeptText entries[2 * KeptSets];
};
// The thread's tables, reached through one plain thread-local pointer (no
// guard to pass on every call); made on first use, gone with the thread.
struct KeptTablesRef
{
    KeptTable *names = nullptr;
    KeptTable *values = nullptr;
    bool gone = false;
};
thread_local KeptTablesRef keptTablesRef;
struct KeptTablesOwner
{
    ~KeptTablesOwner()
    {
        delete keptTablesRef.names;
        delete keptTablesRef.values;
        keptTablesRef = KeptTablesRef();
        keptTablesRef.gone = true;
    }
};

KeptTablesRef *keptTables()
{
    KeptTablesRef &ref = keptTablesRef;
    // After the owner's destructor has run, nullptr sends callers to the direct conversion instead
    // of making tables that nothing would delete.
    if (ref.names || ref.gone)
        return ref.gone ? nullptr : &ref;
    // Passing this line constructs the owner and so registers its destructor for the end of the
    // thread; without it the tables would leak.
    static thread_local KeptTablesOwner owner;
    ref.names = new KeptTable;
    ref.values = new KeptTable;
    return &ref;
}

// The length and the first and last eight bytes: texts that share both
// ends are told apart by the comparison.
std::uint32_t hashOf(const char *bytes, std::size_t size)
{
    std::uint64_t head = 0;
    std::uint64_t tail = 0;
    if (size >= 8) {
        std::memcpy(&head, bytes, 8);
        std::memcpy(&tail, bytes + size - 8, 8);
    } else {
        // Shorter texts fill only part of head; the rest stays zero, so equal bytes hash equally.
        std::memcpy(&head, bytes, size);
    }
    const std::uint64_t mixed = (head * 0x9E3779B97F4A7C15ull) ^ ((tail + size) * 0xC2B2AE3D27D4EB4Full);
    // The set is chosen by the low bits alone, and the low bits of a product depend only on low
    // input bits; folding the upper half in lets the later bytes count too.
    const std::uint32_t hash = std::uint32_t(mixed >> 32) ^ std::uint32_t(mixed);
    return hash ^ (hash >> 15);
}

// The kept text of those bytes, converted and kept when it is not there.
template <typename Convert>
QString keptText(KeptTable &table, const char *bytes, std::size_t size, Convert convert)
{
    // A hash of 300 gives set 44, which is entries 88 and 89.
    KeptText *set = table.entries + 2 * (hashOf(bytes, size) % KeptSets);
    for (int i = 0; i < 2; ++i) {
        if (set[i].size == size && std::memcmp(set[i].bytes, bytes, size) == 0)
            return set[i].text;
    }
    // The older text of the set is dropped here. A hit does not reorder the places, so age counts,
    // not use.
    set[1] = std::move(set[0]);
    set[0].text = convert(std::string_view(bytes, size));
    set[0].size = static_cast<unsigned char>(size);
    std::memcpy(set[0].bytes, bytes, size);
    return set[0].text;
}

QString fromCodedUtf8(std::string_view utf8)
{
    // U+F8E0..U+F8FF are EF A3 A0..EF A3 BF in UTF-8; without a lead byte EF
    // there is nothing to decode.
    const QString text = FromUtf8(utf8);
    if (std::memchr(utf8.data(), 0xEF, utf8.size()) == nullptr)
        return text;
    return DecodeCtrlChars(text);
}
} // namespace

QString FromUtf8Name(const char *utf8)
{
    const std::size_t size = std::strlen(utf8);
    KeptTablesRef *tables = size == 0 || size > MaxKeptSize ? nullptr : keptTables();
    if (!tables)
        return FromUtf8(std::string_view(utf8, size));
    return keptText(*tables->names, utf8, size, FromUtf8);
}

QString FromCodedUtf8(std::string_view utf8)
{
    KeptTablesRef *tables = utf8.empty() || utf8.size() > MaxKeptValueSize ? nullptr : keptTables();
    if (!tables)
        return fromCodedUtf8(utf8);
    // Names and values need separate tables: values have control characters decoded and names do
    // not, so the same bytes can stand for different texts.
    return keptText(*tables->values, utf8.data(), utf8.size(), fromCodedUtf8);
}

char32_t NextCodePoint(std::string_view text, std::size_t &pos)
{
    // The caller must keep pos below the size of the text; each call moves it forward by at least
    // one byte, so a loop over the text ends.
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    int length = 0;
    char32_t code = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        code = lead & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    if (pos + std::size_t(length) > text.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[pos + std::size_t(i)]);
        if ((next & 0xC0) != 0x80) {
            // Only the lead byte is skipped, so the byte that broke the sequence is read afresh:
            // C3 41 gives U+FFFD and then "A".
            ++pos;
            return 0xFFFD;
        }
        // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        code = (code << 6) | (next & 0x3F);
    }
    pos += std::size_t(length);
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0xFFFD;
    return code;
}

bool IsBlank(const char *utf8)
{
    for (; *utf8; ++utf8) {
        if (*utf8 != ' ' && *utf8 != '\t' && *utf8 != '\r' && *utf8 != '\n')
            return false;
    }
    // An empty text counts as blank.
    return true;
}

bool NameEquals(QStringView name, const char *utf8)
{
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        // From the first non-ASCII character on, units and bytes no longer match one to one, so
        // the whole name is converted and compared.
        if (c >= 0x80)
            return name.toUtf8() == QByteArrayView(utf8);
        // The test for NUL stops at the end of utf8 even when the name itself holds a NUL there,
        // so nothing behind the terminator is read.
        if (utf8[i] != char(c) || utf8[i] == '\0')
            return false;
    }
    // The name may be only a beginning of utf8: "item" must not equal "items".
    return utf8[n] == '\0';
}

} // namespace qor
