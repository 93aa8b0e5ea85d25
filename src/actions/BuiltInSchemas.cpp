// The built-in schema set, generated from the action record table: lines of
// the table with the same schema name form one schema, one element type a
// line, the action's own element type last.
#include "actions/BuiltInSchemas.h"

#include "actions/ActionRecordTypes.h"
#include "actions/PaymentSchemas.h"

namespace qor {

namespace {

const QString crLf = QStringLiteral("\r\n");

QString elementType(const ActionRecordType &type)
{
    QString text = ElementTypeStartTag(type.elementName()) + crLf;
    for (const ActionRecordMember &member : type.members) {
        if (member.declared)
            text += member.required ? XdrRequiredAttrDef(member.name) : XdrAttrDef(member.name);
    }
    if (!type.itemList.isEmpty())
        text += QStringLiteral("<element type=\"") + type.itemList + QStringLiteral("\" maxOccurs=\"*\"/>") + crLf;
    return text;
}

} // namespace

QString SchemaStartTag(const QString &schemaName)
{
    return QStringLiteral("<Schema name=\"") + schemaName + QStringLiteral("\" xmlns=\"")
           + QLatin1String(XdrSchemaNamespace) + QStringLiteral("\">");
}

QString ElementTypeStartTag(const QString &elementName)
{
    return QStringLiteral("<ElementType name=\"") + elementName + QStringLiteral("\" model=\"closed\">");
}

namespace {

QList<SchemaText> buildStdSchemaTexts()
{
    QList<SchemaText> texts;
    const QList<ActionRecordType> &types = ActionRecordTypes();
    for (qsizetype i = 0; i < types.size(); ++i) {
        const ActionRecordType &first = types.at(i);
        if (first.schemaName.isEmpty())
            continue;
        QString text;
        if (first.xmlDeclaration)
            text += QStringLiteral("<?xml version=\"1.0\"?>") + crLf;
        text += SchemaStartTag(first.schemaName) + crLf;
        // Every element type but the last is closed here; XdrSchemaEnd closes the last.
        for (;;) {
            text += elementType(types.at(i));
            if (i + 1 >= types.size() || types.at(i + 1).schemaName != first.schemaName)
                break;
            text += QStringLiteral("</ElementType>") + crLf;
            ++i;
        }
        text += XdrSchemaEnd();
        texts.append({first.schemaName, first.schemaName.endsWith(u"Schema_O"), text});
    }
    return texts;
}

} // namespace

// Every driver loads the set when it starts: it is built from the table once.
QList<SchemaText> StdSchemaTexts()
{
    static const QList<SchemaText> texts = buildStdSchemaTexts();
    return texts;
}

} // namespace qor
