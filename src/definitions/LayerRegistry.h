// A registry from a layer name to the function that creates the layer
// class: the common part of the framing and transport factories. Names
// compare exactly, letter case included.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace qor {

template<class Layer>
class LayerRegistry
{
public:
    using Creator = std::function<std::unique_ptr<Layer>()>;

    // Adds or replaces the creator of a name.
    void add(const QString &name, Creator create)
    {
        for (Entry &entry : m_entries) {
            if (entry.name == name) {
                entry.create = std::move(create);
                return;
            }
        }
        m_entries.append(Entry{name, std::move(create)});
    }
    // The creator of exactly that name; nullptr for none.
    const Creator *find(const QString &name) const
    {
        for (const Entry &entry : m_entries) {
            if (entry.name == name && entry.create)
                return &entry.create;
        }
        return nullptr;
    }
    bool hasCreator(const QString &name) const { return find(name) != nullptr; }
    QStringList names() const
    {
        QStringList list;
        for (const Entry &entry : m_entries)
            list.append(entry.name);
        return list;
    }
    void clear() { m_entries.clear(); }

private:
    struct Entry
    {
        QString name;
        Creator create;
    };
    QList<Entry> m_entries;
};

} // namespace qor
