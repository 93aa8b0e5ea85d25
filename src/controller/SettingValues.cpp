// Whole-number settings of a link controller as its configuration gives them.
#include "controller/SettingValues.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <cmath>

namespace qor {

qint32 WholeSetting(double value, double limit)
{
    const double r = std::nearbyint(value);
    if (std::fabs(r) > limit)
        throw RaisedError(System_Overflow, QString(), QStringLiteral("Overflow"));
    return qint32(r);
}

} // namespace qor
