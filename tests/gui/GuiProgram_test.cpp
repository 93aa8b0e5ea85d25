// The whole program with its windows on a real X display (run under
// xvfb-run): on the simulated example both objects come alive, the main
// window shows one window per object with its link state, and a screenshot
// of the main window is saved in the build folder. Closing the window then
// ends the program with 0. A failing layer's request opens the configuration
// editor beside the main window at the layer's node; its screenshot is saved
// beside the main window's. On the Kova-and-CSB example, with the switch on
// a pseudo-terminal pair and the PMS played by the test, the device window's
// "receive:" entry offers the switch's sample call record in the
// record-entry window, and the record sent reaches the PMS as a posting.
#include "program/CsbSwitch.h"
#include "program/KovaPeers.h"

#include "app/view/ProgramMain.h"
#include "app/view/QOR5MDIFormView.h"
#include "configeditor/view/PropertyForm.h"
#include "controller/QOR5Form.h"
#include "controller/view/QOR5FormView.h"
#include "monitor/LinkStateNames.h"
#include "monitor/view/MonView.h"
#include "simulator/view/RecForm.h"
#include "simulator/view/SimUserInputView.h"
#include "xml/XmlConfigModule.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTreeWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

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
    // The example holds every item: the picture is of a start that asked
    // nothing.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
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

// The example's PMS and switch, played on a thread of their own so that
// their waits never hold up the program's window thread.
class ExamplePeers
{
public:
    explicit ExamplePeers(quint16 port) : m_port(port) {}
    ~ExamplePeers() { stop(); }

    qortest::CsbSwitch &csb() { return m_csb; }
    void start()
    {
        m_thread = std::thread([this] { run(); });
    }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    bool linked() const { return m_linked; }
    QString posting() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_posting;
    }

private:
    void run()
    {
        qortest::KovaPmsPeer pms;
        if (!pms.connectTo(m_port, 30000) || !pms.startLink())
            return;
        m_linked = true;
        while (!m_stop) {
            pms.pump(20);
            m_csb.pump(20);
            const QString posting = pms.take(QStringLiteral("PS|"), 0);
            if (!posting.isEmpty()) {
                std::lock_guard<std::mutex> lock(m_mutex);
                m_posting = posting;
            }
        }
    }

    quint16 m_port;
    qortest::CsbSwitch m_csb;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_linked{false};
    mutable std::mutex m_mutex;
    QString m_posting;
};

TEST(GuiProgram, TheSwitchsSampleCallFromTheReceiveMenuReachesThePms)
{
    const QString sample = qortest::CsbTableSample(QStringLiteral("PostSimple"));
    ASSERT_FALSE(sample.isEmpty()) << "CSB's table has no sample call record";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    const quint16 port = qortest::FreePort();
    ExamplePeers peers(port);
    ASSERT_TRUE(peers.csb().device().startsWith(QStringLiteral("/dev/")));
    QFile example(QStringLiteral(QOR_SOURCE_DIR "/examples/kova-csb/Qor5Config.Xml"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(example.readAll());
    text.replace(QStringLiteral("Port=\"5010\""), QStringLiteral("Port=\"%1\"").arg(port));
    text.replace(QStringLiteral("Device=\"/dev/ttyUSB0\""), QStringLiteral("Device=\"%1\"").arg(peers.csb().device()));
    const QString config = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile out(config);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(text.toUtf8());
    out.close();
    peers.start();

    enum class Step { Alive, PropertiesOpen, SimulationOpen, Offered, Sent, Done };
    Step step = Step::Alive;
    QStringList entries;
    QString offered;
    QString posting;
    QString lost;
    QStringList asked;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    // A click in the middle of an entry of a menu bar or menu, as the user
    // gives it.
    const auto click = [](QWidget *menu, const QRect &entry) {
        QTest::mouseMove(menu, entry.center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, entry.center());
    };
    QObject::connect(&poll, &QTimer::timeout, [&] {
        answerBoxes(asked);
        QOR5MDIFormView *window = mainWindow();
        if (clock.elapsed() > qortest::WaitBound(25000)) {
            poll.stop();
            if (window)
                window->close();
            else
                QCoreApplication::exit(99);
            return;
        }
        if (!window || !window->isVisible())
            return;
        QOR5FormView *device = nullptr;
        bool alive = peers.linked();
        for (QMdiSubWindow *sub : window->mdiArea()->subWindowList()) {
            auto *view = qobject_cast<QOR5FormView *>(sub->widget());
            if (!view || !view->form())
                continue;
            alive = alive && view->form()->LinkState() == LinkAlive;
            if (view->form()->ObjName() == QStringLiteral("QOR1"))
                device = view;
        }
        auto *input = dynamic_cast<SimUserInputView *>(&SimUserInput::current());
        QMenuBar *bar = device ? device->findChild<QMenuBar *>() : nullptr;
        QMenu *properties = device ? device->findChild<QMenu *>(QStringLiteral("mnuOptions")) : nullptr;
        QMenu *simulation = device ? device->findChild<QMenu *>(QStringLiteral("mnuConfigSim")) : nullptr;
        const auto giveUp = [&](const QString &why) {
            lost = why;
            poll.stop();
            window->close();
        };
        switch (step) {
        case Step::Alive: {
            if (!device || !alive || !input || !bar || !properties || !simulation)
                return;
            if (QAction *simOn = device->entry(QStringLiteral("mnuConfigSimOn")); !simOn->isChecked())
                simOn->trigger();
            step = Step::PropertiesOpen;
            // The device's window in front, where its menu bar is clicked.
            if (auto *frame = qobject_cast<QMdiSubWindow *>(device->parentWidget()))
                window->mdiArea()->setActiveSubWindow(frame);
            click(bar, bar->actionGeometry(properties->menuAction()));
            return;
        }
        case Step::PropertiesOpen:
            if (!properties->isVisible())
                return giveUp(QStringLiteral("the Properties menu did not open"));
            step = Step::SimulationOpen;
            click(properties, properties->actionGeometry(simulation->menuAction()));
            return;
        case Step::SimulationOpen: {
            if (!simulation->isVisible())
                return giveUp(QStringLiteral("the Simulation menu did not open"));
            QAction *call = nullptr;
            for (QAction *a : simulation->actions()) {
                if (!a->isVisible() || !a->text().startsWith(QStringLiteral("receive:")))
                    continue;
                entries << a->text();
                if (a->text() == QStringLiteral("receive:PostSimple") && a->isEnabled())
                    call = a;
            }
            if (!call)
                return giveUp(QStringLiteral("no enabled receive:PostSimple entry"));
            // The entry waits in the record-entry window until it is sent:
            // clicked from an event of its own, so that this timer, which
            // does not fire inside its own handler, goes on meanwhile.
            step = Step::Offered;
            const QRect entry = simulation->actionGeometry(call);
            QTimer::singleShot(0, simulation, [&click, simulation, entry] { click(simulation, entry); });
            return;
        }
        case Step::Offered: {
            RecForm *form = input ? input->recForm() : nullptr;
            if (!form || !form->isVisible())
                return;
            offered = form->RecText->toPlainText();
            step = Step::Sent;
            QTest::mouseClick(form->cmbSend, Qt::LeftButton);
            return;
        }
        case Step::Sent:
            posting = peers.posting();
            if (posting.isEmpty())
                return;
            step = Step::Done;
            poll.stop();
            window->close();
            return;
        case Step::Done:
            return;
        }
    });
    poll.start(200);

    QByteArray program = "qor5";
    QByteArray path = config.toLocal8Bit();
    char *argv[] = {program.data(), path.data(), nullptr};
    const int rc = RunQor5(2, argv);
    peers.stop();

    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(lost.isEmpty()) << lost.toStdString();
    ASSERT_TRUE(entries.contains(QStringLiteral("receive:PostSimple"))) << entries.join(u'|').toStdString();
    EXPECT_EQ(offered, sample);
    ASSERT_FALSE(posting.isEmpty()) << "no posting reached the PMS";
    // The sample: 9 in charge at 16:15, twelve units of six seconds.
    const QStringList fields = posting.split(u'|');
    for (const QString &field : {QStringLiteral("RN101"), QStringLiteral("TA9"), QStringLiteral("DU000112"),
                                 QStringLiteral("DD01234567890"), QStringLiteral("TI161500")})
        EXPECT_TRUE(fields.contains(field)) << field.toStdString() << " in " << posting.toStdString();
}

// The share of the pixels of a picture part darker than mid-grey: a drawn
// text has some, a box that was never painted on the screen is all dark.
double DarkShare(const QImage &image, const QRect &part)
{
    int dark = 0;
    int all = 0;
    for (int y = part.top(); y <= part.bottom(); ++y)
        for (int x = part.left(); x <= part.right(); ++x, ++all)
            dark += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
    return all ? double(dark) / all : 0.0;
}

TEST(GuiProgram, TheRepairBoxIsDrawnOnTheScreenWhileItWaits)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("XDG_CONFIG_HOME", dir.filePath(QStringLiteral("config")).toLocal8Bit());
    // A configuration that lacks an item of the general node: the builder
    // asks before any object is made.
    QFile example(QStringLiteral(QOR_SOURCE_DIR "/examples/simulated/Qor5Config.Xml"));
    ASSERT_TRUE(example.open(QIODevice::ReadOnly));
    QByteArray text = example.readAll();
    ASSERT_TRUE(text.contains(" ConfAllowed=\"Y\""));
    text.replace(" ConfAllowed=\"Y\"", "");
    const QString config = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    QFile copy(config);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(text) == text.size());
    copy.close();

    QString asked;
    QImage rendered;
    QImage onScreen;
    QRect textPart;
    QElapsedTimer shown;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (clock.elapsed() > 30000) {
            poll.stop();
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget()))
                box->button(QMessageBox::Abort)->click();
            else if (QOR5MDIFormView *window = mainWindow())
                window->close();
            return;
        }
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (asked.isEmpty()) {
            if (!box || !box->isVisible() || !box->windowHandle() || !box->windowHandle()->isExposed())
                return;
            if (!shown.isValid())
                shown.start();
            // The time a screen takes to show what was drawn, and more.
            if (shown.elapsed() < 1000)
                return;
            asked = box->text();
            rendered = box->grab().toImage();
            onScreen = box->screen()->grabWindow(box->winId()).toImage();
            if (auto *label = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
                textPart = QRect(label->mapTo(box, QPoint(0, 0)), label->size());
            box->button(QMessageBox::Ignore)->click();
            return;
        }
        poll.stop();
        if (QOR5MDIFormView *window = mainWindow())
            window->close();
    });
    poll.start(100);

    QByteArray program = "qor5";
    QByteArray path = config.toLocal8Bit();
    char *argv[] = {program.data(), path.data(), nullptr};
    const int rc = RunQor5(2, argv);

    EXPECT_EQ(rc, 0);
    ASSERT_TRUE(asked.contains(QStringLiteral("XmlPath:<./QOR5/GENERAL/ConfAllowed>"))) << asked.toStdString();
    ASSERT_FALSE(textPart.isEmpty());
    // The box draws its text, and the screen shows what it drew.
    const double drawn = DarkShare(rendered, textPart);
    EXPECT_GT(drawn, 0.01);
    EXPECT_LT(drawn, 0.5);
    ASSERT_EQ(onScreen.size(), rendered.size());
    const double shownDark = DarkShare(onScreen, textPart);
    EXPECT_GT(shownDark, 0.01);
    EXPECT_LT(shownDark, 0.5) << "the box is dark on the screen";
}

} // namespace

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
