// The cells of the database editor's grid.
#include "dbsconf/view/DbsGridCellDelegate.h"

#include "dbsconf/DbsColumnSetupApplier.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QTableView>
#include <algorithm>

namespace qor {

// Draws a drop-down button over the right edge of the grid's current cell and reports left clicks
// on it. showsButton() decides whether there is one, and buttonIn() gives its place to the
// painting, the click test and buttonRect() alike, so the area drawn is the area that reacts.
// Wrapping is decided per column in initStyleOption(), which the base class calls when it paints
// and measures a cell.
DbsGridCellDelegate::DbsGridCellDelegate(const DbsColumnSetupApplier &setup, QTableView &grid)
    : QStyledItemDelegate(&grid), m_setup(setup), m_grid(grid)
{
}

bool DbsGridCellDelegate::showsButton(const QModelIndex &index) const
{
    // Only the current cell carries its column's button, as in the grid of
    // the interface tables the users know.
    return index.isValid() && index == m_grid.currentIndex() && m_setup.hasButton(index.column());
}

QRect DbsGridCellDelegate::buttonIn(const QRect &cell)
{
    // As wide as the cell is high, but at most half the cell so that some text stays visible: a
    // cell of 100 by 20 gives 20, one of 30 by 20 gives 15.
    const int side = std::min(cell.height(), cell.width() / 2);
    // QRect::right() is the last pixel inside the cell, hence the + 1: for a cell from 0 to 99 and
    // a side of 20 the button covers 80 to 99.
    return QRect(cell.right() - side + 1, cell.top(), side, cell.height());
}

QRect DbsGridCellDelegate::buttonRect(const QModelIndex &index) const
{
    if (!showsButton(index))
        return {};
    return buttonIn(m_grid.visualRect(index));
}

void DbsGridCellDelegate::initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    // The flag is cleared as well as set, because a table view with word wrap on hands in an
    // option that already asks for wrapping.
    if (m_setup.wraps(index.column()))
        option->features |= QStyleOptionViewItem::WrapText;
    else
        option->features &= ~QStyleOptionViewItem::WrapText;
}

void DbsGridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The base class paints first, so that the button lies on top of the text and background.
    QStyledItemDelegate::paint(painter, option, index);
    if (!showsButton(index))
        return;
    QStyle *style = option.widget ? option.widget->style() : QApplication::style();
    QStyleOptionButton button;
    button.rect = buttonIn(option.rect);
    button.state = QStyle::State_Enabled | QStyle::State_Raised;
    button.palette = option.palette;
    style->drawControl(QStyle::CE_PushButtonBevel, &button, painter, option.widget);
    QStyleOption arrow;
    arrow.rect = button.rect.adjusted(3, 3, -3, -3);
    arrow.state = QStyle::State_Enabled;
    arrow.palette = option.palette;
    style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrow, painter, option.widget);
}

bool DbsGridCellDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    // The click ends on the button: the press has made the cell current.
    if (event->type() == QEvent::MouseButtonRelease && showsButton(index)) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // The mouse position and option.rect are both in viewport coordinates and can be compared
        // directly. A click on the button is used up here and does not reach the base class.
        if (mouse->button() == Qt::LeftButton && buttonIn(option.rect).contains(mouse->position().toPoint())) {
            emit buttonClicked(index.column());
            return true;
        }
    }
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

} // namespace qor
