// The device-byte model, the lead-byte rule and the system's code pages.
#include "core/CodePage.h"

#include "core/CodePageTable.h"
#include "core/RecordFields.h"
#include "core/DbcsCodec.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/UserPrompt.h"
#include "core/Utf8Decoder.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "embedded/LocaleCodePages.h"
#include "embedded/Iso646Variants.h"

#include <QHash>
#include <QLocale>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstddef>
#include <optional>

namespace qor {

namespace {
// Converts text between UTF-16, device byte strings and code pages, and holds the system settings
// that give device bytes their meaning. Byte-level functions use the ANSI table cached in one
// shared state, which SystemCodePages::setCurrent replaces together with the page numbers.
// Encoding and decoding choose between UTF-8, a double-byte codec and a single-byte table; two
// thin wrappers do the same for device strings. ConvCharSet applies the character replacements,
// turns the program's own numbers into real pages, lets convert do the work and then shapes the
// result for display. Locale and ISO 646 rows come from embedded tables parsed on first use.
struct LocaleRow
{
    qint32 lcid = 0;
    QString name;
    qint32 ansiCodePage = 0;
    qint32 oemCodePage = 0;
};

// The rows of a checked-in table: blank-separated fields, "#" comment lines.
QList<QList<QByteArray>> tableRows(const char *data, std::size_t size, qsizetype fields)
{
    QList<QList<QByteArray>> rows;
    // fromRawData does not copy, so data must stay alive while the rows are read; the embedded
    // arrays do.
    for (const QByteArray &raw : QByteArray::fromRawData(data, qsizetype(size)).split('\n')) {
        // simplified() reduces runs of blanks to one, so that the split below yields no empty
        // fields from column alignment.
        const QByteArray line = raw.simplified();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        rows.append(line.split(' '));
        // The callers index the fields without a check of their own, so a row with another count
        // ends the program here.
        if (rows.last().size() != fields)
            qFatal("checked-in table out of shape: %s", line.constData());
    }
    return rows;
}

// The checked-in locale rows: identifier, POSIX name, ANSI and OEM code page.
const QList<LocaleRow> &localeRows()
{
    // Parsed once, at the first call; the list is const afterwards, so pointers to its rows stay
    // valid.
    static const QList<LocaleRow> rows = [] {
        QList<LocaleRow> list;
        for (const QList<QByteArray> &f : tableRows(data::LocaleCodePages, data::LocaleCodePagesSize, 4))
            list.append({f[0].toInt(), QString::fromLatin1(f[1]), f[2].toInt(), f[3].toInt()});
        return list;
    }();
    return rows;
}

// Gives the first row with the identifier, or null; the row belongs to the static list and must
// not be deleted.
const LocaleRow *findLocale(qint32 lcid)
{
    for (const LocaleRow &row : localeRows())
        if (row.lcid == lcid)
            return &row;
    return nullptr;
}

// The settings and the table of their ANSI page. The order of the members matters: the initializer
// of ansi reads pages, which must be constructed before it.
struct SystemState
{
    SystemCodePages pages;
    const CodePageTable *ansi = CodePageTable::find(pages.ansiCodePage);
};

// A local static, built at the first call, so that it does not depend on the order in which the
// statics of different source files are constructed.
SystemState &systemState()
{
    static SystemState state;
    return state;
}
} // namespace

// Starts from the defaults and overwrites them from the rows whose name equals the process's
// locale name; an unlisted name leaves the defaults as they are. The result is only returned:
// setCurrent must be called for it to take effect.
SystemCodePages SystemCodePages::fromSystem()
{
    SystemCodePages pages;
    const QString name = QLocale::system().name();
    for (const LocaleRow &row : localeRows()) {
        // The search goes on after a match, so with several rows of one name the last one decides.
        if (row.name != name)
            continue;
        pages.lcid = row.lcid;
        pages.oemCodePage = row.oemCodePage;
        const CodePageTable *ansi = CodePageTable::find(row.ansiCodePage);
        // Device strings need one character for each of the 256 bytes. A locale with a double-byte
        // ANSI page such as 932 therefore keeps 1252 here, although its identifier and OEM page
        // are taken.
        if (ansi && ansi->definesAllBytes())
            pages.ansiCodePage = row.ansiCodePage;
    }
    return pages;
}

// The reference is to the shared state itself: a later setCurrent changes what it shows.
const SystemCodePages &SystemCodePages::current()
{
    return systemState().pages;
}

void SystemCodePages::setCurrent(const SystemCodePages &pages)
{
    // Checked before anything is assigned, so a refused page leaves the former settings in force.
    // ByteOfChar and CharOfByte use the table pointer without a null test and rely on this check.
    const CodePageTable *ansi = CodePageTable::find(pages.ansiCodePage);
    if (!ansi || !ansi->definesAllBytes())
        throw RaisedError(Config_InvValue, QStringLiteral("CodePage/SetSystemCodePages/"),
                          QStringLiteral("The ANSI code page %1 is not a single-byte code page of the program")
                              .arg(pages.ansiCodePage));
    systemState().pages = pages;
    systemState().ansi = ansi;
}

qint32 GetAnsiCodePage()
{
    return SystemCodePages::current().ansiCodePage;
}

qint32 GetSystemLcid()
{
    return SystemCodePages::current().lcid;
}

// The lcid parameter is both input and output: -1 comes back as the system's locale identifier,
// also when the caller only wants the page.
qint32 GetLocaleCodePage(qint32 &lcid, bool oem)
{
    if (lcid == -1)
        lcid = GetSystemLcid();
    // The system's locale is answered from the current settings and not from its row, so pages set
    // with setCurrent win over the checked-in table.
    if (lcid == GetSystemLcid())
        return oem ? SystemCodePages::current().oemCodePage : GetAnsiCodePage();
    const LocaleRow *row = findLocale(lcid);
    if (!row)
        return -1;
    return oem ? row->oemCodePage : row->ansiCodePage;
}

bool IsDbcsCodePage(qint32 codePage)
{
    return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950;
}

// For 932 the bytes 160 to 223 are single characters, for the other pages they are lead bytes: 177
// gives false with 932 and true with 936. The rule looks at one byte only, so callers must step
// through a text from its start to tell lead bytes from trail bytes.
bool IsDbcsLeadByte(quint8 byte, qint32 codePage)
{
    return (byte >= 129 && byte <= 159) || byte >= 224 || (byte > 128 && codePage != 932);
}

bool IsDbcsLeadChar(QChar c, qint32 codePage)
{
    return IsDbcsLeadByte(ByteOfChar(c), codePage);
}

// The fallback to "?" loses information: a character that the page lacks cannot be told from a
// real question mark, and both give 63.
quint8 ByteOfChar(QChar c)
{
    const auto byte = systemState().ansi->toByte(c.unicode());
    return byte ? *byte : quint8('?');
}

QChar CharOfByte(quint8 byte)
{
    // The tables define every byte of the pages allowed as ANSI code page.
    return QChar(systemState().ansi->toChar(byte).value_or(char16_t(byte)));
}

// Writes one byte per UTF-16 unit, so the lengths agree; a surrogate pair becomes two "?".
QByteArray DeviceStringToBytes(const QString &deviceBytes)
{
    QByteArray bytes;
    bytes.reserve(deviceBytes.size());
    for (QChar c : deviceBytes)
        bytes.append(char(ByteOfChar(c)));
    return bytes;
}

// Undone by DeviceStringToBytes as long as the ANSI code page has not been changed in between.
QString BytesToDeviceString(const QByteArray &bytes)
{
    QString text;
    text.reserve(bytes.size());
    for (char b : bytes)
        text.append(CharOfByte(quint8(b)));
    return text;
}

// ---- Text and bytes in a code page ----

namespace {
constexpr qint32 Utf8CodePage = 65001;

// Maps the -1 of the interface to the current ANSI page; other numbers pass unchanged.
qint32 resolved(qint32 codePage)
{
    return codePage == -1 ? GetAnsiCodePage() : codePage;
}

// Never returns, which lets the callers use their table pointer right after the null test.
[[noreturn]] void unknownCodePage(qint32 codePage, const char *procedure)
{
    throw RaisedError(Config_InvValue, QStringLiteral("CodePage/") + QLatin1String(procedure) + u'/',
                      QStringLiteral("Unknown code page %1").arg(codePage));
}
} // namespace

// Tries UTF-8 first, then the double-byte codecs, then the single-byte tables. defaultChar has no
// effect for UTF-8.
QByteArray EncodeInCodePage(const QString &text, qint32 codePage, const QString &defaultChar)
{
    const qint32 cp = resolved(codePage);
    if (cp == Utf8CodePage)
        return text.toUtf8();
    if (DbcsCodec *codec = DbcsCodec::find(cp))
        return codec->encode(text, defaultChar);
    const CodePageTable *table = CodePageTable::find(cp);
    if (!table)
        unknownCodePage(codePage, "EncodeInCodePage");

    // Just the first UTF-16 unit of defaultChar counts, and it must exist in the target page
    // itself; otherwise "?" stands in.
    quint8 replacement = '?';
    if (!defaultChar.isEmpty())
        replacement = table->toByte(defaultChar[0].unicode()).value_or(quint8('?'));
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A character outside the basic plane is one character the page lacks.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // One replacement for the pair, and ++i skips its low half: "A" followed by an emoji
            // is three units but gives two bytes. A lone surrogate goes through the table lookup
            // below.
            bytes.append(char(replacement));
            ++i;
            continue;
        }
        bytes.append(char(table->toByte(c.unicode()).value_or(replacement)));
    }
    return bytes;
}

// Expects the complete bytes of a text, because nothing is carried over to another call. Text that
// arrives in pieces needs a Utf8Decoder kept by the caller, as in convert.
QString DecodeFromCodePage(const QByteArray &bytes, qint32 codePage)
{
    const qint32 cp = resolved(codePage);
    if (cp == Utf8CodePage) {
        Utf8Decoder decoder;
        QString text = decoder.decode(bytes);
        if (decoder.hasPending())
            throw RaisedError(Parse_InvAttrValue, QStringLiteral("CodePage/DecodeFromCodePage/"),
                              QStringLiteral("UTF-8 text ends inside a character"));
        return text;
    }
    if (DbcsCodec *codec = DbcsCodec::find(cp))
        return codec->decode(bytes);
    const CodePageTable *table = CodePageTable::find(cp);
    if (!table)
        unknownCodePage(codePage, "DecodeFromCodePage");
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto c = table->toChar(quint8(bytes[i]));
        // The first undefined byte ends the whole conversion; no partial text is returned.
        if (!c)
            throw RaisedError(Parse_InvAttrValue, QStringLiteral("CodePage/DecodeFromCodePage/"),
                              QStringLiteral("Byte %1 is not defined in code page %2")
                                  .arg(quint8(bytes[i]))
                                  .arg(cp));
        text.append(QChar(*c));
    }
    return text;
}

// Recovers the raw bytes through the ANSI page before decoding them. With 1252, the UTF-8 bytes C3
// A4 arrive as the two characters "Ã¤" and come out as "ä".
QString MultiByteToText(const QString &deviceBytes, qint32 codePage, qint32)
{
    return DecodeFromCodePage(DeviceStringToBytes(deviceBytes), codePage);
}

// The way back: with 1252, "ä" encoded as 65001 becomes the two characters "Ã¤", one per byte.
QString TextToMultiByte(const QString &text, qint32 codePage, const QString &defaultChar, qint32)
{
    return BytesToDeviceString(EncodeInCodePage(text, codePage, defaultChar));
}

// ---- ConvCharSet ----

namespace {
// The twelve places of ISO 646 that the national variants give other letters.
constexpr std::array<char16_t, 12> Iso646Places = {35, 36, 64, 91, 92, 93, 94, 96, 123, 124, 125, 126};

// The entry chars[i] is the letter that the variant puts in place of Iso646Places[i]; the two
// arrays must keep the same order.
struct Iso646Variant
{
    qint32 number = 0;
    QList<qint32> locales; // empty: every locale without a variant of its own
    std::array<char16_t, 12> chars {};
};

const QList<Iso646Variant> &iso646Variants()
{
    static const QList<Iso646Variant> variants = [] {
        QList<Iso646Variant> list;
        for (const QList<QByteArray> &f : tableRows(data::Iso646Variants, data::Iso646VariantsSize, 15)) {
            Iso646Variant v;
            v.number = f[0].toInt();
            // "*" leaves the locale list empty, so a search by locale does not find this variant.
            if (f[2] != "*")
                for (const QByteArray &lcid : f[2].split(','))
                    v.locales.append(lcid.toInt());
            // The characters are decimal codes in fields 3 to 14, in the order of Iso646Places.
            for (int i = 0; i < 12; ++i)
                v.chars[i] = char16_t(f[3 + i].toUShort());
            list.append(v);
        }
        return list;
    }();
    return variants;
}

// Finds the row by position, not by its number field: 49990 gives index 4. The checked-in rows
// must therefore be in ascending order from CP_Iso646First without gaps, and the number must have
// passed isIso646.
const Iso646Variant &iso646Variant(qint32 number)
{
    return iso646Variants()[number - CP_Iso646First];
}

bool isIso646(qint32 number)
{
    return number >= CP_Iso646First && number <= CP_Iso646Last;
}

// The page in which a variant's text is encoded and decoded; the national letters are exchanged
// outside that step.
constexpr qint32 UsAscii = 20127;

// The rich-text numbers of the characters U+F8E0 to U+F8FF, which stand for
// the control characters in attribute values.
constexpr std::array<qint32, 32> RtfControlGlyphs = {
    160,  9786, 9787, 9829, 9830, 9827, 9824, 9679, 9688, 9675, 9689, 9794, 9792, 9834, 9835, 9788,
    9658, 9668, 8597, 8252, 182,  167,  9644, 8616, 8593, 8595, 8594, 8592, 8735, 8596, 9650, 9660};

// An item of the replacement definition: a number is the character of that
// value, anything else the text itself.
QString replacementItem(const QString &item)
{
    const auto number = RegionalSettings::current().readNumber(item);
    if (!number)
        return item;
    // A number without a 16-bit value falls back to being literal text.
    const std::optional<quint16> value = RoundToInteger<quint16>(*number);
    if (!value)
        return item;
    // Values up to 255 are bytes of the ANSI page, larger ones UTF-16 codes: with 1252, both 128
    // and 8364 give the euro sign.
    return *value <= 255 ? QString(CharOfByte(quint8(*value))) : QString(QChar(char16_t(*value)));
}

// A conversion that the program does not make directly: the message (not for
// an empty text of a double-byte conversion) and the failure flag.
void refuse(const QString &from, const QString &into, bool *ok, bool show = true)
{
    if (show)
        UserPrompt::current().messageBox(QStringLiteral("Error in ConvCharSet: conversion of %1 codepage in %2 "
                                                        "not allowed (please convert via UNI_CODE)")
                                             .arg(from, into),
                                         16, QStringLiteral("Qor5"));
    // Without ok, the caller gets no sign of the refusal in the result.
    if (ok)
        *ok = false;
}

// Builds the name from the number, so 49990 reads "CP_49990" in the message.
QString cpName(qint32 number)
{
    return QStringLiteral("CP_") + QString::number(number);
}

// Backslash and braces are syntax in rich text and get a backslash in front: "{a}" becomes
// "\{a\}".
QString rtfEscapes(const QString &text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\' || c == u'{' || c == u'}')
            escaped.append(u'\\');
        escaped.append(c);
    }
    return escaped;
}

// A character reference "&#nnn;" or "&#xhh;" at the position whose ";" lies
// within the eight characters from "&": its length and character code.
std::optional<std::pair<qsizetype, char32_t>> characterReference(const QString &text, qsizetype at)
{
    if (!QStringView(text).sliced(at).startsWith(u"&#"))
        return std::nullopt;
    const qsizetype end = text.indexOf(u';', at + 2);
    // The ";" may be at most seven places after "&", so "&#65535;" is accepted and "&#x10FFFF;"
    // stays ordinary text.
    if (end < 0 || end - at >= 8)
        return std::nullopt;
    QStringView digits = QStringView(text).sliced(at + 2, end - at - 2);
    int base = 10;
    if (!digits.isEmpty() && (digits[0] == u'x' || digits[0] == u'X')) {
        base = 16;
        digits = digits.sliced(1);
    }
    if (digits.isEmpty())
        return std::nullopt;
    for (QChar d : digits)
        if (base == 10 ? !d.isDigit() || d.unicode() > u'9' : !isxdigit(d.toLatin1()) || d.unicode() > 127)
            return std::nullopt;
    bool converted = false;
    const uint code = digits.toUInt(&converted, base);
    // Surrogate codes are not characters by themselves, so a reference to one is left as text.
    if (!converted || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return std::nullopt;
    return std::make_pair(end - at + 1, char32_t(code));
}

// The program's text for a rich-text window: references resolved, every
// character that the ANSI code page lacks as "\u<signed 16-bit>?".
QString rtfText(const QString &text)
{
    const QString escaped = rtfEscapes(text);
    const CodePageTable *ansi = CodePageTable::find(GetAnsiCodePage());
    QString out;
    const auto put = [&](char16_t unit) {
        if (unit >= 0xF8E0 && unit <= 0xF8FF)
            out += QStringLiteral("\\u%1?").arg(RtfControlGlyphs[unit - 0xF8E0]);
        else if (!ansi->toByte(unit))
            out += QStringLiteral("\\u%1?").arg(qint16(unit));
        else
            out.append(QChar(unit));
    };
    for (qsizetype i = 0; i < escaped.size();) {
        if (const auto ref = characterReference(escaped, i)) {
            for (QChar unit : QString::fromUcs4(&ref->second, 1))
                put(unit.unicode());
            i += ref->first;
        } else {
            put(escaped[i].unicode());
            ++i;
        }
    }
    return out;
}

// The fixed 0 makes two hexadecimal digits only for byte values below 16, which isTaggedControl
// ensures: a tab gives "[09]", a carriage return "[0D]".
QString tagged(QChar c)
{
    return QStringLiteral("[0%1]").arg(QString::number(ByteOfChar(c), 16).toUpper());
}

// Covers the byte 0 and 7 to 13; the other control bytes pass to the display untagged.
bool isTaggedControl(QChar c)
{
    const quint8 b = ByteOfChar(c);
    return b == 0 || (b >= 7 && b <= 13);
}

// Line breaks are tagged as well: CR LF shows as "[0D][0A]". The brackets of the tags need no
// escape in rich text.
QString ansiTags(const QString &text)
{
    QString out;
    for (QChar c : rtfEscapes(text))
        out += isTaggedControl(c) ? tagged(c) : QString(c);
    return out;
}

// Keeps CR LF pairs and the tabs right after them, which indent the next line; a tab elsewhere, or
// a CR or LF alone, becomes a tag. "a", tab, "b", CR LF, tab, "c" shows "a[09]b", then the break
// and tab, then "c".
QString plainTags(const QString &text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            out += QStringLiteral("\r\n");
            ++i;
            while (i + 1 < text.size() && text[i + 1] == u'\t')
                out.append(text[++i]);
            continue;
        }
        out += isTaggedControl(text[i]) ? tagged(text[i]) : QString(text[i]);
    }
    return out;
}

// Into a national variant: its letters move to their ASCII places; the ASCII
// characters that the variant puts other letters in place of are lacking.
QString toIso646Places(const QString &text, const Iso646Variant &variant, const QString &placeholder)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        // This search must come first: a variant may keep an ASCII character in its own place, and
        // that character would otherwise be taken as lacking. If chars[3] is "Ä", then "Ä" becomes
        // "[", while a "[" the variant does not hold becomes the placeholder.
        const auto held = std::find(variant.chars.cbegin(), variant.chars.cend(), c.unicode());
        if (held != variant.chars.cend()) {
            out.append(QChar(Iso646Places[held - variant.chars.cbegin()]));
            continue;
        }
        const auto place = std::find(Iso646Places.cbegin(), Iso646Places.cend(), c.unicode());
        out += place != Iso646Places.cend() ? placeholder : QString(c);
    }
    return out;
}

// The reverse exchange, done on decoded text: with "Ä" in chars[3], each "[" becomes "Ä". The
// length does not change.
QString fromIso646Places(const QString &text, const Iso646Variant &variant)
{
    QString out = text;
    for (QChar &c : out) {
        const auto place = std::find(Iso646Places.cbegin(), Iso646Places.cend(), c.unicode());
        if (place != Iso646Places.cend())
            c = QChar(variant.chars[place - Iso646Places.cbegin()]);
    }
    return out;
}

// Takes each side twice: source and target as the caller gave them, to decide and name refusals,
// and sourceCp and targetCp as the real pages to work with. A page of -1 means the program's own
// text. ConvCharSet has already sorted out the cases that need no conversion.
QString convert(const QString &text, qint32 source, qint32 sourceCp, qint32 target, qint32 targetCp,
                const QString &placeholder, Utf8Decoder *utf8, bool *ok)
{
    if (IsDbcsCodePage(sourceCp)) {
        if (target != -1) {
            refuse(QStringLiteral("DBCS"), cpName(target), ok, !text.isEmpty());
            return text;
        }
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            // A lead byte takes the next unit along, so a trail byte is not judged as a lead byte
            // itself. For 932 the bytes 65, 130, 160 are decoded as 65 alone and then 130 with
            // 160. A lead byte at the very end is passed on alone.
            const qsizetype n = IsDbcsLeadChar(text[i], sourceCp) && i + 1 < text.size() ? 2 : 1;
            out += MultiByteToText(text.mid(i, n), sourceCp);
            i += n - 1;
        }
        return out;
    }
    if (IsDbcsCodePage(targetCp)) {
        if (source != -1) {
            refuse(cpName(source), QStringLiteral("DBCS"), ok, !text.isEmpty());
            return text;
        }
        return TextToMultiByte(text, targetCp, placeholder);
    }
    if (sourceCp == -1)
        return TextToMultiByte(text, targetCp, placeholder);
    if (targetCp == -1 && sourceCp == 65001) {
        // The caller's decoder keeps an unfinished last character for the next call; the branch
        // below throws for it instead.
        if (utf8)
            return utf8->decode(DeviceStringToBytes(text));
        return MultiByteToText(text, 65001);
    }
    if (targetCp == -1)
        return MultiByteToText(text, sourceCp);
    // Neither side is the program's text, so the conversion goes through UTF-16; the placeholder
    // fills in for characters that only the target lacks.
    return TextToMultiByte(MultiByteToText(text, sourceCp), targetCp, placeholder);
}
} // namespace

// "63|GE_UML|32|46" gives "?" as placeholder, turns the umlaut replacement on, and sets a blank
// for the low control bytes and "." for the others. The second item must match exactly.
CharReplacement CharReplacement::parse(const QString &definition)
{
    CharReplacement r;
    r.placeholder = replacementItem(GetListItem(definition, 0, QStringLiteral("|")));
    r.germanUmlauts = GetListItem(definition, 1, QStringLiteral("|")) == QStringLiteral("GE_UML");
    r.lowControl = replacementItem(GetListItem(definition, 2, QStringLiteral("|")));
    r.control = replacementItem(GetListItem(definition, 3, QStringLiteral("|")));
    return r;
}

QString ConvCharSet(const QString &text, qint32 source, qint32 target, const CharReplacement &replacement,
                    Utf8Decoder *utf8, bool *ok)
{
    if (ok)
        *ok = true;
    QString work = text;
    // The replacements come before the conversion, and also apply when no conversion is needed or
    // it is refused.
    if (replacement.germanUmlauts)
        work = ReplaceUmlauts(work);
    if (!replacement.lowControl.isEmpty())
        work = ReplaceCharRange(work, replacement.lowControl, 0, 8);
    // Byte 8 lies in both ranges, and the low range goes first. A low replacement that is itself a
    // byte from 8 to 31 is replaced again here. Tabs and line breaks fall into this range too.
    if (!replacement.control.isEmpty())
        work = ReplaceCharRange(work, replacement.control, 8, 31);

    // GetLocaleCodePage writes the system's locale into this variable, hence the new -1 before the
    // later call.
    qint32 lcid = -1;
    qint32 targetCp = target;
    if (target == CP_RtfText || target == CP_RtfText2)
        targetCp = -1;
    else if (target == CP_RtfAnsiTags || target == CP_PlainAnsiTags || target == CP_LocaleAnsi)
        targetCp = GetLocaleCodePage(lcid, false);
    else if (target == CP_RtfOem)
        targetCp = GetLocaleCodePage(lcid, true);
    else if (isIso646(target)) {
        // A national variant converts only from the program's text, so any source page is refused
        // before work starts.
        if (source != -1) {
            refuse(cpName(source), QStringLiteral("ISO_646"), ok);
            return work;
        }
        targetCp = UsAscii;
    }

    qint32 sourceCp = source;
    if (isIso646(source)) {
        if (target != -1) {
            refuse(QStringLiteral("ISO_646"), cpName(target), ok);
            return work;
        }
        sourceCp = UsAscii;
    } else if (source == CP_LocaleAnsi) {
        lcid = -1;
        sourceCp = GetLocaleCodePage(lcid, false);
    }

    const qint32 ansi = GetAnsiCodePage();
    // A device string of the ANSI page is already the program's text, so these pairs skip convert.
    // Characters that the ANSI page lacks then stay as they are instead of becoming the
    // placeholder.
    const bool unchanged = (sourceCp == ansi && target == -1) || (targetCp == ansi && source == -1)
                           || (source == -1 && targetCp == -1);
    QString result = work;
    if (!unchanged) {
        try {
            // The letters must move to ASCII places before encoding, as US-ASCII lacks them. The
            // placeholder is put in as text here, so it needs its own "?" default and is cut to
            // one unit.
            const QString in = isIso646(target) ? toIso646Places(work, iso646Variant(target),
                                                                 replacement.placeholder.isEmpty()
                                                                     ? QStringLiteral("?")
                                                                     : replacement.placeholder.left(1))
                                                : work;
            result = convert(in, source, sourceCp, target, targetCp, replacement.placeholder, utf8, ok);
            // Only after decoding, since the national letters do not exist in US-ASCII.
            if (isIso646(source))
                result = fromIso646Places(result, iso646Variant(source));
        } catch (RaisedError &e) {
            // Caught by reference, so the bare throw passes on the same error with the added
            // source.
            e.prependSource(QStringLiteral("CodePage/ConvCharSet/"));
            throw;
        }
        if (ok && !*ok)
            return result;
    }

    // Display targets get their escapes or tags last, on converted text; had they been added
    // earlier, the conversion would treat them as content.
    switch (target) {
    case CP_RtfText:
    case CP_RtfText2:
        return rtfText(result);
    case CP_RtfAnsiTags:
        return ansiTags(result);
    case CP_PlainAnsiTags:
        return plainTags(result);
    case CP_RtfOem:
        return rtfEscapes(result);
    default:
        return result;
    }
}

QString GetCodePageList(qint32 kind, bool withDefault)
{
    if (kind == 0) {
        const qint32 lcid = GetSystemLcid();
        // The first variant that names the locale wins; one without locales is offered only
        // through the default below.
        for (const Iso646Variant &v : iso646Variants())
            if (v.locales.contains(lcid))
                return QString::number(v.number);
        return withDefault ? QStringLiteral("49999|49996") : QString();
    }
    if (kind == 1) {
        // The key is the current ANSI page, so after setCurrent with 1250 the answer is "28592".
        static const QHash<qint32, QString> iso8859 = {
            {1250, QStringLiteral("28592")}, {1251, QStringLiteral("28595")},
            {1253, QStringLiteral("28597")}, {1254, QStringLiteral("28599")},
            {1255, QStringLiteral("28598")}, {1256, QStringLiteral("28596")},
            {1257, QStringLiteral("28594|28603")}, {1258, QStringLiteral("28603")},
            {1252, QStringLiteral("28591|28605")},
        };
        const auto it = iso8859.constFind(GetAnsiCodePage());
        if (it != iso8859.cend())
            return it.value();
        return withDefault ? QStringLiteral("28591|28605") : QString();
    }
    return withDefault ? QStringLiteral("20127") : QString();
}

// Works on characters, not bytes, and ignores the case of the neighbours: "ÄRGER" becomes
// "AeRGER". The inserted letters are plain ASCII, so no later pair changes them again.
QString ReplaceUmlauts(const QString &text)
{
    static const std::pair<char16_t, const char16_t *> pairs[] = {
        {u'\u00E4', u"ae"}, {u'\u00C4', u"Ae"}, {u'\u00F6', u"oe"}, {u'\u00D6', u"Oe"},
        {u'\u00FC', u"ue"}, {u'\u00DC', u"Ue"}, {u'\u00DF', u"ss"},
    };
    QString out = text;
    for (const auto &[letter, letters] : pairs)
        out.replace(QChar(letter), QString::fromUtf16(letters));
    return out;
}

// Both ends are included, and an empty replacement deletes the characters. Because ByteOfChar
// gives 63 for a character that the page lacks, a range containing 63 catches those as well.
QString ReplaceCharRange(const QString &text, const QString &replacement, qint16 first, qint16 last)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        const quint8 b = ByteOfChar(c);
        if (b >= first && b <= last)
            out += replacement;
        else
            out.append(c);
    }
    return out;
}

} // namespace qor
