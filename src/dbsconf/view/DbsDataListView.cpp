// The data list box.
#include "dbsconf/view/DbsDataListView.h"

#include <QSignalBlocker>

namespace qor {

// Shows the rows of a picker and tells it which row the user selects while it is open. The rows
// must be loaded into the picker before openOn(), which copies them into the list. Enter, a double
// click and lost focus all end in closeList().
DbsDataListView::DbsDataListView(QWidget *parent) : DbsPickListView(parent)
{
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(this, &QListWidget::itemSelectionChanged, this, [this] {
        if (m_picker.isOpen())
            m_picker.choose(currentRow());
    });
}

void DbsDataListView::openOn(DbsPickCell &cell, const QString &tableKey, const QRect &cellRect, int bottom)
{
    int widest = cellRect.width();
    {
        // Selecting the matching row happens with the picker already open, so without the block it
        // would count as a choice.
        const QSignalBlocker quiet(this);
        clear();
        for (const DbsDataListPicker::Row &row : m_picker.rows()) {
            addItem(row.display);
            widest = std::max(widest, fontMetrics().horizontalAdvance(row.display) + 2 * frameWidth() + 20);
        }
        m_picker.open(cell, tableKey);
        setCurrentRow(m_picker.matchingRow());
    }
    const int lineHeight = count() > 0 ? sizeHintForRow(0) : fontMetrics().height();
    // With bottom at 100 and the cell's last pixel at 39, the list starts at 40 and has 60 pixels.
    // The upper limit passed below is at least one line, even when less is left.
    const int available = bottom - (cellRect.bottom() + 1);
    setGeometry(cellRect.left(), cellRect.bottom() + 1, widest,
                m_picker.openHeight(lineHeight, available, std::max(available, lineHeight)));
    showAndFocus();
}

void DbsDataListView::closeList()
{
    // The closed signal is sent once per opening, since a closed picker ends the call here.
    if (!m_picker.isOpen())
        return;
    m_picker.close();
    finishClose();
}

} // namespace qor
