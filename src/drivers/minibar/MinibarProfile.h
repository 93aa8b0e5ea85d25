// What the minibar drivers share on the common driver frame: the family
// "MB", no DataThrough of their own unless a driver asks for it, and the
// kept undelivered notice only where the driver keeps one.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

DriverProfile MinibarProfile(const QString &className, const QString &version, bool keepsUndelivered);

} // namespace qor
