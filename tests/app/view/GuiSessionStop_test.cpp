// The windowed program's dialogs when it stops: each dialog, asked the way
// the program asks it, ends as its Cancel would once the session stops
// asking, its caller goes on as after a cancel, and the same dialog asked
// again is answered so without being shown.
#include "app/view/GuiSession.h"

#include "app/MainController.h"
#include "app/ServiceInstaller.h"
#include "configeditor/view/EditorSession.h"
#include "controller/view/VersionBox.h"
#include "core/ConfStoreHost.h"
#include "core/Credentials.h"
#include "core/UserPrompt.h"
#include "core/view/ModalDialog.h"
#include "layers/SimUserInput.h"
#include "monitor/view/MonFileDialogView.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

#include "support/DialogShowCounter.h"

using namespace qor;

namespace {

using ShowCounter = qortest::DialogShowCounter;

struct Fixture
{
    MainController &controller;
    GuiSession &gui;
    ServiceInstaller &installer;
    QTemporaryDir &dir;
};

struct Case
{
    const char *name;
    // The class of the window the question is asked in.
    const char *dialogClass;
    // Asks as the program does; what the caller went on with.
    std::function<QString(Fixture &)> ask;
    // What it goes on with after a Cancel.
    QString cancelled;
};

const Case kCases[] = {
    // The configuration's credentials: not accepted, the editor stays shut.
    {"Credentials", "qor::WinAuthForm",
     [](Fixture &) { return AskWinCredentials() ? QStringLiteral("accepted") : QStringLiteral("refused"); },
     QStringLiteral("refused")},
    // The editor's service item: cancelled, no unit written.
    {"ServiceInstall", "qor::ServiceInstallForm",
     [](Fixture &f) {
         bool cancelled = false;
         f.installer.SvcInst(cancelled);
         return QStringLiteral("%1 %2").arg(cancelled).arg(QDir(f.dir.filePath(QStringLiteral("units"))).isEmpty());
     },
     QStringLiteral("1 1")},
    // Saving the configuration under a new name: none chosen.
    {"SaveConfigurationAs", "QFileDialog",
     [](Fixture &f) {
         const std::optional<QString> chosen = ConfStoreHost::current().askSaveFileName(
             QStringLiteral("Save the QOR5 XmlConfig File"), f.dir.path(),
             QStringLiteral("QOR5 XmlConfFile (*.xml)|*.xml"), QStringLiteral("Qor5Config.Xml"));
         return chosen ? *chosen : QStringLiteral("none");
     },
     QStringLiteral("none")},
    // The configuration editor's file to open: none chosen.
    {"EditorOpenFile", "QFileDialog",
     [](Fixture &f) {
         EditorSession editor(f.controller, nullptr);
         const std::optional<QString> chosen = editor.askOpenFileName(
             QStringLiteral("Open"), f.dir.path(), QStringLiteral("Log files|*.log;*.txt"), QString());
         return chosen ? *chosen : QStringLiteral("none");
     },
     QStringLiteral("none")},
    // The monitor's "save log as": a cancel keeps the preset name.
    {"MonitorSaveLogAs", "QFileDialog",
     [](Fixture &f) {
         MonFileDialogView dialog(nullptr);
         MonFileDialog::SaveRequest request;
         request.title = QStringLiteral("Save the QOR5 Log File");
         request.initialFolder = f.dir.path();
         request.fileName = QStringLiteral("QOR1.txt");
         request.filter = QStringLiteral("QOR5 LogFile (*.txt)|*.txt");
         const bool shown = dialog.showSave(request);
         return QStringLiteral("%1 %2").arg(shown).arg(request.fileName);
     },
     QStringLiteral("1 QOR1.txt")},
    // A simulated record's entry: nothing is sent.
    {"RecordEntry", "qor::RecForm",
     [](Fixture &) {
         const QString text = SimUserInput::current().EditRecord(QStringLiteral("<LinkAlive/>"));
         return text.isEmpty() ? QStringLiteral("nothing") : text;
     },
     QStringLiteral("nothing")},
    // The version box: its caller goes on.
    {"VersionBox", "qor::SwipeForm",
     [](Fixture &) {
         ShowVersionBox();
         return QStringLiteral("returned");
     },
     QStringLiteral("returned")},
    // A box: its Escape answer.
    {"MessageBox", "QMessageBox",
     [](Fixture &) {
         return QString::number(UserPrompt::current().messageBox(QStringLiteral("Go on?"), 3, QStringLiteral("Title")));
     },
     QString::number(UserPrompt::Cancel)},
};

// The dialog of the class once it is on show.
QWidget *shownDialog(const char *className)
{
    for (QWidget *window : QApplication::topLevelWidgets())
        if (window->isVisible() && qobject_cast<QDialog *>(window)
            && qstrcmp(window->metaObject()->className(), className) == 0)
            return window;
    return nullptr;
}

class GuiSessionStopTest : public ::testing::TestWithParam<int>
{};

TEST_P(GuiSessionStopTest, TheWaitingDialogEndsAsCancelledAndOneAskedLaterIsNotShown)
{
    const Case &c = kCases[GetParam()];
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ForgetCredentials();
    MainController controller;
    ServiceInstaller installer(dir.filePath(QStringLiteral("units")), QStringLiteral("/usr/bin/qor5"),
                               dir.filePath(QStringLiteral("Qor5Config.Xml")));
    GuiSession gui(controller);
    gui.SetServiceInstaller(&installer);
    Fixture f{controller, gui, installer, dir};

    bool shown = false;
    QString later;
    int laterShown = -1;
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [&, poll] {
        if (!shownDialog(c.dialogClass))
            return;
        poll->stop();
        poll->deleteLater();
        shown = true;
        gui.StopAsking();
        ShowCounter shows;
        later = c.ask(f);
        laterShown = shows.shown;
    });
    poll->start(10);
    // A dialog that is never ended would keep the test: the bound fails it.
    QTimer bound;
    bound.setSingleShot(true);
    QObject::connect(&bound, &QTimer::timeout, [] {
        ADD_FAILURE() << "the dialog was not ended";
        ModalDialog::SetStopping(true);
    });
    bound.start(10000);
    const QString outcome = c.ask(f);
    bound.stop();
    EXPECT_TRUE(shown) << "no " << c.dialogClass << " on show";
    EXPECT_EQ(outcome, c.cancelled);
    EXPECT_EQ(later, c.cancelled);
    EXPECT_EQ(laterShown, 0);
    EXPECT_EQ(shownDialog(c.dialogClass), nullptr);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    ForgetCredentials();
}

INSTANTIATE_TEST_SUITE_P(Dialogs, GuiSessionStopTest, ::testing::Range(0, int(std::size(kCases))),
                         [](const ::testing::TestParamInfo<int> &info) { return std::string(kCases[info.param].name); });

} // namespace
