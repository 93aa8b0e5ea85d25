// The schema cache shared by documents.
#include "xml/XmlSchemaCache.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

namespace qor {

const XmlSchemaCache::Entry &XmlSchemaCache::at(int index) const
{
    if (index < 0 || index >= count())
        throw RaisedError(System_SubscriptOutOfRange, QStringLiteral("XmlSchemaCache/at"),
                          QStringLiteral("No schema number %1 in the cache").arg(index));
    return m_entries[std::size_t(index)];
}

int XmlSchemaCache::indexOf(const QString &nameSpace) const
{
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].nameSpace == nameSpace)
            return int(i);
    }
    return -1;
}

std::shared_ptr<const XdrSchema> XmlSchemaCache::find(std::string_view nameSpaceUtf8) const
{
    for (const Entry &entry : m_entries) {
        if (entry.nameSpaceUtf8 == nameSpaceUtf8)
            return entry.schema;
    }
    return nullptr;
}

void XmlSchemaCache::add(const QString &nameSpace, pugi::xml_node schemaElement, const QString &xml)
{
    Entry entry;
    entry.nameSpace = nameSpace;
    entry.nameSpaceUtf8 = nameSpace.toStdString();
    entry.xml = xml;
    entry.schema = XdrSchema::Compile(schemaElement);
    const int index = indexOf(nameSpace);
    if (index >= 0)
        m_entries[std::size_t(index)] = std::move(entry);
    else
        m_entries.push_back(std::move(entry));
}

bool XmlSchemaCache::remove(const QString &nameSpace)
{
    const int index = indexOf(nameSpace);
    if (index < 0)
        return false;
    m_entries.erase(m_entries.begin() + index);
    return true;
}

void XmlSchemaCache::clear()
{
    m_entries.clear();
}

} // namespace qor
