// The column values of the posting accounts (IACC) and the department codes
// (IDCO) of an interface: destination types and accounts, auto-balancing
// selectors, the PMS's department codes and entries as data lists, the
// descriptions of the selected IDCO node, and the selector columns shown in
// the reduced view only where the node needs them.
#pragma once

#include "dbsconf/DbsColumnValues.h"

namespace qor {

class DbsAccountValues
{
public:
    // The rule of a column; false when it names no IACC or IDCO column.
    static bool apply(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);
    // The items of itemizer codes: each code but C0 by its kind, and a
    // default item for each kind after the first one; split notes that the
    // tariff groups configure no split when only one item is left.
    static QStringList ItemizerItems(const QStringList &codes, bool split);

private:
    static void idcoLongDescription(DbsColumnValues &values, bool pickMode, DbsColumnValues::Setup &setup,
                                    QStringList &items);
    static bool selectorColumn(DbsColumnValues &values, const QString &column, bool pickMode,
                               DbsColumnValues::Setup &setup, std::optional<DbsColumnValues::PickList> &list);
    static QStringList itemizerCodes(DbsColumnValues &values);
    static bool viewHasColumn(DbsColumnValues &values, const QString &view, const QString &column);
};

} // namespace qor
