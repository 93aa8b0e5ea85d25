// Tab-separated tables compiled into the program.
#include "actions/DataTable.h"

#include <QString>

namespace qor {

// Splits table text into rows of tab-separated cells, and the byte variant decodes UTF-8 first and
// drops the line numbers.
QList<DataTableRow> ReadDataTableRows(const QString &text)
{
    QList<DataTableRow> rows;
    int number = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        // Counted before any line is skipped, so the number still matches the text after comments
        // and blanks.
        ++number;
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        DataTableRow row;
        row.line = number;
        // Empty cells are kept, so columns hold their positions.
        for (QStringView cell : line.split(u'\t'))
            row.cells.append(cell.toString());
        rows.append(row);
    }
    return rows;
}

QList<QStringList> ReadDataTable(const char *data, std::size_t size)
{
    QList<QStringList> rows;
    for (const DataTableRow &row : ReadDataTableRows(QString::fromUtf8(data, qsizetype(size))))
        rows.append(row.cells);
    return rows;
}

} // namespace qor
