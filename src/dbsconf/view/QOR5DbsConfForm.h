// The window of the database configuration editor: the tree of the
// interface and its tables on the left, the grid of the open view on the
// right with the "ShowAll" check box above it. It mirrors a DbsConfModel
// and hands every click, edit and menu command to it; no rule lives here.
#pragma once

#include "dbsconf/DbsColumnSetupApplier.h"
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsFormLayout.h"
#include "dbsconf/DbsGridKeys.h"
#include "dbsconf/DbsRowCommands.h"

#include <QWidget>
#include <functional>

class QCheckBox;
class QMenu;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace qor {

class DbsCellPickers;
class DbsGridCellDelegate;

class QOR5DbsConfForm : public QWidget
{
    Q_OBJECT
public:
    explicit QOR5DbsConfForm(DbsConfModel &model, QWidget *parent = nullptr);
    ~QOR5DbsConfForm() override;

    DbsConfModel &model() const { return m_model; }
    // Opens the window for a connection node and the view its item names;
    // false (and hidden) when the connection could not be made.
    bool Init(const QString &connectionPath, const QString &itemText);
    // Selects the node and opens it as a click would; setPos first places
    // the window beside the configuration editor again.
    void NodeOpen(const QString &key, bool setPos = false);
    // The configuration editor's window: this one opens beside it.
    void setEditorWindow(QWidget *editor) { m_editor = editor; }
    // Sizes the tree, the grid's columns and the window to their texts.
    void FitLayout();
    // Converts between the layout's twips and this window's pixels.
    int toTwips(int pixels) const;
    int toPixels(int twips) const;
    // Called with the item text of the last view when the user closes it.
    void setReturnHandler(std::function<void(const QString &)> handler) { m_return = std::move(handler); }

    QTreeWidget *tree() const { return m_tree; }
    QTableView *grid() const { return m_grid; }
    QCheckBox *showMinBox() const { return m_showMin; }
    QMenu *nodeMenu() const { return m_nodeMenu; }
    // "Configure Node": one "Create Defaults" item per default set.
    QMenu *configureMenu() const { return m_configureMenu; }
    QTreeWidgetItem *item(const QString &key) const;
    // The grid's pop-up menu and the commands behind it.
    QMenu *gridMenu() const { return m_gridMenu; }
    DbsRowCommands &rowCommands() { return m_rowCommands; }
    // Sets the grid menu for the open view and the selected rows.
    void prepareGridMenu();
    // The value pickers of the grid's cells (F4 opens the current column's).
    DbsCellPickers *pickers() const { return m_pickers; }
    // The column set-up of the open view, as the grid shows it.
    const DbsColumnSetupApplier &columnSetup() const { return m_setup; }
    DbsGridCellDelegate *cellDelegate() const { return m_cells; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuildTree();
    void addItems(QTreeWidgetItem *parent, const QString &key);
    void refreshGrid();
    // Runs the column set-up of the open view (after it was loaded, sorted
    // or read again) and widens the columns to what it wants.
    void setUpColumns();
    void widenColumns();
    void showNodeMenu(const QPoint &pos);
    void fillConfigureMenu(const QString &table, const QStringList &captions);
    void buildGridMenu();
    // "Clone Node": a sibling of the open value node whose label the user
    // edits to the new value.
    void startClone();
    // The edited label of the clone: the copy is made once the editor closed.
    void finishClone(const QString &source, const QString &label);
    void placeControls();
    void SetFormPos();
    int captionHeight() const;

    DbsConfModel &m_model;
    DbsColumnSetupApplier m_setup{m_model};
    DbsGridCellDelegate *m_cells = nullptr;
    QTreeWidget *m_tree = nullptr;
    QTableView *m_grid = nullptr;
    QCheckBox *m_showMin = nullptr;
    QMenu *m_nodeMenu = nullptr;
    QMenu *m_configureMenu = nullptr;
    QMenu *m_gridMenu = nullptr;
    DbsRowCommands m_rowCommands{m_model};
    DbsGridKeys m_keys{m_model, m_rowCommands};
    QWidget *m_editor = nullptr;
    int m_treeWidth = 0;
    QTreeWidgetItem *m_cloneItem = nullptr;
    QString m_cloneSource;
    QString m_cloneLabel;
    bool m_rebuilding = false;
    DbsCellPickers *m_pickers = nullptr;
    std::function<void(const QString &)> m_return;
};

} // namespace qor
