// The attribute lists the pickers build from the record schemas of the open
// interface: the reference fields a view definition can fill in an action
// (DefRef<n>, GuestFormattedname, Track2, Track1), the actions that carry
// them, and the "Attribute = "name"" items of a schema's attributes.
#pragma once

#include <QStringList>

namespace qor {

class XmlDocClass;

class DbsActionRefs
{
public:
    // The reference fields of an action in one direction, joined by ";".
    // key is the action name followed by "_O"/"_I" or by "Schema_O"/
    // "Schema_I": only its beginning and its last character count. Empty
    // when the action carries none.
    static QString RefFields(const QString &key);

    // The attribute names of the empty record of a cached schema, its
    // items' included, "xmlns" left out; false when the cache lacks the
    // schema.
    static bool SchemaAttributes(const XmlDocClass &cache, const QString &schema, QStringList &names);
    // The element names each cached schema declares, schema by schema in
    // the order of the cache; within a schema from the last to the first
    // when lastFirst.
    static QStringList DeclaredElements(const XmlDocClass &cache, bool lastFirst);

    // "Attribute = "name"" for a name.
    static QString AttributeItem(const QString &name);
    // Appends the items of a schema's attributes that items lacks.
    static void AddSchemaAttrItems(const XmlDocClass &cache, const QString &schema, QStringList &items);
    // Appends the item of a name when a cached schema, outgoing first,
    // mentions it; nothing for an empty name.
    static void AddKnownAttrItem(const XmlDocClass &in, const XmlDocClass &out, const QString &name,
                                 QStringList &items);
    // Appends the items of the attributes of an action's schema in one
    // direction ("I" incoming, anything else outgoing) that can take a view
    // value, leaving out items already there. A posting inquiry's
    // PostInformation stands for its Track2.
    static void AddRefAttrItems(const XmlDocClass &in, const XmlDocClass &out, const QString &action,
                                const QString &direction, QStringList &items);
};

} // namespace qor
