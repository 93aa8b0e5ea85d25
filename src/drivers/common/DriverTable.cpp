// The checked-in table of a device driver.
#include "drivers/common/DriverTable.h"

#include "actions/DataTable.h"
#include "definitions/TableRows.h"
#include "actions/BuiltInSchemas.h"
#include "actions/PaymentSchemas.h"

namespace qor {

namespace {

const QString crLf = QStringLiteral("\r\n");

// The names of the control characters 0 to 31, as a sample row writes them.
const char *const controlNames[] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL", "BS", "HT", "LF",
                                    "VT",  "FF",  "CR",  "SO",  "SI",  "DLE", "DC1", "DC2", "DC3", "DC4", "NAK",
                                    "SYN", "ETB", "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};

// The record with every "<NAME>" of a control character replaced by it;
// other text in angle brackets stays as it is.
QString withControlCharacters(const QString &text)
{
    // The loop index is both the character code and the index into controlNames, so the order of
    // that array must stay as it is. A sample of STX in angle brackets, then 12, then CR in angle
    // brackets becomes character 2, "12", character 13.
    QString record = text;
    for (int code = 0; code < 32; ++code)
        record.replace(QLatin1Char('<') + QLatin1String(controlNames[code]) + QLatin1Char('>'), QChar(code));
    return record;
}

// "Name", "Name*", "Name**", "Name!", each with an optional "?Condition".
SchemaAttribute schemaAttribute(const QString &word)
{
    // The condition is cut off first, so that the marks stand at the end of the name:
    // "Code**?Track" gives the name "Code**" and the condition "Track", then loses its two stars
    // below.
    SchemaAttribute attribute;
    attribute.name = word.section(u'?', 0, 0);
    attribute.condition = word.section(u'?', 1);
    if (attribute.name.endsWith(u'!')) {
        attribute.requiredReference = true;
        attribute.referenceOnly = true;
        attribute.name.chop(1);
    } else if (attribute.name.endsWith(QLatin1String("**"))) {
        // Two stars are tested before one; otherwise "Code**" would lose a single star and miss
        // its required reference.
        attribute.requiredReference = true;
        attribute.name.chop(2);
    }
    if (attribute.name.endsWith(u'*')) {
        attribute.required = true;
        attribute.name.chop(1);
    }
    // A required reference makes the attribute itself required, so "Code!" and "Code**" both end
    // with required set, and referenceOnly tells them apart.
    attribute.required = attribute.required || attribute.requiredReference;
    return attribute;
}

// Turns attributes into their declaration lines, in list order, for the action as well as for its
// item element.
QString attributeLines(const QList<SchemaAttribute> &attributes, const SchemaRow::Condition &holds)
{
    QString text;
    for (const SchemaAttribute &attribute : attributes) {
        // An empty holds counts as a condition that does not hold, so conditional attributes drop
        // out. It has to be tested before the call, because calling an empty std::function throws.
        if (!attribute.condition.isEmpty() && !(holds && holds(attribute.condition)))
            continue;
        // This case comes first because required is set here too. Both forms mark the reference;
        // "**" marks the type as well, "!" leaves it unmarked.
        if (attribute.requiredReference)
            text += QStringLiteral("<AttributeType name=\"") + attribute.name
                    + (attribute.referenceOnly ? QStringLiteral("\"/>") : QStringLiteral("\" required=\"yes\"/>"))
                    + crLf + QStringLiteral("<attribute type=\"") + attribute.name
                    + QStringLiteral("\" required=\"yes\"/>") + crLf;
        else
            text += attribute.required ? XdrRequiredAttrDef(attribute.name) : XdrAttrDef(attribute.name);
    }
    return text;
}

} // namespace

// The action's name is the schema name without its last 8 characters, the length of both
// "Schema_O" and "Schema_I": "CheckSchema_O" gives "Check". The table's constructor lets no other
// ending through.
QString SchemaRow::xdrText(const Condition &holds) const
{
    QString text = QStringLiteral("<?xml version=\"1.0\"?>") + crLf;
    if (itemName.isEmpty()) {
        text += XdrSchemaHead(name);
    } else {
        // The item's element type comes before the action's.
        text += SchemaStartTag(name) + crLf + ElementTypeStartTag(itemName) + crLf
                + attributeLines(itemAttributes, holds) + QStringLiteral("</ElementType>") + crLf
                + ElementTypeStartTag(name.chopped(8)) + crLf;
    }
    text += attributeLines(attributes, holds);
    // The item element is declared ahead of the action's type and referred to here, inside it,
    // after the action's own attributes.
    if (!itemName.isEmpty())
        text += QStringLiteral("<element type=\"") + itemName + QStringLiteral("\" maxOccurs=\"*\"/>") + crLf;
    // The closed model is taken out of the finished text. The search includes the action's name,
    // so an item element of another name keeps its model, and text spelled differently is left
    // unchanged.
    if (open) {
        const QString closed = QStringLiteral("<ElementType name=\"") + name.chopped(8) + QStringLiteral("\" model=\"closed\">");
        text.replace(closed, QStringLiteral("<ElementType name=\"") + name.chopped(8) + QStringLiteral("\">"));
    }
    return text + XdrSchemaEnd();
}

// Schema rows are parsed here into m_schemas; rows of the other known kinds are kept as they are
// in m_rows for their readers to interpret.
DriverTable::DriverTable(const QString &name, const char *data, std::size_t size) : m_name(name)
{
    // Counts the rows that ReadDataTable hands back, from 1, for the error messages.
    int line = 0;
    for (const QStringList &cells : ReadDataTable(data, size)) {
        ++line;
        // value() gives an empty text for a missing field instead of failing, and the reference
        // keeps that returned temporary alive for the whole pass.
        const QString &kind = cells.value(0);
        if (kind == QLatin1String("schema")) {
            // The ending is tested without the condition, so "CheckSchema_O?Track" is accepted.
            const QString schemaName = cells.value(1).section(u'?', 0, 0);
            if (!schemaName.endsWith(QLatin1String("Schema_O")) && !schemaName.endsWith(QLatin1String("Schema_I")))
                throw TableError(name, line, QStringLiteral("not a schema name: ") + schemaName);
            SchemaRow row{schemaName, cells.value(1).section(u'?', 1), {}};
            for (const QString &word : cells.value(2).split(u' ', Qt::SkipEmptyParts)) {
                // This word and the "@" word are recognised before the general case, which would
                // otherwise declare them as attributes.
                if (word == QLatin1String("(open)")) {
                    row.open = true;
                    continue;
                }
                // Blanks already separate the words of the row, so commas separate the item's
                // attributes, which take the same marks: "@Line=No*,Text" gives the item Line with
                // No required and Text optional.
                if (word.startsWith(u'@')) {
                    row.itemName = word.mid(1).section(u'=', 0, 0);
                    for (const QString &item : word.section(u'=', 1).split(u',', Qt::SkipEmptyParts))
                        row.itemAttributes.append(schemaAttribute(item));
                    continue;
                }
                row.attributes.append(schemaAttribute(word));
            }
            m_schemas.append(row);
        } else if (kind == QLatin1String("in") || kind == QLatin1String("out") || kind == QLatin1String("text")
                   || kind == QLatin1String("name") || kind == QLatin1String("layout")
                   || kind == QLatin1String("sample") || kind == QLatin1String("simwrite")
                   || kind == QLatin1String("simread")
                   || kind == QLatin1String("keyflow") || kind == QLatin1String("codepage")) {
            // The kind stays in front as the first field, because rows(), sample() and
            // hasSamples() select by it.
            m_rows.append(cells);
        } else {
            throw TableError(name, line, QStringLiteral("unknown kind of row: ") + kind);
        }
    }
}

// Dropping the kind shifts the fields by one: the row "codepage", "out", "*" comes back as "out",
// "*". Schema rows are not found here, and a kind without rows gives an empty list.
QList<QStringList> DriverTable::rows(const QString &kind) const
{
    QList<QStringList> found;
    for (const QStringList &cells : m_rows) {
        if (cells.value(0) == kind)
            found.append(cells.mid(1));
    }
    return found;
}

// A row of the action's own wins wherever it stands, because it returns at once, while a "*" row
// is only remembered until the end. Of several "*" rows the last one counts.
QString DriverTable::sample(const QString &action) const
{
    QString record;
    for (const QStringList &cells : m_rows) {
        if (cells.value(0) != QLatin1String("sample"))
            continue;
        if (cells.value(1) == action)
            return withControlCharacters(cells.value(2));
        if (cells.value(1) == QLatin1String("*"))
            record = cells.value(2);
    }
    return withControlCharacters(record);
}

// Rows of the same direction add up, and one match is enough. Names are compared whole and
// case-sensitively, so "Check" does not match "CheckIn".
bool DriverTable::convertsCodePage(const QString &direction, const QString &action) const
{
    for (const QStringList &cells : rows(QStringLiteral("codepage"))) {
        if (cells.value(0) != direction)
            continue;
        const QStringList actions = cells.value(1).split(u' ', Qt::SkipEmptyParts);
        if (actions.contains(action) || actions.contains(QStringLiteral("*")))
            return true;
    }
    return false;
}

// A table whose only sample row is the "*" row counts as having samples.
bool DriverTable::hasSamples() const
{
    for (const QStringList &cells : m_rows) {
        if (cells.value(0) == QLatin1String("sample"))
            return true;
    }
    return false;
}

} // namespace qor
