// The database configuration editor without a window: the connection to the
// PMS database, the open view of a tree node (its statement, the grid's
// rows and permissions), the tree of the interface and its tables, the rules
// a cell passes before it is written, sorting by column, the refresh that
// keeps the current row, the next free identifier of a table, the deletion
// of an interface's rows and the rows proposed for an empty table. The
// window QOR5DbsConfForm only mirrors it.
#pragma once

#include "core/Variant.h"
#include "dbsconf/DbsConfTree.h"
#include "dbsconf/DbsGridModel.h"
#include "server/PmsDatabase.h"
#include "xml/XmlDocClass.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <optional>

namespace qor {

// The settings of one connection node GlobalDbsConnect<n>.
struct DbsConfConnection
{
    QString user;
    QString password; // deciphered; used for the login only
    QString alias;
    QString odbcDriverName; // names the backend when set
    QString hotelId;        // the hotel of the security context, when set

    // Where the alias leads, the driver name choosing the backend when it
    // names one ("QPSQL", "PostgreSQL ...", "QSQLITE", "SQLite ...").
    PmsDatabaseSettings settings() const;
};

class DbsConfModel : public QObject
{
    Q_OBJECT
public:
    static const QString SortTip;
    static const QString NoSortTip;
    static const QString RangeTip;

    DbsConfModel();
    ~DbsConfModel() override;

    // Splits the editor item's text "IRMS(12)" into node key and interface.
    static bool ParseViewText(const QString &text, QString &table, qint64 &icfgId);
    // The connection node's settings read from the configuration; the
    // password is deciphered. False with the reason when one is missing.
    static bool ReadConnection(const QString &connectionPath, DbsConfConnection &connection, QString &why);

    // Opens the window's state for a connection node and the item text it
    // remembers (the last view); false after a warning box.
    bool Init(const QString &connectionPath, const QString &itemText);
    // Connects (the hotel context bound as a value) and opens the view.
    bool Connect(const DbsConfConnection &connection, const QString &table, qint64 icfgId);
    // The item text the editor keeps: the open view as "IRMS(12)".
    QString ReturnText() const;
    // The window was unloaded: the next item text is "ICFG(0)".
    void Unload();

    PmsDatabase &database() { return m_db; }
    DbsGridModel &grid() { return m_grid; }
    DbsConfTree &tree() { return m_tree; }

    // ---- The window state ----
    QString table() const { return msTable; }
    qint64 icfgId() const { return mlIcfgId; }
    QString caption() const { return msCaption; }
    QString windowCaption() const { return m_windowCaption; }
    QString toolTip() const { return m_toolTip; }
    bool allowUpdate() const { return m_allowUpdate; }
    bool allowAddNew() const { return m_allowAddNew; }
    QString gridTag() const { return m_gridTag; }
    bool noHeadSort() const { return mbNoHeadSort; }
    qint64 casMode() const { return mlCasMode; }
    qint64 acctType() const { return mlAcctType; }
    QString idcoSelect() const { return msIdcoSelect; }
    bool vipCt() const { return mbVipCt; }
    QString curFktLogo() const { return msCurFktLogo; }
    bool showMin() const { return m_showMin; }
    void setShowMin(bool on);
    XmlDocClass &xmlIn() { return moXmlIn; }
    XmlDocClass &xmlOut() { return moXmlOut; }
    // The statements the editor ran itself (lookups, writes), oldest first.
    const QStringList &statements() const { return m_statements; }
    void clearStatements() { m_statements.clear(); }

    // ---- Views and tree ----
    void OpenTableView(const QString &table, qint64 icfgId);
    void NodeClick(const QString &key);
    // The root's expansion chooses the interface of the grid's current row.
    void Expand(const QString &key);
    void Collapse(const QString &key);
    void SortByColumnHeader(int column);
    void RefreshKeepRow();
    // The schemas of an interface: its ISCH rows when its stored link
    // description names the chosen type, else the schemas of a driver of
    // that type (the built-in full set for a PMS link type), with a note to
    // the user; then the selector and itemizer codes they allow.
    void CheckLinkSchemas(qint64 icfgId, const QString &fktLogo);
    QString interfaceFamily() const { return msCurFamily; }
    QString logicSchemas() const { return msLogicSchemas; }
    bool callPosting() const { return mbCallCharges; }
    // Call charges split internally by the tariff groups (ICFG_INT_SPLT).
    bool intSplit() const { return mbIntSplit; }
    const QStringList &selectorCodes() const { return m_selectorCodes; }
    const QStringList &itemizerCodes() const { return m_itemizerCodes; }

    // ---- Editing ----
    // A cell typed by the user: the rules, then the row is written. False
    // when a rule or the database refused it (nothing is written then).
    bool EditCell(int row, int column, const Variant &value);
    // The rules themselves; cancel in and out. Throws DbsConfError.
    void ApplyCellRules(int column, const Variant &oldValue, bool &cancel);
    // How the window reopens a view that a cell's write asks for: once the
    // cell's editor has closed. Without one the view reopens at once.
    void setViewScheduler(std::function<void(std::function<void()>)> scheduler)
    {
        m_viewScheduler = std::move(scheduler);
    }
    // The column for which the multi-choice list is open ("" when closed).
    void setOpenListColumn(const QString &column) { m_openListColumn = column; }

    // ---- Keys of the grid ----
    // A key pressed in the grid: Shift with Up or Down selects a range of
    // rows in the views that have range commands, moving one end from the
    // current row. True when the key was taken (the grid then ignores it).
    enum GridKey { KeyUp = 38, KeyDown = 40, KeyDelete = 46, KeyEnter = 13 };
    bool GridKeyDown(int key, bool shift) { return GridKey(key, shift) == GridKeyStep::Range; }
    // What a key pressed in the grid asks for: a range step (taken here),
    // the next row of an itemizer or call-accounting view (Down on the last
    // row), the deletion of the selected rows, Enter, or nothing of ours.
    enum class GridKeyStep { Grid, Range, NextIdcoRow, NextIctsRow, DeleteRows, Enter };
    GridKeyStep GridKey(int key, bool shift);
    // The views in which Down on the last row appends the next itemizer row.
    static bool IsIdcoNextRowView(const QString &table);
    // The moving end of a range: its distance from the current row.
    int selOffset() const { return mlSelOffset; }
    // The selected rows in the order they were taken.
    const QList<int> &selectedRows() const { return m_selection; }
    void clearSelection();
    // Adds a row to the selection (a range command with none selected takes
    // the current row).
    void selectRow(int row)
    {
        if (row >= 0 && !m_selection.contains(row))
            m_selection.append(row);
    }
    // The caption a long command shows while it runs (its progress).
    void setWindowCaption(const QString &caption) { m_windowCaption = caption; }
    bool isRangeView() const;

    // ---- Rows and tables ----
    // The next free identifier of a table: on ICFG the first whole number
    // above the largest id and at least 1, on the others also above every
    // number the table's sequence handed out. Nothing on failure, or when no
    // number is left above the largest; nextIdError() says why.
    std::optional<qint64> GetNextTableId(const QString &table);
    const QString &nextIdError() const { return m_nextIdError; }
    // Appends a proposed row (element i for grid column i), writes it and
    // refreshes; false when the database refused it.
    bool AddDefaultRow(const QList<Variant> &values);
    void SetNewRowDefaults(const QString &table, qint64 icfgId);
    // The description a posting-code row generates from its department:
    // "[" + at most 28 characters of the department's long description +
    // "]", "Default - " in front in the plain IDCO view. Without a code the
    // current row's department is taken (its account under the external
    // posting types when it has one). Throws DbsConfError when the lookup fails.
    QString IdcoDepartmentDescription(std::optional<qint64> code = std::nullopt);
    const QList<Variant> &rowDefaults() const { return mvRowDefaults; }
    // Deletes what the open node stands for: all rows of the interface in
    // its related tables (the root) or the IDCO rows of a selector node, in
    // one transaction. False when nothing was deleted.
    bool DeleteNode();
    // What the node menu offers for the open node: "Check Qor table
    // structure" only on the root, "Delete Node" on an open interface and
    // the IDCO selector nodes, "Clone Node" on a selector value node, and
    // "Configure Node" only where default sets can be, enabled when the
    // interface's type has one (its item captions in defaultCaptions).
    struct NodeMenuState
    {
        bool checkVisible = false;
        bool deleteEnabled = false;
        bool cloneEnabled = false;
        bool configureVisible = false;
        bool configureEnabled = false;
        QStringList defaultCaptions;
    };
    NodeMenuState NodeMenu();
    static QString RelatedTable(int index);
    // The built-in default rows of a table for the interface's type: found
    // tells whether there are any, sets how many (1, or 7 languages for the
    // error texts). With write, set number set replaces the interface's rows
    // of the table, in one transaction (asked first when ask); false when
    // nothing was written.
    bool CreateDefaultRows(bool write, const QString &table, int set, bool ask, bool &found, int &sets);
    // The captions of the "Create Defaults" items of a table.
    QStringList DefaultSetCaptions(const QString &table);

    // Checks the interface tables against the definition script at path
    // (empty: the file dialog was cancelled), reopens the view and tells the
    // count in the window caption. Returns how many tables were checked.
    int CheckTables(const QString &path);
    // The rows of the IDCO value node sourceKey copied to the value the
    // edited label names ("SalesOutlet 6"); the new node opens. False after
    // a warning box, with nothing written.
    bool CloneIdcoNode(const QString &sourceKey, const QString &label);

    // ---- Configuration lookups ----
    // The interface number of the interface server on this connection.
    qint64 ServerQorNum() const;
    // The interface type of the first device object that has one.
    static QString NextConfFktLogo(int &objectNumber);
    // Whether an interface type is one of the VXCPOS link's, which have
    // default sets of their own.
    static bool IsVxcposType(const QString &fktLogo);

signals:
    void changed();
    // An empty table has several default sets: the window offers them
    // (the captions of the "Create Defaults" items).
    void defaultSetsOffered(const QString &table, const QStringList &captions);

private:
    enum class Defaults { None, IfEmpty, Always };
    struct DefaultStatement
    {
        QString sql;
        QList<SqlParam> params;
    };
    QList<DefaultStatement> defaultSet(const QString &table, const QString &fktLogo, int set, qint64 icfgId,
                                       const QString &desc, int &sets) const;

    // The department columns of a new posting-code row.
    void idcoDefaults(const QString &table, QHash<QString, Variant> &values);
    void bindView(QString sql, bool sorted, Defaults defaults, const QString &table, qint64 icfgId);
    void openDuplicates(const QString &table, qint64 icfgId);
    void openIdrfRecord(const QString &tag, qint64 icfgId);
    void openAutoBalance(qint64 icfgId);
    void openIdrfCheck(qint64 icfgId);
    void RefreshNodeView(const QString &table, qint64 icfgId);
    void UpdateConfTree(const QString &table, qint64 icfgId);
    void prepareColumns();
    static bool isIdcoSelectorKey(const QString &key);
    void fillIdcoNode(const QString &nodeKey);
    bool deleteIdcoNode();
    bool writeIdrfOrder(bool write, bool &found);
    void markSortColumns();
    // True when the column of the grid's table holds long text.
    bool isLongTextColumn(const QString &column);
    void setBaseCaption(const QString &caption);
    QString nodeTag(const QString &key) const;
    bool run(const QString &sql, const QList<SqlParam> &params, SqlResult &result);
    void runOrThrow(const QString &sql, const QList<SqlParam> &params, SqlResult &result);
    void warn(const QString &text) const;
    int ask(const QString &text, int style) const;
    bool schemaDeclares(XmlDocClass &doc, const QString &schema, const QString &attr) const;
    bool anySchemaDeclares(XmlDocClass &doc, const QString &a, const QString &b) const;
    void addNode(const QString &parent, const QString &key);
    QString currentText(const QString &column) const;
    std::optional<qint64> currentNumber(const QString &column, bool mustBeShown) const;
    void writeCurrentCell(const QString &column, const Variant &value);

    PmsDatabase m_db;
    DbsGridModel m_grid;
    DbsConfTree m_tree;
    XmlDocClass moXmlIn;
    XmlDocClass moXmlOut;
    qint64 m_connNum = 0;

    QString msTable = QStringLiteral("ICFG");
    qint64 mlIcfgId = 0;
    QString msIcfgDesc;
    QString msCurFktLogo;
    QString msCurFamily;
    QString msCaption;
    QString m_windowCaption;
    qint64 mlAcctType = 0;
    QString msIdcoSelect;
    qint64 mlCasMode = 0;
    bool mbVipCt = false;
    qint64 mlIrndType = 0;
    bool mbIntSplit = false;
    bool mbCallCharges = false;
    bool mbNoHeadSort = false;
    QString m_gridTag = QStringLiteral("Updatable");
    bool m_allowUpdate = true;
    bool m_allowAddNew = false;
    QString m_toolTip;
    bool m_showMin = false;
    QString m_openListColumn;
    QList<Variant> mvRowDefaults;
    QStringList m_statements;
    QString m_nextIdError;
    QString msLogicSchemas;
    int mlSelOffset = 0;
    QList<int> m_selection;
    std::function<void(std::function<void()>)> m_viewScheduler;
    QStringList m_selectorCodes;
    QStringList m_itemizerCodes;
};

// A failure inside one of the editor's commands; its text goes to the
// warning box.
struct DbsConfError
{
    QString text;
};

} // namespace qor
