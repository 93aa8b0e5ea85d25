// Reading of checked-in tables.
#include "definitions/TableRows.h"

#include "actions/DataTable.h"
#include "core/QorErrorModule.h"

namespace qor {

// Checks a table's rows and hands them on one by one; a wrong field count stops the walk with an
// error built here, naming table and line.
RaisedError TableError(const QString &table, int line, const QString &what)
{
    return RaisedError(Err_Global, QStringLiteral("QorDefinitionModule/") + table + u'/',
                       QStringLiteral("%1 line %2: %3").arg(table).arg(line).arg(what));
}

void ForEachTableRow(const QString &table, const QString &text, int fieldCount,
                     const std::function<void(int line, const QStringList &fields)> &row)
{
    for (const DataTableRow &r : ReadDataTableRows(text)) {
        // Rows before the faulty one have already reached the callback when this throws.
        if (r.cells.size() != fieldCount)
            throw TableError(table, r.line,
                             QStringLiteral("%1 fields instead of %2").arg(r.cells.size()).arg(fieldCount));
        row(r.line, r.cells);
    }
}

} // namespace qor
