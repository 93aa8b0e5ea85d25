// Property collection of an interface object.
#include "core/ObjPropertyCol.h"

#include <atomic>

namespace qor {

quint64 ObjPropertyCol::nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

qsizetype ObjPropertyCol::indexOf(const QString &key) const
{
    const QString folded = key.toCaseFolded();
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].folded == folded)
            return i;
    }
    return -1;
}

void ObjPropertyCol::set(const QString &key, const Variant &item)
{
    remove(key);
    m_items.append(Entry{key, key.toCaseFolded(), item});
    m_revision = nextRevision();
}

bool ObjPropertyCol::contains(const QString &key) const
{
    return indexOf(key) >= 0;
}

Variant ObjPropertyCol::value(const QString &key) const
{
    const qsizetype i = indexOf(key);
    return i >= 0 ? m_items[i].item : Variant();
}

bool ObjPropertyCol::remove(const QString &key)
{
    const qsizetype i = indexOf(key);
    if (i < 0)
        return false;
    m_items.removeAt(i);
    m_revision = nextRevision();
    return true;
}

QStringList ObjPropertyCol::keys() const
{
    QStringList k;
    for (const Entry &e : m_items)
        k.append(e.key);
    return k;
}

} // namespace qor
