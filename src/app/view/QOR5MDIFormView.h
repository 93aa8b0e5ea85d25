// The program's main window: one sub-window per object of the main
// controller (device objects in the upper half, PMS objects in the lower),
// a status bar with the versions, the configuration file and the time, and
// a tray icon that shows whether the links are up. Closing the window is a
// stop request that the controller's state timer carries out; the window
// follows the controller's objects as they are built and unloaded.
#pragma once

#include <QHash>
#include <QIcon>
#include <QMainWindow>
#include <QPointer>

class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QSystemTrayIcon;
class QTimer;

namespace qor {

class MainController;
class QOR5Form;
class QOR5FormView;

class QOR5MDIFormView : public QMainWindow
{
    Q_OBJECT
public:
    explicit QOR5MDIFormView(MainController &controller, QWidget *parent = nullptr);
    ~QOR5MDIFormView() override;

    QMdiArea *mdiArea() const { return m_mdi; }
    // The status-bar panel by its key ("ConfigXmlName", "Time", ...).
    QLabel *panel(const QString &key) const { return m_panels.value(key); }
    QSystemTrayIcon *trayIcon() const { return m_tray; }
    // The object window of a form, nullptr when it has none.
    QOR5FormView *formView(const QOR5Form *form) const;
    // Brings the windows in line with the controller's objects, the panels
    // and the icons with their states (the window's own timer calls it).
    void Refresh();
    // Shows an object window and lays the other windows of its side down as
    // icons.
    void ClickForm(QOR5Form *form);
    // A click on a status-bar panel: the raised configuration panel saves
    // the configuration through the save dialog and sinks once it is saved.
    void ClickPanel(QLabel *panel);
    // The device windows in the upper half, the PMS windows in the lower.
    void Arrange();
    // The window's place of the last run on this configuration (per user),
    // and its keeping when the program ends.
    void RestorePosition();
    void SavePosition();

    // The link-up and link-down pictures, drawn for a family code (empty:
    // the generic pair).
    static QIcon LinkIcon(bool up, const QString &family = QString());

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void addPanel(const QString &key, int stretch);
    void syncWindows();

    MainController &m_controller;
    QMdiArea *m_mdi;
    QHash<QString, QLabel *> m_panels;
    QSystemTrayIcon *m_tray = nullptr;
    QTimer *m_timer;
    struct Child
    {
        QPointer<QOR5Form> form;
        QPointer<QMdiSubWindow> window;
        QOR5FormView *view = nullptr;
    };
    QList<Child> m_children;
    bool m_linksUp = false;
    bool m_iconSet = false;
    bool m_clicking = false;
    bool m_mayClose = false;
};

} // namespace qor
