// The notification-area icon of a workstation connection: a real tray icon
// over the tray form's model. Its picture follows the model's picture name
// (the device family and the link state), its tool tip and balloon follow
// the model, and its menu sets the model's settings and calls the
// connection's menu members. The library shows it only where a widget
// application runs; the connection itself never needs it.
#pragma once

#include "qorbusi/SysTrayForm.h"

#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QActionGroup;
class QMenu;
class QSystemTrayIcon;

namespace qor::busi {

class SysTrayLogWindow;

class SysTrayIcon : public QObject
{
public:
    // What the menu asks of the connection, and the balloons' title.
    struct Actions
    {
        std::function<void(qint32 level)> setMessLvl;
        std::function<void()> saveConfig;
        std::function<void(qint32 index)> rePrint;
        std::function<QString()> balloonTitle;
    };

    SysTrayIcon(SysTrayForm &form, Actions actions, QObject *parent = nullptr);
    ~SysTrayIcon() override;

    // The picture of a name "imgTray" + family + "Sync"/"Asyn"/"Off": the
    // state's colour with the family's code on it ("Q" without one).
    static QIcon Picture(const QString &pictureName);

    QSystemTrayIcon &trayIcon() const { return *m_icon; }
    // The popup "Qor5Busi": the "Configuration" submenu, "Show Log" and
    // "RePrint".
    QMenu &menu() const { return *m_menu; }
    // The message window that "Show Log" shows.
    SysTrayLogWindow &logWindow() const { return *m_log; }
    QAction &showLogAction() const { return *m_showLog; }
    // The picture name the icon shows; empty while it is hidden.
    QString shownPicture() const { return m_shown; }

private:
    void refresh(SysTrayForm::Change change);
    void refreshMenu();
    void showLog(bool on);

    SysTrayForm &m_form;
    Actions m_actions;
    std::unique_ptr<QMenu> m_menu;
    std::unique_ptr<QSystemTrayIcon> m_icon;
    std::unique_ptr<SysTrayLogWindow> m_log;
    QAction *m_showLog = nullptr;
    QAction *m_writeLog = nullptr;
    QAction *m_noBalloon = nullptr;
    QAction *m_noIprn = nullptr;
    QAction *m_messLvl[3] = {nullptr, nullptr, nullptr};
    QAction *m_printBar = nullptr;
    QMenu *m_print = nullptr;
    QString m_shown;
};

} // namespace qor::busi
