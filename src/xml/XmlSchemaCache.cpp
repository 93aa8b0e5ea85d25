// The schema cache shared by documents.
#include "xml/XmlSchemaCache.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <atomic>

namespace qor {

namespace {
// One counter for every cache of the process: a cache made where another
// lived never starts at a number that the other one handed out.
quint64 nextGeneration()
{
    static std::atomic<quint64> counter{0};
    // fetch_add returns the value before the addition, so the first cache gets 1 and 0 is not
    // handed out. Relaxed order is enough because only the uniqueness of the numbers matters; no
    // other data is published through the counter.
    return counter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// Only a namespace name of the schema form is found by its schema name.
bool isSchemaNamespace(const QString &nameSpace)
{
    return nameSpace.startsWith(QLatin1String(SchemaNamespacePrefix));
}
} // namespace

XmlSchemaCache::XmlSchemaCache() : m_generation(nextGeneration()) {}

void XmlSchemaCache::noteChange()
{
    // Other caches draw from the same counter, so the numbers of one cache rise with gaps: compare
    // generations for equality, not for a difference of one.
    m_generation = nextGeneration();
}

const XmlSchemaCache::Entry &XmlSchemaCache::at(int index) const
{
    if (index < 0 || index >= count())
        throw RaisedError(System_SubscriptOutOfRange, QStringLiteral("XmlSchemaCache/at"),
                          QStringLiteral("No schema number %1 in the cache").arg(index));
    return m_entries[std::size_t(index)];
}

int XmlSchemaCache::indexOf(const QString &nameSpace) const
{
    return m_byName.value(nameSpace, -1);
}

int XmlSchemaCache::indexOfSchema(const QString &schemaName) const
{
    return m_bySchemaName.value(schemaName, -1);
}

std::shared_ptr<const XdrSchema> XmlSchemaCache::find(std::string_view nameSpaceUtf8) const
{
    const auto found = m_byUtf8.find(nameSpaceUtf8);
    // The returned pointer shares ownership, so a caller's schema outlives a later remove, clear
    // or replacement of its entry.
    return found == m_byUtf8.end() ? nullptr : m_entries[std::size_t(found->second)].schema;
}

void XmlSchemaCache::checkRoom(const QString &nameSpace) const
{
    // A name already filed passes even in a full cache, because replacing it does not raise the
    // count: with 2000 of 2000 entries, a known name is replaced and a new one throws.
    if (indexOf(nameSpace) < 0 && count() >= m_limit)
        throw RaisedError(Xml_Schema, QStringLiteral("XmlSchemaCache/add"),
                          QStringLiteral("The schema cache is full (%1 schemas): \"%2\" is not added")
                              .arg(m_limit)
                              .arg(nameSpace.mid(SchemaNamespacePrefixLength)));
}

void XmlSchemaCache::add(const QString &nameSpace, pugi::xml_node schemaElement, const QString &xml)
{
    // Checked before compiling, so that a full cache refuses without the cost of a compilation;
    // the other add checks again for callers that bring a compiled schema.
    checkRoom(nameSpace);
    add(nameSpace, XdrSchema::Compile(schemaElement), xml);
}

void XmlSchemaCache::add(const QString &nameSpace, std::shared_ptr<const XdrSchema> schema, const QString &xml)
{
    checkRoom(nameSpace);
    const int index = indexOf(nameSpace);
    Entry entry;
    entry.nameSpace = nameSpace;
    entry.nameSpaceUtf8 = nameSpace.toStdString();
    entry.xml = xml;
    entry.schema = std::move(schema);
    // Placed after the room check, which may throw, so a refused add leaves the generation as it
    // was.
    noteChange();
    // A replacement keeps its name and its number, so the three maps stay right without being
    // touched.
    if (index >= 0) {
        m_entries[std::size_t(index)] = std::move(entry);
        return;
    }
    // count() is still the old size here and therefore the number the new entry gets: with three
    // entries the maps store 3 and push_back then fills place 3. The maps must be filled before
    // the entry is moved away.
    m_byName.insert(entry.nameSpace, count());
    if (isSchemaNamespace(entry.nameSpace))
        m_bySchemaName.insert(entry.name(), count());
    m_byUtf8.emplace(entry.nameSpaceUtf8, count());
    m_entries.push_back(std::move(entry));
}

bool XmlSchemaCache::remove(const QString &nameSpace)
{
    const int index = indexOf(nameSpace);
    if (index < 0)
        return false;
    noteChange();
    m_byName.remove(nameSpace);
    if (isSchemaNamespace(nameSpace))
        m_bySchemaName.remove(m_entries[std::size_t(index)].name());
    // The map keys are read from the entry itself, so the entry may be erased only after the maps
    // are done.
    m_byUtf8.erase(m_entries[std::size_t(index)].nameSpaceUtf8);
    m_entries.erase(m_entries.begin() + index);
    // Entries behind the gap moved down by one: after removing number 0 of three, the former 1 and
    // 2 must be found as 0 and 1.
    reindex(std::size_t(index));
    return true;
}

void XmlSchemaCache::reindex(std::size_t from)
{
    for (std::size_t i = from; i < m_entries.size(); ++i) {
        m_byName[m_entries[i].nameSpace] = int(i);
        if (isSchemaNamespace(m_entries[i].nameSpace))
            m_bySchemaName[m_entries[i].name()] = int(i);
        m_byUtf8[m_entries[i].nameSpaceUtf8] = int(i);
    }
}

void XmlSchemaCache::clear()
{
    noteChange();
    m_entries.clear();
    m_byName.clear();
    m_bySchemaName.clear();
    m_byUtf8.clear();
}

} // namespace qor
