// The value pickers of the editor's grid: the cell button of a column opens
// the list its values come in (single choice, check boxes with the split
// slider, or the data list) right under the current cell, widening the
// column to the list; closing gives the column its width back. Scrolling the
// grid hides an open list.
#pragma once

#include "dbsconf/DbsColumnValues.h"

#include <QObject>
#include <memory>

class QTableView;

namespace qor {

class DbsConfModel;
class DbsDataListView;
class DbsGridPickCell;
class DbsMultiListView;
class DbsPickListView;
class DbsSingleListView;

class DbsCellPickers : public QObject
{
    Q_OBJECT
public:
    DbsCellPickers(DbsConfModel &model, QTableView &grid);
    ~DbsCellPickers() override;

    // The cell button of column was pressed (in the current row); false
    // when the column has no list.
    bool open(int column);
    void hideAll();

    DbsSingleListView *singleList() const { return m_single; }
    DbsMultiListView *multiList() const { return m_multi; }
    DbsDataListView *dataList() const { return m_data; }

private:
    void closed();
    QRect currentCellRect() const;

    DbsConfModel &m_model;
    QTableView &m_grid;
    DbsColumnValues m_values;
    DbsSingleListView *m_single = nullptr;
    DbsMultiListView *m_multi = nullptr;
    DbsDataListView *m_data = nullptr;
    std::unique_ptr<DbsGridPickCell> m_cell;
    int m_column = -1;
    int m_columnWidth = 0;
};

} // namespace qor
