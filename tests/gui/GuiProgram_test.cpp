// The whole program with its windows on a real X display (run under
// xvfb-run): on the simulated example both objects come alive, the main
// window shows one window per object with its link state, and a screenshot
// of the main window is saved in the build folder. Closing the window then
// ends the program with 0.
#include "app/view/ProgramMain.h"
#include "app/view/QOR5MDIFormView.h"
#include "controller/QOR5Form.h"
#include "controller/view/QOR5FormView.h"
#include "monitor/LinkStateNames.h"
#include "monitor/view/MonView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

using namespace qor;

namespace {

QOR5MDIFormView *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QOR5MDIFormView *>(w))
            return m;
    return nullptr;
}

TEST(GuiProgram, MainWindowShowsBothSimulatedObjectsAlive)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    // The program's per-user files (window place, host key) stay in the test.
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/examples/simulated/Qor5Config.Xml"), config));

    QStringList titles;
    QStringList states;
    bool saved = false;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QOR5MDIFormView *window = mainWindow();
        const bool late = clock.elapsed() > 30000;
        if (!window) {
            if (late)
                QCoreApplication::exit(99);
            return;
        }
        titles.clear();
        states.clear();
        bool alive = true;
        const QList<QMdiSubWindow *> subs = window->mdiArea()->subWindowList();
        for (QMdiSubWindow *sub : subs) {
            auto *view = qobject_cast<QOR5FormView *>(sub->widget());
            if (!view || !view->form())
                continue;
            titles << sub->windowTitle();
            QLabel *state = view->monView()->panelLabel(QStringLiteral("LinkState"));
            states << (state ? state->text() : QString());
            alive = alive && view->form()->LinkState() == LinkAlive;
        }
        if (!(alive && subs.size() == 2) && !late)
            return;
        poll.stop();
        // Let the last state texts paint before the picture is taken.
        QTimer::singleShot(1500, window, [&, window] {
            const QPixmap shot = window->screen()->grabWindow(window->winId());
            saved = shot.save(QStringLiteral(QOR_SHOT_DIR "/main-window.png"));
            window->close();
        });
    });
    poll.start(200);

    QByteArray program = "qor5";
    QByteArray path = config.toLocal8Bit();
    char *argv[] = {program.data(), path.data(), nullptr};
    const int rc = RunQor5(2, argv);

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(saved);
    ASSERT_EQ(titles.size(), 2) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.filter(QStringLiteral("Simulated device")).size() == 1) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.filter(QStringLiteral("Simulated PMS")).size() == 1) << titles.join(u'|').toStdString();
    for (const QString &s : states)
        EXPECT_EQ(s, QStringLiteral("Link:Alive")) << states.join(u'|').toStdString();
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
