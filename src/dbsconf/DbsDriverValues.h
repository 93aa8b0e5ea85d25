// The column values of the interface's driver row (IDRV): the settings of
// its postings, wake-up calls, key cards, messages and Track2 data, and its
// feature words, each offered only as far as the interface's record schemas
// can use it. The lists are built in set-up as well, so that the reduced
// view hides a column without a real choice when the table is loaded.
#pragma once

#include "dbsconf/DbsColumnValues.h"

namespace qor {

class DbsDriverValues
{
public:
    // The rule of an IDRV column; false for a column it does not know.
    static bool apply(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);

private:
    // The list of a column; hide tells whether the reduced view hides it,
    // false when no list is handed back.
    static bool fill(DbsColumnValues &values, const QString &column, DbsColumnValues::PickList &pick, bool &hide);
    static void wakeUp(DbsColumnValues &values, const QString &column, QStringList &items, bool &hide);
    static bool articlePrefixes(DbsColumnValues &values, QStringList &items);
    static void track2(DbsColumnValues &values, DbsColumnValues::PickList &pick);
    static void features(DbsColumnValues &values, QStringList &items);
};

} // namespace qor
