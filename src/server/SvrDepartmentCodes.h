// The department codes of postings (table IDCO): which PMS department code,
// posting account code and multiplier a posting line gets by the selectors
// the interface uses (IDRV_IDCO_SELECT), and the itemized amounts of a
// posting (subtotals, tips, discounts, taxes, service charges) turned into
// lines of their own.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <QString>

namespace qor {

class SvrDepartmentCodes
{
public:
    // Reports a default or configured department code the PMS does not
    // know or has deactivated.
    static void CheckIDCO(const SvrLookupContext &ctx);
    // Fills the split's lines for the item kind: "" the posting as a whole,
    // "S", "X", "D", "T", "C" its itemized amounts (appended as lines), "DF"
    // a posting difference, "A" an autobalance payment with the post-type
    // suffix. Every line has a department code afterwards (the interface's
    // default where no row applies, reported).
    static void GetIdco(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split, const QString &kind,
                        const Variant &suffix);
    // Whether a line amount is booked: a number, 0 only when the interface
    // books zero charges.
    static bool IsPostableAmount(const SvrLookupContext &ctx, const Variant &amount);
};

} // namespace qor
