// A value that may hold an action record: a record, an array of item records
// (an item list), or any plain dynamic value. Code that does not know what it
// holds asks for the type name, as records are told apart by it.
#pragma once

#include "actions/ActionRecord.h"
#include "core/Variant.h"

#include <QList>
#include <QString>
#include <variant>

namespace qor {

// The run time's "object doesn't support this property or method": a member
// that a record or value lacks.
inline constexpr qint32 System_MemberNotFound = 438;

class ActionValue
{
public:
    ActionValue() = default;
    ActionValue(const Variant &value);
    ActionValue(const ActionRecord &record);
    // An item list: records of the item type (for example
    // Qor_Out_Action_PostListItem), indexed from 0.
    static ActionValue itemList(const QString &itemType, const QList<ActionRecord> &items);

    bool isRecord() const;
    bool isItemList() const;
    bool isPlain() const;

    // The record; throws System_MemberNotFound when the value holds none.
    ActionRecord &record();
    const ActionRecord &record() const;
    // The items and their type; empty for a value that is no item list.
    const QList<ActionRecord> &items() const;
    QString itemType() const;
    // The plain value; empty for a record or an item list.
    Variant plain() const;

    // The record's type name, the item type followed by "()" for an item
    // list, and for a plain value the name of its kind ("String", "Long",
    // "Empty", "Null", ...).
    QString typeName() const;

private:
    struct ItemList
    {
        QString itemType;
        QList<ActionRecord> items;
    };
    std::variant<Variant, ActionRecord, ItemList> m_data;
};

} // namespace qor
