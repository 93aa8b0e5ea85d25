// The profile of the point-of-sale drivers.
#include "drivers/pos/PosProfile.h"

namespace qor {

DriverProfile PosProfile(const QString &className, const QString &version, bool queuesRecords)
{
    DriverProfile profile;
    profile.className = className;
    profile.version = version;
    profile.interfaceFamily = QStringLiteral("PO");
    profile.linkRecordsInXmlIn = true;
    profile.dataThrough = queuesRecords;
    profile.keepUndelivered = false;
    return profile;
}

} // namespace qor
