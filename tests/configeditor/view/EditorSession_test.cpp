// The editor in the windowed program: the main controller's request to open
// a node shows the editor there with the program's declarations, a driver's
// refresh reads the node anew, and the editor's restart requests reach the
// controller.
#include "configeditor/EditorTestKit.h"
#include "configeditor/view/EditorSession.h"
#include "configeditor/view/PropertyForm.h"

#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "app/ServiceInstaller.h"
#include "app/StartUp.h"
#include "core/QorErrorModule.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

using namespace qor;
using namespace qortest;

namespace {

class EditorSessionTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        RegisterProgramDrivers();
        QFile::remove(confFile);
        ASSERT_TRUE(QFile::copy(QStringLiteral(QOR_SOURCE_DIR "/examples/kova-csb/Qor5Config.Xml"), confFile));
        QFile::setPermissions(confFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(OpenConf(confFile));
        mainWindow.show();
    }
    MainController controller;
    QWidget mainWindow;
};

TEST_F(EditorSessionTest, AFailingLayersNodeOpensTheEditorThere)
{
    EditorSession session(controller, &mainWindow);
    controller.SetConfNodeOpener([&session](const QString &path, qint32 number, const QString &caption) {
        session.OpenConfNode(path, number, caption);
    });
    controller.SetConfNodeRefresher([&session](const QString &path) { session.RefreshConfNode(path); });
    UserPrompt::install(&prompt);

    const QString options = GetParsePath(QStringLiteral("QOR1")) + QStringLiteral("/CSB");
    controller.OpenConfNode(options, Config_InvValue, QString());
    ASSERT_TRUE(session.form().isVisible());
    EXPECT_EQ(session.model().selectedNode()->key, QStringLiteral("CSB"));
    EXPECT_TRUE(session.form().windowTitle().contains(QStringLiteral("Error occured, verify incorrect settings in")));
    // The program's own definitions are what the editor lists.
    const int swap = session.model().rowIndex(QStringLiteral("CSB_SwapMode"));
    ASSERT_GE(swap, 0);
    EXPECT_GT(session.form().list()->topLevelItemCount(), 1);

    // A driver wrote the value: the node on show is read anew.
    WriteConf(options, QStringLiteral("CSB_SwapMode"), false, QStringLiteral("1"));
    controller.RefreshConfNode(options);
    EXPECT_EQ(session.model().rows()[size_t(swap)].text, QStringLiteral("1"));

    // The editor's requests are the controller's.
    session.model().OpenConfNode(GetRootPath(), true, 0, false);
    ASSERT_EQ(session.model().InsertNode(), QStringLiteral("QOR2"));
    ASSERT_TRUE(session.model().FinishInsert(QStringLiteral("QOR2")));
    EXPECT_EQ(controller.StartStopReq(), 29);
    controller.SetConfNodeOpener({});
    controller.SetConfNodeRefresher({});
    QFile::remove(GetTmpConfFile());
}

TEST_F(EditorSessionTest, TheServiceItemInstallsAndRemovesTheProgramsService)
{
    QTemporaryDir units;
    ASSERT_TRUE(units.isValid());
    ServiceInstaller installer(units.path(), QStringLiteral("/opt/qor5/qor5"), confFile);
    QStringList managed;
    installer.SetManager([&managed](const QStringList &arguments) {
        managed << arguments.first();
        return true;
    });
    std::optional<ServiceInstaller::Choice> answer;
    installer.SetDialog([&answer](const ServiceInstaller::Choice &) { return answer; });
    EditorSession session(controller, &mainWindow);
    // What the definitions learn of the service ends with the test.
    struct Forget
    {
        ~Forget() { EditorSession::TellDefinitions(false); }
    } forget;
    const QString unit = QDir(units.path()).filePath(StartUp::UnitName(confFile));

    // Without the program's service control the item installs nothing.
    session.OpenConfNode(GetGeneralPath(), 0, QString());
    // The boxes of the window on show give way to the script.
    UserPrompt::install(&prompt);
    int row = session.model().rowIndex(QStringLiteral("ServiceInst"));
    ASSERT_GE(row, 0);
    session.model().EditItem(row);
    EXPECT_EQ(ReadConf(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("N"));

    session.setServiceInstaller(&installer);
    // The user cancels: nothing is written, nothing removed.
    session.model().EditItem(row);
    EXPECT_FALSE(QFile::exists(unit));
    EXPECT_TRUE(managed.isEmpty());
    EXPECT_EQ(ReadConf(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("N"));

    answer = ServiceInstaller::Choice{true, installer.ProposedCommandLine()};
    session.model().EditItem(row);
    EXPECT_TRUE(QFile::exists(unit));
    EXPECT_EQ(managed, QStringList{QStringLiteral("enable")});
    EXPECT_EQ(ReadConf(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("Y"));
    EXPECT_EQ(session.model().rows()[size_t(row)].text, QStringLiteral("Y"));
    EXPECT_EQ(prompt.shown.last(), QStringLiteral("qor5 service successfully installed."));

    // The editor opened again declares the configuration anew; the item
    // still says installed.
    session.form().hide();
    session.OpenConfNode(GetGeneralPath(), 0, QString());
    UserPrompt::install(&prompt);
    row = session.model().rowIndex(QStringLiteral("ServiceInst"));
    EXPECT_EQ(session.model().rows()[size_t(row)].text, QStringLiteral("Y"));

    session.model().EditItem(row);
    EXPECT_FALSE(QFile::exists(unit));
    EXPECT_EQ(managed, (QStringList{QStringLiteral("enable"), QStringLiteral("stop"), QStringLiteral("disable")}));
    EXPECT_EQ(ReadConf(GetGeneralPath(), QStringLiteral("ServiceInst")), QStringLiteral("N"));
    EXPECT_EQ(prompt.shown.last(), QStringLiteral("qor5 service successfully deinstalled."));
    QFile::remove(GetTmpConfFile());
}

TEST_F(EditorSessionTest, AWaitingOpenReturnsOnceTheUserIsDoneOrTheProgramShutsDown)
{
    EditorSession session(controller, &mainWindow);
    controller.SetConfNodeWaiter([&session](const QString &path, qint32 number, const QString &caption) {
        session.OpenConfNode(path, number, caption, true);
    });
    UserPrompt::install(&prompt);
    const QString dbs = GetCommPath(QStringLiteral("QOR1"));

    // The user looks at the node on show and presses OK.
    QString shownNode;
    bool waited = false;
    QTimer::singleShot(50, &session.form(), [&] {
        waited = session.model().waitingOnChange();
        shownNode = session.form().isVisible() && session.model().selectedNode() ? session.model().selectedNode()->tag
                                                                                 : QString();
        QTest::mouseClick(session.form().okButton(), Qt::LeftButton);
    });
    controller.OpenConfNodeAndWait(dbs, Config_InvValue, QStringLiteral("Invalid \"PmsUserPwd\" value"));
    EXPECT_TRUE(waited);
    EXPECT_EQ(shownNode, dbs);
    EXPECT_FALSE(session.model().waitingOnChange());
    EXPECT_EQ(session.form().windowTitle().contains(QStringLiteral("Invalid \"PmsUserPwd\" value")), true)
        << session.form().windowTitle().toStdString();

    // A shut-down ends the wait as well.
    QTimer::singleShot(50, &session.form(), [this] { controller.SetStartStopReq(27); });
    controller.OpenConfNodeAndWait(dbs, Config_InvValue, QString());
    EXPECT_FALSE(session.model().waitingOnChange());
    controller.SetStartStopReq(0);
    controller.SetConfNodeWaiter({});
    QFile::remove(GetTmpConfFile());
}

TEST_F(EditorSessionTest, AnObjectDeclaredAgainShowsTheSelectedNodeAnew)
{
    EditorSession session(controller, &mainWindow);
    controller.SetConfNodeOpener([&session](const QString &path, qint32 number, const QString &caption) {
        session.OpenConfNode(path, number, caption);
    });
    controller.SetConfNodeReopener([&session] { session.ReopenSelectedNode(); });
    UserPrompt::install(&prompt);

    const QString object = GetObjPath(QStringLiteral("QOR1"));
    controller.OpenConfNode(object, 0, QString());
    ASSERT_TRUE(session.form().isVisible());
    const int caption = session.model().rowIndex(QStringLiteral("ObjCaption"));
    ASSERT_GE(caption, 0);

    // The object learnt a value: the node selected is opened again with it.
    WriteConf(object, QStringLiteral("ObjCaption"), true, QStringLiteral("Learnt"));
    controller.ReopenSelectedConfNode();
    ASSERT_TRUE(session.model().selectedNode());
    EXPECT_EQ(session.model().selectedNode()->tag, object);
    EXPECT_TRUE(session.form().isVisible());
    EXPECT_EQ(session.model().rows()[size_t(session.model().rowIndex(QStringLiteral("ObjCaption")))].text,
              QStringLiteral("Learnt"));

    // A hidden editor is left alone: its next opening reads the node.
    session.form().hide();
    WriteConf(object, QStringLiteral("ObjCaption"), true, QStringLiteral("Later"));
    controller.ReopenSelectedConfNode();
    EXPECT_FALSE(session.form().isVisible());
    EXPECT_EQ(session.model().rows()[size_t(session.model().rowIndex(QStringLiteral("ObjCaption")))].text,
              QStringLiteral("Learnt"));
    controller.SetConfNodeOpener({});
    controller.SetConfNodeReopener({});
    QFile::remove(GetTmpConfFile());
}

} // namespace
