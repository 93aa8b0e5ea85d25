// The configuration editor's window over its model (see the header).
#include "configeditor/view/PropertyForm.h"

#include "core/view/MessageBoxPrompt.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTextCursor>
#include <QTreeWidget>

namespace qor {

namespace {

// The window's geometry is given in twips; 15 twips make a pixel.
QRect twips(int left, int top, int width, int height)
{
    // Integer division drops the remainder: twips(2760, 120, 5535, 5415) gives left 184, top 8,
    // width 369 and height 361.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

constexpr int ValueColumn = 1;
constexpr int ParamColumn = 0;

const char *const EditorStyle = "background-color: rgb(192, 255, 192);";

} // namespace

// The editor's boxes stand in front of the editor; they ask as every box of
// the windowed program does.
class PropertyForm::WidgetPrompt : public MessageBoxPrompt
{
public:
    explicit WidgetPrompt(QWidget *window) : MessageBoxPrompt(window) {}
};

// User actions go from the widgets to the model, and the model's changed signal brings its state
// back through refresh(); the widgets hold no state of their own that counts. The two in-place
// editors are children of the list's viewport, so row rectangles can be used as their coordinates
// directly, and m_list has to be initialised before them.
PropertyForm::PropertyForm(ConfEditorModel &model, QWidget *parent)
    : QDialog(parent),
      m_model(model),
      m_tree(new QTreeWidget(this)),
      m_list(new QTreeWidget(this)),
      m_cbo(new QComboBox(m_list->viewport())),
      m_txt(new QLineEdit(m_list->viewport())),
      m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_undo(new QPushButton(QStringLiteral("Undo"), this)),
      m_apply(new QPushButton(QStringLiteral("Apply"), this)),
      m_save(new QPushButton(QStringLiteral("Save"), this)),
      m_scroll(new QScrollBar(Qt::Vertical, this)),
      m_rtf(new QPlainTextEdit(this)),
      m_picker(new QComboBox(this)),
      m_nodeMenu(new QMenu(QStringLiteral("Xml&NodeConfig"), this)),
      m_itemMenu(new QMenu(QStringLiteral("Xml&ItemConfig"), this)),
      m_prompt(std::make_unique<WidgetPrompt>(this))
{
    setObjectName(QStringLiteral("PropertyForm"));
    setWindowTitle(QStringLiteral("QOR5 Properties"));
    // 559 by 400 pixels.
    setFixedSize(8385 / 15, 6000 / 15);

    m_tree->setObjectName(QStringLiteral("tvwConf"));
    m_tree->setGeometry(twips(45, 120, 2655, 5415));
    m_tree->setHeaderHidden(true);
    // The user cannot open or close branches here; fillTree sets the expansion from each node's
    // own flag.
    m_tree->setExpandsOnDoubleClick(false);
    m_tree->setItemsExpandable(false);
    // Mouse events arrive at the viewport and key events at the tree itself, so the filter has to
    // sit on both. The list below is set up the same way.
    m_tree->viewport()->installEventFilter(this);
    m_tree->installEventFilter(this);

    m_list->setObjectName(QStringLiteral("lvwConf"));
    m_list->setGeometry(twips(2760, 120, 5535, 5415));
    m_list->setRootIsDecorated(false);
    m_list->setColumnCount(2);
    m_list->setHeaderLabels({QStringLiteral("Parameter"), QStringLiteral("Value")});
    m_list->header()->resizeSection(ParamColumn, m_list->width() / 2);
    m_list->header()->setStretchLastSection(true);
    m_list->viewport()->installEventFilter(this);
    m_list->installEventFilter(this);

    m_cbo->setObjectName(QStringLiteral("cboItem"));
    m_cbo->setEditable(true);
    // Return would otherwise add the typed text to the drop-down entries.
    m_cbo->setInsertPolicy(QComboBox::NoInsert);
    m_cbo->setStyleSheet(QString::fromLatin1(EditorStyle));
    m_cbo->hide();
    m_cbo->installEventFilter(this);
    // In an editable combo box the keys are received by its line edit, so filtering the box alone
    // would miss Return and Escape.
    m_cbo->lineEdit()->installEventFilter(this);
    // refresh() clears and refills this box. Without the guard, the clear would send an empty text
    // to the model before refresh() reads editorText() back.
    connect(m_cbo, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (!m_refreshing)
            m_model.setEditorText(text);
    });

    m_txt->setObjectName(QStringLiteral("txtItem"));
    m_txt->setStyleSheet(QString::fromLatin1(EditorStyle));
    m_txt->hide();
    m_txt->installEventFilter(this);
    // textEdited is emitted for the user's typing only, not for setText, so this needs no guard
    // against refresh().
    connect(m_txt, &QLineEdit::textEdited, this, [this](const QString &text) { m_model.setNameEditorText(text); });

    m_ok->setObjectName(QStringLiteral("cmdOK"));
    m_ok->setGeometry(twips(2760, 5640, 1320, 300));
    m_undo->setObjectName(QStringLiteral("cmdUndo"));
    m_undo->setGeometry(twips(4170, 5640, 1320, 300));
    m_apply->setObjectName(QStringLiteral("cmdApply"));
    m_apply->setGeometry(twips(5580, 5640, 1320, 300));
    m_apply->installEventFilter(this);
    m_save->setObjectName(QStringLiteral("cmdSave"));
    m_save->setGeometry(twips(6960, 5640, 1320, 300));
    // Keeps the dialog from pressing a button when Return is typed in one of its other widgets.
    for (QPushButton *button : {m_ok, m_undo, m_apply, m_save})
        button->setAutoDefault(false);
    // The model decides whether OK ends the editing; the window only follows its visible state.
    connect(m_ok, &QPushButton::clicked, this, [this] {
        m_model.Ok();
        if (!m_model.visible())
            hide();
    });
    connect(m_undo, &QPushButton::clicked, this, [this] { m_model.Undo(); });
    connect(m_apply, &QPushButton::clicked, this, [this] { m_model.Apply(); });
    connect(m_save, &QPushButton::clicked, this, [this] { m_model.Save(); });

    m_scroll->setObjectName(QStringLiteral("vscrList"));
    const QRect listRect = m_list->geometry();
    // The bar lies over the list's right edge, 10 pixels below its top and 357 high.
    m_scroll->setGeometry(listRect.right() - m_scroll->sizeHint().width(), listRect.top() + 150 / 15,
                          m_scroll->sizeHint().width(), 5360 / 15);
    // Bar values count from 1 while rows count from 0: value 1 is row 0.
    m_scroll->setMinimum(1);
    m_scroll->hide();
    connect(m_scroll, &QScrollBar::valueChanged, this, [this](int value) {
        // A value that already matches the selected row needs no action; this keeps the bar and
        // the selection from setting each other in turn.
        if (m_refreshing || value - 1 == m_model.selectedRow())
            return;
        m_model.selectRow(value - 1);
        m_list->setFocus();
    });

    m_rtf->setObjectName(QStringLiteral("rtfFile"));
    // The text pane covers the tree and the list and ends above the buttons: their top is at 376,
    // less 6, so the pane is 370 high.
    m_rtf->setGeometry(0, 0, width(), m_ok->geometry().top() - 100 / 15);
    m_rtf->hide();
    // Setting or clearing the text in refresh() emits this signal too; only the user's changes may
    // reach the model.
    connect(m_rtf, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_refreshing)
            m_model.setTextContent(m_rtf->toPlainText());
    });
    m_picker->setObjectName(QStringLiteral("cboPicker"));
    // The picker takes the place of the Save button.
    m_picker->setGeometry(m_save->geometry());
    m_picker->setStyleSheet(QString::fromLatin1(EditorStyle));
    m_picker->setToolTip(QStringLiteral("Build the InLineSchema by FktLogo"));
    m_picker->hide();
    m_picker->installEventFilter(this);
    connect(m_picker, &QComboBox::textActivated, this, [this](const QString &code) {
        if (!m_refreshing)
            m_model.PickSchemaType(code);
    });
    // pressed comes before clicked, so the model has the selection and the open editors' texts
    // before Ok() runs.
    connect(m_ok, &QPushButton::pressed, this, [this] {
        // What is selected in the text pane is the schema part to take.
        const QTextCursor cursor = m_rtf->textCursor();
        // The model takes a start and a length: a selection from 10 to 25 is passed as 10 and 15.
        m_model.setTextSelection(cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart());
        // The value typed so far counts as the editor's text.
        if (m_model.valueEditorOpen())
            m_model.setEditorText(m_cbo->currentText());
        if (m_model.nameEditorOpen())
            m_model.setNameEditorText(m_txt->text());
    });

    QAction *del = m_nodeMenu->addAction(QStringLiteral("&Delete Node"));
    del->setObjectName(QStringLiteral("mnuDelNode"));
    connect(del, &QAction::triggered, this, [this] { m_model.DeleteNode(); });
    QAction *add = m_nodeMenu->addAction(QStringLiteral("&Insert Node"));
    add->setObjectName(QStringLiteral("mnuAddNode"));
    connect(add, &QAction::triggered, this, [this] {
        QString proposal;
        // Stops when the insert failed, which runNodeCommand has already reported, or when the
        // model proposed nothing.
        if (!runNodeCommand([this, &proposal] { proposal = m_model.InsertNode(); }) || proposal.isEmpty())
            return;
        // The proposal is shown for the user to confirm or change.
        if (QTreeWidgetItem *item = treeItem(proposal)) {
            m_tree->setCurrentItem(item);
            // Items made by fillTree are not editable. Setting the flag opens the proposal for
            // editing and also marks it for the closeEditor handler below.
            item->setFlags(item->flags() | Qt::ItemIsEditable);
            m_tree->editItem(item);
        }
    });
    QAction *clone = m_nodeMenu->addAction(QStringLiteral("&Clone Node"));
    clone->setObjectName(QStringLiteral("mnuCloneNode"));
    connect(clone, &QAction::triggered, this, [this] { runNodeCommand([this] { m_model.CloneNode(); }); });
    // Qt emits closeEditor for a cancelled edit as well; the item's text is then still the
    // proposal. Items without the editable flag are not pending inserts and are passed over.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        QTreeWidgetItem *item = m_tree->currentItem();
        if (!item || !(item->flags() & Qt::ItemIsEditable))
            return;
        // The tree is rebuilt by the insert: not while its editor closes.
        const QString name = item->text(0);
        // The name is captured by value, since the item may be gone by the time the queued call
        // runs.
        QMetaObject::invokeMethod(this, [this, name] { m_model.FinishInsert(name); }, Qt::QueuedConnection);
    });

    QAction *edit = m_itemMenu->addAction(QStringLiteral("&EditItem"));
    edit->setObjectName(QStringLiteral("mnuEditItem"));
    connect(edit, &QAction::triggered, this, [this] {
        // The focus moves only when the model accepts the row for editing.
        if (m_model.EditItem(m_model.selectedRow()))
            m_cbo->setFocus();
    });
    QAction *delItem = m_itemMenu->addAction(QStringLiteral("&Delete Item"));
    delItem->setObjectName(QStringLiteral("mnuDelItem"));
    connect(delItem, &QAction::triggered, this, [this] { m_model.DeleteItem(m_model.selectedRow()); });
    QAction *ren = m_itemMenu->addAction(QStringLiteral("&Rename Item"));
    ren->setObjectName(QStringLiteral("mnuRenItem"));
    connect(ren, &QAction::triggered, this, [this] {
        // The row is read when the command runs; listPress has selected the row under the pointer
        // before it opened the menu.
        m_model.RenameItem(m_model.selectedRow());
        if (m_model.nameEditorOpen())
            m_txt->setFocus();
    });
    QAction *cloneItem = m_itemMenu->addAction(QStringLiteral("&Clone && Rename Item"));
    cloneItem->setObjectName(QStringLiteral("mnuCloneItem"));
    connect(cloneItem, &QAction::triggered, this, [this] {
        m_model.CloneItem(m_model.selectedRow());
        if (m_model.nameEditorOpen())
            m_txt->setFocus();
    });
    m_itemMenu->addSeparator()->setObjectName(QStringLiteral("Bar1"));
    QAction *sortParam = m_itemMenu->addAction(QStringLiteral("Sort by &Parameter"));
    sortParam->setObjectName(QStringLiteral("mnuItemSortParam"));
    sortParam->setCheckable(true);
    connect(sortParam, &QAction::triggered, this, [this] { m_model.ColumnClick(ConfEditorModel::SortColumn::Param); });
    QAction *sortValue = m_itemMenu->addAction(QStringLiteral("Sort by &Value"));
    sortValue->setObjectName(QStringLiteral("mnuItemSortValue"));
    sortValue->setCheckable(true);
    connect(sortValue, &QAction::triggered, this, [this] { m_model.ColumnClick(ConfEditorModel::SortColumn::Value); });
    m_itemMenu->addSeparator()->setObjectName(QStringLiteral("Bar2"));
    QAction *simAttrs = m_itemMenu->addAction(QStringLiteral("Add default &SimAttrs"));
    simAttrs->setObjectName(QStringLiteral("mnuItemCreateSimAttrs"));
    connect(simAttrs, &QAction::triggered, this, [this] { m_model.CreateSimAttrs(); });
    m_list->header()->setSectionsClickable(true);
    // A click on the header asks the model to sort; the list widget does not sort its rows itself.
    connect(m_list->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        m_model.ColumnClick(section == ParamColumn ? ConfEditorModel::SortColumn::Param
                                                   : ConfEditorModel::SortColumn::Value);
    });

    // Connected before the first refresh() below, which fills the window from the model's present
    // state.
    connect(&m_model, &ConfEditorModel::changed, this, &PropertyForm::refresh);
    connect(&m_model, &ConfEditorModel::focusRequested, this, [this] { activateWindow(); });
    refresh();
}

PropertyForm::~PropertyForm()
{
    // In the base destructors the overridden hideEvent is no longer reached, so a window destroyed
    // while on show gives the prompt back here. Otherwise the installed prompt would point to the
    // destroyed m_prompt. The visibility is tested too because the previous prompt may itself be
    // null.
    if (m_previousPrompt || isVisible())
        UserPrompt::install(m_previousPrompt);
}

// Returns whether the command ran through, so that a caller can leave out the steps that build on
// its result.
bool PropertyForm::runNodeCommand(const std::function<void()> &command)
{
    // A menu command's failure (a node numbered at the top of 32 bits has no
    // next number) is shown in the editor's box; the editor goes on.
    try {
        command();
        return true;
    } catch (const RaisedError &e) {
        m_model.report(QStringLiteral("Error ") + QString::number(e.number()) + QStringLiteral(" (")
                       + GetErrName(e.number()) + QStringLiteral("): ") + e.description());
        // The command may have stopped partway, so the window is brought back in line with the
        // model.
        refresh();
        return false;
    }
}

// Searches the map from items to nodes by the node's key; null when no item on show has it.
QTreeWidgetItem *PropertyForm::treeItem(const QString &key) const
{
    for (auto it = m_nodes.begin(); it != m_nodes.end(); ++it)
        if (it.value()->key == key)
            return it.key();
    return nullptr;
}

// Adds the node and, by recursion, its whole subtree, and makes the model's selected node the
// tree's current item.
void PropertyForm::fillTree(QTreeWidgetItem *item, const ConfTreeNode *node)
{
    item->setText(0, node->text);
    item->setData(0, Qt::UserRole, node->key);
    item->setToolTip(0, ConfEditorModel::NodeToolTip(node));
    // The map holds bare pointers into the model's tree; they serve until the next refresh() fills
    // it anew. The const is dropped because NodeClick is later called with the node.
    m_nodes.insert(item, const_cast<ConfTreeNode *>(node));
    for (const auto &child : node->children)
        fillTree(new QTreeWidgetItem(item), child.get());
    item->setExpanded(node->expanded);
    if (node == m_model.selectedNode())
        m_tree->setCurrentItem(item);
}

// Rebuilds the whole window from the model. m_refreshing stays set until the last line, so that
// the signals set off by filling the widgets are not taken for user input and written back to the
// model.
void PropertyForm::refresh()
{
    m_refreshing = true;
    setWindowTitle(m_model.caption());
    m_tree->clear();
    // The items used as keys were deleted by the clear above, so the map has to be emptied along
    // with the tree.
    m_nodes.clear();
    if (const ConfTreeNode *root = m_model.root()) {
        auto *item = new QTreeWidgetItem(m_tree);
        fillTree(item, root);
    }
    m_list->clear();
    m_list->headerItem()->setText(ValueColumn, m_model.valueHeader());
    // The sort column's header carries the down mark.
    const ConfEditorModel::SortColumn sort = m_model.sortColumn();
    m_list->header()->setSortIndicatorShown(sort != ConfEditorModel::SortColumn::None);
    // This sets only the mark. Sorting is not switched on in the widget, so the rows stay in the
    // order the model gives.
    m_list->header()->setSortIndicator(sort == ConfEditorModel::SortColumn::Value ? ValueColumn : ParamColumn,
                                       Qt::AscendingOrder);
    const auto &rows = m_model.rows();
    // Item i stands for model row i; listPress relies on this when it turns an item's position
    // into a row index.
    for (size_t i = 0; i < rows.size(); ++i) {
        const ConfItemRow &row = rows[i];
        auto *item = new QTreeWidgetItem(m_list);
        item->setText(ParamColumn, row.name);
        item->setText(ValueColumn, ConfEditorModel::shownValue(row));
        item->setToolTip(ParamColumn, row.toolTip);
        item->setToolTip(ValueColumn, row.toolTip);
        item->setData(ParamColumn, Qt::UserRole, row.key);
        item->setData(ValueColumn, Qt::UserRole, row.image);
        // Presses are handled in listPress and not by the widget's own selection, so a dimmed row
        // still reaches the model.
        item->setDisabled(row.ghosted); // drawn dimmed while changed
        if (int(i) == m_model.selectedRow())
            m_list->setCurrentItem(item);
    }
    m_scroll->setVisible(m_model.scrollBarVisible());
    // Three rows give values 1 to 3; an empty list still gives 1, so the maximum never falls below
    // the minimum.
    m_scroll->setMaximum(qMax(1, int(rows.size())));
    // With no row selected the bar keeps its position, as -1 has no value on it.
    if (m_model.selectedRow() >= 0)
        m_scroll->setValue(m_model.selectedRow() + 1);
    m_ok->setEnabled(m_model.okEnabled());
    m_apply->setEnabled(m_model.applyEnabled());
    m_save->setEnabled(m_model.saveEnabled());
    m_undo->setEnabled(m_model.undoEnabled());
    m_apply->setToolTip(m_model.applyToolTip());
    m_ok->setText(m_model.okCaption());
    m_apply->setText(m_model.applyCaption());
    m_undo->setText(m_model.undoCaption());
    m_apply->setVisible(m_model.applyVisible());
    m_save->setVisible(m_model.saveVisible());
    const bool textMode = m_model.textMode() != ConfEditorModel::TextMode::None;
    // Text that is already the same is left alone, because setting it again would lose the cursor
    // and selection while the user types.
    if (textMode && m_rtf->toPlainText() != m_model.textContent()) {
        m_rtf->setPlainText(m_model.textContent());
        QTextCursor cursor = m_rtf->textCursor();
        // The first call places the anchor and the second moves only the cursor: start 10 with
        // length 5 selects 10 to 15.
        cursor.setPosition(m_model.textSelStart());
        cursor.setPosition(m_model.textSelStart() + m_model.textSelLength(), QTextCursor::KeepAnchor);
        m_rtf->setTextCursor(cursor);
    }
    m_picker->setVisible(m_model.pickerOpen());
    if (m_model.pickerOpen()) {
        // The extra entry is the prompt, which stands first: four values make five entries.
        if (m_picker->count() != m_model.pickerValues().size() + 1) {
            m_picker->clear();
            m_picker->addItem(ConfEditorModel::PickerPrompt);
            m_picker->addItems(m_model.pickerValues());
        }
        m_picker->setCurrentText(m_model.editorText());
        // It shares its place with the Save button, so it has to be lifted to the front.
        m_picker->raise();
    }
    // Focus is taken when the pane comes on show; while it stays visible, a refresh leaves the
    // focus where it is.
    if (textMode && !m_rtf->isVisible()) {
        m_rtf->show();
        m_rtf->raise();
        m_rtf->setFocus();
    } else if (!textMode) {
        // The guard is still set here, so emptying the pane does not empty the model's text.
        m_rtf->clear();
        m_rtf->hide();
    }
    m_apply->setStyleSheet(m_model.applyRed() ? QStringLiteral("background-color: rgb(255, 0, 0);") : QString());

    m_cbo->setVisible(m_model.valueEditorOpen());
    if (m_model.valueEditorOpen()) {
        m_cbo->clear();
        m_cbo->addItems(m_model.editorValues());
        // The text is set last, since filling an empty combo box can make its first entry the
        // current one and overwrite the edit text.
        m_cbo->setEditText(m_model.editorText());
        m_cbo->setToolTip(QStringLiteral("Select a new value"));
    }
    m_txt->setVisible(m_model.nameEditorOpen());
    if (m_model.nameEditorOpen()) {
        m_txt->setText(m_model.nameEditorText());
        // With the whole name selected, typing replaces it.
        m_txt->selectAll();
    }
    // Comes last because it needs the current row and the scroll bar's visibility as set above.
    placeEditors();
    m_refreshing = false;
}

// Puts both editors over the current row, the name editor over the first column and the value
// editor over the second. Without a current row they stay where they were.
void PropertyForm::placeEditors()
{
    QTreeWidgetItem *item = m_list->currentItem();
    if (!item)
        return;
    const QRect rect = m_list->visualItemRect(item);
    const int paramWidth = m_list->header()->sectionSize(ParamColumn);
    // Leaves 33 pixels free when the bar shows and 17 when it does not: a value column of 180
    // gives an editor of 147 or 163.
    const int narrower = (m_scroll->isVisible() ? 500 : 260) / 15;
    // A row lower than the editor's preferred height is overlapped at the bottom, so the text is
    // not cut off.
    m_cbo->setGeometry(paramWidth, rect.top(), m_list->header()->sectionSize(ValueColumn) - narrower,
                       qMax(rect.height(), m_cbo->sizeHint().height()));
    m_txt->setGeometry(0, rect.top(), paramWidth, qMax(rect.height(), m_txt->sizeHint().height()));
}

void PropertyForm::popNodeMenu(const QPoint &globalPos)
{
    const ConfEditorModel::NodeMenu state = m_model.NodeMenuState(m_model.selectedNode());
    const QList<QAction *> actions = m_nodeMenu->actions();
    // The actions are taken by position, so these indexes depend on the order in which the
    // constructor adds them: delete, insert, clone.
    actions.at(0)->setEnabled(state.deleteNode);
    actions.at(1)->setEnabled(state.insertNode);
    actions.at(2)->setEnabled(state.cloneNode);
    m_nodeMenu->popup(globalPos);
}

void PropertyForm::popItemMenu(const QPoint &globalPos, int row)
{
    const ConfEditorModel::ItemMenu state = m_model.ItemMenuState(row);
    // Finds the entries by the object names set in the constructor. The result is used without a
    // test, so a name changed there has to be changed here too.
    auto action = [this](const char *name) { return m_itemMenu->findChild<QAction *>(QLatin1String(name)); };
    action("mnuEditItem")->setEnabled(state.edit);
    action("mnuDelItem")->setEnabled(state.del);
    action("mnuRenItem")->setEnabled(state.rename);
    action("mnuCloneItem")->setEnabled(state.clone);
    action("mnuItemSortParam")->setChecked(state.sortParamChecked);
    action("mnuItemSortValue")->setChecked(state.sortValueChecked);
    // The separator is hidden together with the one entry that follows it.
    action("Bar2")->setVisible(state.simAttrs);
    action("mnuItemCreateSimAttrs")->setVisible(state.simAttrs);
    m_itemMenu->popup(globalPos);
}

void PropertyForm::treePress(QMouseEvent *event)
{
    QTreeWidgetItem *item = m_tree->itemAt(event->position().toPoint());
    // A press beside the items gives a null item, which the map answers with a null node.
    ConfTreeNode *node = m_nodes.value(item);
    if (!node)
        return;
    // The model gets 2 for the right button and 1 for the others.
    const int button = event->button() == Qt::RightButton ? 2 : 1;
    m_model.NodeClick(node, button);
    // popNodeMenu asks the model for its selected node instead of using node, which the click may
    // have made stale.
    if (button == 2)
        popNodeMenu(event->globalPosition().toPoint());
}

void PropertyForm::listPress(QMouseEvent *event)
{
    // A press in the list takes what an open editor holds.
    if (m_model.nameEditorOpen()) {
        // Both editors are settled before the pressed item is looked up, because taking over their
        // contents can rebuild the list and delete its items.
        m_model.setNameEditorText(m_txt->text());
        m_model.ApplyItemName();
    }
    if (m_model.valueEditorOpen()) {
        m_model.setEditorText(m_cbo->currentText());
        m_model.CommitValue();
    }
    const QPoint pos = event->position().toPoint();
    // Only the height of the press decides the row: the lookup is made in the middle of the first
    // column, so with a width of 184 it uses x = 92 wherever the press was.
    QTreeWidgetItem *item = m_list->itemAt(QPoint(m_list->header()->sectionSize(ParamColumn) / 2, pos.y()));
    const int index = item ? m_list->indexOfTopLevelItem(item) : -1;
    if (event->button() == Qt::RightButton) {
        if (index >= 0)
            m_model.selectRow(index);
        // A right press below the last row opens the menu for the row already selected.
        popItemMenu(event->globalPosition().toPoint(), index >= 0 ? index : m_model.selectedRow());
        return;
    }
    if (event->button() != Qt::LeftButton || index < 0)
        return;
    // With a first column of 184 pixels, x = 184 still counts as the name and x = 185 as the
    // value.
    if (pos.x() > m_list->header()->sectionSize(ParamColumn)) {
        m_model.selectRow(index);
        if (m_model.EditItem(index))
            m_cbo->setFocus();
        return;
    }
    // A click on the name of the selected row renames it where allowed.
    const bool wasSelected = index == m_model.selectedRow();
    // The comparison above has to come before this call; afterwards the pressed row would match in
    // each case and a first click would already rename.
    m_model.selectRow(index);
    if (wasSelected && m_model.ItemMenuState(index).rename) {
        m_model.RenameItem(index);
        if (m_model.nameEditorOpen())
            m_txt->setFocus();
    }
}

// Returns true for the keys it uses up. Escape must not travel on, or the dialog would take it as
// its own cancel; other keys go to the box as usual.
bool PropertyForm::valueEditorKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // The text is handed over once more before the commit, so the model has what the box
        // shows.
        m_model.setEditorText(m_cbo->currentText());
        m_model.CommitValue();
        m_list->setFocus();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        m_model.CancelValue();
        m_list->setFocus();
        return true;
    }
    return false;
}

bool PropertyForm::nameEditorKey(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        m_model.setNameEditorText(m_txt->text());
        // When the name is not taken and the editor stays open, the focus returns to it so the
        // user can correct the name.
        if (m_model.ApplyItemName())
            m_list->setFocus();
        else if (m_model.nameEditorOpen())
            m_txt->setFocus();
        return true;
    }
    if (event->key() == Qt::Key_Escape) {
        // Escape gives the name up in the model and, being consumed, does not reach the dialog.
        m_model.CancelName();
        m_list->setFocus();
        return true;
    }
    return false;
}

// Gathers the mouse and key input of the watched widgets and passes it to the model. True keeps
// the event from the widget; what is not handled here goes to QDialog.
bool PropertyForm::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (watched == m_tree->viewport()) {
            treePress(mouse);
            // The tree does not process the press itself; its current item follows the model's
            // selected node in refresh().
            return true;
        }
        if (watched == m_list->viewport()) {
            listPress(mouse);
            return true;
        }
        // The right button on Apply is a command of its own; the left one goes through to the
        // ordinary click.
        if (watched == m_apply && mouse->button() == Qt::RightButton) {
            m_model.ApplyRightClick();
            return true;
        }
    }
    // Qt sends the second press of a double click as this type. It is swallowed, so neither view
    // acts on it by itself.
    if (type == QEvent::MouseButtonDblClick && (watched == m_tree->viewport() || watched == m_list->viewport()))
        return true;
    if (type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The box and its line edit share one handler, as either can be the receiver of the key.
        if (watched == m_cbo || watched == m_cbo->lineEdit())
            return valueEditorKey(key);
        if (watched == m_txt)
            return nameEditorKey(key);
        if (watched == m_picker && key->key() == Qt::Key_Escape) {
            m_model.PickerEscape();
            return true;
        }
        if (watched == m_tree && !m_tree->isPersistentEditorOpen(m_tree->currentItem())) {
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                m_model.TreeKey(13);
            else if (key->key() == Qt::Key_Down)
                m_model.TreeKey(40);
            // The model is told first, and the tree then still handles the key in its own way.
            return false;
        }
        if (watched == m_list) {
            const int row = m_model.selectedRow();
            if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && row >= 0) {
                if (m_model.EditItem(row))
                    m_cbo->setFocus();
                return true;
            }
            if (key->key() == Qt::Key_Delete && row >= 0) {
                // The key is used up even where the row may not be deleted.
                if (m_model.ItemMenuState(row).del)
                    m_model.DeleteItem(row);
                return true;
            }
            if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && row >= 0) {
                // The row is held within the list: with five rows, Up on row 0 stays at 0 and Down
                // on row 4 stays at 4. The widget does not see the key, so it does not move its
                // current item a second time.
                m_model.selectRow(key->key() == Qt::Key_Up ? qMax(0, row - 1)
                                                           : qMin(int(m_model.rows().size()) - 1, row + 1));
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Called on showing and on activation. Beside a normal main window it places the editor once and
// clears the flag; otherwise it centres it and leaves the flag set, so that the next activation
// tries again.
void PropertyForm::placeWindow()
{
    if (!m_placeOnActivate)
        return;
    QWidget *main = m_mainWindow ? m_mainWindow : parentWidget();
    if (main)
        main = main->window();
    const bool normal = main && main->isVisible()
                        && !(main->windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
    if (normal) {
        // The offset is 40 pixels right and 53 down: a main window at (100, 100) puts the editor
        // at (140, 153).
        const QRect offset = twips(600, 800, 0, 0);
        move(main->frameGeometry().topLeft() + offset.topLeft());
        m_placeOnActivate = false;
        return;
    }
    // Without a main window the editor's own screen is used, then the primary one; with no screen
    // at all the window is not moved.
    QScreen *screen = main ? main->screen() : this->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void PropertyForm::changeEvent(QEvent *event)
{
    // Qt sends this event for losing the activation too, hence the second test.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        placeWindow();
    QDialog::changeEvent(event);
}

void PropertyForm::showEvent(QShowEvent *event)
{
    placeWindow();
    // Keeps the prompt that was installed before, for hideEvent to give back; the two events have
    // to stay paired.
    m_previousPrompt = UserPrompt::install(m_prompt.get());
    m_model.setVisible(true);
    QDialog::showEvent(event);
}

void PropertyForm::hideEvent(QHideEvent *event)
{
    UserPrompt::install(m_previousPrompt);
    // Cleared so that the destructor does not give the prompt back a second time.
    m_previousPrompt = nullptr;
    m_model.setVisible(false);
    // Shown again, it is placed beside the main window again.
    if (!event->spontaneous())
        m_placeOnActivate = true;
    // A hide that comes from the window system, such as minimizing, is spontaneous and leaves the
    // placement flag as it is, so the window keeps the position the user gave it.
    QDialog::hideEvent(event);
}

void PropertyForm::closeEvent(QCloseEvent *event)
{
    // The close box hides the window (not while a caller waits for the
    // user); it stays loaded with its tree.
    event->ignore();
    // The model decides in QueryUnload whether the window may go. The event has been ignored, so
    // Qt does not close it, and hide() runs only if the model is no longer visible afterwards.
    m_model.QueryUnload(0);
    if (!m_model.visible())
        hide();
}

} // namespace qor
