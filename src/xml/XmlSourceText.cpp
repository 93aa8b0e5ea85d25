// The source text of a document: a file's encoding and the cut check.
#include "xml/XmlSourceText.h"

#include "core/CodePageTable.h"
#include "core/DbcsCodec.h"
#include "core/RaisedError.h"

#include <QStringDecoder>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>

namespace qor {

namespace {

constexpr qint32 Utf8Page = 65001;
constexpr qint32 WidePage = -2; // UTF-16 or UTF-32: not readable from bytes that are not

// The names of encodings that are not one code-page number written out
// ("windows-1250", "iso-8859-2", "cp850", "ibm437" are read as such).
struct EncodingName
{
    const char *name;
    qint32 codePage;
};

constexpr EncodingName EncodingNames[] = {
    {"utf-8", Utf8Page},  {"utf8", Utf8Page},     {"us-ascii", 20127},     {"ascii", 20127},
    {"iso646-us", 20127}, {"latin1", 28591},      {"l1", 28591},           {"latin-1", 28591},
    {"latin9", 28605},    {"latin-9", 28605},     {"koi8-r", 20866},       {"koi8-u", 21866},
    {"shift_jis", 932},   {"sjis", 932},          {"windows-31j", 932},    {"gb2312", 936},
    {"gbk", 936},         {"euc-kr", 949},        {"ks_c_5601-1987", 949}, {"big5", 950},
    {"utf-16", WidePage}, {"utf-16le", WidePage}, {"utf-16be", WidePage},  {"ucs-2", WidePage},
    {"utf-32", WidePage}, {"utf-32le", WidePage}, {"utf-32be", WidePage},  {"iso-10646-ucs-2", WidePage},
};

// Name prefixes followed by a number, and what is added to that number.
struct EncodingPrefix
{
    const char *prefix;
    qint32 offset;
};

constexpr EncodingPrefix EncodingPrefixes[] = {
    {"iso-8859-", 28590}, {"iso8859-", 28590}, {"iso_8859-", 28590}, {"windows-", 0}, {"cp", 0}, {"ibm", 0},
};

bool isKnownPage(qint32 codePage)
{
    return codePage == Utf8Page || CodePageTable::find(codePage) || DbcsCodec::find(codePage);
}

// The code page of an encoding name (any case); nullopt when the program
// has none of that name.
std::optional<qint32> codePageOfName(const QByteArray &declared)
{
    const QByteArray name = declared.toLower();
    for (const EncodingName &entry : EncodingNames)
        if (name == entry.name)
            return entry.codePage;
    for (const EncodingPrefix &entry : EncodingPrefixes) {
        if (!name.startsWith(entry.prefix))
            continue;
        bool ok = false;
        const int number = name.mid(qsizetype(std::strlen(entry.prefix))).toInt(&ok);
        if (ok && number > 0 && number < 100000 && isKnownPage(entry.offset + number))
            return entry.offset + number;
    }
    return std::nullopt;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The value of the "encoding" pseudo-attribute of the XML declaration at
// the start of the bytes; nullopt without a declaration, without that
// pseudo-attribute, or where the declaration does not read (the parser then
// tells why).
std::optional<QByteArray> declaredEncoding(QByteArrayView bytes)
{
    if (!bytes.startsWith("<?xml") || bytes.size() < 6 || !isXmlSpace(bytes[5]))
        return std::nullopt;
    qsizetype pos = 5;
    const qsizetype size = bytes.size();
    const auto skipSpace = [&] {
        while (pos < size && isXmlSpace(bytes[pos]))
            ++pos;
    };
    for (;;) {
        skipSpace();
        const qsizetype nameFrom = pos;
        while (pos < size && (std::isalnum(static_cast<unsigned char>(bytes[pos])) || bytes[pos] == '-'))
            ++pos;
        const QByteArrayView name = bytes.sliced(nameFrom, pos - nameFrom);
        skipSpace();
        if (name.isEmpty() || pos >= size || bytes[pos] != '=')
            return std::nullopt;
        ++pos;
        skipSpace();
        if (pos >= size || (bytes[pos] != '"' && bytes[pos] != '\''))
            return std::nullopt;
        const qsizetype end = bytes.indexOf(bytes[pos], pos + 1);
        if (end < 0)
            return std::nullopt;
        if (name == "encoding")
            return bytes.sliced(pos + 1, end - pos - 1).toByteArray();
        pos = end + 1;
    }
}

int lineOf(QByteArrayView bytes, qsizetype offset)
{
    return 1 + int(std::count(bytes.begin(), bytes.begin() + offset, '\n'));
}

// The offset of the first byte that does not begin a well-formed UTF-8
// character (overlong forms, surrogates and code points beyond U+10FFFF
// included); -1 for none.
qsizetype invalidUtf8(QByteArrayView bytes)
{
    const qsizetype size = bytes.size();
    for (qsizetype i = 0; i < size;) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        char32_t code = 0, least = 0;
        if ((lead & 0xE0) == 0xC0)
            length = 2, code = lead & 0x1F, least = 0x80;
        else if ((lead & 0xF0) == 0xE0)
            length = 3, code = lead & 0x0F, least = 0x800;
        else if ((lead & 0xF8) == 0xF0)
            length = 4, code = lead & 0x07, least = 0x10000;
        else
            return i;
        if (i + length > size)
            return i;
        for (int k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return i;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return i;
        i += length;
    }
    return -1;
}

XmlFileText refused(const QString &reason, int line)
{
    return {QByteArray(), reason + QStringLiteral("\r\n"), line};
}

XmlFileText unsupported(const QString &encoding)
{
    return refused(QStringLiteral("The encoding %1 that the document declares is not supported.").arg(encoding), 1);
}

QString notInEncoding(const QString &encoding)
{
    return QStringLiteral("The file holds bytes that are no characters of its encoding %1.").arg(encoding);
}

XmlFileText fromWide(QByteArrayView bytes, QStringConverter::Encoding encoding, const char *name)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return refused(notInEncoding(QLatin1String(name)), 0);
    return {text.toUtf8(), QString(), 0};
}

XmlFileText fromCodePage(QByteArrayView bytes, qint32 codePage, const QString &name)
{
    if (codePage == Utf8Page) {
        if (const qsizetype bad = invalidUtf8(bytes); bad >= 0)
            return refused(notInEncoding(name), lineOf(bytes, bad));
        return {bytes.toByteArray(), QString(), 0};
    }
    if (const CodePageTable *table = CodePageTable::find(codePage)) {
        QString text(bytes.size(), Qt::Uninitialized);
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            const std::optional<char16_t> c = table->toChar(quint8(bytes[i]));
            if (!c)
                return refused(notInEncoding(name), lineOf(bytes, i));
            text[i] = QChar(*c);
        }
        return {text.toUtf8(), QString(), 0};
    }
    DbcsCodec *codec = DbcsCodec::find(codePage);
    if (!codec)
        return unsupported(name);
    try {
        return {codec->decode(bytes.toByteArray()).toUtf8(), QString(), 0};
    } catch (const RaisedError &) {
        return refused(notInEncoding(name), 0);
    }
}

// Whether a character reference starts at text[at] ("&") that names no
// character: the parser would end the value there (0) or write bytes that
// are no UTF-8 (a surrogate, a number beyond U+10FFFF). Text that is no
// reference is kept by the parser as it stands.
bool namesNoCharacter(std::string_view text, std::size_t at)
{
    std::size_t pos = at + 1;
    if (pos >= text.size() || text[pos] != '#')
        return false;
    ++pos;
    const bool hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
    if (hex)
        ++pos;
    const std::size_t digits = pos;
    quint64 value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        int digit = -1;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        if (digit < 0)
            break;
        value = std::min<quint64>(value * (hex ? 16 : 10) + quint64(digit), 0x110000);
    }
    if (pos == digits || pos >= text.size() || text[pos] != ';')
        return false;
    return value == 0 || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
}

// Past the end marker searched from from; the end of the text when it is
// missing (the parser reports the unfinished construct).
std::size_t past(std::string_view text, std::size_t from, std::string_view end)
{
    const std::size_t at = text.find(end, from);
    return at == std::string_view::npos ? text.size() : at + end.size();
}

// Past a markup declaration ("<!DOCTYPE ...>" with its internal subset),
// which the parser skips as a whole: nested declarations, comments,
// processing instructions and quoted literals as the parser reads them.
std::size_t pastDeclaration(std::string_view text, std::size_t from)
{
    int depth = 1;
    for (std::size_t pos = from; pos < text.size();) {
        const std::string_view rest = text.substr(pos);
        if (rest.starts_with("<!--")) {
            pos = past(text, pos + 4, "-->");
        } else if (rest.starts_with("<?")) {
            pos = past(text, pos + 2, "?>");
        } else if (rest[0] == '"' || rest[0] == '\'') {
            pos = past(text, pos + 1, rest.substr(0, 1));
        } else {
            if (rest[0] == '<')
                ++depth;
            else if (rest[0] == '>' && --depth == 0)
                return pos + 1;
            ++pos;
        }
    }
    return text.size();
}

} // namespace

XmlFileText ReadXmlFileText(const QByteArray &bytes)
{
    const QByteArrayView view(bytes);
    // A byte-order mark, or "<?" in a wide encoding, tells the encoding.
    struct Wide
    {
        const char *start;
        qsizetype size;
        qsizetype mark; // bytes of a byte-order mark
        QStringConverter::Encoding encoding;
        const char *name;
    };
    static const Wide wides[] = {
        {"\xFF\xFE\0\0", 4, 4, QStringConverter::Utf32LE, "UTF-32"},
        {"\0\0\xFE\xFF", 4, 4, QStringConverter::Utf32BE, "UTF-32"},
        {"\xFF\xFE", 2, 2, QStringConverter::Utf16LE, "UTF-16"},
        {"\xFE\xFF", 2, 2, QStringConverter::Utf16BE, "UTF-16"},
        {"<\0\0\0", 4, 0, QStringConverter::Utf32LE, "UTF-32"},
        {"\0\0\0<", 4, 0, QStringConverter::Utf32BE, "UTF-32"},
        {"<\0?\0", 4, 0, QStringConverter::Utf16LE, "UTF-16"},
        {"\0<\0?", 4, 0, QStringConverter::Utf16BE, "UTF-16"},
    };
    for (const Wide &wide : wides)
        if (view.startsWith(QByteArrayView(wide.start, wide.size)))
            return fromWide(view.sliced(wide.mark), wide.encoding, wide.name);
    if (view.startsWith("\xEF\xBB\xBF"))
        return fromCodePage(view.sliced(3), Utf8Page, QStringLiteral("UTF-8"));
    const std::optional<QByteArray> declared = declaredEncoding(view);
    if (!declared)
        return fromCodePage(view, Utf8Page, QStringLiteral("UTF-8"));
    const QString name = QString::fromLatin1(*declared);
    const std::optional<qint32> codePage = codePageOfName(*declared);
    if (!codePage)
        return unsupported(name);
    if (*codePage == WidePage)
        return refused(QStringLiteral("The document declares the encoding %1 but is not written in it.").arg(name), 1);
    return fromCodePage(view, *codePage, name);
}

std::ptrdiff_t CutOffset(const char *data, std::size_t size)
{
    if (const void *nul = std::memchr(data, 0, size))
        return static_cast<const char *>(nul) - data;
    const std::string_view text(data, size);
    std::size_t pos = 0;
    while (pos < size) {
        const std::size_t next = text.find_first_of("&<", pos);
        if (next == std::string_view::npos)
            break;
        if (text[next] == '&') {
            if (namesNoCharacter(text, next))
                return std::ptrdiff_t(next);
            pos = next + 1;
            continue;
        }
        const std::string_view rest = text.substr(next);
        const bool declaration
            = rest.starts_with("<?xml") && rest.size() > 5 && (isXmlSpace(rest[5]) || rest[5] == '?');
        if (rest.starts_with("<!--")) {
            pos = past(text, next + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            pos = past(text, next + 9, "]]>");
        } else if (rest.starts_with("<?") && !declaration) {
            pos = past(text, next + 2, "?>");
        } else if (rest.starts_with("<!")) {
            pos = pastDeclaration(text, next + 2);
        } else {
            // A tag (or the XML declaration, whose values the parser reads
            // as attribute values): up to its ">" outside quoted values.
            char quote = 0;
            for (pos = next + 1; pos < size; ++pos) {
                const char c = text[pos];
                if (c == '&' && namesNoCharacter(text, pos))
                    return std::ptrdiff_t(pos);
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    ++pos;
                    break;
                }
            }
        }
    }
    return -1;
}

} // namespace qor
