// The common list box of the value pickers.
#include "dbsconf/view/DbsPickListView.h"

#include <QKeyEvent>

namespace qor {

// Gives the pickers' lists their shared placing, opening and closing, and turns key, mouse and
// focus events into hooks for the derived lists. A list starts hidden and disabled, is opened by
// showAndFocus() and ended by finishClose(), which tells the grid through closed(). Except for
// Enter, which is not passed on, the base class handles an event before the hook runs, so the hook
// sees the item the event has made current.
DbsPickListView::DbsPickListView(QWidget *parent) : QListWidget(parent)
{
    hide();
    setEnabled(false);
}

int DbsPickListView::allItemsHeight() const
{
    int h = 2 * frameWidth();
    for (int i = 0; i < count(); ++i)
        h += sizeHintForRow(i);
    return h;
}

bool DbsPickListView::placeUnder(const QRect &cell, int bottom, int width)
{
    const int top = cell.bottom() + 1;
    int height = allItemsHeight();
    const bool cut = height > bottom - top;
    // At least one row stays visible, even below the limit. With 20 pixels left, items that need
    // 90 are cut to 20, but to 25 if the first row is 25 high.
    if (cut)
        height = std::max(bottom - top, sizeHintForRow(0));
    setGeometry(cell.left(), top, width, height);
    return cut;
}

void DbsPickListView::showAndFocus()
{
    setEnabled(true);
    show();
    raise();
    setFocus(Qt::OtherFocusReason);
}

void DbsPickListView::finishClose()
{
    // Disabling or hiding the list can take its focus away. Since it is disabled first,
    // focusOutEvent() stays quiet and onFocusLost() does not start a second close.
    setEnabled(false);
    hide();
    emit closed();
}

void DbsPickListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        onEnter();
        return;
    }
    QListWidget::keyPressEvent(event);
}

void DbsPickListView::keyReleaseEvent(QKeyEvent *event)
{
    QListWidget::keyReleaseEvent(event);
    switch (event->key()) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
        onNavigationKeyReleased();
        break;
    default:
        break;
    }
}

void DbsPickListView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    onDoubleClick();
}

void DbsPickListView::mouseReleaseEvent(QMouseEvent *event)
{
    QListWidget::mouseReleaseEvent(event);
    onMouseReleased();
}

void DbsPickListView::focusOutEvent(QFocusEvent *event)
{
    QListWidget::focusOutEvent(event);
    if (isVisible() && isEnabled())
        onFocusLost();
}

} // namespace qor
