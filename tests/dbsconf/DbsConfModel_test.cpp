// The database configuration editor on the demo hotel, on SQLite and on a
// throw-away PostgreSQL cluster: the connection through the alias file, the
// interface list and the tree of a chosen interface, edits written by the
// row's identifier, sorting, the refresh that keeps an unwritten change when
// it fails, the duplicate checks, the next free identifiers, the cell rules
// that refuse a write, the deletion of an interface in one transaction, the
// bound hotel context, the single IDRF row and the proposed tariffs.
#include "dbsconf/DbsConfModel.h"
#include "dbsconf/DbsConfSql.h"
#include "DbsEditorFixture.h"
#include "server/DbsTestBackends.h"

#include "core/UserPrompt.h"
#include "support/Printers.h"

#include <QSettings>

using namespace qor;
using namespace qor::test;

namespace {

// Fixture shared by the suites below. Each test runs once per backend and gets its own model,
// connection and recording prompt. Tests drive the model as the editor would, through clicks, cell
// edits and prompt answers, and then read the tables back with SQL, so a check on stored data does
// not depend on what the grid shows.
class DbsConfModelTest : public DbsBackendTest
{
protected:
    void SetUp() override
    {
        // The base prepares the backend first, because the temporary path and the settings used
        // below come from it.
        DbsBackendTest::SetUp();
        // A skip or a fatal assertion inside the base SetUp leaves just that function, not this
        // one. Without this check the alias file would be made for a backend that did not come up.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The recording prompt takes the place of the installed one, so message boxes are answered
        // from a list instead of waiting for a user. The former prompt is kept for TearDown to put
        // back.
        previous = UserPrompt::install(&prompt);
        connection = UseTestAlias(tempPath(), settings(), GetParam());
        // Kept so that a test can add alias sections of its own, as the failed connection test
        // does with a server that does not exist.
        aliasFile = tempPath() + QStringLiteral("/DbsAliases.ini");
    }
    void TearDown() override
    {
        // The prompt is a member of this test object, so the former one goes back before the
        // object is destroyed.
        if (previous || !prompt.shown.isEmpty())
            UserPrompt::install(previous);
        // The environment belongs to the process and outlives the test object, so the variable is
        // taken out here and does not reach the next test.
        qunsetenv("QOR5_DBS_ALIASES");
    }

    // The defaults open the interface list with no interface chosen, which is what the id 0 stands
    // for. Tests that change the connection data, such as the hotel or the alias, must do so
    // before this call.
    bool connect(const QString &table = QStringLiteral("ICFG"), qint64 id = 0)
    {
        return model.Connect(connection, table, id);
    }
    // Runs on the model's own database connection, so it sees the data through the same session. A
    // failing statement marks the test as failed but does not stop it: an ASSERT needs a function
    // returning void, and this one returns the result.
    SqlResult query(const QString &sql)
    {
        SqlResult r;
        EXPECT_TRUE(model.database().run(sql, r))
            << sql.toStdString() << ": " << model.database().lastError().toStdString();
        return r;
    }
    // For statements whose result does not matter. A failure is still reported, with the statement
    // and the database's message, by query().
    void exec(const QString &sql) { query(sql); }
    // The first column of the first row. A result without rows gives a null Variant, so a missing
    // row and a stored NULL look alike to the caller, and a check for NULL relies on the row being
    // known to exist.
    Variant scalar(const QString &sql)
    {
        const SqlResult r = query(sql);
        return r.rows.isEmpty() ? Variant() : r.rows[0].value(0);
    }
    // The first column of each row, in result order, for comparing a whole list at once. NULL
    // becomes the text <null>, so that it stays distinct from an empty string in the expected
    // list.
    QStringList texts(const QString &sql)
    {
        QStringList out;
        // Binding the rows member of the returned temporary keeps the whole result alive until the
        // loop ends, so no named copy is needed.
        for (const QList<Variant> &row : query(sql).rows)
            out.append(row.value(0).isNull() ? QStringLiteral("<null>") : row.value(0).toString());
        return out;
    }
    // Looks the position up in the view that is open now. The index must be fetched again after
    // another view opens, and the tests take 0 or more as a sign that the column is there.
    int column(const QString &name) { return model.grid().columnIndex(name); }
    // Finds a row by its identifier, compared as text so that the column's numeric type on either
    // backend does not matter. Row positions change with sorting and refreshing while identifiers
    // do not. Gives -1 when no row matches.
    int rowOf(const QString &idColumn, qint64 id)
    {
        for (int r = 0; r < model.grid().rows(); ++r)
            if (model.grid().value(r, idColumn).toString() == QString::number(id))
                return r;
        return -1;
    }
    // The demo interface with a device type, chosen by expanding the root.
    void chooseDemoInterface()
    {
        // Connects just when the test has not done so, which lets a test connect first, store
        // schemas or other rows, and then choose the interface on that prepared data. The
        // assertions in this helper end the helper alone; the calling test goes on.
        if (!model.database().isOpen())
            ASSERT_TRUE(connect());
        // Exactly one interface is expected, which is what makes row 0 in the edit below the demo
        // interface.
        ASSERT_EQ(model.grid().rows(), 1);
        // The device type has to be stored before the root is expanded: without one, Expand asks
        // for a valid FktLogo and leaves the interface number at 0.
        ASSERT_TRUE(model.EditCell(0, column(QStringLiteral("ICFG_FKT_LOGO")), Variant(QStringLiteral("CSB"))));
        model.Expand(QStringLiteral("ICFG"));
        ASSERT_EQ(model.icfgId(), 1);
    }

    // Collects the text of each box in shown and takes its replies from answers. Tests set answers
    // right before the call that asks, and clear shown when they need the first box of a later
    // step.
    RecordingPrompt prompt;
    UserPrompt *previous = nullptr;
    QString aliasFile;
    DbsConfConnection connection;
    // Declared last and therefore destroyed first, while the connection data and the prompt above
    // still exist.
    DbsConfModel model;
};

TEST_P(DbsConfModelTest, OpensTheInterfaceListWithLockedTables)
{
    // Nothing is chosen yet at this point, so the root shows the interface list and its child
    // nodes are locked. The checks below describe that starting state.
    ASSERT_TRUE(connect());
    EXPECT_EQ(model.grid().rows(), 1);
    EXPECT_EQ(model.grid().value(0, QStringLiteral("ICFG_LONGDESC")).toString(), QStringLiteral("Demo interface"));
    // The list comes up sorted by its own identifier, and the header of the sorting column carries
    // a plus sign. The next two checks belong together: the ORDER BY and the mark in the caption
    // must name the same column.
    EXPECT_TRUE(model.grid().sql().endsWith(QStringLiteral(" ORDER BY ICFG_ID")));
    EXPECT_EQ(model.grid().caption(column(QStringLiteral("ICFG_ID"))), QStringLiteral("ICFG_ID+"));
    EXPECT_TRUE(model.grid().columnHidden(QStringLiteral("ICFG_CMD_NA")));
    EXPECT_EQ(model.caption(), QStringLiteral("Qor5 Database Configuration for \"ICFG\" (select Qor & FktLogo)"));
    EXPECT_EQ(model.tree().outline(), QStringLiteral("ICFG [ICFG Setup]\n  ILAN [ILAN Setup] locked\n"
                                                     "  IRMS [IRMS Setup] locked\n  IDRV [IDRV Setup] locked\n"));
    // A locked node opens nothing.
    model.NodeClick(QStringLiteral("IRMS"));
    EXPECT_EQ(model.table(), QStringLiteral("ICFG"));
    // The number in parentheses is the chosen interface, so it stays 0 as long as none is chosen,
    // even after the click on a locked node.
    EXPECT_EQ(model.ReturnText(), QStringLiteral("ICFG(0)"));
}

TEST_P(DbsConfModelTest, ChoosingAnInterfaceNeedsADeviceTypeAndBuildsItsTree)
{
    ASSERT_TRUE(connect());
    // The row still has no usable device type here, so the root refuses to expand, the interface
    // number remains 0 and the reason is shown.
    model.Expand(QStringLiteral("ICFG"));
    EXPECT_EQ(model.icfgId(), 0);
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_EQ(prompt.shown.last(), QStringLiteral("Please select a valid FktLogo in ICFG_FKT_LOGO"));
    // The edit is written to ICFG by the row's id.
    ASSERT_TRUE(model.EditCell(0, column(QStringLiteral("ICFG_FKT_LOGO")), Variant(QStringLiteral("CSB"))));
    // Read back by SQL and not from the grid, which would show the typed value even if nothing had
    // been stored.
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICFG_FKT_LOGO FROM ICFG WHERE ICFG_ID=1")).toString(),
              QStringLiteral("CSB"));
    model.Expand(QStringLiteral("ICFG"));
    // Choosing fails in more than one way, so the failure text carries the boxes shown, two cells
    // of the row and whether an unwritten change is still open.
    EXPECT_EQ(model.icfgId(), 1) << prompt.shown.join(QStringLiteral(" | ")).toStdString() << " row "
                                 << model.grid().value(0, 0).toString().toStdString() << " "
                                 << model.grid().value(0, 3).toString().toStdString() << " "
                                 << model.grid().rowChanged();
    EXPECT_EQ(model.curFktLogo(), QStringLiteral("CSB"));
    EXPECT_EQ(model.caption(), QStringLiteral("Qor5 Database Configuration for Demo interface (1)"));
    EXPECT_EQ(
        model.tree().outline(),
        QStringLiteral("ICFG [ICFG Setup]\n  ILAN [ILAN Setup]\n  IRMS [IRMS Setup]\n    Y6_QOR_YRMS_ID [YRMS Import]\n"
                       "    Y6_QOR_ZFAC_ID [ZFAC Import]\n    IRMS_D [IRMS DuplChk]\n  IDRV [IDRV Setup]\n"
                       "  IDRF [IDRF Setup]\n"));
    EXPECT_EQ(model.ReturnText(), QStringLiteral("ICFG(1)"));
    // The tables of the interface open from the tree.
    model.NodeClick(QStringLiteral("IRMS"));
    EXPECT_EQ(model.table(), QStringLiteral("IRMS"));
    // The demo hotel has three extensions with the ids 1 to 3, and other tests count on these
    // numbers.
    EXPECT_EQ(model.grid().rows(), 3);
    EXPECT_EQ(model.ReturnText(), QStringLiteral("IRMS(1)"));
    model.NodeClick(QStringLiteral("Y6_QOR_YRMS_ID"));
    // An import view shows rows of another source, so it does not allow updates, but it must still
    // come up with that source's columns.
    EXPECT_FALSE(model.allowUpdate());
    EXPECT_GE(column(QStringLiteral("ROOM_NUM")), 0);
    model.NodeClick(QStringLiteral("IDRV"));
    EXPECT_EQ(model.grid().rows(), 1);
    EXPECT_EQ(model.acctType(), 0);
    // Collapsing the root goes back to the list.
    model.Collapse(QStringLiteral("ICFG"));
    // Returning to the list resets the interface number and locks the child nodes again, the same
    // state as right after connecting.
    EXPECT_EQ(model.icfgId(), 0);
    EXPECT_TRUE(model.tree().outline().contains(QStringLiteral("ILAN [ILAN Setup] locked")));
}

TEST_P(DbsConfModelTest, AnEditIsWrittenSortedRefreshedAndSurvivesAFailingRefresh)
{
    chooseDemoInterface();
    model.NodeClick(QStringLiteral("IRMS"));
    ASSERT_EQ(model.grid().rows(), 3);
    // Sorted by extension number; the identifier's default order goes.
    model.SortByColumnHeader(column(QStringLiteral("IRMS_EXT_NUM")));
    EXPECT_TRUE(model.grid().sql().endsWith(QStringLiteral(" ORDER BY IRMS_EXT_NUM")))
        << model.grid().sql().toStdString();
    EXPECT_EQ(model.grid().caption(column(QStringLiteral("IRMS_EXT_NUM"))), QStringLiteral("IRMS_EXT_NUM+"));
    EXPECT_EQ(model.grid().caption(column(QStringLiteral("IRMS_ID"))), QStringLiteral("IRMS_ID"));
    // 101 becomes 998: written by its id and sorted after the refresh.
    const int row101 = rowOf(QStringLiteral("IRMS_ID"), 1);
    // The extensions are 101, 102 and 103 for the ids 1, 2 and 3, so with this order id 1 stands
    // in row 0.
    ASSERT_EQ(row101, 0);
    // EditCell stores the value at once, but the rows keep their places until the refresh. With
    // 101 changed to 998, the order after reading again is 102, 103, 998.
    ASSERT_TRUE(model.EditCell(row101, column(QStringLiteral("IRMS_EXT_NUM")), Variant(QStringLiteral("998"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IRMS_EXT_NUM FROM IRMS WHERE IRMS_ID=1")).toString(),
              QStringLiteral("998"));
    model.RefreshKeepRow();
    ASSERT_EQ(model.grid().rows(), 3);
    EXPECT_EQ(model.grid().value(0, QStringLiteral("IRMS_EXT_NUM")).toString(), QStringLiteral("102"));
    EXPECT_EQ(model.grid().value(1, QStringLiteral("IRMS_EXT_NUM")).toString(), QStringLiteral("103"));
    EXPECT_EQ(model.grid().value(2, QStringLiteral("IRMS_EXT_NUM")).toString(), QStringLiteral("998"));
    // The refresh kept the edited row current.
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("IRMS_ID")).toString(), QStringLiteral("1"));

    // An unwritten change, then the view cannot be read again.
    const int row102 = rowOf(QStringLiteral("IRMS_ID"), 2);
    model.grid().setCurrentRow(row102);
    // Puts the new value into the grid without writing it, unlike EditCell, which stores at once.
    // This is the state of a row that the user has typed into and not yet left.
    model.grid().setPending(row102, column(QStringLiteral("IRMS_SHORTDESC")), Variant(QStringLiteral("Suite")));
    // Renaming the table makes both reading and writing IRMS fail while its rows stay intact, and
    // a second rename undoes it.
    exec(QStringLiteral("ALTER TABLE IRMS RENAME TO IRMS_AWAY"));
    // Counting the boxes before the refresh shows that the failure is reported by a new box and
    // not by one from an earlier step.
    const qsizetype boxes = prompt.shown.size();
    model.RefreshKeepRow();
    EXPECT_GT(prompt.shown.size(), boxes);
    // A refresh that fails must leave the grid as it was: the open change, its text and the three
    // rows are still there. Dropping the old rows before the new ones have been read would lose
    // what the user typed.
    EXPECT_TRUE(model.grid().rowChanged());
    EXPECT_EQ(model.grid().value(row102, QStringLiteral("IRMS_SHORTDESC")).toString(), QStringLiteral("Suite"));
    EXPECT_EQ(model.grid().rows(), 3);
    // A click elsewhere does not leave the change behind while it cannot be written.
    model.NodeClick(QStringLiteral("IDRV"));
    EXPECT_EQ(model.table(), QStringLiteral("IRMS"));
    EXPECT_TRUE(model.grid().rowChanged());
    exec(QStringLiteral("ALTER TABLE IRMS_AWAY RENAME TO IRMS"));
    // With the table back, another refresh still neither writes nor drops the change. It reaches
    // the database with the writeRow below, and the SELECT after it confirms that it went to id 2.
    model.RefreshKeepRow();
    EXPECT_TRUE(model.grid().rowChanged());
    ASSERT_TRUE(model.grid().writeRow()) << model.grid().lastError().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT IRMS_SHORTDESC FROM IRMS WHERE IRMS_ID=2")).toString(),
              QStringLiteral("Suite"));
}

TEST_P(DbsConfModelTest, AClickOnTheHeaderOfALongTextColumnChangesNoSort)
{
    chooseDemoInterface();
    // The column is added before the IRMS view is opened, so the view's result includes it. The
    // clicks below open another node first and then IRMS.
    exec(QStringLiteral("ALTER TABLE IRMS ADD IRMS_NOTE TEXT"));
    model.NodeClick(QStringLiteral("IDRV"));
    model.NodeClick(QStringLiteral("IRMS"));
    ASSERT_GE(column(QStringLiteral("IRMS_NOTE")), 0) << model.grid().columns().join(u',').toStdString();
    // The statement is saved before the click because an ignored header click must leave both the
    // ORDER BY and the plus sign in the captions exactly as they were.
    const QString sql = model.grid().sql();
    model.SortByColumnHeader(column(QStringLiteral("IRMS_NOTE")));
    EXPECT_EQ(model.grid().sql(), sql);
    EXPECT_EQ(model.grid().caption(column(QStringLiteral("IRMS_NOTE"))), QStringLiteral("IRMS_NOTE"));
    // A short text column of the same view still sorts.
    model.SortByColumnHeader(column(QStringLiteral("IRMS_SHORTDESC")));
    EXPECT_TRUE(model.grid().sql().endsWith(QStringLiteral(" ORDER BY IRMS_SHORTDESC")))
        << model.grid().sql().toStdString();
}

TEST_P(DbsConfModelTest, DuplicateExtensionsNeedTheSameDirection)
{
    chooseDemoInterface();
    // 101 again with another direction: not a twin.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (10, 1, '101', 1)"));
    model.NodeClick(QStringLiteral("IRMS_D"));
    // With no duplicates the view still runs a statement, one whose condition no stored row meets.
    // The grid then has its columns but no rows.
    EXPECT_EQ(model.grid().sql(), QStringLiteral("SELECT * FROM IRMS WHERE IRMS_ID IS NULL"));
    EXPECT_EQ(model.grid().rows(), 0);
    // The same direction: both rows show, once each.
    exec(QStringLiteral("UPDATE IRMS SET IRMS_IO = 0 WHERE IRMS_ID = 10"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (11, 1, '101', 0)"));
    // The data was changed behind the grid's back, so another node is opened first and the
    // duplicate view is then built afresh.
    model.NodeClick(QStringLiteral("IRMS"));
    model.NodeClick(QStringLiteral("IRMS_D"));
    EXPECT_EQ(model.table(), QStringLiteral("IRMS_D"));
    // The rows are the ids 1, 10 and 11, which share extension 101 and direction 0. Each of them
    // has two twins, so pairing them in a plain join would list each twice and give 6 rows instead
    // of 3.
    EXPECT_EQ(model.grid().rows(), 3);
    // Sorting is not offered in this view.
    const QString sql = model.grid().sql();
    // The statement of this view is made by the duplicate check itself, so a click on a header
    // must leave it unchanged.
    model.SortByColumnHeader(column(QStringLiteral("IRMS_EXT_NUM")));
    EXPECT_EQ(model.grid().sql(), sql);
}

TEST_P(DbsConfModelTest, NextTableIdsAreNeverHandedOutTwice)
{
    ASSERT_TRUE(connect());
    // An empty table starts at 1.
    EXPECT_EQ(model.GetNextTableId(QStringLiteral("IPRN")), 1);
    // ICFG: the largest id plus one, without a sequence.
    model.clearStatements();
    EXPECT_EQ(model.GetNextTableId(QStringLiteral("ICFG")), 2);
    // Interface numbers come from the table alone. No statement of the call may name the counter
    // table ISEQ or start with the words of the counter step, and the count below confirms that no
    // counter row was made.
    for (const QString &s : model.statements())
        EXPECT_FALSE(s.contains(QStringLiteral("ISEQ")) || s.startsWith(QStringLiteral("NEXT ID"))) << s.toStdString();
    EXPECT_TRUE(scalar(QStringLiteral("SELECT COUNT(*) FROM ISEQ WHERE ISEQ_TABLE='ICFG'")).toString()
                == QStringLiteral("0"));
    // IRMS holds 1 to 3: 4, and the next call 5 even though 4 was not used.
    exec(QStringLiteral("UPDATE ISEQ SET ISEQ_NEXT = 1 WHERE ISEQ_TABLE = 'IRMS'"));
    EXPECT_EQ(model.GetNextTableId(QStringLiteral("IRMS")), 4);
    EXPECT_EQ(model.GetNextTableId(QStringLiteral("IRMS")), 5);
    // Deleted rows do not bring their numbers back.
    exec(QStringLiteral("DELETE FROM IRMS"));
    // The table is empty now, so its largest id no longer helps. The counter alone keeps 4 and 5
    // from being given out again, and the answer is 6.
    EXPECT_EQ(model.GetNextTableId(QStringLiteral("IRMS")), 6);
    // A name that is no plain table name never reaches a statement.
    EXPECT_FALSE(model.GetNextTableId(QStringLiteral("IRMS; DROP TABLE ICFG")));
}

// A table whose largest id is the largest its column holds (64 bits on the
// embedded database, 32 on PostgreSQL, where the counter's column is 32
// bits too) has no id above every one it holds: none is handed out, the
// counter stays as it was and the reason is given.
TEST_P(DbsConfModelTest, ATableAtItsLargestIdGivesNoNextId)
{
    ASSERT_TRUE(connect());
    // Kept as text because it is put into the SQL as it stands. These are the largest signed whole
    // numbers of 64 and of 32 bits, so adding one would leave the column's range.
    const QString last
        = GetParam() == SqlBackend::Sqlite ? QStringLiteral("9223372036854775807") : QStringLiteral("2147483647");
    // The counter row is replaced by one with the known value 7, so that the check further down
    // can tell whether the refused call has moved it.
    exec(QStringLiteral("DELETE FROM ISEQ WHERE ISEQ_TABLE = 'IRMS'"));
    exec(QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES ('IRMS', 7)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (") + last
         + QStringLiteral(", 1, '999', 0)"));
    EXPECT_EQ(model.GetNextTableId(QStringLiteral("IRMS")), std::nullopt);
    EXPECT_FALSE(model.nextIdError().isEmpty());
    // The exact wording is compared on SQLite alone; for PostgreSQL it is enough that some reason
    // is given.
    if (GetParam() == SqlBackend::Sqlite)
        EXPECT_EQ(model.nextIdError(), QStringLiteral("the highest IRMS_ID 9223372036854775807 leaves no id above it"));
    EXPECT_EQ(texts(QStringLiteral("SELECT ISEQ_NEXT FROM ISEQ WHERE ISEQ_TABLE = 'IRMS'")),
              QStringList{QStringLiteral("7")});
    // A refusal must close the transaction it worked in. Left open, it would take in whatever the
    // connection runs next.
    EXPECT_FALSE(model.database().inTransaction());
}

// The next interface number is the first whole number above every stored
// id, and at least 1 (0 stands for no interface); with none above in 64
// bits, or a largest id that is no number, none is handed out and the
// reason is given. The interface table is made anew for each case with an
// id column that takes fractions (and on PostgreSQL texts where a case
// stores them), as a schema other than the demo hotel's may have it.
TEST_P(DbsConfModelTest, TheNextInterfaceNumberIsTheFirstWholeNumberAboveEveryId)
{
    ASSERT_TRUE(connect());
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    // The real table is moved aside and not dropped, so it can be put back after the cases with
    // its rows and columns unchanged.
    exec(QStringLiteral("ALTER TABLE ICFG RENAME TO ICFG_KEPT"));
    struct Case
    {
        // SQL literals, put into the INSERT as they stand. An entry with its own quotes is stored
        // as text, one without them as a number.
        QStringList ids;
        std::optional<qint64> next;
        const char *why; // a part of the reason when none is handed out
    };
    // The next id is the first whole number above the largest id and at least 1. So 41.4, 41.5 and
    // 41.6 each give 42, not a rounded value plus one, which would make 43 out of 41.6. Above -0.5
    // comes 0, which is raised to 1. 1e19 lies beyond 9223372036854775807, so nothing in 64 bits
    // is above it.
    const Case cases[] = {
        {{}, 1, ""},
        {{QStringLiteral("7"), QStringLiteral("41")}, 42, ""},
        {{QStringLiteral("41.5")}, 42, ""},
        {{QStringLiteral("41.4")}, 42, ""},
        {{QStringLiteral("41.6")}, 42, ""},
        {{QStringLiteral("-5")}, 1, ""},
        {{QStringLiteral("-1")}, 1, ""},
        {{QStringLiteral("-0.5")}, 1, ""},
        {{QStringLiteral("-9223372036854775808")}, 1, ""},
        {{QStringLiteral("9223372036854775807")}, std::nullopt, "leaves no interface number above it"},
        {{QStringLiteral("1e19")}, std::nullopt, "leaves no interface number above it"},
        {{QStringLiteral("'41'")}, 42, ""},
        {{QStringLiteral("'41'"), QStringLiteral("'abc'")}, std::nullopt, "\"abc\" is no number"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ids.join(u' ').toStdString());
        // The first id decides the column type for the whole case, so a case must hold quoted ids
        // throughout or none.
        const bool texts = !c.ids.isEmpty() && c.ids.first().startsWith(u'\'');
        exec(QStringLiteral("DROP TABLE IF EXISTS ICFG"));
        // SQLite gets a column without a type, which keeps numbers and texts as they are inserted.
        // PostgreSQL needs a declared type: NUMERIC for numbers with fractions, VARCHAR for the
        // cases with quoted ids.
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID ")
             + (embedded ? QString()
                : texts  ? QStringLiteral("VARCHAR(30)")
                         : QStringLiteral("NUMERIC"))
             + u')');
        for (const QString &id : c.ids)
            exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID) VALUES (") + id + u')');
        const std::optional<qint64> next = model.GetNextTableId(QStringLiteral("ICFG"));
        // Compares two optionals, so a missing id matches just a missing id. For the case without
        // rows the expected answer is 1.
        EXPECT_EQ(next, c.next);
        if (!c.next)
            EXPECT_TRUE(model.nextIdError().contains(QLatin1String(c.why))) << model.nextIdError().toStdString();
    }
    exec(QStringLiteral("DROP TABLE ICFG"));
    exec(QStringLiteral("ALTER TABLE ICFG_KEPT RENAME TO ICFG"));
}

TEST_P(DbsConfModelTest, RuleErrorsWriteNothingAndRangesAreCompleted)
{
    chooseDemoInterface();
    exec(QStringLiteral(
        "INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_TIME, ICTD_DATE) VALUES (5, 1, '0000->2359', '0101->1231')"));
    model.OpenTableView(QStringLiteral("ICTD"), 1);
    ASSERT_EQ(model.grid().rows(), 1);
    const int time = column(QStringLiteral("ICTD_TIME"));
    // Letters in place of the hour break the rule for the cell. The edit is refused, nothing is
    // left pending in the grid, and the stored range keeps its old value.
    EXPECT_FALSE(model.EditCell(0, time, Variant(QStringLiteral("ab00->1200"))));
    EXPECT_FALSE(model.grid().rowChanged());
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTD_TIME FROM ICTD WHERE ICTD_ID=5")).toString(),
              QStringLiteral("0000->2359"));
    // An hour of 25 does not exist, so the first bound is replaced by the start of the day while
    // the valid second bound is kept: 2500->1230 is stored as 0000->1230.
    ASSERT_TRUE(model.EditCell(0, time, Variant(QStringLiteral("2500->1230"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTD_TIME FROM ICTD WHERE ICTD_ID=5")).toString(),
              QStringLiteral("0000->1230"));
    // One bound typed into the date is not a range: the old value stays.
    ASSERT_TRUE(model.EditCell(0, column(QStringLiteral("ICTD_DATE")), Variant(QStringLiteral("0315"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTD_DATE FROM ICTD WHERE ICTD_ID=5")).toString(),
              QStringLiteral("0101->1231"));
    // Clearing a number stores NULL.
    ASSERT_TRUE(model.EditCell(0, column(QStringLiteral("ICTD_ICFG_ID")), Variant(QString())));
    EXPECT_TRUE(scalar(QStringLiteral("SELECT ICTD_ICFG_ID FROM ICTD WHERE ICTD_ID=5")).isNull());
}

TEST_P(DbsConfModelTest, DialPrefixFollowsItsColumn)
{
    chooseDemoInterface();
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_CAS_PRFX, ICTS_CAS_DIAL, ICTS_CAS_TYPE) "
                        "VALUES (7, 1, '00', '0049', 0)"));
    model.OpenTableView(QStringLiteral("ICTS"), 1);
    const int row = rowOf(QStringLiteral("ICTS_ID"), 7);
    ASSERT_GE(row, 0);
    // One edit changes two columns. The old prefix 00 is taken off the front of 0049, which leaves
    // 49, and the new prefix 9 is put before it, giving 949. The prefix column itself then holds
    // 9.
    ASSERT_TRUE(model.EditCell(row, column(QStringLiteral("ICTS_CAS_PRFX")), Variant(QStringLiteral("9"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTS_CAS_DIAL FROM ICTS WHERE ICTS_ID=7")).toString(),
              QStringLiteral("949"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTS_CAS_PRFX FROM ICTS WHERE ICTS_ID=7")).toString(), QStringLiteral("9"));
}

TEST_P(DbsConfModelTest, DeletingAnInterfaceIsAllOrNothing)
{
    chooseDemoInterface();
    const QString irms = QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID=1");
    ASSERT_EQ(scalar(irms).toString(), QStringLiteral("3"));
    // A table late in the row cannot be deleted from: nothing is deleted.
    exec(QStringLiteral("ALTER TABLE IMSQ RENAME TO IMSQ_AWAY"));
    // A single Yes answers for the whole set of related tables at once, without a question for
    // each.
    prompt.answers = {UserPrompt::Yes};
    EXPECT_FALSE(model.DeleteNode());
    EXPECT_TRUE(prompt.shown.last().startsWith(QStringLiteral("Nothing was deleted")))
        << prompt.shown.last().toStdString();
    // IRMS and IDRV are intact although IMSQ failed, so what had been deleted before the failure
    // was rolled back with it.
    EXPECT_EQ(scalar(irms).toString(), QStringLiteral("3"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDRV WHERE IDRV_ICFG_ID=1")).toString(), QStringLiteral("1"));
    exec(QStringLiteral("ALTER TABLE IMSQ_AWAY RENAME TO IMSQ"));
    // Answered No, then Yes for IRMS only.
    QList<int> answers = {UserPrompt::No, UserPrompt::No, UserPrompt::Yes};
    for (int i = 3; i <= 19; ++i)
        answers.append(UserPrompt::No);
    prompt.answers = answers;
    // Going table by table counts as a success even when just one table is emptied. The check on
    // IDRV shows that a table answered with No keeps its row.
    EXPECT_TRUE(model.DeleteNode());
    EXPECT_EQ(scalar(irms).toString(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDRV WHERE IDRV_ICFG_ID=1")).toString(), QStringLiteral("1"));
    // Yes: every related table; the interface row itself stays.
    prompt.answers = {UserPrompt::Yes};
    EXPECT_TRUE(model.DeleteNode());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDRV WHERE IDRV_ICFG_ID=1")).toString(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM ICFG WHERE ICFG_ID=1")).toString(), QStringLiteral("1"));
    // Cancel deletes nothing and asks nothing more.
    prompt.answers = {UserPrompt::Cancel};
    // Cancel is reported as false, unlike the No above, which goes on to the single questions.
    EXPECT_FALSE(model.DeleteNode());
}

TEST_P(DbsConfModelTest, TheHotelContextIsABoundValue)
{
    // The value holds an apostrophe, a closing parenthesis and a second statement. Joined into the
    // SQL text, it would end its literal early and empty IRMS. As a bound value it is plain data
    // and must come back character by character.
    connection.hotelId = QStringLiteral("7'); DELETE FROM IRMS; --");
    ASSERT_TRUE(connect());
    // Reads the hotel back through the same call that a view of the schema would use, and it has
    // to work on both backends.
    EXPECT_EQ(scalar(QStringLiteral("SELECT SYS_CONTEXT('HT_CTX', 'HOTEL_ID') H FROM DUAL")).toString(),
              connection.hotelId);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IRMS")).toString(), QStringLiteral("3"));
    for (const QString &text : prompt.shown)
        EXPECT_FALSE(text.contains(connection.password));
}

TEST_P(DbsConfModelTest, AFailedConnectionNeverShowsThePassword)
{
    // Points the connection at an alias that does not exist until the block below writes its
    // section into the alias file.
    connection.alias = QStringLiteral("Y6Missing");
    {
        // QSettings writes its changes out when it is destroyed. The inner block ends its life
        // before connect() reads the file, which would otherwise perhaps not hold the new section
        // yet.
        QSettings ini(aliasFile, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Y6Missing"));
        ini.setValue(QStringLiteral("Driver"), QStringLiteral("QPSQL"));
        // The PostgreSQL client takes a host that starts with a slash as the directory of a local
        // socket. This directory does not exist, so connecting fails without a network or a name
        // lookup.
        ini.setValue(QStringLiteral("Host"), tempPath() + QStringLiteral("/no-server-here"));
        ini.setValue(QStringLiteral("Database"), QStringLiteral("y6"));
    }
    EXPECT_FALSE(connect());
    ASSERT_FALSE(prompt.shown.isEmpty());
    // The box names the alias, so the user knows which entry to correct, while the password must
    // not appear in any of the boxes.
    EXPECT_TRUE(prompt.shown.last().contains(QStringLiteral("Y6Missing")));
    for (const QString &text : prompt.shown)
        EXPECT_FALSE(text.contains(connection.password)) << text.toStdString();
}

TEST_P(DbsConfModelTest, TheSingleIdrfRowWritesItsConditionBack)
{
    chooseDemoInterface();
    exec(QStringLiteral("DELETE FROM IDRF"));
    // The doubled apostrophes are the quoting of this INSERT, so the stored condition holds WHERE
    // ROOMNUMBER='101' with single ones.
    exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (9, 1, "
                        "'Y6_QOR_RESERVATIONSEARCH', 'LASTNAME PostListItem_DefRef1 WHERE ROOMNUMBER=''101''')"));
    model.NodeClick(QStringLiteral("IDRF"));
    EXPECT_TRUE(model.tree().outline().contains(QStringLiteral("IDRF_C [IDRF Check]")));
    ASSERT_TRUE(model.tree().contains(QStringLiteral("IDRF_ID 9")));
    // The condition is taken apart into its pieces. From LASTNAME PostListItem_DefRef1 WHERE
    // ROOMNUMBER='101' come the alias, used as the node's text, its action PostListItem, its
    // attribute DefRef1, and the part from WHERE on.
    EXPECT_EQ(model.tree().node(QStringLiteral("IDRF_ID 9"))->text, QStringLiteral("IDRF PostListItem_DefRef1"));
    model.NodeClick(QStringLiteral("IDRF_ID 9"));
    ASSERT_EQ(model.grid().rows(), 1);
    // The view shows pieces of one stored text and not columns of a table, so the grid must not
    // write a row by itself. EditCell puts the pieces together again and updates IDRF_CONDITION.
    EXPECT_EQ(model.gridTag(), QStringLiteral("NotUpdatable"));
    EXPECT_TRUE(model.noHeadSort());
    EXPECT_EQ(model.grid().value(0, QStringLiteral("IDRF_ALIAS_ACTION")).toString(), QStringLiteral("PostListItem"));
    EXPECT_EQ(model.grid().value(0, QStringLiteral("IDRF_WHERE_CONDITION")).toString(),
              QStringLiteral("WHERE ROOMNUMBER='101'"));
    // The attribute edited: one UPDATE, the node renamed, the view reopened.
    EXPECT_FALSE(model.EditCell(0, column(QStringLiteral("IDRF_ALIAS_ATTR")), Variant(QStringLiteral("DefRef2"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_ID=9")).toString(),
              QStringLiteral("LASTNAME PostListItem_DefRef2 WHERE ROOMNUMBER='101'"));
    EXPECT_EQ(model.tree().node(QStringLiteral("IDRF_ID 9"))->text, QStringLiteral("IDRF PostListItem_DefRef2"));
    EXPECT_EQ(model.grid().value(0, QStringLiteral("IDRF_ALIAS_ATTR")).toString(), QStringLiteral("DefRef2"));
    // Apostrophes reach the database as typed.
    EXPECT_FALSE(model.EditCell(0, column(QStringLiteral("IDRF_WHERE_CONDITION")),
                                Variant(QStringLiteral("WHERE LASTNAME='O''Neil'"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_ID=9")).toString(),
              QStringLiteral("LASTNAME PostListItem_DefRef2 WHERE LASTNAME='O''Neil'"));
    EXPECT_EQ(model.grid().value(0, QStringLiteral("IDRF_WHERE_CONDITION")).toString(),
              QStringLiteral("WHERE LASTNAME='O''Neil'"));
    // Another column of this view is never written.
    EXPECT_FALSE(model.EditCell(0, column(QStringLiteral("IDRF_VIEW_NAME_TMP")), Variant(QStringLiteral("X"))));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDRF_VIEW_NAME FROM IDRF WHERE IDRF_ID=9")).toString(),
              QStringLiteral("Y6_QOR_RESERVATIONSEARCH"));
}

TEST_P(DbsConfModelTest, EmptyTablesGetTheirProposedRows)
{
    chooseDemoInterface();
    // An empty IPRN view gets one written default row.
    ASSERT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IPRN")).toString(), QStringLiteral("0"));
    model.OpenTableView(QStringLiteral("IPRN"), 1);
    ASSERT_EQ(model.grid().rows(), 1);
    // Read from the table, since a proposed row shown in the grid alone would also satisfy the row
    // count above.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IPRN_FRM FROM IPRN WHERE IPRN_ICFG_ID=1")).toString(),
              QStringLiteral("112"));
    // Tariffs 5, 7 and 5 again referred to and missing: two, with the
    // description of their first row, commas taken out.
    exec(QStringLiteral("DELETE FROM ICTS"));
    exec(QStringLiteral("DELETE FROM ICTT"));
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_LONGDESC, ICTS_CAS_TYPE) "
                        "VALUES (1, 1, 5, 'Local, city', 0)"));
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_LONGDESC, ICTS_CAS_TYPE) "
                        "VALUES (2, 1, 7, NULL, 0)"));
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_LONGDESC, ICTS_CAS_TYPE) "
                        "VALUES (3, 1, 5, 'Other', 0)"));
    // The ids referred to are 5, 7 and 5, which makes two missing tariffs. Tariff 5 takes its text
    // from the first row, so Local, city becomes Local city and the later Other is ignored. Tariff
    // 7 has no description to take over and gets the fixed text.
    model.OpenTableView(QStringLiteral("ICTT"), 1);
    EXPECT_EQ(model.grid().rows(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTT_LONGDESC FROM ICTT WHERE ICTT_ID=5")).toString(),
              QStringLiteral("Local city"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT ICTT_LONGDESC FROM ICTT WHERE ICTT_ID=7")).toString(),
              QStringLiteral("added by QOR5 Config"));
    // Opening it again proposes nothing more.
    model.OpenTableView(QStringLiteral("ICTT"), 1);
    EXPECT_EQ(model.grid().rows(), 2);
}

TEST_P(DbsConfModelTest, TheDepartmentCodeTreeOpensItsNodesAndClonesAValueNode)
{
    chooseDemoInterface();
    // The selectors P and O, in this order, shape the tree: post types on the first level and,
    // below a post type, its outlets.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'PO' WHERE IDRV_ICFG_ID = 1"));
    // Each entry is the id followed by the remaining values as ready SQL. The first section before
    // a comma fills %1, and everything after it fills %2 together with its own commas and quotes.
    for (const char *row : {"1, 'C', NULL, 'PT=C Room'", "2, 'C', '5', '[Outlet]'", "3, 'B', NULL, 'PT=B'"})
        exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE, IDCO_SAL_OUTL,"
                            " IDCO_LONGDESC) VALUES (%1, 1, 7, %2)")
                 .arg(QString::fromLatin1(row).section(u',', 0, 0), QString::fromLatin1(row).section(u',', 1)));
    model.NodeClick(QStringLiteral("IDRV"));
    if (!model.tree().contains(QStringLiteral("IDCO")))
        GTEST_SKIP() << "the demo driver offers no department-code selectors: " << model.idcoSelect().toStdString();
    model.NodeClick(QStringLiteral("IDCO"));
    ASSERT_TRUE(model.tree().contains(QStringLiteral("IDCO_P")));
    // A selector node shows the rows that leave the next selector empty.
    model.NodeClick(QStringLiteral("IDCO_P"));
    // The rows 1 and 3 have no outlet and are shown. Row 2 has outlet 5 and belongs further down.
    // The two post types found, C and B, become child nodes.
    EXPECT_EQ(model.grid().rows(), 2);
    EXPECT_EQ(model.tree().children(QStringLiteral("IDCO_P")),
              QStringList({QStringLiteral("IDCO_P=C"), QStringLiteral("IDCO_P=B")}));
    model.NodeClick(QStringLiteral("IDCO_P=C"));
    // Two rows have the post type C, but this node shows just one of them. Its child is the level
    // node for the next selector.
    EXPECT_EQ(model.grid().rows(), 1);
    EXPECT_EQ(model.tree().children(QStringLiteral("IDCO_P=C")), QStringList({QStringLiteral("IDCO_P=C_O")}));
    // The auto-balancing post types stay out of the PostType nodes.
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE) VALUES (9, 1, 7, 'A1')"));
    model.NodeClick(QStringLiteral("IDCO_P"));
    EXPECT_EQ(model.grid().rows(), 2);
    model.NodeClick(QStringLiteral("IDCO_P=C"));
    // A clone onto a value that has its node is refused; a new value is written.
    EXPECT_FALSE(model.CloneIdcoNode(QStringLiteral("IDCO_P=C_Clone"), QStringLiteral("PostType B")));
    EXPECT_EQ(prompt.shown.last(), QStringLiteral("Invalid NodeName"));
    // D is new, so the copy is written and its node is opened. It hangs below the level node
    // IDCO_P, beside the node it was copied from.
    ASSERT_TRUE(model.CloneIdcoNode(QStringLiteral("IDCO_P=C_Clone"), QStringLiteral("PostType D")))
        << prompt.shown.join(u'|').toStdString();
    EXPECT_EQ(model.table(), QStringLiteral("IDCO_P=D"));
    EXPECT_EQ(model.grid().rows(), 1);
    // The whole subtree of the value was copied.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDCO WHERE IDCO_POST_TYPE = 'D'")).toString(), QStringLiteral("2"));
    EXPECT_EQ(model.tree().node(QStringLiteral("IDCO_P=D"))->parent, QStringLiteral("IDCO_P"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDCO_LONGDESC FROM IDCO WHERE IDCO_POST_TYPE = 'D' AND IDCO_SAL_OUTL IS NULL"))
                  .toString(),
              QStringLiteral("PT=D Room"));
    // Deleting the value node takes its rows and goes up past the level node.
    prompt.answers = {UserPrompt::Ok};
    ASSERT_TRUE(model.DeleteNode()) << prompt.shown.join(u'|').toStdString();
    // The last box is the question itself, so the deletion added no error box after it. The text
    // names the interface and the condition, which lets the user see which rows will go.
    EXPECT_EQ(prompt.shown.last(),
              QStringLiteral("This will delete all IDCO records for \"Demo interface\"\r\n WHERE PostType=\"D\""));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDCO WHERE IDCO_POST_TYPE = 'D'")).toString(), QStringLiteral("0"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDCO WHERE IDCO_POST_TYPE = 'C'")).toString(), QStringLiteral("2"));
    // The node that was open no longer exists, so the selection has to move. It goes to IDCO, and
    // table and tree must agree on it.
    EXPECT_EQ(model.table(), QStringLiteral("IDCO"));
    EXPECT_EQ(model.tree().selected(), QStringLiteral("IDCO"));
    // Cancel deletes nothing.
    model.NodeClick(QStringLiteral("IDCO_P"));
    model.NodeClick(QStringLiteral("IDCO_P=C"));
    prompt.answers = {UserPrompt::Cancel};
    EXPECT_FALSE(model.DeleteNode());
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDCO WHERE IDCO_POST_TYPE = 'C'")).toString(), QStringLiteral("2"));
}

// A parameterised suite runs just for the backends listed here. The namer gives each run a name
// that tells which backend it used.
INSTANTIATE_TEST_SUITE_P(Backends, DbsConfModelTest, BothBackends(), BackendNamer());

} // namespace

namespace {

using DbsConfDefaultsTest = DbsConfModelTest;

TEST_P(DbsConfDefaultsTest, ErrorTextsComeInSevenLanguagesAndReplaceTheOldRowsWhole)
{
    chooseDemoInterface();
    // Default sets are offered for an empty view, so the rows of the demo data have to go first.
    exec(QStringLiteral("DELETE FROM IERR"));
    QStringList offered;
    // Written with its class name because the fixture has a connect() of its own, which would hide
    // the one from QObject inside a test body.
    QObject::connect(&model, &DbsConfModel::defaultSetsOffered,
                     [&](const QString &, const QStringList &c) { offered = c; });
    model.OpenTableView(QStringLiteral("IERR"), 1);
    ASSERT_EQ(offered.size(), 7);
    EXPECT_EQ(offered.first(), QStringLiteral("Create IERR defaults (english)"));
    EXPECT_EQ(offered.last(), QStringLiteral("Create IERR defaults (dutch)"));
    // No single row is proposed while sets are offered.
    EXPECT_EQ(model.grid().rows(), 0);

    bool found = false;
    int sets = 0;
    prompt.answers = {UserPrompt::Ok};
    // The first argument asks for the rows to be written; passing false just finds out whether
    // there is a set. The third is the number of the set, counted from 1, and found and sets are
    // filled in by the call.
    ASSERT_TRUE(model.CreateDefaultRows(true, QStringLiteral("IERR"), 1, true, found, sets));
    EXPECT_TRUE(prompt.shown.last().startsWith(QStringLiteral("This will overwrite the current IERR configuration")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IERR WHERE IERR_ICFG_ID=1")).toString(),
              QStringLiteral("22"));
    // As many different ids as rows, so the set did not write one id twice.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT IERR_ID) FROM IERR")).toString(), QStringLiteral("22"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_ANS_STAT='OK'")).toString(),
              QStringLiteral("\"Command or request successful\""));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_LONGDESC FROM IERR WHERE IERR_ANS_STAT='OK'")).toString(),
              QStringLiteral("OK/ReqType=NULL(default)"));
    EXPECT_EQ(model.grid().rows(), 22);

    // Cancelled: nothing changes.
    prompt.answers = {UserPrompt::Cancel};
    EXPECT_FALSE(model.CreateDefaultRows(true, QStringLiteral("IERR"), 2, true, found, sets));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_ANS_STAT='OK'")).toString(),
              QStringLiteral("\"Command or request successful\""));

    // A row that cannot be written in the middle of the set: the old rows stay.
    exec(QStringLiteral(
        "INSERT INTO IERR (IERR_ID, IERR_ICFG_ID, IERR_LONGDESC) VALUES (900, 2, 'BM/ReqType=NULL(default)')"));
    // Interface 1 has a row with the same description, and the index could not be created while
    // both exist. Taking it out leaves 21 of the 22 rows, which is the number expected after the
    // failed write.
    exec(QStringLiteral("DELETE FROM IERR WHERE IERR_ICFG_ID=1 AND IERR_ANS_STAT='BM'"));
    exec(QStringLiteral("CREATE UNIQUE INDEX IERR_ONE_DESC ON IERR (IERR_LONGDESC)"));
    prompt.answers = {UserPrompt::Ok};
    EXPECT_FALSE(model.CreateDefaultRows(true, QStringLiteral("IERR"), 2, true, found, sets));
    EXPECT_TRUE(prompt.shown.last().startsWith(QStringLiteral("No IERR defaults were written")))
        << prompt.shown.last().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IERR WHERE IERR_ICFG_ID=1")).toString(),
              QStringLiteral("21"));
    // The text is still the english one. The old rows are therefore the ones from before and not a
    // part of set 2.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_ANS_STAT='OK'")).toString(),
              QStringLiteral("\"Command or request successful\""));
}

TEST_P(DbsConfDefaultsTest, AnEmptyIdrfViewOfAnA44GetsItsSingleSet)
{
    // Done by hand instead of with chooseDemoInterface(), which would set the type CSB, and the
    // set tested here belongs to A44.
    ASSERT_TRUE(connect());
    ASSERT_TRUE(model.EditCell(0, column(QStringLiteral("ICFG_FKT_LOGO")), Variant(QStringLiteral("A44"))));
    model.Expand(QStringLiteral("ICFG"));
    ASSERT_EQ(model.icfgId(), 1);
    exec(QStringLiteral("DELETE FROM IDRF"));
    // A single set needs no choice by the user, so opening the empty view is enough to write it.
    model.NodeClick(QStringLiteral("IDRF"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDRF WHERE IDRF_ICFG_ID=1")).toString(), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_ICFG_ID=1")).toString(),
              QStringLiteral("LASTNAME||' '||FIRSTNAME||' '||TITLE GuestFormattedname WHERE "
                             "Y6_QOR_RESERVATIONSEARCH.PRIMARY_GUEST=1"));
    EXPECT_EQ(model.grid().rows(), 1);
    // Another type has no IDRF set: one proposed row instead.
    bool found = true;
    int sets = 0;
    EXPECT_FALSE(model.CreateDefaultRows(false, QStringLiteral("IRMS"), 1, false, found, sets));
    EXPECT_FALSE(found);
}

// A plain test without a backend, since the function looks at nothing but the text it is given.
TEST(DbsConfDefaultSets, TheVxcposTypesAreTheCodesThatGoOnWithACharacterBelowTheSmallLetters)
{
    // The results are those of comparing characters by their codes, from VXCPOS up to and
    // including VXCPOS`. The backquote is the character right before the small a. So VXCPOS_MSS
    // lies inside, since the underscore sorts below the backquote, while VXCPOSa and the longer
    // VXCPOS`A lie above the upper end.
    const struct
    {
        const char *type;
        bool vxcpos;
    } cases[] = {{"VXCPOS", true},    {"VXCPOS_MSS", true}, {"VXCPOSA", true}, {"VXCPOS`", true}, {"VXCPOSa", false},
                 {"VXCPOS`A", false}, {"VXCPO", false},     {"VXCPOT", false}, {"vxcpos", false}, {"", false}};
    for (const auto &c : cases)
        EXPECT_EQ(DbsConfModel::IsVxcposType(QString::fromLatin1(c.type)), c.vxcpos) << c.type;
}

TEST_P(DbsConfDefaultsTest, AVxcposLinkGetsItsOwnViewReferencesAndAnswerTexts)
{
    ASSERT_TRUE(connect());
    ASSERT_TRUE(model.EditCell(0, column(QStringLiteral("ICFG_FKT_LOGO")), Variant(QStringLiteral("VXCPOS_MSS"))));
    model.Expand(QStringLiteral("ICFG"));
    ASSERT_EQ(model.icfgId(), 1);
    ASSERT_EQ(model.curFktLogo(), QStringLiteral("VXCPOS_MSS"));
    bool found = false;
    int sets = 0;
    // Two answers for the two calls below that pass true as their fourth argument. The calls
    // further down pass false and are given no answers.
    prompt.answers = {UserPrompt::Ok, UserPrompt::Ok};
    ASSERT_TRUE(model.CreateDefaultRows(true, QStringLiteral("IDRF"), 1, true, found, sets));
    EXPECT_EQ(sets, 1);
    // Counting different ids shows both that 28 rows were written and that each got its own id.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(DISTINCT IDRF_ID) FROM IDRF WHERE IDRF_ICFG_ID=1")).toString(),
              QStringLiteral("28"));
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_LONGDESC="
                              "'Do not touch this record(Discount)'"))
            .toString(),
        QStringLiteral("REPLACE(REPLACE (Y6_Fnc_Xpda_Rep_Infos(Y6_QOR_RESERVATIONSEARCH.RESERVATIONNUMBER,19,1,1),"
                       " ' '), ',', ',') PostListItem_DefRef35"));

    // The spanish set: thirteen rows, the guest row before the balance row.
    ASSERT_TRUE(model.CreateDefaultRows(true, QStringLiteral("IERR"), 4, true, found, sets));
    EXPECT_EQ(sets, 7);
    EXPECT_EQ(
        texts(QStringLiteral("SELECT IERR_LONGDESC FROM IERR WHERE IERR_ICFG_ID=1 ORDER BY IERR_ID")),
        (QStringList{"PA/IA/ReqType=PayMeth", "PA/NF/ReqType=PayMeth", "PA/NG/ReqType=Track2", "PA/NG/ReqType=RoomNum",
                     "PA/NG/ReqType=GuestName", "PA/FX/ReqType=NULL(default)", "PA/CO/ReqType=NULL(default)",
                     "PA/CO/ReqType=Voucher(keep CT)", "PA/NG/ReqType=Voucher", "PA/NG/ReqType=NULL(default)",
                     "PA/OK/ReqType=Voucher", "PA/NP/ReqType=NULL(default)", "LP/NM/ReqType=NULL(default)"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT IERR_REQ_TYPE FROM IERR WHERE IERR_ICFG_ID=1 ORDER BY IERR_ID")),
              (QStringList{"1", "1", "2", "4", "8", "<null>", "<null>", "1025", "1025", "<null>", "1025", "<null>",
                           "<null>"}));
    // The stored text is made of quoted pieces with a field name between them, so its own
    // quotation marks are part of the value and appear escaped here.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_LONGDESC='PA/NG/ReqType=Voucher'")).toString(),
        QStringLiteral("\"Voucher='\"PostInformation\"' no alojado\""));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_ACT_TYPE FROM IERR WHERE IERR_ANS_STAT='NM'")).toString(),
              QStringLiteral("LocatorRetrieve"));

    // Dutch, and a set number outside the seven is english.
    ASSERT_TRUE(model.CreateDefaultRows(true, QStringLiteral("IERR"), 7, false, found, sets));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_ANS_STAT='IA'")).toString(),
              QStringLiteral("\"PM voor TM=\"PaymentMethod\" niet gevonden\""));
    ASSERT_TRUE(model.CreateDefaultRows(true, QStringLiteral("IERR"), 9, false, found, sets));
    EXPECT_EQ(scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_ANS_STAT='IA'")).toString(),
              QStringLiteral("\"Acc. for TM=\"PaymentMethod\" not found\""));
    // The stored value is two quotation marks and not an empty text: an empty quoted piece.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT IERR_TXT_DEF FROM IERR WHERE IERR_LONGDESC='PA/CO/ReqType=Voucher(keep CT)'"))
            .toString(),
        QStringLiteral("\"\""));
    // Still 13 rows after three sets one after the other, so each set replaced the rows of the one
    // before.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IERR WHERE IERR_ICFG_ID=1")).toString(),
              QStringLiteral("13"));
}

TEST_P(DbsConfDefaultsTest, TheNodeMenuOffersPerNodeOnlyWhatItCanDo)
{
    chooseDemoInterface();
    exec(QStringLiteral("UPDATE IDRV SET IDRV_IDCO_SELECT = 'PO' WHERE IDRV_ICFG_ID = 1"));
    // One row with post type C is enough to give the tree the value node IDCO_P=C.
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE, IDCO_LONGDESC)"
                        " VALUES (1, 1, 7, 'C', 'PT=C')"));
    struct Case
    {
        // The node to open, then what its menu should show: the check entry, deleting, cloning,
        // and whether the entry for default sets is visible and can be used.
        const char *node;
        bool check, del, clone, configureVisible, configureEnabled;
    };
    // The interface's type (CSB) has no ICFG, IDRV or IDRF set.
    const Case cases[] = {{"ICFG", true, true, false, true, false},     {"IDRV", false, false, false, true, false},
                          {"IDRF", false, false, false, true, false},   {"IRMS", false, false, false, false, false},
                          {"ILAN", false, false, false, false, false},  {"IDCO", false, false, false, false, false},
                          {"IDCO_P", false, true, false, false, false}, {"IDCO_P=C", false, true, true, false, false}};
    for (const Case &c : cases) {
        const QString node = QString::fromLatin1(c.node);
        // ICFG is already open after choosing the interface, so the click is left out for it.
        if (node != QStringLiteral("ICFG")) {
            if (node.startsWith(QStringLiteral("IDCO"))) {
                // The department-code nodes hang from the driver settings.
                model.NodeClick(QStringLiteral("IDRV"));
                if (!model.tree().contains(QStringLiteral("IDCO"))) {
                    ADD_FAILURE() << "no department-code node for " << c.node;
                    continue;
                }
                // Child nodes appear when their parent is opened, so the way down is taken step by
                // step: IDRV, IDCO, IDCO_P and last IDCO_P=C.
                if (node != QStringLiteral("IDCO"))
                    model.NodeClick(QStringLiteral("IDCO"));
                if (node == QStringLiteral("IDCO_P=C"))
                    model.NodeClick(QStringLiteral("IDCO_P"));
            }
            model.NodeClick(node);
        }
        // The menu depends on the node that is open. If the click did not get there, the checks
        // below would describe another node.
        ASSERT_EQ(model.table(), node);
        const DbsConfModel::NodeMenuState state = model.NodeMenu();
        EXPECT_EQ(state.checkVisible, c.check) << c.node;
        EXPECT_EQ(state.deleteEnabled, c.del) << c.node;
        EXPECT_EQ(state.cloneEnabled, c.clone) << c.node;
        EXPECT_EQ(state.configureVisible, c.configureVisible) << c.node;
        EXPECT_EQ(state.configureEnabled, c.configureEnabled) << c.node;
        EXPECT_EQ(state.defaultCaptions.size(), c.configureEnabled ? (node == QStringLiteral("IERR") ? 7 : 1) : 0)
            << c.node;
    }
}

TEST_P(DbsConfDefaultsTest, TheCheckViewsOrderIsWrittenIntoTheCurrentIdrfCondition)
{
    chooseDemoInterface();
    exec(QStringLiteral("DELETE FROM IDRF"));
    exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (1, 1, "
                        "'Y6_QOR_RESERVATIONSEARCH', 'LASTNAME GuestFormattedname')"));
    model.NodeClick(QStringLiteral("IDRF"));
    model.NodeClick(QStringLiteral("IDRF_C"));
    ASSERT_EQ(model.table(), QStringLiteral("IDRF_C"));
    ASSERT_FALSE(model.noHeadSort());
    // Both start with values that the call would not choose. Afterwards found has been set to
    // false, while sets still holds 5, so it is left alone when there is nothing to write.
    bool found = true;
    int sets = 5;
    // Not sorted yet: nothing to write.
    EXPECT_FALSE(model.CreateDefaultRows(false, QStringLiteral("IDRF_C"), 1, true, found, sets));
    EXPECT_FALSE(found);
    EXPECT_EQ(sets, 5);
    EXPECT_EQ(model.DefaultSetCaptions(QStringLiteral("IDRF_C")),
              QStringList{QStringLiteral("Write \"Column ORDER\" to IDRF")});
    // The alias GuestFormattedname from the condition becomes a column of the check view and can
    // be sorted by, since the condition has no order of its own yet.
    const int at = column(QStringLiteral("GUESTFORMATTEDNAME"));
    ASSERT_GE(at, 0) << model.grid().columns().join(u',').toStdString();
    model.SortByColumnHeader(at);
    // The keys are taken from the grid's own statement, so the expected text below follows the
    // form in which the sort was written there.
    const std::optional<QStringList> keys = DbsSortKeys(model.grid().sql(), false);
    ASSERT_TRUE(keys && !keys->isEmpty()) << model.grid().sql().toStdString();
    // The same question as before the sort, now with found set to true. It still writes nothing
    // and returns false, because the first argument is false.
    EXPECT_FALSE(model.CreateDefaultRows(false, QStringLiteral("IDRF_C"), 1, true, found, sets));
    EXPECT_TRUE(found);
    ASSERT_TRUE(model.CreateDefaultRows(true, QStringLiteral("IDRF_C"), 1, true, found, sets));
    EXPECT_EQ(model.table(), QStringLiteral("IDRF"));
    // The order is added to the end of the existing condition, and the row count below shows that
    // the row was changed and no second one was made.
    EXPECT_EQ(scalar(QStringLiteral("SELECT IDRF_CONDITION FROM IDRF WHERE IDRF_ID = 1")).toString(),
              QStringLiteral("LASTNAME GuestFormattedname ORDER BY ") + keys->join(QStringLiteral(", ")));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM IDRF")).toString(), QStringLiteral("1"));
}

// The suite is known by the name given to TEST_P, so it needs its own instantiation even though
// its fixture is the same class under another name.
INSTANTIATE_TEST_SUITE_P(Backends, DbsConfDefaultsTest, BothBackends(), BackendNamer());

} // namespace

namespace {

QString Schema(const QString &action, const QString &suffix, const QStringList &attrs)
{
    QString text = QStringLiteral("<Schema name=\"%1Schema_%2\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                                  "<ElementType name=\"%1\" model=\"closed\">")
                       .arg(action, suffix);
    for (const QString &attr : attrs)
        text += QStringLiteral("<AttributeType name=\"%1\"/><attribute type=\"%1\"/>").arg(attr);
    return text + QStringLiteral("</ElementType></Schema>");
}

// Adds stored schemas to the common fixture. They must be in ISCH before the interface is chosen,
// so these tests connect first, store their rows and then call chooseDemoInterface().
class DbsConfSchemaTest : public DbsConfModelTest
{
protected:
    // Adds one row for interface 1. The values are bound because a schema is full of quotation
    // marks, which would otherwise need escaping. Needs an open connection.
    void store(int id, const QString &name, const QString &data)
    {
        SqlResult r;
        ASSERT_TRUE(model.database().run(
            QStringLiteral(
                "INSERT INTO ISCH (ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA) VALUES (:Id, 1, :Name, :Data)"),
            {{QStringLiteral("Id"), Variant(id)},
             {QStringLiteral("Name"), Variant(name)},
             {QStringLiteral("Data"), Variant(data)}},
            r))
            << model.database().lastError().toStdString();
    }
};

TEST_P(DbsConfSchemaTest, AMatchingLinkDescriptionTakesTheStoredSchemasAndTheirCodes)
{
    ASSERT_TRUE(connect());
    exec(QStringLiteral("DELETE FROM ISCH"));
    // The type named here equals the one that chooseDemoInterface() sets, which is the condition
    // for using the stored schemas at all.
    store(1, QStringLiteral("LinkDescription"),
          QStringLiteral("<LinkDescription FktLogo=\"CSB\" InterfaceFamily=\"PO\"/>"));
    store(2, QStringLiteral("PostSimpleSchema_I"),
          Schema(QStringLiteral("PostSimple"), QStringLiteral("I"),
                 {QStringLiteral("PostType"), QStringLiteral("Subtotal1"), QStringLiteral("Subtotal2"),
                  QStringLiteral("Tax1"), QStringLiteral("Tip"), QStringLiteral("SalesOutlet"),
                  QStringLiteral("AnswerStat"), QStringLiteral("ClearText")}));
    // The leading comment marks a schema added by the logic. This is the schema that
    // logicSchemas() lists, while the posting schema without the mark is missing from that list.
    store(3, QStringLiteral("GuestInSchema_O"),
          QStringLiteral("<!--SchemaAddByQorLogic-->\r\n")
              + Schema(QStringLiteral("GuestIn"), QStringLiteral("O"),
                       {QStringLiteral("RoomNum"), QStringLiteral("GuestVip")}));
    chooseDemoInterface();
    // The type matches: nothing to tell the user but the configuration's other type.
    for (const QString &text : prompt.shown)
        EXPECT_FALSE(text.contains(QStringLiteral("does not match with the LinkDescription"))) << text.toStdString();
    EXPECT_EQ(model.interfaceFamily(), QStringLiteral("PO"));
    EXPECT_EQ(model.logicSchemas(), QStringLiteral("GuestInSchema_O"));
    // One schema ends in _I and one in _O, so each direction holds exactly one. The link
    // description is not counted as a schema.
    EXPECT_EQ(model.xmlIn().SchemaItemNum(), 1);
    EXPECT_EQ(model.xmlOut().SchemaItemNum(), 1);
    EXPECT_EQ(model.selectorCodes(), (QStringList{"P", "E", "I", "O", "V"}));
    EXPECT_EQ(model.itemizerCodes(), (QStringList{"DF", "S1", "S2", "T1", "X1"}));
    // The posting schema has no DialedDigits here. The tests below that store one with it expect
    // the opposite.
    EXPECT_FALSE(model.callPosting());
    // The posting schema shows the supplement and answer-text tables.
    EXPECT_TRUE(model.tree().contains(QStringLiteral("ISUP")));
    EXPECT_TRUE(model.tree().contains(QStringLiteral("IERR")));
}

// The switches the tree takes from the rows of a call-posting interface: the VIP codes of
// its call accounting and its internal split are on for any number but 0
// (an empty value counting as 0), and the pool node shows while the
// equipment column is above 0, each by the stored number itself: a
// fraction or a number beyond 64 bits is no 0 there. PostgreSQL's integer
// columns hold only the whole numbers of 32 bits.
TEST_P(DbsConfSchemaTest, TheTreesSwitchesReadTheStoredNumberItself)
{
    ASSERT_TRUE(connect());
    // The demo schemas are removed so that the two stored below, and no others, decide what the
    // tree shows.
    exec(QStringLiteral("DELETE FROM ISCH"));
    store(1, QStringLiteral("LinkDescription"), QStringLiteral("<LinkDescription FktLogo=\"CSB\"/>"));
    store(2, QStringLiteral("PostSimpleSchema_I"),
          Schema(QStringLiteral("PostSimple"), QStringLiteral("I"), {QStringLiteral("DialedDigits")}));
    store(3, QStringLiteral("GuestInSchema_O"),
          Schema(QStringLiteral("GuestIn"), QStringLiteral("O"), {QStringLiteral("EquipmentStatus")}));
    chooseDemoInterface();
    ASSERT_TRUE(model.callPosting());
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    struct Case
    {
        const char *stored;
        bool on;       // a switch column holding it
        bool above;    // the equipment column holding it
        bool anywhere; // both backends hold it; else the embedded one only
    };
    // The values are chosen to tell the stored number from a converted one. Cut to a whole number,
    // 0.4 would become 0 and switch off. 1e19 and 9223372036854775808 do not fit into 64 signed
    // bits. The negative values separate the two rules: -1 is not 0, so a switch is on, but it is
    // not above 0, so the pool node stays away.
    const Case cases[] = {
        {"NULL", false, false, true},  {"0", false, false, true},
        {"1", true, true, true},       {"-1", true, false, true},
        {"0.5", true, true, false},    {"0.4", true, true, false},
        {"-0.25", true, false, false}, {"1e19", true, true, false},
        {"-1e19", true, false, false}, {"9223372036854775808", true, true, false},
        {"'4e7'", true, true, false},
    };
    for (const Case &c : cases) {
        // The integer columns of PostgreSQL do not hold these values as they are, so there the
        // cases run on SQLite alone.
        if (!c.anywhere && !embedded)
            continue;
        SCOPED_TRACE(c.stored);
        const QString v = QLatin1String(c.stored);
        // Written past the grid, so the model does not know of the new values until the nodes are
        // opened again below. Each pass ends on IDRV, which makes the click on ICFG a real change
        // of view in the next one.
        exec(QStringLiteral("UPDATE ICFG SET ICFG_INT_SPLT = ") + v + QStringLiteral(", ICFG_CMD_VN = ") + v
             + QStringLiteral(" WHERE ICFG_ID = 1"));
        exec(QStringLiteral("UPDATE IDRV SET IDRV_VIP_CT = ") + v + QStringLiteral(" WHERE IDRV_ICFG_ID = 1"));
        model.NodeClick(QStringLiteral("ICFG"));
        ASSERT_EQ(model.table(), QStringLiteral("ICFG"));
        EXPECT_EQ(model.intSplit(), c.on);
        EXPECT_EQ(model.tree().contains(QStringLiteral("IPOL")), c.above);
        // Expanding this node opens its view too, and with it the switch for the VIP codes is read
        // from the row.
        model.Expand(QStringLiteral("IDRV"));
        ASSERT_EQ(model.table(), QStringLiteral("IDRV"));
        EXPECT_EQ(model.vipCt(), c.on);
    }
}

TEST_P(DbsConfSchemaTest, CallChargesAndNoLinkDescription)
{
    ASSERT_TRUE(connect());
    exec(QStringLiteral("DELETE FROM ISCH"));
    store(2, QStringLiteral("PostSimpleSchema_I"),
          Schema(QStringLiteral("PostSimple"), QStringLiteral("I"),
                 {QStringLiteral("DialedDigits"), QStringLiteral("MeterPulse")}));
    store(1, QStringLiteral("LinkDescription"), QStringLiteral("<LinkDescription FktLogo=\"CSB\"/>"));
    chooseDemoInterface();
    EXPECT_TRUE(model.callPosting());
    EXPECT_EQ(model.selectorCodes(), (QStringList{"E", "D", "I"}));
    // The call schema gives 253 codes, against the five that the plain posting schema yields in
    // the test above.
    EXPECT_EQ(model.itemizerCodes().size(), 253);
    // Another type in the stored description: the stored schemas are not used.
    exec(QStringLiteral("UPDATE ISCH SET ISCH_DATA = '<LinkDescription FktLogo=\"A44\"/>' WHERE ISCH_ID = 1"));
    // Emptied so that first() below is the first box of this check and not one from choosing the
    // interface.
    prompt.shown.clear();
    model.CheckLinkSchemas(1, QStringLiteral("CSB"));
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(
        prompt.shown.first().contains(QStringLiteral("does not match with the LinkDescription in ISCH_DATA=\"A44\"")));
    // The stored posting schema still has DialedDigits, so this turning false shows that the
    // stored schemas were really set aside.
    EXPECT_FALSE(model.callPosting());
    // No description at all, and a PMS link type: the full built-in set.
    exec(QStringLiteral("DELETE FROM ISCH"));
    prompt.shown.clear();
    model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(prompt.shown.first().contains(QStringLiteral("ISCH_DATA=<Empty>")));
    EXPECT_TRUE(prompt.shown.first().contains(
        QStringLiteral("Currently the default (full)ServSchema definition will be used.")));
    // Many more than the one incoming schema that was stored before, so these come from the
    // built-in set.
    EXPECT_GT(model.xmlIn().SchemaItemNum(), 10);
    // Without inline schemas in its parser the hint names the option that
    // would give them, for the configured type and object.
    int object = 0;
    // Has to run before the check below, because it fills in object, which becomes part of the
    // expected text.
    const QString configured = DbsConfModel::NextConfFktLogo(object);
    EXPECT_TRUE(prompt.shown.first().contains(QStringLiteral("Using the option \"Application Layer/") + configured
                                              + QStringLiteral("/GetInLineSchema\" in QOR") + QString::number(object)
                                              + QStringLiteral(" parser configuration could help.\r\n")))
        << prompt.shown.first().toStdString();
    EXPECT_FALSE(prompt.shown.first().contains(QStringLiteral("Please use the same FktLogo")));
    EXPECT_EQ(prompt.shown.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsConfSchemaTest, BothBackends(), BackendNamer());

} // namespace

namespace {

using DbsConfColumnsTest = DbsConfModelTest;

TEST_P(DbsConfColumnsTest, TheReducedViewHidesOnlyTheIdentifierColumns)
{
    chooseDemoInterface();
    model.NodeClick(QStringLiteral("IRMS"));
    EXPECT_FALSE(model.grid().columnHidden(QStringLiteral("IRMS_ID")));
    // Takes effect on the view that is already open, with no further click.
    model.setShowMin(true);
    for (const char *c : {"IRMS_ID", "IRMS_ICFG_ID", "IRMS_ST_COS", "IRMS_ST_RS"})
        EXPECT_TRUE(model.grid().columnHidden(QLatin1String(c))) << c;
    // IRMS_DEST_ID stays visible although its name ends in _ID, so the ending of a name does not
    // decide what is hidden.
    for (const char *c : {"IRMS_EXT_NUM", "IRMS_DEST_ID", "IRMS_AL_COS"})
        EXPECT_FALSE(model.grid().columnHidden(QLatin1String(c))) << c;
    // The interface's own id is no identifier column of this kind.
    model.NodeClick(QStringLiteral("ICFG"));
    EXPECT_FALSE(model.grid().columnHidden(QStringLiteral("ICFG_ID")));
    // Switched off while another view is open. IRMS must pick up the change when it is opened
    // next.
    model.setShowMin(false);
    model.NodeClick(QStringLiteral("IRMS"));
    EXPECT_FALSE(model.grid().columnHidden(QStringLiteral("IRMS_ST_COS")));
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsConfColumnsTest, BothBackends(), BackendNamer());

} // namespace

namespace {

using DbsConfKeysTest = DbsConfModelTest;

TEST_P(DbsConfKeysTest, ShiftWithUpAndDownSelectsARangeFromTheCurrentRow)
{
    chooseDemoInterface();
    // Adds the ids 4 to 8 to the three demo rows, which makes eight. Both places marked %1 are
    // filled by the same number, so the extension equals the id.
    for (int id = 4; id <= 8; ++id)
        exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (%1, 1, '%1', 0)")
                 .arg(id));
    model.NodeClick(QStringLiteral("IRMS"));
    ASSERT_EQ(model.grid().rows(), 8);
    // Rows count from 0 and are sorted by id, so position 4 holds id 5.
    model.grid().setCurrentRow(4); // row 5
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(model.GridKeyDown(DbsConfModel::KeyDown, true));
    // The first press selects the current row itself and each further press adds one: three
    // presses give 4, 5 and 6.
    EXPECT_EQ(model.selectedRows(), (QList<int>{4, 5, 6}));
    // Going back towards the start shrinks the range from its far end: first 6 goes, then 5, then
    // 4, until nothing is selected.
    model.GridKeyDown(DbsConfModel::KeyUp, true);
    EXPECT_EQ(model.selectedRows(), (QList<int>{4, 5}));
    model.GridKeyDown(DbsConfModel::KeyUp, true);
    model.GridKeyDown(DbsConfModel::KeyUp, true);
    EXPECT_TRUE(model.selectedRows().isEmpty());
    model.GridKeyDown(DbsConfModel::KeyUp, true);
    model.GridKeyDown(DbsConfModel::KeyUp, true);
    // After passing the empty range, the same key grows it upwards from the same starting row. The
    // list keeps the order of selection, so 4 stands before 3.
    EXPECT_EQ(model.selectedRows(), (QList<int>{4, 3}));

    // A new press of another key starts a new range; on the last row a
    // second press selects nothing more.
    EXPECT_FALSE(model.GridKeyDown(16, false));
    model.clearSelection();
    model.grid().setCurrentRow(7);
    model.GridKeyDown(DbsConfModel::KeyDown, true);
    model.GridKeyDown(DbsConfModel::KeyDown, true);
    // Row 7 is the last of the eight. The first press selects it, and the second finds no row
    // below and must not add the same one twice.
    EXPECT_EQ(model.selectedRows(), (QList<int>{7}));

    // Views without range commands leave the key to the grid.
    model.NodeClick(QStringLiteral("IDRV"));
    EXPECT_FALSE(model.GridKeyDown(DbsConfModel::KeyDown, true));
    EXPECT_TRUE(model.selectedRows().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsConfKeysTest, BothBackends(), BackendNamer());

} // namespace

namespace {

using DbsConfIdrfCheckTest = DbsConfModelTest;

TEST_P(DbsConfIdrfCheckTest, TheCombinedSearchRunsAndIsComparedWithThePlainView)
{
    chooseDemoInterface();
    exec(QStringLiteral("DELETE FROM IDRF"));
    // The condition brings its own order, written in small letters on purpose, and it has to be
    // recognised all the same.
    exec(QStringLiteral("INSERT INTO IDRF (IDRF_ID, IDRF_ICFG_ID, IDRF_VIEW_NAME, IDRF_CONDITION) VALUES (1, 1, "
                        "'Y6_QOR_RESERVATIONSEARCH', 'LASTNAME GuestFormattedname order by GuestFormattedname')"));
    model.NodeClick(QStringLiteral("IDRF"));
    ASSERT_TRUE(model.tree().contains(QStringLiteral("IDRF_C")));
    model.NodeClick(QStringLiteral("IDRF_C"));
    EXPECT_EQ(model.table(), QStringLiteral("IDRF_C"));
    ASSERT_TRUE(model.grid().hasResult()) << prompt.shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(model.allowUpdate());
    EXPECT_TRUE(model.windowCaption().endsWith(QStringLiteral("then Y6_QOR_RESERVATIONSEARCH")))
        << model.windowCaption().toStdString();
    // An order inside the condition would compete with one from the header, so sorting by header
    // is switched off and the tool tip gives the reason. Without such an order, as in the test
    // that writes the sort back, it stays available.
    EXPECT_TRUE(model.noHeadSort());
    EXPECT_EQ(model.toolTip(), DbsConfModel::NoSortTip + QStringLiteral(" (ORDER condition already defined in IDRF)"));

    // DefRef0 belongs to the search itself.
    exec(QStringLiteral("UPDATE IDRF SET IDRF_CONDITION = 'X DefRef0' WHERE IDRF_ID = 1"));
    // Emptied first, so that a box found afterwards belongs to this second opening of the view.
    prompt.shown.clear();
    // Opened directly, because the condition was changed in the table and the check must read it
    // again. The message names the row's id, which leads the user to the faulty condition.
    model.OpenTableView(QStringLiteral("IDRF_C"), 1);
    ASSERT_FALSE(prompt.shown.isEmpty());
    EXPECT_TRUE(
        prompt.shown.last().contains(QStringLiteral("IDRF_ID=1 \"DefRef0\" definition not allowed in IDRF_CONDITION")))
        << prompt.shown.last().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsConfIdrfCheckTest, BothBackends(), BackendNamer());

} // namespace
