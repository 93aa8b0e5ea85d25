// The editable result set behind the editor's grid: the rows of one
// statement on the PMS database, the current row, and the unwritten change
// of one row, which is written by the row's identifier with bound values
// (or inserted as a new row). Running the statement again keeps the
// unwritten change, and a run that fails keeps the rows as they were.
#pragma once

#include "core/Variant.h"

#include <QAbstractTableModel>
#include <QHash>
#include <QSet>
#include <QStringList>
#include <functional>

namespace qor {

class PmsDatabase;

class DbsGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DbsGridModel(PmsDatabase &db, QObject *parent = nullptr);

    // A new statement: the rows are replaced; when it fails there is no
    // result set until the next statement runs.
    bool open(const QString &sql);
    // The same statement again. On failure the rows, the current row and
    // the unwritten change stay; the reason is in lastError().
    bool refresh();
    bool hasResult() const { return m_hasResult; }
    QString sql() const { return m_sql; }
    void setSql(const QString &sql) { m_sql = sql; }
    QString lastError() const { return m_error; }

    // The table a row is written to, and its identifier column; rows are
    // written only while updatable.
    void setTarget(const QString &table, const QString &idColumn);
    QString table() const { return m_table; }
    QString idColumn() const { return m_idColumn; }
    void setUpdatable(bool updatable) { m_updatable = updatable; }
    bool updatable() const { return m_updatable && m_hasResult; }

    const QStringList &columns() const { return m_columns; }
    int columnIndex(const QString &name) const { return m_columns.indexOf(name); }
    int rows() const { return int(m_rows.size()); }
    // The value the grid shows: the unwritten change where there is one.
    Variant value(int row, int column) const;
    Variant value(int row, const QString &column) const { return value(row, columnIndex(column)); }
    // The value as read from the database.
    Variant storedValue(int row, int column) const;

    int currentRow() const { return m_current; }
    void setCurrentRow(int row);
    Variant currentValue(const QString &column) const { return value(m_current, column); }

    // The unwritten change of one row.
    bool rowChanged() const { return m_pendingRow >= 0; }
    int changedRow() const { return m_pendingRow; }
    void setPending(int row, int column, const Variant &value);
    void dropChange();
    // Appends a new row holding values (element i for column i; elements
    // without a value stay empty); it is inserted by writeRow.
    int appendNewRow(const QList<Variant> &values);
    bool newRowPending() const { return m_pendingNew; }
    // Writes the unwritten change; false with lastError() when the
    // database refused it (the change stays).
    bool writeRow();

    void setCaption(const QString &column, const QString &caption);
    QString caption(int column) const;
    void setColumnHidden(const QString &column, bool hidden);
    bool columnHidden(int column) const;
    bool columnHidden(const QString &column) const { return columnHidden(columnIndex(column)); }
    // A locked column's cells are not edited in the grid (only its value
    // list writes them); a new statement unlocks every column.
    void setColumnLocked(const QString &column, bool locked);
    bool columnLocked(int column) const;

    // Edits coming from a view go through this hook (the editor's cell
    // rules); without one they are only kept as the unwritten change.
    void setCellEditor(std::function<bool(int row, int column, const Variant &value)> editor)
    {
        m_editor = std::move(editor);
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    bool run(const QString &sql, QStringList &columns, QList<QList<Variant>> &rows);
    int findRow(const Variant &id) const;

    PmsDatabase &m_db;
    QString m_sql;
    QString m_error;
    bool m_hasResult = false;
    QString m_table;
    QString m_idColumn;
    bool m_updatable = true;
    QStringList m_columns;
    QList<QList<Variant>> m_rows;
    QHash<QString, QString> m_captions;
    QSet<QString> m_hidden;
    QSet<QString> m_locked;
    int m_current = -1;
    int m_pendingRow = -1;
    bool m_pendingNew = false;
    QHash<int, Variant> m_pending;
    std::function<bool(int, int, const Variant &)> m_editor;
};

} // namespace qor
