// Values that hold action records, item lists or plain values.
#include "actions/ActionValue.h"

#include "core/RaisedError.h"

namespace qor {

ActionValue::ActionValue(const Variant &value)
    : m_data(value)
{
}

ActionValue::ActionValue(const ActionRecord &record)
    : m_data(record)
{
}

ActionValue ActionValue::itemList(const QString &itemType, const QList<ActionRecord> &items)
{
    ActionValue value;
    value.m_data = ItemList{itemType, items};
    return value;
}

bool ActionValue::isRecord() const
{
    return std::holds_alternative<ActionRecord>(m_data);
}

bool ActionValue::isItemList() const
{
    return std::holds_alternative<ItemList>(m_data);
}

bool ActionValue::isPlain() const
{
    return std::holds_alternative<Variant>(m_data);
}

static RaisedError noRecord(const ActionValue &value)
{
    return RaisedError(System_MemberNotFound, QStringLiteral("ActionValue/record/"),
                       QStringLiteral("Object doesn't support this property or method (%1)").arg(value.typeName()));
}

ActionRecord &ActionValue::record()
{
    if (!isRecord())
        throw noRecord(*this);
    return std::get<ActionRecord>(m_data);
}

const ActionRecord &ActionValue::record() const
{
    if (!isRecord())
        throw noRecord(*this);
    return std::get<ActionRecord>(m_data);
}

const QList<ActionRecord> &ActionValue::items() const
{
    static const QList<ActionRecord> none;
    return isItemList() ? std::get<ItemList>(m_data).items : none;
}

QString ActionValue::itemType() const
{
    return isItemList() ? std::get<ItemList>(m_data).itemType : QString();
}

Variant ActionValue::plain() const
{
    return isPlain() ? std::get<Variant>(m_data) : Variant();
}

QString ActionValue::typeName() const
{
    if (isRecord())
        return std::get<ActionRecord>(m_data).typeName();
    if (isItemList())
        return std::get<ItemList>(m_data).itemType + QStringLiteral("()");
    const Variant &value = std::get<Variant>(m_data);
    switch (value.kind()) {
    case Variant::Kind::Empty: return QStringLiteral("Empty");
    case Variant::Kind::Null: return QStringLiteral("Null");
    case Variant::Kind::Boolean: return QStringLiteral("Boolean");
    case Variant::Kind::Integer: return QStringLiteral("Long");
    case Variant::Kind::Double: return QStringLiteral("Double");
    case Variant::Kind::Currency: return QStringLiteral("Currency");
    case Variant::Kind::Decimal: return QStringLiteral("Decimal");
    case Variant::Kind::Date: return QStringLiteral("Date");
    case Variant::Kind::Text: return QStringLiteral("String");
    case Variant::Kind::Error: return QStringLiteral("Error");
    case Variant::Kind::Array: return QStringLiteral("Variant()");
    case Variant::Kind::Object: return value.objectValue() ? QStringLiteral("Object") : QStringLiteral("Nothing");
    }
    return QString();
}

} // namespace qor
