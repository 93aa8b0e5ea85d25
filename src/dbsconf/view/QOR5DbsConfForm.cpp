// The window of the database configuration editor.
#include "dbsconf/view/QOR5DbsConfForm.h"

#include "dbsconf/view/IctsConfForm.h"
#include "dbsconf/view/IrmsConfForm.h"
#include "dbsconf/view/DbsCellPickers.h"
#include "dbsconf/DbsSelectorColumns.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMenu>
#include <QShortcut>
#include <QSplitter>
#include <QTableView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace qor {

namespace {
constexpr int KeyRole = Qt::UserRole + 1;
}

QOR5DbsConfForm::QOR5DbsConfForm(DbsConfModel &model, QWidget *parent) : QWidget(parent, Qt::Window), m_model(model)
{
    setObjectName(QStringLiteral("QOR5DbsConfForm"));
    auto *splitter = new QSplitter(this);
    m_tree = new QTreeWidget(splitter);
    m_tree->setObjectName(QStringLiteral("tvwConf"));
    m_tree->setHeaderHidden(true);
    m_tree->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *right = new QWidget(splitter);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    m_showMin = new QCheckBox(QStringLiteral("ShowAll"), right);
    m_showMin->setObjectName(QStringLiteral("chbShowMin"));
    m_showMin->setToolTip(QStringLiteral("Show only necessary Colums"));
    m_grid = new QTableView(right);
    m_grid->setObjectName(QStringLiteral("dbsGrid"));
    m_grid->setModel(&m_model.grid());
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    m_grid->installEventFilter(this);
    rightLayout->addWidget(m_showMin);
    rightLayout->addWidget(m_grid);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);
    splitter->setStretchFactor(1, 1);
    resize(1000, 600);

    m_nodeMenu = new QMenu(QStringLiteral("NodeMenu"), this);
    QAction *del = m_nodeMenu->addAction(QStringLiteral("Delete Node"));
    del->setObjectName(QStringLiteral("mnuDelNode"));
    connect(del, &QAction::triggered, this, [this] {
        if (m_model.DeleteNode())
            m_model.OpenTableView(m_model.table(), m_model.icfgId());
    });

    QAction *check = m_nodeMenu->addAction(QStringLiteral("Check Qor table structure"));
    check->setObjectName(QStringLiteral("mnuChkTables"));
    connect(check, &QAction::triggered, this, [this] {
        const QString path = QFileDialog::getOpenFileName(
            this, QStringLiteral("Open the \"QorAllScripts.sql\"-File"),
            QCoreApplication::applicationDirPath() + QStringLiteral("/QorAllScripts.sql"),
            QStringLiteral("QOR5 TableDefinition file (*.sql)"));
        m_model.CheckTables(path);
    });

    QAction *clone = m_nodeMenu->addAction(QStringLiteral("Clone Node"));
    clone->setObjectName(QStringLiteral("mnuCloneNode"));
    connect(clone, &QAction::triggered, this, &QOR5DbsConfForm::startClone);
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *changed) {
        if (m_rebuilding || !m_cloneItem || changed != m_cloneItem)
            return;
        const QString source = changed->data(0, KeyRole).toString();
        const QString label = changed->text(0);
        m_cloneItem = nullptr;
        m_model.CloneIdcoNode(source, label);
        rebuildTree();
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
    connect(&m_model, &DbsConfModel::changed, this, [this] {
        rebuildTree();
        refreshGrid();
    });
    connect(&m_model.grid(), &QAbstractItemModel::modelReset, this, &QOR5DbsConfForm::refreshGrid);
    connect(m_tree, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item) {
        if (!m_rebuilding && item)
            m_model.NodeClick(item->data(0, KeyRole).toString());
    });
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
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current) {
                if (current.isValid())
                    m_model.grid().setCurrentRow(current.row());
            });
    connect(m_showMin, &QCheckBox::toggled, this, [this](bool on) { m_model.setShowMin(on); });
    buildGridMenu();
    m_pickers = new DbsCellPickers(m_model, *m_grid);
    auto *pick = new QShortcut(QKeySequence(Qt::Key_F4), m_grid, nullptr, nullptr, Qt::WidgetShortcut);
    connect(pick, &QShortcut::activated, this, [this] { m_pickers->open(m_grid->currentIndex().column()); });
    rebuildTree();
}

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
    m_rowCommands.setIctsShow([this](IctsRangeDialog &d) {
        IctsConfForm form(d, this);
        form.exec();
    });
    m_rowCommands.setIrmsShow([this](IrmsRangeDialog &d) {
        IrmsConfForm form(d, this);
        form.exec();
    });
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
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
    if (rows.size() > 1) {
        m_model.clearSelection();
        for (int row : rows)
            m_model.selectRow(row);
    }
    const DbsGridMenu &m = m_rowCommands.ShowGridMenu();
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

bool QOR5DbsConfForm::Init(const QString &connectionPath, const QString &itemText)
{
    if (!m_model.Init(connectionPath, itemText))
        return false;
    show();
    raise();
    return true;
}

void QOR5DbsConfForm::NodeOpen(const QString &key)
{
    m_model.tree().select(key);
    m_model.NodeClick(key);
}

QTreeWidgetItem *QOR5DbsConfForm::item(const QString &key) const
{
    QTreeWidgetItemIterator it(m_tree);
    for (; *it; ++it) {
        if ((*it)->data(0, KeyRole).toString() == key)
            return *it;
    }
    return nullptr;
}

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

void QOR5DbsConfForm::addItems(QTreeWidgetItem *parent, const QString &key)
{
    const DbsConfNode *node = m_model.tree().node(key);
    if (!node)
        return;
    auto *it = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(m_tree);
    it->setText(0, node->text);
    it->setData(0, KeyRole, node->key);
    if (node->image == DbsConfTree::FolderLocked)
        it->setForeground(0, palette().brush(QPalette::Disabled, QPalette::Text));
    // A node with children shows them; the root's expansion chooses the
    // interface, so it is open exactly while one is chosen.
    for (const QString &child : node->children)
        addItems(it, child);
    it->setChildIndicatorPolicy(key == QStringLiteral("ICFG") ? QTreeWidgetItem::ShowIndicator
                                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless);
    it->setExpanded(key == QStringLiteral("ICFG") ? m_model.icfgId() != 0 : !node->children.isEmpty());
}

void QOR5DbsConfForm::refreshGrid()
{
    setWindowTitle(m_model.windowCaption());
    m_grid->setToolTip(m_model.toolTip());
    m_grid->setEditTriggers(m_model.allowUpdate() ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                                        | QAbstractItemView::AnyKeyPressed
                                                  : QAbstractItemView::NoEditTriggers);
    DbsGridModel &grid = m_model.grid();
    for (int c = 0; c < grid.columns().size(); ++c)
        m_grid->setColumnHidden(c, grid.columnHidden(c));
    if (grid.currentRow() >= 0 && grid.columns().size() > 0) {
        const QModelIndex current = m_grid->currentIndex();
        const int column = current.isValid() ? current.column() : 0;
        QSignalBlocker block(m_grid->selectionModel());
        m_grid->setCurrentIndex(grid.index(grid.currentRow(), column));
    }
}

void QOR5DbsConfForm::fillConfigureMenu(const QString &table, const QStringList &captions)
{
    m_configureMenu->clear();
    for (int i = 0; i < captions.size(); ++i) {
        QAction *item = m_configureMenu->addAction(captions[i]);
        item->setObjectName(QStringLiteral("mnuCreateDefTabl") + QString::number(i));
        connect(item, &QAction::triggered, this, [this, table, i] {
            bool found = false;
            int sets = 0;
            m_model.CreateDefaultRows(true, table, i + 1, true, found, sets);
        });
    }
}

void QOR5DbsConfForm::showNodeMenu(const QPoint &pos)
{
    const bool interfaceOpen = m_model.table() == QStringLiteral("ICFG") && m_model.icfgId() != 0;
    m_nodeMenu->actions().value(0)->setEnabled(interfaceOpen
                                               || (m_model.table().startsWith(QStringLiteral("IDCO_"))
                                                   && m_model.table() != QStringLiteral("IDCO_A")));
    bool found = false;
    int sets = 0;
    m_model.CreateDefaultRows(false, m_model.table(), 1, false, found, sets);
    fillConfigureMenu(m_model.table(),
                      found ? m_model.DefaultSetCaptions(m_model.table()).mid(0, sets) : QStringList());
    m_configureMenu->setEnabled(found);
    if (QAction *check = m_nodeMenu->findChild<QAction *>(QStringLiteral("mnuChkTables")))
        check->setVisible(m_model.table() == QStringLiteral("ICFG"));
    if (QAction *clone = m_nodeMenu->findChild<QAction *>(QStringLiteral("mnuCloneNode"))) {
        const QStringList segments = DbsSelectorColumns::Segments(m_model.table());
        clone->setEnabled(m_model.table().startsWith(QStringLiteral("IDCO_")) && !segments.isEmpty()
                          && DbsSelectorColumns::IsValueSegment(segments.last()));
    }
    m_nodeMenu->popup(m_tree->viewport()->mapToGlobal(pos));
}

void QOR5DbsConfForm::startClone()
{
    QTreeWidgetItem *source = item(m_model.table());
    if (!source)
        return;
    source->setExpanded(false);
    m_rebuilding = true;
    auto *clone = source->parent() ? new QTreeWidgetItem(source->parent()) : new QTreeWidgetItem(m_tree);
    clone->setText(0, source->text(0));
    clone->setData(0, KeyRole, m_model.table() + QStringLiteral("_Clone"));
    clone->setFlags(clone->flags() | Qt::ItemIsEditable);
    m_rebuilding = false;
    m_cloneItem = clone;
    m_tree->setCurrentItem(clone);
    m_tree->editItem(clone);
}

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
    default:
        break;
    }
    if (!m_model.GridKeyDown(code, key->modifiers() & Qt::ShiftModifier))
        return false;
    // The range the model holds becomes the grid's selection.
    QItemSelection selection;
    for (int row : m_model.selectedRows())
        selection.select(m_model.grid().index(row, 0), m_model.grid().index(row, m_model.grid().columnCount() - 1));
    m_grid->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    return true;
}

void QOR5DbsConfForm::closeEvent(QCloseEvent *event)
{
    // The close box only hides the window; it keeps its tree and grid.
    event->ignore();
    hide();
    if (m_return)
        m_return(m_model.ReturnText());
}

} // namespace qor
