// The payment schema set and the XDR text builders.
#include "actions/PaymentSchemas.h"

#include "actions/DataTable.h"
#include "embedded/PaymentSchemaTable.h"
#include "core/RaisedError.h"

#include <QStringList>

namespace qor {

namespace {

// Builds XDR schema texts from table rows. For each row, EftSchemaTexts joins a head, the single
// attributes, the numbered attribute ranges and an end, in that order. The head opens the Schema
// and ElementType elements that the end closes, so neither may be used without the other.
const QString crLf = QStringLiteral("\r\n");

// The run time's "Invalid procedure call or argument".
constexpr qint32 System_InvalidArgument = 5;

} // namespace

QString XdrAttrDef(const QString &attrName)
{
    return QStringLiteral("<AttributeType name=\"") + attrName + QStringLiteral("\"/>") + crLf
           + QStringLiteral("<attribute type=\"") + attrName + QStringLiteral("\"/>") + crLf;
}

QString XdrRequiredAttrDef(const QString &attrName)
{
    return QStringLiteral("<AttributeType name=\"") + attrName + QStringLiteral("\" required=\"yes\"/>") + crLf
           + QStringLiteral("<attribute type=\"") + attrName + QStringLiteral("\"/>") + crLf;
}

QString XdrAttrDefRange(const QString &attrName, qint16 first, qint16 last)
{
    QString text;
    // A wider counter, so that a range up to 32767 ends instead of overflowing.
    for (int n = first; n <= last; ++n)
        text += XdrAttrDef(attrName + QString::number(n));
    return text;
}

QString XdrSchemaHead(const QString &schemaName)
{
    // Checked first because chopped(8) needs at least eight characters; exactly eight passes and
    // leaves an empty element name.
    if (schemaName.size() < 8)
        throw RaisedError(System_InvalidArgument, QStringLiteral("ParseSvrModule/XdrSchemaHead/"),
                          QStringLiteral("Invalid procedure call or argument"));
    return SchemaStartTag(schemaName) + crLf + ElementTypeStartTag(schemaName.chopped(8)) + crLf;
}

QString XdrSchemaEnd()
{
    return QStringLiteral("</ElementType>") + crLf + QStringLiteral("</Schema>");
}

QList<SchemaText> EftSchemaTexts()
{
    QList<SchemaText> texts;
    for (const QStringList &cells : ReadDataTable(data::PaymentSchemaTable, data::PaymentSchemaTableSize)) {
        const QString &name = cells.value(0);
        QString text = XdrSchemaHead(name);
        // Skipping empty parts keeps an empty cell or doubled spaces from adding nameless
        // attributes.
        for (const QString &attribute : cells.value(1).split(u' ', Qt::SkipEmptyParts))
            text += XdrAttrDef(attribute);
        if (cells.value(2) != u"-") {
            for (const QString &range : cells.value(2).split(u',')) {
                // A range is a name, a first and a last number: "Ref 1 3" adds Ref1, Ref2 and
                // Ref3. A number that is absent or does not fit 16 bits reads as 0.
                const QStringList words = range.split(u' ');
                text += XdrAttrDefRange(words.value(0), qint16(words.value(1).toShort()),
                                        qint16(words.value(2).toShort()));
            }
        }
        text += XdrSchemaEnd();
        // The case-sensitive name ending sets the flag, and appending in row order makes the table
        // decide the order of the set.
        texts.append({name, name.endsWith(u"Schema_O"), text});
    }
    return texts;
}

} // namespace qor
