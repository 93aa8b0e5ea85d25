// Widget-toolkit window helpers.
#include "core/view/WidgetHelpers.h"

#include <QApplication>
#include <QCursor>
#include <QListWidget>
#include <QWidget>

namespace qor {

int GetListBoxHeight(const QListWidget &list)
{
    const int rows = list.count();
    const int itemHeight = rows > 0 ? list.sizeHintForRow(0) : list.fontMetrics().height();
    return itemHeight * rows + 2 * list.frameWidth();
}

void SetTopMost(QWidget &window)
{
    const bool visible = window.isVisible();
    const QRect geometry = window.geometry();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Changing the flags hides the window; bring it back where it was.
    window.setGeometry(geometry);
    if (visible)
        window.show();
}

QPoint GetMousePos()
{
    return QCursor::pos();
}

QWidget *GetWindowAtPos(const QPoint &screenPos)
{
    return QApplication::widgetAt(screenPos);
}

bool IsFormLoaded(const QString &name)
{
    const auto windows = QApplication::topLevelWidgets();
    for (const QWidget *w : windows) {
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace qor
