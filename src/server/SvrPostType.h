// The posting type of a charge from a device: C by total amount, T by meter
// pulses, M minibar by article, E area access. The interface's preferred
// letters (IDRV_POST_TYPE) are tried against what the posting carries.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <QString>

namespace qor {

class SvrPostType
{
public:
    // Whether the letter fits the posting; M without an article but with
    // an amount becomes C, and C of a posting with itemized subtotals
    // clears TotalAmount.
    static bool CheckPostType(const SvrLookupContext &ctx, QString &letter, ActionValue &rec);
    // Sets the split's SplitPostType; false (answer "UR", reported) when
    // no letter fits.
    static bool GetPostType(const SvrLookupContext &ctx, ActionValue &rec, SvrPostSplit &split);
};

} // namespace qor
