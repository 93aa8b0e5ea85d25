// The attribute list of action records, from the checked-in table.
#include "actions/ActionAttributeList.h"

#include "actions/DataTable.h"
#include "embedded/ActionAttributeTable.h"

#include <QHash>
#include <QStringList>

namespace qor {

namespace {

// A text other than the two words, an empty cell included, falls through to AsIs, so such a row
// stores its values unconverted.
ActionStoredForm formOf(const QString &cell)
{
    if (cell == u"int")
        return ActionStoredForm::Integer;
    if (cell == u"amount")
        return ActionStoredForm::Amount;
    return ActionStoredForm::AsIs;
}

struct AttributeTable
{
    QList<ActionAttributeDef> list;
    // Holds indices rather than pointers, because the list may move its elements while it still
    // grows.
    QHash<QString, int> position;  // name (single) or family name -> list index
};

const AttributeTable &attributeTable()
{
    // Built on the first call and constant afterwards, so the definition pointers handed out below
    // stay valid as long as the program runs.
    static const AttributeTable table = [] {
        AttributeTable t;
        for (const QStringList &cells :
             ReadDataTable(data::ActionAttributeTable, data::ActionAttributeTableSize)) {
            ActionAttributeDef def;
            def.name = cells.value(0);
            def.familySize = cells.value(1).toInt();
            // A cell may hold two parts, "a;b": the first is for element 0, the last for the other
            // elements. Without a semicolon both are the same text. Splitting an empty cell still
            // yields one empty part, so first() and last() have something to return.
            const QStringList samples = cells.value(2).split(u';');
            const QStringList forms = cells.value(3).split(u';');
            def.sample = samples.last();
            def.sample0 = samples.first();
            def.form = formOf(forms.last());
            def.form0 = formOf(forms.first());
            // Must come before the append: the size at this point is the index the new definition
            // is about to get.
            t.position.insert(def.name, int(t.list.size()));
            t.list.append(def);
        }
        return t;
    }();
    return table;
}

} // namespace

const QList<ActionAttributeDef> &ActionAttributeList()
{
    return attributeTable().list;
}

const ActionAttributeDef *FindActionFamily(const QString &name)
{
    const AttributeTable &table = attributeTable();
    const auto it = table.position.constFind(name);
    if (it == table.position.constEnd() || !table.list.at(*it).isFamily())
        return nullptr;
    return &table.list.at(*it);
}

ActionAttributeRef FindActionAttribute(const QString &name)
{
    const AttributeTable &table = attributeTable();
    const auto it = table.position.constFind(name);
    if (it != table.position.constEnd()) {
        const ActionAttributeDef &def = table.list.at(*it);
        // A bare family name is listed but names no single element, so it answers as not found;
        // FindActionFamily is the lookup for it.
        return def.isFamily() ? ActionAttributeRef{} : ActionAttributeRef{&def, -1};
    }
    // A family element: the family name and a decimal index without leading zeros.
    qsizetype digits = 0;
    // isDigit also accepts digits of other scripts, hence the extra limit to ASCII.
    while (digits < name.size() && name.at(name.size() - 1 - digits).isDigit()
           && name.at(name.size() - 1 - digits).unicode() < 128)
        ++digits;
    if (digits == 0 || digits > 2)
        return {};
    const QString indexText = name.right(digits);
    if (indexText.size() > 1 && indexText.startsWith(u'0'))
        return {};
    // For example "DefRef12" is looked up as family "DefRef" with index 12, which counts only if
    // the family has at least 13 elements.
    const ActionAttributeDef *family = FindActionFamily(name.left(name.size() - digits));
    const int index = indexText.toInt();
    if (!family || index >= family->familySize)
        return {};
    return {family, index};
}

} // namespace qor
