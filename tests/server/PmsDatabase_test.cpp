// The PMS database connection on both backends: the created tables and demo
// hotel, the dialect's behaviour, views, transactions and bound values.
#include "DbsTestBackends.h"

using namespace qor;
using namespace qor::test;

namespace {

class PmsDatabaseTest : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.open(settings(), QStringLiteral("postgres"), QString())) << db.lastError().toStdString();
    }

    SqlResult query(const QString &sql, const QList<SqlParam> &params = {})
    {
        SqlResult result;
        EXPECT_TRUE(db.run(sql, params, result)) << sql.toStdString() << ": " << db.lastError().toStdString();
        return result;
    }

    QString firstText(const QString &sql, const QList<SqlParam> &params = {})
    {
        const SqlResult r = query(sql, params);
        return r.rows.isEmpty() ? QStringLiteral("<no row>") : r.rows[0].value(0).toString();
    }

    PmsDatabase db;
};

TEST_P(PmsDatabaseTest, CreatesTheTablesAndTheDemoHotel)
{
    EXPECT_EQ(firstText(QStringLiteral("SELECT ICFG_XCED_ID FROM ICFG WHERE ICFG_ID=1")), QStringLiteral("1"));
    EXPECT_EQ(firstText(QStringLiteral("SELECT XCED_LOGINNAME FROM XCED WHERE XCED_ID=1")), QStringLiteral("QORIF"));
    // The room view sees the rooms with their guests.
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM Y6_QOR_GUEST WHERE ICFG_ID = 1")).rows.size(), 1);
    // Opening again keeps the data.
    db.close();
    ASSERT_TRUE(db.open(settings(), QStringLiteral("postgres"), QString()));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM ZDCO")).rows.size(), 3);
}

TEST_P(PmsDatabaseTest, BehavesAsTheDialect)
{
    query(QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_TEXT) VALUES (1, 1, '', 'Abc')"));
    query(QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_TEXT) VALUES (2, 1, :T, 'abc')"),
          {{QStringLiteral("T"), Variant(QString())}});
    query(QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_TEXT) VALUES (3, 1, 'B', 'x')"));
    // '' is NULL, literal or bound.
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM ISUP WHERE ISUP_TYPE IS NULL")), QStringLiteral("2"));
    // Nulls last ascending, first descending.
    SqlResult asc = query(QStringLiteral("SELECT ISUP_ID FROM ISUP ORDER BY ISUP_TYPE, ISUP_ID"));
    ASSERT_EQ(asc.rows.size(), 3);
    EXPECT_EQ(asc.rows[0].value(0).toString(), QStringLiteral("3"));
    SqlResult desc = query(QStringLiteral("SELECT ISUP_ID FROM ISUP ORDER BY ISUP_TYPE DESC, ISUP_ID"));
    EXPECT_EQ(desc.rows[2].value(0).toString(), QStringLiteral("3"));
    // Column names upper-case, LIKE case-sensitive.
    SqlResult like = query(QStringLiteral("SELECT isup_id AS lowname FROM ISUP WHERE ISUP_TEXT LIKE 'a%'"));
    EXPECT_EQ(like.columns, QStringList({QStringLiteral("LOWNAME")}));
    EXPECT_EQ(like.rows.size(), 1);
    // DECODE matches NULL with NULL; NVL2; whole numbers divide with fraction.
    EXPECT_EQ(firstText(QStringLiteral("SELECT DECODE(ISUP_TYPE, NULL, 'n', 'v') FROM ISUP WHERE ISUP_ID = 1")),
              QStringLiteral("n"));
    EXPECT_EQ(firstText(QStringLiteral("SELECT NVL2(ISUP_TYPE, 'v', 'n') FROM ISUP WHERE ISUP_ID = 3")),
              QStringLiteral("v"));
    EXPECT_EQ(query(QStringLiteral("SELECT 1/4 Q FROM DUAL")).rows[0].value(0).numericForm().value_or(0), 0.25);
}

TEST_P(PmsDatabaseTest, KeepsDatesAsDates)
{
    query(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY) VALUES "
                         "(1, 1, 1, TO_Date('19.12.2026 07:30:00', 'DD.MM.YYYY HH24:MI:SS'), 0)"));
    const SqlResult r = query(QStringLiteral("SELECT IWKC_START, TO_CHAR(IWKC_START + 1, 'DD.MM.YYYY HH24:MI:SS') N, "
                                             "TO_CHAR(TRUNC(IWKC_START), 'HH24:MI') T, "
                                             "TO_CHAR(ADD_MONTHS(IWKC_START, 1), 'MM') M FROM IWKC"));
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).kind(), Variant::Kind::Date);
    EXPECT_EQ(r.rows[0].value(0).toDateTime(), QDateTime(QDate(2026, 12, 19), QTime(7, 30)));
    EXPECT_EQ(r.rows[0].value(1).toString(), QStringLiteral("20.12.2026 07:30:00"));
    EXPECT_EQ(r.rows[0].value(2).toString(), QStringLiteral("00:00"));
    EXPECT_EQ(r.rows[0].value(3).toString(), QStringLiteral("01"));
    // A bound date compares with a stored one; a date minus a date is days.
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM IWKC WHERE IWKC_START = :W"),
                        {{QStringLiteral("W"), Variant::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(7, 30)))}}),
              QStringLiteral("1"));
    EXPECT_EQ(firstText(QStringLiteral("SELECT ROUND((IWKC_START + 1.5) - IWKC_START, 2) FROM IWKC")),
              QStringLiteral("1.5"));
}

TEST_P(PmsDatabaseTest, ReplacesViewsAndRefusesUnreadableOnes)
{
    query(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_T AS SELECT ICFG_ID FROM ICFG"));
    // Other columns: replaced all the same.
    query(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_T AS SELECT ICFG_ID, ICFG_LONGDESC X FROM ICFG"));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM Y6_QOR_T")).columns,
              QStringList({QStringLiteral("ICFG_ID"), QStringLiteral("X")}));
    SqlResult r;
    EXPECT_FALSE(db.run(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_T AS SELECT * FROM NO_SUCH_TABLE"), r));
    // The old view is still there.
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM Y6_QOR_T")).columns.size(), 2);
    // The column catalogue knows it.
    EXPECT_EQ(firstText(QStringLiteral("SELECT /*+RULE*/ CNAME,COLTYPE,DECODE(SCALE,NULL,0,SCALE) SCALE FROM COL C "
                                       "WHERE TNAME='Y6_QOR_T' ORDER BY CNAME")),
              QStringLiteral("ICFG_ID"));
}

TEST_P(PmsDatabaseTest, SpansATransactionOverSeveralCalls)
{
    ASSERT_TRUE(db.begin());
    query(QStringLiteral("INSERT INTO YHOT (YHOT_ID, YHOT_NAME) VALUES ('2', 'B')"));
    ASSERT_TRUE(db.begin());
    query(QStringLiteral("INSERT INTO YHOT (YHOT_ID, YHOT_NAME) VALUES ('3', 'C')"));
    ASSERT_TRUE(db.commit());  // inner: nothing committed yet
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.rollBack());
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT")), QStringLiteral("1"));
    ASSERT_TRUE(db.begin());
    query(QStringLiteral("INSERT INTO YHOT (YHOT_ID, YHOT_NAME) VALUES ('2', 'B')"));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT")), QStringLiteral("2"));
}

TEST_P(PmsDatabaseTest, BindsOutsideValuesAndNeverPastesThem)
{
    const QString hostile = QStringLiteral("1'); DELETE FROM YHOT; --");
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT WHERE YHOT_ID = :Id"),
                        {{QStringLiteral("Id"), Variant(hostile)}}),
              QStringLiteral("0"));
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT")), QStringLiteral("1"));
    SqlResult r;
    EXPECT_FALSE(db.run(QStringLiteral("SELECT * FROM YHOT WHERE YHOT_ID = :Missing"), r));
    // The hotel context is set through a bound value.
    query(QStringLiteral("BEGIN SEC_CTX.SET_HOTEL_ID(:HotelId); END;"), {{QStringLiteral("HotelId"), Variant(hostile)}});
    EXPECT_EQ(firstText(QStringLiteral("SELECT SYS_CONTEXT('HT_CTX', 'HOTEL_ID') SYS_IS_VPD FROM DUAL")), hostile);
}

INSTANTIATE_TEST_SUITE_P(Backends, PmsDatabaseTest, BothBackends(), BackendNamer());

} // namespace
