// The internal-split slider beside the check-box list: a 0 to 100 slider
// over a DbsSplitSlider. Its thumb is the end of the current item's share;
// the share itself is shown as the slider's tool tip.
#pragma once

#include "dbsconf/DbsSplitSlider.h"

#include <QSlider>

class QListWidget;

namespace qor {

class DbsSplitSliderView : public QSlider
{
    Q_OBJECT
public:
    DbsSplitSliderView(DbsMultiPicker &list, QWidget *parent = nullptr);

    DbsSplitSlider &slider() { return m_slider; }
    // Places it left of list at the level of the list's current item.
    void placeBeside(const QListWidget &list);

signals:
    // The item texts were rewritten.
    void itemsRewritten();
    // The focus left it while the pointer is not on the list.
    void closeRequested();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    void sync();

    DbsSplitSlider m_slider;
    const QListWidget *m_list = nullptr;
};

} // namespace qor
