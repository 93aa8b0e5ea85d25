// Whole-number settings of a link controller as its configuration gives them.
#include "controller/SettingValues.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Rounding.h"

#include <cmath>

namespace qor {

qint32 WholeSetting(double value, double limit)
{
    const std::optional<qint32> r = RoundToInteger<qint32>(value);
    if (!r || std::fabs(double(*r)) > limit)
        throw RaisedError(System_Overflow, QString(), QStringLiteral("Overflow"));
    return *r;
}

} // namespace qor
