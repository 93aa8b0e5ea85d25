// The rounding of posting amounts by the interface's rounding rows (IRND),
// and the check of the interface's room table (IRMS) at link start.
#pragma once

#include "actions/ActionValue.h"
#include "core/Variant.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

namespace qor {

class SvrRounding
{
public:
    // The amount rounded to a multiple of the step precision × 10^digits
    // by the rounding type (0 none, 1 down, 2 up, 3 nearer with halves
    // down, 4 halves up, 5 halves to the even multiple); the sign is kept.
    // Amounts carry four decimal places. A step that is not positive
    // leaves the amount as it is.
    static double RoundAmount(double amount, qint32 type, const Variant &digits, const Variant &precision);

    // Rounds line 0 of the split by the most specific IRND row of the
    // posting's extension and posting type; without a row it is reported
    // and the amount stays.
    static void GetIrnd(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split);

    // Reports duplicate extensions and rows whose destination the PMS does
    // not know; changes nothing.
    static void CheckIRMS(const SvrLookupContext &ctx);
};

} // namespace qor
