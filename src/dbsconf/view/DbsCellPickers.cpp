// The value pickers of the editor's grid.
#include "dbsconf/view/DbsCellPickers.h"

#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsGridPickCell.h"
#include "dbsconf/view/DbsDataListView.h"
#include "dbsconf/view/DbsMultiListView.h"
#include "dbsconf/view/DbsSingleListView.h"
#include "dbsconf/view/DbsSplitSliderView.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>

namespace qor {

// Opens the list of values for a column under the grid's current cell and gives the column its
// width back when that list closes. One list of each kind is built at the start as a child of the
// viewport and then reused; open() asks m_values which kind applies, fills that list through a new
// cell object and shows it. m_column and m_columnWidth carry the state from open() to closed(),
// which runs when a list emits its closed signal. Lists and cells share the viewport's
// coordinates, so no rectangle has to be mapped.
DbsCellPickers::DbsCellPickers(DbsConfModel &model, QTableView &grid)
    : QObject(&grid), m_model(model), m_grid(grid), m_values(model)
{
    QWidget *host = grid.viewport();
    m_single = new DbsSingleListView(host);
    m_single->setObjectName(QStringLiteral("lstSingle"));
    m_multi = new DbsMultiListView(host);
    m_multi->setObjectName(QStringLiteral("lstMulti"));
    m_multi->sliderView()->setObjectName(QStringLiteral("sldSelect"));
    m_data = new DbsDataListView(host);
    m_data->setObjectName(QStringLiteral("dbsLst"));
    for (DbsPickListView *list : {static_cast<DbsPickListView *>(m_single), static_cast<DbsPickListView *>(m_multi),
                                  static_cast<DbsPickListView *>(m_data)})
        connect(list, &DbsPickListView::closed, this, &DbsCellPickers::closed);
    // The list would no longer stand under its cell.
    connect(m_grid.verticalScrollBar(), &QScrollBar::valueChanged, this, &DbsCellPickers::hideAll);
    connect(m_grid.horizontalScrollBar(), &QScrollBar::valueChanged, this, &DbsCellPickers::hideAll);
    // The column is copied here, so the delayed call opens the column that asked for it even if
    // m_column changes in between.
    connect(m_multi, &DbsMultiListView::reopenRequested, this, [this] {
        const int column = m_column;
        // Opened again once the current event is done with the old list.
        QTimer::singleShot(0, this, [this, column] { open(column); });
    });
}

DbsCellPickers::~DbsCellPickers() = default;

void DbsCellPickers::hideAll()
{
    m_single->hide();
    m_multi->hide();
    m_data->hide();
}

// Needs m_column to be set first. The rectangle shifts as the grid scrolls, so open() asks for it
// only after scrollTo().
QRect DbsCellPickers::currentCellRect() const
{
    return m_grid.visualRect(m_grid.model()->index(m_model.grid().currentRow(), m_column));
}

bool DbsCellPickers::open(int column)
{
    DbsGridModel &grid = m_model.grid();
    // A column outside the list gives an empty name, and the call is refused before any state
    // changes.
    const QString name = grid.columns().value(column);
    if (name.isEmpty() || grid.currentRow() < 0)
        return false;
    m_column = column;
    m_columnWidth = m_grid.columnWidth(column);
    std::optional<DbsColumnValues::PickList> list = m_values.pick(name);
    if (!list) {
        hideAll();
        return false;
    }
    // Scrolling caused here runs hideAll() through the scroll bar signals, so it has to happen
    // before the new list is shown.
    m_grid.setCurrentIndex(m_grid.model()->index(grid.currentRow(), column));
    m_grid.scrollTo(m_grid.currentIndex());
    const QRect cellRect = currentCellRect();
    const int bottom = m_grid.viewport()->height();
    const bool multi = list->picker == DbsColumnValues::Picker::Multi;
    // The lists take the cell by reference; as a member it outlives this call, which a local would
    // not.
    m_cell = std::make_unique<DbsGridPickCell>(m_model, name, multi);
    DbsPickListView *shown = nullptr;
    switch (list->picker) {
    case DbsColumnValues::Picker::Single:
        m_single->openOn(*m_cell, list->items, cellRect, bottom);
        shown = m_single;
        break;
    case DbsColumnValues::Picker::Multi:
        m_multi->openOn(*m_cell, list->items, cellRect, bottom);
        shown = m_multi;
        break;
    case DbsColumnValues::Picker::DataList: {
        QString error;
        // A lookup that cannot be loaded ends like a column without a list: all lists hidden and
        // false returned.
        if (!m_data->picker().load(m_model.database(), list->sql, list->params, list->displayColumn, list->keyColumn,
                                   error)) {
            hideAll();
            return false;
        }
        m_data->picker().setDescriber(
            [this](const QString &code) { return DbsGridPickCell::idcoAutoDescription(m_model, code); });
        m_data->openOn(*m_cell, m_model.table(), cellRect, bottom);
        shown = m_data;
        break;
    }
    }
    shown->setToolTip(list->toolTip);
    // The item the rule points at is where the keys start, chosen or not.
    if (list->picker != DbsColumnValues::Picker::DataList && list->current >= 0 && list->current < shown->count()) {
        // NoUpdate moves the current item but leaves the selection alone, so the selection handler
        // does not take the opening for a choice by the user.
        shown->setCurrentRow(list->current, QItemSelectionModel::NoUpdate);
        shown->scrollToItem(shown->item(list->current));
    }
    // The column takes the list's width while it is open.
    m_grid.setColumnWidth(column, std::max(m_columnWidth, shown->width()));
    return true;
}

void DbsCellPickers::closed()
{
    // m_column is -1 until a list has been opened, and the model may have fewer columns by now.
    if (m_column >= 0 && m_column < m_grid.model()->columnCount())
        m_grid.setColumnWidth(m_column, m_columnWidth);
}

} // namespace qor
