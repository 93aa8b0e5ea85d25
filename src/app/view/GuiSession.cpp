// The windowed side of the program.
#include "app/view/GuiSession.h"

#include "app/view/DialogConfStoreHost.h"
#include "app/view/QOR5MDIFormView.h"
#include "app/view/ServiceInstallForm.h"
#include "app/view/WinAuthForm.h"
#include "app/MainController.h"
#include "configeditor/view/EditorSession.h"
#include "configeditor/view/PropertyForm.h"
#include "core/CommandLine.h"
#include "core/view/MessageBoxPrompt.h"
#include "core/view/ModalDialog.h"
#include "core/view/ScreenColormap.h"
#include "simulator/view/SimUserInputView.h"

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>

namespace qor {

struct GuiSession::Parts
{
    // First, so that every window of the session is made under it.
    ScreenColormap colormap;
    std::unique_ptr<QOR5MDIFormView> window;
    std::unique_ptr<SimUserInputView> simInput;
    std::unique_ptr<WinAuthPrompt> credentials;
    std::unique_ptr<EditorSession> editor;
    std::unique_ptr<DialogConfStoreHost> confStore;
    std::unique_ptr<MessageBoxPrompt> prompt;
    UserPrompt *previousPrompt = nullptr;
    ConfStoreHost *previousConfStore = nullptr;
    MainController *controller = nullptr;
    SimUserInput *previousSimInput = nullptr;
    CredentialPrompt *previousCredentials = nullptr;
};

bool GuiSession::WantsWindows(bool headless, bool service)
{
    if (headless || service)
        return false;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.startsWith("offscreen") || platform.startsWith("minimal"))
        return false;
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland"))
        return true;
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

std::unique_ptr<QCoreApplication> GuiSession::CreateApplication(int &argc, char **argv, bool windows)
{
    if (windows) {
        auto app = std::make_unique<QApplication>(argc, argv);
        // The tray keeps the program; closing the window is a stop request.
        QApplication::setQuitOnLastWindowClosed(false);
        return app;
    }
    // Headless the print-outs still need Qt's fonts and print support: a GUI
    // application on the offscreen platform, whatever platform the
    // environment names, as no display is wanted. Programs that the links
    // start do not inherit the choice.
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    const bool hadPlatform = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A service has no runtime folder of its own, and the platform's warning
    // about it would stand in every start's output: it is not passed on.
    static QtMessageHandler previous = nullptr;
    previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
        if (type == QtWarningMsg && text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
            return;
        if (previous)
            previous(type, context, text);
        else
            std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    });
    auto app = std::make_unique<QGuiApplication>(argc, argv);
    qInstallMessageHandler(previous);
    if (hadPlatform)
        qputenv("QT_QPA_PLATFORM", platform);
    else
        qunsetenv("QT_QPA_PLATFORM");
    return app;
}

GuiSession::GuiSession(MainController &controller) : m_parts(std::make_unique<Parts>())
{
    m_parts->window = std::make_unique<QOR5MDIFormView>(controller);
    m_parts->simInput = std::make_unique<SimUserInputView>();
    m_parts->credentials = std::make_unique<WinAuthPrompt>(m_parts->window.get());
    m_parts->previousSimInput = SimUserInput::install(m_parts->simInput.get());
    m_parts->previousCredentials = CredentialPrompt::install(m_parts->credentials.get());
    // What the program asks is asked in boxes on the screen; with "-I" the
    // windowed program asks nothing either, as headless.
    if (!CheckCmdSwitch(CmdSwitch_Unattended)) {
        m_parts->prompt = std::make_unique<MessageBoxPrompt>(m_parts->window.get());
        m_parts->previousPrompt = UserPrompt::install(m_parts->prompt.get());
    }
    // Saving the configuration asks for the file in a dialog.
    m_parts->confStore = std::make_unique<DialogConfStoreHost>(ConfStoreHost::current(), m_parts->window.get());
    m_parts->previousConfStore = ConfStoreHost::install(m_parts->confStore.get());
    // A failing layer opens the configuration editor at its node.
    m_parts->controller = &controller;
    m_parts->editor = std::make_unique<EditorSession>(controller, m_parts->window.get());
    EditorSession *editor = m_parts->editor.get();
    controller.SetConfNodeOpener([editor](const QString &path, qint32 number, const QString &caption) {
        editor->OpenConfNode(path, number, caption);
    });
    controller.SetConfNodeWaiter([editor](const QString &path, qint32 number, const QString &caption) {
        editor->OpenConfNode(path, number, caption, true);
    });
    controller.SetConfNodeRefresher([editor](const QString &path) { editor->RefreshConfNode(path); });
    controller.SetConfNodeReopener([editor] { editor->ReopenSelectedNode(); });
    m_parts->window->show();
}

GuiSession::~GuiSession()
{
    m_parts->controller->SetConfNodeOpener({});
    m_parts->controller->SetConfNodeRefresher({});
    m_parts->controller->SetConfNodeWaiter({});
    m_parts->controller->SetConfNodeReopener({});
    // The editor puts back the prompt it found when it was shown: it goes
    // first, so that the program's prompt is taken back last.
    m_parts->editor.reset();
    SimUserInput::install(m_parts->previousSimInput);
    CredentialPrompt::install(m_parts->previousCredentials);
    ConfStoreHost::install(m_parts->previousConfStore);
    if (m_parts->prompt && &UserPrompt::current() == m_parts->prompt.get())
        UserPrompt::install(m_parts->previousPrompt);
    ModalDialog::SetStopping(false);
}

QObject *GuiSession::mainWindow() const
{
    return m_parts->window.get();
}

void GuiSession::SetServiceInstaller(ServiceInstaller *installer)
{
    if (installer) {
        QWidget *owner = &m_parts->editor->form();
        installer->SetDialog([owner](const ServiceInstaller::Choice &proposed) {
            return ServiceInstallForm::Ask(owner, proposed);
        });
    }
    m_parts->editor->setServiceInstaller(installer);
}

void GuiSession::StopAsking()
{
    ModalDialog::SetStopping(true);
}

} // namespace qor
