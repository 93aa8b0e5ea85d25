// Whole-number settings of a link controller as its configuration and its
// object's collection give them.
#include "controller/SettingValues.h"

#include "core/CollectionRoutines.h"
#include "core/ObjPropertyCol.h"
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

qint32 PmsObjectCount(const ObjPropertyCol &col)
{
    return RoundToInteger<qint32>(GetColItem(col, QStringLiteral("PmsNum"))).value_or(0);
}

} // namespace qor
