// The action vocabulary: the action names offered for record entry, the names
// of the bits of each action's RequestType word, the action name of a document
// or an XML text, and the exchange kind of every action record type (who asks,
// who answers, and with which action).
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QString>

namespace qor {

// Type-name prefixes of the two directions: device side towards the PMS (In,
// schemas "<Name>Schema_I") and PMS towards the devices (Out, "<Name>Schema_O").
inline const QString ActionInPrefix = QStringLiteral("Qor_In_Action_");
inline const QString ActionOutPrefix = QStringLiteral("Qor_Out_Action_");
inline const QString GlobalActionType = QStringLiteral("Qor_Gbl_Action");

// How an action record type takes part in an exchange.
enum ActionReqKind : qint32 {
    ReqKind_PmsNotice = 0,       // from the PMS, no answer
    ReqKind_PmsOrder = 1,        // from the PMS, starts something, no answer
    ReqKind_PmsAnswer = 2,       // the PMS answers a device request
    ReqKind_PmsRequest = 3,      // the PMS asks and waits
    ReqKind_Notice = 4,          // plain notice, no answer
    ReqKind_DeviceEvent = 5,     // event report of the device side, no answer
    ReqKind_DeviceAnswer = 6,    // the device side answers a PMS request
    ReqKind_DeviceRequest = 7,   // the device side asks and waits
    ReqKind_NoActionType = 8,    // not an action record type
};

// The file extension of the action type library: "Tlb".
QString GetActionLibExt();

// The key under which the PMS database identifies a posting destination of
// the kind; "UnDef" for a kind without one.
QString GetDestKeyField(qint32 kind);

// The 32 action names of the record-entry list, as a zero-based array.
Variant GetActionNames();

// Appends to list the names of the bits of flags that the action defines, in
// table order. The empty action name lists the names of all groups but the
// two link records.
void GetActionFlagNames(Variant &list, qint32 flags, const Variant &action);

// list + "+" + name, or name alone when list has no value; list unchanged when
// name already occurs in it as a part of the text.
QString AppendFlagName(const Variant &list, const QString &name);

// The action name of a record (its type name without the direction prefix;
// for a record without one, such as the global record, its ActionName field
// without such a prefix), or the full record type name of an action document
// held as XML text (ActionTypeOfXmlText). Any other value has no action name:
// throws System_MemberNotFound.
QString GetActionName(const ActionValue &action);

// The full record type name of a document from its schema name and element
// name: "Qor_In_Action_" or "Qor_Out_Action_" by the schema's "_I"/"_O"
// ending, nothing for any other ending.
QString ActionTypeOfDocument(const QString &schemaName, const QString &elementName);

// The full record type name of an action document given as XML text, from
// its schema reference xmlns="x-schema:<name>"; empty without one.
QString ActionTypeOfXmlText(const QString &xml);

// The exchange kind of a full record type name. For kinds 2, 3, 6 and 7
// replyName and requestName receive the answer and the request action of the
// exchange; otherwise they are left as they are. flags is the RequestType
// value and matters only for CcCourtesy.
qint32 GetActionReqType(const Variant &actionType, QString &replyName, QString &requestName,
                        const Variant &flags = Variant());

} // namespace qor
