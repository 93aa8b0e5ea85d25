// The grid cell that a value picker edits, as the picker sees it: its text,
// the other columns of the same row, and the two steps the grid takes when a
// picker hands the cell back (the column rules, and the re-read of the view
// when the row holds an unwritten change).
#pragma once

#include <QString>

namespace qor {

class DbsPickCell
{
public:
    virtual ~DbsPickCell() = default;
    virtual QString column() const = 0;
    virtual QString value() const { return value(column()); }
    virtual void setValue(const QString &text) { setValue(column(), text); }
    // Another column of the current row.
    virtual QString value(const QString &column) const = 0;
    virtual void setValue(const QString &column, const QString &text) = 0;
    // The grid's column rules, called as a picker calls them.
    virtual void applyRules() = 0;
    // Writes and re-reads the view when the current row holds a change.
    virtual void refreshIfChanged() = 0;
};

} // namespace qor
