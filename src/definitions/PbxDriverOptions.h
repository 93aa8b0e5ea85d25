// The options of the telephone-switch and voicemail drivers: every such
// driver's option group runs the driver's steps from the checked-in option
// table, hands an object whose charge port is chosen to the field-position
// driver with its record layout, and ends with the double-posting items
// when the driver offers a choice of double-posting types. These groups are
// the telephone-switch and voicemail branches of the driver factory
// (DefParsePbxObject, DefParsePbxObject2), looked up by stem.
#pragma once

#include <QStringList>

namespace qor {

class DriverFactory;
struct DriverNodeRun;

// The driver stems of the option table, in alphabetical order.
QStringList PbxOptionStems();

// The option group of the node's stem. A charge-port object gets a new
// field-position driver and the items of its record layout instead of its
// own driver's remaining items. Returns the result of the last declaration.
qint32 DefPbxDriverOptions(DriverNodeRun &node);

// The double-posting items of a driver that offers the given types: the size,
// and, once the stored size is not 0, the type (one of the types, the first
// the default) and the field the check ignores. Nothing without types.
qint32 DefPbxDoublePostingItems(DriverNodeRun &node, const QStringList &types);

// Enters the option groups of the telephone-switch and voicemail stems and of
// the two call-record layouts (field-position and printer-port driver),
// keeping the creators already registered.
void RegisterPbxDriverOptions(DriverFactory &factory);

} // namespace qor
