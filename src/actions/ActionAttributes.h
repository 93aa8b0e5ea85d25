// Access to the attributes of action records by name, their item lists, and
// the record copy that turns a request record into its answer or into the
// global record and back.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"

#include <QString>

namespace qor {

// The value of the named attribute of the record. A listed attribute that
// the record lacks reads as empty, a name outside the attribute list as null
// ("XMLNS" in any letter case as empty). On the global record whose
// ActionName is "GetDefaults" the attribute's sample value is answered
// instead. Never throws.
Variant GetActionAttr(const ActionValue &record, const Variant &name);

// Stores the value in the named attribute. Integer attributes (DefRef0,
// NoPost, MinibarArtNum, MeterPulse, MaximumGuestsNum) turn a numeric value
// into a 32-bit integer first, in the caller's value too; amount attributes
// store the value with the local decimal separator. An unlisted name or a
// member the record lacks changes nothing. Never throws.
void SetActionAttr(ActionValue &record, const Variant &name, Variant &value);
void SetActionAttr(ActionRecord &record, const Variant &name, Variant &value);

// The value's text with the local decimal separator: a local number without
// grouping stays as it is, a text in the plain form (digits, one point) gets
// the local separator in place of the point, anything else is returned
// unchanged. Throws for a value without a text form (null).
QString AmountToLocalSep(const Variant &value);

// "PostListItem", "GuestBillItem", "GuestMessTextItem": the record's item
// list (throws when the record has none of that name);
// "Qor_Out_Action_PostListItem()" and its two siblings: a new list of one
// empty item; any other name: the record itself.
ActionValue GetItemList(const ActionValue &record, const QString &listName);

// Stores an item list into the record's list of that name (throws when the
// record lacks it or the items are of another type); any other name
// replaces the record by the items.
void SetItemList(ActionValue &record, const QString &listName, const ActionValue &items);

// Copies every item list and every attribute that both records have, by
// name; into a global record its ActionName becomes the source's type name
// (Db_ read as Qor_). Both type names must begin with "Qor_" or "Db_",
// otherwise error 0x80040001 (source "QorAction") is raised and nothing is
// copied. Returns true.
bool CopyActionRec(const ActionValue &source, ActionValue &target);

} // namespace qor
