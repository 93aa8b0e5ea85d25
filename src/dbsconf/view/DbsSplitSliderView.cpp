// The internal-split slider.
#include "dbsconf/view/DbsSplitSliderView.h"

#include <QListWidget>
#include <QSignalBlocker>

namespace qor {

// Shows a share of the split as a slider and sends each move of the thumb to m_slider, then takes
// the value back from it, as it may differ from the one sent. placeBeside() remembers the list,
// and focusOutEvent() uses it to tell a step back to the list from leaving both.
DbsSplitSliderView::DbsSplitSliderView(DbsMultiPicker &list, QWidget *parent)
    : QSlider(Qt::Horizontal, parent), m_slider(list)
{
    setRange(0, DbsSplitSlider::Max);
    setTracking(true);
    hide();
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        m_slider.moved(value);
        sync();
        emit itemsRewritten();
    });
}

void DbsSplitSliderView::placeBeside(const QListWidget &list)
{
    m_list = &list;
    m_slider.place();
    if (!m_slider.visible()) {
        hide();
        return;
    }
    const QRect item = list.visualItemRect(list.currentItem());
    const int w = std::max(120, width());
    // The slider's right edge meets the list's left edge: with the list at x = 300 and a width of
    // 120 it starts at 180.
    setGeometry(list.x() - w, list.y() + item.top(), w, std::max(item.height(), sizeHint().height()));
    sync();
    show();
    raise();
}

void DbsSplitSliderView::sync()
{
    // setValue() would emit valueChanged, and the handler would take it for a move by the user.
    const QSignalBlocker quiet(this);
    setValue(m_slider.value());
    // A share that starts at 20 and is 30 long reads "20 - 50".
    setToolTip(QStringLiteral("%1 - %2").arg(m_slider.selStart()).arg(m_slider.selStart() + m_slider.selLength()));
}

void DbsSplitSliderView::focusOutEvent(QFocusEvent *event)
{
    QSlider::focusOutEvent(event);
    if (isVisible() && !(m_list && m_list->underMouse()))
        emit closeRequested();
}

} // namespace qor
