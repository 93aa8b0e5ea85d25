// Action records and their layouts by type name.
#include "actions/ActionRecord.h"

#include "actions/ActionAttributeList.h"
#include "actions/ActionNames.h"
#include "actions/ActionRecordTypes.h"

#include <QHash>
#include <mutex>

namespace qor {

namespace {

const QString dbOutPrefix = QStringLiteral("Db_Out_Action_");

// The lists a global record carries.
const QStringList allItemLists = {QStringLiteral("PostListItem"), QStringLiteral("GuestBillItem"),
                                  QStringLiteral("GuestMessTextItem")};

} // namespace

// Built once per type name and then shared read-only by the records of that type. A position from
// memberAt indexes members, familySizes and a record's m_values alike, and one from itemListAt
// indexes itemLists and m_itemLists, so entries may only be appended through the two add methods.
struct ActionRecord::Layout
{
    QString typeName;
    QStringList members;          // scalars first, then family arrays
    QList<int> familySizes;       // 0 for a scalar, by member position
    QHash<QString, int> memberAt;
    QStringList itemLists;
    QHash<QString, int> itemListAt;

    void addMember(const QString &name, int familySize)
    {
        memberAt.insert(name, int(members.size()));
        members.append(name);
        familySizes.append(familySize);
    }
    void addItemList(const QString &name)
    {
        itemListAt.insert(name, int(itemLists.size()));
        itemLists.append(name);
    }
};

namespace {

using LayoutPtr = std::shared_ptr<const ActionRecord::Layout>;

LayoutPtr layoutOfTable(const QString &typeName, const ActionRecordType &type)
{
    auto layout = std::make_shared<ActionRecord::Layout>();
    layout->typeName = typeName;
    for (const QString &name : type.scalarMembers)
        layout->addMember(name, 0);
    // The lookup result is dereferenced unchecked because addRecordMember files a name under
    // familyMembers only when FindActionFamily knows it.
    for (const QString &name : type.familyMembers)
        layout->addMember(name, FindActionFamily(name)->familySize);
    if (!type.itemList.isEmpty())
        layout->addItemList(type.itemList);
    return layout;
}

LayoutPtr globalLayout()
{
    auto layout = std::make_shared<ActionRecord::Layout>();
    layout->typeName = GlobalActionType;
    // Members keep the order of the attribute list here, so familySizes, not the position, tells a
    // family array from a scalar.
    for (const ActionAttributeDef &def : ActionAttributeList())
        layout->addMember(def.name, def.familySize);
    for (const QString &name : allItemLists)
        layout->addItemList(name);
    return layout;
}

LayoutPtr buildLayout(const QString &typeName)
{
    if (typeName == GlobalActionType)
        return globalLayout();
    if (const ActionRecordType *type = FindActionRecordType(typeName))
        return layoutOfTable(typeName, *type);
    // Db_Out_Action_X is looked up as Qor_Out_Action_X, but the layout keeps the name asked for,
    // so the record still reports its Db_Out_ type name.
    if (typeName.startsWith(dbOutPrefix)) {
        const QString outType = ActionOutPrefix + typeName.mid(dbOutPrefix.size());
        if (const ActionRecordType *type = FindActionRecordType(outType))
            return layoutOfTable(typeName, *type);
    }
    return nullptr;
}

// The lock stays held while a layout is built, so threads asking for the same name get one shared
// layout. buildLayout must therefore not call back into layoutOf, since the mutex is not
// recursive. A null result is stored too, and a repeated unknown name is answered without another
// table search.
LayoutPtr layoutOf(const QString &typeName)
{
    static std::mutex mutex;
    static QHash<QString, LayoutPtr> layouts;
    const std::lock_guard lock(mutex);
    const auto it = layouts.constFind(typeName);
    if (it != layouts.constEnd())
        return *it;
    LayoutPtr layout = buildLayout(typeName);
    layouts.insert(typeName, layout);
    return layout;
}

Variant emptyFamily(int size)
{
    return Variant::array(QList<Variant>(size));
}

} // namespace

ActionRecord::ActionRecord() = default;

// Needs a non-null layout, which create checks beforehand. The body reads m_layout because the
// parameter has been moved from.
ActionRecord::ActionRecord(std::shared_ptr<const Layout> layout)
    : m_layout(std::move(layout))
{
    for (int size : m_layout->familySizes)
        m_values.append(size > 0 ? emptyFamily(size) : Variant());
    m_itemLists.resize(m_layout->itemLists.size());
}

std::optional<ActionRecord> ActionRecord::create(const QString &typeName)
{
    LayoutPtr layout = layoutOf(typeName);
    if (!layout)
        return std::nullopt;
    return ActionRecord(std::move(layout));
}

bool ActionRecord::isKnownType(const QString &typeName)
{
    return layoutOf(typeName) != nullptr;
}

// The static empty string gives a record without a type something that outlives the call to return
// by reference.
const QString &ActionRecord::typeName() const
{
    static const QString none;
    return m_layout ? m_layout->typeName : none;
}

bool ActionRecord::isValid() const
{
    return m_layout != nullptr;
}

bool ActionRecord::hasMember(const QString &name) const
{
    return m_layout && m_layout->memberAt.contains(name);
}

// nullopt means that the type lacks the member; a member that exists but was not set yields an
// empty Variant, or an array of empty ones for a family.
std::optional<Variant> ActionRecord::member(const QString &name) const
{
    if (!hasMember(name))
        return std::nullopt;
    return m_values.at(m_layout->memberAt.value(name));
}

bool ActionRecord::setMember(const QString &name, const Variant &value)
{
    if (!hasMember(name))
        return false;
    const int at = m_layout->memberAt.value(name);
    const int familySize = m_layout->familySizes.at(at);
    // With a family size of 64, only an array with lower bound 0 and exactly 64 elements passes;
    // one of 10 elements, or one starting at 1, is refused and the old value stays. A scalar has
    // size 0 and takes any value unchecked.
    if (familySize > 0 && !(value.isArray() && value.lowerBound() == 0 && value.elements().size() == familySize))
        return false;
    m_values[at] = value;
    return true;
}

QStringList ActionRecord::memberNames() const
{
    return m_layout ? m_layout->members : QStringList();
}

bool ActionRecord::hasItemList(const QString &name) const
{
    return m_layout && m_layout->itemListAt.contains(name);
}

QString ActionRecord::itemTypeOf(const QString &listName) const
{
    return hasItemList(listName) ? ActionOutPrefix + listName : QString();
}

std::optional<QList<ActionRecord>> ActionRecord::itemList(const QString &name) const
{
    if (!hasItemList(name))
        return std::nullopt;
    return m_itemLists.at(m_layout->itemListAt.value(name));
}

// Replaces the whole list. Every item is checked before the assignment, so one wrong item leaves
// the previous list intact. An empty list passes and clears the old one, while an item of no type
// has an empty type name and is refused.
bool ActionRecord::setItemList(const QString &name, const QList<ActionRecord> &items)
{
    if (!hasItemList(name))
        return false;
    const QString itemType = itemTypeOf(name);
    for (const ActionRecord &item : items) {
        if (item.typeName() != itemType)
            return false;
    }
    m_itemLists[m_layout->itemListAt.value(name)] = items;
    return true;
}

QStringList ActionRecord::itemListNames() const
{
    return m_layout ? m_layout->itemLists : QStringList();
}

} // namespace qor
