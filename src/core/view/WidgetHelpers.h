// Window helpers that need the widget toolkit: list heights, windows kept on
// top, the window under the mouse and the program's loaded windows by name.
#pragma once

#include <QPoint>
#include <QString>

class QListWidget;
class QWidget;

namespace qor {

// The height that shows every item of the list, in pixels of its window:
// item height times item count, plus the list's own frame above and below.
int GetListBoxHeight(const QListWidget &list);
// Keeps the window above all others, at its position and size.
void SetTopMost(QWidget &window);
// Screen position of the mouse pointer.
QPoint GetMousePos();
// The program's widget at a screen position; nullptr when none of its
// windows is there.
QWidget *GetWindowAtPos(const QPoint &screenPos);
// True when a top-level window of the program has that object name, letter
// case aside.
bool IsFormLoaded(const QString &name);

} // namespace qor
