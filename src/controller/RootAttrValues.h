// The attributes of a record's root that the routing and the answer
// matching read, taken in one pass over the root instead of one search of
// the element per attribute.
#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QVarLengthArray>
#include <initializer_list>

namespace qor {

class XmlDocClass;

class RootAttrValues
{
public:
    // Reads the named attributes of the document's root, which becomes the
    // current item. extraName, when not empty, is read as well (a name
    // taken from the configuration).
    RootAttrValues(XmlDocClass &doc, std::initializer_list<QLatin1StringView> names,
                   const QString &extraName = QString());

    // The attribute's value as RootAttrText reads it: empty when the root
    // has none. A name that was not asked for reads as empty.
    const QString &text(QLatin1StringView name) const;
    // Whether the attribute is there (with any value, even an empty one).
    bool has(QLatin1StringView name) const;
    // The value of extraName.
    const QString &extraText() const { return m_extra.value; }

private:
    struct Entry
    {
        QLatin1StringView name;
        QString value;
        bool found = false;
    };
    struct ExtraEntry
    {
        QByteArray name;
        QString value;
        bool found = false;
    };
    const Entry *find(QLatin1StringView name) const;

    QVarLengthArray<Entry, 12> m_entries;
    ExtraEntry m_extra;
};

} // namespace qor
