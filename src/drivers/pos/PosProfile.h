// What the point-of-sale drivers share on the common driver frame: the
// family "PO", the link records made in XmlIn, nothing kept when a record
// is not delivered, and DataThrough only for the drivers that put records
// of their own into the send road; and the helpers their answers share.
#pragma once

#include "actions/ActionRecord.h"
#include "drivers/common/DeviceDriverClass.h"

namespace qor {

DriverProfile PosProfile(const QString &className, const QString &version, bool queuesRecords);

// The attribute's text; empty when it has no value.
QString PosText(const ActionRecord &record, const char *name);
// Follows the PMS's configuration flags (DefRef9 of LinkPmsConf, a "|"
// list): "PosGfnInPI:1" makes guest lists prefer GuestFormattedname,
// "PosGfnInPI:0" use GuestName only; without either the switch stays.
void FollowFormattedNameFlag(const QString &flags, bool &formattedNames);
// Whether the text is digits with an optional sign (and blanks around):
// a whole number whatever its size, so that one beyond 64 bits, which no
// plain reading takes, still counts as a number beyond a sum's range.
bool WholeDigits(const QString &text);

} // namespace qor
