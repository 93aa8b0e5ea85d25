// The data list of the database editor: the rows of a lookup query (a shown
// description and a key), bound to one column of the grid's current row.
// Choosing a row writes its key and runs the column rules; closing it after a
// new posting code gives a department code its generated description again.
#pragma once

#include "server/PmsDatabase.h"

#include <QList>
#include <QString>
#include <functional>

namespace qor {

class DbsPickCell;

class DbsDataListPicker
{
public:
    struct Row
    {
        QString display;
        QString key;
    };

    // Runs the lookup query; false with the reason when it failed (the rows
    // are then empty).
    bool load(PmsDatabase &db, const QString &sql, const QList<SqlParam> &params, const QString &displayColumn,
              const QString &keyColumn, QString &error);
    void setRows(const QList<Row> &rows) { m_rows = rows; }
    const QList<Row> &rows() const { return m_rows; }

    // The generated description of a posting code ("[...]"), "" when it
    // could not be read.
    void setDescriber(std::function<QString(const QString &code)> describe) { m_describe = std::move(describe); }

    // Opens on a cell; tableKey is the kind of view open in the grid.
    void open(DbsPickCell &cell, const QString &tableKey);
    bool isOpen() const { return m_cell != nullptr; }
    bool enabled() const { return m_cell != nullptr; }
    // The row whose key the cell holds, -1 when none.
    int matchingRow() const;
    // The height for its rows when it fits into available, else fallback.
    int openHeight(int lineHeight, int available, int fallback) const;

    // The user chose a row (-1: a text that matches no row).
    void choose(int row);
    // Enter, a double click or the focus leaving the list.
    void close();

private:
    QList<Row> m_rows;
    DbsPickCell *m_cell = nullptr;
    QString m_tableKey;
    std::function<QString(const QString &)> m_describe;
};

} // namespace qor
