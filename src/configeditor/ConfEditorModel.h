// The configuration editor without its window: the tree of the configuration
// document's declared nodes, the item list of the selected node, the in-place
// value and name editors, the change marks, the OK/Apply/Undo/Save buttons,
// the storing of edited items (secrets enciphered) and the node commands.
// Every rule of the editor lives here; the window (PropertyForm) only shows
// this state and hands the user's keys and clicks to it.
//
// Edits stay in the rows until they are stored; storing changes the shared
// configuration document in memory and the temporary file beside the
// configuration, and only Save writes the configuration file itself.
#pragma once

#include "configeditor/ConfEditorHost.h"
#include "definitions/ConfDeclarer.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace qor {

class ActionRecord;
class XmlDocClass;

// One node of the configuration tree. Children exist only while the node
// is open; a later click reads them again from the document.
struct ConfTreeNode
{
    QString key;   // the element name ("QOR5_ROOT" for the root)
    QString text;  // the folder's Name, or the element name of a locked node
    QString image;
    QString expandedImage; // empty for a locked node
    QString tag;   // the node's XML path
    bool expanded = false;
    ConfTreeNode *parent = nullptr;
    std::vector<std::unique_ptr<ConfTreeNode>> children;

    bool locked() const { return expandedImage.isEmpty(); }
};

// One row of the item list: one declared attribute of the selected node.
struct ConfItemRow
{
    QString key;     // the attribute name; "(Cloned)"/"(Added)" appended for such rows
    QString text;    // the value to store, or "(Deleted)"
    QString image;   // the sheet image of the item's definition
    QString tag;     // the node's XML path
    QString nameKey; // the name under which the row was filled or last stored
    QString name;    // the shown parameter name with its pending mark
    QString toolTip;
    ConfValueKind kind = ConfValueKind::Plain;
    bool ghosted = false;
};

class ConfEditorModel : public QObject
{
    Q_OBJECT
public:
    static constexpr qint32 ScrollBarRows = 18;
    static const QString RootKey;
    static const QString LockedMark;
    static const QString ApplyToolTipLong;
    static const QString ApplyToolTipShort;

    explicit ConfEditorModel(ConfEditorHost *host = nullptr, QObject *parent = nullptr);
    ~ConfEditorModel() override;

    // Builds the tree's root and declares the root folder; false when the
    // document cannot be taken.
    bool Init();

    // ---- Tree ----
    ConfTreeNode *root() const { return m_root.get(); }
    ConfTreeNode *selectedNode() const { return m_selected; }
    ConfTreeNode *findNode(const QString &key) const;
    // The click on a node (button 2: the right button, which only offers
    // the node menu). With unapplied edits in the list the user is asked
    // first; false when the user kept them (nothing changes then).
    bool NodeClick(ConfTreeNode *node, int button = 1);
    void Collapse(ConfTreeNode *node);
    // Enter or Down on the root opens it.
    void TreeKey(int key);

    // Opens the editor at a node path; errors (a path step without a node)
    // are raised to the caller as RaisedError. The model does not wait for
    // the user: a caller that must wait watches Apply.
    void OpenConfNode(const QString &psXPath, bool pbShow, qint32 piErrNum, bool pbWaitOnChange,
                      const QString &psCaption = QString());
    void RefreshConfNode(const QString &psXPath);
    bool waitingOnChange() const { return m_waitOnChange; }
    // Returns when the user applied a change, closed the window or the
    // program shuts down; events go on meanwhile, the state timer rests.
    void waitForChange();
    // Edits in the list or an open editor that are not applied yet.
    bool hasPendingEdits() const { return pendingEdits(); }

    // The window's close: mode 0 is the close box. True when the window
    // stays (the close is cancelled); the window is hidden when it may go.
    bool QueryUnload(int unloadMode);

    QString caption() const { return m_caption; }
    QString FormCaption() const;
    bool visible() const { return m_visible; }
    void setVisible(bool v) { m_visible = v; }
    bool openedOnError() const { return m_openedOnError; }

    // ---- Item list ----
    const std::vector<ConfItemRow> &rows() const { return m_rows; }
    int selectedRow() const { return m_selectedRow; }
    void selectRow(int index);
    int rowIndex(const QString &key) const;
    // The value as shown: secrets and masked items masked.
    static QString shownValue(const ConfItemRow &row);
    QString valueHeader() const;
    bool scrollBarVisible() const { return qint32(m_rows.size()) >= ScrollBarRows; }
    bool ItemHasChanged(const QString &psItemName) const;
    bool ItemExist(const QString &psItemName) const;
    // Activates a row: opens the value editor (true) unless the list is
    // read-only or the row is an item of the database sheet that runs a tool.
    bool EditItem(int index);

    // ---- Value editor ----
    bool valueEditorOpen() const { return m_valueEditor; }
    QString editorText() const { return m_editorText; }
    const QStringList &editorValues() const { return m_editorValues; }
    void setEditorText(const QString &text) { m_editorText = text; }
    // A typed value differs from the row's.
    bool editorChanged() const;
    void CommitValue();  // Enter, or OK while the editor is open
    void CancelValue();  // Escape

    // ---- Name editor ----
    bool nameEditorOpen() const { return m_nameEditor; }
    QString nameEditorText() const { return m_nameText; }
    void setNameEditorText(const QString &text) { m_nameText = text; }
    void EditItemName(int index, bool clone);
    // Commits the typed name; false after "Key is not explicit".
    bool ApplyItemName();
    void CancelName();

    // ---- Item commands ----
    struct ItemMenu
    {
        bool edit = false;
        bool del = false;
        bool rename = false;
        bool clone = false;
        bool sortParamChecked = false;
        bool sortValueChecked = false;
        bool simAttrs = false; // offered on the simulation node only
    };
    ItemMenu ItemMenuState(int index) const;
    void DeleteItem(int index);
    void RenameItem(int index);
    // A second clone of a row before storing is refused with a box.
    void CloneItem(int index);
    // Proposes a row with its sample value for every attribute that the
    // first PMS object's schemas use and the simulation node lacks.
    void CreateSimAttrs();
    void AddDefaultSimAttrs(XmlDocClass &poSchemas, ActionRecord &poGlobal);

    // Takes the options of the open driver's type from another
    // configuration file: values of attributes that both have, nothing new.
    bool ImportParseConfig(const QString &psFileName);

    // ---- Sorting and help texts ----
    enum class SortColumn { None, Param, Value };
    SortColumn sortColumn() const { return m_sort; }
    // Sorts by the column, or with None returns to the document's order.
    void SortItemList(SortColumn column);
    // A header click: sorts by it, or ends the sort on the sort column.
    void ColumnClick(SortColumn column);
    static QString NodeToolTip(const ConfTreeNode *node);
    static QString RowToolTip(const ConfItemRow &row);

    // ---- Items of the database sheet that run a tool ----
    // The database configuration editor closed on this view ("IRMS(12)"):
    // the DbsConfig item and its node take it; Save stores it.
    void ReturnFromDbsConf(const QString &psTableRef);
    // The full-window text entry: the test recipient of the error e-mail.
    // Also the schema definition editor: a log's schema part is selected,
    // then the definition edited and stored into the object's node.
    enum class TextMode { None, EMailTest, SchemaSelect, SchemaEdit };
    TextMode textMode() const { return m_textMode; }
    QString textContent() const { return m_textContent; }
    void setTextContent(const QString &text) { m_textContent = text; }
    int textSelStart() const { return m_textSelStart; }
    int textSelLength() const { return m_textSelLength; }
    void setTextSelection(int start, int length)
    {
        m_textSelStart = start;
        m_textSelLength = length;
    }
    // The interface-type picker of the schema editor.
    static const QString PickerPrompt;
    // The schema editor's captions while a definition is edited and while
    // one is chosen from a log, and the lead of the message that names what
    // of a log was not taken.
    static const QString SchemaEditCaption;
    static const QString SchemaSelectCaption;
    static const QString LogSchemaRemoved;
    bool pickerOpen() const { return m_pickerOpen; }
    const QStringList &pickerValues() const { return m_pickerValues; }
    // Empty text: the object's stored definition.
    void EditSchemaDef(QString psXml);
    bool SelectLogSchemaPart(const QString &psFileName);
    // The schema elements of the selection as a definition text.
    bool AssembleSchemaDef(QString &psXml);
    // The outgoing and then the incoming schemas of a type's driver.
    void PickSchemaType(const QString &psFktLogo);
    // Escape in the picker: back to the prompt, and from the prompt closed.
    void PickerEscape();

    // ---- Buttons ----
    QString okCaption() const { return m_okCaption; }
    QString applyCaption() const { return m_applyCaption; }
    QString undoCaption() const { return m_undoCaption; }
    bool applyVisible() const { return m_applyVisible; }
    bool saveVisible() const { return m_saveVisible; }
    bool okEnabled() const { return m_okEnabled; }
    bool applyEnabled() const { return m_applyEnabled; }
    bool saveEnabled() const { return m_saveEnabled; }
    bool undoEnabled() const { return m_undoEnabled; }
    bool applyRed() const { return m_applyRed; }
    QString applyToolTip() const { return m_applyToolTip; }
    void RefreshItemState();
    void Ok();
    // Left click: store and apply (mode 1). Right click: store only (mode 2)
    // while that is allowed.
    void Apply();
    void ApplyRightClick();
    void Undo();
    // The save dialog, then the document without definitions to that file.
    bool Save();
    // Stores the rows; false (after a box with the reason) when a step
    // failed, the document then being as it was before the store.
    bool StoreItemValues(int piMode);

    // ---- Node commands ----
    struct NodeMenu
    {
        bool deleteNode = false;
        bool cloneNode = false;
        bool insertNode = false;
    };
    NodeMenu NodeMenuState(const ConfTreeNode *node) const;
    bool DeleteNode();
    bool CloneNode();
    // Proposes the name of a new node below the selected one and adds it to
    // the tree; FinishInsert puts the confirmed name into the document.
    QString InsertNode();
    bool FinishInsert(const QString &psName);
    // Shows a failure in the editor's box, as every failure the editor
    // reports and goes on from.
    void report(const QString &text) const;

    // One past the number of the last name base<n>, in document order, among
    // the nodes the query selects; -1 when none. Insert proposes it (the next
    // number no node has when that name is taken), and the user confirms or
    // changes the name before anything is written.
    static qint32 GetNextNodeNum(const QString &psXPath, const QString &psBase);
    // One past the largest such number: a name no selected node has.
    static qint32 GetFreeNodeNum(const QString &psXPath, const QString &psBase);
    static QString GetObjNameOfPath(const QString &psPath);
    void CopyConfDef(const ConfItemRow &row, const QString &psFromName, const QString &psNewName);

    // Whether a row is stored enciphered: declared secret, or one of the
    // passwords and keys the store has always protected.
    static bool IsProtectedItem(const ConfItemRow &row);
    // A protected item whose empty value is stored empty (an authorization
    // key the user clears to have a new one built).
    static bool MayBeStoredEmpty(const ConfItemRow &row);
    // Saves the document to the temporary file, readable by its owner only.
    static bool SaveTmpConf();

signals:
    // Anything shown has changed; the window reads the state again.
    void changed();
    // The window should take the focus (an error opening).
    void focusRequested();

private:
    void buildChildren(ConfTreeNode *node);
    void fillRows(ConfTreeNode *node);
    void removeChildren(ConfTreeNode *node);
    void clearRows();
    bool pendingEdits() const;
    bool confAllowed() const;
    void storeRows(int piMode);
    void specialItem(int index);
    void endTextMode();
    void storeSchemaDef();
    void forEachNode(ConfTreeNode *node, const std::function<void(ConfTreeNode *)> &fn);
    // True when a node of the tree other than except, or an element below
    // parentTag, already has the name.
    bool nodeNameTaken(const ConfTreeNode *except, const QString &parentTag, const QString &name);

    ConfEditorHost *m_host;
    HeadlessEditorHost m_ownHost;
    ConfDeclarer m_declarer{DeclarePolicy::Editor};
    std::unique_ptr<ConfTreeNode> m_root;
    ConfTreeNode *m_selected = nullptr;
    ConfTreeNode *m_curNode = nullptr;
    std::vector<ConfItemRow> m_rows;
    int m_selectedRow = -1;
    QString m_caption;
    bool m_visible = false;
    bool m_openedOnError = false;
    bool m_cloneItem = false;
    bool m_waitOnChange = false;
    bool m_okPressed = false;
    bool m_applyPressed = false;

    bool m_valueEditor = false;
    QString m_editorText;
    QStringList m_editorValues;
    bool m_nameEditor = false;
    QString m_nameText;

    SortColumn m_sort = SortColumn::None;
    TextMode m_textMode = TextMode::None;
    QString m_textContent;
    int m_textSelStart = 0;
    int m_textSelLength = 0;
    bool m_pickerOpen = false;
    QStringList m_pickerValues;
    QString m_applyCaption = QStringLiteral("Apply");
    QString m_okCaption = QStringLiteral("OK");
    QString m_undoCaption = QStringLiteral("Undo");
    bool m_applyVisible = true;
    bool m_saveVisible = true;
    bool m_okEnabled = true;
    bool m_applyEnabled = false;
    bool m_saveEnabled = true;
    bool m_undoEnabled = false;
    bool m_applyRed = false;
    QString m_applyToolTip;
};

} // namespace qor
