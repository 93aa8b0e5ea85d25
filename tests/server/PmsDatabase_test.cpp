// The PMS database connection on both backends: the created tables and demo
// hotel, the dialect's behaviour, views, transactions and bound values.
#include "DbsTestBackends.h"

#include "core/VirtualEventLoop.h"

#include <QSqlDatabase>
#include <QSqlQuery>

using namespace qor;
using namespace qor::test;

namespace {

// Runs the PMS database connection through plain SQL, once per backend, and compares what comes
// back with values worked out by hand. Each test gets its own fixture object, whose SetUp opens
// the connection before the body runs. Statements that must succeed go through query or firstText,
// which report a refusal with the statement and the connection's error. Statements that must fail
// call db.run directly. The expected row counts assume a database that holds only what open puts
// there, so a test must not rely on rows from another.
class PmsDatabaseTest : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        // The base goes first because its skip or fatal failure decides whether a connection is
        // opened at all.
        DbsBackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // A fatal failure here keeps googletest from running the test body, so no test works on a
        // closed connection.
        ASSERT_TRUE(db.open(settings(), QStringLiteral("postgres"), QString())) << db.lastError().toStdString();
    }

    // A refused statement is a non-fatal failure, as ASSERT macros cannot be used in a function
    // that returns a value. The caller goes on with whatever the result holds, so check the row
    // count before indexing where rows may be missing.
    SqlResult query(const QString &sql, const QList<SqlParam> &params = {})
    {
        SqlResult result;
        EXPECT_TRUE(db.run(sql, params, result)) << sql.toStdString() << ": " << db.lastError().toStdString();
        return result;
    }

    // Looks at the first column of the first row and ignores the rest. The marker text keeps an
    // empty result apart from a row whose value is empty.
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
    // Row 1 is the one that ICFG_XCED_ID was just shown to point to.
    EXPECT_EQ(firstText(QStringLiteral("SELECT XCED_LOGINNAME FROM XCED WHERE XCED_ID=1")), QStringLiteral("QORIF"));
    // The room view sees the rooms with their guests.
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM Y6_QOR_GUEST WHERE ICFG_ID = 1")).rows.size(), 1);
    // Opening again keeps the data.
    db.close();
    // The second open meets tables and rows that already exist. It must neither fail on them nor
    // change the three ZDCO rows counted next.
    ASSERT_TRUE(db.open(settings(), QStringLiteral("postgres"), QString()));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM ZDCO")).rows.size(), 3);
}

TEST_P(PmsDatabaseTest, BehavesAsTheDialect)
{
    // The three rows differ in type and text: '' with 'Abc', a bound empty text with 'abc', and
    // 'B' with 'x'. The first two should end up with a NULL type, one by way of the literal and
    // one by way of the parameter.
    query(QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_TEXT) VALUES (1, 1, '', 'Abc')"));
    query(QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_TEXT) VALUES (2, 1, :T, 'abc')"),
          {{QStringLiteral("T"), Variant(QString())}});
    query(QStringLiteral("INSERT INTO ISUP (ISUP_ID, ISUP_ICFG_ID, ISUP_TYPE, ISUP_TEXT) VALUES (3, 1, 'B', 'x')"));
    // '' is NULL, literal or bound.
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM ISUP WHERE ISUP_TYPE IS NULL")), QStringLiteral("2"));
    // Nulls last ascending, first descending.
    SqlResult asc = query(QStringLiteral("SELECT ISUP_ID FROM ISUP ORDER BY ISUP_TYPE, ISUP_ID"));
    // Fatal, because the next lines index the rows.
    ASSERT_EQ(asc.rows.size(), 3);
    // Ascending gives 3, 1, 2: 'B' comes first, then the two NULL types in order of their ids.
    EXPECT_EQ(asc.rows[0].value(0).toString(), QStringLiteral("3"));
    // Descending gives 1, 2, 3, so the row with 'B' moves to index 2.
    SqlResult desc = query(QStringLiteral("SELECT ISUP_ID FROM ISUP ORDER BY ISUP_TYPE DESC, ISUP_ID"));
    EXPECT_EQ(desc.rows[2].value(0).toString(), QStringLiteral("3"));
    // Column names upper-case, LIKE case-sensitive.
    SqlResult like = query(QStringLiteral("SELECT isup_id AS lowname FROM ISUP WHERE ISUP_TEXT LIKE 'a%'"));
    // The alias is written in lower case and must still come back in upper case.
    EXPECT_EQ(like.columns, QStringList({QStringLiteral("LOWNAME")}));
    // Only 'abc' matches. SQLite's own LIKE ignores the case of ASCII letters by default and would
    // find 'Abc' too, giving 2.
    EXPECT_EQ(like.rows.size(), 1);
    // DECODE matches NULL with NULL; NVL2; whole numbers divide with fraction.
    EXPECT_EQ(firstText(QStringLiteral("SELECT DECODE(ISUP_TYPE, NULL, 'n', 'v') FROM ISUP WHERE ISUP_ID = 1")),
              QStringLiteral("n"));
    // NVL2 yields its second argument when the first is not NULL, and row 3 has type 'B'.
    EXPECT_EQ(firstText(QStringLiteral("SELECT NVL2(ISUP_TYPE, 'v', 'n') FROM ISUP WHERE ISUP_ID = 3")),
              QStringLiteral("v"));
    // Integer division would give 0 here. The fallback of 0 turns a value without a numeric form
    // into a failed comparison as well.
    EXPECT_EQ(query(QStringLiteral("SELECT 1/4 Q FROM DUAL")).rows[0].value(0).numericForm().value_or(0), 0.25);
}

TEST_P(PmsDatabaseTest, KeepsDatesAsDates)
{
    query(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY) VALUES "
                         "(1, 1, 1, TO_Date('19.12.2026 07:30:00', 'DD.MM.YYYY HH24:MI:SS'), 0)"));
    // From 19.12.2026 07:30, adding 1 moves one day on and keeps the time, TRUNC drops the time to
    // 00:00, and one month after December is month 01.
    const SqlResult r = query(QStringLiteral("SELECT IWKC_START, TO_CHAR(IWKC_START + 1, 'DD.MM.YYYY HH24:MI:SS') N, "
                                             "TO_CHAR(TRUNC(IWKC_START), 'HH24:MI') T, "
                                             "TO_CHAR(ADD_MONTHS(IWKC_START, 1), 'MM') M FROM IWKC"));
    ASSERT_EQ(r.rows.size(), 1);
    // The column has to arrive as a date and not as text or a plain number, whichever way the
    // backend stores it.
    EXPECT_EQ(r.rows[0].value(0).kind(), Variant::Kind::Date);
    EXPECT_EQ(r.rows[0].value(0).toDateTime(), QDateTime(QDate(2026, 12, 19), QTime(7, 30)));
    EXPECT_EQ(r.rows[0].value(1).toString(), QStringLiteral("20.12.2026 07:30:00"));
    EXPECT_EQ(r.rows[0].value(2).toString(), QStringLiteral("00:00"));
    EXPECT_EQ(r.rows[0].value(3).toString(), QStringLiteral("01"));
    // A bound date compares with a stored one; a date minus a date is days.
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM IWKC WHERE IWKC_START = :W"),
                        {{QStringLiteral("W"), Variant::fromDateTime(QDateTime(QDate(2026, 12, 19), QTime(7, 30)))}}),
              QStringLiteral("1"));
    // Adding 1.5 days and subtracting the start leaves 1.5. ROUND takes off the small binary error
    // that day fractions can carry.
    EXPECT_EQ(firstText(QStringLiteral("SELECT ROUND((IWKC_START + 1.5) - IWKC_START, 2) FROM IWKC")),
              QStringLiteral("1.5"));
}

TEST_P(PmsDatabaseTest, SysdateIsTheProgramsClock)
{
    // Rows the tests write from their clock and the handlers' comparisons
    // with SYSDATE must see one time, whatever day the tests run on: at a
    // year's turn, and again after the clock jumped a day on.
    VirtualEventLoop loop(QDateTime(QDate(2031, 12, 31), QTime(23, 59, 30)));
    // Declared after the loop, so it is destroyed first and never outlasts the loop it refers to.
    ScopedEventLoop scope(&loop);
    const QString format = QStringLiteral("SELECT TO_CHAR(SYSDATE, 'DD.MM.YYYY HH24:MI:SS') FROM DUAL");
    EXPECT_EQ(firstText(format), QStringLiteral("31.12.2031 23:59:30"));
    // The step is in milliseconds: 24 hours lead to 01.01.2032 23:59:30, and 45 seconds more cross
    // midnight to 02.01.2032 00:00:15.
    loop.advance(qint64(24) * 3600 * 1000 + 45000);
    EXPECT_EQ(firstText(format), QStringLiteral("02.01.2032 00:00:15"));
    // TRUNC gives 02.01.2032 00:00, and one day less is 01.01.2032.
    EXPECT_EQ(firstText(QStringLiteral("SELECT TO_CHAR(TRUNC(SYSDATE) - 1, 'DD.MM.YYYY') FROM DUAL")),
              QStringLiteral("01.01.2032"));
}

TEST_P(PmsDatabaseTest, ReplacesViewsAndRefusesUnreadableOnes)
{
    query(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_T AS SELECT ICFG_ID FROM ICFG"));
    // Other columns: replaced all the same.
    query(QStringLiteral("CREATE OR REPLACE VIEW Y6_QOR_T AS SELECT ICFG_ID, ICFG_LONGDESC X FROM ICFG"));
    EXPECT_EQ(query(QStringLiteral("SELECT * FROM Y6_QOR_T")).columns,
              QStringList({QStringLiteral("ICFG_ID"), QStringLiteral("X")}));
    SqlResult r;
    // Run directly because failure is expected. SQLite by itself accepts a view over a missing
    // table and complains only when the view is read, so the refusal has to come at creation.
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
    // A begin inside an open transaction nests instead of failing.
    ASSERT_TRUE(db.begin());
    query(QStringLiteral("INSERT INTO YHOT (YHOT_ID, YHOT_NAME) VALUES ('3', 'C')"));
    ASSERT_TRUE(db.commit());  // inner: nothing committed yet
    EXPECT_TRUE(db.inTransaction());
    // Rolling back the outer level also drops hotel '3', although its inner level was committed.
    // Only the demo hotel is left.
    ASSERT_TRUE(db.rollBack());
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT")), QStringLiteral("1"));
    // The rollback must have reset the nesting, so that this begin and a single commit form a
    // whole transaction. Hotel '2' can be inserted again because its first row is gone.
    ASSERT_TRUE(db.begin());
    query(QStringLiteral("INSERT INTO YHOT (YHOT_ID, YHOT_NAME) VALUES ('2', 'B')"));
    ASSERT_TRUE(db.commit());
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT")), QStringLiteral("2"));
}

TEST_P(PmsDatabaseTest, AnSqliteTransactionHoldsTheWriteLockFromItsStart)
{
    // Another process on the same file (a workstation library) must wait
    // for the transaction, not meet a lock it cannot wait for later.
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "a file lock of the embedded database";
    // A second connection under its own name stands in for the other process, since SQLite's locks
    // also apply between connections of one process.
    QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other_writer"));
    other.setDatabaseName(settings().database);
    // With no waiting time, a held lock shows as an immediate refusal.
    other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
    ASSERT_TRUE(other.open());
    {
        // The inner block destroys the query before its connection is removed, because Qt requires
        // that no query on a connection is left by then.
        QSqlQuery attempt(other);
        ASSERT_TRUE(db.begin());
        // Only a read happens in the transaction. After a plain deferred BEGIN it would take just
        // a shared lock, and the other connection could still start writing.
        firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT"));
        EXPECT_FALSE(attempt.exec(QStringLiteral("BEGIN IMMEDIATE"))) << "the lock is taken at the start";
        ASSERT_TRUE(db.commit());
        EXPECT_TRUE(attempt.exec(QStringLiteral("BEGIN IMMEDIATE")));
        // Gives the lock back, so the second connection leaves nothing open.
        EXPECT_TRUE(attempt.exec(QStringLiteral("ROLLBACK")));
    }
    other.close();
    // The handle itself also refers to the connection and must let go of it before removeDatabase.
    other = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("other_writer"));
}

TEST_P(PmsDatabaseTest, BindsOutsideValuesAndNeverPastesThem)
{
    // Pasted into a statement, the quote would end the literal early and the rest would be read as
    // SQL. Bound, the whole text is one id that no hotel has.
    const QString hostile = QStringLiteral("1'); DELETE FROM YHOT; --");
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT WHERE YHOT_ID = :Id"),
                        {{QStringLiteral("Id"), Variant(hostile)}}),
              QStringLiteral("0"));
    // The demo hotel is still there, so the DELETE in the text was not run.
    EXPECT_EQ(firstText(QStringLiteral("SELECT COUNT(*) FROM YHOT")), QStringLiteral("1"));
    SqlResult r;
    // A placeholder without a value must fail the call and not run as if it were NULL.
    EXPECT_FALSE(db.run(QStringLiteral("SELECT * FROM YHOT WHERE YHOT_ID = :Missing"), r));
    // The hotel context is set through a bound value.
    query(QStringLiteral("BEGIN SEC_CTX.SET_HOTEL_ID(:HotelId); END;"), {{QStringLiteral("HotelId"), Variant(hostile)}});
    // The context set by the previous call is still there for this one, and the text comes back
    // with its quote and dashes unchanged.
    EXPECT_EQ(firstText(QStringLiteral("SELECT SYS_CONTEXT('HT_CTX', 'HOTEL_ID') SYS_IS_VPD FROM DUAL")), hostile);
}

// The interface tables hold every column that the server's statements and
// the workstation library name, with the kinds of value they carry.
TEST_P(PmsDatabaseTest, HoldsTheColumnsOfTheInterfaceTables)
{
    const struct
    {
        // Also the prefix of the column names: "ICFG" with "ID" stands for ICFG_ID.
        const char *table;
        // Names are separated by exactly one space. Where a list runs over several literals, each
        // piece but the last needs its trailing space, or two names fuse into one.
        const char *columns;
    } tables[] = {
        {"ICFG", "ID ACTIVE FKT_LOGO LONGDESC HOTEL_ID ZCAS_ID XCED_ID ZDCO_ID CMD_CHK CMD_RM CMD_MSG CMD_WAK CMD_VN "
                 "CMD_CC CMD_KEY CMD_NA CMD_BIL ZERO_CRGE INT_SPLT DLS_TYP DLS_ICFG_ID STATUS VERS START_DATE TYPE"},
        {"IDRV", "ICFG_ID WAK_RETNUM WAK_RETTIME IDCO_SELECT IHST CAS NO_POST CREDLMT VCKO ACCT_TYPE VIP_CT TR2_NUM "
                 "DIAL_MSK FEATURES IRND_TYPE VM_NOTIFY POST_TYPE YRES_PRFX YMES_PRFX AN_PREF"},
        {"IRMS", "ID ICFG_ID EXT_NUM EXT_TYPE IO DEST_TYPE DEST_ID SHORTDESC ST_COS ST_ML ST_DND ST_MR ST_VR ST_TV ST_RS "
                 "AL_COS AL_ML AL_DND AL_MR AL_VR AL_TV AL_WAK ST_GR ST_WWW AL_GR AL_WWW DIAL_MSK"},
        {"IPOL", "ID ICFG_ID EXT_TYPE POOL_INFO"},
        {"IDCO", "ID ICFG_ID POST_TYPE EXT_TYPE SUB_TTL SAL_OUTL SERV_TIME DIAL_NUM ROUTE CALL_TYPE USER_ID WS_NUM VIP "
                 "ZDCO_ID MULTI PSAC_ID LONGDESC"},
        {"IACC", "ID ICFG_ID PAY_METH SAL_OUTL DEST_TYPE DEST_ID IDCO_POST_TYPE LONGDESC"},
        {"IERR", "ID ICFG_ID ACT_TYPE ANS_STAT REQ_TYPE TXT_DEF LONGDESC"},
        {"IDRF", "ID ICFG_ID VIEW_NAME CONDITION ALIAS_ACTION ALIAS_ATTR ALIAS_CONDITION WHERE_CONDITION AUTH USER_INFO "
                 "VIEW_NAME_TMP LONGDESC"},
        {"IDMP", "ID ICFG_ID PMS_WS DLS_ID LONGDESC"},
        {"IDLR", "ID ICFG_ID XPDA_QOR_CODE KEY_CODE_POS KEY_CODE_VAL PRIORITY LONGDESC"},
        {"ISUP", "ID ICFG_ID TYPE FIELD PREF_0 PREF_4 ATTR_0 ATTR_4"},
        {"ICTS", "ID ICFG_ID EXT_TYPE VIP CAS_TRUNK CAS_DIAL CAS_TYPE ICTT_ID CAS_TIME CAS_GRACE PCAS_PRICE CAS_PRFX "
                 "LONGDESC"},
        {"ICTT", "ID ICFG_ID UNIT_0 UNIT_9 PRICE_0 PRICE_9 INT_SPLT LONGDESC"},
        {"ICTD", "ID ICFG_ID ICTT_ID DISC DATE DAY TIME LONGDESC"},
        {"IRND", "ID ICFG_ID EXT_TYPE POST_TYPE DIGITS PRECISION LONGDESC"},
        {"ILAN", "ID ICFG_ID PMS QOR LONGDESC"},
        {"IPRN", "ID ICFG_ID PMS_WS DATA ACT_TYPE PRN_NAME TRAY FRM SIZE"},
        {"IGST", "ID ICFG_ID IRMS_ID YRES_ID XCMS_ID GN GN_FRM GL VIP CHKIN SHARE SWAP_NUM"},
        {"IWKC", "ID ICFG_ID IRMS_ID START RETRY RESULT RESULT_DESC RES_DATE RES_USR SET_DATE SET_USR GRP_ID LANG"},
        {"ICRD", "ID ICFG_ID ACTIVE KEYTYPE ANSWERSTAT DEST_TYPE DEST_ID YRES_ID XCMS_ID GN_FRM KEYOPTIONS SUITEINFO "
                 "TRACK1 TRACK2 TRACK3 TRACK3_CHAR DATE SEQ_NUM USERID WSNUM"},
        {"IHST", "ID ICFG_ID DEST_ID DEST_TYPE EXT_NUM DATE LENGTH DIAL_NUM CHARGE UNITS ZDCO_ID POST_ID ANSW_STAT "
                 "EXT_TYPE TYPE_INFO TRUNK SUPPL_DEF CHECK_NUM DATE_POST CAS_INFO PMS_INVISIBLE"},
        {"IMSQ", "ID ICFG_ID MQ_NAME PC_QOR PORT AUTH_SHA AUTH"},
        {"ISCH", "ID ICFG_ID NAME DATA"},
        {"IACT", "ID ICFG_ID DATA PRIOR DATE SRC_IP SRC_NAME"},
    };
    for (const auto &t : tables) {
        const QString table = QString::fromLatin1(t.table);
        // The condition is never true, so no rows are read, but the result still names the
        // columns.
        const QStringList have = query(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 1 = 0")).columns;
        // Only presence is checked, so a table may have further columns. The failures are not
        // fatal, and one run lists every missing name.
        for (const QString &column : QString::fromLatin1(t.columns).split(u' '))
            EXPECT_TRUE(have.contains(table + u'_' + column)) << table.toStdString() << "_" << column.toStdString();
    }
    // The selector texts and the fractional values keep what they are given.
    query(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_SUB_TTL, IDCO_MULTI) VALUES (90, 1, 'DF', 1.5)"));
    query(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_INT_SPLT, ICTT_UNIT_0) VALUES (90, 1, 'A:50|B:50', -1)"));
    query(QStringLiteral("INSERT INTO IRND (IRND_ID, IRND_ICFG_ID, IRND_PRECISION) VALUES (90, 1, 2.5)"));
    // 'DF' needs a text column; a numeric one would refuse or change it.
    EXPECT_EQ(firstText(QStringLiteral("SELECT IDCO_SUB_TTL FROM IDCO WHERE IDCO_ID = 90")), QStringLiteral("DF"));
    // A whole-number column could not hold 1.5 and would show here as a different value.
    EXPECT_DOUBLE_EQ(query(QStringLiteral("SELECT IDCO_MULTI FROM IDCO WHERE IDCO_ID = 90")).rows[0][0].doubleValue(), 1.5);
    EXPECT_EQ(firstText(QStringLiteral("SELECT ICTT_INT_SPLT FROM ICTT WHERE ICTT_ID = 90")), QStringLiteral("A:50|B:50"));
    EXPECT_DOUBLE_EQ(query(QStringLiteral("SELECT IRND_PRECISION FROM IRND WHERE IRND_ID = 90")).rows[0][0].doubleValue(),
                     2.5);
}

// Without this the TEST_P bodies above are never run. The namer supplies the backend's part of
// each test name.
INSTANTIATE_TEST_SUITE_P(Backends, PmsDatabaseTest, BothBackends(), BackendNamer());

} // namespace
