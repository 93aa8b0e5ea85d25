// Edge numbers in every column of the tables the database editor reads. For
// each table of the swept list (server/sweep/RowNumbers.h) the columns come
// from the database's own schema; at each edge value one row of the
// interface is stored with every column but its keys at that value, and the
// keys are typed into it as the user would (stored, they would lose the
// row). The table is opened on that row, and every column's value list is
// set up and opened and the row commands that read the row run, with the
// root's expansion on the interface's row, the range dialogs' writers and
// the room editor. On PostgreSQL a typed column takes only what its type
// holds: a value it refuses is skipped there. What a
// list makes of a value is its own (a list, or none for a value it cannot
// take); the sweep holds that nothing it computes is undefined, which the
// sanitizer build turns into a failed entry, that the lists were opened
// at all, and that the views reading a swept row open their lists at each
// of its edges. The tariff's internal split is a list of <code>:<percent> shares:
// its shares take the edge values, and its slider is placed and dragged on
// every share.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DbsRowCommands.h"
#include "dbsconf/DbsSplitSlider.h"
#include "dbsconf/DbsTariffValues.h"
#include "dbsconf/IctsRangeWriter.h"
#include "dbsconf/IrmsRangeWriter.h"
#include "dbsconf/IrmsRoomEditor.h"
#include "DbsTestCell.h"
#include "server/sweep/RowNumbers.h"

#include "core/RaisedError.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"

#include "support/Printers.h"

#include <QSet>

#include <cmath>
#include <cstdlib>
#include <optional>

using namespace qor;
using namespace qor::test;

namespace {

struct SchemaColumn
{
    QString name;
    bool primary = false;
    // The row's own key or the interface it belongs to: the columns that
    // find the row.
    bool key = false;
    // PostgreSQL's type of the column (its precision and scale for a
    // numeric); empty on the embedded database, which takes any value.
    QString type;
    int precision = -1;
    int scale = -1;
};

// Whether a PostgreSQL column of a numeric type holds the edge value, by the
// type's documented range: the integer types hold a value whose rounding
// lies in their width (not the exponent text, which their input refuses),
// numeric(p, s) one whose rounding to s places has at most p - s places
// before the point, the floating types every number.
std::optional<bool> PgHolds(const SchemaColumn &c, const QString &edge)
{
    static const QHash<QString, std::pair<long double, long double>> widths = {
        {QStringLiteral("smallint"), {-32768.0L, 32767.0L}},
        {QStringLiteral("integer"), {-2147483648.0L, 2147483647.0L}},
        {QStringLiteral("bigint"), {-9223372036854775808.0L, 9223372036854775807.0L}},
    };
    const bool text = edge.startsWith(u'\'');
    const long double v = std::strtold(QString(edge).remove(u'\'').toLatin1().constData(), nullptr);
    if (widths.contains(c.type)) {
        const auto [low, high] = widths.value(c.type);
        const long double r = std::round(v);
        return !text && r >= low && r <= high;
    }
    if (c.type == QStringLiteral("numeric")) {
        if (c.precision < 0)
            return true;
        const long double scaled = std::round(v * std::pow(10.0L, c.scale));
        return std::fabs(scaled) < std::pow(10.0L, c.precision);
    }
    if (c.type == QStringLiteral("real") || c.type == QStringLiteral("double precision"))
        return true;
    return std::nullopt; // not a number
}

class DbsEditorRowSweep : public DbsPickerFixture
{
protected:
    // The table's columns by the database's schema.
    std::vector<SchemaColumn> schemaColumns(const QString &table)
    {
        if (GetParam() == SqlBackend::Postgres)
            return pgColumns(table);
        SqlResult r;
        EXPECT_TRUE(model.database().run(QStringLiteral("PRAGMA table_info(") + table + QLatin1Char(')'), r));
        std::vector<SchemaColumn> columns;
        for (const QList<Variant> &row : r.rows) {
            const QString name = row.value(1).toString();
            const bool primary = row.value(5).toString() != QStringLiteral("0");
            SchemaColumn c;
            c.name = name;
            c.primary = primary;
            c.key = primary || name == table + QStringLiteral("_ICFG_ID");
            columns.push_back(c);
        }
        return columns;
    }

    // The columns as PostgreSQL's catalogue gives them, in the order of
    // SELECT *.
    std::vector<SchemaColumn> pgColumns(const QString &table)
    {
        SqlResult r;
        EXPECT_TRUE(model.database().run(
            QStringLiteral("SELECT UPPER(c.column_name), c.data_type, c.numeric_precision, c.numeric_scale,"
                           " EXISTS (SELECT 1 FROM information_schema.table_constraints t"
                           " JOIN information_schema.key_column_usage k ON k.constraint_name = t.constraint_name"
                           " AND k.table_schema = t.table_schema AND k.table_name = t.table_name"
                           " WHERE t.constraint_type = 'PRIMARY KEY' AND t.table_schema = c.table_schema"
                           " AND t.table_name = c.table_name AND k.column_name = c.column_name)"
                           " FROM information_schema.columns c"
                           " WHERE c.table_schema = current_schema() AND c.table_name = LOWER(:Table)"
                           " ORDER BY c.ordinal_position"),
            {{QStringLiteral("Table"), Variant(table)}}, r))
            << model.database().lastError().toStdString();
        std::vector<SchemaColumn> columns;
        bool anyPrimary = false;
        for (const QList<Variant> &row : r.rows) {
            SchemaColumn c;
            c.name = row.value(0).toString();
            c.type = row.value(1).toString();
            c.precision = HasValue(row.value(2)) ? row.value(2).toString().toInt() : -1;
            c.scale = HasValue(row.value(3)) ? row.value(3).toString().toInt() : 0;
            const QString pk = row.value(4).toString().toLower();
            c.primary = pk == QStringLiteral("true") || pk == QStringLiteral("1") || pk == QStringLiteral("t");
            anyPrimary = anyPrimary || c.primary;
            columns.push_back(c);
        }
        // A table made without a declared key is found by its own id.
        for (SchemaColumn &c : columns) {
            if (!anyPrimary)
                c.primary = c.name == table + QStringLiteral("_ID");
            c.key = c.primary || c.name == table + QStringLiteral("_ICFG_ID");
        }
        return columns;
    }

    // Opens the table's view of the interface anew, as a click on its node
    // does (the root's expansion would choose the interface again).
    bool reopen(const QString &node)
    {
        model.grid().dropChange();
        if (node == AllInterfaces) {
            model.Collapse(QStringLiteral("ICFG"));
            model.OpenTableView(QStringLiteral("ICFG"), 0);
            return model.table() == QStringLiteral("ICFG") && model.icfgId() == 0;
        }
        if (node == QStringLiteral("ICFG"))
            model.NodeClick(node);
        else
            model.Expand(node);
        return model.table() == node;
    }

    // The list of all interfaces, before one is chosen.
    static constexpr const char *AllInterfaces = "ICFG0";

    // Makes the row whose key is id current.
    bool findRow(const QString &keyColumn, const Variant &id)
    {
        DbsGridModel &grid = model.grid();
        for (int r = 0; r < grid.rows(); ++r)
            if (grid.value(r, keyColumn).toString() == id.toString()) {
                grid.setCurrentRow(r);
                return true;
            }
        return false;
    }

    // The internal split's slider on every share of the cell, each placed
    // and dragged across the scale.
    static void slideEveryShare(const QStringList &codes, const QString &stored)
    {
        QString cleaned;
        QStringList items;
        try {
            items = DbsTariffValues::SplitItems(codes, stored, cleaned);
        } catch (const RaisedError &) {
            return; // a sum beyond 32 bits opens no list
        }
        // Each drag on the shares as stored: a drag rewrites them.
        for (int current = 1; current < items.size(); ++current)
            for (int to : {0, 50, DbsSplitSlider::Max}) {
                FakeCell cell(QStringLiteral("ICTT_INT_SPLT"), cleaned);
                DbsMultiPicker list;
                list.setItems(items);
                list.open(cell);
                for (int i = 1; i < list.count(); ++i)
                    list.setTicked(i, true);
                list.setCurrent(current);
                DbsSplitSlider slider(list);
                slider.place();
                if (slider.visible())
                    slider.moved(to);
            }
    }
};

TEST_P(DbsEditorRowSweep, EveryValueListOnEdgeNumbers)
{
    // Wake-up handled outside, so that the time-outs count the trials.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 2 WHERE ICFG_ID = 1"));
    ASSERT_EQ(model.xmlOut().AddSchemaCache(
                  QStringLiteral("<Schema name=\"WakeupSetSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                 "<AttributeType name=\"RoomNum\"/><ElementType name=\"WakeupSet\">"
                                 "<attribute type=\"RoomNum\"/></ElementType></Schema>")),
              0);
    // A row of the interface in the swept tables that the demo hotel
    // leaves empty.
    exec(QStringLiteral("INSERT INTO IDLR (IDLR_ID, IDLR_ICFG_ID, IDLR_XPDA_QOR_CODE, IDLR_KEY_CODE_POS, "
                        "IDLR_KEY_CODE_VAL) VALUES (11, 1, 'MB', 3, '1')"));
    exec(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_DIGITS) VALUES (3, 1, 3)"));
    const QStringList codes = {QStringLiteral("DF"), QStringLiteral("S1"), QStringLiteral("T1")};
    // The value a column takes at an edge: the split's shares at the edge
    // beside an ordinary one, every other column the edge itself.
    const auto fill = [](const QString &column, const QString &edge) {
        if (column != QStringLiteral("ICTT_INT_SPLT"))
            return edge;
        const QString share = QString(edge).remove(u'\'');
        return QStringLiteral("'DF:") + share + QStringLiteral("|S1:5|T1:") + share + QLatin1Char('\'');
    };
    // The posting codes also under the external posting types, whose view
    // adds the account of the row.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'PO' WHERE IDRV_ICFG_ID = 1"));
    exec(QStringLiteral("CREATE TABLE Y6_QOR_PSAC_ID (PSAC_ID INTEGER, PSAC_LONGDESC VARCHAR(60))"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_PSAC_ID VALUES (55, 'Room account')"));
    // The PMS's workstations, which the key coders' descriptions name.
    exec(QStringLiteral("CREATE TABLE WPCA (WPCA_NETBIOSNAME VARCHAR(40), WPCA_LONGDESC VARCHAR(80))"));
    QStringList nodes;
    for (const QString &table : EditorSweptTables()) {
        if (table == QStringLiteral("ICFG"))
            nodes.append(QLatin1String(AllInterfaces));
        nodes.append(table);
        if (table == QStringLiteral("IDCO"))
            nodes.append(QStringLiteral("IDCO_P=E"));
    }
    // The lists that open on the rows as the demo hotel holds them, and
    // those that open at an edge value.
    QSet<QString> plain, opened;
    // The edge values at which the room editor loaded the swept extension.
    int roomEditorRows = 0;
    // Every column of the open view: its list set up and opened.
    const auto runLists = [&](const QString &node, QSet<QString> &into) {
        const QStringList columns = model.grid().columns();
        for (const QString &column : columns) {
            DbsColumnValues values(model);
            values.setUp(column);
            if (values.pick(column).has_value())
                into.insert(node + u'.' + column);
        }
    };
    // The views whose lists read a table's stored rows or the settings its
    // view takes from them: they open while its row is at the edge.
    const QHash<QString, QStringList> readers = {
        {QStringLiteral("ICFG"), {QStringLiteral("IDRV")}},
        {QStringLiteral("IDRV"),
         {QStringLiteral("IACC"), QStringLiteral("IDCO"), QStringLiteral("ICTT"), QStringLiteral("ICTS"),
          QStringLiteral("IRND")}},
        {QStringLiteral("ICTT"),
         {QStringLiteral("IACC"), QStringLiteral("IDCO"), QStringLiteral("ICTS"), QStringLiteral("ICTD")}},
        {QStringLiteral("IACC"), {QStringLiteral("IDCO")}},
    };
    // A reader's lists are those its view opens on the demo hotel's rows,
    // but for the lists that follow a setting the swept row holds: each
    // opens exactly when the row's stored value turns the setting on.
    struct ListFollows
    {
        const char *table;  // the swept table
        const char *list;   // the reader's list
        const char *column; // the setting's column in the swept row
        bool (*opens)(const Variant &stored);
        const char *reason;
    };
    const auto switchedOn = [](const Variant &stored) {
        const std::optional<double> n = stored.numericForm();
        return HasValue(stored) && n && *n != 0;
    };
    const auto callAccounting = [](const Variant &stored) { return RoundToInteger<qint64>(stored).value_or(0) >= 1; };
    const ListFollows follows[] = {
        {"IDRV", "ICTS.ICTS_VIP", "IDRV_VIP_CT", switchedOn,
         "the VIP code has its list while the interface's call accounting tells VIP codes apart: the Boolean value of "
         "IDRV_VIP_CT, an empty one counting as 0"},
        {"IDRV", "ICTS.ICTS_CAS_TYPE", "IDRV_CAS", callAccounting,
         "the call-accounting type has its list from call-accounting mode 1 on: IDRV_CAS rounded to a whole number"},
        {"IDRV", "ICTS.ICTS_CAS_PRFX", "IDRV_CAS", callAccounting, "the access code of the external line likewise"},
    };
    // What the readers opened at each edge, with the swept row's settings.
    struct ReaderRun
    {
        QString table;
        QString edge;
        QSet<QString> lists;
        QHash<QString, Variant> settings;
    };
    std::vector<ReaderRun> readerRuns;
    for (const QString &node : nodes) {
        SCOPED_TRACE(node.toStdString());
        const QString table = node == QLatin1String(AllInterfaces) ? QStringLiteral("ICFG") : node.section(u'_', 0, 0);
        const std::vector<SchemaColumn> schema = schemaColumns(table);
        ASSERT_FALSE(schema.empty());
        const auto primary
            = std::find_if(schema.begin(), schema.end(), [](const SchemaColumn &c) { return c.primary; });
        ASSERT_NE(primary, schema.end());
        const QString keyColumn = primary->name;
        ASSERT_TRUE(reopen(node));
        ASSERT_GT(model.grid().rows(), 0) << "no row of the interface";
        model.grid().setCurrentRow(0);
        // The interface's own row in its table, the first row elsewhere.
        const Variant id = table == QStringLiteral("ICFG") ? Variant(qint64(1)) : model.grid().value(0, keyColumn);
        ASSERT_TRUE(HasValue(id));
        SqlResult saved;
        ASSERT_TRUE(model.database().run(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                                             + keyColumn + QStringLiteral(" = :Id"),
                                         {{QStringLiteral("Id"), id}}, saved));
        ASSERT_EQ(saved.rows.size(), 1);
        ASSERT_TRUE(findRow(keyColumn, id));
        runLists(node, plain);
        // The row as it was, then the columns given at the edge; true when
        // the table still shows the row, made current.
        const auto store = [&](const QStringList &columns, const QString &edge) {
            QStringList sets;
            QList<SqlParam> params;
            for (std::size_t i = 0; i < schema.size(); ++i) {
                const QString name = QStringLiteral("V%1").arg(i);
                sets.append(
                    schema[i].name + QStringLiteral(" = ")
                    + (columns.contains(schema[i].name) ? fill(schema[i].name, edge) : QStringLiteral(":") + name));
                if (!columns.contains(schema[i].name))
                    params.append({name, saved.rows[0].value(int(i))});
            }
            params.append({QStringLiteral("Id"), id});
            SqlResult done;
            EXPECT_TRUE(model.database().run(QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ")
                                                 + sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ")
                                                 + keyColumn + QStringLiteral(" = :Id"),
                                             params, done))
                << model.database().lastError().toStdString();
            return reopen(node) && findRow(keyColumn, id);
        };
        QStringList others, keys;
        for (const SchemaColumn &c : schema)
            (c.key ? keys : others).append(c.name);
        for (const QString &edge : RowEdgeValues()) {
            SCOPED_TRACE(edge.toStdString());
            // The columns stored together; one that hides the row from its
            // table is typed instead, as the keys are.
            QStringList stored = others, typed = keys;
            if (GetParam() == SqlBackend::Postgres) {
                // A typed column refuses what its type does not hold: the
                // value is skipped there and stored in the others.
                for (const SchemaColumn &c : schema) {
                    if (c.key)
                        continue;
                    SqlResult done;
                    const bool takes = model.database().run(
                        QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ") + c.name + QStringLiteral(" = ")
                            + fill(c.name, edge) + QStringLiteral(" WHERE ") + keyColumn + QStringLiteral(" = :Id"),
                        {{QStringLiteral("Id"), id}}, done);
                    if (!takes)
                        stored.removeAll(c.name);
                }
            }
            if (!store(stored, edge)) {
                for (const QString &c : QStringList(stored)) {
                    if (!store({c}, edge)) {
                        stored.removeAll(c);
                        typed.append(c);
                    }
                }
                ASSERT_TRUE(store(stored, edge)) << "the row is no longer found";
            }
            // Every numeric column that holds the value took it, but for
            // one that would hide the row.
            for (const SchemaColumn &c : schema) {
                if (!c.key && !typed.contains(c.name) && PgHolds(c, edge).value_or(false)) {
                    EXPECT_TRUE(stored.contains(c.name))
                        << c.name.toStdString() << " (" << c.type.toStdString() << ") refused a value it holds";
                }
            }
            if (GetParam() == SqlBackend::Postgres) {
                // What the numeric columns hold now is the edge value, as
                // their type keeps it.
                SqlResult now;
                ASSERT_TRUE(model.database().run(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE ")
                                                     + keyColumn + QStringLiteral(" = :Id"),
                                                 {{QStringLiteral("Id"), id}}, now));
                ASSERT_EQ(now.rows.size(), 1);
                const long double v = std::strtold(QString(edge).remove(u'\'').toLatin1().constData(), nullptr);
                for (std::size_t i = 0; i < schema.size(); ++i) {
                    const SchemaColumn &c = schema[i];
                    if (!stored.contains(c.name) || !PgHolds(c, edge).has_value()
                        || c.name == QStringLiteral("ICTT_INT_SPLT"))
                        continue;
                    const long double got
                        = std::strtold(now.rows[0].value(int(i)).toString().toLatin1().constData(), nullptr);
                    const bool whole = c.type == QStringLiteral("smallint") || c.type == QStringLiteral("integer")
                                       || c.type == QStringLiteral("bigint") || c.scale == 0;
                    const long double want = whole ? std::round(v) : v;
                    EXPECT_LE(std::fabs(got - want), std::fabs(want) * 1e-6L + (whole ? 0.0L : 1e-4L))
                        << c.name.toStdString() << " holds " << now.rows[0].value(int(i)).toString().toStdString();
                }
            }
            for (const QString &c : typed)
                if (model.grid().columnIndex(c) >= 0)
                    setCell(c, Variant(QString(fill(c, edge)).remove(u'\'')));
            runLists(node, opened);
            DbsRowCommands(model).ShowGridMenu();
            if (table == QStringLiteral("IDCO")) {
                try {
                    model.IdcoDepartmentDescription();
                } catch (const DbsConfError &) {
                    // a code it cannot read is the command's own failure
                }
            }
            if (table == QStringLiteral("ICTS")) {
                // The range dialog prepared from the row in each of its
                // modes, and the selection changed with the row's own
                // values, as a dialog applied unchanged writes them.
                for (int mode : {IctsRangeDialog::AddRange, IctsRangeDialog::ModifySelection,
                                 IctsRangeDialog::DuplicateSelection}) {
                    IctsRangeDialog dialog;
                    IctsRangeWriter(model).Prepare(mode, dialog);
                }
                IctsRangeDialog dialog;
                IctsRangeWriter writer(model);
                if (writer.Prepare(IctsRangeDialog::ModifySelection, dialog))
                    writer.Write(IctsRangeDialog::ModifySelection, dialog);
                // The next charge row last: it moves to a new row.
                DbsRowCommands(model).NextIctsRow();
            }
            if (table == QStringLiteral("IRMS")) {
                // The range dialog preset from the row, closed unapplied and
                // applied unchanged to the row, and the room editor loading the interface's rooms and
                // working on them.
                for (int mode : {IrmsRangeDialog::Modify, IrmsRangeDialog::Duplicate}) {
                    IrmsRangeDialog dialog;
                    IrmsRangeWriter(model).WriteIrmsRange(mode, dialog, [](IrmsRangeDialog &) {});
                }
                {
                    IrmsRangeDialog dialog;
                    IrmsRangeWriter(model).WriteIrmsRange(IrmsRangeDialog::Modify, dialog,
                                                          [](IrmsRangeDialog &d) { d.ApplyClicked(); });
                }
                // The room editor shows an extension by its destination: a
                // house extension (its type -1) is shown whatever the
                // other columns hold.
                SqlResult house;
                ASSERT_TRUE(
                    model.database().run(QStringLiteral("UPDATE IRMS SET IRMS_DEST_TYPE = -1 WHERE IRMS_ID = :Id"),
                                         {{QStringLiteral("Id"), id}}, house));
                IrmsRoomEditor rooms(model.database(), model.icfgId(), QStringLiteral("QOR1"));
                if (rooms.LoadIrmsRooms() && !rooms.roomRows().isEmpty()) {
                    for (const RoomRow &room : rooms.roomRows())
                        if (room.cells.value(IrmsRoomEditor::IrmsId) == id.toString())
                            ++roomEditorRows;
                    rooms.LoadPmsRooms();
                    rooms.Import(0, int(rooms.pmsRooms().size()) - 1);
                    rooms.Modify(0, int(rooms.editRows().size()) - 1);
                }
            }
            if (node == QLatin1String(AllInterfaces)) {
                // The root's expansion chooses the interface on its row,
                // its own key and kind of link typed as the user picks it.
                setCell(keyColumn, id);
                setCell(QStringLiteral("ICFG_FKT_LOGO"), Variant(QStringLiteral("CSB")));
                model.Expand(QStringLiteral("ICFG"));
                EXPECT_EQ(model.icfgId(), 1);
            }
            if (table == QStringLiteral("ICTT")) {
                const QString share = QString(edge).remove(u'\'');
                slideEveryShare(codes, QStringLiteral("DF:") + share + QStringLiteral("|S1:5"));
                slideEveryShare(codes, QStringLiteral("DF:5|S1:") + share);
                slideEveryShare(codes, QStringLiteral("DF:") + share + QStringLiteral("|S1:") + share);
            }
            model.grid().dropChange();
            if (node == table && readers.contains(table)) {
                ReaderRun run{table, edge, {}, {}};
                for (const ListFollows &f : follows) {
                    if (table != QLatin1String(f.table))
                        continue;
                    SqlResult setting;
                    ASSERT_TRUE(model.database().run(QStringLiteral("SELECT ") + QLatin1String(f.column)
                                                         + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE ")
                                                         + keyColumn + QStringLiteral(" = :Id"),
                                                     {{QStringLiteral("Id"), id}}, setting));
                    ASSERT_EQ(setting.rows.size(), 1);
                    run.settings.insert(QLatin1String(f.column), setting.rows[0].value(0));
                }
                for (const QString &reader : readers.value(table))
                    if (reopen(reader) && model.grid().rows() > 0) {
                        model.grid().setCurrentRow(0);
                        runLists(reader, run.lists);
                    }
                readerRuns.push_back(run);
            }
        }
        // The row as it was, for the tables that open from this one.
        ASSERT_TRUE(store({}, QString()));
        if (node == QLatin1String(AllInterfaces)) {
            // The interface chosen again, as the editor's root node does.
            model.Expand(QStringLiteral("ICFG"));
            ASSERT_EQ(model.icfgId(), 1);
        }
    }
    // Each list that opens on the demo hotel's rows opened at some edge:
    // the sweep reached it.
    EXPECT_FALSE(plain.isEmpty());
    EXPECT_GT(roomEditorRows, 0) << "the room editor never loaded the swept extension";
    for (const QString &column : plain)
        EXPECT_TRUE(opened.contains(column)) << column.toStdString() << " never opened at an edge";
    // Each reader opened its lists at every edge of the row it reads.
    EXPECT_EQ(readerRuns.size(), std::size_t(readers.size()) * std::size_t(RowEdgeValues().size()));
    for (const ReaderRun &run : readerRuns) {
        for (const QString &reader : readers.value(run.table)) {
            const QString prefix = reader + u'.';
            QSet<QString> expected, got;
            for (const QString &list : plain)
                if (list.startsWith(prefix))
                    expected.insert(list);
            for (const ListFollows &f : follows) {
                if (run.table != QLatin1String(f.table) || !QLatin1String(f.list).startsWith(prefix))
                    continue;
                expected.remove(QLatin1String(f.list));
                if (f.opens(run.settings.value(QLatin1String(f.column))))
                    expected.insert(QLatin1String(f.list));
            }
            for (const QString &list : run.lists)
                if (list.startsWith(prefix))
                    got.insert(list);
            QStringList want(expected.begin(), expected.end()), have(got.begin(), got.end());
            want.sort();
            have.sort();
            EXPECT_FALSE(want.isEmpty()) << reader.toStdString() << " offers no list on the demo hotel's rows";
            EXPECT_EQ(have, want) << reader.toStdString() << " while " << run.table.toStdString() << " holds "
                                  << run.edge.toStdString();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsEditorRowSweep, BothBackends(), BackendNamer());

} // namespace
