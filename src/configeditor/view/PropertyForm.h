// The configuration editor's window: the configuration tree on the left, the
// selected node's items on the right, the in-place value and name editors
// over the list, the OK/Undo/Apply/Save buttons and the node and item menus.
// It shows the state of a ConfEditorModel and hands every key and click to
// it; no rule of the editor lives here. While it is on show, its questions
// and warnings are real message boxes.
#pragma once

#include "configeditor/ConfEditorModel.h"

#include <QDialog>
#include <QHash>

#include <functional>

class QComboBox;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QScrollBar;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {

class UserPrompt;

class PropertyForm : public QDialog
{
    Q_OBJECT
public:
    explicit PropertyForm(ConfEditorModel &model, QWidget *parent = nullptr);
    ~PropertyForm() override;

    ConfEditorModel &model() const { return m_model; }

    // The controls, by their names, for the main window and the tests.
    QTreeWidget *tree() const { return m_tree; }
    QTreeWidget *list() const { return m_list; }
    QComboBox *valueEditor() const { return m_cbo; }
    QLineEdit *nameEditor() const { return m_txt; }
    QPushButton *okButton() const { return m_ok; }
    QPushButton *undoButton() const { return m_undo; }
    QPushButton *applyButton() const { return m_apply; }
    QPushButton *saveButton() const { return m_save; }
    QScrollBar *rowScroller() const { return m_scroll; }
    // The full-window text entry (the e-mail test's recipient and report).
    QPlainTextEdit *textPane() const { return m_rtf; }
    // The interface-type picker of the schema editor.
    QComboBox *typePicker() const { return m_picker; }
    QMenu *nodeMenu() const { return m_nodeMenu; }
    QMenu *itemMenu() const { return m_itemMenu; }
    // The tree item that shows a node (nullptr while the node is closed).
    QTreeWidgetItem *treeItem(const QString &key) const;

    // Reads the model's state anew.
    void refresh();

    // The window the editor is placed beside (its parent unless set).
    void setMainWindow(QWidget *window) { m_mainWindow = window; }
    // Whether the next activation places the window.
    bool placeOnActivate() const { return m_placeOnActivate; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fillTree(QTreeWidgetItem *item, const ConfTreeNode *node);
    void treePress(QMouseEvent *event);
    void listPress(QMouseEvent *event);
    bool valueEditorKey(QKeyEvent *event);
    bool nameEditorKey(QKeyEvent *event);
    void placeEditors();
    // Beside the main window while it is shown in its normal state, else
    // centred on the screen (and placed again at the next activation).
    void placeWindow();
    void popNodeMenu(const QPoint &globalPos);
    void popItemMenu(const QPoint &globalPos, int row);
    // Runs a node menu's command; false when it failed, after the failure
    // was reported.
    bool runNodeCommand(const std::function<void()> &command);
    // Asks a question and reports to this window while it is on show.
    class WidgetPrompt;

    ConfEditorModel &m_model;
    QTreeWidget *m_tree;
    QTreeWidget *m_list;
    QComboBox *m_cbo;
    QLineEdit *m_txt;
    QPushButton *m_ok;
    QPushButton *m_undo;
    QPushButton *m_apply;
    QPushButton *m_save;
    QScrollBar *m_scroll;
    QPlainTextEdit *m_rtf;
    QComboBox *m_picker;
    QMenu *m_nodeMenu;
    QMenu *m_itemMenu;
    QHash<QTreeWidgetItem *, ConfTreeNode *> m_nodes;
    std::unique_ptr<WidgetPrompt> m_prompt;
    UserPrompt *m_previousPrompt = nullptr;
    bool m_refreshing = false;
    QWidget *m_mainWindow = nullptr;
    bool m_placeOnActivate = true;
};

} // namespace qor
