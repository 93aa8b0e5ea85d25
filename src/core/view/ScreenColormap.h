// The program's windows on the screen's own colormap. Qt gives each window
// on an X display a colormap of its own, even where its visual is the
// screen's; what shows on the screen is the same, but a screenshot tool that
// reads the screen colormap by colormap (xwd) then takes a box that stands
// over the main window from the main window below it, where the X server
// has nothing to give: the box comes out black, although the screen shows
// it. A window whose visual is the screen's is therefore put on the screen's
// default colormap as soon as it exists, before it is shown. Other displays
// and other visuals are left as they are.
#pragma once

#include <QObject>

class QWindow;

namespace qor {

class ScreenColormap : public QObject
{
public:
    // Watches every window of the application while it lives.
    explicit ScreenColormap(QObject *parent = nullptr);
    ~ScreenColormap() override;

    // Puts one window that exists on the screen's default colormap.
    static void Follow(QWindow &window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace qor
