// The schema questions of the column lists.
#include "dbsconf/DbsSchemaTests.h"

#include "actions/XmlLogicModule.h"
#include "xml/XmlDocClass.h"

namespace qor {

// Routes both schema questions through doc(), so a name is looked up in one document with no
// fallback to the other; the "_I" test is case-sensitive.
const XmlDocClass &DbsSchemaTests::doc(const QString &schema) const
{
    return schema.endsWith(QStringLiteral("_I")) ? m_in : m_out;
}

bool DbsSchemaTests::has(const QString &schema) const
{
    return doc(schema).GetSchemaNum(schema) >= 0;
}

bool DbsSchemaTests::names(const QString &schema, const QString &attribute) const
{
    return SchemaHasAttr(doc(schema), schema, attribute);
}

} // namespace qor
