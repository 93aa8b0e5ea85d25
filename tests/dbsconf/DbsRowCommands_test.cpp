// The grid's row menu and record commands on SQLite and PostgreSQL: the
// commands each view offers, the duplicate of a row, the deletion of the
// selected rows (asked for a range, the related tables of an interface on
// request) in one transaction, and the hand-over to the range writers.
#include "dbsconf/DbsRowCommands.h"

#include "DbsEditorFixture.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

// The inherited model holds the open view and commands works on that same model, so a command acts
// on whichever table was opened last. A test opens a view, sets the current row or a selection,
// queues the answers for prompt and runs a command. The outcome is then read mostly by SQL through
// text() and texts(), which shows what reached the database and not just what the grid displays.
class RowCommands : public DbsEditorFixture
{
protected:
    // A failing ASSERT leaves just this function, so the calling test goes on unless it checks for
    // fatal failures itself. The tests pass icfgId 0 to open ICFG as the list in which interfaces
    // can be deleted and duplicated.
    void open(const QString &table, qint64 icfgId = 1)
    {
        ASSERT_TRUE(model.Connect(connection, table, icfgId)) << table.toStdString();
        ASSERT_EQ(model.table(), table);
    }
    // The model belongs to the base fixture, so it is built before commands and destroyed after
    // it; the binding depends on that order.
    DbsRowCommands commands{model};
};

// One commands object goes through the views in turn, so the test covers both what a view sets in
// the menu and what it leaves behind for the next view.
TEST_P(RowCommands, TheMenuOfEachView)
{
    struct Case
    {
        const char *table;
        qint64 icfgId;
        bool add, del, allowDelete, bar, newVisible, impVisible;
        // Compared where newVisible is true; an empty text in the other rows makes no claim about
        // the caption.
        const char *newCaption;
    };
    // ICFG is listed twice because the interface number changes its menu: rows can be added and
    // deleted under 0 but not under 1. The order matters as well, since the Modify check after the
    // loop reads the state left by the last row, so a new case belongs above it.
    const Case cases[] = {
        {"ICFG", 0, true, true, true, false, false, false, ""},
        {"ICFG", 1, false, false, false, false, false, false, ""},
        {"IDRV", 1, false, false, false, false, false, false, ""},
        {"IRMS_D", 1, false, true, true, false, false, false, ""},
        {"ILAN", 1, true, true, true, false, false, false, ""},
        {"IRMS", 1, true, true, true, true, true, false, "Add House/Booth extensions"},
        {"Y6_QOR_YRMS_ID", 1, false, false, true, true, false, true, ""},
    };
    for (const Case &c : cases) {
        open(QLatin1String(c.table), c.icfgId);
        const DbsGridMenu &m = commands.ShowGridMenu();
        EXPECT_EQ(m.addEnabled, c.add) << c.table << c.icfgId;
        EXPECT_EQ(m.delEnabled, c.del) << c.table << c.icfgId;
        EXPECT_EQ(m.allowDelete, c.allowDelete) << c.table;
        EXPECT_EQ(m.barVisible, c.bar) << c.table;
        EXPECT_EQ(m.newVisible, c.newVisible) << c.table;
        EXPECT_EQ(m.impVisible, c.impVisible) << c.table;
        if (c.newVisible)
            EXPECT_EQ(m.newCaption, QLatin1String(c.newCaption));
        // No row has been selected by the test at this point, so the captions speak of a row; the
        // range captions are checked further down.
        EXPECT_EQ(m.addCaption, QStringLiteral("Duplicate Row"));
        EXPECT_EQ(m.impCaption, QStringLiteral("Import Row to IRMS"));
        EXPECT_FALSE(m.modVisible);
    }
    // The room view disabled Modify; only the extension view enables it again.
    EXPECT_FALSE(commands.menu().modEnabled);
    // Opening ILAN does not bring Modify back: the flag keeps the value an earlier view gave it
    // until IRMS sets it.
    open(QStringLiteral("ILAN"));
    EXPECT_FALSE(commands.ShowGridMenu().modEnabled);
    open(QStringLiteral("IRMS"));
    // Two selected rows turn the captions from Row to Range and make Modify visible, which it was
    // not for the same table in the loop above.
    model.selectRow(0);
    model.selectRow(1);
    const DbsGridMenu &m = commands.ShowGridMenu();
    EXPECT_TRUE(m.modEnabled);
    EXPECT_TRUE(m.modVisible);
    EXPECT_EQ(m.addCaption, QStringLiteral("Duplicate Range"));
    EXPECT_EQ(m.delCaption, QStringLiteral("Delete Range"));
    EXPECT_EQ(m.modCaption, QStringLiteral("Modify Range"));
    EXPECT_EQ(m.impCaption, QStringLiteral("Import Range to IRMS"));

    // The same ICTS table gives two menus, depending on the second argument of openWithDriver: 2
    // offers the entry for CAS rows, 1 hides it. The macro ends the test if the helper fails,
    // because the menu would then describe the previous view.
    ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), 2, false));
    EXPECT_EQ(commands.ShowGridMenu().newCaption,
              QStringLiteral("Add CAS Rows (for AppendMode press KeyDown on last row)"));
    ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), 1, false));
    EXPECT_FALSE(commands.ShowGridMenu().newVisible);
}

TEST_P(RowCommands, DeleteAsksForARangeAndTakesTheCurrentRowAlone)
{
    open(QStringLiteral("IRMS"));
    // Rows are looked up by key, so the test does not depend on the order in which the grid lists
    // them.
    for (qint64 id : {1, 2, 3})
        model.selectRow(rowOf(QStringLiteral("IRMS_ID"), id));
    // Cancel makes Delete return false, and the count below shows that the three rows are still in
    // the table.
    prompt.answers = {UserPrompt::Cancel};
    EXPECT_FALSE(commands.Delete());
    EXPECT_EQ(prompt.shown, QStringList{QStringLiteral("3 rows will be deleted!")});
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ID IN (1, 2, 3)")), QStringLiteral("3"));

    // The selection is rebuilt from nothing so that exactly rows 1 and 3 are marked. Row 2 is left
    // out and must survive, which proves that the marked rows are deleted and not the span from
    // the first to the last.
    model.clearSelection();
    model.selectRow(rowOf(QStringLiteral("IRMS_ID"), 1));
    model.selectRow(rowOf(QStringLiteral("IRMS_ID"), 3));
    prompt.answers = {UserPrompt::Ok};
    EXPECT_TRUE(commands.Delete());
    EXPECT_EQ(texts(QStringLiteral("SELECT IRMS_ID FROM IRMS ORDER BY IRMS_ID")), QStringList{QStringLiteral("2")});
    // After a deletion the selection must be empty, or its row indexes would point into a grid
    // that has shrunk to one row.
    EXPECT_TRUE(model.selectedRows().isEmpty());
    EXPECT_EQ(model.grid().rows(), 1);

    // No selection: the current row, without a question.
    prompt.shown.clear();
    // Index 0 is the one row left, IRMS_ID 2. The record of prompts was cleared just before, so an
    // empty list proves that this deletion asked nothing.
    model.grid().setCurrentRow(0);
    EXPECT_TRUE(commands.Delete());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS")), QStringLiteral("0"));
}

// IRMS_D is opened as a view of its own, yet its rows live in IRMS, so Delete has to address IRMS
// by the key of the current row.
TEST_P(RowCommands, TheDuplicateCheckDeletesFromItsBaseTable)
{
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_IO) VALUES (8, 1, '101', 0)"));
    open(QStringLiteral("IRMS_D"));
    const int row = rowOf(QStringLiteral("IRMS_ID"), 8);
    // Stops the test if the view does not list row 8, since Delete would otherwise not be tried on
    // the row meant here.
    ASSERT_GE(row, 0);
    model.grid().setCurrentRow(row);
    EXPECT_TRUE(commands.Delete());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ID = 8")), QStringLiteral("0"));
    // Row 1 must stay: the deletion goes by key and takes the current row alone.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ID = 1")), QStringLiteral("1"));
}

// Two rounds delete interface 2, first answering No and then Yes, to separate the interface row
// from the rows that refer to it.
TEST_P(RowCommands, AnInterfaceIsDeletedWithItsRowsOnlyWhenAsked)
{
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC) VALUES (2, 'Second')"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM) VALUES (20, 2, '1')"));
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID) VALUES (20, 2)"));
    exec(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_ICFG_ID) VALUES (20, 2)"));
    open(QStringLiteral("ICFG"), 0);
    model.grid().setCurrentRow(rowOf(QStringLiteral("ICFG_ID"), 2));
    // No is not a cancel: the ICFG row still goes and Delete returns true, but the IRMS row of
    // interface 2 stays.
    prompt.answers = {UserPrompt::No};
    EXPECT_TRUE(commands.Delete());
    EXPECT_EQ(prompt.shown,
              QStringList{QStringLiteral("Do you like delete also the complete database configuration for \"Second\"?")});
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICFG WHERE ICFG_ID = 2")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID = 2")), QStringLiteral("1"));

    // The interface is inserted again under the same number 2, so the related rows left over from
    // the first round belong to it once more and give the Yes answer something to delete.
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC) VALUES (2, 'Second')"));
    open(QStringLiteral("ICFG"), 0);
    model.grid().setCurrentRow(rowOf(QStringLiteral("ICFG_ID"), 2));
    prompt.answers = {UserPrompt::Yes};
    EXPECT_TRUE(commands.Delete());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICFG WHERE ICFG_ID = 2")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID = 2")), QStringLiteral("0"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS WHERE ICTS_ICFG_ID = 2")), QStringLiteral("0"));
    // The action rows are not among the related tables.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IACT WHERE IACT_ICFG_ID = 2")), QStringLiteral("1"));
    // The other interface keeps its rows.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID = 1")), QStringLiteral("3"));
}

// The ICFG row and its related rows must go together or not at all. Dropping IPOL makes one
// statement fail in the middle of the work; PostgreSQL gets CASCADE because it refuses to drop a
// table on which other objects depend.
TEST_P(RowCommands, AFailingDeleteLeavesEveryRowInPlace)
{
    exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC) VALUES (2, 'Second')"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM) VALUES (20, 2, '1')"));
    // The last related table is gone: its statement fails after the others ran.
    exec(GetParam() == SqlBackend::Postgres ? QStringLiteral("DROP TABLE IPOL CASCADE") : QStringLiteral("DROP TABLE IPOL"));
    open(QStringLiteral("ICFG"), 0);
    model.grid().setCurrentRow(rowOf(QStringLiteral("ICFG_ID"), 2));
    prompt.answers = {UserPrompt::Yes};
    EXPECT_FALSE(commands.Delete());
    // Two boxes in this order: the question about the related tables, then the error. The size is
    // asserted first because the next lines read index 1.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_TRUE(prompt.shown[1].startsWith(QStringLiteral("Nothing was deleted: "))) << prompt.shown[1].toStdString();
    EXPECT_TRUE(prompt.shown[1].contains(QStringLiteral("DELETE FROM IPOL WHERE IPOL_ICFG_ID = 2")));
    // The IRMS row is back although its DELETE ran before the failing one, so the whole
    // transaction was rolled back.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ICFG_ID = 2")), QStringLiteral("1"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICFG WHERE ICFG_ID = 2")), QStringLiteral("1"));
    // A transaction left open here would swallow the user's next changes, so the failure path has
    // to end it too.
    EXPECT_FALSE(model.database().inTransaction());
}

TEST_P(RowCommands, DuplicateCopiesTheCurrentRowUnderANewKey)
{
    open(QStringLiteral("ILAN"));
    model.grid().setCurrentRow(rowOf(QStringLiteral("ILAN_ID"), 2));
    ASSERT_TRUE(commands.Duplicate()) << prompt.shown.join('\n').toStdString();
    // The largest key is taken as that of the copy; the check that it is above 2 shows that it is
    // not the source row itself.
    const QString id = text(QStringLiteral("SELECT MAX(ILAN_ID) FROM ILAN"));
    ASSERT_GT(id.toInt(), 2);
    EXPECT_EQ(text(QStringLiteral("SELECT ILAN_QOR FROM ILAN WHERE ILAN_ID = ") + id), QStringLiteral("DE"));
    EXPECT_EQ(text(QStringLiteral("SELECT ILAN_PMS FROM ILAN WHERE ILAN_ID = ") + id), QStringLiteral("D"));
    // The copy becomes the current row, so the next command works on it and not on its source.
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("ILAN_ID")).toString(), id);
    EXPECT_FALSE(model.database().inTransaction());
}

// An interface is duplicated under the number above the largest one; at
// the largest number a column takes (64 bits on the embedded database,
// whose next number does not exist, 32 on PostgreSQL, whose column refuses
// the next) nothing is written and the user is told why.
TEST_P(RowCommands, AnInterfaceIsDuplicatedUnderTheNextNumberOrNotAtAll)
{
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    struct Case
    {
        // The numbers are kept as text because they are pasted into SQL and compared with the text
        // that queries return.
        QString largest;
        QString copy; // the copy's number; empty when none is written
        QString told; // the start of the box's text when none is
    };
    // These are the largest signed values of 64 and 32 bits, 2^63 - 1 and 2^31 - 1.
    const QString last = embedded ? QStringLiteral("9223372036854775807") : QStringLiteral("2147483647");
    const Case cases[] = {
        {QStringLiteral("41"), QStringLiteral("42"), QString()},
        {last, QString(),
         embedded
             ? QStringLiteral("The row was not duplicated: no new ICFG_ID: the largest ICFG_ID 9223372036854775807 "
                              "leaves no interface number above it")
             : QStringLiteral("The proposed row was not written: ")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.largest.toStdString());
        // Interface 1 alone is kept, so the row inserted next holds the largest number. In the
        // second round this also removes 41 and 42 from the first.
        exec(QStringLiteral("DELETE FROM ICFG WHERE ICFG_ID <> 1"));
        exec(QStringLiteral("INSERT INTO ICFG (ICFG_ID, ICFG_LONGDESC, ICFG_ACTIVE) VALUES (") + c.largest
             + QStringLiteral(", 'Top', 0)"));
        open(QStringLiteral("ICFG"), 0);
        // The key is converted with toLongLong because 9223372036854775807 does not fit in an int.
        model.grid().setCurrentRow(rowOf(QStringLiteral("ICFG_ID"), c.largest.toLongLong()));
        ASSERT_GE(model.grid().currentRow(), 0);
        prompt.shown.clear();
        // An empty copy stands for the refused case, so the expected result follows from it: true
        // for 41, false for the largest number.
        EXPECT_EQ(commands.Duplicate(), !c.copy.isEmpty()) << prompt.shown.join('\n').toStdString();
        EXPECT_FALSE(model.database().inTransaction());
        if (!c.copy.isEmpty()) {
            // Comparing the full list of keys proves that one row was added and no other changed
            // its number: 1, 41 and 42.
            EXPECT_EQ(texts(QStringLiteral("SELECT ICFG_ID FROM ICFG ORDER BY ICFG_ID")),
                      (QStringList{QStringLiteral("1"), c.largest, c.copy}));
            EXPECT_EQ(text(QStringLiteral("SELECT ICFG_LONGDESC FROM ICFG WHERE ICFG_ID = ") + c.copy),
                      QStringLiteral("Top"));
            EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
        } else {
            EXPECT_EQ(texts(QStringLiteral("SELECT ICFG_ID FROM ICFG ORDER BY ICFG_ID")),
                      (QStringList{QStringLiteral("1"), c.largest}));
            // The refusal is told once, in a single box; the size check also guards the access to
            // index 0.
            ASSERT_EQ(prompt.shown.size(), 1);
            EXPECT_TRUE(prompt.shown[0].startsWith(c.told)) << prompt.shown[0].toStdString();
        }
    }
}

// The show callbacks take the place of the user at the dialogs. They refer to local variables of
// this test, so no command may open a dialog after the test body has ended.
TEST_P(RowCommands, TheRangeCommandsGoToTheirWriters)
{
    open(QStringLiteral("IRMS"));
    model.grid().setCurrentRow(rowOf(QStringLiteral("IRMS_ID"), 2));
    int irmsShown = 0;
    commands.setIrmsShow([&](IrmsRangeDialog &d) {
        ++irmsShown;
        // In Duplicate mode the prefix 5 is put before the extension of row 2, so 102 becomes
        // 5102, and the dialog is applied. In the other modes it is closed unused, and the
        // commands still return true.
        if (d.mode() == IrmsRangeDialog::Duplicate) {
            d.setPrefix(QStringLiteral("5"));
            d.ApplyClicked();
        } else {
            d.CloseRequested();
        }
    });
    EXPECT_TRUE(commands.Duplicate());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_EXT_NUM = '5102'")), QStringLiteral("1"));
    EXPECT_TRUE(commands.Modify());
    EXPECT_TRUE(commands.NewRows());
    EXPECT_EQ(irmsShown, 3);
    // NewRows ran last, so this also pins that it leaves the dialog in Modify mode.
    EXPECT_EQ(commands.irmsDialog().mode(), IrmsRangeDialog::Modify);

    ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), 2, false));
    QList<int> ictsModes;
    commands.setIctsShow([&](IctsRangeDialog &d) {
        ictsModes.append(d.mode());
        d.CloseRequested();
    });
    EXPECT_TRUE(commands.NewRows());
    EXPECT_TRUE(commands.Modify());
    // Duplicate is the call tested with a selected row on ICTS, and it then opens the dialog in
    // DuplicateSelection mode.
    model.selectRow(0);
    EXPECT_TRUE(commands.Duplicate());
    EXPECT_EQ(ictsModes, (QList<int>{IctsRangeDialog::AddRange, IctsRangeDialog::ModifySelection,
                                     IctsRangeDialog::DuplicateSelection}));
}

TEST_P(RowCommands, TheNextCallAccountingRowTakesTheNextPrefix)
{
    // The table is emptied so that rows 5 and 6 alone decide which row is copied and which prefix
    // comes next.
    exec(QStringLiteral("DELETE FROM ICTS"));
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_CAS_TYPE, ICTS_CAS_PRFX, "
                        "ICTS_CAS_DIAL, ICTS_LONGDESC, ICTS_CAS_TIME) VALUES (5, 1, 1, 2, '0', '00049', 'Germany', 30)"));
    // The last row has no call-accounting type: the row above it is copied.
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_CAS_TYPE, ICTS_CAS_DIAL) VALUES (6, 1, 0, '1')"));
    ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), 2, false));
    ASSERT_TRUE(commands.NextIctsRow()) << prompt.shown.join('\n').toStdString();
    // The new row combines two sources. The dial code and description come from the prefix list,
    // where 00049 Germany is followed by 000500 Falkland Islands; the time 30 and the prefix 0 are
    // copied from row 5.
    const QString id = text(QStringLiteral("SELECT ICTS_ID FROM ICTS WHERE ICTS_CAS_DIAL = '000500'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_GT(id.toInt(), 6);
    EXPECT_EQ(text(QStringLiteral("SELECT ICTS_LONGDESC FROM ICTS WHERE ICTS_ID = ") + id),
              QStringLiteral("Falkland Islands"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICTS_CAS_TIME FROM ICTS WHERE ICTS_ID = ") + id), QStringLiteral("30"));
    EXPECT_EQ(text(QStringLiteral("SELECT ICTS_CAS_PRFX FROM ICTS WHERE ICTS_ID = ") + id), QStringLiteral("0"));
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("ICTS_ID")).toString(), id);

    // The last prefix of the list has no next one: nothing is added.
    exec(QStringLiteral("UPDATE ICTS SET ICTS_CAS_DIAL = '000996' WHERE ICTS_ID = ") + id);
    // The UPDATE went straight to the database, so the grid must be read again before the command
    // can see 000996.
    model.RefreshKeepRow();
    const QString count = text(QStringLiteral("SELECT COUNT(*) FROM ICTS"));
    // Reaching the end of the list is not a failure: the command returns true and the row count
    // stays the same.
    EXPECT_TRUE(commands.NextIctsRow());
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS")), count);
}

// The Down key on a view without a typed row proposes a new row; when the
// counter has no id left (the largest its column holds: 64 bits on the
// embedded database, 32 on PostgreSQL) the user is told and nothing is
// written.
TEST_P(RowCommands, TheNextCallAccountingRowWithoutAnIdIsToldNotThrown)
{
    const QString last
        = GetParam() == SqlBackend::Sqlite ? QStringLiteral("9223372036854775807") : QStringLiteral("2147483647");
    exec(QStringLiteral("DELETE FROM ICTS"));
    // The counter row is replaced so that ICTS_ID stands at the largest value its column holds and
    // cannot be advanced.
    exec(QStringLiteral("DELETE FROM ISEQ WHERE ISEQ_TABLE = 'ICTS'"));
    exec(QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES ('ICTS', ") + last + u')');
    ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), 2, false));
    prompt.shown.clear();
    // Starts as true so that the later check for false can pass only if the command really
    // returned false; an exception would leave it true.
    bool done = true;
    EXPECT_NO_THROW(done = commands.NextIctsRow());
    EXPECT_FALSE(done);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("No row was proposed: No new ICTS_ID: ")))
        << prompt.shown[0].toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS")), QStringLiteral("0"));
    // The counter keeps its value, so the failed attempt did not overflow it, reset it or use up a
    // number.
    EXPECT_EQ(text(QStringLiteral("SELECT ISEQ_NEXT FROM ISEQ WHERE ISEQ_TABLE = 'ICTS'")), last);
    EXPECT_FALSE(model.database().inTransaction());
}

// Runs each TEST_P of this suite once for every backend that BothBackends() yields; GetParam()
// tells a test which one it has.
INSTANTIATE_TEST_SUITE_P(Backends, RowCommands, BothBackends(), BackendNamer());

} // namespace
