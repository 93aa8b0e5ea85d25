// A grid cell of its own for the pickers' tests: the row's columns in a
// table, and counts of the writes, rule runs and refreshes the grid saw.
#pragma once

#include "dbsconf/DbsPickCell.h"

#include <QHash>

namespace qor::test {

class FakeCell : public DbsPickCell
{
public:
    FakeCell(const QString &column, const QString &value) : m_column(column) { cells[column] = value; }
    QString column() const override { return m_column; }
    using DbsPickCell::setValue;
    using DbsPickCell::value;
    QString value(const QString &column) const override { return cells.value(column); }
    void setValue(const QString &column, const QString &text) override
    {
        cells[column] = text;
        ++writes;
        changed = true;
    }
    void applyRules() override { ++rules; }
    void refreshIfChanged() override
    {
        if (changed)
            ++refreshes;
        changed = false;
    }

    QHash<QString, QString> cells;
    int writes = 0;
    int rules = 0;
    int refreshes = 0;
    bool changed = false;

private:
    QString m_column;
};

} // namespace qor::test
