// The link profile every door-lock driver starts from: the family "DL",
// key-service requests (RequestType 128), no DataThrough and nothing kept
// for the next link when undelivered. A driver sets what is its own.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

DriverProfile DoorLockProfile(const QString &className, const QString &version);

} // namespace qor
