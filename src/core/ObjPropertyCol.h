// The keyed collection that an interface object hands all its layers: its
// window, error object, monitor, layers and shared settings. Keys compare
// without regard to case and keep their order; putting an item under a key
// that is present replaces it and moves it last.
#pragma once

#include "core/Variant.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace qor {

class ObjPropertyCol
{
public:
    void set(const QString &key, const Variant &item);
    bool contains(const QString &key) const;
    // The item, or empty when the key is absent.
    Variant value(const QString &key) const;
    // True when an item was removed.
    bool remove(const QString &key);

    int count() const { return int(m_items.size()); }
    QStringList keys() const;
    const Variant &at(int index) const { return m_items.at(index).item; }

    // A new stamp with every set and remove, never handed out twice: two
    // collections with equal stamps (a copy and its original) hold the same
    // items, so what is worked out from them stays valid while it is equal.
    quint64 revision() const { return m_revision; }

    // The object held under the key, or nullptr.
    template<class T>
    T *object(const QString &key) const
    {
        return qobject_cast<T *>(value(key).objectValue());
    }

private:
    struct Entry
    {
        QString key;
        QString folded;
        Variant item;
    };
    qsizetype indexOf(const QString &key) const;
    void forget(qsizetype index);

    QList<Entry> m_items;
    // The position of each key, by the spelling it was set with (the usual
    // lookup, without folding) and by its folded form (any other spelling).
    QHash<QString, qsizetype> m_bySpelling;
    QHash<QString, qsizetype> m_byFolded;
    quint64 m_revision = nextRevision();

    static quint64 nextRevision();
};

} // namespace qor
