// A record root's attributes read in one pass.
#include "controller/RootAttrValues.h"

#include "xml/XmlDocClass.h"

#include <cstring>

namespace qor {

namespace {
// Copies the wanted root attributes in one walk when the object is built and answers lookups from
// that copy, so later changes to the document do not show. A name that was not asked for and an
// attribute that is absent both give empty text; only has() tells an absent attribute from an
// empty one.
const QString kEmpty;
}

RootAttrValues::RootAttrValues(XmlDocClass &doc, std::initializer_list<QLatin1StringView> names,
                               const QString &extraName)
{
    for (QLatin1StringView name : names)
        m_entries.append(Entry{name, QString(), false});
    // The names in the document are compared byte by byte, so the extra name is turned into UTF-8
    // once, before the walk.
    if (!extraName.isEmpty())
        m_extra.name = extraName.toUtf8();
    doc.SelectRootElement();
    // The first attribute of a name counts, as the element's own search
    // finds it.
    doc.ForEachAttr([this](const char *storedName, const QString &value) {
        const std::size_t length = std::strlen(storedName);
        for (Entry &e : m_entries) {
            // Equal lengths are checked first, which keeps memcmp inside both names.
            if (!e.found && std::size_t(e.name.size()) == length
                && std::memcmp(e.name.data(), storedName, length) == 0) {
                e.value = value;
                e.found = true;
                break;
            }
        }
        // Tested apart from the list, so a name that is both listed and extra fills both.
        if (!m_extra.found && !m_extra.name.isEmpty() && std::size_t(m_extra.name.size()) == length
            && std::memcmp(m_extra.name.constData(), storedName, length) == 0) {
            m_extra.value = value;
            m_extra.found = true;
        }
    });
}

const RootAttrValues::Entry *RootAttrValues::find(QLatin1StringView name) const
{
    for (const Entry &e : m_entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

const QString &RootAttrValues::text(QLatin1StringView name) const
{
    const Entry *e = find(name);
    // A reference is returned, so the empty string must outlive the call.
    return e ? e->value : kEmpty;
}

bool RootAttrValues::has(QLatin1StringView name) const
{
    const Entry *e = find(name);
    return e && e->found;
}

} // namespace qor
