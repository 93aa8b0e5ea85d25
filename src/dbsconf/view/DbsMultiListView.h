// The check-box list box over a DbsMultiPicker, with the internal-split
// slider beside it. Check marks that the picker changes itself are shown
// without being taken for the user's changes.
#pragma once

#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/view/DbsPickListView.h"

namespace qor {

class DbsSplitSliderView;

class DbsMultiListView : public DbsPickListView
{
    Q_OBJECT
public:
    explicit DbsMultiListView(QWidget *parent = nullptr);

    DbsMultiPicker &picker() { return m_picker; }
    DbsSplitSliderView *sliderView() const { return m_sliderView; }
    void openOn(DbsPickCell &cell, const QStringList &items, const QRect &cellRect, int bottom);
    // Hands the cell back unless the pointer rests on the slider.
    void closeList();

signals:
    // The column's list is to be opened again on the new cell value.
    void reopenRequested();

protected:
    void onFocusLost() override;
    void onMouseReleased() override { placeSlider(); }
    void onNavigationKeyReleased() override { placeSlider(); }
    void focusInEvent(QFocusEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void syncFromPicker();
    void placeSlider();

    DbsMultiPicker m_picker;
    DbsSplitSliderView *m_sliderView = nullptr;
};

} // namespace qor
