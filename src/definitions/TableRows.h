// The rows of a checked-in table compiled into the program, read by
// ReadDataTableRows: lines of fields separated by TAB, where blank lines and
// lines starting with "#" (notes) are skipped. A table that does not read is
// an error of the build, raised with the table's name and the line.
#pragma once

#include "core/RaisedError.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace qor {

// The error of a line of the named table.
RaisedError TableError(const QString &table, int line, const QString &what);

// Hands every row (its line number from 1 and its fields) to row; a row
// with another number of fields than fieldCount is an error.
void ForEachTableRow(const QString &table, const QString &text, int fieldCount,
                     const std::function<void(int line, const QStringList &fields)> &row);

} // namespace qor
