// The object window over a simulated device and a simulated PMS that come
// alive on the virtual clock: its menu entries follow the configuration,
// and each command reaches the controller, its driver or the main window.
#include "app/SimulatedObjectsRig.h"
#include "controller/QOR5Form.h"
#include "controller/view/QOR5FormView.h"
#include "controller/view/SwipeForm.h"
#include "core/CommandLine.h"
#include "monitor/LinkStateNames.h"
#include "monitor/view/MonView.h"
#include "simulator/view/RecForm.h"
#include "simulator/view/SimUserInputView.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// One device and one PMS, both on the simulated driver, framing and port with simulation switched
// on. Only the device sets monitor attributes, level 2 and CHR; the tests that need other values
// write them later through WriteConf.
const char *const SimulatedPair
    = "<QOR5><GENERAL/>"
      "<QOR1 Required=\"Y\"><PARSE FktLogo=\"SIM\" Simulation=\"Y\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/>"
      "<MON MonDetail=\"2\" MonType=\"CHR\"/></QOR1>"
      "<PMS1 Required=\"Y\"><PARSE FktLogo=\"SIM\" Simulation=\"Y\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/>"
      "<MON/></PMS1></QOR5>";

// Each test gets its own controller, windows and input surface. Tests call start() first, then
// view() for each object window they need. Commands either act on the form behind the window or
// leave through the two main-window hooks, which the fixture answers itself.
class QOR5FormViewTest : public SimulatedObjectsTest
{
protected:
    void SetUp() override
    {
        SimulatedObjectsTest::SetUp();
        // install() hands back the surface that was active before; it is kept so that TearDown can
        // put it back.
        previousInput = SimUserInput::install(&input);
    }
    void TearDown() override
    {
        // The windows hold pointers to forms obtained from the controller, so they are destroyed
        // before the base class tears down its part.
        views.clear();
        SimulatedObjectsTest::TearDown();
        SimUserInput::install(previousInput);
        // LockedMenusGreyConfigurationSimulationAndSaveAs sets a command line; clearing it here
        // keeps its lock switch out of the next test.
        SetCommandLineText(QString());
    }

    // Builds both objects from the configuration and lets them come alive.
    void start(const QString &xml = QString::fromLatin1(SimulatedPair))
    {
        build(xml);
        // ASSERT macros leave the enclosing function with a plain return, so this helper has to
        // stay void.
        ASSERT_NE(controller->QorForm(1), nullptr);
        ASSERT_EQ(controller->QorForm(1)->LinkState(), LinkAlive);
        ASSERT_EQ(controller->PmsForm(1)->LinkState(), LinkAlive);
    }

    QOR5FormView &view(QOR5Form *form)
    {
        // Stands in for the main window: saving all logs is only counted, while the mode switch
        // goes on to the controller, whose state a test can then read.
        QOR5FormView::MainHooks hooks;
        hooks.writeLogAll = [this] { ++logAllCalls; };
        hooks.setConfigMode = [this](bool on) { controller->SetConfigMode(on); };
        // The vector holds pointers, so a reference returned earlier stays valid when a second
        // window is added. Tests that watch the device and the PMS together depend on this.
        views.push_back(std::make_unique<QOR5FormView>(form, hooks));
        views.back()->show();
        return *views.back();
    }

    // The monitor text of an object.
    static QString monText(QOR5FormView &v) { return v.monView()->textView()->toPlainText(); }

    SimUserInputView input;
    SimUserInput *previousInput = nullptr;
    std::vector<std::unique_ptr<QOR5FormView>> views;
    int logAllCalls = 0;
};

TEST_F(QOR5FormViewTest, MenuTreeHasEveryEntryInOrder)
{
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    QStringList top;
    for (QAction *a : v.menuBar()->actions())
        top << a->text();
    EXPECT_EQ(top, QStringList({"&File", "&Properties", "&Info"}));
    // Looks a menu up by its object name and writes separators as "-", so that the comparisons
    // below also fix where the groups are divided.
    auto texts = [&](const char *menu) {
        QStringList t;
        for (QAction *a : v.findChild<QMenu *>(QLatin1String(menu))->actions())
            t << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return t;
    };
    EXPECT_EQ(texts("mnuFile"), QStringList({"Save LogFile", "Save LogFile as", "Save all LogFiles", "&Exit"}));
    EXPECT_EQ(texts("mnuOptions"), QStringList({"&Monitor", "-", "&Simulation", "-", "&Configuration",
                                                "Enable ConfigMode", "-", "&DataBase Swap"}));
    EXPECT_EQ(texts("mnuConfigMonLevel"),
              QStringList({"MonLevel&0", "MonLevel&1", "MonLevel&2", "MonLevel&3", "MonLevel&4"}));
    EXPECT_EQ(texts("mnuConfigMonTyp"), QStringList({"CHR", "HEX"}));
    const QStringList sim = texts("mnuConfigSim");
    // The first six entries are fixed. The check for at least seven makes sure that something
    // follows the separator; what follows depends on the driver's schemas and is not compared
    // here.
    ASSERT_GE(sim.size(), 7);
    EXPECT_EQ(sim.mid(0, 6),
              QStringList({"Active", "send: LinkStart", "send: LinkSchemas", "send: LinkAlive", "send: LinkEnd", "-"}));
    EXPECT_EQ(texts("mnuInfo"), QStringList({"About"}));
}

TEST_F(QOR5FormViewTest, MonitorEntriesFollowTheSettings)
{
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    const QString mon = GetMonPath(QStringLiteral("QOR1"));
    // Level 0 checks the "off" entry and is the only one of these cases that leaves the text box
    // enabled. 3 checks its own entry, and 7, for which there is no entry, falls back to level 2.
    struct Case
    {
        const char *detail;
        const char *checked;
        bool boxEnabled;
    };
    for (const Case &c : {Case{"0", "mnuConfigMonLevelOff", true}, Case{"3", "mnuConfigMonLevel3", false},
                          Case{"7", "mnuConfigMonLevel2", false}}) {
        WriteConf(mon, QStringLiteral("MonDetail"), false, QLatin1String(c.detail));
        // Writing the configuration does not go through the window, so the entries are read anew
        // before they are checked.
        v.InitMenu();
        // Walks all five level entries and expects the named one checked and the other four not,
        // so a second check mark left over from the previous case fails too.
        for (const char *n : {"mnuConfigMonLevelOff", "mnuConfigMonLevel1", "mnuConfigMonLevel2", "mnuConfigMonLevel3",
                              "mnuConfigMonLevel4"})
            EXPECT_EQ(v.entry(QLatin1String(n))->isChecked(), qstrcmp(n, c.checked) == 0) << c.detail << " " << n;
        EXPECT_EQ(v.monView()->textView()->isEnabled(), c.boxEnabled) << c.detail;
    }
    // TAB is neither of the two offered types; the menu then shows CHR.
    WriteConf(mon, QStringLiteral("MonType"), false, QStringLiteral("TAB"));
    v.InitMenu();
    EXPECT_TRUE(v.entry(QStringLiteral("mnuConfigMonTypChr"))->isChecked());
    EXPECT_FALSE(v.entry(QStringLiteral("mnuConfigMonTypHex"))->isChecked());

    // The other direction: triggering an entry writes the setting to the configuration and moves
    // the check mark without a call to InitMenu from here.
    v.entry(QStringLiteral("mnuConfigMonLevel4"))->trigger();
    EXPECT_EQ(ReadConf(mon, QStringLiteral("MonDetail")), QStringLiteral("4"));
    EXPECT_TRUE(v.entry(QStringLiteral("mnuConfigMonLevel4"))->isChecked());
    v.entry(QStringLiteral("mnuConfigMonTypHex"))->trigger();
    EXPECT_EQ(ReadConf(mon, QStringLiteral("MonType")), QStringLiteral("HEX"));
    EXPECT_TRUE(v.entry(QStringLiteral("mnuConfigMonTypHex"))->isChecked());
    EXPECT_FALSE(v.entry(QStringLiteral("mnuConfigMonTypChr"))->isChecked());
}

TEST_F(QOR5FormViewTest, SampleRecordEntriesFollowTheDriverSchemas)
{
    start();
    QOR5Form *form = controller->QorForm(1);
    QOR5FormView &v = view(form);
    const int outCount = form->Parse()->XmlOut()->SchemaCache()->count();
    const int inCount = form->Parse()->XmlIn()->SchemaCache()->count();
    ASSERT_GT(outCount, 0);
    // Each list holds one entry more than the driver has schemas, and the last outgoing one is
    // invisible. Code that walks these lists must not take the last entry for a record.
    ASSERT_EQ(v.simRecOut().size(), outCount + 1);
    ASSERT_EQ(v.simRecIn().size(), inCount + 1);
    EXPECT_FALSE(v.simRecOut().last()->isVisible());
    const QString first = form->Parse()->XmlOut()->SchemaCache()->at(0).name();
    // The caption is "send:" plus the schema name without its last eight characters, which is the
    // length of "Schema_O".
    EXPECT_EQ(v.simRecOut().first()->text(), QStringLiteral("send:") + first.chopped(8));
    EXPECT_TRUE(v.simRecOut().first()->text().startsWith(QStringLiteral("send:")));
    EXPECT_FALSE(v.simRecOut().first()->text().endsWith(QStringLiteral("Schema_O")));
    if (inCount > 0) {
        EXPECT_TRUE(v.simRecIn().first()->text().startsWith(QStringLiteral("receive:")));
    }
    EXPECT_TRUE(v.simRecOut().first()->isEnabled());
    EXPECT_TRUE(v.entry(QStringLiteral("mnuConfigSimOn"))->isChecked());

    // Rebuilding keeps one entry more than schemas, never a growing list.
    v.BuildSimMenus();
    EXPECT_EQ(v.simRecOut().size(), outCount + 1);

    // "Active" switches the driver's simulation off: the entries grey.
    v.entry(QStringLiteral("mnuConfigSimOn"))->trigger();
    // The entry stores its state as the Simulation attribute in the object's PARSE settings, so
    // the switch goes through the configuration.
    EXPECT_EQ(ReadConf(GetParsePath(QStringLiteral("QOR1")), QStringLiteral("Simulation")), QStringLiteral("N"));
    EXPECT_FALSE(v.entry(QStringLiteral("mnuConfigSimOn"))->isChecked());
    EXPECT_FALSE(v.simRecOut().first()->isEnabled());
    EXPECT_FALSE(v.entry(QStringLiteral("mnuConfigSimLinkAlive"))->isEnabled());
    EXPECT_TRUE(v.entry(QStringLiteral("mnuConfigSimLinkSchema"))->isEnabled()) << "device side leaves it alone";
}

TEST_F(QOR5FormViewTest, LockedMenusGreyConfigurationSimulationAndSaveAs)
{
    // The switch has to be on the command line before the objects and the window are built,
    // because the entries are checked straight after that with no further refresh.
    SetCommandLineText(QStringLiteral("config.xml +L"));
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    EXPECT_FALSE(v.entry(QStringLiteral("mnuConfigProperty"))->isEnabled());
    EXPECT_FALSE(v.entry(QStringLiteral("mnuConfigSim"))->isEnabled());
    EXPECT_FALSE(v.entry(QStringLiteral("mnuFileLogSaveAs"))->isEnabled());
    // The lock leaves plain saving and the monitor level usable; only the entries above are
    // greyed.
    EXPECT_TRUE(v.entry(QStringLiteral("mnuFileLogSave"))->isEnabled());
    EXPECT_TRUE(v.entry(QStringLiteral("mnuConfigMonLevel1"))->isEnabled());
}

TEST_F(QOR5FormViewTest, FileAndModeCommandsReachTheMainWindow)
{
    start();
    QOR5FormView &v = view(controller->PmsForm(1));
    // Saving all logs is not done by the object window; it calls the hook, which the fixture
    // counts.
    v.entry(QStringLiteral("mnuFileLogSaveAll"))->trigger();
    EXPECT_EQ(logAllCalls, 1);
    v.entry(QStringLiteral("mnuFileExit"))->trigger();
    EXPECT_EQ(controller->StartStopReq(), 27);
    // Clears the request left by Exit, so that the 29 below can only come from the mode command.
    controller->SetStartStopReq(0);
    // Travels from the entry through the setConfigMode hook to the controller, which both turns
    // the mode on and leaves a start/stop request.
    v.entry(QStringLiteral("mnuConfigMode"))->trigger();
    EXPECT_TRUE(controller->ConfigMode());
    EXPECT_EQ(controller->StartStopReq(), 29);
}

TEST_F(QOR5FormViewTest, LinkRecordsAreSent)
{
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    // Coming alive may already have left such records in the monitor, so the test compares counts
    // before and after instead of looking for the text.
    const int before = int(monText(v).count(QStringLiteral("LinkAlive")));
    v.entry(QStringLiteral("mnuConfigSimLinkAlive"))->trigger();
    // The record moves on the virtual clock; until it is advanced, nothing that is timed can
    // happen.
    loop.advance(10);
    EXPECT_GT(monText(v).count(QStringLiteral("LinkAlive")), before);
}

TEST_F(QOR5FormViewTest, LinkSchemasOnlyOnAnAlivePmsObject)
{
    start();
    QOR5Form *pms = controller->PmsForm(1);
    QOR5FormView &v = view(pms);
    // A LinkAlive follows the description.
    const qsizetype before = monText(v).count(QStringLiteral("LinkAlive"));
    v.SendLinkSchemas();
    loop.advance(100);
    EXPECT_GT(monText(v).count(QStringLiteral("LinkAlive")), before);

    // A device object never sends it.
    QOR5Form *device = controller->QorForm(1);
    QOR5FormView &d = view(device);
    // The whole text is kept, not a count, so that any line written by the refused call would
    // show.
    const QString deviceBefore = monText(d);
    d.SendLinkSchemas();
    EXPECT_EQ(device->LinkState(), LinkAlive);
    EXPECT_EQ(monText(d), deviceBefore);
}

TEST_F(QOR5FormViewTest, SampleRecordGoesThroughTheRecordEntryWindow)
{
    start();
    QOR5Form *form = controller->QorForm(1);
    QOR5FormView &v = view(form);
    const QString caption = v.simRecOut().first()->text();
    // Drops the five characters of "send:", which leaves the record's name as the entry window
    // lists it.
    const QString action = caption.mid(5);
    const int before = int(monText(v).count(action));
    // The user edits nothing and presses Send.
    loop.post([&] {
        // This step is queued before the entry is triggered and runs while the record window is
        // open. Queued afterwards, it would come too late, since the window is gone again once the
        // entry has been handled.
        ASSERT_NE(input.recForm(), nullptr);
        EXPECT_EQ(input.recForm()->cboActType->currentText(), action);
        QTest::mouseClick(input.recForm()->cmbSend, Qt::LeftButton);
    });
    v.simRecOut().first()->trigger();
    loop.advance(100);
    // The input surface no longer reports a window after Send, so the next trigger opens a new
    // one.
    EXPECT_EQ(input.recForm(), nullptr);
    EXPECT_GT(monText(v).count(action), before);

    // Cancel sends nothing.
    const int afterSend = int(monText(v).count(action));
    // Queued ahead for the same reason as the Send click. The count is taken after the first
    // record arrived, so the comparison sees only what Cancel lets through.
    loop.post([&] { QTest::mouseClick(input.recForm()->cmbCancel, Qt::LeftButton); });
    v.simRecOut().first()->trigger();
    loop.advance(100);
    EXPECT_EQ(monText(v).count(action), afterSend);
}

// A telephone switch behind the simulated framing: its "receive:" entry of
// PostSimple opens the record-entry window with the switch's own sample
// charge record, and the record sent goes to the driver as if the switch
// had sent it.
TEST_F(QOR5FormViewTest, ReceiveEntryOffersTheDriversSampleRecord)
{
    // Built directly instead of through start(), which would also demand that both links are
    // alive. The PMS side is the same as in SimulatedPair; only the device's driver differs.
    build(QStringLiteral(
        "<QOR5><GENERAL/>"
        "<QOR1 Required=\"Y\"><PARSE FktLogo=\"CSB\" Simulation=\"Y\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/>"
        "<MON MonDetail=\"2\" MonType=\"CHR\"/></QOR1>"
        "<PMS1 Required=\"Y\"><PARSE FktLogo=\"SIM\" Simulation=\"Y\"/><PROT Layer2=\"LLC_SIM\"/><COMM Layer1=\"SIM\"/>"
        "<MON/></PMS1></QOR5>"));
    QOR5Form *form = controller->QorForm(1);
    ASSERT_NE(form, nullptr);
    QOR5FormView &v = view(form);
    QAction *entry = nullptr;
    // The entry is found by its caption, as its position depends on the order of the driver's
    // schemas.
    for (QAction *a : v.simRecIn()) {
        if (a->text() == QLatin1String("receive:PostSimple"))
            entry = a;
    }
    ASSERT_NE(entry, nullptr) << "the switch's incoming schemas are listed";
    const QString sample = QStringLiteral("R101\\G9_1615_12_01234567890_0\\");
    QString offered;
    loop.post([&] {
        ASSERT_NE(input.recForm(), nullptr);
        // The text is copied while the window is open and compared after the trigger, when the
        // window can no longer be asked.
        offered = input.recForm()->RecText->toPlainText();
        QTest::mouseClick(input.recForm()->cmbSend, Qt::LeftButton);
    });
    ASSERT_TRUE(entry->isEnabled());
    entry->trigger();
    loop.advance(100);
    EXPECT_EQ(offered, sample);
    // Finding the sample in the device's monitor shows that the text got past the entry window and
    // reached the object.
    EXPECT_TRUE(monText(v).contains(sample));
}

TEST_F(QOR5FormViewTest, VersionBoxEndsWithOk)
{
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    // Starts as false and is set only in the queued step, so the test also fails if the box never
    // opened and the step left at its first check.
    bool shown = false;
    loop.post([&] {
        ASSERT_TRUE(SwipeForm::loaded());
        SwipeForm &box = SwipeForm::instance();
        shown = box.isVisible() && box.windowTitle() == QStringLiteral("QOR5: Info")
                && box.Label1->text().startsWith(QStringLiteral("QOR5 Version: "));
        // The click is what ends the box; afterwards the form must be unloaded, not merely hidden.
        QTest::mouseClick(box.Cmd1, Qt::LeftButton);
    });
    v.entry(QStringLiteral("mnuAbout"))->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(SwipeForm::loaded());
}

} // namespace

namespace {

TEST_F(QOR5FormViewTest, DataSwapFromTheDeviceTravelsToThePms)
{
    start();
    QOR5Form *device = controller->QorForm(1);
    QOR5FormView &v = view(device);
    QOR5FormView &pms = view(controller->PmsForm(1));
    // Whether the device offers a data swap depends on its incoming schemas. The menu entry has to
    // agree with that in both cases, and only then is the rest skipped.
    const bool hasSchema
        = device->Parse()->XmlIn()->SchemaCache()->indexOf(QStringLiteral("x-schema:DataResyncSchema_I")) >= 0;
    v.RefreshPropertiesMenu();
    EXPECT_EQ(v.entry(QStringLiteral("mnuDataResync"))->isEnabled(), hasSchema);
    if (!hasSchema)
        GTEST_SKIP() << "the simulated device has no data swap";
    // Counted in the PMS window although the command is given in the device window, since the
    // point is that the record crosses from one object to the other.
    const qsizetype before = monText(pms).count(QStringLiteral("<DataResync"));
    v.entry(QStringLiteral("mnuDataResync"))->trigger();
    loop.advance(100);
    EXPECT_GT(monText(pms).count(QStringLiteral("<DataResync")), before);

    // Not alive: no swap.
    device->ChangeLinkState(LinkCommOn);
    // The entry does not follow the link state by itself here; the menu is refreshed before it is
    // read.
    v.RefreshPropertiesMenu();
    EXPECT_FALSE(v.entry(QStringLiteral("mnuDataResync"))->isEnabled());
}

TEST_F(QOR5FormViewTest, TheMonitorBoxShowsTheSelectionAsToolTip)
{
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    QPlainTextEdit *box = v.monView()->textView();
    QTextCursor c(box->document());
    // Selects the first line: the cursor goes to the start, then to the end of the block while its
    // anchor stays behind.
    c.movePosition(QTextCursor::Start);
    c.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    // The cursor is a separate object; the box takes over its selection, and thereby updates the
    // tool tip, only when the cursor is handed to it.
    box->setTextCursor(c);
    EXPECT_EQ(box->toolTip(), QOR5Form::MonBoxToolTip(c.selectedText()));
}

} // namespace

namespace {

TEST_F(QOR5FormViewTest, CtrlDAndTheRightButtonPopUpTheirMenus)
{
    start();
    QOR5FormView &v = view(controller->QorForm(1));
    v.activateWindow();
    // Gives null when no popup is open or when the open one is not a menu; shown() tests for that
    // before it asks for the name.
    auto popup = [] { return qobject_cast<QMenu *>(QApplication::activePopupWidget()); };
    auto shown = [&](const char *name) { return popup() && popup()->objectName() == QLatin1String(name); };

    // In the monitor box: only the level menu (Ctrl+E holds the same bits).
    for (Qt::Key key : {Qt::Key_D, Qt::Key_E}) {
        // Key_D is 0x44 and Key_E is 0x45, so E contains every bit of D and is matched wherever
        // the code tests for the bits of D.
        QTest::keyClick(v.monView()->textView(), key, Qt::ControlModifier);
        EXPECT_TRUE(shown("mnuConfigMonLevel")) << key;
        // Closed before the next key, otherwise the following check could be met by the menu that
        // is still open.
        popup()->hide();
    }
    // On the window: the monitor menu, then the level menu.
    QTest::keyClick(&v, Qt::Key_D, Qt::ControlModifier);
    // An ASSERT, because the next line dereferences the popup.
    ASSERT_TRUE(shown("mnuConfigMon"));
    popup()->hide();
    // The second menu appears only after the first has closed and the pending events have run.
    QCoreApplication::processEvents();
    EXPECT_TRUE(shown("mnuConfigMonLevel"));
    popup()->hide();

    // Mouse events of a scrolling text box arrive at its viewport, so the click is sent there and
    // not to the box itself.
    QTest::mouseClick(v.monView()->textView()->viewport(), Qt::RightButton);
    EXPECT_TRUE(shown("mnuOptions"));
    popup()->hide();
    // With Ctrl held the right button opens the file menu instead. The point lies five pixels from
    // the left and bottom edges of the window.
    QTest::mouseClick(&v, Qt::RightButton, Qt::ControlModifier, QPoint(5, v.height() - 5));
    EXPECT_TRUE(shown("mnuFile"));
    popup()->hide();
}

} // namespace
