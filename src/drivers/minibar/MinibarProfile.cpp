// The profile of the minibar drivers.
#include "drivers/minibar/MinibarProfile.h"

namespace qor {

DriverProfile MinibarProfile(const QString &className, const QString &version, bool keepsUndelivered)
{
    DriverProfile profile = DriverProfile::of(className, version, QStringLiteral("MB"));
    profile.dataThrough = false;
    profile.keepUndelivered = keepsUndelivered;
    profile.keepNoticesOnly = true;
    return profile;
}

} // namespace qor
