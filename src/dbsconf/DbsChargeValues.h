// The column values of the call-charge settings (ICTS), the rounding rules
// (IRND) and the DID pools (IPOL) of an interface: which call-accounting
// columns the interface's level offers, the tariff group or the own price of
// a setting, dial prefixes, trunk, grace time and seconds per unit, the
// rounding base and threshold, and the pools with their descriptions.
#pragma once

#include "dbsconf/DbsColumnValues.h"

namespace qor {

class DbsChargeValues
{
public:
    // The rule of a column; false when it names no ICTS, IRND or IPOL column.
    static bool apply(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);

private:
    static bool settingColumn(DbsColumnValues &values, const QString &column, bool pickMode,
                              DbsColumnValues::Setup &setup, std::optional<DbsColumnValues::PickList> &list);
    static bool roundingColumn(DbsColumnValues &values, const QString &column, bool pickMode,
                               DbsColumnValues::Setup &setup, std::optional<DbsColumnValues::PickList> &list);
    static bool poolColumn(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                           std::optional<DbsColumnValues::PickList> &list);
};

} // namespace qor
