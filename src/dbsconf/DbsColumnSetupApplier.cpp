// The column set-up of the editor's open view.
#include "dbsconf/DbsColumnSetupApplier.h"

#include "dbsconf/DbsConfModel.h"

#include <algorithm>

namespace qor {

DbsColumnSetupApplier::DbsColumnSetupApplier(DbsConfModel &model) : m_model(model), m_values(model) {}

void DbsColumnSetupApplier::apply(const std::function<int(const QString &)> &textWidth, double unitsPerTwip)
{
    DbsGridModel &grid = m_model.grid();
    m_setups.clear();
    for (const QString &column : grid.columns()) {
        const DbsColumnValues::Setup setup = m_values.setUp(column, textWidth, unitsPerTwip);
        m_setups.insert(column, setup);
        // A rule only ever hides a column; it shows again with the next view.
        if (setup.hidden)
            grid.setColumnHidden(column, true);
        grid.setColumnLocked(column, setup.locked);
    }
}

DbsColumnValues::Setup DbsColumnSetupApplier::setup(int column) const
{
    return m_setups.value(m_model.grid().columns().value(column));
}

int DbsColumnSetupApplier::width(int column, int currentWidth) const
{
    return std::max(currentWidth, setup(column).wantedWidth);
}

} // namespace qor
