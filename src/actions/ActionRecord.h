// One action record: a record type by name with its members, read and
// written by member name as dynamic values, and its item lists. The members
// of each type come from the record-type table; the global record
// Qor_Gbl_Action has every attribute and every item list, and a
// Db_Out_Action_<Name> record the members of Qor_Out_Action_<Name>.
#pragma once

#include "core/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

namespace qor {

class ActionRecord
{
public:
    // A record of no type; it has no members.
    ActionRecord();

    // A new record of the type with every member empty and every family
    // array sized (DefRef 0 to 63, CrossReference 0 to 9, ...); nullopt for
    // a type name that the system does not know.
    static std::optional<ActionRecord> create(const QString &typeName);
    static bool isKnownType(const QString &typeName);

    const QString &typeName() const;
    bool isValid() const;

    // Single attributes and family array members, by exact name.
    bool hasMember(const QString &name) const;
    std::optional<Variant> member(const QString &name) const;
    // False when the type lacks the member, or a family member is given
    // something other than an array of its size.
    bool setMember(const QString &name, const Variant &value);
    QStringList memberNames() const;

    // Item lists (PostListItem, GuestBillItem, GuestMessTextItem).
    bool hasItemList(const QString &name) const;
    // The type name of the items of the list, or empty.
    QString itemTypeOf(const QString &listName) const;
    std::optional<QList<ActionRecord>> itemList(const QString &name) const;
    // False when the type lacks the list or an item is of another type.
    bool setItemList(const QString &name, const QList<ActionRecord> &items);
    QStringList itemListNames() const;

    struct Layout;

private:
    explicit ActionRecord(std::shared_ptr<const Layout> layout);

    std::shared_ptr<const Layout> m_layout;
    QList<Variant> m_values;                 // by member position in the layout
    QList<QList<ActionRecord>> m_itemLists;  // by list position in the layout
};

} // namespace qor
