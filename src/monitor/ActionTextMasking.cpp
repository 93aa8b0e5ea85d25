// Card-field masking of action texts, read tag by tag.
#include "monitor/ActionTextMasking.h"

#include "monitor/Masking.h"

#include <QList>
#include <algorithm>

namespace qor {

namespace {

struct CardFieldRow
{
    const char *name;
    qint32 maskType;
};

// The card fields in the order in which they are treated.
constexpr CardFieldRow kCardFields[] = {
    {"AvsInfo", FieldMaskDigits},  {"ClearText", FieldMaskDigitRuns}, {"CreditcardNum", FieldMaskKeepLast},
    {"Cryptogram", FieldMaskKeepLast}, {"CvvNum", FieldMaskWhole}, {"ExpyDate", FieldMaskDate},
    {"Track1", FieldMaskMiddle},   {"Track2", FieldMaskTrackData},    {"Track3", FieldMaskListItems},
};

const CardFieldRow *findCardField(const QString &attrName)
{
    for (const CardFieldRow &row : kCardFields) {
        if (attrName == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

// A value that carries a crypt tag: "MorCrypt", two letters, "|".
bool carriesCryptTag(const QString &value)
{
    return value.size() >= 11 && value.startsWith(QLatin1String("MorCrypt")) && value.at(10) == QLatin1Char('|');
}

struct Attribute
{
    QString name;
    qsizetype valueStart = 0; // position of the raw value, after its quote
    qsizetype valueLength = 0;
    QChar quote;
};

struct StartTag
{
    QString name;
    QList<Attribute> attributes;
};

enum class TagResult { Found, EndOfText, Malformed };

bool isXmlBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool endsName(QChar c)
{
    return isXmlBlank(c) || c == QLatin1Char('=') || c == QLatin1Char('/') || c == QLatin1Char('>');
}

// Reads the element start tags of an XML text one after another; end tags,
// declarations, comments, CDATA sections and character data are passed over.
class StartTagReader
{
public:
    explicit StartTagReader(const QString &text)
        : m_text(text)
    {
    }

    TagResult next(StartTag &tag)
    {
        for (;;) {
            const qsizetype open = m_text.indexOf(QLatin1Char('<'), m_pos);
            if (open < 0)
                return TagResult::EndOfText;
            m_pos = open + 1;
            const QStringView rest = QStringView(m_text).mid(m_pos);
            const char *skipEnd = nullptr;
            if (rest.startsWith(QLatin1Char('?')))
                skipEnd = "?>";
            else if (rest.startsWith(QLatin1String("!--")))
                skipEnd = "-->";
            else if (rest.startsWith(QLatin1String("![CDATA[")))
                skipEnd = "]]>";
            else if (rest.startsWith(QLatin1Char('!')) || rest.startsWith(QLatin1Char('/')))
                skipEnd = ">";
            if (skipEnd) {
                const qsizetype end = m_text.indexOf(QLatin1String(skipEnd), m_pos);
                if (end < 0)
                    return TagResult::Malformed;
                m_pos = end + qsizetype(qstrlen(skipEnd));
                continue;
            }
            return readStartTag(tag);
        }
    }

private:
    QString readName()
    {
        const qsizetype start = m_pos;
        while (m_pos < m_text.size() && !endsName(m_text.at(m_pos)))
            ++m_pos;
        return m_text.mid(start, m_pos - start);
    }

    void skipBlanks()
    {
        while (m_pos < m_text.size() && isXmlBlank(m_text.at(m_pos)))
            ++m_pos;
    }

    TagResult readStartTag(StartTag &tag)
    {
        tag = StartTag();
        tag.name = readName();
        if (tag.name.isEmpty())
            return TagResult::Malformed;
        for (;;) {
            skipBlanks();
            if (m_pos >= m_text.size())
                return TagResult::Malformed;
            if (m_text.at(m_pos) == QLatin1Char('>')) {
                ++m_pos;
                return TagResult::Found;
            }
            if (QStringView(m_text).mid(m_pos).startsWith(QLatin1String("/>"))) {
                m_pos += 2;
                return TagResult::Found;
            }
            Attribute attribute;
            attribute.name = readName();
            skipBlanks();
            if (attribute.name.isEmpty() || m_pos >= m_text.size() || m_text.at(m_pos) != QLatin1Char('='))
                return TagResult::Malformed;
            ++m_pos;
            skipBlanks();
            if (m_pos >= m_text.size())
                return TagResult::Malformed;
            attribute.quote = m_text.at(m_pos);
            if (attribute.quote != QLatin1Char('"') && attribute.quote != QLatin1Char('\''))
                return TagResult::Malformed;
            attribute.valueStart = m_pos + 1;
            const qsizetype close = m_text.indexOf(attribute.quote, attribute.valueStart);
            if (close < 0)
                return TagResult::Malformed;
            attribute.valueLength = close - attribute.valueStart;
            m_pos = close + 1;
            tag.attributes.append(attribute);
        }
    }

    const QString &m_text;
    qsizetype m_pos = 0;
};

// The value of an attribute as written, with its entity and character
// references resolved. An unknown reference stays as written.
QString attributeValue(const QString &text, const Attribute &attribute)
{
    const QStringView raw = QStringView(text).mid(attribute.valueStart, attribute.valueLength);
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

// The value of the named attribute of the tag, or a null text when the tag
// has none of that name.
QString tagAttribute(const QString &text, const StartTag &tag, QLatin1String name)
{
    for (const Attribute &attribute : tag.attributes) {
        if (attribute.name == name)
            return attributeValue(text, attribute);
    }
    return QString();
}

bool namesCardAction(const QString &name)
{
    return name.startsWith(QLatin1String("Cc")) || name.startsWith(QLatin1String("Cp"));
}

bool namesKeyAction(const QString &name)
{
    return name.startsWith(QLatin1String("Key"));
}

bool isTrackField(const QString &name)
{
    return name == QLatin1String("Track1") || name == QLatin1String("Track2") || name == QLatin1String("Track3");
}

bool isCardActionTag(const QString &text, const StartTag &root)
{
    if (namesCardAction(root.name))
        return true;
    if (root.name == QLatin1String("RoomEquipment")
        && !tagAttribute(text, root, QLatin1String("PrinterPort")).isEmpty())
        return true;
    if (tagAttribute(text, root, QLatin1String("xmlns")) == QLatin1String("x-schema:CancelRequestSchema_O")) {
        const QString requested = tagAttribute(text, root, QLatin1String("ActionNameReq"));
        return requested.isEmpty() || namesCardAction(requested);
    }
    return false;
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
    return reader.next(root) == TagResult::Found && isCardActionTag(actionText, root);
}

QString MaskCardActionText(const QString &actionText)
{
    StartTagReader reader(actionText);
    StartTag tag;
    TagResult result = reader.next(tag);
    if (result == TagResult::Malformed)
        return QString::fromUtf16(kMaskedActionText);
    if (result == TagResult::EndOfText)
        return actionText;
    // Key cards carry the guest's track data too: of a key action only the
    // tracks are masked (its texts and numbers stay readable).
    const bool cardAction = isCardActionTag(actionText, tag);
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
            if (!IsCardField(attribute.name) || (!cardAction && !isTrackField(attribute.name)))
                continue;
            const QString value = attributeValue(actionText, attribute);
            if (!value.isEmpty())
                replacements.append({attribute.valueStart, attribute.valueLength,
                                     escapeValue(MaskCardFieldValue(attribute.name, value), attribute.quote)});
        }
    }
    if (result == TagResult::Malformed)
        return QString::fromUtf16(kMaskedActionText);

    QString masked = actionText;
    std::for_each(replacements.rbegin(), replacements.rend(),
                  [&masked](const Replacement &r) { masked.replace(r.start, r.length, r.text); });
    return masked;
}

} // namespace qor
