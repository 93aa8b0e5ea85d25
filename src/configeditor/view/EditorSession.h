// The configuration editor in the windowed program: its model and window
// over the program (its request word, its links, its first PMS object's
// schemas, through EditorProgram) and the main window (its visibility, its dialogs). The
// link controller's requests to open a node reach the editor through it;
// before the editor shows a node, the configuration's items are declared
// with the definitions the editor needs, which the running links go without.
#pragma once

#include "configeditor/ConfEditorHost.h"

#include <QString>
#include <memory>

class QWidget;

namespace qor {

class ConfEditorModel;
class DbsConfModel;
class PropertyForm;
class QOR5DbsConfForm;
class EditorProgram;
class EditorServiceControl;

class EditorSession : public ConfEditorHost
{
public:
    EditorSession(EditorProgram &program, QWidget *mainWindow);
    ~EditorSession() override;
    EditorSession(const EditorSession &) = delete;
    EditorSession &operator=(const EditorSession &) = delete;

    ConfEditorModel &model() const { return *m_model; }
    PropertyForm &form() const { return *m_form; }

    // Shows the editor at the node, with the error's caption; with pbWait it
    // returns when the user changed the node (or closed the editor) or the
    // program shuts down.
    void OpenConfNode(const QString &psPath, qint32 piErrNum, const QString &psCaption, bool pbWait = false);
    // Opens the node selected in the tree again with the items as now
    // declared; nothing while the editor is hidden (its next opening
    // declares anew) or while the user has edits in the list.
    void ReopenSelectedNode();
    // Reads the node's items anew when it is the one on show; nothing while
    // the program runs as a service.
    void RefreshConfNode(const QString &psPath);
    // Declares the general node and every object with their definitions.
    static void DeclareForEditing();

    bool mainWindowVisible() const override;
    void setStartStopReq(qint32 piReq) override;
    qint32 startStopReq() const override;
    void terminateAllLinks() override;
    void setStateTimerEnable(bool pbEnable) override;
    bool unattended() const override;
    std::optional<QString> askOpenFileName(const QString &title, const QString &initialFolder, const QString &filter,
                                           const QString &fileName) override;
    bool pmsSchemas(XmlDocClass &out, XmlDocClass &in) override;
    // The database configuration editor, made on first use and kept; the
    // configuration editor hides while it is on show.
    bool openDbsConf(const QString &connectionPath, const QString &itemText) override;
    QOR5DbsConfForm *dbsConfForm() const { return m_dbsForm.get(); }
    // The program's service control behind the "ServiceInst" item; without
    // one the service counts as not installed and nothing is installed.
    void setServiceInstaller(EditorServiceControl *installer) { m_service = installer; }
    bool serviceInstalled() const override;
    void installService(bool &cancelled) override;
    void uninstallService() override;
    // Whether the service is installed, for the declarations of the
    // program's own definitions.
    static void TellDefinitions(bool pbServiceInstalled);

private:
    EditorProgram &m_program;
    QWidget *m_mainWindow;
    std::unique_ptr<ConfEditorModel> m_model;
    std::unique_ptr<PropertyForm> m_form;
    std::unique_ptr<DbsConfModel> m_dbsModel;
    std::unique_ptr<QOR5DbsConfForm> m_dbsForm;
    EditorServiceControl *m_service = nullptr;
};

} // namespace qor
