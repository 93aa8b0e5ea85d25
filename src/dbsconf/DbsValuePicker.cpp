// The common frame of the value lists.
#include "dbsconf/DbsValuePicker.h"

#include "dbsconf/DbsPickCell.h"

namespace qor {

void DbsValuePicker::setItems(const QStringList &items)
{
    m_items = items;
    itemsChanged();
}

// Replaces the text without calling itemsChanged(), unlike setItems(). An index outside the list
// is ignored.
void DbsValuePicker::setItemText(int index, const QString &text)
{
    if (index >= 0 && index < m_items.size())
        m_items[index] = text;
}

void DbsValuePicker::open(DbsPickCell &cell)
{
    m_enabled = false;
    m_cell = &cell;
    m_tag = cell.column();
    // The cell and the tag are set before this call, so an override can already use them.
    markFromCell(cell.value());
    m_enabled = true;
}

int DbsValuePicker::openWidth(int columnWidth, const std::function<int(const QString &)> &textWidth, int margin,
                              bool heightCut, int scrollBarRoom) const
{
    int w = columnWidth;
    for (const QString &text : m_items)
        w = std::max(w, textWidth(text) + margin);
    if (heightCut || m_items.size() >= 10)
        w += scrollBarRoom;
    return w;
}

void DbsValuePicker::finish()
{
    // The picker is closed before the cell's rules run, so it reads as closed during those calls,
    // and a second finish() returns without effect.
    DbsPickCell *cell = m_cell;
    m_tag.clear();
    m_enabled = false;
    m_cell = nullptr;
    if (!cell)
        return;
    cell->applyRules();
    cell->refreshIfChanged();
}

} // namespace qor
