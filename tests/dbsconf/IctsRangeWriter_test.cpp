// The call-accounting range dialog and writer: the prefix list, the range
// that keeps its order, the captions, the statements of a row, and runs on
// SQLite and PostgreSQL that add, modify and duplicate rows in one
// transaction (a refused row leaves nothing of its run).
#include "dbsconf/DialPrefixList.h"
#include "dbsconf/IctsRangeDialog.h"
#include "dbsconf/IctsRangeWriter.h"

#include "DbsEditorFixture.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

// The first twelve items have fixed places: unknown, the local calls 1 to 9, other national and
// other international. The countries follow from index 12, and the access code is put in front of
// the value, not the label, so "001" becomes "9001".
TEST(DialPrefixList, ItemsInOrderWithTheAccessCodeInFront)
{
    const QStringList items = DialPrefixItems(2, QString());
    // Stops the test before the fixed indexes and last() are used on a list that is too short.
    ASSERT_GT(items.size(), 100);
    EXPECT_EQ(items[0], QStringLiteral("Unknown area code = \"\""));
    EXPECT_EQ(items[1], QStringLiteral("Local calls = \"1\""));
    EXPECT_EQ(items[9], QStringLiteral("Local calls = \"9\""));
    EXPECT_EQ(items[10], QStringLiteral("Other nat. calls = \"0\""));
    EXPECT_EQ(items[11], QStringLiteral("Other int. calls = \"00\""));
    EXPECT_EQ(items[12], QStringLiteral("USA/Canada = \"001\""));
    EXPECT_EQ(items.last(), QStringLiteral("Kyrgystan = \"00996\""));
    EXPECT_TRUE(items.contains(QStringLiteral("Egypt = \"0020\"")));
    // The order is that of text, not of numbers: "0020" comes before "007". It starts at 13
    // because the pair 12 and 13 is the first one within the countries; the items before them are
    // not sorted, as "9" is followed by "0". The strict comparison also rules out equal
    // neighbours.
    for (qsizetype i = 13; i < items.size(); ++i)
        EXPECT_LT(DbsItemValue(items[i - 1]), DbsItemValue(items[i])) << items[i].toStdString();

    const QStringList withCode = DialPrefixItems(1, QStringLiteral("9"));
    EXPECT_EQ(withCode[0], QStringLiteral("Unknown area code = \"9\""));
    EXPECT_EQ(withCode[12], QStringLiteral("USA/Canada = \"9001\""));
    // For type 0 the list shrinks to a single item that holds nothing but the access code.
    EXPECT_EQ(DialPrefixItems(0, QStringLiteral("9")), QStringList{QStringLiteral("Don't use CAS = \"9\"")});

    // The value is taken the same way from dial items and tariff items: what stands behind the
    // separator, without quotes. The quotes around "Day rate" belong to the label and do not
    // disturb it.
    EXPECT_EQ(DbsItemValue(QStringLiteral("Egypt = \"0020\"")), QStringLiteral("0020"));
    EXPECT_EQ(DbsItemValue(QStringLiteral("\"Day rate\" - ICTT_ID = 7")), QStringLiteral("7"));
    EXPECT_EQ(DbsItemValue(QStringLiteral("Inactive = \"\"")), QString());
    EXPECT_EQ(DialItemName(QStringLiteral("Egypt = \"0020\"")), QStringLiteral("Egypt"));
}

// The record creation finds an item by its value and takes its description,
// so the descriptions are the list's own, numbers and spellings included,
// and every country is there once.
TEST(DialPrefixList, TheCountriesCarryTheListsOwnDescriptions)
{
    const QStringList items = DialPrefixItems(2, QString());
    // 210 items are the 12 fixed ones plus 198 countries, the number that must be left below once
    // duplicate values are removed. A country added to the list changes both figures.
    EXPECT_EQ(items.size(), 210);
    EXPECT_EQ(DialPrefixItems(2, QString()), items); // filling again gives the same items
    const struct {
        const char *item;
    } cases[] = {{"Morocco 212 = \"00212\""},
                 {"Ghana 233 = \"00233\""},
                 {"Botswana 267 = \"00267\""},
                 {"San Marino 378 = \"00378\""},
                 {"Mauritiania = \"00222\""},
                 {"Guinea Bissau = \"00245\""},
                 {"Diego Garcia = \"00246\""},
                 {"England/United Kingdom = \"0044\""},
                 {"Falkland Islands = \"00500\""},
                 {"Samoa (United States) = \"00684\""},
                 {"Samoa (Western) = \"00685\""},
                 {"Russian Federation = \"007\""},
                 {"Macau [China] = \"00853\""},
                 {"Turkey/North Cyprus = \"0090\""},
                 {"Germany = \"0049\""}};
    for (const auto &c : cases)
        EXPECT_EQ(items.count(QString::fromUtf8(c.item)), 1) << c.item;
    QStringList values;
    for (qsizetype i = 12; i < items.size(); ++i)
        values.append(DbsItemValue(items[i]));
    values.removeDuplicates();
    EXPECT_EQ(values.size(), 198);
}

// Both ends belong to the range, so 3 to 7 are 5 rows. The end wins over the start: a start beyond
// it is moved back, and an end set below the start takes the start down with it.
TEST(IctsRangeDialog, TheStartFollowsTheStopDownAndTheCaptionCounts)
{
    IctsRangeDialog d;
    EXPECT_EQ(d.caption(), QStringLiteral("ICTS CAS configuration --> modify selection"));
    EXPECT_EQ(d.casTypeItems, (QStringList{"1", "2", "3", "4"}));
    d.setDialItems(DialPrefixItems(2, QString()));
    int rows = 0;
    d.Init(rows, IctsRangeDialog::AddRange);
    struct Case
    {
        int stop, start; // set in this order
        int expectStart, expectCount;
    };
    // The cases share one dialog and build on each other. For {2, 5} the start is still 7 from the
    // case before, so the stop of 2 first pulls it to 2, and the start of 5 is then refused.
    const Case cases[] = {
        {7, 3, 3, 5},  // both as chosen
        {7, 8, 7, 1},  // a start after the stop moves back to it
        {2, 5, 2, 1},  // a stop before the start pulls the start down
        {12, 0, 0, 13},
    };
    for (const Case &c : cases) {
        d.setDialStop(c.stop);
        d.setDialStart(c.start);
        EXPECT_EQ(d.dialStart(), c.expectStart) << c.start << "-" << c.stop;
        EXPECT_EQ(d.dialStop(), c.stop);
        EXPECT_EQ(d.RowCount(), c.expectCount);
    }
    // The stop goes first, because the former start is 0 and a start of 3 needs a stop of at least
    // 3.
    d.setDialStop(7);
    d.setDialStart(3);
    rows = 0;
    // The row count is passed by reference. For a range the dialog overwrites it with its own
    // count, 7 - 3 + 1 = 5; for the other two modes the caller's number is used in the caption.
    d.Init(rows, IctsRangeDialog::AddRange);
    EXPECT_EQ(rows, 5);
    EXPECT_EQ(d.caption(), QStringLiteral("ICTS CAS configuration --> add range of 5 rows"));
    rows = 2;
    d.Init(rows, IctsRangeDialog::DuplicateSelection);
    EXPECT_EQ(d.caption(), QStringLiteral("ICTS CAS configuration --> duplicate selection of 2 rows"));
    rows = 1;
    d.Init(rows, IctsRangeDialog::ModifySelection);
    EXPECT_EQ(d.caption(), QStringLiteral("ICTS CAS configuration --> modify selection of 1 row"));
    // The prefixes 3 to 7 are still set, but in this mode the count is the number of selected rows
    // and not the 5 of the range.
    EXPECT_EQ(d.RowCount(), 1);

    // Applied, then closed: the close counts.
    d.prfx = QStringLiteral("9");
    d.ApplyClicked();
    EXPECT_TRUE(d.Apply());
    // Closing withdraws an earlier Apply and empties the fields, so a caller that asks Apply()
    // afterwards cannot write values left from before.
    d.CloseRequested();
    EXPECT_FALSE(d.Apply());
    EXPECT_TRUE(d.prfx.isEmpty());
}

// Insert and update treat empty fields differently. The insert leaves out the columns for tariff,
// time, grace and VIP, so the database's own default applies. The update has to name most of them,
// or the old value would stay in the row.
TEST(IctsRangeWriterStatements, EmptyNumbersAreLeftOutOrDefaulted)
{
    IctsRangeWriter::Values v;
    v.extType = QStringLiteral("R");
    v.prfx = QStringLiteral("0");
    v.casType = QStringLiteral("0");
    const DbsStatement insert = IctsRangeWriter::InsertStatement(12, 1, v, QStringLiteral("00049"),
                                                                 QStringLiteral("O'Land"), true);
    EXPECT_EQ(insert.sql, QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_EXT_TYPE, ICTS_CAS_TYPE, "
                                         "ICTS_CAS_TRUNK, ICTS_CAS_PRFX, ICTS_CAS_DIAL, ICTS_LONGDESC) VALUES (:Id, "
                                         ":IcfgId, :ExtType, :CasType, :Trunk, :Prfx, :Dial, :LongDesc)"));
    // The SQL itself carries placeholders; shown() fills in the values for reading, with the quote
    // in O'Land doubled, the empty trunk as NULL and the type as a bare number.
    EXPECT_EQ(insert.shown(), QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_EXT_TYPE, ICTS_CAS_TYPE, "
                                             "ICTS_CAS_TRUNK, ICTS_CAS_PRFX, ICTS_CAS_DIAL, ICTS_LONGDESC) VALUES (12, "
                                             "1, 'R', 0, NULL, '0', '00049', 'O''Land')"));
    v.time = QStringLiteral("30");
    v.grace = QStringLiteral("5");
    v.icttId = QStringLiteral("3");
    v.vip = QStringLiteral("0");
    // A VIP code of "0" is a value, not an empty field, so its column is included. The last
    // argument must be true as well: with false the column is missing in spite of the code.
    const DbsStatement full = IctsRangeWriter::InsertStatement(12, 1, v, QStringLiteral("0"), QString(), true);
    EXPECT_TRUE(full.sql.contains(QStringLiteral("ICTS_ICTT_ID, ICTS_EXT_TYPE")));
    EXPECT_TRUE(full.sql.contains(QStringLiteral("ICTS_CAS_TIME, ICTS_CAS_GRACE, ICTS_LONGDESC, ICTS_VIP)")));
    EXPECT_FALSE(IctsRangeWriter::InsertStatement(12, 1, v, {}, {}, false).sql.contains(QStringLiteral("ICTS_VIP")));

    // With no values at all, the type becomes 0 and the time 60, and the others named become NULL.
    // ICTS_VIP is not mentioned even though the flag is true, so an empty code leaves the stored
    // one in place.
    IctsRangeWriter::Values empty;
    const DbsStatement update = IctsRangeWriter::UpdateStatement(Variant(qint64(4)), empty, QStringLiteral("9"), true);
    EXPECT_EQ(update.shown(), QStringLiteral("UPDATE ICTS SET ICTS_EXT_TYPE = NULL, ICTS_CAS_TRUNK = NULL, "
                                             "ICTS_CAS_PRFX = NULL, ICTS_CAS_DIAL = '9', ICTS_CAS_TYPE = 0, "
                                             "ICTS_ICTT_ID = NULL, ICTS_CAS_TIME = 60, ICTS_CAS_GRACE = NULL "
                                             "WHERE ICTS_ID = 4"));
}

// Opens the ICTS table in the editor with two known rows and gives the tests a writer bound to
// that model. Row 5 has a dial number made of the access code 0 and a listed prefix; row 6 has one
// that does not begin with its access code and matches no item.
class IctsRangeRun : public DbsEditorFixture
{
protected:
    void SetUp() override
    {
        DbsEditorFixture::SetUp();
        // A skip or fatal failure in the base SetUp() only leaves that function. Without this
        // check the statements below would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("DELETE FROM ICTS"));
        exec(QStringLiteral("UPDATE ICTT SET ICTT_LONGDESC = 'Day' WHERE ICTT_ID = 1"));
        exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_LONGDESC) VALUES (2, 1, 'Night')"));
        // The dial number is the access code 0 followed by 0049, the list's value for Germany. Row
        // 6 below has neither time, grace nor VIP, so these fields start out empty there.
        exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_EXT_TYPE, ICTS_CAS_TYPE, "
                            "ICTS_CAS_PRFX, ICTS_CAS_DIAL, ICTS_CAS_TIME, ICTS_CAS_GRACE, ICTS_LONGDESC, ICTS_VIP) "
                            "VALUES (5, 1, 2, 'R', 2, '0', '00049', 30, 4, 'Germany', 3)"));
        exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_ICTT_ID, ICTS_EXT_TYPE, ICTS_CAS_TYPE, "
                            "ICTS_CAS_PRFX, ICTS_CAS_DIAL, ICTS_LONGDESC) "
                            "VALUES (6, 1, 1, 'R', 2, '0', '12034', 'Local')"));
        // An ASSERT inside the helper returns from the helper only; the wrapper ends SetUp() too.
        // The rows above must exist by now, because the grid is filled here.
        ASSERT_NO_FATAL_FAILURE(openWithDriver(QStringLiteral("ICTS"), 2, true));
        ASSERT_EQ(model.grid().rows(), 2);
        // Row 5 is the current one at the start, and tests without a selection of their own work
        // on it.
        model.grid().setCurrentRow(rowOf(QStringLiteral("ICTS_ID"), 5));
    }
    // Reads the column from the database and not from the grid, so the checks see what was really
    // stored. A NULL comes back as an empty string here, whereas texts() shows it as "<null>".
    QString cell(qint64 id, const char *column)
    {
        return text(QStringLiteral("SELECT ") + QLatin1String(column) + QStringLiteral(" FROM ICTS WHERE ICTS_ID = ")
                    + QString::number(id));
    }
    IctsRangeWriter writer{model};
    IctsRangeDialog dialog;
};

// The callback takes the place of the user: it gets the dialog already filled and ends it with
// ApplyClicked(). Row 5 holds Germany, 0049, so the range opens at the item after it, 00500.
TEST_P(IctsRangeRun, AddRangeOpensAtTheNextPrefixAndInsertsIt)
{
    bool shown = false;
    ASSERT_TRUE(writer.WriteIctsRange(IctsRangeDialog::AddRange, dialog, [&](IctsRangeDialog &d) {
        shown = true;
        // Filled from the current row.
        EXPECT_EQ(d.RowCount(), 1);
        EXPECT_EQ(d.dialItems().value(d.dialStart()), QStringLiteral("Falkland Islands = \"00500\""));
        EXPECT_EQ(d.dialStop(), d.dialStart());
        EXPECT_TRUE(d.dialEnabled);
        EXPECT_EQ(d.caption(), QStringLiteral("ICTS CAS configuration --> add range of 1 row"));
        EXPECT_EQ(d.prfx, QStringLiteral("0"));
        EXPECT_EQ(d.casType, QStringLiteral("2"));
        EXPECT_EQ(d.time, QStringLiteral("30"));
        EXPECT_TRUE(d.vipEnabled);
        EXPECT_EQ(d.vip, QStringLiteral("3"));
        EXPECT_EQ(d.typeItems.mid(0, 3), (QStringList{"", "H", "R"}));
        EXPECT_EQ(d.type, QStringLiteral("R"));
        EXPECT_EQ(d.icttItems,
                  (QStringList{"Inactive = \"\"", "\"Day\" - ICTT_ID = 1", "\"Night\" - ICTT_ID = 2"}));
        EXPECT_EQ(d.ictt, QStringLiteral("\"Night\" - ICTT_ID = 2"));
        d.ApplyClicked();
    }));
    // The expectations about the dialog are inside the callback, so without this check they would
    // pass unnoticed if it were never called.
    ASSERT_TRUE(shown);
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    // The new dial number is the access code 0 followed by the prefix 00500, hence three zeros.
    // The ID is not known beforehand, so the row is looked up by this number.
    const QString id = text(QStringLiteral("SELECT ICTS_ID FROM ICTS WHERE ICTS_CAS_DIAL = '000500'"));
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(cell(id.toLongLong(), "ICTS_LONGDESC"), QStringLiteral("Falkland Islands"));
    EXPECT_EQ(cell(id.toLongLong(), "ICTS_ICTT_ID"), QStringLiteral("2"));
    EXPECT_EQ(cell(id.toLongLong(), "ICTS_CAS_GRACE"), QStringLiteral("4"));
    EXPECT_EQ(cell(id.toLongLong(), "ICTS_VIP"), QStringLiteral("3"));
    EXPECT_EQ(cell(id.toLongLong(), "ICTS_ICFG_ID"), QStringLiteral("1"));
    // The grid shows the row written.
    EXPECT_EQ(model.grid().currentValue(QStringLiteral("ICTS_ID")).toString(), id);
}

TEST_P(IctsRangeRun, AddRangeOfSeveralPrefixesAndAClosedDialogWritesNothing)
{
    model.grid().setCurrentRow(rowOf(QStringLiteral("ICTS_ID"), 6));
    // A closed dialog is not an error: the call returns true and the row count stays at 2.
    ASSERT_TRUE(writer.WriteIctsRange(IctsRangeDialog::AddRange, dialog, [&](IctsRangeDialog &d) {
        // No prefix of the list matches: the whole list is offered.
        EXPECT_EQ(d.dialStart(), 0);
        EXPECT_EQ(d.dialStop(), d.dialItems().size() - 1);
        d.CloseRequested();
    }));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS")), QStringLiteral("2"));

    ASSERT_TRUE(writer.WriteIctsRange(IctsRangeDialog::AddRange, dialog, [&](IctsRangeDialog &d) {
        // The range is the whole list at this point, so the start may be set before the stop; 1 is
        // below the old stop and below the new one.
        d.setDialStart(1);
        d.setDialStop(3);
        d.prfx = QStringLiteral("9");
        d.time.clear();
        d.ictt = d.icttItems.first();
        d.ApplyClicked();
    }));
    // New rows get IDs above the highest one present, which is 6, so the condition finds exactly
    // those of this run. The access code 9 goes in front of the prefixes 1, 2 and 3.
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_CAS_DIAL FROM ICTS WHERE ICTS_ID > 6 ORDER BY ICTS_ID")),
              (QStringList{"91", "92", "93"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_LONGDESC FROM ICTS WHERE ICTS_ID > 6 ORDER BY ICTS_ID")),
              (QStringList{"Local calls", "Local calls", "Local calls"}));
    // Left out of the insert: no tariff, no unit time.
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_ICTT_ID FROM ICTS WHERE ICTS_ID > 6")),
              (QStringList{"<null>", "<null>", "<null>"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_CAS_TIME FROM ICTS WHERE ICTS_ID > 6")),
              (QStringList{"<null>", "<null>", "<null>"}));
}

// The new access code takes the place of the old one where the dial number begins with it: 0 +
// 0049 becomes 90049. For 12034, which does not begin with 0, the 9 is put in front and gives
// 912034.
TEST_P(IctsRangeRun, ModifyReprefixesTheSelectedRowsAndDefaultsEmptyNumbers)
{
    model.selectRow(rowOf(QStringLiteral("ICTS_ID"), 5));
    model.selectRow(rowOf(QStringLiteral("ICTS_ID"), 6));
    ASSERT_TRUE(writer.WriteIctsRange(IctsRangeDialog::ModifySelection, dialog, [&](IctsRangeDialog &d) {
        EXPECT_FALSE(d.dialEnabled);
        EXPECT_EQ(d.caption(), QStringLiteral("ICTS CAS configuration --> modify selection of 2 rows"));
        d.prfx = QStringLiteral("9");
        d.time.clear();
        d.grace.clear();
        d.vip.clear();
        d.ictt = d.icttItems.first();
        d.ApplyClicked();
    }));
    EXPECT_TRUE(prompt.shown.isEmpty()) << prompt.shown.join('\n').toStdString();
    EXPECT_EQ(cell(5, "ICTS_CAS_DIAL"), QStringLiteral("90049"));
    // Only an access code in front is replaced.
    EXPECT_EQ(cell(6, "ICTS_CAS_DIAL"), QStringLiteral("912034"));
    for (qint64 id : {5, 6}) {
        EXPECT_EQ(cell(id, "ICTS_CAS_PRFX"), QStringLiteral("9"));
        // The emptied time becomes the default of 60 on an update, while an added row in the test
        // above leaves it NULL.
        EXPECT_EQ(cell(id, "ICTS_CAS_TIME"), QStringLiteral("60"));
        EXPECT_EQ(cell(id, "ICTS_CAS_GRACE"), QString());
        EXPECT_EQ(cell(id, "ICTS_ICTT_ID"), QString());
        EXPECT_EQ(cell(id, "ICTS_CAS_TYPE"), QStringLiteral("2"));
    }
    // An empty VIP code leaves the VIP filter alone; descriptions stay.
    EXPECT_EQ(cell(5, "ICTS_VIP"), QStringLiteral("3"));
    EXPECT_EQ(cell(5, "ICTS_LONGDESC"), QStringLiteral("Germany"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS")), QStringLiteral("2"));
}

TEST_P(IctsRangeRun, DuplicateInOneTransactionAndARefusedRowLeavesNothing)
{
    // No selection: the current row is taken.
    ASSERT_TRUE(writer.WriteIctsRange(IctsRangeDialog::DuplicateSelection, dialog,
                                      [&](IctsRangeDialog &d) { d.ApplyClicked(); }));
    // The dialog is applied unchanged, so the copy has the same dial number as row 5 and gets the
    // highest ID.
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_CAS_DIAL FROM ICTS ORDER BY ICTS_ID")),
              (QStringList{"00049", "12034", "00049"}));
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_LONGDESC FROM ICTS ORDER BY ICTS_ID")).last(), QStringLiteral("Germany"));

    // A unique dialled number per interface: the second duplicate is refused.
    exec(QStringLiteral("DELETE FROM ICTS WHERE ICTS_ID > 6"));
    // The copy had to be deleted first, since a unique index cannot be created while two rows
    // share interface and dial number.
    exec(QStringLiteral("CREATE UNIQUE INDEX ICTS_DIAL_ONCE ON ICTS (ICTS_ICFG_ID, ICTS_CAS_DIAL)"));
    // Occupies the number the second copy will get: the code 7 and 12034 give 712034. The first
    // copy becomes 70049, which is free, so the failure comes after a successful insert.
    exec(QStringLiteral("INSERT INTO ICTS (ICTS_ID, ICTS_ICFG_ID, ICTS_CAS_DIAL) VALUES (8, 1, '712034')"));
    // Row 8 and the deletion went past the grid, so it is read again before rows are looked up and
    // selected in it.
    model.RefreshKeepRow();
    model.clearSelection();
    model.selectRow(rowOf(QStringLiteral("ICTS_ID"), 5));
    model.selectRow(rowOf(QStringLiteral("ICTS_ID"), 6));
    EXPECT_FALSE(writer.WriteIctsRange(IctsRangeDialog::DuplicateSelection, dialog, [&](IctsRangeDialog &d) {
        d.prfx = QStringLiteral("7");
        d.ApplyClicked();
    }));
    // The first duplicate (70049) was written and is gone with the run.
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS")), QStringLiteral("3"));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) FROM ICTS WHERE ICTS_CAS_DIAL = '70049'")), QStringLiteral("0"));
    EXPECT_FALSE(model.database().inTransaction());
    // The user sees one message for the run, naming the refused number, and lastReport() keeps the
    // same text.
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_TRUE(prompt.shown[0].startsWith(QStringLiteral("Nothing was written: "))) << prompt.shown[0].toStdString();
    EXPECT_TRUE(prompt.shown[0].contains(QStringLiteral("'712034'"))) << prompt.shown[0].toStdString();
    EXPECT_EQ(writer.lastReport(), prompt.shown[0]);
}

// Values reach the statement through placeholders, so a quote or semicolon in the trunk is plain
// data and comes back unchanged.
TEST_P(IctsRangeRun, QuotesInTextsAreStoredAsTyped)
{
    ASSERT_TRUE(writer.WriteIctsRange(IctsRangeDialog::DuplicateSelection, dialog, [&](IctsRangeDialog &d) {
        d.trunk = QStringLiteral("T'1; DROP TABLE ICTS");
        d.ApplyClicked();
    }));
    EXPECT_EQ(texts(QStringLiteral("SELECT ICTS_CAS_TRUNK FROM ICTS ORDER BY ICTS_ID")).last(),
              QStringLiteral("T'1; DROP TABLE ICTS"));
}

// Runs the TEST_P cases above once for each of the two databases; the plain TEST cases need none
// and run once.
INSTANTIATE_TEST_SUITE_P(Backends, IctsRangeRun, BothBackends(), BackendNamer());

} // namespace
