// The windowed side of the program, reached without a widget header: the
// program decides whether it runs with windows, makes its application object
// accordingly and, with windows, opens the main window over the main
// controller and puts the dialogs in place of the headless answers (record
// entry, card swipe, credentials).
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <memory>

namespace qor {

class MainController;
class ServiceInstaller;

class GuiSession
{
public:
    // With windows unless told otherwise (headless or as a service) or no
    // display can be reached.
    static bool WantsWindows(bool headless, bool service);
    // A widget application with windows, else a GUI application on the
    // offscreen platform (for the print-outs).
    static std::unique_ptr<QCoreApplication> CreateApplication(int &argc, char **argv, bool windows);

    explicit GuiSession(MainController &controller);
    ~GuiSession();
    GuiSession(const GuiSession &) = delete;
    GuiSession &operator=(const GuiSession &) = delete;

    // The main window (as an object, so that callers need no widget header).
    QObject *mainWindow() const;
    // The service control that the configuration editor installs and
    // removes the program's service with; its dialog becomes a window.
    void SetServiceInstaller(ServiceInstaller *installer);
    // The program stops: the boxes and dialogs that wait, and any asked
    // later, end as Escape would end them (ModalDialog).
    void StopAsking();

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

} // namespace qor
