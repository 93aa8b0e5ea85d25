// The extension range dialog and writer: the extension rule on its worked
// cases, the example line, the range count and captions, the statements of a
// row, and runs on SQLite and PostgreSQL that add house extensions, export
// rooms, modify and duplicate extensions in one transaction (a refused row
// leaves nothing of its run, a range above the cap is refused whole).
#include "dbsconf/IrmsRangeDialog.h"
#include "dbsconf/IrmsRangeWriter.h"

#include "DbsEditorFixture.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

// The cases change the number 0801 and fix the order of the rule: trim left and right, put prefix
// and suffix on, then add. With 1, 1, 9, 5 and 3 the text goes from 0801 to 80, 980 and 9805, and
// the addition gives 9808.
TEST(IrmsRangeDialog, ExtensionRuleOnTheWorkedCases)
{
    struct Case
    {
        const char *ltrm, *rtrm, *prfx, *sffx, *add, *expected;
        // number expects an Integer Variant, which in this table goes with an addition that took
        // place; otherwise the result stays text. addEnabled is true even for an add of 0, as long
        // as the text before adding is a number above zero.
        bool number, addEnabled;
    };
    // Edge cases: adding 5 to 0801 gives 806 without the leading zero, the suffix A leaves no
    // number to add to, a right trim of 5 is longer than the four digits and cuts nothing, and a
    // left trim of 4 takes the whole number and leaves an empty text.
    const Case cases[] = {
        {"0", "0", "", "", "0", "0801", false, true}, {"1", "0", "", "", "0", "801", false, true},
        {"1", "1", "", "", "0", "80", false, true},   {"1", "1", "9", "", "0", "980", false, true},
        {"1", "1", "9", "5", "0", "9805", false, true}, {"1", "1", "9", "5", "3", "9808", true, true},
        {"0", "0", "", "", "5", "806", true, true},   {"0", "0", "", "A", "5", "0801A", false, false},
        {"0", "5", "", "", "0", "0801", false, true}, {"4", "0", "", "", "5", "", false, false},
    };
    for (const Case &c : cases) {
        IrmsRangeDialog d;
        d.setLeftTrim(QLatin1String(c.ltrm));
        d.setRightTrim(QLatin1String(c.rtrm));
        d.setPrefix(QLatin1String(c.prfx));
        d.setSuffix(QLatin1String(c.sffx));
        d.setAdd(QLatin1String(c.add));
        // No Init ran, so this call is what shows the dialog a number; addEnabled is therefore
        // checked after it.
        const Variant v = d.GetModifiedExtNum(Variant(QStringLiteral("0801")));
        EXPECT_EQ(v.toString(), QLatin1String(c.expected)) << c.ltrm << c.rtrm << c.prfx << c.sffx << c.add;
        EXPECT_EQ(v.kind() == Variant::Kind::Integer, c.number) << c.expected;
        EXPECT_EQ(d.addEnabled(), c.addEnabled) << c.expected;
    }
    // 000 is never increased.
    IrmsRangeDialog d;
    d.setAdd(QStringLiteral("5"));
    EXPECT_EQ(d.GetModifiedExtNum(Variant(QStringLiteral("000"))).toString(), QStringLiteral("000"));
    EXPECT_FALSE(d.addEnabled());
}

TEST(IrmsRangeDialog, TypedNumbersKeepTheirDigitsAndTheRangeCounts)
{
    IrmsRangeDialog d;
    d.setLeftTrim(QStringLiteral("8a0-1"));
    d.setRightTrim(QStringLiteral("8a0-1"));
    d.setAdd(QStringLiteral("8a0-1"));
    EXPECT_EQ(d.leftTrim(), QStringLiteral("801"));
    EXPECT_EQ(d.rightTrim(), QStringLiteral("801"));
    EXPECT_EQ(d.add(), QStringLiteral("801"));
    // Outside the add mode the range boxes take nothing.
    d.setStart(QStringLiteral("5"));
    EXPECT_EQ(d.start(), QStringLiteral("801"));

    IrmsRangeDialog r;
    // Starts at 7 to show that Init writes the count back through the reference: in AddRange the
    // range decides it, here one row.
    qint64 rows = 7;
    r.Init(rows, {}, IrmsRangeDialog::AddRange, Variant(), Variant(QStringLiteral("H")));
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(r.caption(), QStringLiteral("IRMS add --> modify selection of 1 row"));
    EXPECT_EQ(r.type, QStringLiteral("H"));
    EXPECT_TRUE(r.rangeEnabled());
    EXPECT_FALSE(r.modifyDestVisible());
    struct Case
    {
        const char *start, *end;
        qint64 rows;
    };
    // The count is end minus start plus one, 810 - 801 + 1 = 10, and 0 when the end lies below the
    // start or the start is empty.
    const Case cases[] = {{"801", "810", 10}, {"810", "801", 0}, {"", "801", 0}, {"0", "5", 6}, {"8a0-1", "801", 1}};
    // One dialog serves the whole table. The checks right after the loop rest on the last case,
    // which leaves 801 to 801 and so one row.
    for (const Case &c : cases) {
        r.setStart(QLatin1String(c.start));
        r.setEnd(QLatin1String(c.end));
        EXPECT_EQ(r.RowCount(), c.rows) << c.start << ".." << c.end;
    }
    EXPECT_EQ(r.start(), QStringLiteral("801"));
    EXPECT_EQ(r.caption(), QStringLiteral("IRMS add --> modify selection of 1 row"));
    r.setStart(QStringLiteral("0"));
    r.setEnd(QStringLiteral("2"));
    r.setAdd(QStringLiteral("5"));
    // The example is the start box: 0 is never increased.
    EXPECT_EQ(r.exampleCaption(), QStringLiteral("ExtNum \"0\"-->\"0\""));
    EXPECT_FALSE(r.addEnabled());
    EXPECT_EQ(r.StartExtNum(), QStringLiteral("0"));
}

TEST(IrmsRangeDialog, TheExampleLineFollowsWhatIsModified)
{
    IrmsRangeDialog d;
    QString ext = QStringLiteral("801");
    qint64 rows = 2;
    // The lambda holds ext by reference, so ext must live as long as d reads it, and the later
    // change to 900 shows in the example without a new Init. RX is split into the type R and the
    // extension X.
    d.Init(rows, [&ext] { return Variant(ext); }, IrmsRangeDialog::Modify, Variant(QStringLiteral("Room 801")),
           Variant(QStringLiteral("RX")));
    EXPECT_EQ(d.caption(), QStringLiteral("IRMS modify --> modify selection of 2 rows"));
    EXPECT_EQ(d.type, QStringLiteral("R"));
    EXPECT_EQ(d.typeExtension, QStringLiteral("X"));
    EXPECT_TRUE(d.modifyDestVisible());
    d.setAdd(QStringLiteral("5"));
    EXPECT_EQ(d.exampleCaption(), QStringLiteral("ExtNum \"801\"-->\"806\""));
    EXPECT_EQ(d.modifyDest(), IrmsRangeDialog::ExtToExt);
    // The source is now the description, Room 801. It is no number, so the add of 5 that is still
    // set changes nothing.
    d.setModifyDest(IrmsRangeDialog::DescToDesc);
    EXPECT_EQ(d.exampleCaption(), QStringLiteral("ShortDesc \"Room 801\"-->\"Room 801\""));
    d.setModifyDest(IrmsRangeDialog::ExtToDesc);
    // The live source is read each time.
    ext = QStringLiteral("900");
    // The prefix makes 900 into 1900, and then 5 is added to give 1905.
    d.setPrefix(QStringLiteral("1"));
    EXPECT_EQ(d.exampleCaption(), QStringLiteral("ShortDesc \"900\"-->\"1905\""));
    // An unknown text falls back to ExtToExt; it does not keep the ExtToDesc set before.
    d.setModifyDest(QStringLiteral("nonsense"));
    EXPECT_EQ(d.modifyDest(), IrmsRangeDialog::ExtToExt);

    IrmsRangeDialog dup;
    rows = 1;
    dup.Init(rows, [] { return Variant(QStringLiteral("0801")); }, IrmsRangeDialog::Duplicate, Variant(), Variant());
    EXPECT_EQ(dup.caption(), QStringLiteral("IRMS duplicate --> modify selection of 1 row"));
    EXPECT_EQ(dup.start(), QStringLiteral("0801"));
    EXPECT_EQ(dup.end(), QStringLiteral("????"));
    EXPECT_FALSE(dup.rangeEnabled());
    // ApplyClicked marks the dialog as confirmed. CloseRequested takes that back and clears the
    // prefix typed in between, so a closed dialog leaves no confirmation behind.
    dup.ApplyClicked();
    EXPECT_TRUE(dup.Apply());
    dup.setPrefix(QStringLiteral("9"));
    dup.CloseRequested();
    EXPECT_FALSE(dup.Apply());
    EXPECT_TRUE(dup.prefix().isEmpty());
    EXPECT_EQ(dup.rights[IrmsRangeDialog::Wak], QStringLiteral("Free"));
    EXPECT_EQ(dup.io, QStringLiteral("I/O"));
}

// An insert names the mask column for 2 and leaves it out for null and 0. An update names it for
// null and 0 too, because an existing row would otherwise keep its old mask.
TEST(IrmsRangeWriterStatements, TheMaskIsNamedOnlyWhenItIsANumber)
{
    IrmsRangeWriter::Common c;
    c.icfgId = 1;
    c.extType = QStringLiteral("H");
    c.mask = Variant::null();
    for (qint32 &right : c.rights)
        right = 5;
    IrmsRangeWriter::RowValues row{Variant(qint64(9)), Variant(qint64(9)), Variant(qint64(-1)),
                                   QStringLiteral("801"), QStringLiteral("Ext. 801")};
    const DbsStatement insert = IrmsRangeWriter::InsertStatement(c, row);
    EXPECT_FALSE(insert.sql.contains(QStringLiteral("IRMS_DIAL_MSK")));
    // shown() gives the statement with its values filled in. Ending at the description also proves
    // that no value follows it when the mask column is left out.
    EXPECT_TRUE(insert.shown().endsWith(QStringLiteral("'0', 5, 5, 'Ext. 801')"))) << insert.shown().toStdString();
    c.mask = Variant(qint64(0));
    EXPECT_FALSE(IrmsRangeWriter::InsertStatement(c, row).sql.contains(QStringLiteral("IRMS_DIAL_MSK")));
    EXPECT_TRUE(IrmsRangeWriter::UpdateStatement(c, row, IrmsRangeDialog::ExtToExt)
                    .shown()
                    .contains(QStringLiteral("IRMS_DIAL_MSK = 0,")));
    c.mask = Variant(qint64(2));
    EXPECT_TRUE(IrmsRangeWriter::InsertStatement(c, row).shown().endsWith(QStringLiteral(", 2)")));
    c.mask = Variant::null();
    // With ExtToDesc the new text goes to IRMS_SHORTDESC, and the extension number is not named,
    // so the row keeps it.
    const DbsStatement update = IrmsRangeWriter::UpdateStatement(c, row, IrmsRangeDialog::ExtToDesc);
    EXPECT_TRUE(update.shown().startsWith(QStringLiteral("UPDATE IRMS SET IRMS_SHORTDESC = 'Ext. 801', ")));
    EXPECT_TRUE(update.shown().contains(QStringLiteral("IRMS_DIAL_MSK = NULL")));
    EXPECT_FALSE(update.sql.contains(QStringLiteral("IRMS_EXT_NUM")));
}

// WriteIrmsRange takes a callback that plays the user: it gets the prepared dialog, fills the
// boxes and confirms. A run can write only if the callback leaves the dialog applied. The writer
// refers to the fixture's model, and one dialog serves the runs of a test.
class IrmsRangeRun : public DbsEditorFixture
{
protected:
    void SetUp() override
    {
        DbsEditorFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Done before Connect, so the grid loads these values. The dialog reads 1, 0 and 2 as On,
        // Not and Off, while 7 is no right it knows. The doubled quotes are SQL for O'Brien's
        // room.
        exec(QStringLiteral("UPDATE IRMS SET IRMS_SHORTDESC = 'O''Brien''s room', IRMS_AL_COS = 1, IRMS_AL_ML = 0, "
                            "IRMS_AL_DND = 2, IRMS_AL_MR = 7, IRMS_DIAL_MSK = '3' WHERE IRMS_ID = 2"));
        // Makes row 1 a house extension, which has destination type -1 and points at its own id;
        // row 2 keeps another destination, so Duplicate can be checked on both kinds.
        exec(QStringLiteral("UPDATE IRMS SET IRMS_DEST_TYPE = -1, IRMS_DEST_ID = 1 WHERE IRMS_ID = 1"));
        ASSERT_TRUE(model.Connect(connection, QStringLiteral("IRMS"), 1));
        ASSERT_EQ(model.table(), QStringLiteral("IRMS"));
    }
    QString cell(const QString &where, const char *column)
    {
        return text(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM IRMS WHERE ") + where);
    }
    QString count() { return text(QStringLiteral("SELECT COUNT(*) FROM IRMS")); }
    IrmsRangeWriter writer{model};
    IrmsRangeDialog dialog;
};

TEST_P(IrmsRangeRun, AddRangeOfHouseExtensions)
{
    const QString base = model.windowCaption();
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.setStart(QStringLiteral("801"));
        d.setEnd(QStringLiteral("803"));
        d.setPrefix(QStringLiteral("9"));
        EXPECT_EQ(d.RowCount(), 3);
        d.ApplyClicked();
    }));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(texts(QStringLiteral("SELECT IRMS_EXT_NUM FROM IRMS WHERE IRMS_ID > 3 ORDER BY IRMS_ID")),
              (QStringList{"9801", "9802", "9803"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT IRMS_SHORTDESC FROM IRMS WHERE IRMS_ID > 3 ORDER BY IRMS_ID")),
              (QStringList{"Ext. 9801", "Ext. 9802", "Ext. 9803"}));
    // The conditions stand in one count, so 3 means that each new row meets them together.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_ID > 3 AND IRMS_DEST_ID = IRMS_ID "
                                  "AND IRMS_DEST_TYPE = -1 AND IRMS_EXT_TYPE = 'H' AND IRMS_AL_WAK = 5 "
                                  "AND IRMS_ICFG_ID = 1 AND IRMS_DIAL_MSK IS NULL")),
              QStringLiteral("3"));
    // The percentage is taken before each row from the rows done: 0, 1 and 2 of 3, cut to whole
    // numbers. There is no entry for 100.
    EXPECT_EQ(writer.progress(), (QStringList{"IRMS add --> modify selection of 3 rows (0%)",
                                              "IRMS add --> modify selection of 3 rows (33%)",
                                              "IRMS add --> modify selection of 3 rows (66%)"}));
    EXPECT_EQ(model.windowCaption(), base);
    // The grid shows the last row written.
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("IRMS_EXT_NUM")).toString(), QStringLiteral("9803"));
}

TEST_P(IrmsRangeRun, NumbersOfARangeLoseTheirLeadingZerosAndZeroIsNotIncreased)
{
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.setStart(QStringLiteral("0"));
        d.setEnd(QStringLiteral("2"));
        d.setAdd(QStringLiteral("100"));
        d.ApplyClicked();
    }));
    EXPECT_EQ(texts(QStringLiteral("SELECT IRMS_EXT_NUM FROM IRMS WHERE IRMS_ID > 3 ORDER BY IRMS_ID")),
              (QStringList{"0", "101", "102"}));
    // Clears the add of 100 from the first run; with it 801 would become 901. The first run took
    // the ids 4 to 6, so the second is read from above 6.
    dialog.CloseRequested();
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.setStart(QStringLiteral("0801"));
        d.setEnd(QStringLiteral("0802"));
        d.ApplyClicked();
    }));
    EXPECT_EQ(texts(QStringLiteral("SELECT IRMS_EXT_NUM FROM IRMS WHERE IRMS_ID > 6 ORDER BY IRMS_ID")),
              (QStringList{"801", "802"}));
}

TEST_P(IrmsRangeRun, NothingIsWrittenForAClosedDialogAnEmptyRangeOrOneAboveTheCap)
{
    const QString before = count();
    // Applied and then closed counts as closed. This run and the reversed range below return true:
    // having nothing to write is no error, so neither prompt nor progress appears.
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.ApplyClicked();
        d.CloseRequested();
    }));
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.setStart(QStringLiteral("810"));
        d.setEnd(QStringLiteral("801"));
        d.ApplyClicked();
    }));
    EXPECT_TRUE(writer.progress().isEmpty());
    EXPECT_TRUE(prompt.shown.isEmpty());
    EXPECT_FALSE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.setStart(QStringLiteral("1"));
        // From 1 to MaxRangeRows + 1 is one row more than the cap allows.
        d.setEnd(QString::number(IrmsRangeWriter::MaxRangeRows + 1));
        d.ApplyClicked();
    }));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].contains(QString::number(IrmsRangeWriter::MaxRangeRows)));
    // Nor one whose numbers would pass 64 bits.
    EXPECT_FALSE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        // Two rows are well within the cap, but the start is above 9223372036854775807, the
        // largest signed 64-bit number, so it is refused for its size and not for its count.
        d.setStart(QStringLiteral("9300000000000000000"));
        d.setEnd(QStringLiteral("9300000000000000001"));
        d.ApplyClicked();
    }));
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1],
              QStringLiteral("The first extension number 9300000000000000000 is too large; nothing was written."));
    EXPECT_EQ(count(), before);
}

TEST_P(IrmsRangeRun, ModifyTakesTheCurrentRowsSettingsToEverySelectedRow)
{
    // The current row fills the dialog, the selection decides which rows are written. Row 2 is
    // both, row 3 is selected only.
    model.grid().setCurrentRow(rowOf(QStringLiteral("IRMS_ID"), 2));
    model.selectRow(rowOf(QStringLiteral("IRMS_ID"), 2));
    model.selectRow(rowOf(QStringLiteral("IRMS_ID"), 3));
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::Modify, dialog, [](IrmsRangeDialog &d) {
        // Preset from the current row; an unknown right reads "UnDef".
        EXPECT_EQ(d.io, QStringLiteral("In"));
        EXPECT_EQ(d.rights[IrmsRangeDialog::Cos], QStringLiteral("On"));
        EXPECT_EQ(d.rights[IrmsRangeDialog::Ml], QStringLiteral("Not"));
        EXPECT_EQ(d.rights[IrmsRangeDialog::Dnd], QStringLiteral("Off"));
        EXPECT_EQ(d.rights[IrmsRangeDialog::Mr], QStringLiteral("UnDef"));
        EXPECT_EQ(d.rights[IrmsRangeDialog::Vr], QStringLiteral("Not"));
        EXPECT_EQ(d.mask, QStringLiteral("3"));
        EXPECT_EQ(d.type, QStringLiteral("R"));
        d.setModifyDest(IrmsRangeDialog::ExtToDesc);
        d.setPrefix(QStringLiteral("Ext "));
        d.ApplyClicked();
    }));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(cell(QStringLiteral("IRMS_ID = 2"), "IRMS_SHORTDESC"), QStringLiteral("Ext 102"));
    EXPECT_EQ(cell(QStringLiteral("IRMS_ID = 3"), "IRMS_SHORTDESC"), QStringLiteral("Ext 103"));
    // The extension numbers stay; the settings of row 2 reach row 3.
    EXPECT_EQ(cell(QStringLiteral("IRMS_ID = 3"), "IRMS_EXT_NUM"), QStringLiteral("103"));
    for (const char *where : {"IRMS_ID = 2", "IRMS_ID = 3"}) {
        EXPECT_EQ(cell(QLatin1String(where), "IRMS_IO"), QStringLiteral("1")) << where;
        EXPECT_EQ(cell(QLatin1String(where), "IRMS_AL_COS"), QStringLiteral("1"));
        // The 7 of row 2 was read as UnDef, and UnDef is written as 5, so Modify changes even the
        // row it took the settings from.
        EXPECT_EQ(cell(QLatin1String(where), "IRMS_AL_MR"), QStringLiteral("5"));
        EXPECT_EQ(cell(QLatin1String(where), "IRMS_DIAL_MSK"), QStringLiteral("3"));
        EXPECT_EQ(cell(QLatin1String(where), "IRMS_EXT_TYPE"), QStringLiteral("R"));
    }
    EXPECT_EQ(cell(QStringLiteral("IRMS_ID = 1"), "IRMS_AL_COS"), QString());
}

TEST_P(IrmsRangeRun, DuplicateKeepsOrRenewsTheDestinationAndCutsDescriptions)
{
    // Short enough to cut both descriptions: Ext. 1010 has nine characters and becomes Ext. 101,
    // and O'Brien's room becomes O'Brien'. The apostrophe counts as one character, so the cut must
    // not work on text with quotes doubled for SQL.
    writer.setShortDescLen(8);
    model.selectRow(rowOf(QStringLiteral("IRMS_ID"), 1));
    model.selectRow(rowOf(QStringLiteral("IRMS_ID"), 2));
    model.grid().setCurrentRow(rowOf(QStringLiteral("IRMS_ID"), 1));
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::Duplicate, dialog, [](IrmsRangeDialog &d) {
        d.setSuffix(QStringLiteral("0"));
        // The mask comes from the dialog, not from the row copied: row 2 has mask 3, yet its copy
        // must have none.
        d.mask.clear();
        d.ApplyClicked();
    }));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    // The copy is found by its number, 101 with the suffix 0, since its id is given during the
    // run. An empty id would break the conditions built from it, hence the ASSERT.
    const QString house = cell(QStringLiteral("IRMS_EXT_NUM = '1010'"), "IRMS_ID");
    ASSERT_FALSE(house.isEmpty());
    // A house extension points at itself and gets a new description.
    EXPECT_EQ(cell(QStringLiteral("IRMS_ID = ") + house, "IRMS_DEST_ID"), house);
    EXPECT_EQ(cell(QStringLiteral("IRMS_ID = ") + house, "IRMS_SHORTDESC"), QStringLiteral("Ext. 101"));
    // Any other row keeps destination and description (cut, quotes kept).
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '1020'"), "IRMS_DEST_ID"), QStringLiteral("102"));
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '1020'"), "IRMS_SHORTDESC"), QStringLiteral("O'Brien'"));
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '1020'"), "IRMS_DIAL_MSK"), QString());
}

TEST_P(IrmsRangeRun, ARefusedRowLeavesNothingOfItsRun)
{
    // Makes 101 a duplicate within interface 1 while 100 is free: the first insert succeeds and
    // has to be undone when the second is refused.
    exec(QStringLiteral("CREATE UNIQUE INDEX IRMS_EXT_ONCE ON IRMS (IRMS_ICFG_ID, IRMS_EXT_NUM)"));
    const QString before = count();
    // 101 and 102 exist: the second row of 100..102 is refused.
    EXPECT_FALSE(writer.WriteIrmsRange(IrmsRangeDialog::AddRange, dialog, [](IrmsRangeDialog &d) {
        d.setStart(QStringLiteral("100"));
        d.setEnd(QStringLiteral("102"));
        d.ApplyClicked();
    }));
    EXPECT_EQ(count(), before);
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM IRMS WHERE IRMS_EXT_NUM = '100'")), QStringLiteral("0"));
    EXPECT_FALSE(model.database().inTransaction());
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Nothing was written: ")));
    EXPECT_TRUE(prompt.shown[0].contains(QStringLiteral("On ExecuteSQL:\"INSERT INTO IRMS")));
    EXPECT_TRUE(prompt.shown[0].contains(QStringLiteral("'101'")));
    EXPECT_EQ(model.windowCaption(), model.caption());
}

TEST_P(IrmsRangeRun, ExportWritesTheSelectedRoomsAsExtensions)
{
    // Replaces the IRMS table opened in SetUp by the room list; the writer refers to the same
    // model and takes its source rows from there.
    ASSERT_TRUE(model.Connect(connection, QStringLiteral("Y6_QOR_YRMS_ID"), 1));
    ASSERT_GE(model.grid().rows(), 3);
    const int room = [&] {
        for (int r = 0; r < model.grid().rows(); ++r)
            if (model.grid().value(r, QStringLiteral("ROOM_NUM")).toString() == QStringLiteral("103"))
                return r;
        return -1;
    }();
    ASSERT_GE(room, 0);
    // No row is selected here: the current row alone counts as a selection of one, as the caption
    // in the callback shows.
    model.grid().setCurrentRow(room);
    ASSERT_TRUE(writer.WriteIrmsRange(IrmsRangeDialog::Import, dialog, [](IrmsRangeDialog &d) {
        EXPECT_EQ(d.caption(), QStringLiteral("IRMS import --> modify selection of 1 row"));
        EXPECT_EQ(d.exampleCaption(), QStringLiteral("ExtNum \"103\"-->\"103\""));
        d.setPrefix(QStringLiteral("2"));
        d.ApplyClicked();
    }));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '2103'"), "IRMS_DEST_ID"), QStringLiteral("103"));
    // An exported room gets destination type 0, against -1 for a house extension, and its
    // destination id is the room's 103 and not the id of the new row.
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '2103'"), "IRMS_DEST_TYPE"), QStringLiteral("0"));
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '2103'"), "IRMS_SHORTDESC"), QStringLiteral("Room 103"));
    EXPECT_EQ(cell(QStringLiteral("IRMS_EXT_NUM = '2103'"), "IRMS_EXT_TYPE"), QStringLiteral("R"));
}

// The TEST_P cases run through this line, once for each backend; the plain TESTs above touch no
// database.
INSTANTIATE_TEST_SUITE_P(Backends, IrmsRangeRun, BothBackends(), BackendNamer());

} // namespace
