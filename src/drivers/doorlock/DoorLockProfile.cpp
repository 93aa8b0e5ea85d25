// The link profile of the door-lock drivers.
#include "drivers/doorlock/DoorLockProfile.h"

namespace qor {

DriverProfile DoorLockProfile(const QString &className, const QString &version)
{
    DriverProfile profile = DriverProfile::of(className, version, QStringLiteral("DL"));
    profile.dataThrough = false;
    profile.keepUndelivered = false;
    profile.linkRequestType = 128;
    return profile;
}

} // namespace qor
