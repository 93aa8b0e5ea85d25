// The whole program with its windows on a real X display (run under
// xvfb-run): on the simulated example both objects come alive, the main
// window shows one window per object with its link state, and a screenshot
// of the main window is saved in the build folder. Closing the window then
// ends the program with 0. A failing layer's request opens the configuration
// editor beside the main window at the layer's node; its screenshot is saved
// beside the main window's.
#include "app/view/ProgramMain.h"
#include "app/view/QOR5MDIFormView.h"
#include "configeditor/view/PropertyForm.h"
#include "controller/QOR5Form.h"
#include "controller/view/QOR5FormView.h"
#include "monitor/LinkStateNames.h"
#include "monitor/view/MonView.h"
#include "xml/XmlConfigModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>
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

// The program asks its boxes as a user would see them; the tests answer
// them as a user fixing the configuration would: Ignore (fix all) where it
// is offered, else the default button. The texts asked are kept.
void answerBoxes(QStringList &asked)
{
    auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
    if (!box || !box->isVisible())
        return;
    asked << box->text();
    QAbstractButton *answer = box->button(QMessageBox::Ignore);
    if (!answer)
        answer = box->defaultButton();
    if (answer)
        answer->click();
}

PropertyForm *editorWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *e = qobject_cast<PropertyForm *>(w))
            return e;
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
    QStringList asked;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        answerBoxes(asked);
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
    // The example leaves items to their defaults: with windows the builder
    // asks whether to fill them in.
    EXPECT_FALSE(asked.filter(QStringLiteral("Use \"Ignore\" to fix all ConfigXml Error automatically")).isEmpty())
        << asked.join(u'|').toStdString();
    ASSERT_EQ(titles.size(), 2) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.filter(QStringLiteral("Simulated device")).size() == 1) << titles.join(u'|').toStdString();
    EXPECT_TRUE(titles.filter(QStringLiteral("Simulated PMS")).size() == 1) << titles.join(u'|').toStdString();
    for (const QString &s : states)
        EXPECT_EQ(s, QStringLiteral("Link:Alive")) << states.join(u'|').toStdString();
}

TEST(GuiProgram, ALayersRequestOpensTheEditorBesideTheMainWindow)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/examples/simulated/Qor5Config.Xml"), config));
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    bool opened = false;
    bool saved = false;
    QString node;
    QString caption;
    int rows = 0;
    QPoint offset;
    QStringList asked;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        answerBoxes(asked);
        QOR5MDIFormView *window = mainWindow();
        if (clock.elapsed() > 30000) {
            poll.stop();
            if (window)
                window->close();
            else
                QCoreApplication::exit(99);
            return;
        }
        if (!window || !window->isVisible())
            return;
        QOR5Form *device = nullptr;
        for (QMdiSubWindow *sub : window->mdiArea()->subWindowList()) {
            auto *view = qobject_cast<QOR5FormView *>(sub->widget());
            if (view && view->form() && view->form()->ObjName() == QStringLiteral("QOR1"))
                device = view->form();
        }
        if (!device || device->LinkState() != LinkAlive)
            return;
        poll.stop();
        // The road a failing layer takes: no credentials are asked on it.
        device->Host().OpenConfNode(GetParsePath(QStringLiteral("QOR1")), 0, QString());
        PropertyForm *editor = editorWindow();
        opened = editor && editor->isVisible();
        if (!opened) {
            window->close();
            return;
        }
        QTimer::singleShot(1500, window, [&, window, editor] {
            node = editor->model().selectedNode() ? editor->model().selectedNode()->key : QString();
            caption = editor->windowTitle();
            rows = editor->list()->topLevelItemCount();
            offset = editor->frameGeometry().topLeft() - window->frameGeometry().topLeft();
            const QPixmap shot = editor->screen()->grabWindow(editor->winId());
            saved = shot.save(QStringLiteral(QOR_SHOT_DIR "/config-editor.png"));
            editor->hide();
            window->close();
        });
    });
    poll.start(200);

    QByteArray program = "qor5";
    QByteArray path = config.toLocal8Bit();
    char *argv[] = {program.data(), path.data(), nullptr};
    const int rc = RunQor5(2, argv);

    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(saved);
    EXPECT_EQ(node, QStringLiteral("PARSE"));
    EXPECT_GT(rows, 0);
    EXPECT_TRUE(caption.endsWith(QStringLiteral("Setup"))) << caption.toStdString();
    EXPECT_EQ(offset, QPoint(600 / 15, 800 / 15));
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
