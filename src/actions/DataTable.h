// Reads the tab-separated tables that are compiled into the program from
// data/ (status texts, languages, record layouts, schema rows).
#pragma once

#include <QList>
#include <QStringList>
#include <cstddef>

namespace qor {

// The rows of a UTF-8 table, each split at tabs. Lines that are blank or
// begin with '#' are comments and skipped; a trailing CR is dropped.
QList<QStringList> ReadDataTable(const char *data, std::size_t size);

} // namespace qor
