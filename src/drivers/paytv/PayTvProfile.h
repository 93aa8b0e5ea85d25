// What the pay-TV drivers share on the common driver frame: the family
// "VI", the link records made in XmlIn, no DataThrough of their own unless
// a driver asks for it, and the kept undelivered action only where the
// driver keeps one.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

DriverProfile PayTvProfile(const QString &className, const QString &version, bool keepsUndelivered);
// The profile of a pay-TV driver that keeps undelivered notices and puts
// answers of its own into its send road: they come back as DataThrough,
// and an action it sends nothing for is never kept.
DriverProfile PayTvAnsweringProfile(const QString &className, const QString &version);

// The TV right of a Tvright value: off when the value (trimmed, one leading
// "*" removed) is the number 0, on for any other value.
bool PayTvRightOn(const QString &tvright);

} // namespace qor
