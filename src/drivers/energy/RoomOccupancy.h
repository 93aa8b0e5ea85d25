// What the occupancy drivers of building and energy-management systems
// share: their profile, reading a class of service as let or vacant, and
// the resynchronisation request some of their devices send.
#pragma once

#include "actions/ActionRecord.h"
#include "drivers/common/DeviceDriverClass.h"
#include "core/Variant.h"

namespace qor {

// The profile of an energy-management driver that sends only room records
// of its own (no DataThrough).
DriverProfile OccupancyProfile(const QString &className, const QString &version);

// True when the class of service, without a leading "*", is a number other
// than 0; a text that is no number raises a numbered error.
bool ClassOfServiceLet(const Variant &classOfService);
// A DataResync request of the device, dated now.
ActionRecord DataResyncRequest(qint32 requestType);

} // namespace qor
