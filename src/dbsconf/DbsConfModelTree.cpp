// The database configuration editor's tree: its nodes, opening and closing them, and the node commands.
#include "dbsconf/DbsConfModel.h"

#include "actions/AnswerStatus.h"
#include "actions/BuiltInSchemas.h"
#include "actions/GuestLanguages.h"
#include "actions/XmlLogicModule.h"
#include "core/CollectionRoutines.h"
#include "core/CryptMethods.h"
#include "core/ObjPropertyCol.h"
#include "core/RaisedError.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfModelInternal.h"
#include "dbsconf/DbsConfSql.h"
#include "dbsconf/DbsSelectorColumns.h"
#include "dbsconf/DbsTableCheck.h"
#include "dbsconf/IdcoCloner.h"
#include "definitions/FktLogoBuilders.h"
#include "definitions/FktLogoCatalogue.h"
#include "definitions/ParseDefinitions.h"
#include "layers/ParseMainClass.h"
#include "server/PmsMisc.h"
#include "server/SvrIdrfSql.h"
#include "xml/XmlConfigModule.h"

namespace qor {

using namespace dbsconfmodel;

// ---- The tree ----

void DbsConfModel::UpdateConfTree(const QString &table, qint64 icfgId)
{
    // As in SetNewRowDefaults, the key is the table name plus the interface number, compared with
    // the open interface. Each branch updates the nodes that depend on the table just named, and
    // several read the current grid row, so the grid must already show that table. With no
    // interface open, ICFG0 is caught by the first branch before the ICFG comparison is reached.
    const QString key = table + QString::number(icfgId);
    const QString I = QString::number(mlIcfgId);
    // Adds or removes the node in one step, so that a repeated run also takes away nodes whose
    // condition no longer holds.
    const auto rule = [&](bool holds, const QString &parent, const QString &node) {
        if (holds)
            addNode(parent, node);
        else
            m_tree.removeNode(node);
    };
    // Before an interface is chosen the three main folders are shown locked, and NodeClick ignores
    // locked nodes.
    if (key == QStringLiteral("ICFG0")) {
        m_tree.addNode(QString(), Root, QStringLiteral("ICFG Setup"), Root);
        for (const char *n : {"ILAN", "IRMS", "IDRV"}) {
            const NodeText *t = findNode(QLatin1String(n));
            m_tree.addNode(Root, QLatin1String(n), QLatin1String(t->text), QLatin1String(t->tag),
                           DbsConfTree::FolderLocked);
        }
    } else if (key == QStringLiteral("ICFG") + I || key == QStringLiteral("ILAN") + I) {
        // A parent is added before its children, here IRMS before the three nodes below it.
        addNode(Root, QStringLiteral("ILAN"));
        addNode(Root, QStringLiteral("IRMS"));
        addNode(QStringLiteral("IRMS"), QStringLiteral("Y6_QOR_YRMS_ID"));
        addNode(QStringLiteral("IRMS"), QStringLiteral("Y6_QOR_ZFAC_ID"));
        addNode(QStringLiteral("IRMS"), QStringLiteral("IRMS_D"));
        addNode(Root, QStringLiteral("IDRV"));
        // A schema number of 0 or more means that the schema is present; one of the two posting
        // schemas is enough.
        rule(moXmlIn.GetSchemaNum(QStringLiteral("PostSimpleSchema_I")) >= 0
                 || moXmlIn.GetSchemaNum(QStringLiteral("PostRequestSchema_I")) >= 0,
             Root, QStringLiteral("ISUP"));
        // Only the ICFG view has the ICFG columns in its current row. When the ILAN view triggers
        // the update, IPOL and mbIntSplit keep their earlier state.
        if (key == QStringLiteral("ICFG") + I) {
            bool equipment = false;
            for (const char *s : {"GuestInSchema_O", "GuestOutSchema_O", "GuestdataChangeSchema_O"})
                equipment = equipment || schemaDeclares(moXmlOut, QLatin1String(s), QStringLiteral("EquipmentStatus"));
            // The stored number itself is compared: 0.4 is above 0, as is a
            // number beyond 64 bits.
            const Variant vn = m_grid.currentValue(QStringLiteral("ICFG_CMD_VN"));
            // HasNumber stands before numericForm, because the number is dereferenced without a
            // further test.
            rule(equipment && HasNumber(vn, true) && *vn.numericForm() > 0, Root, QStringLiteral("IPOL"));
            mbIntSplit = mbCallCharges && switchOf(m_grid.currentValue(QStringLiteral("ICFG_INT_SPLT")));
        }
        // The nodes from here on depend on attributes in the link's schemas, so a link that cannot
        // use a table does not show it. IDRF is the exception and is added for every link.
        rule(anySchemaDeclares(moXmlOut, QStringLiteral("AnswerStat"), QStringLiteral("ClearText"))
                 || anySchemaDeclares(moXmlIn, QStringLiteral("AnswerStat"), QStringLiteral("ClearText")),
             Root, QStringLiteral("IERR"));
        rule(anySchemaDeclares(moXmlIn, QStringLiteral("PrinterPort"), QStringLiteral("ClearText")), Root,
             QStringLiteral("IPRN"));
        rule(anySchemaDeclares(moXmlOut, QStringLiteral("KeyCoder"), QStringLiteral("WSNum")), Root,
             QStringLiteral("IDMP"));
        rule(schemaDeclares(moXmlOut, QStringLiteral("KeyRequestSchema_O"), QStringLiteral("KeyOptions")), Root,
             QStringLiteral("IDLR"));
        addNode(Root, QStringLiteral("IDRF"));
    } else if (key == QStringLiteral("IDRV") + I || key == QStringLiteral("ISUP") + I) {
        // The settings are read only while the IDRV row is in the grid. An update started from
        // ISUP works with the values stored at the last IDRV update. A missing number counts as 0,
        // which switches off what depends on it.
        if (table == QStringLiteral("IDRV")) {
            mlAcctType = currentNumber(QStringLiteral("IDRV_ACCT_TYPE"), true).value_or(0);
            // The selector is taken only from a column that exists, is visible and has a value. In
            // all other cases it is empty, which the rules below treat as no IDCO subtree.
            msIdcoSelect = m_grid.columnIndex(QStringLiteral("IDRV_IDCO_SELECT")) >= 0
                                   && !m_grid.columnHidden(QStringLiteral("IDRV_IDCO_SELECT"))
                                   && HasValue(m_grid.currentValue(QStringLiteral("IDRV_IDCO_SELECT")))
                               ? currentText(QStringLiteral("IDRV_IDCO_SELECT"))
                               : QString();
            mlCasMode = currentNumber(QStringLiteral("IDRV_CAS"), true).value_or(0);
            mbVipCt = switchOf(m_grid.currentValue(QStringLiteral("IDRV_VIP_CT")));
            mlIrndType = currentNumber(QStringLiteral("IDRV_IRND_TYPE"), true).value_or(0);
        }
        const QString idrv = QStringLiteral("IDRV");
        // Below account type 1, IDCO depends on the selector alone and is added right here. From
        // type 1 on, IACC comes first: this branch can only remove IDCO, and the update for IACC
        // or IDCO adds it. With type 1 and a selector set, IDCO may therefore appear only after
        // IACC has been updated.
        if (mlAcctType < 1) {
            m_tree.removeNode(QStringLiteral("IACC"));
            rule(!msIdcoSelect.isEmpty(), idrv, QStringLiteral("IDCO"));
        } else {
            addNode(idrv, QStringLiteral("IACC"));
            if (msIdcoSelect.isEmpty())
                m_tree.removeNode(QStringLiteral("IDCO"));
        }
        const bool dialled
            = schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("DialedDigits"))
              || schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), QStringLiteral("DialedDigits"));
        const bool pulses
            = schemaDeclares(moXmlIn, QStringLiteral("PostRequestSchema_I"), QStringLiteral("MeterPulse"))
              || schemaDeclares(moXmlIn, QStringLiteral("PostSimpleSchema_I"), QStringLiteral("MeterPulse"));
        // Dialled digits need a CAS mode above 0, while meter pulses are enough by themselves. In
        // mode 0, a link with MeterPulse still gets ICTT and one with only DialedDigits does not.
        rule((mlCasMode > 0 && dialled) || pulses, idrv, QStringLiteral("ICTT"));
        rule(mlIrndType > 0, idrv, QStringLiteral("IRND"));
    } else if (key == QStringLiteral("IACC") + I) {
        rule(!msIdcoSelect.isEmpty(), QStringLiteral("IDRV"), QStringLiteral("IDCO"));
    } else if (key == QStringLiteral("IDCO") + I) {
        addNode(QStringLiteral("IDRV"), QStringLiteral("IDCO"));
        // The node IDCO_A exists only with account type 2 and disappears when the type changes.
        rule(mlAcctType == 2, QStringLiteral("IDCO"), QStringLiteral("IDCO_A"));
        fillIdcoNode(QStringLiteral("IDCO"));
    } else if (isIdcoSelectorKey(table) && m_tree.contains(table)) {
        // Selector nodes are tested by table, not by key, because the appended number would become
        // part of the selector path. The old children go first, so that values no longer found in
        // the rows do not linger.
        m_tree.removeChildren(table);
        fillIdcoNode(table);
    } else if (key == QStringLiteral("ICTT") + I) {
        addNode(QStringLiteral("ICTT"), QStringLiteral("ICTS"));
        addNode(QStringLiteral("ICTT"), QStringLiteral("ICTD"));
        if (mlCasMode == 2)
            addNode(QStringLiteral("ICTS"), QStringLiteral("ICTS_D"));
    } else if (key == QStringLiteral("IDRF") + I) {
        // The children mirror the rows of the grid and are rebuilt from nothing, so deleted rows
        // lose their nodes. IDRF_C needs at least one row.
        m_tree.removeChildren(QStringLiteral("IDRF"));
        if (m_grid.rows() > 0)
            addNode(QStringLiteral("IDRF"), QStringLiteral("IDRF_C"));
        const int idColumn = m_grid.columnIndex(QStringLiteral("IDRF_ID"));
        const int condColumn = m_grid.columnIndex(QStringLiteral("IDRF_CONDITION"));
        for (int row = 0; row < m_grid.rows(); ++row) {
            const QString id = m_grid.value(row, idColumn).toString();
            const QString condition = m_grid.value(row, condColumn).toString();
            // A condition that has to be split is reported as such, and the message about an
            // invalid definition is left for the remaining bad ones. The loop continues after
            // either warning, so each row gets a node.
            const IdrfCondParts parts = ParseIdrfCondition(condition);
            if (parts.splitManually)
                warn(QStringLiteral("The IDRF record where:\r\nIDRF_CONDITION='") + condition
                     + QStringLiteral("'\r\nmust be split manually"));
            else if (!parts.valid)
                warn(QStringLiteral("Invalid IDRF definition in\r\nIDRF_VIEW_NAME=\"")
                     + m_grid.value(row, QStringLiteral("IDRF_VIEW_NAME")).toString()
                     + QStringLiteral("\"\r\nIDRF_CONDITION=\"") + condition
                     + QStringLiteral("\"\r\nThis issue needs to be fixed manually in the database.\r\n"));
            // An invalid row stays visible but locked, and NodeClick does not open it.
            m_tree.addNode(QStringLiteral("IDRF"), QStringLiteral("IDRF_ID ") + id,
                           QStringLiteral("IDRF ") + parts.alias, QStringLiteral("IDRF_ID=") + id,
                           parts.valid ? DbsConfTree::FolderClosed : DbsConfTree::FolderLocked);
        }
    }
}

// Opens the table of a clicked node and keeps one branch open per level. The pending row is
// written first, because opening another table replaces what the grid shows. An unknown or locked
// node changes nothing.
void DbsConfModel::NodeClick(const QString &key)
{
    const DbsConfNode *node = m_tree.node(key);
    if (!node || node->image == DbsConfTree::FolderLocked)
        return;
    // The unwritten change of the current row goes first; when the
    // database refuses it the view stays open with the change.
    if (m_grid.rowChanged() && !m_grid.writeRow()) {
        warn(QStringLiteral("The change of the current row was not written: ") + m_grid.lastError());
        return;
    }
    const QString parent = node->parent;
    // The children and the siblings are closed, the clicked node itself is not touched yet; its
    // own state decides the next step.
    for (const QString &child : node->children)
        m_tree.setExpanded(child, false);
    if (!parent.isEmpty()) {
        for (const QString &sibling : m_tree.children(parent)) {
            if (sibling != key)
                m_tree.setExpanded(sibling, false);
        }
    }
    node = m_tree.node(key);
    QString open = key;
    // Only nodes without children are toggled. A closed one opens and shows its own table; an open
    // one closes and the view goes up to the parent, or stays on the node if it has none. A node
    // with children keeps its state and its table is shown.
    if (!node->expanded && node->children.isEmpty()) {
        m_tree.setExpanded(key, true);
    } else if (node->expanded && node->children.isEmpty()) {
        m_tree.setExpanded(key, false);
        open = parent.isEmpty() ? key : parent;
    }
    msTable = open;
    m_tree.select(msTable);
    OpenTableView(msTable, mlIcfgId);
}

// For the root this chooses the interface: the current ICFG row supplies the id, the description
// and the FktLogo for everything opened below it. Other nodes merely show their table. Each
// refusal closes the root again and leaves mlIcfgId as it was.
void DbsConfModel::Expand(const QString &key)
{
    if (key != Root) {
        msTable = key;
        OpenTableView(msTable, mlIcfgId);
        return;
    }
    // Written first, so that the id and logo read below are those the database has accepted.
    if (m_grid.rowChanged() && !m_grid.writeRow()) {
        warn(QStringLiteral("The change of the current row was not written: ") + m_grid.lastError());
        m_tree.setExpanded(Root, false);
        return;
    }
    QStringList types;
    if (!FktLogoListExists())
        InitFktLogoList();
    GetFktLogoList(QStringLiteral("QOR"), types);
    const QString fktLogo = currentText(QStringLiteral("ICFG_FKT_LOGO"));
    // A logo that is not in the QOR list becomes empty text, and the next test then refuses it
    // together with a view that has no ICFG_ID column.
    msCurFktLogo = types.contains(fktLogo) ? fktLogo : QString();
    if (msCurFktLogo.isEmpty() || m_grid.columnIndex(QStringLiteral("ICFG_ID")) < 0) {
        warn(QStringLiteral("Please select a valid FktLogo in ICFG_FKT_LOGO"));
        m_tree.setExpanded(Root, false);
        return;
    }
    m_tree.setExpanded(Root, true);
    msTable = Root;
    // The id falls back to 0, which stands for no interface. Id, description, schemas and caption
    // are set before OpenTableView, so that the view is built for the new interface.
    mlIcfgId = numberOf(m_grid.currentValue(QStringLiteral("ICFG_ID"))).value_or(0);
    msIcfgDesc = currentText(QStringLiteral("ICFG_LONGDESC"));
    CheckLinkSchemas(mlIcfgId, msCurFktLogo);
    setBaseCaption(QStringLiteral("Qor5 Database Configuration for ") + msIcfgDesc + QStringLiteral(" (")
                   + QString::number(mlIcfgId) + QLatin1Char(')'));
    m_tree.select(Root);
    OpenTableView(msTable, mlIcfgId);
}

// Leaves the interface. With mlIcfgId back at 0 the root table gives the key ICFG0, the state
// before a choice in which UpdateConfTree and SetNewRowDefaults work without an interface. Closing
// any other node has no effect here.
void DbsConfModel::Collapse(const QString &key)
{
    if (key != Root)
        return;
    m_tree.setExpanded(Root, false);
    msTable = Root;
    mlIcfgId = 0;
    m_tree.select(Root);
    OpenTableView(msTable, mlIcfgId);
}

// ---- IDCO selector nodes ----

bool DbsConfModel::isIdcoSelectorKey(const QString &key)
{
    // The prefix has five characters, so at least one more is required before the rest is looked
    // up as a selector. For IDCO_P=E the lookup gets P=E. IDCO and IDCO_A are folders and give
    // false.
    return key.size() > 5 && key.startsWith(QStringLiteral("IDCO_")) && key != QStringLiteral("IDCO_A")
           && DbsSelectorColumns::ByLetter(key.mid(5));
}

// Adds the child nodes of an IDCO node. The grid must show the rows of msTable, since the path and
// the values come from there and only the place in the tree comes from nodeKey.
void DbsConfModel::fillIdcoNode(const QString &nodeKey)
{
    // The values of the node's selector in the rows the grid shows.
    QStringList values;
    // The last segment of the path names the column to collect. For the plain folder, or a column
    // the grid lacks, the index is -1, the loop does not run and Children gets an empty list.
    // Values are passed once per row, repetitions included.
    const QStringList segments = DbsSelectorColumns::Segments(msTable);
    const QString column = segments.isEmpty() ? QString() : DbsSelectorColumns::Column(segments.last());
    const int at = column.isEmpty() ? -1 : m_grid.columnIndex(column);
    for (int row = 0; at >= 0 && row < m_grid.rows(); ++row)
        values.append(m_grid.value(row, at).toString());
    for (const DbsSelectorColumns::Node &child :
         DbsSelectorColumns::Children(msTable, nodeKey, msIdcoSelect, values))
        m_tree.addNode(nodeKey, child.key, child.text, child.where);
}

// Copies the IDCO rows of a value node under a new label and opens the copy. The cloner does the
// work in the database; the tree is changed only after it has succeeded.
bool DbsConfModel::CloneIdcoNode(const QString &sourceKey, const QString &label)
{
    QString value;
    QString why;
    // The target key is worked out beforehand only to see whether the tree already has such a
    // node. The cloner receives it as in use and gives the verdict; if no key can be formed, the
    // list stays empty and the message comes from the cloner's own result.
    const std::optional<QString> target = IdcoCloner::TargetKey(sourceKey, label, value, why);
    QStringList inUse;
    if (target && m_tree.contains(*target))
        inUse.append(*target);
    IdcoCloner cloner(m_db);
    const IdcoCloner::Result result = cloner.Clone(mlIcfgId, sourceKey, label, inUse);
    if (!result.ok) {
        warn(result.invalidName ? result.error
                                : QStringLiteral("Error in \"") + label + QStringLiteral("\" (") + result.error
                                      + u')');
        return false;
    }
    QString source = sourceKey;
    // A source key may carry the mark _Clone, which no lookup in the tree should see:
    // IDCO_P=E_Clone is searched as IDCO_P=E. The copy becomes a sibling of that node, or goes
    // under IDCO if the node is not found.
    source.remove(QStringLiteral("_Clone"));
    const DbsConfNode *node = m_tree.node(source);
    const QString parent = node ? node->parent : QStringLiteral("IDCO");
    m_tree.addNode(parent, result.key, label, DbsSelectorColumns::NodeWhere(result.key, msIdcoSelect));
    m_tree.select(result.key);
    msTable = result.key;
    OpenTableView(msTable, mlIcfgId);
    return true;
}

// ---- Node commands ----

bool DbsConfModel::deleteIdcoNode()
{
    // The question and the statement are built from the same segments, so the user confirms
    // exactly the restriction that is executed. A path without any value segment restricts by
    // interface alone, and the question then shows no WHERE part.
    QString where;
    QString sql;
    QList<SqlParam> params = {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}};
    for (const QString &segment : DbsSelectorColumns::Segments(msTable)) {
        if (!DbsSelectorColumns::IsValueSegment(segment) || !DbsSelectorColumns::ByLetter(segment))
            continue;
        // The value follows the letter and the equals sign: P=E gives E.
        const QString value = segment.mid(2);
        where += (where.isEmpty() ? QStringLiteral("\r\n WHERE ") : QStringLiteral(" AND "))
                 + DbsSelectorColumns::Attribute(segment) + QStringLiteral("=\"") + value + u'"';
        // The list already holds IcfgId, so the names run Sel1, Sel2 and so on and stay distinct.
        const QString name = QStringLiteral("Sel") + QString::number(params.size());
        sql += QStringLiteral(" AND ") + DbsSelectorColumns::Column(segment) + QStringLiteral("=:") + name;
        params.append({name, Variant(value)});
    }
    if (ask(QStringLiteral("This will delete all IDCO records for \"") + msIcfgDesc + u'"' + where, 1)
        != UserPrompt::Ok)
        return false;
    SqlResult result;
    if (!run(QStringLiteral("DELETE FROM IDCO WHERE IDCO_ICFG_ID=:IcfgId") + sql, params, result)) {
        warn(QStringLiteral("Nothing was deleted: ") + m_db.lastError());
        return false;
    }
    // The selection goes up to the next value node (or the folder).
    const DbsConfNode *node = m_tree.node(msTable);
    // If the parent only names a selector and has no value, the selection moves one level further
    // up. An empty result falls back to IDCO, so msTable always names a table afterwards.
    QString up = node ? node->parent : QStringLiteral("IDCO");
    const QStringList segments = DbsSelectorColumns::Segments(up);
    if (!segments.isEmpty() && !DbsSelectorColumns::IsValueSegment(segments.last()))
        if (const DbsConfNode *level = m_tree.node(up))
            up = level->parent;
    m_tree.select(up);
    msTable = up.isEmpty() ? QStringLiteral("IDCO") : up;
    return true;
}

// Works out which commands the selected node offers, without changing any data itself. A table
// that has neither selectors nor default sets gets the untouched initial state.
DbsConfModel::NodeMenuState DbsConfModel::NodeMenu()
{
    NodeMenuState state;
    const QString key = msTable + QString::number(mlIcfgId);
    if (key >= QStringLiteral("IDCO_B") && key <= QStringLiteral("IDCO_Z")) {
        // A selector node: its rows can go, and a value node can be copied.
        state.deleteEnabled = true;
        const QStringList segments = DbsSelectorColumns::Segments(msTable);
        // Only a last segment with a value, such as P=E, can be copied; a segment P alone just
        // groups the values below it.
        state.cloneEnabled = !segments.isEmpty() && segments.last().contains(QLatin1Char('='));
        return state;
    }
    static const QStringList withDefaults
        = {QStringLiteral("IDRV"), QStringLiteral("IDRF"), QStringLiteral("IDRF_C"), QStringLiteral("IERR")};
    if (msTable == Root) {
        state.checkVisible = true;
        const DbsConfNode *root = m_tree.node(Root);
        // Mirrors DeleteNode, which refuses the root while no interface is open.
        state.deleteEnabled = root && root->expanded && mlIcfgId != 0;
    } else if (!withDefaults.contains(msTable)) {
        return state;
    }
    state.configureVisible = true;
    bool found = false;
    int sets = 1;
    // Asks with false, as SetNewRowDefaults does before it creates anything, so that opening the
    // menu only learns whether sets exist and how many. The captions are cut to that number.
    CreateDefaultRows(false, msTable, 1, true, found, sets);
    state.configureEnabled = found;
    if (found)
        state.defaultCaptions = DefaultSetCaptions(msTable).mid(0, sets);
    return state;
}

// Deletes what the selected node stands for: the rows of an IDCO selector, or at the root the
// interface's rows in its related tables. It needs an open interface; other nodes return false.
bool DbsConfModel::DeleteNode()
{
    if (isIdcoSelectorKey(msTable) && mlIcfgId != 0)
        return deleteIdcoNode();
    if (msTable != Root || mlIcfgId == 0)
        return false;
    const int answer
        = ask(QStringLiteral("Would you like to remove all records from all related tables for \"") + msIcfgDesc
                  + QStringLiteral("\" then select \"YES\", for a selection of tables press \"NO\""),
              BoxYesNoCancel);
    // Yes takes all related tables and No asks for each one. Cancel, or closing the box, deletes
    // nothing.
    if (answer != UserPrompt::Yes && answer != UserPrompt::No)
        return false;
    QStringList tables;
    // All questions are answered before the transaction begins, so no transaction stays open while
    // the user decides. After Yes the first test fails and the single questions are skipped.
    for (int i = 1; i <= 19; ++i) {
        const QString t = RelatedTable(i);
        if (answer == UserPrompt::No
            && ask(QStringLiteral("Would you like to remove all records from \"") + t
                       + QStringLiteral("\" table for \"") + msIcfgDesc + QLatin1Char('"'),
                   BoxYesNo)
                   != UserPrompt::Yes)
            continue;
        tables.append(t);
    }
    if (tables.isEmpty())
        return false;
    // All tables or none: a failing statement takes back the ones before it.
    if (!m_db.begin()) {
        warn(QStringLiteral("The deletion could not start: ") + m_db.lastError());
        return false;
    }
    qint64 deleted = 0;
    for (const QString &t : tables) {
        SqlResult result;
        // Relies on each related table naming its interface column after itself, as in
        // IDRV_ICFG_ID. The table name is put into the text and the interface number is bound.
        const QString statement
            = QStringLiteral("DELETE FROM ") + t + QStringLiteral(" WHERE ") + t + QStringLiteral("_ICFG_ID=:IcfgId");
        if (!run(statement, {{QStringLiteral("IcfgId"), Variant(mlIcfgId)}}, result)) {
            // The reason is saved before the rollback, which may replace the last error. If the
            // third of three tables fails, the rows of the first two are back afterwards.
            const QString reason = m_db.lastError();
            m_db.rollBack();
            warn(QStringLiteral("Nothing was deleted: \"") + statement + QStringLiteral("\" failed (") + reason
                 + QLatin1Char(')'));
            return false;
        }
        deleted += result.rowsAffected;
    }
    // The deletions count only once the commit succeeds. A failed one is rolled back and reported
    // like a failed statement.
    if (!m_db.commit()) {
        const QString reason = m_db.lastError();
        m_db.rollBack();
        warn(QStringLiteral("Nothing was deleted: ") + reason);
        return false;
    }
    Q_UNUSED(deleted);
    return true;
}

} // namespace qor
