// The list box under a grid cell that every value picker of the database
// editor opens: placed right under the cell, as wide as its widest item
// needs (with room for a scroll bar when it scrolls), as high as its items
// or the grid's bottom allows. Enter, a double click and the focus leaving
// it reach the picker through the hooks below.
#pragma once

#include <QListWidget>

namespace qor {

class DbsPickListView : public QListWidget
{
    Q_OBJECT
public:
    explicit DbsPickListView(QWidget *parent = nullptr);

    // Twips per pixel at the window's usual resolution; the margins of the
    // item format are given in twips.
    static constexpr int TwipsPerPixel = 15;

signals:
    // The list handed its cell back (the grid gives the column its width).
    void closed();

protected:
    // Places the list under cell (in the parent's coordinates), ending no
    // lower than bottom; true when its height was cut.
    bool placeUnder(const QRect &cell, int bottom, int width);
    int allItemsHeight() const;
    void showAndFocus();
    void finishClose();

    virtual void onEnter() {}
    virtual void onDoubleClick() {}
    virtual void onFocusLost() {}
    virtual void onMouseReleased() {}
    virtual void onNavigationKeyReleased() {}

    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

} // namespace qor
