// The built-in schema set: one XDR schema text per action and direction,
// generated from the action record table, for the schema caches of a
// driver's out document (<Name>Schema_O) and in document (<Name>Schema_I).
#pragma once

#include "xml/XdrSchema.h"

#include <QList>
#include <QString>

namespace qor {

struct SchemaText
{
    QString name;  // the Schema element's name, e.g. "WakeupSetSchema_O"
    bool out;      // for the out document's cache (name ends in "Schema_O")
    QString text;  // lines joined by CR LF, none after the last
};

// <Schema name="<schemaName>" xmlns="<the XDR namespace>">
QString SchemaStartTag(const QString &schemaName);
// <ElementType name="<elementName>" model="closed">
QString ElementTypeStartTag(const QString &elementName);

// The 65 texts of the set in load order.
QList<SchemaText> StdSchemaTexts();

// Hands each text to the cache of its document, in order, by the document's
// AddSchemaCache(text, &errorDescription). What AddSchemaCache returns is not
// examined: a text that one cache rejects costs only that schema. Nothing
// is cleared first.
template <typename Doc>
void AddSchemaTexts(const QList<SchemaText> &texts, Doc &outXml, Doc &inXml)
{
    for (const SchemaText &schema : texts) {
        QString errorDescription;
        (schema.out ? outXml : inXml).AddSchemaCache(schema.text, &errorDescription);
    }
}

// Loads the built-in set: the 34 out schemas into outXml's cache, the 31 in
// schemas into inXml's.
template <typename Doc>
void SetStdSchemaCache(Doc &outXml, Doc &inXml)
{
    AddSchemaTexts(StdSchemaTexts(), outXml, inXml);
}

} // namespace qor
