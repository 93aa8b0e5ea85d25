// Tab-separated tables compiled into the program.
#include "actions/DataTable.h"

#include <QString>

namespace qor {

QList<QStringList> ReadDataTable(const char *data, std::size_t size)
{
    QList<QStringList> rows;
    const QString text = QString::fromUtf8(data, qsizetype(size));
    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith(u'#'))
            continue;
        QStringList cells;
        for (QStringView cell : line.split(u'\t'))
            cells.append(cell.toString());
        rows.append(cells);
    }
    return rows;
}

} // namespace qor
