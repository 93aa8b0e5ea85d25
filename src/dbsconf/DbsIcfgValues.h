// The column values of the interface configuration (ICFG): its type, path,
// family and the cashier, user and department code it books under, and the
// command switches its record schemas allow. A switch the schemas cannot use
// is not offered, and in the reduced view a column without a real choice is
// hidden (the switch lists are therefore built in set-up as well).
#pragma once

#include "dbsconf/DbsColumnValues.h"

namespace qor {

class XmlDocClass;

class DbsIcfgValues
{
public:
    // The rule of an ICFG column; false for a column it does not know.
    static bool apply(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);

private:
    static bool reference(DbsColumnValues &values, const QString &column, DbsColumnValues::PickList &pick);
    static bool switches(DbsColumnValues &values, const QString &column, DbsColumnValues::PickList &pick, bool &hide);
};

} // namespace qor
