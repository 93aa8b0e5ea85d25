// What the single-choice and the check-box list of the database editor have
// in common: their items, the column they edit (the tag, "" while closed),
// the enabled flag that tells the user's choices from the program's own
// pre-selection, and the width the list takes when it opens under a cell.
#pragma once

#include <QStringList>
#include <functional>

namespace qor {

class DbsPickCell;

class DbsValuePicker
{
public:
    virtual ~DbsValuePicker() = default;

    void setItems(const QStringList &items);
    const QStringList &items() const { return m_items; }
    int count() const { return int(m_items.size()); }
    QString item(int index) const { return m_items.value(index); }
    void setItemText(int index, const QString &text);

    QString tag() const { return m_tag; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool on) { m_enabled = on; }
    bool isOpen() const { return m_cell != nullptr; }
    DbsPickCell *cell() const { return m_cell; }

    // Opens the list on a cell: the items matching the cell are marked while
    // the list is still disabled, then it accepts the user's choices.
    void open(DbsPickCell &cell);

    // The list's width under a cell of columnWidth: the widest item plus the
    // margin, and room for a scroll bar when the list scrolls (its height was
    // cut, or it holds ten items or more).
    int openWidth(int columnWidth, const std::function<int(const QString &)> &textWidth, int margin,
                  bool heightCut, int scrollBarRoom) const;

protected:
    virtual void markFromCell(const QString &cellValue) = 0;
    virtual void itemsChanged() {}
    // Hands the cell back: the column rules, the re-read of a changed row,
    // then the list is closed and disabled.
    void finish();

private:
    QStringList m_items;
    QString m_tag;
    bool m_enabled = false;
    DbsPickCell *m_cell = nullptr;
};

} // namespace qor
