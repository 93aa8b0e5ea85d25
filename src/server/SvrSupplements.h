// The two supplement texts of a posting (phone number and comment), composed
// by the interface's supplement rows (ISUP) from the posting's attributes.
#pragma once

#include "actions/ActionValue.h"
#include "server/SvrLookupContext.h"
#include "server/SvrPostSplit.h"

#include <QString>

namespace qor {

class SvrSupplements
{
public:
    // Fills SupplementTel and SupplementDef of the split where they have no
    // value yet.
    static void GetIsup(const SvrLookupContext &ctx, const ActionValue &rec, SvrPostSplit &split);
    // "hhnnss" as "hh:nn:ss"; empty for an empty duration.
    static QString FormattedDuration(const QString &duration);
};

} // namespace qor
