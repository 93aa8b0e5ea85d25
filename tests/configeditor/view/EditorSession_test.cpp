// The editor in the windowed program: the main controller's request to open
// a node shows the editor there with the program's declarations, a driver's
// refresh reads the node anew, and the editor's restart requests reach the
// controller.
#include "configeditor/EditorTestKit.h"
#include "configeditor/view/EditorSession.h"
#include "configeditor/view/PropertyForm.h"

#include "app/LinkClasses.h"
#include "app/MainController.h"
#include "core/QorErrorModule.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"

#include <QFile>
#include <QTest>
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
        static const bool built = [] {
            if (!FktLogoListExists())
                InitFktLogoList();
            RegisterLinkClasses();
            return true;
        }();
        (void)built;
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

} // namespace
