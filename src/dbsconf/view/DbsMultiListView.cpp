// The check-box list box.
#include "dbsconf/view/DbsMultiListView.h"

#include "dbsconf/view/DbsSplitSliderView.h"

#include <QSignalBlocker>

namespace qor {

// Joins the check boxes, the picker and the split slider. A tick goes to the picker, which may
// change other items too, so syncFromPicker() then copies all its texts and ticks back into the
// list. The slider works on the same picker and is a sibling of the list, not a child, so it can
// stand outside the list's frame but has to be hidden separately. Closing asks the picker first,
// and only its consent hides the list.
DbsMultiListView::DbsMultiListView(QWidget *parent) : DbsPickListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_sliderView = new DbsSplitSliderView(m_picker, parent);
    connect(this, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        const int index = row(item);
        setCurrentRow(index);
        // The result tells whether the column's list must be built anew. CloseReopen gives the
        // cell back first, while Reopen only asks for the new list.
        const auto follow = m_picker.toggle(index, item->checkState() == Qt::Checked, underMouse());
        syncFromPicker();
        if (follow == DbsMultiPicker::FollowUp::CloseReopen) {
            closeList();
            emit reopenRequested();
        } else if (follow == DbsMultiPicker::FollowUp::Reopen) {
            emit reopenRequested();
        }
    });
    connect(m_sliderView, &DbsSplitSliderView::itemsRewritten, this, &DbsMultiListView::syncFromPicker);
    connect(m_sliderView, &DbsSplitSliderView::closeRequested, this, [this] {
        if (m_picker.close()) {
            m_sliderView->hide();
            finishClose();
        }
    });
}

void DbsMultiListView::openOn(DbsPickCell &cell, const QStringList &items, const QRect &cellRect, int bottom)
{
    {
        // Changing an item's flags emits itemChanged just as a tick does, so without the block the
        // filling would reach toggle().
        const QSignalBlocker quiet(this);
        clear();
        addItems(items);
        m_picker.setItems(items);
        m_picker.open(cell);
        for (int i = 0; i < count(); ++i)
            item(i)->setFlags(item(i)->flags() | Qt::ItemIsUserCheckable);
    }
    syncFromPicker();
    const auto measure = [this](const QString &text) { return fontMetrics().horizontalAdvance(text); };
    // The height comes first, because the width depends on whether it was cut. The margins are
    // whole pixels: 300 / 15 is 20 and 250 / 15 is 16.
    const bool cut = placeUnder(cellRect, bottom, cellRect.width());
    resize(m_picker.openWidth(cellRect.width(), measure, 300 / TwipsPerPixel, cut, 250 / TwipsPerPixel), height());
    showAndFocus();
}

void DbsMultiListView::syncFromPicker()
{
    // setText() and setCheckState() emit itemChanged, which would send the picker's own changes
    // back to it as ticks.
    const QSignalBlocker quiet(this);
    for (int i = 0; i < count() && i < m_picker.count(); ++i) {
        item(i)->setText(m_picker.item(i));
        item(i)->setCheckState(m_picker.ticked(i) ? Qt::Checked : Qt::Unchecked);
    }
}

void DbsMultiListView::placeSlider()
{
    m_picker.setCurrent(currentRow());
    m_sliderView->placeBeside(*this);
}

void DbsMultiListView::closeList()
{
    // A click on the slider takes the focus from the list, so the picker is told when the pointer
    // is there and can keep the cell.
    if (!m_picker.close(m_sliderView->isVisible() && m_sliderView->underMouse()))
        return;
    m_sliderView->hide();
    finishClose();
}

void DbsMultiListView::onFocusLost()
{
    closeList();
}

void DbsMultiListView::focusInEvent(QFocusEvent *event)
{
    DbsPickListView::focusInEvent(event);
    // A ticked split item gets its slider as soon as the list has the focus. Without a current
    // item the row is -1, which must not reach ticked().
    if (m_picker.tag() == QStringLiteral("ICTT_INT_SPLT") && currentRow() >= 0 && m_picker.ticked(currentRow()))
        placeSlider();
}

void DbsMultiListView::scrollContentsBy(int dx, int dy)
{
    DbsPickListView::scrollContentsBy(dx, dy);
    // The slider was placed at the item's old height and would now stand beside another item.
    m_sliderView->hide();
}

} // namespace qor
