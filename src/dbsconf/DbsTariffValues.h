// The column values of the tariff groups (ICTT) and their discounts (ICTD):
// the charge units of each stage, shown and hidden by the stage before it,
// the internal split of a charge among the interface's itemizer codes, the
// tariff group of a discount, and its percent and its windows of times,
// dates and week days as start and stop halves.
#pragma once

#include "dbsconf/DbsColumnValues.h"

namespace qor {

class DbsTariffValues
{
public:
    // The rule of a column; false when it names no ICTT or ICTD column.
    static bool apply(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);
    // The inactive item and one item per tariff group of the interface;
    // false when the interface has no tariff group.
    static bool tariffGroupItems(DbsColumnValues &values, QStringList &items);
    // The items of the internal split stored in a cell, for the itemizer
    // codes of the interface: the valid splits first, then what is left of
    // the hundred percent for the first code not yet used and 0 for the
    // others (never the differences). cleaned is the stored split without
    // the entries that are invalid or name no code of the interface.
    static QStringList SplitItems(const QStringList &codes, const QString &stored, QString &cleaned);

private:
    static bool stage(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);
    static void window(const QString &column, const QString &current, QStringList &items);
};

} // namespace qor
