// Action record types from the checked-in record table.
#include "actions/ActionRecordTypes.h"

#include "actions/ActionAttributeList.h"
#include "actions/ActionNames.h"
#include "actions/DataTable.h"
#include "embedded/ActionRecordTable.h"

#include <QHash>

namespace qor {

namespace {

// DefRef0 and DefRef1 both become DefRef, and the duplicate check keeps one entry. The family test
// must use the folded name, since it decides which of the two lists the member joins.
void addRecordMember(ActionRecordType &type, const QString &name)
{
    // A family element (DefRef0) stands for its whole family (DefRef).
    QString member = name;
    if (const ActionAttributeRef ref = FindActionAttribute(name); ref && ref.index >= 0)
        member = ref.def->name;
    QStringList &members = FindActionFamily(member) ? type.familyMembers : type.scalarMembers;
    if (!members.contains(member))
        members.append(member);
}

// A row holds type name, schema, declaration flag, member tokens and item list, with "-" for no
// schema or list. value() yields an empty string for a missing cell, so a short row does not fail.
ActionRecordType parseRow(const QStringList &cells)
{
    ActionRecordType type;
    type.typeName = cells.value(0);
    if (cells.value(1) != u"-")
        type.schemaName = cells.value(1);
    type.xmlDeclaration = cells.value(2) == u"yes";
    // "+Name" marks a member the schema does not declare and "Name!" a required one. Only one mark
    // is stripped per token, and that must happen before addRecordMember looks the name up.
    for (QString token : cells.value(3).split(u' ', Qt::SkipEmptyParts)) {
        ActionRecordMember member;
        if (token.startsWith(u'+')) {
            member.declared = false;
            token.remove(0, 1);
        } else if (token.endsWith(u'!')) {
            member.required = true;
            token.chop(1);
        }
        member.name = token;
        type.members.append(member);
        addRecordMember(type, token);
    }
    if (cells.value(4) != u"-")
        type.itemList = cells.value(4);
    return type;
}

struct RecordTypeTable
{
    QList<ActionRecordType> types;
    QHash<QString, int> position;
};

const RecordTypeTable &recordTypeTable()
{
    // Filled on first use and unchanged afterwards, which keeps the pointers from
    // FindActionRecordType valid. The position is taken before the append, so the first row gets
    // 0.
    static const RecordTypeTable table = [] {
        RecordTypeTable t;
        for (const QStringList &cells : ReadDataTable(data::ActionRecordTable, data::ActionRecordTableSize)) {
            t.position.insert(cells.value(0), int(t.types.size()));
            t.types.append(parseRow(cells));
        }
        return t;
    }();
    return table;
}

} // namespace

// A name with neither prefix comes back whole.
QString ActionRecordType::elementName() const
{
    if (typeName.startsWith(ActionOutPrefix))
        return typeName.mid(ActionOutPrefix.size());
    if (typeName.startsWith(ActionInPrefix))
        return typeName.mid(ActionInPrefix.size());
    return typeName;
}

bool ActionRecordType::isOut() const
{
    return typeName.startsWith(ActionOutPrefix);
}

const QList<ActionRecordType> &ActionRecordTypes()
{
    return recordTypeTable().types;
}

const ActionRecordType *FindActionRecordType(const QString &typeName)
{
    const RecordTypeTable &table = recordTypeTable();
    const auto it = table.position.constFind(typeName);
    return it == table.position.constEnd() ? nullptr : &table.types.at(*it);
}

} // namespace qor
