// The check-box value list. Every change of a check mark rebuilds the cell
// from all check marks by the rule of the edited column: bit values are
// added, texts joined by the column's separator, letters kept in the order
// the cell already has; items of one group exclude each other, and an
// explicit empty choice gives way to any real one. The condition list of a
// view definition edits its cell instead, and keeps one condition ticked.
#pragma once

#include "dbsconf/DbsValuePicker.h"

#include <QList>

namespace qor {

class DbsMultiPicker : public DbsValuePicker
{
public:
    // What the window does after a check change.
    enum class FollowUp {
        None,
        Reopen,      // open the list of the column again on the new cell value
        CloseReopen, // close it (handing the cell back) and open it again
    };

    bool ticked(int index) const { return m_ticked.value(index); }
    QList<int> tickedItems() const;
    int current() const { return m_current; }
    void setCurrent(int index) { m_current = index; }
    // Sets a check mark as the program does, without rebuilding the cell.
    void setTicked(int index, bool on);

    // The user set or cleared the check mark of an item (it becomes the
    // current item). pointerOverList: the mouse pointer rests on the list.
    FollowUp toggle(int index, bool on, bool pointerOverList = true);
    // Hands the cell back unless the pointer is over the list's slider;
    // true when the list closed.
    bool close(bool pointerOverSlider = false);

protected:
    void markFromCell(const QString &cellValue) override;
    void itemsChanged() override;

private:
    void editConditions(int changed);
    void rebuild(int changed);

    QList<bool> m_ticked;
    int m_current = -1;
};

} // namespace qor
