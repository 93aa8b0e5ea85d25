// The payment schema set that the link simulator loads for payment links,
// built at run time attribute by attribute from its checked-in rows, and the
// XDR text builders it is made with. Every attribute of the set is optional.
#pragma once

#include "actions/BuiltInSchemas.h"

#include <QList>
#include <QString>

namespace qor {

// <AttributeType name="<name>"/> CR LF <attribute type="<name>"/> CR LF
QString XdrAttrDef(const QString &attrName);
// The same for an attribute that every document must carry.
QString XdrRequiredAttrDef(const QString &attrName);
// XdrAttrDef of the name followed by first, first + 1, ... last; the empty
// text when first is greater than last.
QString XdrAttrDefRange(const QString &attrName, qint16 first, qint16 last);
// The Schema start tag and the start tag of the element type named by the
// schema name without its last eight characters ("Schema_O"/"Schema_I"),
// each ended by CR LF. A name of fewer than eight characters raises an
// invalid-argument error (5).
QString XdrSchemaHead(const QString &schemaName);
// </ElementType> CR LF </Schema>, without CR LF at the end.
QString XdrSchemaEnd();

// The 27 texts of the payment set in load order.
QList<SchemaText> EftSchemaTexts();

// Loads the payment set: its 15 out schemas into outXml's cache and its 12
// in schemas into inXml's, as SetStdSchemaCache does for the built-in set.
template <typename Doc>
void SetEftSchemaCache(Doc &outXml, Doc &inXml)
{
    AddSchemaTexts(EftSchemaTexts(), outXml, inXml);
}

} // namespace qor
