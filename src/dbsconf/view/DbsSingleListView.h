// The single-choice list box over a DbsSinglePicker.
#pragma once

#include "dbsconf/DbsSinglePicker.h"
#include "dbsconf/view/DbsPickListView.h"

namespace qor {

class DbsSingleListView : public DbsPickListView
{
    Q_OBJECT
public:
    explicit DbsSingleListView(QWidget *parent = nullptr);

    DbsSinglePicker &picker() { return m_picker; }
    // Fills the list, marks the cell's item and opens it under the cell.
    void openOn(DbsPickCell &cell, const QStringList &items, const QRect &cellRect, int bottom);

protected:
    void onEnter() override;
    void onDoubleClick() override;
    void onFocusLost() override;

private:
    DbsSinglePicker m_picker;
};

} // namespace qor
