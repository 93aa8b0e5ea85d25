// The column set-up of a whole view as the window takes it, over the demo
// hotel on both backends: the columns a rule hides are hidden in the grid
// model and come back only with the next view, locked cells refuse typing
// while their list still writes them, buttons and widths follow the rules,
// and a condition column wraps and is widened at most to the limit given.
#include "dbsconf/DbsColumnSetupApplier.h"
#include "dbsconf/DbsPickerFixture.h"

#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

class DbsColumnSetupApplierTest : public DbsPickerFixture
{
protected:
    // The call-charge settings at a level of call accounting.
    void openCharges(int casLevel)
    {
        exec(QStringLiteral("UPDATE IDRV SET IDRV_CAS = %1 WHERE IDRV_ICFG_ID = 1").arg(casLevel));
        model.Expand(QStringLiteral("IDRV"));
        ASSERT_EQ(model.casMode(), casLevel);
        model.Expand(QStringLiteral("ICTS"));
        ASSERT_EQ(model.table(), QStringLiteral("ICTS"));
        ASSERT_GT(model.grid().rows(), 0);
        model.grid().setCurrentRow(0);
    }
    int column(const QString &name)
    {
        const int at = model.grid().columnIndex(name);
        EXPECT_GE(at, 0) << name.toStdString();
        return at;
    }
    static int measure(const QString &text) { return int(text.size()) * 10; }
};

struct ColumnCase
{
    const char *column;
    bool hidden;
    bool locked;
    bool button;
};

} // namespace

TEST_P(DbsColumnSetupApplierTest, TheRulesOfEveryColumnReachTheGrid)
{
    openCharges(0);
    model.setShowMin(true);
    ASSERT_EQ(model.table(), QStringLiteral("ICTS"));
    DbsColumnSetupApplier applier(model);
    applier.apply(&DbsColumnSetupApplierTest::measure);
    // Without call accounting the reduced view leaves out what only call
    // accounting uses, and the tariff group is chosen from its list only.
    const ColumnCase cases[] = {
        {"ICTS_ID", true, false, false},          {"ICTS_ICFG_ID", true, false, false},
        {"ICTS_CAS_TYPE", true, false, false},    {"ICTS_PCAS_PRICE", true, false, false},
        {"ICTS_CAS_TIME", true, false, true},     {"ICTS_ICTT_ID", false, true, true},
        {"ICTS_EXT_TYPE", false, false, true},    {"ICTS_LONGDESC", false, false, false},
    };
    DbsGridModel &grid = model.grid();
    for (const ColumnCase &c : cases) {
        SCOPED_TRACE(c.column);
        const int at = column(QString::fromLatin1(c.column));
        ASSERT_GE(at, 0);
        EXPECT_EQ(grid.columnHidden(at), c.hidden);
        EXPECT_EQ(grid.columnLocked(at), c.locked);
        EXPECT_EQ(applier.hasButton(at), c.button);
        EXPECT_EQ(grid.flags(grid.index(0, at)).testFlag(Qt::ItemIsEditable), !c.locked);
    }

    // A locked cell refuses what is typed; its list still writes it.
    const int tariff = column(QStringLiteral("ICTS_ICTT_ID"));
    const Variant before = grid.value(0, tariff);
    EXPECT_FALSE(grid.setData(grid.index(0, tariff), QStringLiteral("7")));
    EXPECT_EQ(grid.value(0, tariff), before);
    grid.setPending(0, tariff, Variant(QStringLiteral("-1")));
    EXPECT_EQ(grid.value(0, tariff).toString(), QStringLiteral("-1"));
    grid.dropChange();

    // The description column is widened to its widest text, never narrowed.
    const int desc = column(QStringLiteral("ICTS_LONGDESC"));
    int widest = 0;
    for (int row = 0; row < grid.rows(); ++row)
        widest = std::max(widest, measure(grid.value(row, desc).toString()) + 100);
    EXPECT_EQ(applier.width(desc, 10), widest);
    EXPECT_EQ(applier.width(desc, widest + 50), widest + 50);
    EXPECT_EQ(applier.width(tariff, 33), 33);
    // A column the set-up does not know keeps what it has.
    EXPECT_FALSE(applier.hasButton(grid.columnCount()));
    EXPECT_EQ(applier.width(grid.columnCount(), 40), 40);

    // The full view shows every column again and locks only by the rules.
    model.setShowMin(false);
    applier.apply(&DbsColumnSetupApplierTest::measure);
    for (const ColumnCase &c : cases) {
        SCOPED_TRACE(c.column);
        const int at = column(QString::fromLatin1(c.column));
        EXPECT_FALSE(grid.columnHidden(at));
        EXPECT_EQ(grid.columnLocked(at), c.locked);
    }
}

TEST_P(DbsColumnSetupApplierTest, ANewViewUnlocksWhatTheLastOneLocked)
{
    openCharges(1);
    DbsColumnSetupApplier applier(model);
    applier.apply();
    ASSERT_TRUE(model.grid().columnLocked(column(QStringLiteral("ICTS_ICTT_ID"))));
    model.Expand(QStringLiteral("ICTT"));
    ASSERT_EQ(model.table(), QStringLiteral("ICTT"));
    for (int c = 0; c < model.grid().columnCount(); ++c)
        EXPECT_FALSE(model.grid().columnLocked(c)) << model.grid().columns().value(c).toStdString();
    // The old view's buttons do not stand for the new view's columns.
    applier.apply();
    EXPECT_FALSE(applier.hasButton(column(QStringLiteral("ICTT_ID"))));
}

TEST_P(DbsColumnSetupApplierTest, AConditionColumnWrapsAndIsWidenedAtMostToTheLimit)
{
    exec(QStringLiteral("DELETE FROM IDRF"));
    exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (9, 1, "
                        "'Y6_QOR_PROFILESEARCH', 'GUEST_NAME PostListItem_DefRef1')"));
    model.NodeClick(QStringLiteral("IDRF"));
    model.NodeClick(QStringLiteral("IDRF_ID 9"));
    ASSERT_EQ(model.grid().rows(), 1);
    model.grid().setCurrentRow(0);
    model.grid().setPending(0, column(QStringLiteral("IDRF_ALIAS_CONDITION")), Variant(QString(100, QLatin1Char('x'))));
    DbsColumnSetupApplier applier(model);
    applier.setMaxColumnWidth(500);
    applier.apply(&DbsColumnSetupApplierTest::measure);
    const int condition = column(QStringLiteral("IDRF_ALIAS_CONDITION"));
    EXPECT_TRUE(applier.wraps(condition));
    EXPECT_TRUE(applier.hasButton(condition));
    EXPECT_EQ(applier.width(condition, 20), 500);
    EXPECT_FALSE(applier.wraps(column(QStringLiteral("IDRF_ID"))));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsColumnSetupApplierTest, BothBackends(), BackendNamer());
