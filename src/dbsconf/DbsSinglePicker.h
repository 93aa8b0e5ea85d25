// The single-choice value list: every selection writes the chosen value into
// the cell at once; Enter applies and closes, a double click or the focus
// leaving the list closes. There is no cancel: closing keeps what was
// written and always hands the cell to the column rules.
#pragma once

#include "dbsconf/DbsValuePicker.h"

namespace qor {

class DbsSinglePicker : public DbsValuePicker
{
public:
    int selected() const { return m_selected; }
    // The selection changed (mouse or arrow keys); written only while enabled.
    void select(int index);
    void enter();
    void doubleClick() { close(); }
    void focusLost() { close(); }
    void close();

    // The cell text the current selection stands for.
    QString result() const;

protected:
    void markFromCell(const QString &cellValue) override;
    void itemsChanged() override { m_selected = -1; }

private:
    void apply();

    int m_selected = -1;
};

} // namespace qor
