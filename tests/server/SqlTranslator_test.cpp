// The dialect translator, statement by statement: the texts each backend
// receives are checked character for character.
#include "server/SqlTranslator.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// One row of the translation table: an Oracle statement and the text each backend must get back
// for it. The fields are plain C strings so that the rows can sit in a constant array; the test
// turns them into QString as UTF-8 before it compares.
struct Case
{
    const char *oracle;
    const char *sqlite;
    // A row needs its own text here mostly over null order and quoted names. PostgreSQL already
    // sorts nulls last when ascending and first when descending, so the NULLS clauses written for
    // SQLite are left off.
    const char *postgres;  // nullptr: the same as on SQLite
};

// Plays the schema for the translator: it says whether a table has a column, which is how an
// unqualified column with (+) can be tied to the table to be joined.
bool lookup(const QString &table, const QString &column)
{
    // A small catalogue: views whose columns do not carry the table's name.
    if (table == QStringLiteral("Y6_QOR_YRMS_ID"))
        return column == QStringLiteral("DEST_ID");
    if (table == QStringLiteral("Y6_QOR_ZFAC_ID"))
        return column == QStringLiteral("DEST_ID") || column == QStringLiteral("DEST_DESCRIPTION");
    // The underscore belongs to the compared prefix, so table T owns T_K but not T1_K.
    return column.startsWith(table + u'_');
}

class Translation : public testing::TestWithParam<Case>
{
};

// Runs once for each row and checks both backends. EXPECT rather than ASSERT lets the PostgreSQL
// text be compared even when the SQLite one differs.
TEST_P(Translation, GivesEachBackendItsText)
{
    const Case c = GetParam();
    const QString oracle = QString::fromUtf8(c.oracle);
    EXPECT_EQ(SqlTranslator(SqlBackend::Sqlite, lookup).translate(oracle).text, QString::fromUtf8(c.sqlite));
    EXPECT_EQ(SqlTranslator(SqlBackend::Postgres, lookup).translate(oracle).text,
              QString::fromUtf8(c.postgres ? c.postgres : c.sqlite));
}

// Spaces count, since whole texts are compared: a removed hint leaves one space between the two
// around it, hence three before CNAME. DECODE treats two nulls as equal, so a column match gets an
// extra IS NULL branch, while the literal 'k' needs none. An empty string is null in Oracle, so ''
// becomes NULL. The factor 1.0 keeps 600/86400 from being cut to 0 by integer division. Joins
// follow the order of the FROM list, not that of the conditions, and B.F(+) = 0 goes into ON
// because in WHERE it would drop the unmatched rows.
const Case Cases[] = {
    {"SELECT SYS_CONTEXT('HT_CTX', 'HOTEL_ID') SYS_IS_VPD FROM DUAL",
     "SELECT SYS_CONTEXT('HT_CTX', 'HOTEL_ID') SYS_IS_VPD", nullptr},
    {"SELECT /*+RULE*/ CNAME,COLTYPE,DECODE(SCALE,NULL,0,SCALE) SCALE FROM COL C WHERE TNAME='ISCH'",
     "SELECT   CNAME,COLTYPE,CASE WHEN SCALE IS NULL THEN 0 ELSE SCALE END SCALE FROM COL C WHERE TNAME='ISCH'",
     nullptr},
    {"SELECT IRMS.* FROM IRMS, Y6_QOR_YRMS_ID WHERE IRMS_ICFG_ID=1 AND IRMS_DEST_TYPE=0 AND IRMS_DEST_ID=DEST_ID(+) "
     "AND DEST_ID IS NULL ORDER BY DEST_ID",
     "SELECT IRMS.* FROM IRMS LEFT JOIN Y6_QOR_YRMS_ID ON IRMS_DEST_ID=DEST_ID WHERE IRMS_ICFG_ID=1 AND "
     "IRMS_DEST_TYPE=0 AND DEST_ID IS NULL ORDER BY DEST_ID NULLS LAST",
     "SELECT IRMS.* FROM IRMS LEFT JOIN Y6_QOR_YRMS_ID ON IRMS_DEST_ID=DEST_ID WHERE IRMS_ICFG_ID=1 AND "
     "IRMS_DEST_TYPE=0 AND DEST_ID IS NULL ORDER BY DEST_ID"},
    {"select distinct \"DEST_ID\", \"Mixed\" from (SELECT 1 DEST_ID, 2 \"Mixed\" FROM DUAL)",
     "select distinct \"DEST_ID\", \"Mixed\" from (SELECT 1 DEST_ID, 2 \"Mixed\")",
     "select distinct DEST_ID, \"Mixed\" from (SELECT 1 DEST_ID, 2 \"Mixed\")"},
    // A name PostgreSQL reserves stays quoted there.
    {"SELECT \"WINDOW\" FROM T", "SELECT \"WINDOW\" FROM T", "SELECT \"window\" FROM T"},
    {"SELECT A FROM T, U WHERE T.K = U.K(+) AND T.X = -1 UNION SELECT A FROM V",
     "SELECT A FROM T LEFT JOIN U ON T.K = U.K WHERE T.X = -1 UNION SELECT A FROM V", nullptr},
    {"SELECT * FROM IERR WHERE IERR_ICFG_ID = 1 ORDER BY IERR_ACT_TYPE DESC, IERR_ANS_STAT DESC, IERR_REQ_TYPE DESC",
     "SELECT * FROM IERR WHERE IERR_ICFG_ID = 1 ORDER BY IERR_ACT_TYPE DESC NULLS FIRST, IERR_ANS_STAT DESC NULLS "
     "FIRST, IERR_REQ_TYPE DESC NULLS FIRST",
     "SELECT * FROM IERR WHERE IERR_ICFG_ID = 1 ORDER BY IERR_ACT_TYPE DESC, IERR_ANS_STAT DESC, IERR_REQ_TYPE DESC"},
    {"SELECT NVL(A, 0), NVL2(B, 'x', 'y') FROM T WHERE C = ''",
     "SELECT COALESCE(A, 0), CASE WHEN B IS NOT NULL THEN 'x' ELSE 'y' END FROM T WHERE C = NULL", nullptr},
    {"SELECT DECODE(A, B, 1, 'k', 2, 3) FROM T",
     "SELECT CASE WHEN (A = (B) OR A IS NULL AND (B) IS NULL) THEN 1 WHEN A = 'k' THEN 2 ELSE 3 END FROM T", nullptr},
    {"SELECT * FROM ICFG WHERE ROWNUM = 1 AND ICFG_ACTIVE = 1", "SELECT * FROM ICFG WHERE ICFG_ACTIVE = 1 LIMIT 1",
     nullptr},
    {"SELECT * FROM ICFG WHERE ROWNUM <= 5", "SELECT * FROM ICFG LIMIT 5", nullptr},
    {"UPDATE ICFG SET ICFG_STATUS = 1, ICFG_START_DATE = SYSDATE WHERE ICFG_ID = 1 AND ICFG_ACTIVE = 1",
     "UPDATE ICFG SET ICFG_STATUS = 1, ICFG_START_DATE = SYSDATE() WHERE ICFG_ID = 1 AND ICFG_ACTIVE = 1", nullptr},
    {"DELETE FROM IWKC WHERE IWKC_START < TO_Date('12.01.2026', 'MM.DD.YYYY') AND IWKC_ICFG_ID = 1",
     "DELETE FROM IWKC WHERE IWKC_START < TO_Date('12.01.2026', 'MM.DD.YYYY') AND IWKC_ICFG_ID = 1", nullptr},
    {"SELECT * FROM IWKC WHERE IWKC_START + 600/86400 >= SYSDATE",
     "SELECT * FROM IWKC WHERE IWKC_START + 600* 1.0 /86400 >= SYSDATE()", nullptr},
    {"INSERT INTO ISCH ( ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA ) VALUES ( 5, 1, 'LinkDescription', :Param )",
     "INSERT INTO ISCH ( ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA ) VALUES ( 5, 1, 'LinkDescription', ? )", nullptr},
    {"BEGIN SEC_CTX.SET_HOTEL_ID(:HotelId); END;", "SELECT SEC_CTX_SET_HOTEL_ID(?)", "SELECT SEC_CTX.SET_HOTEL_ID(?)"},
    {"SELECT A FROM T1 MINUS SELECT A FROM T2", "SELECT A FROM T1 EXCEPT SELECT A FROM T2", nullptr},
    {"SELECT * FROM IRMS, IPOL, IGST WHERE IGST_IRMS_ID(+) = IRMS_ID AND IPOL_EXT_TYPE(+) = IRMS_EXT_TYPE "
     "AND IRMS_ICFG_ID = 1",
     "SELECT * FROM IRMS LEFT JOIN IPOL ON IPOL_EXT_TYPE = IRMS_EXT_TYPE LEFT JOIN IGST ON IGST_IRMS_ID = IRMS_ID "
     "WHERE IRMS_ICFG_ID = 1",
     nullptr},
    {"SELECT A.X FROM T A, U B WHERE A.K = B.K(+) AND B.F(+) = 0 AND A.Y IN (SELECT Y FROM V WHERE ROWNUM = 1)",
     "SELECT A.X FROM T A LEFT JOIN U B ON A.K = B.K AND B.F = 0 WHERE A.Y IN (SELECT Y FROM V LIMIT 1)", nullptr},
};

// Without a name generator the tests are numbered by position, so a row put in the middle shifts
// the numbers of those after it.
INSTANTIATE_TEST_SUITE_P(Statements, Translation, testing::ValuesIn(Cases));

TEST(SqlTranslator, NamesBindsInTextOrderAfterJoinsMoveConditions)
{
    const TranslatedSql sql = SqlTranslator(SqlBackend::Sqlite, lookup)
                                  .translate(QStringLiteral("SELECT * FROM T, U WHERE T_A = :First AND T_K = U_K(+) "
                                                            "AND U_B(+) = :Second"));
    EXPECT_EQ(sql.text, QStringLiteral("SELECT * FROM T LEFT JOIN U ON T_K = U_K AND U_B = ? WHERE T_A = ?"));
    // The markers are plain question marks, so values are bound by position. The condition with
    // :Second moves into the ON clause ahead of WHERE, and the names must follow the finished
    // text, not the Oracle one.
    EXPECT_EQ(sql.bindNames, QStringList({QStringLiteral("Second"), QStringLiteral("First")}));
}

TEST(SqlTranslator, ReportsCreateOrReplaceViewForTheExecutor)
{
    const TranslatedSql sql = SqlTranslator(SqlBackend::Postgres)
                                  .translate(QStringLiteral("CREATE OR REPLACE VIEW Y6_X AS SELECT 1 A FROM DUAL"));
    // The text loses OR REPLACE, and a plain CREATE VIEW fails when the view exists. The name is
    // handed out separately so that the caller can deal with the old view first.
    EXPECT_EQ(sql.replacedView, QStringLiteral("Y6_X"));
    EXPECT_EQ(sql.text, QStringLiteral("CREATE VIEW Y6_X AS SELECT 1 A"));
    // The SELECT after AS must not make the statement count as a query, as it returns no rows.
    EXPECT_FALSE(sql.isQuery);
}

TEST(SqlTranslator, RefusesWhatItCannotRewrite)
{
    const SqlTranslator t(SqlBackend::Sqlite, lookup);
    // In order: an open parenthesis, a (+) column that the lookup gives to neither table, an open
    // string, and an outer join condition under OR, which cannot be moved into ON without changing
    // the result.
    for (const char *text : {"SELECT (1", "SELECT * FROM T, U WHERE X = Y(+)", "SELECT 'open",
                             "SELECT * FROM T, U WHERE T_A = U_A(+) OR T_B = 1"})
        EXPECT_THROW(t.translate(QString::fromUtf8(text)), SqlTranslateError) << text;
}

TEST(SqlTranslator, KeepsQuotedTextAndCommentsOut)
{
    // The line break ends the comment; without it the SELECT would be part of it. No lookup is
    // passed because there is no outer join to resolve.
    const TranslatedSql sql = SqlTranslator(SqlBackend::Sqlite)
                                  .translate(QStringLiteral("-- a comment line\nSELECT 'it''s (+) :x' FROM DUAL"));
    // Within the literal the doubled quote, the (+) and :x are plain text, so they come back
    // unchanged and no bind name is collected.
    EXPECT_EQ(sql.text, QStringLiteral("SELECT 'it''s (+) :x'"));
    EXPECT_TRUE(sql.bindNames.isEmpty());
    EXPECT_TRUE(sql.isQuery);
}

} // namespace
