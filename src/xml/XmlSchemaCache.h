// The schema cache of documents: XDR schemas under their namespace names
// ("x-schema:" + schema name), each kept as its text and compiled once. One
// cache may serve many documents (all documents of a link share one), so it
// is handed around as a shared pointer; it is a QObject so that a property
// collection can name it (the collection only watches it, the shared
// pointers own it; shared_from_this() turns such a reference back into an
// owning pointer).
#pragma once

#include "xml/XdrSchema.h"

#include <QHash>
#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <unordered_map>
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

    // How many schemas a cache holds unless told otherwise: far more than
    // any link declares, few enough that a peer cannot fill the memory.
    static constexpr int DefaultLimit = 2000;

    XmlSchemaCache();

    int limit() const { return m_limit; }
    // Values below 1 restore the default.
    void setLimit(int limit) { m_limit = limit > 0 ? limit : DefaultLimit; }

    int count() const { return int(m_entries.size()); }
    // Throws RaisedError (System_SubscriptOutOfRange) outside 0..count-1.
    const Entry &at(int index) const;
    // The number of the entry under the namespace name; -1 when none.
    int indexOf(const QString &nameSpace) const;
    // The number of the entry of that schema name (the namespace name
    // without "x-schema:"); -1 when none. No namespace text is built.
    int indexOfSchema(const QString &schemaName) const;
    // The compiled schema under the namespace name, or nullptr.
    std::shared_ptr<const XdrSchema> find(std::string_view nameSpaceUtf8) const;
    // Counts the changes of the cache (never goes back, never the same for
    // two caches): what a document checked against a schema of this cache
    // stays checked against it until the number moves.
    quint64 generation() const { return m_generation; }

    // Compiles the schema and files it under the namespace name, replacing
    // (in its place) an entry of that name. Throws RaisedError when the
    // schema does not compile, or (Xml_Schema) when a new name would pass
    // the limit; the cache is then unchanged.
    void add(const QString &nameSpace, pugi::xml_node schemaElement, const QString &xml);
    // Files a schema compiled before (documents that load the same text
    // share one compiled schema and one text), as add does.
    void add(const QString &nameSpace, std::shared_ptr<const XdrSchema> schema, const QString &xml);
    // True when an entry was removed.
    bool remove(const QString &nameSpace);
    void clear();

private:
    // Namespace names looked up as views, without a key string per look-up.
    struct Utf8Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    void reindex(std::size_t from);
    void checkRoom(const QString &nameSpace) const;
    void noteChange();

    std::vector<Entry> m_entries;
    // Entry numbers by namespace name, in the three forms the lookups use.
    QHash<QString, int> m_byName;
    QHash<QString, int> m_bySchemaName;
    std::unordered_map<std::string, int, Utf8Hash, std::equal_to<>> m_byUtf8;
    int m_limit = DefaultLimit;
    quint64 m_generation;
};

} // namespace qor
