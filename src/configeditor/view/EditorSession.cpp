// The configuration editor in the windowed program (see the header).
#include "configeditor/view/EditorSession.h"

#include "configeditor/ConfEditorModel.h"
#include "configeditor/EditorProgram.h"
#include "configeditor/EditorServiceControl.h"
#include "configeditor/view/PropertyForm.h"
#include "controller/ControllerLayers.h"
#include "core/CollectionRoutines.h"
#include "core/CommandLine.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/view/ModalDialog.h"
#include "dbsconf/view/QOR5DbsConfForm.h"
#include "definitions/DefinitionPlatform.h"
#include "definitions/GeneralDefinitions.h"
#include "layers/CommMainClass.h"
#include "layers/ParseMainClass.h"
#include "layers/ProtMainClass.h"
#include "xml/XmlConfigModule.h"
#include "xml/XmlDocClass.h"

#include <QWidget>

namespace qor {

// The session is the model's host: the model gets a pointer to it, and the form is built over that
// same model. m_model is declared before m_form, so it is made first and destroyed last of the
// two; the form keeps a reference to it. The form is held here and is also a Qt child of the main
// window, so the session has to be destroyed before that window.
EditorSession::EditorSession(EditorProgram &program, QWidget *mainWindow)
    : m_program(program),
      m_mainWindow(mainWindow),
      m_model(std::make_unique<ConfEditorModel>(this)),
      m_form(std::make_unique<PropertyForm>(*m_model, mainWindow))
{
}

// Defined here, where the held types are complete; the header only forward-declares them, and
// unique_ptr needs the full type to delete.
EditorSession::~EditorSession() = default;

void EditorSession::DeclareForEditing()
{
    // The recording flag is static, so its value is kept here and put back after the last
    // declaration.
    const bool recorded = ConfDeclarer::DefinitionsRecorded();
    ConfDeclarer::SetDefinitionsRecorded(true);
    ConfDeclarer declarer(DeclarePolicy::Editor);
    declarer.Init();
    DefGeneralObject(declarer, false);
    XmlDocClass &doc = GetConfDoc();
    QStringList objects;
    // Takes the direct children of the root. If nothing is selected the list stays empty and only
    // the general object has been declared. The names are collected first, so the loop over the
    // document's selected items does not depend on what the declarations do to them.
    if (doc.SelectItemList(GetRootPath() + QStringLiteral("/*"))) {
        for (qint32 i = 0; i < doc.GetItemCount(); ++i) {
            const QString name = doc.GetItemName(i);
            if (name.startsWith(QStringLiteral("QOR")) || name.startsWith(QStringLiteral("PMS")))
                objects << name;
        }
    }
    DefinitionLayers &layers = DefinitionLayers::instance();
    // The five calls share one column and one try block: an error in CreateParse leaves out
    // CreateProt and CreateComm for that object, keeps what was declared before it, and goes on
    // with the next name.
    for (const QString &name : objects) {
        ObjPropertyCol col;
        SetColItem(col, Variant(name), QStringLiteral("ObjName"));
        QString errDesc;
        try {
            layers.DeclareObject(col, errDesc, false);
            layers.DeclareMonitor(col, errDesc, false);
            layers.CreateParse(col, errDesc, false);
            layers.CreateProt(col, errDesc, false);
            layers.CreateComm(col, errDesc, false);
        } catch (const RaisedError &) {
            // A node that cannot be declared shows as it is.
        }
    }
    ConfDeclarer::SetDefinitionsRecorded(recorded);
}

void EditorSession::OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption, bool pbWait)
{
    // A link that keeps failing asks again and again; what the user is
    // typing meanwhile is not thrown away for it.
    if (m_form->isVisible() && m_model->hasPendingEdits()) {
        // Only the window comes forward: the requested path, error number and caption are dropped.
        // A caller with pbWait still waits below.
        m_form->raise();
    } else {
        DeclareForEditing();
        try {
            m_model->OpenConfNode(psPath, true, piErrNum, false, psCaption);
        } catch (const RaisedError &) {
            // The requested node could not be opened, so the root is shown instead, without the
            // error number and caption that belonged to that node.
            m_model->OpenConfNode(GetRootPath(), true, 0, false);
        }
        // Showing runs PropertyForm::showEvent, which marks the model visible and puts the
        // editor's own prompt in place.
        m_form->show();
        m_form->raise();
        m_form->activateWindow();
    }
    // The window is on show before the caller waits on it.
    if (pbWait && m_form->isVisible())
        m_model->waitForChange();
}

void EditorSession::ReopenSelectedNode()
{
    // A hidden editor is declared and opened anew when it is next shown.
    const ConfTreeNode *selected = m_model->selectedNode();
    if (!selected || !m_form->isVisible() || m_model->hasPendingEdits())
        return;
    // The path is copied before declaring and reopening, because selected points into the model's
    // tree, which may be rebuilt on the way.
    const QString path = selected->tag;
    DeclareForEditing();
    try {
        m_model->OpenConfNode(path, true, 0, false);
    } catch (const RaisedError &) {
        // The node went away with the new declarations: the tree stays.
    }
}

// Unlike ReopenSelectedNode this declares nothing anew; it passes the path on to the model.
void EditorSession::RefreshConfNode(const QString &psPath)
{
    if (m_program.editorServiceState() != 0 || !m_form->isVisible())
        return;
    // What the user is typing in the list stays.
    if (m_model->hasPendingEdits())
        return;
    m_model->RefreshConfNode(psPath);
}

bool EditorSession::mainWindowVisible() const
{
    // Qt counts a minimized window as visible, so that case is excluded separately. Without a main
    // window the answer is false.
    return m_mainWindow && m_mainWindow->isVisible() && !m_mainWindow->isMinimized();
}

void EditorSession::setStartStopReq(qint32 piReq)
{
    m_program.setEditorStartStopReq(piReq);
}

qint32 EditorSession::startStopReq() const
{
    return m_program.editorStartStopReq();
}

void EditorSession::terminateAllLinks()
{
    m_program.terminateLinksForEditor();
}

void EditorSession::setStateTimerEnable(bool pbEnable)
{
    m_program.setEditorStateTimerEnable(pbEnable);
}

bool EditorSession::unattended() const
{
    return CheckCmdSwitch(CmdSwitch_Unattended);
}

std::optional<QString> EditorSession::askOpenFileName(const QString &title, const QString &initialFolder,
                                                      const QString &filter, const QString &fileName)
{
    // "Description|pattern;pattern" as the dialog's "Description (pattern pattern)".
    const QString description = filter.section(QLatin1Char('|'), 0, 0);
    // Everything after the first bar is taken as patterns: "Logs|*.log;*.txt" becomes "Logs (*.log
    // *.txt)".
    const QString patterns = filter.section(QLatin1Char('|'), 1).replace(QLatin1Char(';'), QLatin1Char(' '));
    // A file name already set takes precedence over the initial folder as the dialog's starting
    // point.
    const QString start = fileName.isEmpty() ? initialFolder : fileName;
    const QString chosen = ModalDialog::OpenFileName(m_form.get(), title, start,
                                                     description + QStringLiteral(" (") + patterns
                                                         + QLatin1Char(')'));
    // An empty choice becomes nullopt, so the caller can tell it from a chosen name.
    if (chosen.isEmpty())
        return std::nullopt;
    return chosen;
}

bool EditorSession::pmsSchemas(XmlDocClass &out, XmlDocClass &in)
{
    return m_program.editorPmsSchemas(out, in);
}

bool EditorSession::openDbsConf(const QString &connectionPath, const QString &itemText)
{
    if (!m_dbsModel) {
        m_dbsModel = std::make_unique<DbsConfModel>();
        m_dbsForm = std::make_unique<QOR5DbsConfForm>(*m_dbsModel);
        m_dbsForm->setEditorWindow(m_form.get());
        // The handler captures this session, which owns the form that holds it. The model takes
        // the returned view first, then the editor is shown again.
        m_dbsForm->setReturnHandler([this](const QString &view) {
            m_model->ReturnFromDbsConf(view);
            m_form->show();
        });
    }
    // When Init fails the configuration editor stays on show; the database model and form are kept
    // for the next call.
    if (!m_dbsForm->Init(connectionPath, itemText))
        return false;
    m_form->hide();
    return true;
}

bool EditorSession::serviceInstalled() const
{
    return m_service && m_service->Installed();
}

void EditorSession::installService(bool &cancelled)
{
    if (!m_service) {
        // Without a service control the host base class answers, and the definitions are not told
        // anything.
        ConfEditorHost::installService(cancelled);
        return;
    }
    m_service->SvcInst(cancelled);
    // The state is read back from the service instead of being derived from cancelled, so the
    // definitions get what is really installed.
    TellDefinitions(m_service->Installed());
}

void EditorSession::uninstallService()
{
    if (!m_service)
        return;
    m_service->SvcUninst();
    TellDefinitions(m_service->Installed());
}

// Has an effect only when the current platform is a SystemDefinitionPlatform; for another one the
// cast gives null and the flag is dropped.
void EditorSession::TellDefinitions(bool pbServiceInstalled)
{
    // The general definitions write the flag into "ServiceInst" at every
    // declaration; they must not take back what was just installed.
    if (auto *system = dynamic_cast<SystemDefinitionPlatform *>(&DefinitionPlatform::current()))
        system->setServiceInstalled(pbServiceInstalled);
}

} // namespace qor
