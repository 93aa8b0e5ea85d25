// The column values of the workstations' printers (IPRN), the workstations'
// DLS identifiers (IDMP) and the key options of a door-lock interface
// (IDLR): the printers and trays the workstations reported, the printing
// actions, the PMS workstations, the DLS attributes of the PMS and the
// priorities among the key options that share a bit.
#pragma once

#include "dbsconf/DbsColumnValues.h"

namespace qor {

class DbsPrinterValues
{
public:
    // The rule of a column; false when it names no IPRN, IDMP or IDLR column.
    static bool apply(DbsColumnValues &values, const QString &column, bool pickMode, DbsColumnValues::Setup &setup,
                      std::optional<DbsColumnValues::PickList> &list);
    // A printer name without its leading "(<number>) ".
    static QString StripNumberPrefix(const QString &text);
    // The items of the trays of a printer in the reported data ("Upper =
    // 1"); none when the data names no such printer.
    static std::optional<QStringList> TrayItems(const QString &printerData, const QString &printer);
    // The items of the printers in the reported data.
    static QStringList PrinterItems(const QString &printerData);

private:
    static bool printerColumn(DbsColumnValues &values, const QString &column, bool pickMode,
                              DbsColumnValues::Setup &setup, std::optional<DbsColumnValues::PickList> &list);
    static bool keyOptionColumn(DbsColumnValues &values, const QString &column, bool pickMode,
                                DbsColumnValues::Setup &setup, std::optional<DbsColumnValues::PickList> &list);
};

} // namespace qor
