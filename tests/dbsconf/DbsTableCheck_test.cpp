// The check of the interface tables against a table-definition script: the
// strict reading of the script, the comparison of a field with its column,
// and whole runs on SQLite and on a throw-away PostgreSQL cluster that find a
// missing column, a too-small number and a missing table, and run only the
// statements the user agreed to.
#include "dbsconf/DbsTableCheck.h"
#include "DbsEditorFixture.h"
#include "server/DbsTestBackends.h"

#include "core/UserPrompt.h"

#include <QFile>

using namespace qor;
using namespace qor::test;

namespace {

// The text mixes line ends, letter case, a tab and blanks after the closing bracket, which the
// reader must tolerate. The comment before the definitions and the GRANT after them are passed
// over without an error.
TEST(DbsTableScript, ReadsDefinitionsAndSkipsWhatIsOutside)
{
    const QString script = QStringLiteral("-- interface tables\r\n"
                                          "CREATE TABLE MORVANEDATE (\n"
                                          "  X NUMBER(10),\n"
                                          "  Y DATE);\n"
                                          "create table idco (\r\n"
                                          "\tIDCO_ID NUMBER(10) NOT NULL,\n"
                                          "  idco_longdesc varchar2(80) NULL,\n"
                                          "  IDCO_MULTI NUMBER(14,4),\n"
                                          "  IDCO_NOTE CLOB,\n"
                                          "  IDCO_DATE DATE );  \n"
                                          "GRANT SELECT ON IDCO TO PUBLIC;\n");
    // One entry for two CREATE TABLE statements: MORVANEDATE is well formed, yet it is not
    // returned, not even as an entry with an error.
    const QList<DbsScriptTable> tables = ParseTableScript(script);
    ASSERT_EQ(tables.size(), 1);
    const DbsScriptTable &t = tables[0];
    EXPECT_EQ(t.name, QStringLiteral("IDCO"));
    EXPECT_EQ(t.line, 5);
    EXPECT_TRUE(t.error.isEmpty()) << t.error.toStdString();
    ASSERT_EQ(t.fields.size(), 5);
    EXPECT_EQ(t.fields[0].name, QStringLiteral("IDCO_ID"));
    EXPECT_TRUE(t.fields[0].notNull);
    // Names come back in upper case however the script writes them, so later comparisons need not
    // care about case.
    EXPECT_EQ(t.fields[1].name, QStringLiteral("IDCO_LONGDESC"));
    EXPECT_EQ(t.fields[1].type, QStringLiteral("VARCHAR2(80)"));
    // Two flags, because a field may say NOT NULL, NULL or nothing. A written NULL is repeated in
    // the ALTER TABLE statement, as IDCO_NOTE shows further down, while a field that says nothing
    // gets no such word.
    EXPECT_FALSE(t.fields[1].notNull);
    EXPECT_TRUE(t.fields[1].nullWritten);
    EXPECT_EQ(t.fields[2].type, QStringLiteral("NUMBER(14,4)"));
    EXPECT_EQ(t.fields[3].type, QStringLiteral("CLOB"));
    EXPECT_EQ(t.fields[4].type, QStringLiteral("DATE"));
}

// Each script here must give one entry that carries an error and no fields. The entry has to exist
// so that the refusal can be reported, and it has to be empty so that no half-read definition is
// compared with the database.
TEST(DbsTableScript, RefusesEverythingOutsideTheGrammar)
{
    struct Case
    {
        const char *script;
        const char *why; // part of the error
    };
    // The reader wants the head alone on its line and then one field per line, so two fields on a
    // line, a blank line or a comment inside the brackets are all refused. NUMBER needs its
    // precision, and DEFAULT and INTEGER are not known. Other rows have the right form but wrong
    // values: a scale of 12 does not fit a precision of 10, a length of 0 holds nothing, and "A"
    // and "a" are the same name.
    const Case cases[] = {
        // A second statement hidden behind a field.
        {"CREATE TABLE IXXX (\n A NUMBER(10));DROP TABLE IRMS;\n", "no field definition"},
        {"CREATE TABLE IXXX (\n A NUMBER(10), B VARCHAR2(10));\n", "no field definition"},
        {"CREATE TABLE IXXX (\n A NUMBER(10) DEFAULT 1);\n", "no field definition"},
        {"CREATE TABLE IXXX (\n A INTEGER);\n", "no field definition"},
        {"CREATE TABLE IXXX (\n A NUMBER);\n", "no field definition"},
        {"CREATE TABLE IXXX (\n\n A NUMBER(10));\n", "no field definition"},
        {"CREATE TABLE IXXX (\n -- note\n A NUMBER(10));\n", "no field definition"},
        {"CREATE TABLE IXXX (\n A NUMBER(10,12));\n", "precision"},
        {"CREATE TABLE IXXX (\n A VARCHAR2(0));\n", "length"},
        {"CREATE TABLE IXXX (\n A NUMBER(10),\n a DATE);\n", "defined twice"},
        {"CREATE TABLE IXXX (\n A NUMBER(10),", "no end"},
        {"CREATE TABLE IXXX ( A NUMBER(10));\n", "alone on its line"},
        {"CREATE TABLE IX;X (\n A NUMBER(10));\n", "alone on its line"},
    };
    for (const Case &c : cases) {
        const QList<DbsScriptTable> tables = ParseTableScript(QString::fromUtf8(c.script));
        // ASSERT, because the next two checks read tables[0], which an empty list does not have.
        ASSERT_EQ(tables.size(), 1) << c.script;
        EXPECT_TRUE(tables[0].error.contains(QLatin1String(c.why))) << c.script << " -> " << tables[0].error.toStdString();
        EXPECT_TRUE(tables[0].fields.isEmpty()) << c.script;
    }
}

// BLOB spoils the first definition on its second line. The reader must still step over the rest of
// IAAA and start again at the next CREATE TABLE. The field B of IAAA must not slip into IBBB,
// which is why the field count is checked too.
TEST(DbsTableScript, ARefusedDefinitionDoesNotSwallowTheNextOne)
{
    const QList<DbsScriptTable> tables = ParseTableScript(QStringLiteral("CREATE TABLE IAAA (\n"
                                                                         "  A BLOB,\n"
                                                                         "  B NUMBER(10));\n"
                                                                         "CREATE TABLE IBBB (\n"
                                                                         "  B NUMBER(10));\n"));
    ASSERT_EQ(tables.size(), 2);
    EXPECT_FALSE(tables[0].error.isEmpty());
    EXPECT_TRUE(tables[1].error.isEmpty());
    EXPECT_EQ(tables[1].fields.size(), 1);
}

// LONG and CLOB share the code -1, so the comparison treats them as one kind, and the name given
// back for -1 is LONG. A type the check does not handle, such as BLOB, gets 0, and its name
// carries that number.
TEST(DbsTableTypes, KindsAndNames)
{
    EXPECT_EQ(DbsTypeCode(QStringLiteral("VARCHAR2(40)")), 12);
    EXPECT_EQ(DbsTypeCode(QStringLiteral("NUMBER(10,2)")), 3);
    EXPECT_EQ(DbsTypeCode(QStringLiteral("LONG")), -1);
    EXPECT_EQ(DbsTypeCode(QStringLiteral("CLOB")), -1);
    EXPECT_EQ(DbsTypeCode(QStringLiteral("DATE")), 9);
    EXPECT_EQ(DbsTypeCode(QStringLiteral("BLOB")), 0);
    EXPECT_EQ(DbsTypeName(0), QStringLiteral("UNKNOWN(0)"));
    EXPECT_EQ(DbsTypeName(-1), QStringLiteral("LONG"));
}

// A column's size arrives either inside the declared text, as in "VARCHAR(40)", or as separate
// numbers beside a bare type name, as in "character varying" with 60. Both forms must end in the
// same script-style text, so that the comparison need not know the backend.
TEST(DbsTableTypes, DictionaryTypesOfBothBackends)
{
    const std::optional<qint64> none;
    struct Case
    {
        const char *declared;
        // An empty optional means that the dictionary gave no number, which is not the same as a
        // scale of 0.
        std::optional<qint64> length, precision, scale;
        const char *text;
    };
    // A missing scale is written out as 0, so NUMERIC(10) reads NUMBER(10,0). A precision alone
    // does not make a type known: double precision comes with 53 and still ends as UNKNOWN(0).
    const Case cases[] = {
        {"VARCHAR(40)", none, none, none, "VARCHAR2(40)"},
        {"character varying", 60, none, none, "VARCHAR2(60)"},
        {"NUMERIC(14,4)", none, none, none, "NUMBER(14,4)"},
        {"numeric", none, 10, 2, "NUMBER(10,2)"},
        {"NUMERIC(10)", none, none, none, "NUMBER(10,0)"},
        // PostgreSQL gives the binary precision of an integer.
        {"integer", none, 32, 0, "NUMBER(10,0)"},
        {"INTEGER", none, none, none, "NUMBER(10,0)"},
        {"timestamp without time zone", none, none, none, "DATE"},
        {"text", none, none, none, "LONG"},
        {"double precision", none, 53, none, "UNKNOWN(0)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(DbsColumnTypeOf(QLatin1String(c.declared), c.length, c.precision, c.scale).text(),
                  QLatin1String(c.text))
            << c.declared;
}

// A column passes when it is of the same kind and at least as large as the script asks.
// Insufficient means the right kind but too small, Invalid means another kind altogether.
TEST(DbsTableTypes, FieldAgainstColumn)
{
    const std::optional<qint64> none;
    // The separate numbers stay empty here, so each size has to come from the declared text.
    const auto col = [&](const char *declared) { return DbsColumnTypeOf(QLatin1String(declared), none, none, none); };
    struct Case
    {
        const char *column;
        const char *script;
        DbsFieldVerdict verdict;
        // The message stops after "for " because the field and its wanted type are put behind it
        // later, as in IDCO_MULTI="NUMBER(16,4)". An empty text means that the row checks the
        // verdict alone.
        const char *error;
    };
    // Precision and scale are compared each on its own: NUMERIC(10,2) fails NUMBER(10,3) because
    // scale 2 is below 3, though the precisions are equal, and it passes NUMBER(8,2) because 10
    // covers 8. A NUMERIC without numbers sets no limit, so NUMBER(30,5) fits.
    const Case cases[] = {
        {"VARCHAR(60)", "VARCHAR2(40)", DbsFieldVerdict::Accepted, ""},
        {"VARCHAR(60)", "VARCHAR2(60)", DbsFieldVerdict::Accepted, ""},
        {"VARCHAR(60)", "VARCHAR2(80)", DbsFieldVerdict::Insufficient, "Insufficient FieldType definition VARCHAR2(60) for "},
        {"NUMERIC(10,2)", "NUMBER(12,2)", DbsFieldVerdict::Insufficient, "Insufficient FieldType definition NUMBER(10,2) for "},
        {"NUMERIC(10,2)", "NUMBER(10,3)", DbsFieldVerdict::Insufficient, ""},
        {"NUMERIC(10,2)", "NUMBER(8,2)", DbsFieldVerdict::Accepted, ""},
        // A number without scale has scale 0: it must not ask each time.
        {"INTEGER", "NUMBER(10)", DbsFieldVerdict::Accepted, ""},
        {"NUMERIC(10,0)", "NUMBER(10)", DbsFieldVerdict::Accepted, ""},
        {"NUMERIC(10,2)", "NUMBER(10)", DbsFieldVerdict::Accepted, ""},
        {"NUMERIC(8,0)", "NUMBER(10)", DbsFieldVerdict::Insufficient, ""},
        {"NUMERIC", "NUMBER(30,5)", DbsFieldVerdict::Accepted, ""},
        {"NUMERIC(10,0)", "VARCHAR2(10)", DbsFieldVerdict::Invalid, "Invalid FieldType definition NUMBER(10,0) for "},
        {"TEXT", "CLOB", DbsFieldVerdict::Accepted, ""},
        {"TEXT", "LONG", DbsFieldVerdict::Accepted, ""},
        {"TIMESTAMP", "DATE", DbsFieldVerdict::Accepted, ""},
        {"TIMESTAMP", "NUMBER(10)", DbsFieldVerdict::Invalid, ""},
        {"BLOB", "VARCHAR2(10)", DbsFieldVerdict::Invalid, "Invalid FieldType definition UNKNOWN(0) for "},
    };
    for (const Case &c : cases) {
        QString error;
        EXPECT_EQ(CompareFieldType(col(c.column), QLatin1String(c.script), error), c.verdict)
            << c.column << " / " << c.script;
        if (*c.error) {
            EXPECT_EQ(error, QLatin1String(c.error)) << c.column << " / " << c.script;
        }
    }
}

// These are the types written into CREATE and ALTER statements, with one spelling for both
// backends. They must read back as something the script's own type accepts: NUMBER(10) is created
// as NUMERIC(10,0), which reads as NUMBER(10,0) and passes NUMBER(10). Otherwise a table just
// added would raise questions in the next run.
TEST(DbsTableTypes, BackendTypes)
{
    EXPECT_EQ(DbsBackendType(QStringLiteral("VARCHAR2(40)")), QStringLiteral("VARCHAR(40)"));
    EXPECT_EQ(DbsBackendType(QStringLiteral("NUMBER(10)")), QStringLiteral("NUMERIC(10,0)"));
    EXPECT_EQ(DbsBackendType(QStringLiteral("NUMBER(12,2)")), QStringLiteral("NUMERIC(12,2)"));
    EXPECT_EQ(DbsBackendType(QStringLiteral("DATE")), QStringLiteral("TIMESTAMP"));
    EXPECT_EQ(DbsBackendType(QStringLiteral("CLOB")), QStringLiteral("TEXT"));
}

// Opens a database on the backend given by the test parameter and puts a recording prompt in place
// of the installed one, so that a test can answer the questions in advance and read their texts
// afterwards.
class DbsTableCheckTest : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        DbsBackendTest::SetUp();
        // A skip or a fatal failure in the base set-up only leaves that function, so it has to be
        // asked for here before anything else is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        previous = UserPrompt::install(&prompt);
        // Set before the database is opened: if that ASSERT fails, SetUp ends there, but TearDown
        // still runs and must put the old prompt back.
        installed = true;
        ASSERT_TRUE(db.open(settings(), GetParam() == SqlBackend::Postgres ? QStringLiteral("postgres") : QString(),
                            QString()))
            << db.lastError().toStdString();
    }
    void TearDown() override
    {
        // The prompt is a member and dies with the fixture, so the global pointer must not go on
        // pointing at it. The flag is needed because previous is also null when SetUp stopped
        // early.
        if (installed)
            UserPrompt::install(previous);
    }
    bool pg() const { return GetParam() == SqlBackend::Postgres; }
    SqlResult query(const QString &sql, const QList<SqlParam> &params = {})
    {
        SqlResult r;
        // A failed statement is recorded but the result is returned all the same, perhaps without
        // rows. Callers that read rows[0] therefore assert the row count first.
        EXPECT_TRUE(db.run(sql, params, r)) << sql.toStdString() << ": " << db.lastError().toStdString();
        return r;
    }
    // Asks by trying: the condition 1 = 0 fetches no rows, so the statement succeeds when table
    // and column both exist. A failure is the answer "no" here and not a test failure, and the
    // same probe works on both backends.
    bool hasColumn(const QString &table, const QString &column)
    {
        SqlResult r;
        return db.run(QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table + QStringLiteral(" WHERE 1 = 0"),
                      r);
    }
    QString writeScript(const QString &text)
    {
        const QString path = tempPath() + QStringLiteral("/QorAllScripts.sql");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
        // The file is closed when f goes out of scope, so its text is on disk before the caller
        // passes the path on. A second call in the same test overwrites the first script.
        return path;
    }
    // IDCO as it is, but for a missing note field and a longer description.
    static QString idcoScript()
    {
        // Two of these fields bring up a prompt, in this order: IDCO_MULTI, which is NUMBER(14,4)
        // in the database, and IDCO_NOTE, which does not exist there. The answers in the tests are
        // listed in that order, so a further difference from the stored table would shift them.
        return QStringLiteral("CREATE TABLE IDCO (\n"
                              "  IDCO_ID NUMBER(10) NOT NULL,\n"
                              "  IDCO_ICFG_ID NUMBER(10),\n"
                              "  IDCO_MULTI NUMBER(16,4),\n"
                              "  IDCO_POST_TYPE VARCHAR2(10),\n"
                              "  IDCO_LONGDESC VARCHAR2(80),\n"
                              "  IDCO_NOTE VARCHAR2(40) NULL);\n");
    }

    PmsDatabase db;
    // Answers are filled in before a run and the shown texts read after it, both in the order of
    // the questions.
    RecordingPrompt prompt;
    UserPrompt *previous = nullptr;
    bool installed = false;
};

TEST_P(DbsTableCheckTest, FindsAMissingColumnAndATooSmallNumber)
{
    // Yes to the number, Yes to the missing field.
    prompt.answers = {UserPrompt::Yes, UserPrompt::Yes};
    DbsTableCheck check(db);
    // The result counts the defined tables that were found in the database, not the changes made
    // to them.
    const int count = check.CheckQorTables(writeScript(idcoScript()));
    EXPECT_EQ(count, 1);
    // PostgreSQL does not change the type of a column that a view uses, so agreeing to this ALTER
    // also means that Y6_QOR_IDCO has to be taken away and built again.
    if (pg()) {
        ASSERT_EQ(prompt.shown.size(), 2) << prompt.shown.join(u'|').toStdString();
        // The question ends with the very statement that a Yes will run, already in the backend's
        // types.
        EXPECT_EQ(prompt.shown[0], QStringLiteral("DataTable definition Error: Insufficient FieldType definition "
                                                  "NUMBER(14,4) for IDCO_MULTI=\"NUMBER(16,4)\"\r\n"
                                                  "Would you like to modify this field?\r\n\r\n"
                                                  "ALTER TABLE IDCO ALTER COLUMN IDCO_MULTI TYPE NUMERIC(16,4)"));
        // The names are in lower case because PostgreSQL folds unquoted names that way and stores
        // them so. A precision of 16 in the dictionary proves that the statement took effect.
        const SqlResult r = query(QStringLiteral("SELECT numeric_precision FROM information_schema.columns"
                                                 " WHERE table_name = 'idco' AND column_name = 'idco_multi'"));
        ASSERT_EQ(r.rows.size(), 1);
        EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("16"));
        // The PMS view over the column was put back.
        EXPECT_EQ(query(QStringLiteral("SELECT COUNT(*) FROM Y6_QOR_IDCO")).rows.size(), 1);
    } else {
        // No MODIFY here: the refusal says why and asks nothing.
        ASSERT_EQ(prompt.shown.size(), 2) << prompt.shown.join(u'|').toStdString();
        // The refusal is still shown as a prompt, so the missing field is the second text on both
        // backends.
        EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("DataTable definition Error: Insufficient FieldType "
                                                              "definition NUMBER(14,4) for IDCO_MULTI=\"NUMBER(16,4)\"")));
        EXPECT_TRUE(prompt.shown[0].contains(QStringLiteral("cannot change the type of an existing column")));
    }
    EXPECT_TRUE(prompt.shown[1].startsWith(QStringLiteral("DataTable definition Error: Field IDCO_NOTE not found in "
                                                          "IDCO\r\nWould you like to modify this table?\r\n\r\n"
                                                          "ALTER TABLE IDCO ADD COLUMN IDCO_NOTE VARCHAR(40) NULL")));
    EXPECT_TRUE(hasColumn(QStringLiteral("IDCO"), QStringLiteral("IDCO_NOTE")));
    // The number in the caption is the same table count that the call returned, followed by the
    // table handled last.
    EXPECT_EQ(check.caption(), QStringLiteral(" --> TableCheck(1) \"IDCO\" done"));
    // The fixed indexes were created without a question.
    for (const DbsTableCheck::FixedIndex &index : DbsTableCheck::FixedIndexes())
        EXPECT_TRUE(check.statements().contains(QStringLiteral("CREATE INDEX ") + QLatin1String(index.name)
                                                + QStringLiteral(" ON ") + QLatin1String(index.table) + u'('
                                                + QLatin1String(index.column) + u')'))
            << index.name;
    // A second run finds nothing more to do.
    prompt.shown.clear();
    prompt.answers.clear();
    // A new object, so that its statement list starts empty and shows just what the second run
    // did.
    DbsTableCheck again(db);
    // On SQLite the column is still NUMBER(14,4), so a second run would bring up the same refusal.
    // Only PostgreSQL can come out silent.
    if (pg()) {
        EXPECT_EQ(again.CheckScript(idcoScript(), QStringLiteral("again")), 1);
        EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(u'|').toStdString();
        // An empty list also means that the fixed indexes are not created twice.
        EXPECT_TRUE(again.statements().isEmpty()) << again.statements().join(u'|').toStdString();
    }
}

// Three prompts come up: the number, the missing IDCO_NOTE and the missing IRMS_NEW. Cancel falls
// on the last one, so no table is left to check and the indexes are the only work it can still
// prevent.
TEST_P(DbsTableCheckTest, NoRunsNothingAndCancelEndsBeforeTheIndexes)
{
    prompt.answers = {UserPrompt::No, UserPrompt::No, UserPrompt::Cancel};
    DbsTableCheck check(db);
    const QString script = idcoScript() + QStringLiteral("CREATE TABLE IRMS (\n  IRMS_NEW VARCHAR2(5));\n");
    // Both tables exist and are counted, although no change to them was accepted.
    EXPECT_EQ(check.CheckScript(script, QStringLiteral("s")), 2);
    EXPECT_EQ(prompt.shown.size(), 3);
    // The fixed indexes need no consent and would be listed here if the run had gone on to its
    // end.
    EXPECT_TRUE(check.statements().isEmpty()) << check.statements().join(u'|').toStdString();
    EXPECT_FALSE(hasColumn(QStringLiteral("IDCO"), QStringLiteral("IDCO_NOTE")));
    EXPECT_FALSE(hasColumn(QStringLiteral("IRMS"), QStringLiteral("IRMS_NEW")));
}

TEST_P(DbsTableCheckTest, AMissingTableIsAddedWithItsNumbersInOneGo)
{
    prompt.answers = {UserPrompt::Yes};
    DbsTableCheck check(db);
    const QString script = QStringLiteral("CREATE TABLE IXYZ (\n"
                                          "  IXYZ_ID NUMBER(10) NOT NULL,\n"
                                          "  IXYZ_TEXT VARCHAR2(20),\n"
                                          "  IXYZ_DATE DATE);\n");
    // Only added tables: no "no valid table definitions" at the end.
    EXPECT_EQ(check.CheckScript(script, QStringLiteral("s")), 0);
    ASSERT_EQ(prompt.shown.size(), 1) << prompt.shown.join(u'|').toStdString();
    // The fields are joined on one line in the backend's types, and NOT NULL is kept where the
    // script has it.
    EXPECT_EQ(prompt.shown[0], QStringLiteral("DataTable definition Error: Table IXYZ not found in DataBase\r\n"
                                              "Would you like to add this table?\r\n\r\n"
                                              "CREATE TABLE IXYZ (IXYZ_ID NUMERIC(10,0) NOT NULL, IXYZ_TEXT "
                                              "VARCHAR(20), IXYZ_DATE TIMESTAMP)"));
    EXPECT_TRUE(hasColumn(QStringLiteral("IXYZ"), QStringLiteral("IXYZ_DATE")));
    // The single Yes covers this row as well: the new table's numbers start at 1000, and no second
    // question is asked for them.
    const SqlResult seq = query(QStringLiteral("SELECT ISEQ_NEXT FROM ISEQ WHERE ISEQ_TABLE = 'IXYZ'"));
    ASSERT_EQ(seq.rows.size(), 1);
    EXPECT_EQ(seq.rows[0].value(0).toString(), QStringLiteral("1000"));
    // The fresh table passes its own definition.
    prompt.shown.clear();
    DbsTableCheck again(db);
    // Now the table is found, so the count is 1 where the first run gave 0.
    EXPECT_EQ(again.CheckScript(script, QStringLiteral("s")), 1);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join(u'|').toStdString();
}

TEST_P(DbsTableCheckTest, AFailedTableLeavesNoNumbersBehind)
{
    // The name clashes with an existing view of the PMS, so CREATE fails.
    query(QStringLiteral("CREATE VIEW IVUE AS SELECT ICFG_ID FROM ICFG"));
    prompt.answers = {UserPrompt::Yes, UserPrompt::Ok};
    DbsTableCheck check(db);
    // The view is not taken for an existing table, so the check offers to add IVUE. The first
    // answer agrees to that, the second closes the error that follows.
    check.CheckScript(QStringLiteral("CREATE TABLE IVUE (\n  IVUE_ID NUMBER(10));\n"), QStringLiteral("s"));
    ASSERT_EQ(prompt.shown.size(), 2) << prompt.shown.join(u'|').toStdString();
    // Only the start is compared, because the backend's own error text follows the bracket.
    EXPECT_TRUE(prompt.shown[1].startsWith(QStringLiteral("Error in \"QOR5DbsConfForm/CheckQorTables/IVUE\" (")));
    // A row in ISEQ without its table would be a leftover, so a failed CREATE must leave none.
    EXPECT_TRUE(query(QStringLiteral("SELECT ISEQ_NEXT FROM ISEQ WHERE ISEQ_TABLE = 'IVUE'")).rows.isEmpty());
}

TEST_P(DbsTableCheckTest, AScriptWithoutValidDefinitionsSaysSoAndRunsNothing)
{
    prompt.answers = {UserPrompt::Ok, UserPrompt::Ok};
    DbsTableCheck check(db);
    // The field line goes on after the semicolon, which breaks the one-field rule, so the whole
    // definition is refused and the DROP is never taken as a statement.
    const QString path = writeScript(QStringLiteral("CREATE TABLE IDCO (\n  IDCO_ID NUMBER(10); DROP TABLE IRMS;\n"));
    EXPECT_EQ(check.CheckQorTables(path), 0);
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Error in \"QOR5DbsConfForm/CheckQorTables/") + path
                                           + QStringLiteral(":1\" (definition of IDCO skipped: line 2")));
    // This second message depends on there being no valid definition, not on the count of 0: a
    // script that only adds a table also returns 0 and does not get it.
    EXPECT_EQ(prompt.shown[1], QStringLiteral("Error in QOR5 TableDefinition file: no valid table definitions found in \"")
                                   + path + u'"');
    EXPECT_TRUE(check.statements().isEmpty());
    // The table named in the DROP is still there.
    EXPECT_TRUE(hasColumn(QStringLiteral("IRMS"), QStringLiteral("IRMS_ID")));
}

TEST_P(DbsTableCheckTest, AnUnreadableFileIsReported)
{
    prompt.answers = {UserPrompt::Ok};
    DbsTableCheck check(db);
    // No script was written to this path. The run ends with the one message about the file and
    // does not go on to complain about missing definitions.
    EXPECT_EQ(check.CheckQorTables(tempPath() + QStringLiteral("/none.sql")), 0);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Error in \"QOR5DbsConfForm/CheckQorTables/")));
}

TEST_P(DbsTableCheckTest, NativeStatementsBindTheirMarkersButNoCasts)
{
    SqlResult r;
    // Two colons here are no markers: the one in the quoted ':x' and, on PostgreSQL, the pair of
    // the "::text" cast, which SQLite does not know.
    const QString sql = pg() ? QStringLiteral("SELECT :Name::text || ':x' V, CAST(:Other AS INTEGER) W")
                             : QStringLiteral("SELECT :Name || ':x' V, CAST(:Other AS INTEGER) W");
    // The values are given in the opposite order to the markers, so they have to be matched by
    // name and not by position.
    ASSERT_TRUE(db.runNative(sql, {{QStringLiteral("Other"), Variant(7)}, {QStringLiteral("Name"), Variant(QStringLiteral("a"))}},
                             r))
        << db.lastError().toStdString();
    ASSERT_EQ(r.rows.size(), 1);
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("a:x"));
    EXPECT_EQ(r.rows[0].value(1).toString(), QStringLiteral("7"));
    // A marker without a value is refused, not run with a null.
    EXPECT_FALSE(db.runNative(QStringLiteral("SELECT :Missing V"), {}, r));
}

// Runs each TEST_P above once for each backend. The plain TESTs need no database and run once.
INSTANTIATE_TEST_SUITE_P(Backends, DbsTableCheckTest, BothBackends(), BackendNamer());

} // namespace
