// Device records with fields at fixed positions.
#include "drivers/common/FixedRecordTable.h"

#include "core/DateTimeFormat.h"
#include "core/RecordFields.h"
#include "definitions/TableRows.h"

namespace qor {

namespace {

// Reads "12" as 12, "L" as the width alone and "7+L" as 7 plus the width, so with a width of 10
// the last gives 17.
FixedRecordTable::Extent extent(const QString &text, const QString &table)
{
    FixedRecordTable::Extent e;
    QString number = text.trimmed();
    // A bare "L" returns early with number 0, since no digits are left to convert.
    if (number == QLatin1String("L")) {
        e.plusWidth = true;
        return e;
    }
    if (number.endsWith(QLatin1String("+L"))) {
        e.plusWidth = true;
        number.chop(2);
    }
    bool ok = false;
    e.number = number.toInt(&ok);
    // An empty text fails here too, so a missing field of a row is reported. The line is given as
    // 0 because rows() passes on no line numbers.
    if (!ok)
        throw TableError(table, 0, QStringLiteral("not a position or length: ") + text);
    return e;
}

// Only the outer quotes go, and blanks inside stay. Text without both quotes gives the empty text,
// and the size test keeps a lone quote from serving as both.
QString unquoted(const QString &text)
{
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return QString();
}

// The words of a field list; a literal in double quotes may hold blanks.
QStringList fieldWords(const QString &text)
{
    QStringList words;
    QString word;
    bool quoted = false;
    // The quotes are kept in the word, because the constructor tells a literal from a field by
    // them. Blanks split only outside quotes, so a quoted "A B" stays one word.
    for (QChar c : text) {
        if (c == u'"')
            quoted = !quoted;
        if (c == u' ' && !quoted) {
            if (!word.isEmpty())
                words.append(word);
            word.clear();
        } else {
            word.append(c);
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

// "0120" gives "120", while "000" and an empty text both give "0".
QString withoutLeadingZeros(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == u'0')
        ++i;
    return i == text.size() ? QStringLiteral("0") : text.mid(i);
}

} // namespace

FixedRecordTable::FixedRecordTable(const DriverTable &table)
{
    for (const QStringList &row : table.rows(QStringLiteral("in"))) {
        InLayout layout;
        layout.key = unquoted(row.value(0));
        // The key is looked for before any width is known, so only the plain number of its
        // position is used.
        layout.keyPosition = extent(row.value(1), table.name()).number;
        layout.action = row.value(2);
        layout.minLength = extent(row.value(3), table.name());
        for (const QString &word : fieldWords(row.value(4))) {
            const QString name = word.section(u'=', 0, 0);
            const QStringList parts = word.section(u'=', 1).split(u',');
            if (name.isEmpty() || parts.size() != 3)
                throw TableError(table.name(), 0, QStringLiteral("not a field: ") + word);
            layout.fields.append({name, extent(parts.at(0), table.name()), extent(parts.at(1), table.name()),
                                  parts.at(2), false});
        }
        // An empty key would equal the empty piece cut from a record, so such a layout would match
        // every record and hide the ones after it.
        if (layout.key.isEmpty() || layout.action.isEmpty())
            throw TableError(table.name(), 0, QStringLiteral("an in row needs a key and an action"));
        m_in.append(layout);
    }
    for (const QStringList &row : table.rows(QStringLiteral("out"))) {
        OutLayout layout;
        layout.name = row.value(0);
        for (const QString &word : fieldWords(row.value(1))) {
            // Literals are taken out before the split at "=", which they may contain themselves.
            if (word.startsWith(u'"')) {
                layout.fields.append({unquoted(word), {}, {}, QString(), true});
                continue;
            }
            const QString name = word.section(u'=', 0, 0);
            const QStringList parts = word.section(u'=', 1).split(u',');
            if (name.isEmpty() || parts.size() != 2)
                throw TableError(table.name(), 0, QStringLiteral("not a field: ") + word);
            // An out field has no position of its own; its place follows from the lengths of the
            // fields before it.
            layout.fields.append({name, {}, extent(parts.at(0), table.name()), parts.at(1), false});
        }
        m_out.append(layout);
    }
}

// The first layout in table order wins, so a longer key must stand before a shorter one that
// begins it at the same position. The pointer leads into m_in and is valid only as long as this
// table.
const FixedRecordTable::InLayout *FixedRecordTable::match(const QString &record) const
{
    for (const InLayout &layout : m_in) {
        if (QStringView(record).mid(layout.keyPosition - 1, layout.key.size()) == layout.key)
            return &layout;
    }
    return nullptr;
}

std::optional<QHash<QString, QString>> FixedRecordTable::read(const InLayout &layout, const QString &record,
                                                              qint32 width) const
{
    // With a least length of "30+L" and a width of 10, a record of 39 characters is refused and
    // one of 40 is read.
    if (record.size() < layout.minLength.at(width))
        return std::nullopt;
    QHash<QString, QString> values;
    for (const Field &field : layout.fields) {
        // Positions count from 1 and mid() from 0. A field reaching past the end of the record
        // yields a shorter or empty text, not an error.
        const QString text = record.mid(field.position.at(width) - 1, field.length.at(width));
        QString value;
        // For "ddmmyy" the year is taken from position 5, the month from 3 and the day from 1. A
        // rule not named here leaves the text as it stands, blanks included.
        if (field.rule == QLatin1String("trim"))
            value = text.trimmed();
        else if (field.rule == QLatin1String("number"))
            value = withoutLeadingZeros(text.trimmed());
        else if (field.rule == QLatin1String("ddmmyy"))
            value = ExtractYymmdd(text, 5, 3, 1, true, QString());
        else if (field.rule == QLatin1String("hhmm"))
            value = ExtractHhnnss(text, 1, 3, 0);
        else
            value = text;
        values.insert(field.name, value);
    }
    return values;
}

// A layout name the table does not have gives the empty text, with no error raised.
QString FixedRecordTable::write(const QString &layout, const QHash<QString, QString> &values, qint32 width) const
{
    for (const OutLayout &out : m_out) {
        if (out.name != layout)
            continue;
        QString record;
        for (const Field &field : out.fields) {
            if (field.literal) {
                record += field.name;
                continue;
            }
            const qint32 length = field.length.at(width);
            // A value missing from the hash counts as empty and is filled up to the full length,
            // so later fields keep their places. With "right0" and length 8, "1250" becomes
            // "00001250".
            const QString value = values.value(field.name).trimmed();
            if (field.rule == QLatin1String("right0"))
                record += AlignRight(value, QStringLiteral("0"), length);
            else if (field.rule == QLatin1String("right"))
                record += AlignRight(value, QStringLiteral(" "), length);
            else
                record += AlignLeft(value, QStringLiteral(" "), length);
        }
        return record;
    }
    return QString();
}

} // namespace qor
