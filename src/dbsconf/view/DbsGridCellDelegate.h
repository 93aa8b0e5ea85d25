// The cells of the database editor's grid as the column set-up has them: a
// column with a value list shows a drop-down button at the right edge of its
// current cell, and a click on it opens the list; a column set up to wrap
// wraps its text, every other column keeps it on one line.
#pragma once

#include <QStyledItemDelegate>

class QTableView;

namespace qor {

class DbsColumnSetupApplier;

class DbsGridCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    DbsGridCellDelegate(const DbsColumnSetupApplier &setup, QTableView &grid);

    // The button of a cell in the grid's viewport; empty when it has none.
    QRect buttonRect(const QModelIndex &index) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    // The button of the current cell of column was clicked.
    void buttonClicked(int column);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool showsButton(const QModelIndex &index) const;
    static QRect buttonIn(const QRect &cell);

    const DbsColumnSetupApplier &m_setup;
    QTableView &m_grid;
};

} // namespace qor
