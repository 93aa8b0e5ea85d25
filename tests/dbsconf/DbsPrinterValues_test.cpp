// The printer, workstation and key-option column values: the printers and
// trays in the data a workstation reported (pure text work), and over the
// demo hotel on both backends the workstations, printing actions, DLS
// attributes and the priorities of the key options that share a bit.
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DbsPrinterValues.h"

#include "core/SystemInfo.h"
#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

// Needs no fixture and no backend, since these functions work on the text they are given.
TEST(DbsPrinterData, PrintersLoseTheirNumberAndTraysAreFoundUnderTheirPrinter)
{
    struct
    {
        // A prefix is digits in parentheses at the very start, followed by a blank, and it is
        // removed once: "(1) First (2) second" keeps its "(2)". Letters, a missing blank or a
        // number further on leave the text unchanged.
        const char *text;
        const char *stripped;
    } const prefixes[] = {
        {"(12) Slip printer", "Slip printer"},    {"(1) First (2) second", "First (2) second"},
        {"(ab) Letters", "(ab) Letters"},         {"(12)NoBlank", "(12)NoBlank"},
        {"Office (3) Laser", "Office (3) Laser"}, {"", ""},
    };
    for (const auto &p : prefixes)
        EXPECT_EQ(DbsPrinterValues::StripNumberPrefix(QString::fromLatin1(p.text)), QString::fromLatin1(p.stripped))
            << p.text;

    // Lines end in CR LF, and a leading tab makes a line a tray of the printer line above it.
    // Laser has no number, to show that the number is optional for a printer.
    const QString data = QStringLiteral("(1) Slip printer\r\n\t(1) Upper\r\n\t(15) Automatically Select\r\n"
                                        "Laser\r\n\t(7) Manual feed");
    EXPECT_EQ(DbsPrinterValues::PrinterItems(data),
              (QStringList{QStringLiteral("Printer = \"Slip printer\""), QStringLiteral("Printer = \"Laser\"")}));
    // A tray's number is not thrown away but becomes the item's value, so "(15) Automatically
    // Select" is stored as 15. The result is an optional, and comparing it with a list also
    // demands that there is one.
    EXPECT_EQ(DbsPrinterValues::TrayItems(data, QStringLiteral("Slip printer")),
              (QStringList{QStringLiteral("Upper = 1"), QStringLiteral("Automatically Select = 15")}));
    EXPECT_EQ(DbsPrinterValues::TrayItems(data, QStringLiteral("Laser")),
              QStringList{QStringLiteral("Manual feed = 7")});
    // A tray name is no printer.
    EXPECT_FALSE(DbsPrinterValues::TrayItems(data, QStringLiteral("Upper")).has_value());
    // The printer has to be named as PrinterItems() offers it, without its number; the raw line
    // finds nothing.
    EXPECT_FALSE(DbsPrinterValues::TrayItems(data, QStringLiteral("(1) Slip printer")).has_value());
}

namespace {

// Adds the data of a reporting workstation to the picker fixture. It is stored in IPRN under
// interface 0, apart from the rows of interface 1 that the editor opens.
class DbsPrinterValuesTest : public DbsPickerFixture
{
protected:
    // The reported printers, as the interface server's view holds them.
    void printers()
    {
        SqlResult r;
        // Probes for the view and creates it only if the query fails. run() is called directly
        // because exec() would count the expected failure as a failed test.
        if (!model.database().run(QStringLiteral("SELECT * FROM Y6_QOR_PRINTER"), r))
            exec(QStringLiteral("CREATE VIEW Y6_QOR_PRINTER AS SELECT IPRN_PMS_WS PMS_WS_NAME, IPRN_DATA PRINTER_DATA "
                                "FROM IPRN WHERE IPRN_ICFG_ID=0"));
        SqlResult done;
        // The values are bound, so the quote in WS'1 and the line breaks and tab in the data
        // arrive unchanged.
        ASSERT_TRUE(
            model.database().run(QStringLiteral("INSERT INTO IPRN (IPRN_ID, IPRN_ICFG_ID, IPRN_PMS_WS, IPRN_DATA) "
                                                "VALUES (90, 0, :Station, :Data)"),
                                 {{QStringLiteral("Station"), Variant(QStringLiteral("WS'1"))},
                                  {QStringLiteral("Data"), Variant(QStringLiteral("(1) Slip\r\n\t(2) Lower"))}},
                                 done))
            << model.database().lastError().toStdString();
    }
};

} // namespace

TEST_P(DbsPrinterValuesTest, APrinterAndItsTraysAreOfferedForAWorkstationThatReportedThem)
{
    // Row 91 is the one being edited, row 90 from printers() the reported data. Both must exist
    // before the table is opened, which requires at least one row.
    exec(QStringLiteral("INSERT INTO IPRN (IPRN_ID, IPRN_ICFG_ID) VALUES (91, 1)"));
    printers();
    open(QStringLiteral("IPRN"));
    DbsColumnValues values(model);
    // Without a workstation: no button, no list, in both modes.
    setCell(QStringLiteral("IPRN_PMS_WS"), Variant());
    EXPECT_FALSE(values.setUp(QStringLiteral("IPRN_PRN_NAME")).button);
    EXPECT_FALSE(values.pick(QStringLiteral("IPRN_PRN_NAME")).has_value());
    // A workstation found by a bound name, quotes and all.
    setCell(QStringLiteral("IPRN_PMS_WS"), Variant(QStringLiteral("WS'1")));
    EXPECT_TRUE(values.setUp(QStringLiteral("IPRN_PRN_NAME")).button);
    EXPECT_EQ(items(QStringLiteral("IPRN_PRN_NAME")), QStringList{QStringLiteral("Printer = \"Slip\"")});
    // The lists depend on each other: the tray list needs the workstation and the printer from the
    // pending cells of the row. "(2) Lower" under Slip then gives the value 2.
    setCell(QStringLiteral("IPRN_PRN_NAME"), Variant(QStringLiteral("Slip")));
    EXPECT_EQ(items(QStringLiteral("IPRN_TRAY")), QStringList{QStringLiteral("Lower = 2")});
    // A printer that is not in the data: the button, but no list.
    setCell(QStringLiteral("IPRN_PRN_NAME"), Variant(QStringLiteral("Gone")));
    EXPECT_TRUE(values.setUp(QStringLiteral("IPRN_TRAY")).button);
    EXPECT_FALSE(values.pick(QStringLiteral("IPRN_TRAY")).has_value());
    EXPECT_EQ(items(QStringLiteral("IPRN_PMS_WS")), QStringList{QStringLiteral("PMS WSNum = \"WS'1\"")});
    // Removes the reported data only. Row 91 stays open in the grid, and the workstation list
    // falls back to one item that explains itself and stores an empty text.
    exec(QStringLiteral("DELETE FROM IPRN WHERE IPRN_ICFG_ID=0"));
    EXPECT_EQ(items(QStringLiteral("IPRN_PMS_WS")),
              QStringList{QStringLiteral("No PMS WSNum found (you need QorBusi>=Y6.7.3) = \"\"")});
    // Joined into one text, so the order of the items is checked too; it does not follow the bit
    // values.
    EXPECT_EQ(items(QStringLiteral("IPRN_FRM")).join(u'|'),
              QStringLiteral("CenterWidth = 32|CenterHeight = 64|NewPage = 16"));
    EXPECT_EQ(items(QStringLiteral("IPRN_SIZE")), QStringList{QStringLiteral("PageSize (only for slip printer) = 0")});
    // Renews the schemas before the printing actions are asked for, as the actions an interface
    // can print depend on them.
    exec(QStringLiteral("DELETE FROM ISCH"));
    model.CheckLinkSchemas(1, QStringLiteral("KOVA"));
    const QStringList actions = items(QStringLiteral("IPRN_ACT_TYPE"));
    EXPECT_EQ(actions.first(), QStringLiteral("Default for all = \"\""));
    // The first item is the default with its own wording, so the check of the common form starts
    // at the second.
    for (const QString &item : actions.mid(1))
        EXPECT_TRUE(item.startsWith(QStringLiteral("ActType = \""))) << item.toStdString();
}

TEST_P(DbsPrinterValuesTest, AWorkstationIsTheDefaultThisComputerOrOneOfThePms)
{
    exec(QStringLiteral("INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID) VALUES (5, 1)"));
    exec(QStringLiteral("CREATE TABLE WPCA (WPCA_NETBIOSNAME VARCHAR(40), WPCA_LONGDESC VARCHAR(80))"));
    exec(QStringLiteral("INSERT INTO WPCA VALUES ('FRONT1', 'Front desk')"));
    // A workstation without a description is offered by its name alone, without the parentheses.
    exec(QStringLiteral("INSERT INTO WPCA VALUES ('BACK', NULL)"));
    open(QStringLiteral("IDMP"));
    // The default and this computer come first, then the workstations of the PMS. BACK stands
    // before FRONT1 although it was inserted later, so the order is not that of insertion.
    EXPECT_EQ(
        items(QStringLiteral("IDMP_PMS_WS")),
        (QStringList{QStringLiteral("Default WSNum = \"\""),
                     QStringLiteral("Local WSNum = \"") + GetClientName(true) + u'"',
                     QStringLiteral("PMS WSNum = \"BACK\""), QStringLiteral("PMS WSNum (Front desk) = \"FRONT1\"")}));
    // No workstation: an empty list; an unknown one is the default.
    setCell(QStringLiteral("IDMP_PMS_WS"), Variant());
    // items() requires a list here as well: NULL gives one without entries, whereas an unknown
    // name below gives the default's description.
    EXPECT_TRUE(items(QStringLiteral("IDMP_LONGDESC")).isEmpty());
    setCell(QStringLiteral("IDMP_PMS_WS"), Variant(QStringLiteral("FRONT1")));
    EXPECT_EQ(items(QStringLiteral("IDMP_LONGDESC")), QStringList{QStringLiteral("Descr = \"Front desk\"")});
    // The quotes must reach the query as part of the name. Read as SQL, the condition would hold
    // for any row and could bring up a description from WPCA instead of the default.
    setCell(QStringLiteral("IDMP_PMS_WS"), Variant(QStringLiteral("X' OR '1'='1")));
    EXPECT_EQ(items(QStringLiteral("IDMP_LONGDESC")), QStringList{QStringLiteral("Descr = \"Default WSNum\"")});
}

TEST_P(DbsPrinterValuesTest, AKeyOptionsPriorityCountsTheOtherRowsOnItsBit)
{
    exec(QStringLiteral("CREATE TABLE Y6_QOR_XPDA (ATTRIBUTE_TYPE VARCHAR(10), QOR_CODE VARCHAR(20), "
                        "SHORT_DESC VARCHAR(20), LONG_DESC VARCHAR(80))"));
    exec(QStringLiteral("INSERT INTO Y6_QOR_XPDA VALUES ('DLS', 'MB', 'MINI', 'Minibar access')"));
    // A row of another attribute type, which the code list must leave out: its count further down
    // is 1, not 2.
    exec(QStringLiteral("INSERT INTO Y6_QOR_XPDA VALUES ('VIP', 'V1', 'VIP', 'Not a lock attribute')"));
    // The values are ID, interface, code, bit and bit value. Seen from row 11, rows 12 and 13
    // share bit 3 on the same interface; row 14 is on bit 4 and row 15 belongs to interface 2.
    for (const char *row : {"11, 1, 'MB', 3, '1'", "12, 1, 'X', 3, '1'", "13, 1, 'Y', 3, '0'", "14, 1, 'Z', 4, '1'",
                            "15, 2, 'W', 3, '1'"})
        exec(QStringLiteral("INSERT INTO IDLR (IDLR_ID, IDLR_ICFG_ID, IDLR_XPDA_QOR_CODE, IDLR_KEY_CODE_POS, "
                            "IDLR_KEY_CODE_VAL) VALUES (%1)")
                 .arg(QLatin1String(row)));
    open(QStringLiteral("IDLR"));
    int row = -1;
    // Finds row 11 by its ID, as the grid may list the rows in another order.
    for (int r = 0; r < model.grid().rows(); ++r)
        if (model.grid().value(r, QStringLiteral("IDLR_ID")).toString() == QStringLiteral("11"))
            row = r;
    ASSERT_GE(row, 0);
    model.grid().setCurrentRow(row);
    // Two other rows on the bit give the priorities 0 to 2, with 0 as the lowest. The position
    // counts from the other end of twenty places: bit 3 is at 21 - 3 = 18.
    EXPECT_EQ(items(QStringLiteral("IDLR_PRIORITY")).join(u'|'),
              QStringLiteral("Lowest(default) priority for KeyOptions (Pos.18) bit#3 = 0|"
                             "Priority for KeyOptions (Pos.18) bit#3 = 1|Priority for KeyOptions (Pos.18) bit#3 = 2"));
    // Three proposals: the long text found through the code MB, its short PMS code, and a text
    // made from the row's own bit and value. Inner quotes are not doubled.
    EXPECT_EQ(items(QStringLiteral("IDLR_LONGDESC")).join(u'|'),
              QStringLiteral("Descr = \"Minibar access\"|Descr = \"PMS Code=\"MINI\"\"|"
                             "Descr = \"KeyOptions -> POS=\"3\"/VAL=\"1\"\""));
    // Bits run from 1 to 20 while positions run down from 20 to 1, so the two ends of the list fix
    // the whole rule.
    const QStringList bits = items(QStringLiteral("IDLR_KEY_CODE_POS"));
    ASSERT_EQ(bits.size(), 20);
    EXPECT_EQ(bits.first(), QStringLiteral("KeyOptions (Pos.20) bit# = 1"));
    EXPECT_EQ(bits.last(), QStringLiteral("KeyOptions (Pos.1) bit# = 20"));
    DbsColumnValues values(model);
    const auto codes = values.pick(QStringLiteral("IDLR_XPDA_QOR_CODE"));
    ASSERT_TRUE(codes.has_value()) << values.lastError().toStdString();
    EXPECT_EQ(codes->picker, DbsColumnValues::Picker::DataList);
    EXPECT_EQ(codes->keyColumn, QStringLiteral("QOR_CODE"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM (") + codes->sql + QStringLiteral(") X")).toString(),
              QStringLiteral("1"));
    // A bit that is no number opens no priority list.
    setCell(QStringLiteral("IDLR_KEY_CODE_POS"), Variant());
    // The row still exists, only its pending bit is NULL, so the pick has nothing to count
    // against.
    EXPECT_FALSE(values.pick(QStringLiteral("IDLR_PRIORITY")).has_value());
}

INSTANTIATE_TEST_SUITE_P(Backends, DbsPrinterValuesTest, BothBackends(), BackendNamer());
