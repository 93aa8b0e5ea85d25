// The tariff and discount column values over the demo hotel on both
// backends: the units of each stage counted on from the stages before it
// (an opened stage without units takes one), later stages hidden in the
// reduced view until a row needs them, the internal split that always
// offers what is left of the hundred percent, and the discount windows as
// start and stop halves that join to the stored text.
#include "core/RaisedError.h"
#include "dbsconf/DbsColumnValues.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsPickerFixture.h"
#include "dbsconf/DbsTariffValues.h"
#include "dbsconf/DbsTestCell.h"

#include "support/Printers.h"

#include <QLocale>

using namespace qor;
using namespace qor::test;

namespace {

class DbsTariffValuesTest : public DbsPickerFixture
{
protected:
    // Reads the grid after a pick, since opening a list may itself write to cells. An empty cell
    // reads as an empty text.
    QString cell(const QString &column) { return model.grid().currentValue(column).toString(); }
    std::optional<DbsColumnValues::PickList> pick(const QString &column)
    {
        // A new object for each pick, so whatever carries over from one call to the next does so
        // through the model alone.
        DbsColumnValues values(model);
        return values.pick(column);
    }
};

// One opened list: the three unit cells before it, the entries expected, and what the opened cell
// holds afterwards.
struct StageCase
{
    const char *column;
    Variant units[3];    // ICTT_UNIT_0 to ICTT_UNIT_2 before the list opens
    const char *items;   // "|"-joined; "" for no list
    const char *written; // the opened stage's cell afterwards
};

} // namespace

// Opening a list is not a pure read. An opened stage that is empty or 0 is set to 1, while a count
// that is already there keeps its stored form.
TEST_P(DbsTariffValuesTest, AStageOffersItsUnitsCountedOnFromTheStagesBeforeIt)
{
    const Variant none;
    const auto n = [](qint64 v) { return Variant(v); };
    // Text cells carry the fractions and the very large numbers, which the integer helper cannot
    // express.
    const auto t = [](const char *text) { return Variant(QString::fromLatin1(text)); };
    // The ranges follow from the sum of the earlier stages: 10 and 5 units make 15, so stage 2
    // starts at unit 16, and 20 more units end at 16 + 20 - 1 = 35. The cell's own count is put in
    // its numeric place unless it is already offered: 7 goes between 5 and 10, and 80 after 50.
    // The entry for all remaining units, -1, stays last. Double blanks in the texts are part of
    // the expected wording.
    const StageCase cases[] = {
        {"ICTT_UNIT_0",
         {none, none, none},
         "First 1 Unit = 1|First  5 Units = 5|First 10 Units = 10|First 25 Units = 25|First 50 Units = 50|All Units = "
         "-1",
         "1"},
        {"ICTT_UNIT_0",
         {n(0), none, none},
         "First 1 Unit = 1|First  5 Units = 5|First 10 Units = 10|First 25 Units = 25|First 50 Units = 50|All Units = "
         "-1",
         "1"},
        {"ICTT_UNIT_0",
         {n(7), none, none},
         "First 1 Unit = 1|First  5 Units = 5|First 7 Units = 7|First 10 Units = 10|First 25 Units = 25|"
         "First 50 Units = 50|All Units = -1",
         "7"},
        {"ICTT_UNIT_0",
         {n(80), none, none},
         "First 1 Unit = 1|First  5 Units = 5|First 10 Units = 10|First 25 Units = 25|First 50 Units = 50|"
         "First 80 Units = 80|All Units = -1",
         "80"},
        {"ICTT_UNIT_2",
         {n(10), n(5), n(20)},
         "Next  1 Unit (16-16) = 1|Next 5 Units (16-20) = 5|Next 10 Units (16-25) = 10|Next 20 Units (16-35) = 20|"
         "Next 25 Units (16-40) = 25|Next 50 Units (16-65) = 50|From Unit 16 to last Unit = -1",
         "20"},
        {"ICTT_UNIT_2",
         {n(10), n(5), n(3)},
         "Next  1 Unit (16-16) = 1|Next 3 Units (16-18) = 3|Next 5 Units (16-20) = 5|Next 10 Units (16-25) = 10|"
         "Next 25 Units (16-40) = 25|Next 50 Units (16-65) = 50|From Unit 16 to last Unit = -1",
         "3"},
        {"ICTT_UNIT_2",
         {n(10), n(5), n(-1)},
         "Next  1 Unit (16-16) = 1|Next 5 Units (16-20) = 5|Next 10 Units (16-25) = 10|Next 25 Units (16-40) = 25|"
         "Next 50 Units (16-65) = 50|From Unit 16 to last Unit = -1",
         "-1"},
        // Counts are rounded halves to even: 11.5 and 3.5 units before it
        // are 12 and 4, a count of 7.5 is 8.
        {"ICTT_UNIT_2",
         {t("11.5"), t("3.5"), t("7.5")},
         "Next  1 Unit (17-17) = 1|Next 5 Units (17-21) = 5|Next 8 Units (17-24) = 8|Next 10 Units (17-26) = 10|"
         "Next 25 Units (17-41) = 25|Next 50 Units (17-66) = 50|From Unit 17 to last Unit = -1",
         "7.5"},
        {"ICTT_UNIT_0",
         {t("12.5"), none, none},
         "First 1 Unit = 1|First  5 Units = 5|First 10 Units = 10|First 12 Units = 12|First 25 Units = 25|"
         "First 50 Units = 50|All Units = -1",
         "12.5"},
        // A count no 32-bit number holds, its own or an earlier stage's, is
        // an overflow: no list, the cell as it was.
        {"ICTT_UNIT_0", {t("1e10"), none, none}, "", "1e10"},
        {"ICTT_UNIT_1", {t("-1e300"), t("5"), none}, "", "5"},
        // The stage before takes all remaining units, or none: no list.
        {"ICTT_UNIT_2", {n(10), n(-1), none}, "", ""},
        {"ICTT_UNIT_2", {n(10), none, none}, "", ""},
        {"ICTT_PRICE_2", {n(10), n(5), n(3)}, "", ""},
    };
    // The table is opened once for all rows, so changes made by one pick stay in the grid until
    // the next row overwrites them.
    open(QStringLiteral("ICTT"));
    for (const StageCase &c : cases) {
        SCOPED_TRACE(c.column + std::string(" ") + c.items);
        // All three cells are set each time, empty ones included, because the pick before may have
        // written to any of them.
        for (int k = 0; k < 3; ++k)
            setCell(QStringLiteral("ICTT_UNIT_") + QString::number(k), c.units[k]);
        const auto list = pick(QString::fromLatin1(c.column));
        // An empty expected text stands for no list at all, not for a list without entries.
        EXPECT_EQ(list.has_value(), *c.items != 0);
        if (list) {
            EXPECT_EQ(list->items.join(u'|'), QString::fromLatin1(c.items));
        }
        // The price row is left out: a price column has no unit list, and its cell holds a value
        // this table says nothing about.
        if (QLatin1String(c.column).startsWith(QLatin1String("ICTT_UNIT"))) {
            EXPECT_EQ(cell(QString::fromLatin1(c.column)), QString::fromLatin1(c.written));
        }
    }
    // An earlier stage without a number counts as one unit and gets it.
    setCell(QStringLiteral("ICTT_UNIT_0"), Variant(QStringLiteral("x")));
    setCell(QStringLiteral("ICTT_UNIT_2"), Variant());
    setCell(QStringLiteral("ICTT_UNIT_1"), Variant(qint64(4)));
    // The text "x" counts as 1 and stage 1 holds 4, which makes 5 units, so stage 2 starts at unit
    // 6.
    const auto list = pick(QStringLiteral("ICTT_UNIT_2"));
    ASSERT_TRUE(list.has_value());
    EXPECT_EQ(list->items.first(), QStringLiteral("Next  1 Unit (6-6) = 1"));
    // The pick on stage 2 also repaired stage 0, so a caller must expect changes in columns other
    // than the opened one.
    EXPECT_EQ(cell(QStringLiteral("ICTT_UNIT_0")), QStringLiteral("1"));
    EXPECT_EQ(cell(QStringLiteral("ICTT_UNIT_2")), QStringLiteral("1"));
    DbsColumnValues values(model);
    // Unit columns get a button for their list up to stage 9, price columns get none.
    EXPECT_TRUE(values.setUp(QStringLiteral("ICTT_UNIT_9")).button);
    EXPECT_FALSE(values.setUp(QStringLiteral("ICTT_PRICE_0")).button);
}

TEST_P(DbsTariffValuesTest, ALaterStageIsHiddenInTheReducedViewUntilARowNeedsIt)
{
    // In this row stage 1 takes all remaining units, so on its own it would need no stage 2.
    exec(QStringLiteral("UPDATE ICTT SET ICTT_UNIT_0 = 10, ICTT_UNIT_1 = -1, ICTT_UNIT_2 = NULL"));
    exec(QStringLiteral("INSERT INTO ICTT (ICTT_ID, ICTT_ICFG_ID, ICTT_UNIT_0, ICTT_UNIT_1, ICTT_UNIT_2) VALUES "
                        "(50, 1, 5, 3, NULL)"));
    // Opened after both statements, so that the grid holds the changed row and the new one.
    open(QStringLiteral("ICTT"));
    // The expectations below rest on just these two rows. A further row with units in a later
    // stage would show more columns.
    ASSERT_EQ(model.grid().rows(), 2);
    DbsColumnValues values(model);
    struct
    {
        const char *column;
        // What the reduced view should do. The full view hides none of these columns.
        bool hidden;
    } const cases[] = {
        {"ICTT_UNIT_0", false},
        {"ICTT_PRICE_0", false},
        {"ICTT_UNIT_1", false},
        {"ICTT_PRICE_1", false},
        // The second row takes units in stage 1: stage 2 is needed.
        {"ICTT_UNIT_2", false},
        {"ICTT_PRICE_2", false},
        // No row takes units in stage 2.
        {"ICTT_UNIT_3", true},
        {"ICTT_PRICE_3", true},
        {"ICTT_UNIT_9", true},
    };
    // One values object serves both views, so each setUp call has to go by the state of the model
    // at that moment and not by what it found earlier.
    for (bool reduced : {false, true}) {
        model.setShowMin(reduced);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.column + std::string(reduced ? " reduced" : ""));
            // A stage is needed when some row has a count other than -1 in the stage before it.
            // The 3 in the second row's stage 1 brings up unit and price of stage 2, although both
            // its cells there are empty.
            EXPECT_EQ(values.setUp(QString::fromLatin1(c.column)).hidden, reduced && c.hidden);
        }
    }
    exec(QStringLiteral("DELETE FROM ICTT"));
    // The rows were deleted behind the model's back, so the table is read again before the grid is
    // asked.
    model.OpenTableView(QStringLiteral("ICTT"), 1);
    // The two checks hold for an empty grid only. There no row asks for stage 1, while stage 0 has
    // no stage before it and stays visible.
    if (model.grid().rows() == 0) {
        EXPECT_TRUE(values.setUp(QStringLiteral("ICTT_UNIT_1")).hidden);
        EXPECT_FALSE(values.setUp(QStringLiteral("ICTT_UNIT_0")).hidden);
    }
    model.setShowMin(false);
}

TEST_P(DbsTariffValuesTest, WithoutAnInternalSplitItsColumnIsHiddenInEveryView)
{
    open(QStringLiteral("ICTT"));
    // A precondition of the test: the demo hotel must come without the split, or the column would
    // be expected to behave differently.
    ASSERT_FALSE(model.intSplit());
    DbsColumnValues values(model);
    // Unlike the later stages, this column does not depend on the view, so both settings must give
    // the same answer.
    for (bool reduced : {false, true}) {
        model.setShowMin(reduced);
        const auto setup = values.setUp(QStringLiteral("ICTT_INT_SPLT"));
        EXPECT_TRUE(setup.hidden);
        EXPECT_TRUE(setup.locked);
        EXPECT_FALSE(setup.button);
    }
    model.setShowMin(false);
    // Even when asked directly, the hidden column offers no list.
    EXPECT_FALSE(values.pick(QStringLiteral("ICTT_INT_SPLT")).has_value());
}

// SplitItems works on the codes and the stored text alone, so this needs neither a database nor
// the fixture.
TEST(DbsInternalSplit, OffersWhatIsLeftOfTheHundredPercent)
{
    // The codes of a call-posting interface, shortened.
    const QStringList codes = {QStringLiteral("DF"), QStringLiteral("S1"), QStringLiteral("S2"), QStringLiteral("S3"),
                               QStringLiteral("T1")};
    struct
    {
        const char *stored;
        const char *items; // after the inactive one, "|"-joined
        // The stored text without the parts that could not be used. It is the same as stored when
        // each part is good.
        const char *cleaned;
    } const cases[] = {
        {"",
         "Split 100% to internal Subtotal1(S1) = \"S1:100\"|Split 0% to internal Subtotal2(S2) = \"S2:0\"|"
         "Split 0% to internal Subtotal3(S3) = \"S3:0\"|Split 0% to internal Tax1(T1) = \"T1:0\"",
         ""},
        {"S1:60|S2:40",
         "Split 60% to internal Subtotal1(S1) = \"S1:60\"|Split 40% to internal Subtotal2(S2) = \"S2:40\"|"
         "Split 0% to internal Subtotal3(S3) = \"S3:0\"|Split 0% to internal Tax1(T1) = \"T1:0\"",
         "S1:60|S2:40"},
        // A code the interface does not have, or a share that is no
        // number, goes from the cell.
        {"S1:30|Q9:5",
         "Split 30% to internal Subtotal1(S1) = \"S1:30\"|Split 70% to internal Subtotal2(S2) = \"S2:70\"|"
         "Split 0% to internal Subtotal3(S3) = \"S3:0\"|Split 0% to internal Tax1(T1) = \"T1:0\"",
         "S1:30"},
        {"S1:x|T1:25",
         "Split 25% to internal Tax1(T1) = \"T1:25\"|Split 75% to internal Subtotal1(S1) = \"S1:75\"|"
         "Split 0% to internal Subtotal2(S2) = \"S2:0\"|Split 0% to internal Subtotal3(S3) = \"S3:0\"",
         "T1:25"},
        // A code is found as a whole: S11 is not S1.
        {"S11:50|DF:10",
         "Split 10% to internal DifferencesF(DF) = \"DF:10\"|Split 90% to internal Subtotal1(S1) = \"S1:90\"|"
         "Split 0% to internal Subtotal2(S2) = \"S2:0\"|Split 0% to internal Subtotal3(S3) = \"S3:0\"|"
         "Split 0% to internal Tax1(T1) = \"T1:0\"",
         "DF:10"},
        // The sum is a whole number: each share is added to it and the sum
        // rounded halves to even (12.5 gives 12, then 12 + 13.5 gives 26;
        // 1 + 2.5 gives 4).
        {"S1:12.5|S2:13.5",
         "Split 12.5% to internal Subtotal1(S1) = \"S1:12.5\"|Split 13.5% to internal Subtotal2(S2) = \"S2:13.5\"|"
         "Split 74% to internal Subtotal3(S3) = \"S3:74\"|Split 0% to internal Tax1(T1) = \"T1:0\"",
         "S1:12.5|S2:13.5"},
        {"S1:1|S2:2.5",
         "Split 1% to internal Subtotal1(S1) = \"S1:1\"|Split 2.5% to internal Subtotal2(S2) = \"S2:2.5\"|"
         "Split 96% to internal Subtotal3(S3) = \"S3:96\"|Split 0% to internal Tax1(T1) = \"T1:0\"",
         "S1:1|S2:2.5"},
    };
    // Stored shares come first, then the unused codes in the order of the code list. The first
    // unused code is offered the whole remainder and those after it 0: with T1:25 stored, S1 gets
    // 100 - 25 = 75. When the shares already make 100, as 60 and 40 do, each unused code gets 0.
    // DF is listed only when the cell already holds it.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        QString cleaned;
        const QStringList items = DbsTariffValues::SplitItems(codes, QString::fromLatin1(c.stored), cleaned);
        // Stops here on an empty list, since first() needs an entry.
        ASSERT_FALSE(items.isEmpty());
        // The entry that switches the split off is always the first one, whatever is stored, so
        // the rest is compared without it.
        EXPECT_EQ(items.first(), QStringLiteral("Internal split not active = \"\""));
        EXPECT_EQ(items.mid(1).join(u'|'), QString::fromLatin1(c.items));
        EXPECT_EQ(cleaned, QString::fromLatin1(c.cleaned));
    }
    // A sum that no 32-bit number holds is an overflow, which opens no list.
    for (const char *stored : {"S1:1e10", "S1:60|S2:-1e300"}) {
        QString cleaned;
        // The second text overflows only at its second share, after 60 was added without trouble,
        // so the check has to cover each step of the sum. SplitItems itself raises the error and
        // leaves it to the caller.
        EXPECT_THROW(DbsTariffValues::SplitItems(codes, QString::fromLatin1(stored), cleaned), RaisedError)
            << stored;
    }
}

// The stored number is the percentage still to be paid: 80 is a discount of 20%, 120 is 20%
// dearer, 0 is free and 200 is double the price.
TEST_P(DbsTariffValuesTest, ADiscountNamesItsTariffGroupAndItsPercent)
{
    exec(QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC) VALUES (5, 1, 1, 80)"));
    // The description is what the list shows for the group, so it is set to a known text.
    exec(QStringLiteral("UPDATE ICTT SET ICTT_LONGDESC = 'Local' WHERE ICTT_ID = 1"));
    open(QStringLiteral("ICTD"));
    auto groups = pick(QStringLiteral("ICTD_ICTT_ID"));
    ASSERT_TRUE(groups.has_value());
    // The first entry stands for no group and stores an empty text. Each group follows with its
    // description in quotes and its id as the value to store.
    EXPECT_EQ(groups->items, (QStringList{QStringLiteral("Inactive (no relation to ICTT) = \"\""),
                                          QStringLiteral("\"Local\" - ICTT_ID = 1")}));
    struct
    {
        Variant stored;
        const char *added; // "" for none
    } const cases[] = {
        {Variant(qint64(80)), "20% discount = 80"},
        {Variant(qint64(120)), "20% dearer = 120"},
        {Variant(qint64(67)), ""},
        {Variant(qint64(100)), ""},
        {Variant(qint64(0)), ""},
        {Variant(QStringLiteral("much")), ""},
        {Variant(), ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        // Each row replaces the cell before the pick, so an entry added for one value must not
        // show up for the next.
        setCell(QStringLiteral("ICTD_DISC"), c.stored);
        const auto list = pick(QStringLiteral("ICTD_DISC"));
        ASSERT_TRUE(list.has_value());
        // Eleven fixed entries, and a twelfth only for a stored number that is not among them.
        // Text and an empty cell add nothing and still get the fixed list.
        ASSERT_EQ(list->items.size(), *c.added ? 12 : 11);
        EXPECT_EQ(list->items.first(), QStringLiteral("100% discount = 0"));
        // The fixed entries end at index 10. The added one goes behind them instead of being
        // sorted in by value, as a unit count is.
        EXPECT_EQ(list->items[10], QStringLiteral("100% dearer = 200"));
        if (*c.added) {
            EXPECT_EQ(list->items.last(), QString::fromLatin1(c.added));
        }
    }
    // Without a tariff group there is nothing to relate a discount to.
    exec(QStringLiteral("DELETE FROM ICTT"));
    // The table is still open in the model, yet no list comes back, so the groups are read from
    // the database at each pick.
    EXPECT_FALSE(pick(QStringLiteral("ICTD_ICTT_ID")).has_value());
}

// A window is stored as "start->stop". The start entries end in "-" and the stop entries begin
// with ">", so the two halves put together give the stored text.
TEST_P(DbsTariffValuesTest, ADiscountWindowIsAStartAndAStopHalf)
{
    exec(QStringLiteral(
        "INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_TIME) VALUES (5, 1, 1, '0830->1700')"));
    open(QStringLiteral("ICTD"));
    // The day column is locked while the time column is not, although both offer a list.
    DbsColumnValues values(model);
    EXPECT_TRUE(values.setUp(QStringLiteral("ICTD_DAY")).locked);
    EXPECT_FALSE(values.setUp(QStringLiteral("ICTD_TIME")).locked);
    auto list = pick(QStringLiteral("ICTD_TIME"));
    ASSERT_TRUE(list.has_value());
    // Entry 0 is the inactive one, followed by the starts and then the stops. The checks by index
    // below rely on this order.
    ASSERT_EQ(list->items.size(), 17) << list->items.join(u'\n').toStdString();
    EXPECT_EQ(list->items[8], QStringLiteral(" StartTime: 08:30 = \"0830-\""));
    EXPECT_EQ(list->items[16], QStringLiteral(" StopTime: 17:00 = \">1700\""));
    // The stored window ticks its own halves; choosing others joins them.
    FakeCell cell(QStringLiteral("ICTD_TIME"), QStringLiteral("0830->1700"));
    // From here on, cell is the stand-alone cell declared above, which hides the fixture's method
    // of that name. The picker writes to it and not to the grid.
    DbsMultiPicker picker;
    picker.setItems(list->items);
    picker.open(cell);
    // "0830->1700" is taken apart into "0830-" and ">1700", which are entries 8 and 16.
    EXPECT_EQ(picker.tickedItems(), (QList<int>{8, 16}));
    // A window has one start and one stop, so ticking entry 2 takes the place of the old start,
    // and entry 11 does the same for the stop. The cell then joins "0600-" and ">1159".
    picker.toggle(2, true);
    picker.toggle(11, true);
    EXPECT_EQ(cell.value(), QStringLiteral("0600->1159"));
    // Without a start, the stop half stays alone in the cell and keeps its ">".
    picker.toggle(2, false);
    EXPECT_EQ(cell.value(), QStringLiteral(">1159"));
    // The inactive entry clears whatever halves are left.
    picker.toggle(0, true);
    EXPECT_EQ(cell.value(), QString());

    // Dates are stored as month and day, so "0106" is the sixth of January. A window may run over
    // the turn of the year, which is why a start of "1224" is on offer.
    setCell(QStringLiteral("ICTD_DATE"), Variant(QStringLiteral("0101->0106")));
    list = pick(QStringLiteral("ICTD_DATE"));
    ASSERT_TRUE(list.has_value());
    // The month and day names come from the default locale, so the expected texts are built with
    // the same calls and hold on a machine of any language.
    const QLocale locale;
    ASSERT_EQ(list->items.size(), 9) << list->items.join(u'\n').toStdString();
    EXPECT_EQ(list->items[1], QStringLiteral(" StartDate: 24.") + locale.monthName(12, QLocale::ShortFormat)
                                  + QStringLiteral(" = \"1224-\""));
    EXPECT_EQ(list->items[4], QStringLiteral(" StartDate: 01.") + locale.monthName(1, QLocale::ShortFormat)
                                  + QStringLiteral(" = \"0101-\""));
    EXPECT_EQ(list->items[8], QStringLiteral(" StopDate: 06.") + locale.monthName(1, QLocale::ShortFormat)
                                  + QStringLiteral(" = \">0106\""));
    // A stored date that is no day of the year opens nothing.
    setCell(QStringLiteral("ICTD_DATE"), Variant(QStringLiteral("1340->0106")));
    // The stop half is a good date, but a start in month 13 is enough to refuse the whole list.
    EXPECT_FALSE(pick(QStringLiteral("ICTD_DATE")).has_value());

    list = pick(QStringLiteral("ICTD_DAY"));
    ASSERT_TRUE(list.has_value());
    // One inactive entry, seven start days and seven stop days: 1 + 7 + 7 = 15. Qt counts the days
    // from 1 for Monday to 7 for Sunday.
    ASSERT_EQ(list->items.size(), 15);
    EXPECT_EQ(list->items[1],
              QStringLiteral(" StartDay: ") + locale.dayName(1, QLocale::ShortFormat) + QStringLiteral(" = \"1-\""));
    EXPECT_EQ(list->items[14],
              QStringLiteral(" StopDay: ") + locale.dayName(7, QLocale::ShortFormat) + QStringLiteral(" = \">7\""));
    FakeCell days(QStringLiteral("ICTD_DAY"), QString());
    // The same picker is used again, so the new entries and the new cell have to replace those of
    // the time window.
    picker.setItems(list->items);
    picker.open(days);
    picker.toggle(1, true);
    // Stop days begin at index 8, so entry 12 is day 12 - 7 = 5, and with the start "1-" the cell
    // reads "1->5".
    picker.toggle(12, true);
    EXPECT_EQ(days.value(), QStringLiteral("1->5"));
    // A second start day replaces the first one and leaves the stop alone. Days are not collected
    // into a list.
    picker.toggle(2, true);
    EXPECT_EQ(days.value(), QStringLiteral("2->5"));
}

// The tests on the fixture run once for each backend, while the split test above is a plain TEST
// and runs once.
INSTANTIATE_TEST_SUITE_P(Backends, DbsTariffValuesTest, BothBackends(), BackendNamer());
