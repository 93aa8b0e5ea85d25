// The statement texts of the database configuration editor: the order a
// header click gives a view, the sort marks, the duplicate checks, the value
// rules of the call-accounting ranges and dial prefixes, the split of IDRF
// conditions and the item text of the last view.
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsConfSql.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

const QString IrmsView = QStringLiteral("SELECT * FROM IRMS WHERE IRMS_ICFG_ID=12");

QString click(const QString &sql, const QString &column, const QString &key = QStringLiteral("IRMS"))
{
    QString c = column;
    return DbsToggleColumnSort(sql, c, key);
}

TEST(DbsConfSort, DefaultOrderIsTheIdentifierOfAnInterfaceTable)
{
    QString column;
    EXPECT_EQ(DbsToggleColumnSort(IrmsView, column, QStringLiteral("IRMS")),
              IrmsView + QStringLiteral(" ORDER BY IRMS_ID"));
    EXPECT_EQ(column, QStringLiteral("IRMS_ID"));
    // The duplicate view of IRMS has the same identifier; a PMS view none.
    column.clear();
    EXPECT_EQ(DbsToggleColumnSort(QStringLiteral("SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM"), column,
                                  QStringLiteral("IRMS_D")),
              QStringLiteral("SELECT * FROM IRMS ORDER BY IRMS_ID"));
    column.clear();
    EXPECT_EQ(
        DbsToggleColumnSort(QStringLiteral("SELECT * FROM Y6_QOR_YRMS_ID"), column, QStringLiteral("Y6_QOR_YRMS_ID")),
        QString());
}

TEST(DbsConfSort, ClicksCycleAscendingDescendingAndBackToTheDefault)
{
    const QString byId = IrmsView + QStringLiteral(" ORDER BY IRMS_ID");
    const QString first = click(byId, QStringLiteral("IRMS_EXT_NUM"));
    EXPECT_EQ(first, IrmsView + QStringLiteral(" ORDER BY IRMS_EXT_NUM"));
    const QString second = click(first, QStringLiteral("IRMS_EXT_NUM"));
    EXPECT_EQ(second, IrmsView + QStringLiteral(" ORDER BY IRMS_EXT_NUM DESC"));
    const QString third = click(second, QStringLiteral("IRMS_EXT_NUM"));
    EXPECT_EQ(third, byId);
    EXPECT_EQ(DbsSortMarks(first, false).value(QStringLiteral("IRMS_EXT_NUM")), QLatin1Char('+'));
    EXPECT_EQ(DbsSortMarks(second, false).value(QStringLiteral("IRMS_EXT_NUM")), QLatin1Char('-'));
    EXPECT_EQ(DbsSortMarks(third, false).value(QStringLiteral("IRMS_ID")), QLatin1Char('+'));
}

TEST(DbsConfSort, TableOfClicks)
{
    struct Case
    {
        const char *sql;
        const char *column;
        const char *key;
        const char *expected;
    };
    const Case cases[] = {
        // A second sorted column; a name ending in DESC is no descending key.
        {"SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM, IRMS_SHORTDESC", "IRMS_SHORTDESC", "IRMS",
         "SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM, IRMS_SHORTDESC DESC"},
        {"SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM, IRMS_SHORTDESC DESC", "IRMS_SHORTDESC", "IRMS",
         "SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM"},
        // A key with a table alias and ASC is read as the bare column.
        {"SELECT * FROM IRMS A ORDER BY A.IRMS_EXT_NUM ASC", "IRMS_EXT_NUM", "IRMS",
         "SELECT * FROM IRMS A ORDER BY IRMS_EXT_NUM DESC"},
        // The IDRF check gets no default order back.
        {"SELECT X FROM V ORDER BY NAME DESC", "NAME", "IDRF_C", "SELECT X FROM V"},
        // The identifier's own descending key: only the first other key stays.
        {"SELECT * FROM IRMS ORDER BY IRMS_ID DESC, IRMS_EXT_NUM, IRMS_IO", "IRMS_ID", "IRMS",
         "SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM"},
        // A column contained in another sorted column's name acts on the first key containing it.
        {"SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM_X, IRMS_EXT_NUM", "IRMS_EXT_NUM", "IRMS",
         "SELECT * FROM IRMS ORDER BY IRMS_EXT_NUM_X DESC, IRMS_EXT_NUM DESC"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(click(QLatin1String(c.sql), QLatin1String(c.column), QLatin1String(c.key)), QLatin1String(c.expected))
            << c.sql << " / " << c.column;
}

TEST(DbsConfSort, NoKeysWhenHeaderSortingIsOffOrThereIsNoClause)
{
    EXPECT_FALSE(DbsSortKeys(IrmsView, false));
    EXPECT_FALSE(DbsSortKeys(IrmsView + QStringLiteral(" ORDER BY IRMS_ID"), true));
    EXPECT_TRUE(DbsSortMarks(IrmsView + QStringLiteral(" ORDER BY IRMS_ID"), true).isEmpty());
    // Lower-case ORDER BY counts too.
    const std::optional<QStringList> keys
        = DbsSortKeys(QStringLiteral("SELECT * FROM V order by A.X asc, Y desc"), false);
    ASSERT_TRUE(keys);
    EXPECT_EQ(*keys, (QStringList{QStringLiteral("X"), QStringLiteral("Y desc")}));
}

TEST(DbsConfDuplicates, EmptyViewWithoutTwinsAndOneTermPerTwin)
{
    EXPECT_EQ(DuplicateViewSql(QStringLiteral("IRMS"), {}), QStringLiteral("SELECT * FROM IRMS WHERE IRMS_ID IS NULL"));
    EXPECT_EQ(DuplicateViewSql(QStringLiteral("ICTS"), {QStringLiteral("4"), QStringLiteral("9")}),
              QStringLiteral("SELECT * FROM ICTS WHERE ICTS_ID=4 OR ICTS_ID=9"));
    EXPECT_TRUE(DuplicateIdsSql(QStringLiteral("IRMS"), 12, false).contains(QStringLiteral("A.IRMS_IO = B.IRMS_IO")));
    EXPECT_TRUE(DuplicateIdsSql(QStringLiteral("ICTS"), 12, true).contains(QStringLiteral("A.ICTS_VIP = B.ICTS_VIP")));
    EXPECT_FALSE(DuplicateIdsSql(QStringLiteral("ICTS"), 12, false).contains(QStringLiteral("ICTS_VIP")));
}

TEST(DbsConfErrorView, ShowsTheStatementWithItsQuotesDoubled)
{
    EXPECT_EQ(ErrorViewSql(QStringLiteral("SELECT 'x' FROM Y"), 3),
              QStringLiteral("SELECT 'SELECT ''x'' FROM Y' ERROR_IN_SQL FROM ICFG WHERE ICFG_ID=3"));
}

TEST(DbsConfRules, IctdRanges)
{
    struct Case
    {
        const char *column;
        const char *value;
        const char *old;
        const char *openList;
        const char *expected;
    };
    const Case cases[] = {
        {"ICTD_DATE", ">1231", "X", "ICTD_DATE", "0101->1231"},
        {"ICTD_DATE", "0301-", "X", "ICTD_DATE", "0301->1231"},
        {"ICTD_DATE", "0229->0315", "X", "", "0228->0315"},
        {"ICTD_DATE", "1340->0230", "X", "", "0101->1231"},
        {"ICTD_DATE", "1340->1340", "X", "", "0101->0101"},
        // One bound typed into the cell is not completed: the old value.
        {"ICTD_DATE", "0315", "0101->0131", "", "0101->0131"},
        {"ICTD_DATE", ">1231", "0101->0131", "", "0101->0131"},
        {"ICTD_TIME", "2500->1230", "X", "", "0000->1230"},
        {"ICTD_TIME", "0800->2460", "X", "", "0800->2359"},
        {"ICTD_TIME", ">2359", "X", "ICTD_TIME", "0000->2359"},
        {"ICTD_DAY", ">7", "X", "ICTD_DAY", "1->7"},
        {"ICTD_DAY", "5->9", "X", "", "5->9"},
        {"ICTD_DAY", "1->2->3", "1->7", "", "1->7"},
    };
    for (const Case &c : cases) {
        const std::optional<QString> fixed = FixIctdRange(QLatin1String(c.column), QLatin1String(c.value),
                                                          QLatin1String(c.old), QLatin1String(c.openList));
        ASSERT_TRUE(fixed) << c.value;
        EXPECT_EQ(*fixed, QLatin1String(c.expected)) << c.column << " " << c.value;
    }
    // A time bound that is no number is an error, not a silent guess.
    EXPECT_FALSE(
        FixIctdRange(QStringLiteral("ICTD_TIME"), QStringLiteral("ab00->1200"), QStringLiteral("X"), QString()));
}

TEST(DbsConfRules, DialPrefixMoves)
{
    EXPECT_EQ(MoveDialPrefix(QStringLiteral("0049"), QStringLiteral("00"), QStringLiteral("9")), QStringLiteral("949"));
    EXPECT_EQ(MoveDialPrefix(QStringLiteral("49"), QString(), QStringLiteral("00")), QStringLiteral("0049"));
    EXPECT_EQ(MoveDialPrefix(QStringLiteral("949"), QStringLiteral("9"), QString()), QStringLiteral("49"));
    // A dialled number that does not begin with the old prefix keeps it.
    EXPECT_EQ(MoveDialPrefix(QStringLiteral("149"), QStringLiteral("9"), QStringLiteral("0")), QStringLiteral("0149"));
}

TEST(DbsConfIdrf, ConditionSplitsAtTopLevel)
{
    const IdrfCondParts parts = ParseIdrfCondition(QStringLiteral(
        "LASTNAME||', '||FIRSTNAME GuestFormattedname\r\n WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"));
    EXPECT_TRUE(parts.valid);
    EXPECT_EQ(parts.expression, QStringLiteral("LASTNAME||', '||FIRSTNAME"));
    EXPECT_EQ(parts.alias, QStringLiteral("GuestFormattedname"));
    EXPECT_EQ(parts.clause, QStringLiteral("WHERE Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"));
    const IdrfCondParts call
        = ParseIdrfCondition(QStringLiteral("TO_CHAR(GUEST_BIRTHDAY, 'YYMMDD') DefRef6 order by X"));
    EXPECT_TRUE(call.valid);
    EXPECT_EQ(call.expression, QStringLiteral("TO_CHAR(GUEST_BIRTHDAY, 'YYMMDD')"));
    EXPECT_EQ(call.alias, QStringLiteral("DefRef6"));
    EXPECT_EQ(call.clause, QStringLiteral("order by X"));
    const IdrfCondParts two = ParseIdrfCondition(QStringLiteral("A X, B Y"));
    EXPECT_FALSE(two.valid);
    EXPECT_TRUE(two.splitManually);
    EXPECT_TRUE(two.expression.isEmpty());
    // Commas inside a literal, in parentheses or after WHERE are no second expression.
    EXPECT_TRUE(ParseIdrfCondition(QStringLiteral("NVL(A, B) X WHERE C IN (1, 2), D")).valid);
    EXPECT_TRUE(ParseIdrfCondition(QStringLiteral("A||', '||B X")).valid);
    // No separating space: all expression.
    const IdrfCondParts bare = ParseIdrfCondition(QStringLiteral("LASTNAME"));
    EXPECT_TRUE(bare.valid);
    EXPECT_EQ(bare.expression, QStringLiteral("LASTNAME"));
    EXPECT_TRUE(bare.alias.isEmpty());
    EXPECT_FALSE(ParseIdrfCondition(QString()).valid);
    EXPECT_FALSE(ParseIdrfCondition(QString()).splitManually);
    // A run of spaces is one separator; a doubled quote stays doubled.
    const IdrfCondParts spaced
        = ParseIdrfCondition(QStringLiteral("LASTNAME   GuestFormattedname where NAME='O''Neil, J'"));
    EXPECT_TRUE(spaced.valid);
    EXPECT_EQ(spaced.expression, QStringLiteral("LASTNAME"));
    EXPECT_EQ(spaced.alias, QStringLiteral("GuestFormattedname"));
    EXPECT_EQ(spaced.clause, QStringLiteral("where NAME='O''Neil, J'"));
    EXPECT_EQ(JoinIdrfCondition(QStringLiteral("PostListItem"), QStringLiteral("DefRef1"), QStringLiteral("X"),
                                QStringLiteral("WHERE A='b'")),
              QStringLiteral("X PostListItem_DefRef1 WHERE A='b'"));
    EXPECT_EQ(JoinIdrfCondition(QString(), QStringLiteral("Name"), QStringLiteral("X"), QString()),
              QStringLiteral("X Name"));
    EXPECT_EQ(JoinIdrfCondition(QString(), QStringLiteral("Name"), QString(), QString()), QString());
}

TEST(DbsConfView, ItemTextNamesTableAndInterface)
{
    QString table;
    qint64 id = -1;
    ASSERT_TRUE(DbsConfModel::ParseViewText(QStringLiteral("ICFG(0)"), table, id));
    EXPECT_EQ(table, QStringLiteral("ICFG"));
    EXPECT_EQ(id, 0);
    ASSERT_TRUE(DbsConfModel::ParseViewText(QStringLiteral("IRMS(12)"), table, id));
    EXPECT_EQ(table, QStringLiteral("IRMS"));
    EXPECT_EQ(id, 12);
    EXPECT_FALSE(DbsConfModel::ParseViewText(QStringLiteral("IRMS"), table, id));
    EXPECT_FALSE(DbsConfModel::ParseViewText(QStringLiteral("IRMS(x)"), table, id));
}

} // namespace
