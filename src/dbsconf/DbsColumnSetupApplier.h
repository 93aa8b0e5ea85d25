// The set-up of every column of the editor's open view, as the column rules
// give it, kept for the window: which columns carry a cell button, which
// wrap their text, and how wide each is made at least. The columns a rule
// hides or locks are hidden or locked in the grid model itself; neither is
// undone before the view is opened anew, and no column is made narrower.
#pragma once

#include "dbsconf/DbsColumnValues.h"

#include <QHash>
#include <functional>

namespace qor {

class DbsConfModel;

class DbsColumnSetupApplier
{
public:
    explicit DbsColumnSetupApplier(DbsConfModel &model);

    // The widest width a condition column is given (in the measure's units).
    void setMaxColumnWidth(int width) { m_values.setMaxColumnWidth(width); }
    // Runs the set-up of every column of the open view, in column order.
    // textWidth measures a cell's text; there are unitsPerTwip of its units
    // in a twip.
    void apply(const std::function<int(const QString &)> &textWidth = {}, double unitsPerTwip = 1.0);

    // The set-up a grid column was given (none for a column not set up).
    DbsColumnValues::Setup setup(int column) const;
    bool hasButton(int column) const { return setup(column).button; }
    bool wraps(int column) const { return setup(column).wrap; }
    // The width a column of currentWidth is given: widened to what its
    // texts need, never narrowed.
    int width(int column, int currentWidth) const;

private:
    DbsConfModel &m_model;
    DbsColumnValues m_values;
    QHash<QString, DbsColumnValues::Setup> m_setups;
};

} // namespace qor
