// Property collection of an interface object.
#include "core/ObjPropertyCol.h"

#include <QVarLengthArray>

#include <atomic>

namespace qor {

quint64 ObjPropertyCol::nextRevision()
{
    // One counter serves all collections in the process, and its atomic increment gives concurrent
    // callers different stamps. A newly built collection draws one too, so two separately built
    // empty collections differ.
    static std::atomic<quint64> last{0};
    return ++last;
}

// Keys are looked up far more often than set: by the spelling they were
// set with they are found without folding; a key of plain ASCII is folded
// on the stack.
qsizetype ObjPropertyCol::indexOf(const QString &key) const
{
    const auto spelt = m_bySpelling.constFind(key);
    if (spelt != m_bySpelling.cend())
        return *spelt;
    if (m_items.isEmpty())
        return -1;
    QVarLengthArray<QChar, 64> ascii;
    for (const QChar c : key) {
        const char16_t u = c.unicode();
        if (u >= 0x80)
            return m_byFolded.value(key.toCaseFolded(), -1);
        // For ASCII, shifting A to Z down gives the same text as toCaseFolded, so the result
        // matches the keys of m_byFolded.
        ascii.append(QChar(u >= u'A' && u <= u'Z' ? char16_t(u + (u'a' - u'A')) : u));
    }
    // fromRawData doesn't copy the characters: the string is valid only while ascii lives, which
    // is enough for this lookup.
    return m_byFolded.value(QString::fromRawData(ascii.constData(), ascii.size()), -1);
}

void ObjPropertyCol::forget(qsizetype index)
{
    const Entry &e = m_items[index];
    // e refers into m_items, so both hashes must drop its keys before the item is removed.
    m_bySpelling.remove(e.key);
    m_byFolded.remove(e.folded);
    m_items.removeAt(index);
    if (index == m_items.size())
        return;
    // Items behind the gap moved up by one. With three items, removing index 0 turns the stored
    // positions 1 and 2 into 0 and 1. Removing the last item shifts nothing, hence the return
    // above.
    for (QHash<QString, qsizetype> *positions : {&m_bySpelling, &m_byFolded}) {
        for (auto it = positions->begin(); it != positions->end(); ++it) {
            if (*it > index)
                --*it;
        }
    }
}

void ObjPropertyCol::set(const QString &key, const Variant &item)
{
    // Removing first drops an entry stored under another spelling of the key as well, so each item
    // has exactly one position in either hash. The index is taken after this, when the list has
    // its final length.
    remove(key);
    const qsizetype index = m_items.size();
    m_items.append(Entry{key, key.toCaseFolded(), item});
    m_bySpelling.insert(key, index);
    m_byFolded.insert(m_items.last().folded, index);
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
    // An absent key leaves the stamp as it was, so results worked out from the collection stay
    // valid.
    if (i < 0)
        return false;
    forget(i);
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
