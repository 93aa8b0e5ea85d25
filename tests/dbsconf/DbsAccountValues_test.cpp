// The account and department-code column values over the demo hotel on
// both backends: destination types and auto-balancing selectors by the
// row's destination, the FA accounts, the department codes as a data list
// that keeps an inactive current code visible, the PMS entries, the node's
// descriptions and the selector columns of the reduced view.
#include "dbsconf/DbsAccountValues.h"
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DbsValueItem.h"

#include "support/Printers.h"

using namespace qor;
using namespace qor::test;

namespace {

// Exercises the column values through a live model: a test prepares rows with SQL, expands the
// driver node and then the node under test, and asks a DbsColumnValues built on that model for
// pick lists or for a column's set-up. The order matters, because the model takes over the account
// type when IDRV is expanded and the lists depend on it. Cells are set before the pick, since the
// lists follow the row's values. Pick lists come in two forms: finished item texts, or SQL with
// bound parameters that a test must run to see the rows. The itemizer items need neither model nor
// database and are checked directly.
class DbsAccountValuesTest : public DbsPickerFixture
{
protected:
    // The driver row's settings, read when the driver row is shown, then
    // the view of a node.
    void openWithDriver(const QString &key, int acctType, const QString &select = QStringLiteral("PO"))
    {
        // Has to be written before IDRV is expanded below, or the model would still hold the
        // previous account type and the check after it would fail.
        exec(QStringLiteral("UPDATE IDRV SET IDRV_ACCT_TYPE = %1, IDRV_IDCO_SELECT = '%2' WHERE IDRV_ICFG_ID = 1")
                 .arg(acctType)
                 .arg(select));
        model.Expand(QStringLiteral("IDRV"));
        // A fatal assertion needs a function returning void and ends this helper alone; the
        // calling test goes on afterwards.
        ASSERT_EQ(model.acctType(), acctType);
        model.Expand(key);
        ASSERT_EQ(model.table(), key);
        // A node without rows is accepted and simply gets no current row; tests that need one
        // assert the row count themselves.
        if (model.grid().rows() > 0)
            model.grid().setCurrentRow(0);
    }
    // Gives the item texts of a pick. A refused pick is recorded as a failure with the values'
    // last error and becomes an empty list, so the caller can go on comparing.
    QStringList items(DbsColumnValues &values, const QString &column)
    {
        const auto list = values.pick(column);
        EXPECT_TRUE(list.has_value()) << column.toStdString() << ": " << values.lastError().toStdString();
        return list ? list->items : QStringList();
    }
};

// One row of expectations: a long list is pinned by its length and its two ends, and for a list of
// one item both ends are the same text.
struct PostTypeCase
{
    // A null value stands for a row without a destination and expects the same list as 0.
    Variant destination;
    int acctType;
    int count;
    const char *first;
    const char *last;
};

} // namespace

TEST_P(DbsAccountValuesTest, TheAccountsDestinationDecidesWhatTheSelectorAndTheAccountOffer)
{
    // Destinations 2 and 1 offer eleven items under account type 2, the empty choice and ten more
    // ending at 10. Under account type 1 just the empty choice remains. Destinations 3, 0 and null
    // give one item each, whatever the account type could balance.
    const PostTypeCase cases[] = {
        {Variant(qint64(2)), 2, 11, "No AutoBalace = \"\"", "AutoBalace IDCO Selector - A10 = \"10\""},
        {Variant(qint64(1)), 2, 11, "No AutoBalace = \"\"", "AutoBalace IDCO Selector - A10 = \"10\""},
        {Variant(qint64(2)), 1, 1, "No AutoBalace = \"\"", "No AutoBalace = \"\""},
        {Variant(qint64(3)), 2, 1, "A/R Posting = \"\"", "A/R Posting = \"\""},
        {Variant(qint64(0)), 2, 1, "Room Posting = \"\"", "Room Posting = \"\""},
        {Variant(), 2, 1, "Room Posting = \"\"", "Room Posting = \"\""},
    };
    for (const PostTypeCase &c : cases) {
        SCOPED_TRACE(c.destination.toString().toStdString() + " / " + std::to_string(c.acctType));
        // Opened again for each case, because the account type goes from 2 to 1 and back to 2 and
        // the model learns of it through the driver node.
        openWithDriver(QStringLiteral("IACC"), c.acctType);
        ASSERT_GT(model.grid().rows(), 0);
        DbsColumnValues values(model);
        setCell(QStringLiteral("IACC_DEST_TYPE"), c.destination);
        const QStringList list = items(values, QStringLiteral("IACC_IDCO_POST_TYPE"));
        ASSERT_EQ(list.size(), c.count) << list.join(u'\n').toStdString();
        EXPECT_EQ(list.first(), QString::fromLatin1(c.first));
        EXPECT_EQ(list.last(), QString::fromLatin1(c.last));
        // Room and A/R postings have no account to choose either.
        if (c.count == 1 && list.first() != QStringLiteral("No AutoBalace = \"\"")) {
            // For destinations 3, 0 and null the account column repeats the selector's single
            // item. Destination 2 under account type 1 also has one item, but there an FA account
            // can still be chosen, so the condition leaves that case out by its text.
            EXPECT_EQ(items(values, QStringLiteral("IACC_DEST_ID")), list);
        }
    }
    DbsColumnValues values(model);
    // The comparison covers the order too, which is not numeric: 0, 2, 1, 3.
    EXPECT_EQ(items(values, QStringLiteral("IACC_DEST_TYPE")),
              (QStringList{QStringLiteral("Room Posting = 0"), QStringLiteral("Post to FA Number = 2"),
                           QStringLiteral("Post to FA ID (don't use) = 1"), QStringLiteral("A/R Posting = 3")}));
    EXPECT_EQ(items(values, QStringLiteral("IACC_SAL_OUTL")).last(),
              QStringLiteral("Example for multiple SalesOutlet selection = \"1|2|3\""));
    // Columns with something to pick show a button; the two in the next loop are expected without
    // one.
    for (const char *column : {"IACC_DEST_TYPE", "IACC_IDCO_POST_TYPE", "IACC_DEST_ID", "IACC_SAL_OUTL"})
        EXPECT_TRUE(values.setUp(QString::fromLatin1(column)).button) << column;
    for (const char *column : {"IACC_PAY_METH", "IACC_LONGDESC"})
        EXPECT_FALSE(values.setUp(QString::fromLatin1(column)).button) << column;
}

TEST_P(DbsAccountValuesTest, AnFaAccountIsOfferedByItsRoomNumberOrItsIdentifier)
{
    // The expected accounts are read from the same database, sorted by room number, because the
    // offered list is compared with them position by position.
    const SqlResult accounts = [&] {
        SqlResult r;
        model.database().run(QStringLiteral("SELECT ROOMNUMBER, DEST_ID, LASTNAME FROM Y6_QOR_RESERVATIONSEARCH "
                                            "WHERE DEST_TYPE=1 ORDER BY ROOMNUMBER"),
                             r);
        return r;
    }();
    openWithDriver(QStringLiteral("IACC"), 2);
    DbsColumnValues values(model);
    // Both types list the same accounts with the same text; what differs is the value stored
    // behind the equals sign.
    for (qint64 type : {2, 1}) {
        SCOPED_TRACE(type);
        setCell(QStringLiteral("IACC_DEST_TYPE"), Variant(type));
        const QStringList list = items(values, QStringLiteral("IACC_DEST_ID"));
        // Equal lengths are required before the loop uses one index for both lists.
        ASSERT_EQ(list.size(), accounts.rows.size());
        for (qsizetype i = 0; i < list.size(); ++i) {
            const QList<Variant> &row = accounts.rows[i];
            // Type 2 stores the room number and type 1 the identifier. An account in room 9001
            // with identifier 55 and the name Bar would read "9001 - Bar = 9001" for type 2 and
            // "9001 - Bar = 55" for type 1.
            EXPECT_EQ(list[i], row[0].toString() + QStringLiteral(" - ") + row[2].toString() + QStringLiteral(" = ")
                                   + row[type == 2 ? 0 : 1].toString());
        }
    }
}

TEST_P(DbsAccountValuesTest, AnInactiveCurrentDepartmentCodeStaysOfferedAndIsReported)
{
    // The row starts with code 100, which is in the list, so the first pick has nothing to report.
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_LONGDESC) VALUES (7, 1, 100, 'x')"));
    // The manual flag changes the text of code 200 but does not remove it: it is expected as "200
    // - Minibar (manual!) = 200".
    exec(QStringLiteral("UPDATE ZDCO SET ZDCO_MANUALPOST = 1 WHERE ZDCO_ID = 200"));
    openWithDriver(QStringLiteral("IDCO"), 1);
    ASSERT_EQ(model.grid().rows(), 1);
    DbsColumnValues values(model);
    // Kept from before the first pick, to show that a valid current code leaves the caption alone.
    const QString caption = model.windowCaption();
    // A data list carries a statement and its parameters instead of items, so it is run here and
    // the display column is collected. The column name is looked up in upper case; if it were
    // absent, the index would be -1 and value() would give empty texts, which fail the comparison.
    const auto shown = [&](const DbsColumnValues::PickList &list) {
        SqlResult r;
        EXPECT_TRUE(model.database().run(list.sql, list.params, r)) << model.database().lastError().toStdString();
        QStringList out;
        const int at = r.columns.indexOf(list.displayColumn.toUpper());
        for (const QList<Variant> &row : r.rows)
            out.append(row.value(at).toString());
        return out;
    };
    auto list = values.pick(QStringLiteral("IDCO_ZDCO_ID"));
    ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::DataList);
    EXPECT_EQ(list->keyColumn, QStringLiteral("ZDCO_ID"));
    // Code 300 is missing here because it is inactive and not the row's current value.
    EXPECT_EQ(shown(*list),
              (QStringList{QStringLiteral("100 - Telephone = 100"), QStringLiteral("200 - Minibar (manual!) = 200")}));
    EXPECT_EQ(model.windowCaption(), caption);

    // The inactive code 300, and a code bound as a value, never pasted.
    for (const char *current : {"300", "300 OR 1=1"}) {
        SCOPED_TRACE(current);
        setCell(QStringLiteral("IDCO_ZDCO_ID"), Variant(QString::fromLatin1(current)));
        list = values.pick(QStringLiteral("IDCO_ZDCO_ID"));
        ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
        // Built on the model's plain caption, so in the second round the new message must replace
        // the one for 300 and not be added to it.
        EXPECT_EQ(model.windowCaption(), model.caption() + QStringLiteral(" --> Found invalid IDCO_ZDCO_ID=\"")
                                             + QLatin1String(current) + u'"');
        // The code may reach the statement through the bound parameters alone, which the lambda
        // above passes on when it runs the list.
        EXPECT_FALSE(list->sql.contains(QLatin1String(current)));
        const QStringList rows = shown(*list);
        // Bound as a value, 300 finds its inactive row and adds a third item. The other text
        // equals no code as a whole, so the two active codes remain; read as SQL, its condition
        // would hold for every row.
        if (QLatin1String(current) == QLatin1String("300"))
            EXPECT_EQ(rows, (QStringList{QStringLiteral("100 - Telephone = 100"),
                                         QStringLiteral("200 - Minibar (manual!) = 200"),
                                         QStringLiteral("300 - Restaurant (INACTIVE, DON'T USE!) = 300")}));
        else
            EXPECT_EQ(rows.size(), 2) << rows.join(u'\n').toStdString();
    }
}

TEST_P(DbsAccountValuesTest, PmsEntriesAreADataListOrOneItemThatSaysThereAreNone)
{
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID) VALUES (7, 1, 100)"));
    openWithDriver(QStringLiteral("IDCO"), 1);
    DbsColumnValues values(model);
    // The PMS has no such view: nothing opens.
    EXPECT_FALSE(values.pick(QStringLiteral("IDCO_PSAC_ID")).has_value());
    EXPECT_FALSE(values.lastError().isEmpty());
    // Created while the same values object is in use, so the next pick has to look again and not
    // remember the failure.
    exec(QStringLiteral("CREATE TABLE Y6_QOR_PSAC_ID (PSAC_ID INTEGER, PSAC_SHORTDESC VARCHAR(10), "
                        "PSAC_LONGDESC VARCHAR(40))"));
    auto list = values.pick(QStringLiteral("IDCO_PSAC_ID"));
    ASSERT_TRUE(list.has_value()) << values.lastError().toStdString();
    // An existing but empty table is no error: the pick succeeds with one explanatory item whose
    // value is -1.
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::Single);
    EXPECT_EQ(list->items, QStringList{QStringLiteral("No valid PSAC_ID found (must be add in PMS config) = -1")});
    exec(QStringLiteral("INSERT INTO Y6_QOR_PSAC_ID VALUES (4, 'SPA', 'Spa entry')"));
    list = values.pick(QStringLiteral("IDCO_PSAC_ID"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->picker, DbsColumnValues::Picker::DataList);
    EXPECT_EQ(list->keyColumn, QStringLiteral("PSAC_ID"));
    // Tests the display expression by itself. The part before the first " FROM " is kept, the
    // table's own columns are cut out of it, and the table is put back, so the query has one
    // column. For the row (4, 'SPA', 'Spa entry') it gives "SPA - Spa entry = 4".
    EXPECT_EQ(
        scalar(
            list->sql.section(QStringLiteral(" FROM "), 0, 0).replace(QStringLiteral("Y6_QOR_PSAC_ID.*, "), QString())
            + QStringLiteral(" FROM Y6_QOR_PSAC_ID"))
            .toString(),
        QStringLiteral("SPA - Spa entry = 4"));
}

namespace {

// Pairs a node with the selector it keeps. The empty string equals no column name, so for such a
// node all the selectors are expected to be hidden.
struct SelectorCase
{
    const char *key;
    const char *shown; // the one selector column left in the reduced view, "" for none
};

} // namespace

TEST_P(DbsAccountValuesTest, InTheReducedViewANodeShowsOnlyItsOwnSelector)
{
    const SelectorCase cases[] = {
        {"IDCO", ""},
        {"IDCO_P", "IDCO_POST_TYPE"},
        {"IDCO_P=C_O", "IDCO_SAL_OUTL"},
        {"IDCO_P=C_O=12", ""},
    };
    const QStringList selectors = {
        QStringLiteral("IDCO_POST_TYPE"), QStringLiteral("IDCO_ROUTE"),    QStringLiteral("IDCO_CALL_TYPE"),
        QStringLiteral("IDCO_VIP"),       QStringLiteral("IDCO_SAL_OUTL"), QStringLiteral("IDCO_SERV_TIME"),
        QStringLiteral("IDCO_DIAL_NUM"),  QStringLiteral("IDCO_EXT_TYPE"), QStringLiteral("IDCO_USER_ID"),
        QStringLiteral("IDCO_WS_NUM"),    QStringLiteral("IDCO_SUB_TTL"),
    };
    for (const SelectorCase &c : cases) {
        SCOPED_TRACE(c.key);
        openWithDriver(QString::fromLatin1(c.key), 1);
        DbsColumnValues values(model);
        // The full view comes first and hides none of the selectors; the reduced view of the same
        // node then hides those that are not its own.
        for (bool reduced : {false, true}) {
            model.setShowMin(reduced);
            for (const QString &column : selectors) {
                SCOPED_TRACE(column.toStdString() + (reduced ? " reduced" : ""));
                const auto setup = values.setUp(column);
                EXPECT_EQ(setup.hidden, reduced && column != QLatin1String(c.shown));
                // Three of the eleven selectors have a list behind them; the others are expected
                // without a button in both views.
                const bool listed = column == QStringLiteral("IDCO_POST_TYPE")
                                    || column == QStringLiteral("IDCO_EXT_TYPE")
                                    || column == QStringLiteral("IDCO_SUB_TTL");
                // Hiding a column takes its button away. On IDCO_P, IDCO_EXT_TYPE has a button in
                // the full view and none in the reduced one, while IDCO_POST_TYPE keeps its button
                // in both.
                EXPECT_EQ(setup.button, listed && !setup.hidden);
            }
        }
        model.setShowMin(false);
    }
    // The auto-balancing codes hide none.
    openWithDriver(QStringLiteral("IDCO_A"), 2);
    model.setShowMin(true);
    DbsColumnValues values(model);
    for (const QString &column : selectors)
        EXPECT_FALSE(values.setUp(column).hidden) << column.toStdString();
    EXPECT_FALSE(values.setUp(QStringLiteral("IDCO_LONGDESC")).button);
    model.setShowMin(false);
}

TEST_P(DbsAccountValuesTest, SelectorListsOfferPostTypesExtensionTypesAndTheAccountsSelectors)
{
    // IRMS_IO decides whether a row counts as input: B2 with 0 is listed below, R3 with 2 is not.
    // The H row with 0 must not produce a second H.
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO) VALUES "
                        "(20, 1, '201', 'B2', 0)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO) VALUES "
                        "(21, 1, '202', 'R3', 2)"));
    exec(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO) VALUES "
                        "(22, 1, '203', 'H', 0)"));
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE) VALUES (71, 1, 100, 'C')"));
    openWithDriver(QStringLiteral("IDCO"), 2);
    DbsColumnValues values(model);
    EXPECT_EQ(items(values, QStringLiteral("IDCO_POST_TYPE")).size(), 4);
    QStringList types = items(values, QStringLiteral("IDCO_EXT_TYPE"));
    // The first item stays in place, as its position is part of the expectation; the rest is
    // sorted because its order is not.
    std::sort(types.begin() + 1, types.end());
    // H first; the input rows' types other than H; never an empty item.
    EXPECT_EQ(types, (QStringList{QStringLiteral("ExtType = \"H\""), QStringLiteral("ExtType = \"B2\""),
                                  QStringLiteral("ExtType = \"R\"")}));

    // The account's selector 3 comes back as the post type "A3", with the account's description as
    // its text. The IDCO row inserted next, with post type A3, belongs to the auto-balancing node
    // opened after it.
    exec(QStringLiteral("UPDATE IACC SET IACC_IDCO_POST_TYPE = '3', IACC_LONGDESC = 'Bar account' WHERE IACC_ID = 1"));
    exec(QStringLiteral(
        "INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE) VALUES (990, 1, 100, 'A3')"));
    openWithDriver(QStringLiteral("IDCO_A"), 2);
    // The values object from before the second opening is used again, so it has to follow the
    // model to the new node.
    EXPECT_EQ(items(values, QStringLiteral("IDCO_POST_TYPE")), QStringList{QStringLiteral("Bar account = \"A3\"")});
}

TEST_P(DbsAccountValuesTest, TheNodesDescriptionsAreOfferedForItsRows)
{
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_POST_TYPE, IDCO_LONGDESC) VALUES "
                        "(7, 1, 100, 'C', 'x')"));
    openWithDriver(QStringLiteral("IDCO"), 1);
    model.NodeClick(QStringLiteral("IDCO"));
    ASSERT_GT(model.grid().rows(), 0);
    model.grid().setCurrentRow(0);
    DbsColumnValues values(model);
    const QStringList list = items(values, QStringLiteral("IDCO_LONGDESC"));
    ASSERT_GE(list.size(), 3) << list.join(u'\n').toStdString();
    EXPECT_EQ(list.last(), QStringLiteral("Descr = \"Free text\""));
    EXPECT_TRUE(list.contains(QStringLiteral("Descr = \"[Default - Telephone]\""))) << list.join(u'\n').toStdString();
    const auto width = [](const QString &text) { return int(text.size()) * 10; };
    // With ten units per character, the 21 characters of "[Default - Telephone]" need 210 + 320 =
    // 530, against 10 + 100 = 110 for the cell's own "x", so 530 is wanted.
    EXPECT_EQ(values.setUp(QStringLiteral("IDCO_LONGDESC"), width).wantedWidth,
              std::max(int(QStringLiteral("[Default - Telephone]").size()) * 10 + 320,
                       int(QStringLiteral("x").size()) * 10 + 100));
}

namespace {

// Codes are separated by blanks, and the flag is handed on as the second argument of
// ItemizerItems.
struct ItemizerCase
{
    const char *codes;
    bool split;
    const char *items; // joined by "|"
};

} // namespace

TEST(DbsItemizerItems, CodesAreOfferedByKindWithADefaultForEachLaterKind)
{
    // In the first case S1 brings a subtotal default before its own item and S2 adds just itself.
    // C0 yields the service charge default "C" and no item of its own. The split flag changes the
    // text when DF is the sole code.
    const ItemizerCase cases[] = {
        {"DF S1 S2 C0 T1", false,
         "Differences = \"DF\"|Subtotal default = \"S\"|Subtotal = \"S1\"|Subtotal = \"S2\"|"
         "ServiceCharge default = \"C\"|Tax default = \"T\"|Tax = \"T1\""},
        // The first kind has no default item; the differences never start one.
        {"S1 DF T2 D1 X1", false,
         "Subtotal = \"S1\"|Differences = \"DF\"|Tax default = \"T\"|Tax = \"T2\"|Discount default = \"D\"|"
         "Discount = \"D1\"|Tip default = \"X\"|Tip = \"X1\""},
        {"DF", true, "Differences (no split configured in ICTT) = \"DF\""},
        {"DF", false, "Differences = \"DF\""},
        {"", false, ""},
    };
    for (const ItemizerCase &c : cases) {
        SCOPED_TRACE(c.codes);
        // Skipping empty parts turns an empty string into an empty list; otherwise it would be a
        // list holding one empty code.
        const QStringList codes = QString::fromLatin1(c.codes).split(u' ', Qt::SkipEmptyParts);
        EXPECT_EQ(DbsAccountValues::ItemizerItems(codes, c.split).join(u'|'), QString::fromLatin1(c.items));
    }
}

TEST_P(DbsAccountValuesTest, AnInternalSplitOffersOnlyTheCodesTheTariffGroupsSplitTo)
{
    exec(QStringLiteral("INSERT INTO IDCO (IDCO_ID, IDCO_ICFG_ID, IDCO_ZDCO_ID) VALUES (7, 1, 100)"));
    openWithDriver(QStringLiteral("IDCO"), 1);
    DbsColumnValues values(model);
    // The expectation is computed from the codes the model reports, so it follows the demo data
    // and checks that the pick hands them on unchanged with the split flag off.
    const QStringList codes = model.itemizerCodes();
    // Without a split the interface's codes as they are.
    EXPECT_EQ(items(values, QStringLiteral("IDCO_SUB_TTL")), DbsAccountValues::ItemizerItems(codes, false));
}

// Multiplies the TEST_P cases by backend; the itemizer test is a plain TEST and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, DbsAccountValuesTest, BothBackends(), BackendNamer());
