// The action record types and their members, from the one checked-in table
// that the built-in schema set is generated from as well: for each record
// type its schema (if any), the members in declaration order with the
// schema's required marks, the members the schema does not declare, and its
// item list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace qor {

struct ActionRecordMember
{
    QString name;          // a single attribute, a family element (DefRef0) or a bare family (DefRef)
    bool declared = true;  // declared by the type's schema
    bool required = false; // declared with required="yes"
};

struct ActionRecordType
{
    QString typeName;      // Qor_In_Action_<Name> or Qor_Out_Action_<Name>
    QString schemaName;    // empty when the type has no schema
    bool xmlDeclaration = true;
    QList<ActionRecordMember> members;
    QString itemList;      // child element and item-list member; empty for none

    // The members of a record of the type: single attributes and the family
    // array members (DefRef, Subtotal, ...), each once, in table order.
    QStringList scalarMembers;
    QStringList familyMembers;

    // The action's name: the type name without its direction prefix.
    QString elementName() const;
    bool isOut() const;
};

// All record types in table order (the load order of the schema set).
const QList<ActionRecordType> &ActionRecordTypes();
// The type of that exact name, or nullptr.
const ActionRecordType *FindActionRecordType(const QString &typeName);

} // namespace qor
