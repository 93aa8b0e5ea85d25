// Edge numbers in the cells that the database editor reads as numbers: each
// cell of the list of row numbers (server/sweep/RowNumbers.h) takes in turn
// every edge value, typed into the row as the user would, and the value
// list that reads it is set up and opened. What a list makes of a value is
// its own (a list, or none for a value it cannot take); the sweep holds
// that nothing it computes is undefined, which the sanitizer build turns
// into a failed entry, and that each list was opened at all.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsPickerFixture.h"
#include "server/sweep/RowNumbers.h"

#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

class DbsEditorRowSweep : public DbsPickerFixture
{};

TEST_P(DbsEditorRowSweep, EveryValueListOnEdgeNumbers)
{
    // Wake-up handled outside, so that the time-outs count the trials.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 2 WHERE ICFG_ID = 1"));
    ASSERT_EQ(model.xmlOut().AddSchemaCache(
                  QStringLiteral("<Schema name=\"WakeupSetSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                 "<AttributeType name=\"RoomNum\"/><ElementType name=\"WakeupSet\">"
                                 "<attribute type=\"RoomNum\"/></ElementType></Schema>")),
              0);
    exec(QStringLiteral("INSERT INTO IDLR (IDLR_ID, IDLR_ICFG_ID, IDLR_XPDA_QOR_CODE, IDLR_KEY_CODE_POS, "
                        "IDLR_KEY_CODE_VAL) VALUES (11, 1, 'MB', 3, '1')"));
    exec(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_DIGITS) VALUES (3, 1, 3)"));
    // The column whose value list reads each cell.
    const struct
    {
        const char *cell;
        const char *list;
    } readers[] = {
        {"IDRV_WAK_RETNUM", "IDRV_WAK_RETTIME"}, {"IDRV_TR2_NUM", "IDRV_FEATURES"},
        {"IDRV_VM_NOTIFY", "IDRV_FEATURES"},     {"ICFG_DLS_TYP", "ICFG_DLS_ICFG_ID"},
        {"IDLR_KEY_CODE_POS", "IDLR_PRIORITY"},  {"IRMS_DEST_TYPE", "IRMS_DEST_ID"},
        {"IRND_DIGITS", "IRND_PRECISION"},
    };
    int swept = 0;
    // The interface's own row first: the editor starts on it, and the
    // tables below it open from there.
    const int at = model.grid().columnIndex(QStringLiteral("ICFG_ID"));
    for (int r = 0; r < model.grid().rows(); ++r)
        if (model.grid().value(r, at).toString() == QStringLiteral("1"))
            model.grid().setCurrentRow(r);
    for (const char *table : {"ICFG", "IDRV", "IDLR", "IRMS", "IRND"}) {
        for (const QString &column :
             SweptColumns("DbsEditorRowSweep.EveryValueListOnEdgeNumbers", QLatin1String(table))) {
            const QString cell = column.section(u'.', 1);
            const auto reader = std::find_if(std::begin(readers), std::end(readers),
                                             [&](const auto &r) { return cell == QLatin1String(r.cell); });
            ASSERT_NE(reader, std::end(readers)) << "no value list reads " << cell.toStdString();
            const QString list = QLatin1String(reader->list);
            if (model.table() != QLatin1String(table))
                open(QLatin1String(table));
            int opened = 0;
            for (QString edge : RowEdgeValues()) {
                SCOPED_TRACE((column + QStringLiteral(" = ") + edge).toStdString());
                edge.remove(u'\'');
                setCell(cell, Variant(edge));
                DbsColumnValues values(model);
                values.setUp(list);
                opened += values.pick(list).has_value() ? 1 : 0;
            }
            EXPECT_GT(opened, 0) << list.toStdString() << " never opened on " << cell.toStdString();
            ++swept;
        }
    }
    EXPECT_EQ(swept, int(std::size(readers)));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsEditorRowSweep, BothBackends(), BackendNamer());

} // namespace
