// The profile of the pay-TV drivers.
#include "drivers/paytv/PayTvProfile.h"

namespace qor {

DriverProfile PayTvProfile(const QString &className, const QString &version, bool keepsUndelivered)
{
    DriverProfile profile = DriverProfile::of(className, version, QStringLiteral("VI"));
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = false;
    profile.keepUndelivered = keepsUndelivered;
    // The keep step runs after every Send that did not fail, the actions
    // the driver sends nothing for included.
    profile.keepUnhandled = keepsUndelivered;
    profile.keepNoticesOnly = true;
    return profile;
}

DriverProfile PayTvAnsweringProfile(const QString &className, const QString &version)
{
    DriverProfile profile = PayTvProfile(className, version, true);
    profile.dataThrough = true;
    profile.keepUnhandled = false;
    return profile;
}

bool PayTvRightOn(const QString &tvright)
{
    QString value = tvright.trimmed();
    if (value.startsWith(u'*'))
        value.remove(0, 1);
    bool numeric = false;
    const double number = value.trimmed().toDouble(&numeric);
    return !(numeric && number == 0.0);
}

} // namespace qor
