// Control-character coding and character references.
#include "xml/XmlTextCoding.h"

#include <cstdint>
#include <cstring>

namespace qor {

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
    char buffer[8];
    int n = 0;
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
            AppendCharReference(out, QChar::surrogateToUcs4(c, p[1].unicode()));
            ++p;
        } else if (QChar::isSurrogate(c)) {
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
    return buffer.constData();
}

QString FromUtf8(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

namespace {
// Names of up to MaxKeptNameSize bytes in a small table, two to a set
// chosen by a hash of the name; a new name takes the first place of its set
// and moves the one there to the second. Per thread, as documents are.
constexpr std::size_t MaxKeptNameSize = 48;
constexpr std::size_t KeptNameSets = 128;
struct KeptName
{
    unsigned char size = 0;
    char bytes[MaxKeptNameSize];
    QString text;
};
struct KeptNames
{
    KeptName entries[2 * KeptNameSets];
};
// The thread's table, reached through one plain thread-local pointer (no
// guard to pass on every call); made on first use, gone with the thread.
struct KeptNamesRef
{
    KeptNames *table = nullptr;
    bool gone = false;
};
thread_local KeptNamesRef keptNamesRef;
struct KeptNamesOwner
{
    ~KeptNamesOwner()
    {
        delete keptNamesRef.table;
        keptNamesRef.table = nullptr;
        keptNamesRef.gone = true;
    }
};

KeptNames *keptNames()
{
    KeptNamesRef &ref = keptNamesRef;
    if (ref.table || ref.gone)
        return ref.table;
    static thread_local KeptNamesOwner owner;
    ref.table = new KeptNames;
    return ref.table;
}
} // namespace

QString FromUtf8Name(const char *utf8)
{
    // One pass measures the name and hashes it (FNV-1a).
    std::uint32_t hash = 2166136261u;
    std::size_t size = 0;
    for (; utf8[size] != '\0'; ++size) {
        if (size == MaxKeptNameSize)
            return FromUtf8(utf8);
        hash = (hash ^ static_cast<unsigned char>(utf8[size])) * 16777619u;
    }
    KeptNames *table = size == 0 ? nullptr : keptNames();
    if (!table)
        return FromUtf8(std::string_view(utf8, size));
    KeptName *set = table->entries + 2 * ((hash ^ (hash >> 15)) % KeptNameSets);
    for (int i = 0; i < 2; ++i) {
        if (set[i].size == size && std::memcmp(set[i].bytes, utf8, size) == 0)
            return set[i].text;
    }
    set[1] = std::move(set[0]);
    set[0].text = FromUtf8(std::string_view(utf8, size));
    set[0].size = static_cast<unsigned char>(size);
    std::memcpy(set[0].bytes, utf8, size);
    return set[0].text;
}

QString FromCodedUtf8(std::string_view utf8)
{
    // U+F8E0..U+F8FF are EF A3 A0..EF A3 BF in UTF-8; without a lead byte EF
    // there is nothing to decode.
    const QString text = FromUtf8(utf8);
    if (std::memchr(utf8.data(), 0xEF, utf8.size()) == nullptr)
        return text;
    return DecodeCtrlChars(text);
}

char32_t NextCodePoint(std::string_view text, std::size_t &pos)
{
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
            ++pos;
            return 0xFFFD;
        }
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
    return true;
}

bool NameEquals(QStringView name, const char *utf8)
{
    const qsizetype n = name.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = name[i].unicode();
        if (c >= 0x80)
            return name.toUtf8() == QByteArrayView(utf8);
        if (utf8[i] != char(c) || utf8[i] == '\0')
            return false;
    }
    return utf8[n] == '\0';
}

} // namespace qor
