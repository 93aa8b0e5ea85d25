// The editor grid's keys and the next itemizer row.
#include "dbsconf/DbsGridKeys.h"

#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DbsGridPickCell.h"
#include "dbsconf/DbsRowCommands.h"
#include "dbsconf/DbsSinglePicker.h"

namespace qor {

DbsGridKeys::DbsGridKeys(DbsConfModel &model, DbsRowCommands &commands)
    : m_model(model), m_commands(commands)
{
}

DbsGridKeys::Outcome DbsGridKeys::KeyDown(int key, bool shift, bool editing)
{
    Outcome outcome;
    switch (m_model.GridKey(key, shift)) {
    case DbsConfModel::GridKeyStep::Range:
        outcome.taken = true;
        break;
    case DbsConfModel::GridKeyStep::NextIdcoRow:
        AddNextIdcoRow();
        break;
    case DbsConfModel::GridKeyStep::NextIctsRow:
        m_commands.NextIctsRow();
        break;
    case DbsConfModel::GridKeyStep::DeleteRows: {
        // The key deletes only where the menu's delete may run.
        const DbsGridMenu &menu = m_commands.ShowGridMenu();
        if (menu.allowDelete && menu.delEnabled)
            m_commands.Delete();
        outcome.taken = true;
        break;
    }
    case DbsConfModel::GridKeyStep::Enter:
        if (editing)
            m_model.RefreshKeepRow();
        else
            outcome.startEdit = outcome.taken = true;
        break;
    case DbsConfModel::GridKeyStep::Grid:
        break;
    }
    return outcome;
}

bool DbsGridKeys::AddNextIdcoRow()
{
    DbsGridModel &grid = m_model.grid();
    // In the order of the key, so that the last row is the newest.
    QString column;
    grid.setSql(DbsToggleColumnSort(grid.sql(), column, m_model.table(), m_model.noHeadSort()));
    m_model.RefreshKeepRow();
    if (grid.rows() == 0)
        return false;
    grid.setCurrentRow(grid.rows() - 1);
    m_model.clearSelection();
    const int before = grid.rows();
    if (!m_commands.Duplicate() || grid.rows() <= before || grid.currentRow() < 0)
        return false;

    const QString desc = QStringLiteral("IDCO_LONGDESC");
    const QString subTotal = QStringLiteral("IDCO_SUB_TTL");
    DbsGridPickCell descCell(m_model, desc);
    DbsGridPickCell subTotalCell(m_model, subTotal);
    // The list of a column opened on the copy (the cell button's list), its
    // item matching the cell chosen; none when the column has no list.
    DbsColumnValues values(m_model);
    const auto openList = [&values](DbsSinglePicker &list, DbsGridPickCell &cell) {
        const std::optional<DbsColumnValues::PickList> items = values.pick(cell.column());
        if (!items || items->picker != DbsColumnValues::Picker::Single)
            return false;
        list.setItems(items->items);
        list.open(cell);
        return true;
    };
    int descItem = 0;
    {
        DbsSinglePicker list;
        if (openList(list, descCell))
            descItem = std::max(list.selected(), 0);
    }
    {
        DbsSinglePicker list;
        if (openList(list, subTotalCell) && list.selected() + 1 < list.count())
            list.select(list.selected() + 1);
    }
    {
        // The descriptions follow the new sub-total; the copy keeps its kind.
        DbsSinglePicker list;
        if (openList(list, descCell) && descItem < list.count())
            list.select(descItem);
    }
    subTotalCell.applyRules();
    descCell.applyRules();
    if (grid.rowChanged())
        descCell.refreshIfChanged();
    else
        m_model.RefreshKeepRow();
    if (grid.rows() > 0)
        grid.setCurrentRow(grid.rows() - 1);
    return true;
}

} // namespace qor
