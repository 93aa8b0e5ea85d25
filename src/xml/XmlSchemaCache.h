// The schema cache of documents: XDR schemas under their namespace names
// ("x-schema:" + schema name), each kept as its text and compiled once. One
// cache may serve many documents (all documents of a link share one), so it
// is handed around as a shared pointer; it is a QObject so that a property
// collection can name it (the collection only watches it, the shared
// pointers own it; shared_from_this() turns such a reference back into an
// owning pointer).
#pragma once

#include "xml/XdrSchema.h"

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

namespace qor {

// The namespace prefix that binds a document to a cached schema.
inline constexpr char SchemaNamespacePrefix[] = "x-schema:";
constexpr int SchemaNamespacePrefixLength = 9;

class XmlSchemaCache : public QObject, public std::enable_shared_from_this<XmlSchemaCache>
{
    Q_OBJECT
public:
    struct Entry
    {
        QString nameSpace;          // "x-schema:" + name
        std::string nameSpaceUtf8;
        QString xml;                // the text as the cache holds it
        std::shared_ptr<const XdrSchema> schema;

        // The schema name: the namespace name without "x-schema:".
        QString name() const { return nameSpace.mid(SchemaNamespacePrefixLength); }
    };

    XmlSchemaCache() = default;

    int count() const { return int(m_entries.size()); }
    // Throws RaisedError (System_SubscriptOutOfRange) outside 0..count-1.
    const Entry &at(int index) const;
    // The number of the entry under the namespace name; -1 when none.
    int indexOf(const QString &nameSpace) const;
    // The compiled schema under the namespace name, or nullptr.
    std::shared_ptr<const XdrSchema> find(std::string_view nameSpaceUtf8) const;

    // Compiles the schema and files it under the namespace name, replacing
    // (in its place) an entry of that name. Throws RaisedError when the
    // schema does not compile; the cache is then unchanged.
    void add(const QString &nameSpace, pugi::xml_node schemaElement, const QString &xml);
    // True when an entry was removed.
    bool remove(const QString &nameSpace);
    void clear();

private:
    std::vector<Entry> m_entries;
};

} // namespace qor
