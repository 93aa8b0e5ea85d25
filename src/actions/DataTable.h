// Reads the tab-separated tables that are compiled into the program from
// data/ (status texts, languages, record layouts, schema rows, the framing
// tables of the definitions). The one reader of every such table.
#pragma once

#include <QList>
#include <QStringList>
#include <cstddef>

namespace qor {

// A row of a table and the number of its line, counted from 1.
struct DataTableRow
{
    int line = 0;
    QStringList cells;
};

// The rows of a table's text, each split at tabs. Lines that are blank or
// begin with '#' are comments and skipped; a trailing CR is dropped.
QList<DataTableRow> ReadDataTableRows(const QString &text);

// The same rows, without their line numbers, of a UTF-8 table.
QList<QStringList> ReadDataTable(const char *data, std::size_t size);

} // namespace qor
