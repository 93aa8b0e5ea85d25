// Reading of checked-in tables.
#include "definitions/TableRows.h"

#include "core/QorErrorModule.h"

namespace qor {

RaisedError TableError(const QString &table, int line, const QString &what)
{
    return RaisedError(Err_Global, QStringLiteral("QorDefinitionModule/") + table + u'/',
                       QStringLiteral("%1 line %2: %3").arg(table).arg(line).arg(what));
}

void ForEachTableRow(const QString &table, const QString &text, int fieldCount,
                     const std::function<void(int line, const QStringList &fields)> &row)
{
    const QStringList lines = text.split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(u'\r'))
            line.chop(1);
        const int number = int(i) + 1;
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const QStringList fields = line.split(u'\t');
        if (fields.size() != fieldCount)
            throw TableError(table, number,
                             QStringLiteral("%1 fields instead of %2").arg(fields.size()).arg(fieldCount));
        row(number, fields);
    }
}

} // namespace qor
