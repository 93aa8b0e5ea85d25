// Card-field masking of action texts, read tag by tag. The text is read in
// place: most texts on the road are not card actions, and they cost one
// reading of their first tag and no copy.
#include "monitor/ActionTextMasking.h"

#include "monitor/Masking.h"

#include <QList>
#include <QVarLengthArray>
#include <algorithm>
#include <utility>

namespace qor {

namespace {

struct CardFieldRow
{
    QLatin1StringView name;
    qint32 maskType;
};

// The card fields in the order in which they are treated.
constexpr CardFieldRow kCardFields[] = {
    {QLatin1StringView("AvsInfo"), FieldMaskDigits},         {QLatin1StringView("ClearText"), FieldMaskDigitRuns},
    {QLatin1StringView("CreditcardNum"), FieldMaskKeepLast}, {QLatin1StringView("Cryptogram"), FieldMaskKeepLast},
    {QLatin1StringView("CvvNum"), FieldMaskWhole},           {QLatin1StringView("ExpyDate"), FieldMaskDate},
    {QLatin1StringView("Track1"), FieldMaskMiddle},          {QLatin1StringView("Track2"), FieldMaskTrackData},
    {QLatin1StringView("Track3"), FieldMaskListItems},
};

// A value that carries a crypt tag: "MorCrypt", two letters, "|".
bool carriesCryptTag(const QString &value)
{
    return value.size() >= 11 && value.startsWith(QLatin1String("MorCrypt")) && value.at(10) == QLatin1Char('|');
}

struct Attribute
{
    QStringView name;
    qsizetype valueStart = 0; // position of the raw value, after its quote
    qsizetype valueLength = 0;
    QChar quote;
};

// A start tag as views into the text; its attributes stay on the stack for
// all but unusually long tags.
struct StartTag
{
    QStringView name;
    QVarLengthArray<Attribute, 16> attributes;
};

enum class TagResult { Found, EndOfText, Malformed };

bool isXmlBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool endsName(QChar c)
{
    // Letters and most name characters lie above '>': one comparison for them.
    return c.unicode() <= u'>'
           && (isXmlBlank(c) || c == QLatin1Char('=') || c == QLatin1Char('/') || c == QLatin1Char('>'));
}

// Whether the text holds `word` at `pos`; compared character by character,
// as the words are short.
bool holdsAt(QStringView text, qsizetype pos, QLatin1StringView word)
{
    if (text.size() - pos < word.size())
        return false;
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (text[pos + i] != QLatin1Char(word[i]))
            return false;
    }
    return true;
}

// Equality with a short Latin-1 name, its length compared first.
bool isName(QStringView name, QLatin1StringView wanted)
{
    return name.size() == wanted.size() && holdsAt(name, 0, wanted);
}

// Reads the element start tags of an XML text one after another; end tags,
// declarations, comments, CDATA sections and character data are passed over.
// Nothing is copied: names are views into the text.
class StartTagReader
{
public:
    explicit StartTagReader(const QString &text) : m_text(text) {}

    TagResult next(StartTag &tag)
    {
        for (;;) {
            const qsizetype open = m_text.indexOf(QLatin1Char('<'), m_pos);
            if (open < 0)
                return TagResult::EndOfText;
            m_pos = open + 1;
            const char16_t first = m_pos < m_text.size() ? m_text[m_pos].unicode() : u'\0';
            QLatin1StringView skipEnd;
            if (first == u'?')
                skipEnd = QLatin1StringView("?>");
            else if (first == u'!' && holdsAt(m_text, m_pos, QLatin1StringView("!--")))
                skipEnd = QLatin1StringView("-->");
            else if (first == u'!' && holdsAt(m_text, m_pos, QLatin1StringView("![CDATA[")))
                skipEnd = QLatin1StringView("]]>");
            else if (first == u'!' || first == u'/')
                skipEnd = QLatin1StringView(">");
            if (!skipEnd.isNull()) {
                const qsizetype end = m_text.indexOf(skipEnd, m_pos);
                if (end < 0)
                    return TagResult::Malformed;
                m_pos = end + skipEnd.size();
                continue;
            }
            return readStartTag(tag);
        }
    }

private:
    // The reading below works on the characters and a local position: the
    // tags of an action are short, and most of its names are letters.
    qsizetype nameEnd(qsizetype p) const
    {
        const char16_t *d = m_text.utf16();
        const qsizetype n = m_text.size();
        while (p < n && !endsName(QChar(d[p])))
            ++p;
        return p;
    }

    qsizetype blanksEnd(qsizetype p) const
    {
        const char16_t *d = m_text.utf16();
        const qsizetype n = m_text.size();
        while (p < n && isXmlBlank(QChar(d[p])))
            ++p;
        return p;
    }

    // The position of the closing quote from `p` on, or -1; short values are
    // scanned in place, long ones handed to the library's search.
    qsizetype quoteEnd(qsizetype p, char16_t quote) const
    {
        const char16_t *d = m_text.utf16();
        const qsizetype n = m_text.size();
        const qsizetype inPlace = std::min(n, p + 32);
        for (; p < inPlace; ++p) {
            if (d[p] == quote)
                return p;
        }
        return p < n ? m_text.indexOf(QChar(quote), p) : -1;
    }

    TagResult readStartTag(StartTag &tag)
    {
        const char16_t *d = m_text.utf16();
        const qsizetype n = m_text.size();
        tag.attributes.clear();
        qsizetype p = nameEnd(m_pos);
        tag.name = m_text.mid(m_pos, p - m_pos);
        if (tag.name.isEmpty())
            return TagResult::Malformed;
        for (;;) {
            p = blanksEnd(p);
            if (p >= n)
                return TagResult::Malformed;
            if (d[p] == u'>') {
                m_pos = p + 1;
                return TagResult::Found;
            }
            if (d[p] == u'/' && p + 1 < n && d[p + 1] == u'>') {
                m_pos = p + 2;
                return TagResult::Found;
            }
            Attribute attribute;
            const qsizetype nameStart = p;
            p = nameEnd(p);
            attribute.name = m_text.mid(nameStart, p - nameStart);
            p = blanksEnd(p);
            if (attribute.name.isEmpty() || p >= n || d[p] != u'=')
                return TagResult::Malformed;
            p = blanksEnd(p + 1);
            if (p >= n)
                return TagResult::Malformed;
            attribute.quote = QChar(d[p]);
            if (d[p] != u'"' && d[p] != u'\'')
                return TagResult::Malformed;
            attribute.valueStart = p + 1;
            const qsizetype close = quoteEnd(attribute.valueStart, d[p]);
            if (close < 0)
                return TagResult::Malformed;
            attribute.valueLength = close - attribute.valueStart;
            p = close + 1;
            tag.attributes.append(attribute);
        }
    }

    QStringView m_text;
    qsizetype m_pos = 0;
};

QStringView rawValue(const QString &text, const Attribute &attribute)
{
    return QStringView(text).mid(attribute.valueStart, attribute.valueLength);
}

// The value of an attribute as written, with its entity and character
// references resolved. An unknown reference stays as written.
QString attributeValue(QStringView raw)
{
    QString value;
    value.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qsizetype semicolon = raw.at(i) == QLatin1Char('&') ? raw.indexOf(QLatin1Char(';'), i) : -1;
        if (semicolon < 0) {
            value += raw.at(i);
            continue;
        }
        const QStringView entity = raw.mid(i + 1, semicolon - i - 1);
        QString resolved;
        if (entity == QLatin1String("lt"))
            resolved = QStringLiteral("<");
        else if (entity == QLatin1String("gt"))
            resolved = QStringLiteral(">");
        else if (entity == QLatin1String("amp"))
            resolved = QStringLiteral("&");
        else if (entity == QLatin1String("quot"))
            resolved = QStringLiteral("\"");
        else if (entity == QLatin1String("apos"))
            resolved = QStringLiteral("'");
        else if (entity.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint code = entity.startsWith(QLatin1String("#x")) ? entity.mid(2).toUInt(&ok, 16)
                                                                     : entity.mid(1).toUInt(&ok, 10);
            if (ok && code <= 0x10FFFF)
                resolved = QString::fromUcs4(reinterpret_cast<const char32_t *>(&code), 1);
        }
        if (resolved.isNull()) {
            value += raw.at(i);
            continue;
        }
        value += resolved;
        i = semicolon;
    }
    return value;
}

QString escapeValue(const QString &value, QChar quote)
{
    QString out;
    out.reserve(value.size());
    for (const QChar c : value) {
        if (c == QLatin1Char('&'))
            out += QStringLiteral("&amp;");
        else if (c == QLatin1Char('<'))
            out += QStringLiteral("&lt;");
        else if (c == QLatin1Char('>'))
            out += QStringLiteral("&gt;");
        else if (c == quote)
            out += c == QLatin1Char('"') ? QStringLiteral("&quot;") : QStringLiteral("&apos;");
        else
            out += c;
    }
    return out;
}

// How the values of the first tag are read for the decision: as written
// where that gives the same answer (no reference in the value), or always
// resolved (the plain reading the quick one is checked against).
enum class ValueReading { Quick, Resolved };

// The value of the named attribute of the tag, resolved; empty when the tag
// has none of that name. `buffer` holds a resolved value; a value without a
// reference is returned as the view of the text itself.
QStringView tagAttribute(const QString &text, const StartTag &tag, QLatin1String name, ValueReading reading,
                         QString &buffer)
{
    for (const Attribute &attribute : tag.attributes) {
        if (!isName(attribute.name, name))
            continue;
        const QStringView raw = rawValue(text, attribute);
        if (reading == ValueReading::Quick && !raw.contains(QLatin1Char('&')))
            return raw;
        buffer = attributeValue(raw);
        return buffer;
    }
    return QStringView();
}

// Whether the named attribute of the tag has the given value, a text without
// references. A value with references is never longer once resolved, so a
// shorter value cannot match.
bool tagAttributeIs(const QString &text, const StartTag &tag, QLatin1String name, QLatin1StringView wanted,
                    ValueReading reading)
{
    for (const Attribute &attribute : tag.attributes) {
        if (!isName(attribute.name, name))
            continue;
        const QStringView raw = rawValue(text, attribute);
        if (reading == ValueReading::Quick && (raw.size() < wanted.size() || !raw.contains(QLatin1Char('&'))))
            return isName(raw, wanted);
        return attributeValue(raw) == wanted;
    }
    return false;
}

bool namesCardAction(QStringView name)
{
    return holdsAt(name, 0, QLatin1StringView("Cc")) || holdsAt(name, 0, QLatin1StringView("Cp"));
}

bool namesKeyAction(QStringView name)
{
    return holdsAt(name, 0, QLatin1StringView("Key"));
}

bool isTrackField(QStringView name)
{
    return name.size() == 6 && holdsAt(name, 0, QLatin1StringView("Track"))
           && (name[5] == QLatin1Char('1') || name[5] == QLatin1Char('2') || name[5] == QLatin1Char('3'));
}

bool isCardActionTag(const QString &text, const StartTag &root, ValueReading reading)
{
    if (namesCardAction(root.name))
        return true;
    QString buffer;
    if (isName(root.name, QLatin1StringView("RoomEquipment"))
        && !tagAttribute(text, root, QLatin1String("PrinterPort"), reading, buffer).isEmpty())
        return true;
    if (tagAttributeIs(text, root, QLatin1String("xmlns"), QLatin1StringView("x-schema:CancelRequestSchema_O"),
                       reading)) {
        const QStringView requested = tagAttribute(text, root, QLatin1String("ActionNameReq"), reading, buffer);
        return requested.isEmpty() || namesCardAction(requested);
    }
    return false;
}

const CardFieldRow *findCardField(QStringView attrName)
{
    for (const CardFieldRow &row : kCardFields) {
        if (isName(attrName, row.name))
            return &row;
    }
    return nullptr;
}

QString maskActionText(const QString &actionText, ValueReading reading)
{
    StartTagReader reader(actionText);
    StartTag tag;
    TagResult result = reader.next(tag);
    if (result == TagResult::Malformed)
        return QString::fromUtf16(kMaskedActionText);
    if (result == TagResult::EndOfText)
        return actionText;
    // Key cards carry the guest's track data too: of a key action only the
    // tracks are masked (its texts and numbers stay readable). Any other
    // action that is not a card action is decided by its first tag alone.
    const bool cardAction = isCardActionTag(actionText, tag, reading);
    if (!cardAction && !namesKeyAction(tag.name))
        return actionText;

    struct Replacement
    {
        qsizetype start, length;
        QString text;
    };
    QList<Replacement> replacements;
    for (; result == TagResult::Found; result = reader.next(tag)) {
        for (const Attribute &attribute : tag.attributes) {
            if (!cardAction && !isTrackField(attribute.name))
                continue;
            const CardFieldRow *field = findCardField(attribute.name);
            if (!field)
                continue;
            const QStringView raw = rawValue(actionText, attribute);
            const QString value = attributeValue(raw);
            if (value.isEmpty())
                continue;
            QString written = escapeValue(MaskCardFieldValue(QString(field->name), value), attribute.quote);
            if (written != raw)
                replacements.append({attribute.valueStart, attribute.valueLength, std::move(written)});
        }
    }
    if (result == TagResult::Malformed)
        return QString::fromUtf16(kMaskedActionText);
    if (replacements.isEmpty())
        return actionText;

    QString masked = actionText;
    std::for_each(replacements.rbegin(), replacements.rend(),
                  [&masked](const Replacement &r) { masked.replace(r.start, r.length, r.text); });
    return masked;
}

} // namespace

bool IsCardField(const QString &attrName)
{
    return findCardField(attrName) != nullptr;
}

QString MaskCardFieldValue(const QString &attrName, const QString &value)
{
    const CardFieldRow *row = findCardField(attrName);
    if (!row || value.isEmpty())
        return value;
    QString maskChar;
    qint32 keepStart = 0;
    qint32 keepEnd = 0;
    qint32 maskType = row->maskType;
    if (carriesCryptTag(value) || attrName == QLatin1String("Cryptogram")) {
        maskType = FieldMaskKeepLast;
        keepStart = 20;
        keepEnd = 10;
    }
    return MaskField(value, maskType, QStringLiteral("D="), maskChar, keepStart, keepEnd);
}

bool IsCardActionText(const QString &actionText)
{
    StartTagReader reader(actionText);
    StartTag root;
    return reader.next(root) == TagResult::Found && isCardActionTag(actionText, root, ValueReading::Quick);
}

QString MaskCardActionText(const QString &actionText)
{
    return maskActionText(actionText, ValueReading::Quick);
}

QString MaskCardActionTextResolved(const QString &actionText)
{
    return maskActionText(actionText, ValueReading::Resolved);
}

} // namespace qor
