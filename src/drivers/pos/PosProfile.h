// What the point-of-sale drivers share on the common driver frame: the
// family "PO", the link records made in XmlIn, nothing kept when a record
// is not delivered, and DataThrough only for the drivers that put records
// of their own into the send road.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

DriverProfile PosProfile(const QString &className, const QString &version, bool queuesRecords);

} // namespace qor
