// The main window over the main controller on the virtual clock: one
// window per object (device above, PMS below), the panels, closing as a
// stop request, and windows that go with their objects.
#include "app/SimulatedObjectsRig.h"
#include "app/view/QOR5MDIFormView.h"
#include "controller/QOR5Form.h"
#include "controller/view/QOR5FormView.h"
#include "core/ConfStoreHost.h"
#include "core/UserSettings.h"
#include "monitor/LinkStateNames.h"
#include "xml/XmlConfigModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// One simulated device and one simulated PMS, with the window created by the event loop and not
// directly in SetUp.
class QOR5MDIFormViewTest : public SimulatedObjectsTest
{
protected:
    void SetUp() override
    {
        // The base comes first: it registers the logo list and link classes that the configuration
        // needs when it is loaded.
        SimulatedObjectsTest::SetUp();
        // The window exists before the objects, as in the program.
        loop.post([this] {
            // This runs only when build() advances the loop; at the time of posting, controller is
            // still null. build() creates the controller and then posts its Load, so the window,
            // posted earlier, is there before the objects are.
            window = std::make_unique<QOR5MDIFormView>(*controller);
            window->resize(800, 600);
            window->show();
        });
        // build() runs 5000 ms of virtual time unless told otherwise, which is enough for the
        // links to come up.
        build(QStringLiteral(
            "<QOR5><GENERAL/><QOR1 ObjCaption=\"Device\"><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/>"
            "<COMM Layer1=\"SIM\"/></QOR1><PMS1 ObjCaption=\"Pms\"><PARSE FktLogo=\"SIM\"/>"
            "<PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/></PMS1></QOR5>"));
        // Brings the window into line with the objects loaded by now, so every test starts from a
        // current picture.
        window->Refresh();
    }
    void TearDown() override
    {
        // The window works on a reference to the controller, which the base's TearDown destroys,
        // so the window has to go first.
        window.reset();
        SimulatedObjectsTest::TearDown();
    }
    // Finds a window by its object's name; the result is null if there is none, so callers check
    // it before use.
    QMdiSubWindow *sub(const QString &name) const
    {
        for (QMdiSubWindow *w : window->mdiArea()->subWindowList())
            if (w->objectName() == name)
                return w;
        return nullptr;
    }

    std::unique_ptr<QOR5MDIFormView> window;
};

TEST_F(QOR5MDIFormViewTest, OneWindowPerObjectDeviceAbovePms)
{
    ASSERT_EQ(controller->QorForm(1)->LinkState(), LinkAlive);
    ASSERT_EQ(window->mdiArea()->subWindowList().size(), 2);
    QMdiSubWindow *device = sub(QStringLiteral("QOR1"));
    QMdiSubWindow *pms = sub(QStringLiteral("PMS1"));
    ASSERT_NE(device, nullptr);
    ASSERT_NE(pms, nullptr);
    EXPECT_TRUE(device->windowTitle().contains(QStringLiteral("Device")));
    EXPECT_TRUE(pms->windowTitle().contains(QStringLiteral("Pms")));
    EXPECT_EQ(device->y(), 0);
    // The PMS window begins exactly where the device window ends, and the device window takes the
    // full width of the area.
    EXPECT_EQ(pms->y(), device->height());
    EXPECT_EQ(device->width(), window->mdiArea()->viewport()->width());
    // Looking up the view of an object must give the view that shows that same object.
    EXPECT_EQ(window->formView(controller->QorForm(1))->form(), controller->QorForm(1));
    EXPECT_EQ(window->panel(QStringLiteral("ConfigXmlName"))->text(), controller->ConfigXmlName());
    EXPECT_TRUE(controller->LinksUp());
}

TEST_F(QOR5MDIFormViewTest, TheConfigurationPanelShowsUnsavedChanges)
{
    QLabel *panel = window->panel(QStringLiteral("ConfigXmlName"));
    // The changed mark is not part of the window, which shows it only after a Refresh. Each step
    // therefore sets the mark explicitly and refreshes before it looks at the panel.
    SetConfChanged(false);
    window->Refresh();
    EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    // Without changes the tooltip repeats the panel's text; with changes it becomes the hint to
    // click.
    EXPECT_EQ(panel->toolTip(), panel->text());
    SetConfChanged(true);
    window->Refresh();
    EXPECT_EQ(panel->frameShadow(), QFrame::Raised);
    EXPECT_EQ(panel->toolTip(), QStringLiteral("Click to save ConfigXml"));
}

// A click on the raised configuration panel saves the configuration where
// the save dialog says; the panel sinks. A click on it sunken saves nothing.
TEST_F(QOR5MDIFormViewTest, AClickOnTheRaisedConfigurationPanelSavesIt)
{
    QTemporaryDir out;
    const QString saved = out.filePath(QStringLiteral("Saved.xml"));
    HeadlessConfStoreHost host;
    host.setSaveFileAnswer(saved);
    // The scope puts the answering host in place of the real dialog. It is declared after the host
    // and so ends before it.
    ScopedConfStoreHost scope(&host);
    QLabel *panel = window->panel(QStringLiteral("ConfigXmlName"));
    const auto click = [panel] {
        // Only a button release is sent, so it is the release and not the press that the panel
        // must react to.
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), panel->mapToGlobal(QPointF(2, 2)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(panel, &release);
    };

    SetConfChanged(false);
    window->Refresh();
    click();
    // No recorded dialog means that the click did not even ask for a file name.
    EXPECT_FALSE(host.lastDialog().has_value());
    EXPECT_FALSE(QFile::exists(saved));

    SetConfChanged(true);
    window->Refresh();
    ASSERT_EQ(panel->frameShadow(), QFrame::Raised);
    click();
    // Has to stop the test on failure, because the next line reads the recorded dialog.
    ASSERT_TRUE(host.lastDialog().has_value());
    EXPECT_EQ(host.lastDialog()->title, QStringLiteral("Save the QOR5 XmlConfig File"));
    EXPECT_TRUE(QFile::exists(saved));
    // The panel sinks without a Refresh from the test, so the save itself has to update it.
    EXPECT_EQ(panel->frameShadow(), QFrame::Sunken);
    EXPECT_FALSE(GetConfChanged());
}

TEST_F(QOR5MDIFormViewTest, ClosingIsAStopRequestAndASecondCloseForcesIt)
{
    // close() returns false because the window refuses the close event; it stays on show while the
    // controller holds the request.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(controller->StartStopReq(), 27);
    EXPECT_FALSE(window->close());
    // 59 is 27 with 32 added: the second close adds to the first request and does not replace it.
    EXPECT_EQ(controller->StartStopReq(), 59);
}

TEST_F(QOR5MDIFormViewTest, WindowsGoWithTheirObjects)
{
    // The test closes no window itself. Once the objects have ended and the queued work has run,
    // Refresh has to drop the windows that no longer have an object.
    controller->TerminateAllLinks(true, true, LinkCommOff, LinkCommOff);
    loop.pump(0);
    window->Refresh();
    EXPECT_TRUE(window->mdiArea()->subWindowList().isEmpty());
}

TEST(LinkIconTest, UpAndDownPicturesDiffer)
{
    // The icons are compared as drawn images, since QIcon offers no comparison of its own.
    const QImage up = QOR5MDIFormView::LinkIcon(true).pixmap(32).toImage();
    const QImage down = QOR5MDIFormView::LinkIcon(false).pixmap(32).toImage();
    const QImage family = QOR5MDIFormView::LinkIcon(true, QStringLiteral("PB")).pixmap(32).toImage();
    EXPECT_NE(up, down);
    EXPECT_NE(up, family);
    // A family without a picture of its own falls back to the general one.
    EXPECT_EQ(QOR5MDIFormView::LinkIcon(true, QStringLiteral("XX")).pixmap(32).toImage(), up);
}

} // namespace

namespace {

// Two devices and one PMS, so that one side has a window to lay down while the other side shows
// whether it is left alone.
class MainWindowPlaceTest : public SimulatedObjectsTest
{
protected:
    void SetUp() override
    {
        SimulatedObjectsTest::SetUp();
        // Set before a test creates its window, because the window reads its stored place as it is
        // built. The temporary folder also keeps the user's own settings untouched.
        SetSettingsFolder(settings.path());
        build(QStringLiteral("<QOR5><GENERAL/>"
                             "<QOR1><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/></QOR1>"
                             "<QOR2><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/></QOR2>"
                             "<PMS1><PARSE FktLogo=\"SIM\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/></PMS1>"
                             "</QOR5>"));
    }
    void TearDown() override
    {
        // The folder is reset only after the objects are gone, so anything stored while they end
        // would still go to the temporary folder.
        SimulatedObjectsTest::TearDown();
        SetSettingsFolder(QString());
    }
    QTemporaryDir settings;
};

TEST_F(MainWindowPlaceTest, TheWindowComesBackWhereItWas)
{
    // The configuration's file name is part of the key, so each configuration keeps a window place
    // of its own.
    const QString app = QStringLiteral("Qor5_Settings\\") + GetConfFileName();
    // Items 0 to 3 are height, width, left and top at 15 units to the pixel: 6000 / 15 = 400, 9000
    // / 15 = 600, 1500 / 15 = 100 and 750 / 15 = 50. Item 4 is the window state.
    for (const auto &[item, value] :
         std::vector<std::pair<int, const char *>>{{0, "6000"}, {1, "9000"}, {2, "1500"}, {3, "750"}, {4, "0"}})
        WriteSettingItem(app, QStringLiteral("WinPos"), QLatin1String(value), item);
    {
        QOR5MDIFormView window(*controller);
        EXPECT_EQ(window.size(), QSize(600, 400));
        EXPECT_EQ(window.pos(), QPoint(100, 50));
        window.resize(700, 500);
        window.SavePosition();
    }
    QStringList items;
    ASSERT_TRUE(ReadSettingList(app, QStringLiteral("WinPos"), items));
    // Height comes before width here too: 500 * 15 = 7500 and 700 * 15 = 10500.
    EXPECT_EQ(items.mid(0, 2), QStringList({"7500", "10500"}));
    EXPECT_EQ(items.value(4), QStringLiteral("0"));
    // A stored state 2 maximizes whatever the measures say.
    WriteSettingItem(app, QStringLiteral("WinPos"), QStringLiteral("2"), 4);
    QOR5MDIFormView maximised(*controller);
    // The state is a set of flags, so the one bit is tested and not the whole value.
    EXPECT_TRUE(maximised.windowState() & Qt::WindowMaximized);
}

TEST_F(MainWindowPlaceTest, ActivatingAWindowLaysTheOthersOfItsSideDown)
{
    QOR5MDIFormView window(*controller);
    window.resize(800, 600);
    window.show();
    window.Refresh();
    auto sub = [&](const char *name) {
        for (QMdiSubWindow *w : window.mdiArea()->subWindowList())
            if (w->objectName() == QLatin1String(name))
                return w;
        // The cast gives both returns the same type, which the lambda needs to deduce its own.
        return static_cast<QMdiSubWindow *>(nullptr);
    };
    ASSERT_NE(sub("QOR2"), nullptr);
    window.ClickForm(controller->QorForm(2));
    EXPECT_TRUE(sub("QOR1")->isMinimized());
    EXPECT_FALSE(sub("QOR2")->isMinimized());
    // The PMS belongs to the other side and must not be touched by a click on a device.
    EXPECT_FALSE(sub("PMS1")->isMinimized());
    // Clicking the minimized window brings it back and lays down the one that was up, so the
    // exchange works in both directions.
    window.ClickForm(controller->QorForm(1));
    EXPECT_FALSE(sub("QOR1")->isMinimized());
    EXPECT_TRUE(sub("QOR2")->isMinimized());
}

} // namespace
