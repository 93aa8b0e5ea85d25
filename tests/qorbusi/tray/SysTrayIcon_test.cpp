// The connection's tray icon in a real notification area: the test starts a
// virtual X display and a small tray host on it (trayer), then shows the
// icon of a connection whose device family's link comes up and goes down,
// and uses its menu. Without Xvfb or a tray host the tests are skipped.
#include "support/Printers.h"
#include "support/TestWaits.h"

#include "qorbusi/BusiConnection.h"
#include "qorbusi/tray/SysTrayIcon.h"
#include "qorbusi/tray/SysTrayLogWindow.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QProcess>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using namespace qor::busi;

namespace {

// Why the tray tests cannot run here; empty when they can.
QString &skipReason()
{
    // Holding the text in a function-local static lets `TrayHost::start()` and `main()` write it
    // through the returned reference before the tests run. `SetUp()` then reads it for each test,
    // so one reason set here skips the whole suite.
    static QString reason;
    return reason;
}

// Runs the event loop between checks, because the tray host's answers arrive as events and would
// otherwise never be seen. A condition that already holds returns at once. The last check after
// the loop still counts a condition that came true during the final sleep.
bool waitUntil(const std::function<bool()> &condition, int ms)
{
    QDeadlineTimer deadline(qortest::WaitBound(ms));
    while (!condition() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return condition();
}

// Gives both sides of a comparison the same requested size and pixel format, since QImage equality
// also fails on differing formats.
QImage imageOf(const QIcon &icon)
{
    return icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
}

class SysTrayIconTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The skip comes before anything is set up, so `icon` stays null in a skipped test.
        // `TearDown()` still runs then, and resetting a null pointer does nothing.
        if (!skipReason().isEmpty())
            GTEST_SKIP() << skipReason().toStdString();
        connection.setHostChannel([](const QString &, bool) { return true; });
        connection.setHostChannelState(-1);
        // The host channel and its state are in place before connecting. A failure here is fatal
        // and keeps the test body from running without an icon.
        ASSERT_TRUE(connection.Connect(7));
        connection.hostChannelReceived(
            QStringLiteral("<LinkDescription FktLogo=\"XML_SERV\" InterfaceFamily=\"DL\"/>"));
        SysTrayIcon::Actions actions;
        // Only the message level goes on to the real connection. Saving and reprinting are merely
        // recorded, so a test can check the calls without side effects.
        actions.setMessLvl = [this](qint32 level) { connection.SetMessLvl(level); };
        actions.saveConfig = [this] { ++saves; };
        actions.rePrint = [this](qint32 index) { reprints << index; };
        icon = std::make_unique<SysTrayIcon>(connection.tray(), actions);
    }
    // The icon's callbacks capture the fixture, and `saves` and `reprints` are declared after
    // `icon`, so they would be destroyed before it. Resetting here ends the icon while everything
    // it can call still exists.
    void TearDown() override { icon.reset(); }

    // Declared before `icon`, which is built on this connection's tray and must not outlive it.
    BusiConnection connection;
    std::unique_ptr<SysTrayIcon> icon;
    int saves = 0;
    QList<qint32> reprints;
};

TEST_F(SysTrayIconTest, TheIconShowsTheFamilysLinkStateInTheNotificationArea)
{
    // With the DL family from `SetUp()`, state 0 must select imgTrayDLSync and state -2 further
    // down imgTrayDLOff.
    connection.setHostChannelState(0);
    ASSERT_EQ(icon->shownPicture(), QStringLiteral("imgTrayDLSync"));
    ASSERT_TRUE(icon->trayIcon().isVisible());
    EXPECT_TRUE(icon->trayIcon().toolTip().contains(QStringLiteral("Sync")))
        << icon->trayIcon().toolTip().toStdString();
    // The host takes the icon in: it gets a place on the display.
    EXPECT_TRUE(waitUntil([this] { return !icon->trayIcon().geometry().isEmpty(); }, 5000));
    const QImage sync = imageOf(icon->trayIcon().icon());
    EXPECT_EQ(sync, imageOf(SysTrayIcon::Picture(QStringLiteral("imgTrayDLSync"))));

    connection.setHostChannelState(-2);
    EXPECT_EQ(icon->shownPicture(), QStringLiteral("imgTrayDLOff"));
    const QImage off = imageOf(icon->trayIcon().icon());
    // Guards the two equality checks: if both pictures failed to load and came out empty, those
    // would still pass, but this one would not.
    EXPECT_NE(off, sync);
    EXPECT_EQ(off, imageOf(SysTrayIcon::Picture(QStringLiteral("imgTrayDLOff"))));
    EXPECT_TRUE(icon->trayIcon().toolTip().contains(QStringLiteral("Off"))) << icon->trayIcon().toolTip().toStdString();

    // Closing the connection takes the icon away.
    connection.Closed();
    EXPECT_FALSE(icon->trayIcon().isVisible());
    EXPECT_TRUE(icon->shownPicture().isEmpty());
}

// The entries of a menu as "caption" ("-" for a separator, "caption>" for
// a submenu), hidden ones in brackets.
QStringList layoutOf(const QMenu &menu)
{
    QStringList entries;
    for (QAction *action : menu.actions()) {
        // The submenu mark is added before the brackets, so a hidden RePrint submenu reads
        // "[RePrint>]" and a hidden separator "[-]".
        QString entry = action->isSeparator() ? QStringLiteral("-") : action->text();
        if (action->menu())
            entry += u'>';
        entries << (action->isVisible() ? entry : u'[' + entry + u']');
    }
    return entries;
}

// Looks only at the direct entries and takes the first submenu with this caption, hidden or not.
// Callers must check for null.
QMenu *submenu(const QMenu &menu, const QString &caption)
{
    for (QAction *action : menu.actions())
        if (action->menu() && action->text() == caption)
            return action->menu();
    return nullptr;
}

TEST_F(SysTrayIconTest, TheMenuSetsTheConnectionsSettings)
{
    connection.setHostChannelState(0);
    QStringList texts;
    QAction *level3 = nullptr;
    QAction *save = nullptr;
    QAction *noBalloon = nullptr;
    QMenu *config = submenu(icon->menu(), QStringLiteral("Configuration"));
    ASSERT_NE(config, nullptr);
    for (QAction *action : config->actions()) {
        // All captions are collected so that a failed lookup below prints what the menu really
        // held.
        texts << action->text();
        if (action->text() == u"MessLvl3")
            level3 = action;
        if (action->text() == u"Save Config")
            save = action;
        if (action->text() == u"No Balloon Info")
            noBalloon = action;
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("No IPRN Conf"))) << texts.join(u',').toStdString();
    ASSERT_TRUE(level3 && save && noBalloon) << texts.join(u',').toStdString();
    level3->trigger();
    EXPECT_EQ(connection.GetMessLvl(), 3);
    EXPECT_TRUE(level3->isChecked());
    noBalloon->trigger();
    EXPECT_TRUE(connection.tray().NoBalloon());
    save->trigger();
    EXPECT_EQ(saves, 1);
    // The reprint menu appears with the first receipt.
    QMenu *print = nullptr;
    for (QAction *action : icon->menu().actions())
        if (action->menu() && action->text() == u"RePrint")
            print = action->menu();
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->menuAction()->isVisible());
    connection.tray().SetPrintMenuVisible(true);
    // Reprint indexes count from 1: the caption set for index 1 lands on the first entry, and
    // triggering that entry must report 1, not 0.
    connection.tray().SetRePrintCaption(1, QStringLiteral("Receipt (10:00:00)"));
    EXPECT_TRUE(print->menuAction()->isVisible());
    ASSERT_FALSE(print->actions().isEmpty());
    EXPECT_EQ(print->actions().first()->text(), QStringLiteral("Receipt (10:00:00)"));
    print->actions().first()->trigger();
    EXPECT_EQ(reprints, QList<qint32>{1});
}

TEST_F(SysTrayIconTest, ThePopupIsLaidOutAsTheFormsMenuAndShowsTheLogSwitchesOnlyWithALogFile)
{
    EXPECT_EQ(icon->menu().title(), QStringLiteral("Qor5Busi"));
    EXPECT_EQ(layoutOf(icon->menu()),
              (QStringList{"Configuration>", "-", "Show Log", "[-]", "[RePrint>]"}));
    QMenu *config = submenu(icon->menu(), QStringLiteral("Configuration"));
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(layoutOf(*config), (QStringList{"MessLvl1", "MessLvl2", "MessLvl3", "-", "[Write Log]",
                                              "[No Balloon Info]", "[No IPRN Conf]", "Save Config"}));
    // Position 1 counts from zero, so this is MessLvl2, the level checked before anyone chooses
    // one.
    EXPECT_TRUE(config->actions().at(1)->isChecked());

    // Init finds the terminal: the workstation has a log file.
    BusiConnection::HostServices services;
    services.terminalName = [] { return QStringLiteral("FO1"); };
    // The services must be set before `Init`, which gets the terminal name from them.
    connection.setHostServices(services);
    QList<qint32> active;
    connection.Init({true, 1, qor::Variant(), qor::Variant()}, active);
    // Uses the same `config` pointer as before `Init`, so the test relies on the entries being
    // shown in place and not on a rebuilt menu.
    EXPECT_EQ(layoutOf(*config), (QStringList{"MessLvl1", "MessLvl2", "MessLvl3", "-", "Write Log",
                                              "No Balloon Info", "No IPRN Conf", "Save Config"}));
}

TEST_F(SysTrayIconTest, ShowLogShowsTheKeptLinesAndTheNewOnesUntilTheWindowIsClosed)
{
    // Written before the window is first shown, to prove that opening it also brings in earlier
    // lines.
    connection.WriteMessLine(QStringLiteral("kept before"));
    SysTrayLogWindow &window = icon->logWindow();
    EXPECT_FALSE(window.isVisible());
    icon->showLogAction().trigger();
    EXPECT_TRUE(icon->showLogAction().isChecked());
    ASSERT_TRUE(window.isVisible());
    EXPECT_EQ(window.windowTitle(), connection.tray().Caption());
    connection.setHostChannelState(0);
    EXPECT_TRUE(window.windowTitle().contains(QStringLiteral(" / Comm=\"Sync\""))) << window.windowTitle().toStdString();
    EXPECT_EQ(window.text(), connection.tray().MessageLines().join(u'\n'));
    // The bracket belongs to what is put in front of each message; matching from there leaves the
    // rest of that prefix open.
    EXPECT_TRUE(window.text().contains(QStringLiteral(") kept before")));
    connection.WriteMessLine(QStringLiteral("while shown"));
    EXPECT_TRUE(window.text().endsWith(QStringLiteral(") while shown"))) << window.text().toStdString();

    // Its close box only hides it and unchecks the entry.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(icon->showLogAction().isChecked());
    connection.WriteMessLine(QStringLiteral("while hidden"));
    // The entry toggles, so this trigger shows the window only because closing it unchecked the
    // entry. The line written meanwhile must then be there.
    icon->showLogAction().trigger();
    EXPECT_TRUE(window.text().endsWith(QStringLiteral(") while hidden")));
    // Unchecking the entry hides it as well.
    icon->showLogAction().trigger();
    EXPECT_FALSE(window.isVisible());
}

// A virtual display with a tray host on it, for the whole run.
class TrayHost
{
public:
    // Must run before the QApplication is created. On failure it leaves a skip reason and the
    // environment untouched. On success the tray host has only been started, and `main()` waits
    // until it answers.
    bool start()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        const QString trayer = QStandardPaths::findExecutable(QStringLiteral("trayer"));
        if (xvfb.isEmpty() || trayer.isEmpty()) {
            skipReason() = QStringLiteral("Xvfb or the tray host trayer is not installed (scripts/install-deps)");
            return false;
        }
        // Takes the first number with neither a socket nor a lock file: if 91 has a lock, the
        // display becomes ":92".
        for (int number = 91; number < 120; ++number) {
            if (QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number))
                || QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
                continue;
            m_display = QStringLiteral(":%1").arg(number);
            break;
        }
        m_xvfb.start(xvfb, {m_display, QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("640x480x24"),
                            QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        // Dropping the colon turns ":91" into the socket path ending in X91, whose appearance
        // shows that the server is up.
        const QString socket = QStringLiteral("/tmp/.X11-unix/X") + m_display.mid(1);
        QDeadlineTimer deadline(qortest::WaitBound(10000));
        // Sleeps plainly instead of using `waitUntil`, as no application object exists yet whose
        // events could be processed.
        while (!QFile::exists(socket) && !deadline.hasExpired() && m_xvfb.state() != QProcess::NotRunning)
            QThread::msleep(20);
        if (!QFile::exists(socket)) {
            skipReason() = QStringLiteral("the virtual display did not start");
            return false;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        // The tray host gets its own environment because this process's DISPLAY is changed only
        // after it has been started.
        m_trayer.setProcessEnvironment(env);
        m_trayer.start(trayer, {QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--widthtype"),
                                QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("32")});
        // Qt reads both variables when the QApplication is constructed, so setting them later
        // would have no effect.
        qputenv("DISPLAY", m_display.toLatin1());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }
    ~TrayHost()
    {
        // The tray host is a client of the virtual display, so it is stopped first. Each process
        // gets five seconds to end by itself before it is killed, and the last wait collects it.
        for (QProcess *process : {&m_trayer, &m_xvfb}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000))
                process->kill();
            process->waitForFinished(5000);
        }
    }

private:
    QString m_display;
    QProcess m_xvfb;
    QProcess m_trayer;
};

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Declared before `app` so that it is destroyed after it: the display must stay up while the
    // application is connected to it.
    TrayHost host;
    if (!host.start())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The wait is left out when a reason is already set, so a machine without the tools does not
    // spend the time limit here.
    if (skipReason().isEmpty() && !waitUntil([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 10000))
        skipReason() = QStringLiteral("no tray host answers on the virtual display");
    return RUN_ALL_TESTS();
}
