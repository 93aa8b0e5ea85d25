// The data list picker.
#include "dbsconf/DbsDataListPicker.h"

#include "dbsconf/DbsPickCell.h"

namespace qor {

// Fills a list of display and key pairs from a query and writes the chosen key into a grid cell.
// The rows and the cell are set independently: load brings the rows, open binds the cell, choose
// writes to it and close lets it go. The cell is held by plain pointer and not owned, so it must
// outlive the time between open and close.
bool DbsDataListPicker::load(PmsDatabase &db, const QString &sql, const QList<SqlParam> &params,
                             const QString &displayColumn, const QString &keyColumn, QString &error)
{
    m_rows.clear();
    SqlResult result;
    if (!db.run(sql, params, result)) {
        error = db.lastError();
        return false;
    }
    const qsizetype display = result.columns.indexOf(displayColumn.toUpper());
    const qsizetype key = result.columns.indexOf(keyColumn.toUpper());
    if (display < 0 || key < 0) {
        error = QStringLiteral("The lookup query yields no column ") + (display < 0 ? displayColumn : keyColumn);
        return false;
    }
    for (const QList<Variant> &row : result.rows)
        m_rows.append({row.value(display).toString(), row.value(key).toString()});
    return true;
}

void DbsDataListPicker::open(DbsPickCell &cell, const QString &tableKey)
{
    m_cell = &cell;
    m_tableKey = tableKey;
}

int DbsDataListPicker::matchingRow() const
{
    if (!m_cell)
        return -1;
    const QString value = m_cell->value();
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].key == value)
            return i;
    return -1;
}

int DbsDataListPicker::openHeight(int lineHeight, int available, int fallback) const
{
    // One line more than there are rows. Four rows of height 20 need 100, which is used for 120
    // available but not for exactly 100.
    const int needed = lineHeight * int(m_rows.size() + 1);
    return needed < available ? needed : fallback;
}

void DbsDataListPicker::choose(int row)
{
    if (!m_cell || row < 0 || row >= m_rows.size())
        return;
    // The key is written first, so the column rules run on the new value.
    m_cell->setValue(m_rows[row].key);
    m_cell->applyRules();
}

void DbsDataListPicker::close()
{
    // The cell is released before anything else, so the list counts as closed on every way out and
    // a second close does nothing.
    DbsPickCell *cell = m_cell;
    m_cell = nullptr;
    if (!cell)
        return;
    const QString desc = QStringLiteral("IDCO_LONGDESC");
    if (!m_tableKey.startsWith(QStringLiteral("IDCO")) || m_tableKey == QStringLiteral("IDCO_A")
        || cell->column() != QStringLiteral("IDCO_ZDCO_ID") || !m_describe)
        return;
    const QString d = cell->value(desc);
    // Only a description the program generated is replaced.
    if (!(d.startsWith(QLatin1Char('[')) && d.endsWith(QLatin1Char(']'))))
        return;
    const QString n = m_describe(cell->value());
    // An empty answer keeps the old description, and an equal one causes no write and no refresh.
    if (!n.isEmpty() && n != d) {
        cell->setValue(desc, n);
        cell->refreshIfChanged();
    }
}

} // namespace qor
