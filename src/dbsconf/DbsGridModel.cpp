// The editable result set behind the editor's grid.
#include "dbsconf/DbsGridModel.h"

#include "core/ValueTests.h"
#include "server/PmsDatabase.h"

namespace qor {

// Serves one statement's rows to a Qt view and holds the edits of a single row apart from them.
// m_rows keeps what was read, m_pending maps column numbers to new values for m_pendingRow, and
// value() lays the second over the first. setPending and appendNewRow start a change, dropChange
// discards it, and writeRow turns it into an INSERT or UPDATE and folds it into m_rows. A change
// on another row drops the current one, and a new row is kept as the last row. setTarget has to
// name the table before writeRow can succeed.
DbsGridModel::DbsGridModel(PmsDatabase &db, QObject *parent) : QAbstractTableModel(parent), m_db(db) {}

// Fills columns and rows only after the statement succeeded, so refresh can fail with its model
// untouched. Success also clears the last error.
bool DbsGridModel::run(const QString &sql, QStringList &columns, QList<QList<Variant>> &rows)
{
    SqlResult result;
    if (!m_db.run(sql, result)) {
        m_error = m_db.lastError();
        return false;
    }
    columns = result.columns;
    rows = result.rows;
    m_error.clear();
    return true;
}

// Captions, hidden and locked columns and the unwritten change belong to the old statement and go
// with it. The write target, the updatable flag and the cell editor stay, so a caller that changes
// tables must set the target again.
bool DbsGridModel::open(const QString &sql)
{
    beginResetModel();
    m_sql = sql;
    m_captions.clear();
    m_hidden.clear();
    m_locked.clear();
    m_pending.clear();
    m_pendingRow = -1;
    m_pendingNew = false;
    m_hasResult = run(sql, m_columns, m_rows);
    if (!m_hasResult) {
        m_columns.clear();
        m_rows.clear();
    }
    m_current = m_rows.isEmpty() ? -1 : 0;
    endResetModel();
    return m_hasResult;
}

// The statement runs into local lists first, and the model is reset only once that worked. Hidden
// and locked columns outlive a refresh, unlike open.
bool DbsGridModel::refresh()
{
    QStringList columns;
    QList<QList<Variant>> rows;
    if (!run(m_sql, columns, rows))
        return false;
    // Row numbers may shift between two runs, so both rows are remembered by identifier. This must
    // happen before m_columns and m_rows are replaced, since storedValue reads them.
    const Variant currentId = m_current >= 0 ? storedValue(m_current, columnIndex(m_idColumn)) : Variant();
    const Variant pendingId
        = m_pendingRow >= 0 && !m_pendingNew ? storedValue(m_pendingRow, columnIndex(m_idColumn)) : Variant();
    QList<Variant> newRow = m_pendingNew ? m_rows.value(m_pendingRow) : QList<Variant>();
    beginResetModel();
    // m_pending is keyed by column number, so it stays valid only while the column list is the
    // same, in the same order.
    const bool sameColumns = columns == m_columns;
    m_columns = columns;
    m_rows = rows;
    m_hasResult = true;
    if (!sameColumns) {
        m_captions.clear();
        m_pending.clear();
    }
    // The unwritten change follows its row; a new row stays at the end.
    if (m_pendingNew && sameColumns) {
        m_rows.append(newRow);
        m_pendingRow = int(m_rows.size()) - 1;
    } else if (m_pendingRow >= 0 && sameColumns) {
        // Gives -1 when the row is gone or the result has no identifier column; the change is then
        // dropped below.
        m_pendingRow = findRow(pendingId);
    } else {
        m_pendingRow = -1;
    }
    if (m_pendingRow < 0) {
        m_pending.clear();
        m_pendingNew = false;
    }
    // If the current row vanished, its old number is used, limited to the rows left: row 7 with 5
    // rows remaining becomes 4. Without a previous row (-1) it becomes 0, and an empty result
    // gives -1.
    const int found = findRow(currentId);
    m_current
        = found >= 0 ? found : (m_rows.isEmpty() ? -1 : std::min<int>(std::max(m_current, 0), int(m_rows.size()) - 1));
    endResetModel();
    return true;
}

// Compares identifiers as text, so a difference in Variant type does not matter. The first match
// wins; an identifier without a value matches nothing.
int DbsGridModel::findRow(const Variant &id) const
{
    const int column = columnIndex(m_idColumn);
    if (column < 0 || !HasValue(id))
        return -1;
    for (int row = 0; row < m_rows.size(); ++row) {
        if (m_rows[row].value(column).toString() == id.toString())
            return row;
    }
    return -1;
}

void DbsGridModel::setTarget(const QString &table, const QString &idColumn)
{
    m_table = table;
    m_idColumn = idColumn;
}

Variant DbsGridModel::value(int row, int column) const
{
    // Tests for the key and not for a value, because a pending NULL must cover the stored value.
    if (row == m_pendingRow && m_pending.contains(column))
        return m_pending.value(column);
    return storedValue(row, column);
}

// Out-of-range positions give an empty Variant. Callers rely on this when columnIndex returns -1
// for a name the result does not have.
Variant DbsGridModel::storedValue(int row, int column) const
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return Variant();
    return m_rows[row].value(column);
}

void DbsGridModel::setCurrentRow(int row)
{
    if (row >= -1 && row < m_rows.size())
        m_current = row;
}

void DbsGridModel::setPending(int row, int column, const Variant &value)
{
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= m_columns.size())
        return;
    // Dropping a new row removes the last row, so the row number checked above is still valid
    // afterwards.
    if (m_pendingRow >= 0 && m_pendingRow != row)
        dropChange();
    m_pendingRow = row;
    // '' is NULL in the PMS's dialect: an emptied cell is stored as NULL.
    m_pending.insert(column, HasValue(value) ? value : Variant::null());
    emit dataChanged(index(row, column), index(row, column));
}

void DbsGridModel::dropChange()
{
    if (m_pendingRow < 0)
        return;
    const int row = m_pendingRow;
    if (m_pendingNew) {
        beginRemoveRows({}, row, row);
        m_rows.removeAt(row);
        // The pending state is cleared before endRemoveRows, as views may read the model again
        // from there and must not meet a change on a removed row.
        m_pendingRow = -1;
        m_pendingNew = false;
        m_pending.clear();
        endRemoveRows();
        if (m_current >= m_rows.size())
            m_current = int(m_rows.size()) - 1;
        return;
    }
    m_pendingRow = -1;
    m_pending.clear();
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
}

int DbsGridModel::appendNewRow(const QList<Variant> &values)
{
    if (m_pendingRow >= 0)
        dropChange();
    // Counted after dropChange, which may have removed a row: with 5 rows, the last one new, the
    // count falls to 4 and the fresh row is again row 4.
    const int row = int(m_rows.size());
    beginInsertRows({}, row, row);
    m_rows.append(QList<Variant>(m_columns.size()));
    m_pendingRow = row;
    m_pendingNew = true;
    for (int i = 0; i < m_columns.size() && i < values.size(); ++i) {
        if (HasValue(values[i]))
            m_pending.insert(i, values[i]);
    }
    endInsertRows();
    m_current = row;
    return row;
}

// Returns true when there is nothing to write. Each failure returns before the pending state is
// cleared, so the user can correct the change and write again.
bool DbsGridModel::writeRow()
{
    if (m_pendingRow < 0)
        return true;
    if (!updatable() || m_table.isEmpty()) {
        m_error = QStringLiteral("The rows of this view cannot be written");
        return false;
    }
    QList<SqlParam> params;
    QStringList names;
    QStringList binds;
    QList<int> written;
    // Names, binds and parameters are collected in one pass, so they agree by position although
    // QHash has no fixed order. Columns the target table lacks, such as computed ones, are left
    // out.
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        const QString column = m_columns.value(it.key());
        if (!m_db.hasColumn(m_table, column))
            continue;
        // Numbered by parameter and not by column: changes in columns 2 and 5 bind as :P0 and :P1.
        const QString bind = QStringLiteral("P") + QString::number(params.size());
        names.append(column);
        binds.append(QLatin1Char(':') + bind);
        params.append({bind, it.value()});
        written.append(it.key());
    }
    if (names.isEmpty() && !m_pending.isEmpty()) {
        m_error = QStringLiteral("No changed column belongs to the table ") + m_table;
        return false;
    }
    SqlResult result;
    bool ok = true;
    if (m_pendingNew) {
        ok = names.isEmpty()
             || m_db.run(QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (")
                             + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
                             + binds.join(QStringLiteral(", ")) + QLatin1Char(')'),
                         params, result);
    } else if (!names.isEmpty()) {
        // Takes the stored identifier, not the pending one, so the row is still found when the
        // identifier itself was edited.
        const Variant id = storedValue(m_pendingRow, columnIndex(m_idColumn));
        if (!HasValue(id)) {
            m_error = QStringLiteral("The row has no ") + m_idColumn + QStringLiteral(" to be found by");
            return false;
        }
        QStringList sets;
        for (int i = 0; i < names.size(); ++i)
            sets.append(names[i] + QStringLiteral(" = ") + binds[i]);
        params.append({QStringLiteral("RowId"), id});
        ok = m_db.run(QStringLiteral("UPDATE ") + m_table + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "))
                          + QStringLiteral(" WHERE ") + m_idColumn + QStringLiteral(" = :RowId"),
                      params, result);
        // An UPDATE that matches no row is no database error, so a row deleted meanwhile shows
        // only in this count.
        if (ok && result.rowsAffected == 0) {
            m_error = QStringLiteral("The row ") + m_idColumn + QLatin1Char('=') + id.toString()
                      + QStringLiteral(" is no longer in ") + m_table;
            return false;
        }
    }
    if (!ok) {
        m_error = m_db.lastError();
        return false;
    }
    // The pending values become the stored ones before the overlay is cleared, so value() gives
    // the same answers before and after. The row number is saved for the signal.
    const int row = m_pendingRow;
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it)
        m_rows[row][it.key()] = it.value();
    m_pending.clear();
    m_pendingRow = -1;
    m_pendingNew = false;
    m_error.clear();
    emit dataChanged(index(row, 0), index(row, int(m_columns.size()) - 1));
    return true;
}

// Kept by name, so a caption may be set for a column the result lacks; the header signal is then
// skipped.
void DbsGridModel::setCaption(const QString &column, const QString &caption)
{
    m_captions.insert(column, caption);
    const int at = columnIndex(column);
    if (at >= 0)
        emit headerDataChanged(Qt::Horizontal, at, at);
}

QString DbsGridModel::caption(int column) const
{
    const QString name = m_columns.value(column);
    return m_captions.value(name, name);
}

// Sends no signal, so a view already shown has to ask columnHidden again.
void DbsGridModel::setColumnHidden(const QString &column, bool hidden)
{
    if (hidden)
        m_hidden.insert(column);
    else
        m_hidden.remove(column);
}

bool DbsGridModel::columnHidden(int column) const
{
    return m_hidden.contains(m_columns.value(column));
}

void DbsGridModel::setColumnLocked(const QString &column, bool locked)
{
    if (locked)
        m_locked.insert(column);
    else
        m_locked.remove(column);
}

bool DbsGridModel::columnLocked(int column) const
{
    return m_locked.contains(m_columns.value(column));
}

int DbsGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int DbsGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant DbsGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Variant v = value(index.row(), index.column());
    // The editor of an empty cell is a text editor too.
    if (v.isNull() || v.isEmpty())
        return role == Qt::EditRole ? QVariant(QString()) : QVariant();
    return QVariant(v.toString());
}

bool DbsGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || columnLocked(index.column()))
        return false;
    const Variant v = value.isNull() ? Variant::null() : Variant(value.toString());
    // With a hook set, the model stores nothing here: the hook must call setPending itself if it
    // accepts the value, and its result is the answer to the view.
    if (m_editor)
        return m_editor(index.row(), index.column(), v);
    setPending(index.row(), index.column(), v);
    return true;
}

QVariant DbsGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return caption(section);
    // The changed row shows a star in place of its number; other rows count from 1.
    return section == m_pendingRow ? QStringLiteral("*") : QString::number(section + 1);
}

Qt::ItemFlags DbsGridModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    // A cell editor makes cells editable even when the rows are not updatable, but a lock holds
    // against both.
    if ((updatable() || m_editor) && !columnLocked(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace qor
