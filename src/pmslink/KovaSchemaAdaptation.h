// The schemas a Kova link starts with and the ones it announces: the inline
// default schemas that fill a Kova driver's two caches, the union of an
// action's two direction schemas, and the direction-free set announced to
// the peer with the Kova-specific adaptations (transaction number of guest
// messages, inquiries announced as requests, bill items on their own,
// posting-list items without path).
#pragma once

#include <QString>
#include <QStringList>

#include <memory>

namespace qor {

class XmlDocClass;

// The schema text of a table row (name, cache, element type, attributes
// separated by blanks, "!" after a required one): its lines joined by the
// separator, with the XML declaration first when asked for.
QString SchemaRowText(const QStringList &row, const QString &lineSeparator, bool xmlDeclaration);

// Adds the inline default schemas: "_O" ones to poOutXml's cache, "_I" ones
// to poInXml's.
void GetKovaSchemaDef(XmlDocClass &poOutXml, XmlDocClass &poInXml);

// A new document whose cache holds one schema per action, named
// "<action>Schema", from the two caches (which stay unchanged).
std::unique_ptr<XmlDocClass> AdaptKovaSchemas(const XmlDocClass &poOutXml, const XmlDocClass &poInXml);

// The union of two schema texts (A the base), renamed; an empty text gives
// the other one.
QString MergeSchemaXml(const QString &psSchemaA, const QString &psSchemaB, const QString &psNewName);

} // namespace qor
