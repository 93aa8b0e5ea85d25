// Whole-number settings of a link controller as its configuration gives them.
#include "controller/SettingValues.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

#include <cmath>

namespace qor {

qint32 WholeSetting(double value, double limit)
{
    const double r = RoundHalfEven(value);
    if (std::fabs(r) > limit)
        throw RaisedError(System_Overflow, QString(), QStringLiteral("Overflow"));
    return qint32(r);
}

} // namespace qor
