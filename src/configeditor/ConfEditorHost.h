// What the configuration editor needs of the main window: whether it is on
// show, its request word for stopping and restarting the links, and ending
// every link before a node goes. A view or a test installs its own; without
// one the editor keeps the last request for whoever asks.
#pragma once

#include <QtGlobal>

namespace qor {

class ConfEditorHost
{
public:
    virtual ~ConfEditorHost() = default;
    virtual bool mainWindowVisible() const = 0;
    // Replaces the main window's request word (1 terminate, 4 restart, 8
    // unload the objects, 16 close the monitors).
    virtual void setStartStopReq(qint32 piReq) = 0;
    // Ends every link, with the monitors closed and the objects unloaded.
    virtual void terminateAllLinks() = 0;
};

// The host of a program without a main window, and of the tests.
class HeadlessEditorHost : public ConfEditorHost
{
public:
    bool mainWindowVisible() const override { return visible; }
    void setStartStopReq(qint32 piReq) override { startStopReq = piReq; }
    void terminateAllLinks() override { ++terminations; }

    bool visible = true;
    qint32 startStopReq = 0;
    int terminations = 0;
};

} // namespace qor
