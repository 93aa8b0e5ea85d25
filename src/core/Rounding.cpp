// Rounding halves to the even neighbour, worked out from the fraction rather
// than taken from the floating-point environment, so that a library that
// changes the rounding mode cannot change a converted value.
#include "core/Rounding.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <cmath>

namespace qor {

double RoundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    const double below = std::floor(value);
    // Exact: the difference is the fraction of value.
    const double fraction = value - below;
    if (fraction < 0.5)
        return below;
    if (fraction > 0.5)
        return below + 1.0;
    return std::fmod(below, 2.0) == 0.0 ? below : below + 1.0;
}

void RaiseIntegerOverflow()
{
    throw RaisedError(System_Overflow, QString(), QStringLiteral("Overflow"));
}

void RaiseTypeMismatch()
{
    throw RaisedError(System_IncompatibleType, QString(), QStringLiteral("Type mismatch"));
}

} // namespace qor
