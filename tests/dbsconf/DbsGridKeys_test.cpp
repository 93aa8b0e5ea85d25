// The keys of the editor's grid on SQLite and PostgreSQL: Down on the last
// row of a call-accounting or itemizer view appends its next row (and only
// there), Delete removes the selected rows only where the grid may delete
// rows, Enter starts editing or re-reads the row, and the next itemizer row
// moves the copy on to the next sub-total with its description of the same
// kind.
#include "dbsconf/DbsGridKeys.h"
#include "dbsconf/DbsRowCommands.h"

#include "DbsEditorFixture.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

class GridKeys : public DbsEditorFixture
{
protected:
    int count(const char *table) { return text(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toInt(); }
    // The department codes with a sub-total (the plain codes' default row
    // that opening the folder adds has none).
    int itemizerRows() { return text(QStringLiteral("SELECT COUNT(*) FROM IDCO WHERE IDCO_SUB_TTL IS NOT NULL")).toInt(); }
    // The itemizer view of an interface that selects by sub-total only,
    // opened from its tree node as the window opens it; the interface's
    // postings carry the sub-totals S1 to S4 and the discount D1.
    void openItemizerView()
    {
        ASSERT_TRUE(model.EditCell(0, model.grid().columnIndex(QStringLiteral("ICFG_FKT_LOGO")),
                                   Variant(QStringLiteral("CSB"))));
        model.Expand(QStringLiteral("ICFG"));
        ASSERT_EQ(model.icfgId(), 1);
        exec(QStringLiteral("DELETE FROM ISCH"));
        model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
        ASSERT_EQ(model.itemizerCodes().join(u' '), QStringLiteral("DF S1 S2 S3 S4 D1"));
        exec(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'I' WHERE IDRV_ICFG_ID = 1"));
        for (int n : {1, 2})
            exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_MULTI, IDCO_SUB_TTL,"
                                " IDCO_LONGDESC) VALUES (%1, 1, 100, 1, 'S%2', 'Subtotal%2')")
                     .arg(9 + n)
                     .arg(n));
        model.Expand(QStringLiteral("IDRV"));
        ASSERT_EQ(model.idcoSelect(), QStringLiteral("I"));
        model.Expand(QStringLiteral("IDCO"));
        model.NodeClick(QStringLiteral("IDCO_I"));
        ASSERT_EQ(model.table(), QStringLiteral("IDCO_I"));
        ASSERT_EQ(model.tree().selected(), QStringLiteral("IDCO_I"));
        ASSERT_EQ(model.grid().rows(), 2) << prompt.shown.join('\n').toStdString();
        // The notes on the interface's schemas.
        prompt.shown.clear();
    }

    DbsRowCommands commands{model};
    DbsGridKeys keys{model, commands};
};

TEST_P(GridKeys, DownOnTheLastCallAccountingRowAddsTheNextPrefixOnlyInTheRangeMode)
{
    exec(QStringLiteral("DELETE FROM ICTS"));
    for (const char *row : {"5, '0049', 'Germany'", "6, '0044', 'United Kingdom'"})
        exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_CAS_TYPE, ICTS_CAS_DIAL,"
                            " ICTS_LONGDESC) VALUES (%1)")
                 .arg(QString::fromLatin1(row).replace(QStringLiteral(", '0"), QStringLiteral(", 1, 1, 2, '0"))));
    struct Case
    {
        int casMode;
        bool lastRow;
        int rows; // what the view shows
        int added;
    };
    // The plain mode shows only the rows without a type: here the row it
    // proposes for its empty view, which the range mode then shows last.
    for (const Case c : {Case{2, false, 2, 0}, Case{0, true, 1, 0}, Case{2, true, 3, 1}}) {
        ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), c.casMode, false));
        ASSERT_EQ(model.grid().rows(), c.rows);
        model.grid().setCurrentRow(c.lastRow ? model.grid().rows() - 1 : 0);
        const int before = count("ICTS");
        const DbsGridKeys::Outcome outcome = keys.KeyDown(DbsConfModel::KeyDown, false, false);
        EXPECT_FALSE(outcome.taken) << "the grid moves on with the key";
        EXPECT_EQ(count("ICTS"), before + c.added) << "mode " << c.casMode << " last " << c.lastRow;
    }
    // The copy of the last typed row takes the prefix after 0044 in the list.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS WHERE ICTS_CAS_DIAL = '0045'")), QStringLiteral("1"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
}

TEST_P(GridKeys, TheNextItemizerRowTakesTheNextSubTotalAndADescriptionOfTheSameKind)
{
    ASSERT_NO_FATAL_FAILURE(openItemizerView());
    model.grid().setCurrentRow(0); // the command starts from the last row itself
    ASSERT_TRUE(keys.AddNextIdcoRow()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(itemizerRows(), 3);
    const QString id = text(QStringLiteral("SELECT MAX(IDCO_ID) FROM IDCO"));
    EXPECT_GT(id.toInt(), 11);
    EXPECT_EQ(text(QStringLiteral("SELECT IDCO_SUB_TTL FROM IDCO WHERE IDCO_ID = ") + id), QStringLiteral("S3"));
    EXPECT_EQ(text(QStringLiteral("SELECT IDCO_LONGDESC FROM IDCO WHERE IDCO_ID = ") + id), QStringLiteral("Subtotal3"));
    EXPECT_EQ(text(QStringLiteral("SELECT IDCO_ZDCO_ID FROM IDCO WHERE IDCO_ID = ") + id), QStringLiteral("100"));
    EXPECT_EQ(model.grid().currentRow(), model.grid().rows() - 1);
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("IDCO_ID")).toString(), id);
    EXPECT_FALSE(model.grid().rowChanged());

    // The next one is the next item of the list, also across kinds.
    ASSERT_TRUE(keys.AddNextIdcoRow());
    ASSERT_TRUE(keys.AddNextIdcoRow());
    EXPECT_EQ(texts(QStringLiteral("SELECT IDCO_SUB_TTL FROM IDCO WHERE IDCO_SUB_TTL IS NOT NULL ORDER BY IDCO_ID")),
              (QStringList{QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"), QStringLiteral("S4"),
                           QStringLiteral("D")}));

    // The last code of the list has no next one: the copy keeps it, and its
    // description stays of the kind the copied one was.
    exec(QStringLiteral("UPDATE IDCO SET IDCO_SUB_TTL = 'D1', IDCO_LONGDESC = 'SI=D1' WHERE IDCO_ID = "
                        "(SELECT MAX(IDCO_ID) FROM IDCO)"));
    ASSERT_TRUE(keys.AddNextIdcoRow());
    EXPECT_EQ(texts(QStringLiteral("SELECT IDCO_SUB_TTL FROM IDCO WHERE IDCO_SUB_TTL IS NOT NULL ORDER BY IDCO_ID")).mid(4),
              (QStringList{QStringLiteral("D1"), QStringLiteral("D1")}));
    EXPECT_EQ(text(QStringLiteral("SELECT IDCO_LONGDESC FROM IDCO WHERE IDCO_ID = (SELECT MAX(IDCO_ID) FROM IDCO)")),
              QStringLiteral("SI=D1"));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
}

TEST_P(GridKeys, DownAddsAnItemizerRowOnlyOnTheLastRowOfANodeWithoutChildren)
{
    ASSERT_NO_FATAL_FAILURE(openItemizerView());
    model.grid().setCurrentRow(0);
    keys.KeyDown(DbsConfModel::KeyDown, false, false);
    EXPECT_EQ(itemizerRows(), 2) << "not the last row";

    // A node that still has value nodes below it leaves the key to the grid.
    model.tree().addNode(QString(), QStringLiteral("IDCO_I"), QStringLiteral("SalesItemizer"), QString());
    model.tree().addNode(QStringLiteral("IDCO_I"), QStringLiteral("IDCO_I=S1"), QStringLiteral("SalesItemizer S1"),
                         QString());
    model.tree().select(QStringLiteral("IDCO_I"));
    model.grid().setCurrentRow(1);
    keys.KeyDown(DbsConfModel::KeyDown, false, false);
    EXPECT_EQ(itemizerRows(), 2) << "the node has children";

    model.tree().removeChildren(QStringLiteral("IDCO_I"));
    model.grid().setCurrentRow(1);
    keys.KeyDown(DbsConfModel::KeyDown, false, false);
    EXPECT_EQ(itemizerRows(), 3);
    EXPECT_EQ(text(QStringLiteral("SELECT IDCO_SUB_TTL FROM IDCO WHERE IDCO_ID = (SELECT MAX(IDCO_ID) FROM IDCO)")),
              QStringLiteral("S3"));
}

TEST_P(GridKeys, DeleteRemovesTheSelectedRowsOnlyWhereTheGridMayDeleteRows)
{
    exec(QStringLiteral("INSERT INTO ILAN (ILAN_ID, ILAN_ICFG_ID, ILAN_QOR, ILAN_LONGDESC) VALUES (40, 1, 'DE', 'x')"));
    ASSERT_TRUE(model.Connect(connection, QStringLiteral("ILAN"), 1));
    const int languages = count("ILAN");
    ASSERT_GE(languages, 2);

    // No row selected: the key is the grid's, nothing is deleted.
    EXPECT_FALSE(keys.KeyDown(DbsConfModel::KeyDelete, false, false).taken);
    EXPECT_EQ(count("ILAN"), languages);

    model.selectRow(rowOf(QStringLiteral("ILAN_ID"), 40));
    prompt.answers = {UserPrompt::Ok};
    EXPECT_TRUE(keys.KeyDown(DbsConfModel::KeyDelete, false, false).taken);
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("1 rows will be deleted!")});
    EXPECT_EQ(count("ILAN"), languages - 1);
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ILAN WHERE ILAN_ID = 40")), QStringLiteral("0"));

    // The driver row of an interface may not be deleted from the grid.
    ASSERT_TRUE(model.Connect(connection, QStringLiteral("IDRV"), 1));
    const int drivers = count("IDRV");
    model.selectRow(0);
    prompt.shown.clear();
    prompt.answers = {UserPrompt::Ok};
    EXPECT_TRUE(keys.KeyDown(DbsConfModel::KeyDelete, false, false).taken);
    EXPECT_EQ(count("IDRV"), drivers);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
}

TEST_P(GridKeys, EnterStartsEditingOrReadsTheRowAgain)
{
    ASSERT_TRUE(model.Connect(connection, QStringLiteral("ILAN"), 1));
    model.grid().setCurrentRow(0);
    const DbsGridKeys::Outcome start = keys.KeyDown(DbsConfModel::KeyEnter, false, false);
    EXPECT_TRUE(start.startEdit);
    EXPECT_TRUE(start.taken);

    // Changed behind the grid's back: Enter in an open editor re-reads it.
    const QString id = model.grid().currentValue(QStringLiteral("ILAN_ID")).toString();
    exec(QStringLiteral("UPDATE ILAN SET ILAN_LONGDESC = 'Renamed' WHERE ILAN_ID = ") + id);
    const DbsGridKeys::Outcome end = keys.KeyDown(DbsConfModel::KeyEnter, false, true);
    EXPECT_FALSE(end.startEdit);
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("ILAN_LONGDESC")).toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("ILAN_ID")).toString(), id);
}

INSTANTIATE_TEST_SUITE_P(Backends, GridKeys, BothBackends(), BackendNamer());

} // namespace
