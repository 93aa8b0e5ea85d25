// The single-choice list box.
#include "dbsconf/view/DbsSingleListView.h"

#include <QSignalBlocker>

namespace qor {

// Passes the selected row to the picker at once, then tells it whether Enter, a double click or
// lost focus ended the choice before the list closes. List and picker are filled from the same
// items in openOn(), so a row number means the same in both.
DbsSingleListView::DbsSingleListView(QWidget *parent) : DbsPickListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] { m_picker.select(currentRow()); });
}

void DbsSingleListView::openOn(DbsPickCell &cell, const QStringList &items, const QRect &cellRect, int bottom)
{
    {
        // Otherwise clearing the list and marking the cell's item would call select() as if the
        // user had chosen.
        const QSignalBlocker quiet(this);
        clear();
        addItems(items);
        m_picker.setItems(items);
        m_picker.open(cell);
        setCurrentRow(m_picker.selected());
    }
    const auto measure = [this](const QString &text) { return fontMetrics().horizontalAdvance(text); };
    // Sets position and height; the width follows, as it depends on the cut. The margins are 150 /
    // 15 = 10 and 250 / 15 = 16 pixels.
    const bool cut = placeUnder(cellRect, bottom, cellRect.width());
    resize(m_picker.openWidth(cellRect.width(), measure, 150 / TwipsPerPixel, cut, 250 / TwipsPerPixel), height());
    showAndFocus();
}

void DbsSingleListView::onEnter()
{
    m_picker.enter();
    finishClose();
}

void DbsSingleListView::onDoubleClick()
{
    m_picker.doubleClick();
    finishClose();
}

void DbsSingleListView::onFocusLost()
{
    m_picker.focusLost();
    finishClose();
}

} // namespace qor
