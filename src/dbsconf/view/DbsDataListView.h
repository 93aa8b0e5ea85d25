// The data list box over a DbsDataListPicker: the shown column of the lookup
// rows; choosing one writes its key into the cell.
#pragma once

#include "dbsconf/DbsDataListPicker.h"
#include "dbsconf/view/DbsPickListView.h"

namespace qor {

class DbsDataListView : public DbsPickListView
{
    Q_OBJECT
public:
    explicit DbsDataListView(QWidget *parent = nullptr);

    DbsDataListPicker &picker() { return m_picker; }
    // Shows the picker's rows under the cell, the cell's row current.
    void openOn(DbsPickCell &cell, const QString &tableKey, const QRect &cellRect, int bottom);

protected:
    void onEnter() override { closeList(); }
    void onDoubleClick() override { closeList(); }
    void onFocusLost() override { closeList(); }

private:
    void closeList();

    DbsDataListPicker m_picker;
};

} // namespace qor
