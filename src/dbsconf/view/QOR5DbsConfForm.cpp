// The window of the database configuration editor.
#include "dbsconf/view/QOR5DbsConfForm.h"

#include "core/view/ModalDialog.h"
#include "dbsconf/view/IctsConfForm.h"
#include "dbsconf/view/IrmsConfForm.h"
#include "dbsconf/view/DbsCellPickers.h"
#include "dbsconf/view/DbsGridCellDelegate.h"
#include "dbsconf/DbsSelectorColumns.h"

#include <QApplication>
#include <algorithm>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QStyle>
#include <QResizeEvent>
#include <QScreen>
#include <QTableView>
#include <QTreeWidget>
#include <utility>

namespace qor {

namespace {
// Binds a tree of configuration nodes and a table grid to one model and keeps the two in step with
// it. User actions go to the model by node key, row or command; its changed signal then rebuilds
// the tree, sets up the columns, refreshes the grid and fits the widths, in that order. While the
// tree is rebuilt, m_rebuilding silences the tree's handlers so that the window's own changes do
// not return as user input. Calls that reopen a view from within a cell edit are queued until the
// editor is gone. Layout is computed in twips and turned into pixels only when applied.
constexpr int KeyRole = Qt::UserRole + 1;
}

QOR5DbsConfForm::QOR5DbsConfForm(DbsConfModel &model, QWidget *parent) : QWidget(parent, Qt::Window), m_model(model)
{
    setObjectName(QStringLiteral("QOR5DbsConfForm"));
    // No layout manager: a resize places the controls as the editor's rules
    // say (placeControls), the automatic layout sizes them to their texts.
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("tvwConf"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("dbsGrid"));
    // The model is set before the connections below, because setModel gives the view a new
    // selection model and a connection to the old one would be lost.
    m_grid->setModel(&m_model.grid());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Before anything connects to the grid's delegate.
    m_cells = new DbsGridCellDelegate(m_setup, *m_grid);
    m_grid->setItemDelegate(m_cells);
    m_grid->installEventFilter(this);
    m_showMin = new QCheckBox(QStringLiteral("ShowAll"), this);
    m_showMin->setObjectName(QStringLiteral("chbShowMin"));
    m_showMin->setToolTip(QStringLiteral("Show only necessary Colums"));
    m_showMin->adjustSize();
    // In twips, like the rest of the layout input: 500 is about 33 pixels at 96 dpi. It serves as
    // the tree's width until FitLayout works out a real one.
    m_treeWidth = 500;
    resize(1000, 600);
    // The window's first place, until it opens beside the editor.
    move(toPixels(DbsFormLayout::EditorOffset), pos().y());

    m_nodeMenu = new QMenu(QStringLiteral("NodeMenu"), this);
    QAction *check = m_nodeMenu->addAction(QStringLiteral("Check Qor table structure"));
    check->setObjectName(QStringLiteral("mnuChkTables"));
    connect(check, &QAction::triggered, this, [this] {
        const QString path = ModalDialog::OpenFileName(this, QStringLiteral("Open the \"QorAllScripts.sql\"-File"),
                                                       QDir::current().filePath(QStringLiteral("QorAllScripts.sql")),
                                                       QStringLiteral("QOR5 TableDefinition file (*.sql)"));
        m_model.CheckTables(path);
    });

    QAction *del = m_nodeMenu->addAction(QStringLiteral("Delete Node"));
    del->setObjectName(QStringLiteral("mnuDelNode"));
    // The table and interface are read after the delete, so the view opened is the one the model
    // then points to. Nothing is reopened when the delete did not take place.
    connect(del, &QAction::triggered, this, [this] {
        if (m_model.DeleteNode())
            m_model.OpenTableView(m_model.table(), m_model.icfgId());
    });

    QAction *clone = m_nodeMenu->addAction(QStringLiteral("Clone Node"));
    clone->setObjectName(QStringLiteral("mnuCloneNode"));
    connect(clone, &QAction::triggered, this, &QOR5DbsConfForm::startClone);
    // Fires for any change to an item, so it is narrowed to the clone being named. A filled
    // m_cloneSource is also the sign that the name was committed, which the closeEditor handler
    // below relies on.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *changed) {
        if (m_rebuilding || !m_cloneItem || changed != m_cloneItem)
            return;
        // The label's editor is still open here: the tree is rebuilt once
        // the view has closed it (below), or the view would be handed back
        // an editor whose item is gone.
        m_cloneSource = changed->data(0, KeyRole).toString();
        m_cloneLabel = changed->text(0);
    });
    // Connected after the view's own handler, so the editor is closed here.
    connect(m_tree->itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this] {
        if (!m_cloneItem)
            return;
        // Cleared before the tree is rebuilt, as clear() deletes the item it points to. The source
        // and label are taken out at the same time, so the next clone starts with nothing left
        // from this one.
        m_cloneItem = nullptr;
        const QString source = std::exchange(m_cloneSource, QString());
        const QString label = std::exchange(m_cloneLabel, QString());
        if (source.isEmpty())
            rebuildTree(); // cancelled: the clone goes again
        else
            finishClone(source, label);
    });

    m_configureMenu = m_nodeMenu->addMenu(QStringLiteral("Configure Node"));
    m_configureMenu->setObjectName(QStringLiteral("mnuConfNode"));
    // An empty table with several default sets offers them at once.
    connect(&m_model, &DbsConfModel::defaultSetsOffered, this,
            [this](const QString &table, const QStringList &captions) {
                fillConfigureMenu(table, captions);
                if (isVisible())
                    m_configureMenu->popup(QCursor::pos());
            });
    // A view opened or read again: the layout follows its texts.
    connect(&m_model, &DbsConfModel::changed, this, [this] {
        rebuildTree();
        setUpColumns();
        refreshGrid();
        FitLayout();
    });
    connect(&m_model.grid(), &QAbstractItemModel::modelReset, this, &QOR5DbsConfForm::refreshGrid);
    // The key is read before NodeClick, which may lead to a rebuild that deletes the item. The
    // widths are fitted afterwards because they depend on the node now selected.
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (m_rebuilding || !item)
            return;
        m_model.NodeClick(item->data(0, KeyRole).toString());
        FitLayout();
    });
    // addItems expands nodes itself, which raises this signal too; without the m_rebuilding test a
    // rebuild would be reported to the model as the user opening nodes.
    connect(m_tree, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem *item) {
        if (!m_rebuilding && item)
            m_model.Expand(item->data(0, KeyRole).toString());
    });
    connect(m_tree, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem *item) {
        if (!m_rebuilding && item)
            m_model.Collapse(item->data(0, KeyRole).toString());
    });
    connect(m_tree, &QWidget::customContextMenuRequested, this, &QOR5DbsConfForm::showNodeMenu);
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int section) { m_model.SortByColumnHeader(section); });
    // Carries the view's row to the model. The other direction is in refreshGrid, which blocks the
    // selection model's signals so that the two do not answer each other.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_model.grid().setCurrentRow(current.row());
            });
    connect(m_showMin, &QCheckBox::toggled, this, [this](bool on) {
        m_model.setShowMin(on);
        FitLayout();
    });
    // Enter in a cell's editor writes the cell; the view is then read again,
    // once the editor is gone.
    connect(m_grid->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *, QAbstractItemDelegate::EndEditHint hint) {
                if (hint == QAbstractItemDelegate::SubmitModelCache)
                    QMetaObject::invokeMethod(this, [this] { m_model.RefreshKeepRow(); }, Qt::QueuedConnection);
            });
    // Lets a row command add a row by the same path the keyboard handler uses.
    m_rowCommands.setNextIdcoRow([this] { m_keys.AddNextIdcoRow(); });
    // A view reopened inside a cell's write would take the cell's editor
    // away while the grid still commits it.
    m_model.setViewScheduler([this](std::function<void()> reopen) {
        QMetaObject::invokeMethod(this, std::move(reopen), Qt::QueuedConnection);
    });
    buildGridMenu();
    m_pickers = new DbsCellPickers(m_model, *m_grid);
    // The widget context limits F4 to the grid's own focus, so the key is not caught while a
    // cell's editor has it.
    auto *pick = new QShortcut(QKeySequence(Qt::Key_F4), m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(pick, &QShortcut::activated, this, [this] { m_pickers->open(m_grid->currentIndex().column()); });
    connect(m_cells, &DbsGridCellDelegate::buttonClicked, this, [this](int column) { m_pickers->open(column); });
    setUpColumns();
    rebuildTree();
}

// Builds the grid's context menu once, with empty captions. prepareGridMenu fills in texts and
// states before each popup and finds the actions by the object names given here, so both places
// must use the same names.
void QOR5DbsConfForm::buildGridMenu()
{
    m_gridMenu = new QMenu(QStringLiteral("GridMenu"), this);
    m_gridMenu->setObjectName(QStringLiteral("mnuGrid"));
    const auto add = [this](const char *name, bool (DbsRowCommands::*command)()) {
        QAction *action = m_gridMenu->addAction(QString());
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, [this, command] { (m_rowCommands.*command)(); });
    };
    add("mnuAddRec", &DbsRowCommands::Duplicate);
    add("mnuDelRec", &DbsRowCommands::Delete);
    add("mnuModRec", &DbsRowCommands::Modify);
    m_gridMenu->addSeparator()->setObjectName(QStringLiteral("mnuBar1"));
    add("mnuNewRec", &DbsRowCommands::NewRows);
    add("mnuImpRec", &DbsRowCommands::Export);
    // The dialog is a local object and is gone once Exec returns, so no pointer to it may be kept.
    m_rowCommands.setIctsShow([this](IctsRangeDialog &d) {
        IctsConfForm form(d, this);
        ModalDialog::Exec(form);
    });
    m_rowCommands.setIrmsShow([this](IrmsRangeDialog &d) {
        IrmsConfForm form(d, this);
        // Sized before it is placed, because its height decides where its top edge goes.
        form.adjustSize();
        // Its bottom on the grid's bottom, its left edge under the grid's.
        const QRect grid(toTwips(m_grid->x()), toTwips(m_grid->y()), toTwips(m_grid->width()),
                         toTwips(m_grid->height()));
        const QPoint origin = mapToGlobal(QPoint(0, 0));
        const QPoint at = DbsFormLayout::RangeDialogPos(QPoint(toTwips(origin.x()), toTwips(origin.y())), grid,
                                                        toTwips(form.height()));
        form.move(toPixels(at.x()), toPixels(at.y()));
        ModalDialog::Exec(form);
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, hence the mapping through the
    // viewport and not the grid, whose headers would shift the menu.
    connect(m_grid, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        prepareGridMenu();
        m_gridMenu->popup(m_grid->viewport()->mapToGlobal(pos));
    });
}

void QOR5DbsConfForm::prepareGridMenu()
{
    // Rows selected with the mouse become the range of the commands.
    QList<int> rows;
    for (const QModelIndex &index : m_grid->selectionModel()->selectedRows())
        rows.append(index.row());
    // A single selected row leaves the model's range alone, so a range built with the keyboard is
    // not lost. Cells are selected singly in this grid, so selectedRows counts just the rows
    // selected across their full width.
    if (rows.size() > 1) {
        m_model.clearSelection();
        for (int row : rows)
            m_model.selectRow(row);
    }
    // Asked after the range has been handed over, so that captions and states can follow it.
    const DbsGridMenu &m = m_rowCommands.ShowGridMenu();
    // The result is used without a null test, so each name below must exist in buildGridMenu.
    const auto action = [this](const char *name) { return m_gridMenu->findChild<QAction *>(QLatin1String(name)); };
    action("mnuAddRec")->setText(m.addCaption);
    action("mnuAddRec")->setEnabled(m.addEnabled);
    action("mnuDelRec")->setText(m.delCaption);
    action("mnuDelRec")->setEnabled(m.delEnabled);
    action("mnuModRec")->setText(m.modCaption);
    action("mnuModRec")->setVisible(m.modVisible);
    action("mnuModRec")->setEnabled(m.modEnabled);
    action("mnuBar1")->setVisible(m.barVisible);
    action("mnuNewRec")->setText(m.newCaption);
    action("mnuNewRec")->setVisible(m.newVisible);
    action("mnuImpRec")->setText(m.impCaption);
    action("mnuImpRec")->setVisible(m.impVisible);
}

QOR5DbsConfForm::~QOR5DbsConfForm() = default;

// Places the window first, then loads, and shows it only if the model could be set up. On false
// this call leaves it unshown, and the caller has to deal with the failure. The fit comes after
// show().
bool QOR5DbsConfForm::Init(const QString &connectionPath, const QString &itemText)
{
    SetFormPos();
    if (!m_model.Init(connectionPath, itemText))
        return false;
    show();
    raise();
    FitLayout();
    return true;
}

// Places the window beside the editor; with no editor set it keeps the place it has.
void QOR5DbsConfForm::SetFormPos()
{
    if (!m_editor)
        return;
    const QPoint editor = m_editor->pos();
    const QPoint at = DbsFormLayout::FormPos(QPoint(toTwips(editor.x()), toTwips(editor.y())));
    move(toPixels(at.x()), toPixels(at.y()));
}

// A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and 100 pixels are 1500; at 120 dpi the
// same 100 pixels are 1200.
int QOR5DbsConfForm::toTwips(int pixels) const
{
    return qRound(pixels * 1440.0 / logicalDpiX());
}

// Rounds to whole pixels, so the way there and back can lose a little: 500 twips at 96 dpi become
// 33 pixels, which are 495 twips. Keep values in twips while calculating.
int QOR5DbsConfForm::toPixels(int twips) const
{
    return qRound(twips * logicalDpiX() / 1440.0);
}

// The check box's height with 10 twips above and below. At 96 dpi 10 twips round to 1 pixel, so a
// box 17 pixels high gives 19.
int QOR5DbsConfForm::captionHeight() const
{
    return m_showMin->sizeHint().height() + 2 * toPixels(10);
}

// Lays out tree, grid and check box for the window's present size and the last fitted tree width.
// It measures no texts, which keeps it cheap enough to run on each resize; when Resize returns no
// placement the controls stay where they are.
void QOR5DbsConfForm::placeControls()
{
    const QRect inner = contentsRect();
    const std::optional<DbsFormLayout::Placement> p = DbsFormLayout::Resize(
        QRect(toTwips(inner.x()), toTwips(inner.y()), toTwips(inner.width()), toTwips(inner.height())), m_treeWidth,
        isMinimized());
    if (!p)
        return;
    const auto pixels = [this](const QRect &r) {
        return QRect(toPixels(r.x()), toPixels(r.y()), toPixels(r.width()), toPixels(r.height()));
    };
    m_tree->setGeometry(pixels(p->tree));
    // The top of the grid's place is its caption, where "ShowAll" sits.
    m_grid->setGeometry(pixels(p->grid).adjusted(0, captionHeight(), 0, 0));
    m_showMin->move(toPixels(p->checkBox.x()), toPixels(p->checkBox.y()));
}

void QOR5DbsConfForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeControls();
}

// Measures the tree's labels and the grid's visible columns, lets DbsFormLayout work out the
// widths, and applies them. Everything handed over is in twips. A minimized window is left alone,
// and so are the widths when no fit comes back.
void QOR5DbsConfForm::FitLayout()
{
    if (isMinimized())
        return;
    DbsFormLayout::FitInput in;
    const QFontMetrics treeFont(m_tree->font());
    // The depth counts the ancestors, so a top-level node has 0 and its child 1.
    const auto node = [&](QTreeWidgetItem *it) {
        int depth = 0;
        for (QTreeWidgetItem *up = it->parent(); up; up = up->parent())
            ++depth;
        return DbsFormLayout::Node{toTwips(treeFont.horizontalAdvance(it->text(0))), depth};
    };
    // Collects a node and the siblings below it, not those above: for the third of five siblings
    // it adds three nodes. Top-level items have no parent item, so the tree itself is asked for
    // them.
    const auto fromOn = [&](QTreeWidgetItem *it, QList<DbsFormLayout::Node> &out) {
        QTreeWidgetItem *parent = it->parent();
        const int count = parent ? parent->childCount() : m_tree->topLevelItemCount();
        const int at = parent ? parent->indexOfChild(it) : m_tree->indexOfTopLevelItem(it);
        for (int i = at; i < count; ++i)
            out.append(node(parent ? parent->child(i) : m_tree->topLevelItem(i)));
    };
    // With no current item the three node lists stay empty; a top-level item leaves just the
    // parent list empty.
    if (QTreeWidgetItem *selected = m_tree->currentItem()) {
        fromOn(selected, in.selected);
        for (int i = 0; i < selected->childCount(); ++i)
            in.children.append(node(selected->child(i)));
        if (selected->parent())
            fromOn(selected->parent(), in.parent);
    }
    in.indentation = toTwips(m_tree->indentation());
    in.innerOrigin = QPoint(toTwips(contentsRect().x()), toTwips(contentsRect().y()));
    in.gridTop = toTwips(contentsRect().y());
    DbsGridModel &grid = m_model.grid();
    in.hasResult = grid.hasResult();
    in.firstColumnLeft = toTwips(m_grid->verticalHeader()->width());
    const QFontMetrics cellFont(m_grid->font());
    const QFontMetrics headerFont(m_grid->horizontalHeader()->font());
    // Remembers which grid column each measured width belongs to, since hidden columns are left
    // out. With column 1 of four hidden it holds 0, 2, 3, so the second width returned goes to
    // column 2.
    QList<int> shown;
    for (int c = 0; c < grid.columnCount(); ++c) {
        if (m_grid->isColumnHidden(c))
            continue;
        shown.append(c);
        // Just the current row's text is measured, with the caption beside it; longer texts in
        // other rows do not count here.
        const QString value = grid.data(grid.index(grid.currentRow(), c)).toString();
        const QString caption = grid.headerData(c, Qt::Horizontal).toString();
        in.columns.append({toTwips(cellFont.horizontalAdvance(value)), toTwips(headerFont.horizontalAdvance(caption))});
    }
    // Without a screen a width of 1024 pixels is assumed. A column may take half of it: 1920
    // pixels give 960, or 14400 twips at 96 dpi.
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 1024;
    in.screenWidth = toTwips(screenWidth);
    in.maxColumnWidth = toTwips(screenWidth / 2);
    in.maximized = isMaximized();
    const std::optional<DbsFormLayout::Fit> fit = DbsFormLayout::FitLayout(in);
    if (!fit)
        return;
    // Kept as a member because later resizes place the controls with it and do not fit again.
    m_treeWidth = fit->treeWidth;
    for (qsizetype i = 0; i < fit->columnWidths.size() && i < shown.size(); ++i)
        m_grid->setColumnWidth(shown[i], toPixels(fit->columnWidths[i]));
    // Runs after the fitted widths are set, because it starts from each column's present width and
    // would otherwise be overwritten.
    widenColumns();
    if (fit->windowWidth)
        resize(toPixels(*fit->windowWidth), height());
    // Needed although resize() leads to placeControls as well: with no new window width, or an
    // unchanged one, no resize event comes and the new tree width would not show.
    placeControls();
}

// Opens a node from code the way a click does. The key is selected in the model's tree first, so
// that a rebuild caused by NodeClick finds it as the current node.
void QOR5DbsConfForm::NodeOpen(const QString &key, bool setPos)
{
    if (setPos)
        SetFormPos();
    m_model.tree().select(key);
    m_model.NodeClick(key);
}

// Walks the whole tree, closed branches included, and returns the first item with the key, or
// null. The pointer is good only until the next rebuildTree.
QTreeWidgetItem *QOR5DbsConfForm::item(const QString &key) const
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

// Deletes and recreates the items from the model, so no item pointer survives it. The flag covers
// the choice of the current item too and must be reset at the end, or clicks would be ignored from
// then on.
void QOR5DbsConfForm::rebuildTree()
{
    m_rebuilding = true;
    m_tree->clear();
    for (const QString &root : m_model.tree().roots())
        addItems(nullptr, root);
    if (QTreeWidgetItem *selected = item(m_model.tree().selected()))
        m_tree->setCurrentItem(selected);
    m_rebuilding = false;
}

// Adds a node and then its children, depth first and in the model's order. A key the model does
// not know adds nothing, and its branch is skipped.
void QOR5DbsConfForm::addItems(QTreeWidgetItem *parent, const QString &key)
{
    const DbsConfNode *node = m_model.tree().node(key);
    if (!node)
        return;
    auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    it->setText(0, node->text);
    it->setData(0, KeyRole, node->key);
    // A closed folder that shows open while expanded; a locked node's
    // folder is greyed.
    const bool locked = node->image == DbsConfTree::FolderLocked;
    QIcon icon;
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirClosedIcon).pixmap(16, locked ? QIcon::Disabled : QIcon::Normal),
                   QIcon::Normal, QIcon::Off);
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Normal, QIcon::On);
    it->setIcon(0, icon);
    if (locked)
        it->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    // A node with children shows them; the root's expansion chooses the
    // interface, so it is open exactly while one is chosen.
    for (const QString &child : node->children)
        addItems(it, child);
    // ICFG keeps its expand mark even with no children, since expanding it is how an interface
    // gets chosen; without the mark there would be nothing to click.
    it->setChildIndicatorPolicy(key == QStringLiteral("ICFG") ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    // Other nodes open whenever they have children, so a branch the user closed is open again
    // after a rebuild.
    it->setExpanded(key == QStringLiteral("ICFG") ? m_model.icfgId() != 0 : !node->children.isEmpty());
}

// Gives the column setup what it needs to size columns in pixels: the limit of half the screen, a
// function that measures text in the grid's font, and the pixels per twip, 1/15 at 96 dpi.
void QOR5DbsConfForm::setUpColumns()
{
    const QFontMetrics cellFont(m_grid->font());
    const int screenWidth = screen() ? screen()->availableGeometry().width() : 1024;
    m_setup.setMaxColumnWidth(screenWidth / 2);
    m_setup.apply([&cellFont](const QString &text) { return cellFont.horizontalAdvance(text); },
                  logicalDpiX() / 1440.0);
    widenColumns();
    m_grid->viewport()->update();
}

// Offers each column's present width to the setup and applies the answer only where it differs,
// which spares the header needless layout work. The widths must already be set when this runs.
void QOR5DbsConfForm::widenColumns()
{
    for (int c = 0; c < m_model.grid().columnCount(); ++c) {
        const int width = m_grid->columnWidth(c);
        const int wanted = m_setup.width(c, width);
        if (wanted != width)
            m_grid->setColumnWidth(c, wanted);
    }
}

// Brings title, tooltip, edit triggers, hidden columns and current cell in line with the model. It
// also runs on each model reset, as a reset drops the view's current cell.
void QOR5DbsConfForm::refreshGrid()
{
    setWindowTitle(m_model.windowCaption());
    m_grid->setToolTip(m_model.toolTip());
    // A view that may not be updated gets no edit triggers, so neither typing nor a double click
    // opens an editor.
    m_grid->setEditTriggers(m_model.allowUpdate() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                        | QAbstractItemView::AnyKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
    DbsGridModel &grid = m_model.grid();
    for (int c = 0; c < grid.columns().size(); ++c)
        m_grid->setColumnHidden(c, grid.columnHidden(c));
    if (grid.currentRow() >= 0 && grid.columns().size() > 0) {
        const QModelIndex current = m_grid->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        // Without the block, setting the current cell would report the row back to the model as if
        // the user had moved there. The column is kept where there was one, otherwise it is the
        // first.
        QSignalBlocker block(m_grid->selectionModel());
        m_grid->setCurrentIndex(grid.index(grid.currentRow(), column));
    }
}

// Clearing the menu deletes its old actions along with their connections. The table is captured by
// value, so an action works on the table the menu was filled for, even if another view has been
// opened since.
void QOR5DbsConfForm::fillConfigureMenu(const QString &table, const QStringList &captions)
{
    m_configureMenu->clear();
    for (int i = 0; i < captions.size(); ++i) {
        QAction *item = m_configureMenu->addAction(captions[i]);
        item->setObjectName(QStringLiteral("mnuCreateDefTabl") + QString::number(i));
        connect(item, &QAction::triggered, this, [this, table, i] {
            bool found = false;
            int sets = 0;
            // Default sets are numbered from 1, the menu from 0: the first entry creates set 1.
            // The two results, found and sets, are not used here.
            m_model.CreateDefaultRows(true, table, i + 1, true, found, sets);
        });
    }
}

// Sets the entries from the model's state just before the popup, so nothing has to keep the menu
// up to date in between. The position only places the menu; the state is that of the model's own
// node.
void QOR5DbsConfForm::showNodeMenu(const QPoint &pos)
{
    const DbsConfModel::NodeMenuState state = m_model.NodeMenu();
    if (QAction *del = m_nodeMenu->findChild<QAction *>(QStringLiteral("mnuDelNode")))
        del->setEnabled(state.deleteEnabled);
    if (QAction *check = m_nodeMenu->findChild<QAction *>(QStringLiteral("mnuChkTables"))) {
        check->setVisible(state.checkVisible);
        check->setEnabled(state.checkVisible);
    }
    if (QAction *clone = m_nodeMenu->findChild<QAction *>(QStringLiteral("mnuCloneNode")))
        clone->setEnabled(state.cloneEnabled);
    fillConfigureMenu(m_model.table(), state.defaultCaptions);
    // A submenu is hidden through its action in the parent menu; hiding the QMenu itself would
    // leave the entry in place.
    m_configureMenu->menuAction()->setVisible(state.configureVisible);
    m_configureMenu->setEnabled(state.configureEnabled);
    m_nodeMenu->popup(m_tree->viewport()->mapToGlobal(pos));
}

// The rebuild runs whatever became of the clone, so the temporary item goes and the tree shows the
// nodes the model really has.
void QOR5DbsConfForm::finishClone(const QString &source, const QString &label)
{
    m_model.CloneIdcoNode(source, label);
    rebuildTree();
}

// Adds a temporary copy of the current table's item as the last sibling and opens its label for
// editing. The model learns of it only when the editor closes: the constructor's handlers then
// finish the clone or drop it.
void QOR5DbsConfForm::startClone()
{
    QTreeWidgetItem *source = item(m_model.table());
    if (!source)
        return;
    source->setExpanded(false);
    // Filling the item raises itemChanged, which must not count as a typed name. The flag has to
    // be off again before editItem, or the name the user commits would be ignored as well.
    m_rebuilding = true;
    auto *clone = source->parent() ? new QTreeWidgetItem(source->parent()) : new QTreeWidgetItem(m_tree);
    clone->setText(0, source->text(0));
    // The suffix keeps the key apart from the source's. This key, not the plain table name, is
    // what CloneIdcoNode receives: table X passes as X_Clone.
    clone->setData(0, KeyRole, m_model.table() + QStringLiteral("_Clone"));
    clone->setFlags(clone->flags() | Qt::ItemIsEditable);
    m_rebuilding = false;
    m_cloneItem = clone;
    m_tree->setCurrentItem(clone);
    m_tree->editItem(clone);
}

// Handles the keys pressed in the grid: translates the key, hands a mouse selection to the model,
// lets DbsGridKeys act, and shows the resulting range. Returning true keeps the key from the grid;
// false lets the grid do its usual work with it.
bool QOR5DbsConfForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_grid || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    int code = key->key();
    switch (key->key()) {
    case Qt::Key_Up:
        code = DbsConfModel::KeyUp;
        break;
    case Qt::Key_Down:
        code = DbsConfModel::KeyDown;
        break;
    case Qt::Key_Delete:
        code = DbsConfModel::KeyDelete;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        code = DbsConfModel::KeyEnter;
        break;
    // Other keys go on with Qt's own code.
    default:
        break;
    }
    if (code == DbsConfModel::KeyDelete) {
        // Rows chosen with the mouse are the rows the key deletes.
        const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
        // One selected row is enough here, whereas the context menu replaces the model's range
        // only from two rows on.
        if (!rows.isEmpty()) {
            m_model.clearSelection();
            for (const QModelIndex &index : rows)
                m_model.selectRow(index.row());
        }
    }
    // A cell's editor is a child of the grid that holds the focus.
    const QWidget *focus = QApplication::focusWidget();
    const bool editing = focus && focus != m_grid && m_grid->isAncestorOf(focus);
    // Enter in an editor: its commit writes the cell and the view is read
    // again when the editor has closed (closeEditor above); reading it now
    // would take the editor away before its text is written.
    if (editing && code == DbsConfModel::KeyEnter)
        return false;
    const DbsGridKeys::Outcome outcome = m_keys.KeyDown(code, key->modifiers() & Qt::ShiftModifier, editing);
    // The editor may be opened even for a key that is not taken; the grid then still receives that
    // key.
    if (outcome.startEdit)
        m_grid->edit(m_grid->currentIndex());
    if (!outcome.taken)
        return false;
    // The selection is left alone, as changing it now would disturb the editor just opened.
    if (outcome.startEdit)
        return true;
    // The range the model holds becomes the grid's selection.
    QItemSelection selection;
    // Each row is selected from the first to the last column, so that selectedRows reports it as a
    // whole row the next time. An empty range clears the grid's selection.
    for (int row : m_model.selectedRows())
        selection.select(m_model.grid().index(row, 0), m_model.grid().index(row, m_model.grid().columnCount() - 1));
    m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // The moving end of the range stays in view.
    const int end = std::clamp(m_model.grid().currentRow() + m_model.selOffset(), 0,
                               std::max(m_model.grid().rows() - 1, 0));
    if (m_model.grid().rows() > 0)
        m_grid->scrollTo(m_model.grid().index(end, std::max(m_grid->currentIndex().column(), 0)));
    return true;
}

void QOR5DbsConfForm::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window; it keeps its tree and grid.
    event->ignore();
    hide();
    // The callback is optional. It runs after the window is hidden, so whoever receives the text
    // can take over the screen at once.
    if (m_return)
        m_return(m_model.ReturnText());
}

} // namespace qor
