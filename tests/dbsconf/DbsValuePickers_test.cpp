// The value pickers of the database editor over a cell of their own: the
// item format, what the single-choice and the check-box list write for each
// column rule, the program's pre-selection that writes nothing, closing that
// always hands the cell to the column rules, the split slider and the data
// list with the generated description of a department code.
#include "core/RegionalSettings.h"
#include "dbsconf/DbsDataListPicker.h"
#include "dbsconf/DbsMultiPicker.h"
#include "dbsconf/DbsPickCell.h"
#include "dbsconf/DbsSinglePicker.h"
#include "dbsconf/DbsSplitSlider.h"
#include "dbsconf/DbsValueItem.h"

#include "dbsconf/DbsTestCell.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;
using qor::test::FakeCell;

namespace {

// Builds number items for the bit lists. QString::arg fills both %1 markers at once, so 4 gives
// "Bit 4 = 4" and the label repeats the value.
QStringList numbers(std::initializer_list<int> values)
{
    QStringList out;
    for (int v : values)
        out.append(QStringLiteral("Bit %1 = %1").arg(v));
    return out;
}

// Builds text items with the value in quotes, so "A" gives Item A = "A". An empty string gives an
// item whose quotes hold nothing, which the pickers treat as the empty choice.
QStringList texts(std::initializer_list<const char *> values)
{
    QStringList out;
    for (const char *v : values)
        out.append(QStringLiteral("Item %1 = \"%1\"").arg(QString::fromUtf8(v)));
    return out;
}

} // namespace

// Pins the item format the pickers read. "a = b = c" yields "b = c" from value(), which cuts at
// the first separator, while lastPart() cuts at the last one.
TEST(DbsValueItem, ValueIsBehindTheFirstSeparatorAndQuotesAreOneEachSide)
{
    EXPECT_EQ(DbsValueItem::value(QStringLiteral("a = b = c")), QStringLiteral("b = c"));
    EXPECT_EQ(DbsValueItem::value(QStringLiteral("no separator")), QString());
    EXPECT_EQ(DbsValueItem::lastPart(QStringLiteral("a = b = \"C:30\"")), QStringLiteral("\"C:30\""));
    // At most one quote goes from each end: two quotes on both sides leave one on both sides. The
    // next check shows that the ends are handled on their own, as a lone leading quote is dropped
    // too.
    EXPECT_EQ(DbsValueItem::unquoted(QStringLiteral("\"\"x\"\"")), QStringLiteral("\"x\""));
    EXPECT_EQ(DbsValueItem::unquoted(QStringLiteral("\"x")), QStringLiteral("x"));
    EXPECT_TRUE(DbsValueItem::isEmptyChoice(QStringLiteral("Nothing = \"\"")));
    EXPECT_FALSE(DbsValueItem::isEmptyChoice(QStringLiteral("Nothing = \"x\"")));
    // Reading and writing back gives the plain form of a number, so "05" becomes "5". The optional
    // may be dereferenced here because "05" does parse; a text that is no number would give an
    // empty one.
    EXPECT_EQ(DbsValueItem::numberText(*DbsValueItem::number(QStringLiteral("05"))), QStringLiteral("5"));
    EXPECT_EQ(DbsValueItem::numberText(2.5), QStringLiteral("2.5"));
    // Quotes make a value a text even when digits stand between them, and this is how a list tells
    // its numbers from its texts.
    EXPECT_FALSE(DbsValueItem::isNumber(QStringLiteral("\"5\"")));
    EXPECT_FALSE(DbsValueItem::isNumber(QString()));
}

// Numbers are read and written by the regional settings, as the grid shows
// them: with a comma as decimal separator "2,5" is two and a half.
TEST(DbsValueItem, NumbersFollowTheRegionalDecimalSeparator)
{
    // Sets the separator for this test and puts the former one back when the scope ends. The
    // member "before" is initialised ahead of the constructor body, so it holds the old separator
    // and not the comma; setting the comma earlier would make the destructor restore the wrong
    // one.
    struct CommaSeparator
    {
        const QString before = GetNumSeparator();
        CommaSeparator() { SetNumSeparator(QStringLiteral(",")); }
        ~CommaSeparator() { SetNumSeparator(before); }
    } comma;
    // The whole numbers show that a half goes to the even neighbour: 2,5 gives 2, 3,5 gives 4 and
    // 60,5 gives 60. Spaces around the number are accepted. 1e300 is a valid double but beyond a
    // qint64, so it has a number and no whole number.
    const struct
    {
        const char *text;
        std::optional<double> number;
        std::optional<qint64> whole;
    } cases[] = {
        {"2,5", 2.5, 2},
        {"3,5", 3.5, 4},
        {" 60,5 ", 60.5, 60},
        {"7", 7.0, 7},
        {"x", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"1e300", 1e300, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The doubles may be compared exactly, because the fractions used here (halves and 0.125)
        // have an exact binary form. A case such as 0,1 would depend on how the parser rounds.
        EXPECT_EQ(DbsValueItem::number(QString::fromLatin1(c.text)), c.number);
        EXPECT_EQ(DbsValueItem::wholeNumber(QString::fromLatin1(c.text)), c.whole);
    }
    EXPECT_EQ(DbsValueItem::numberText(2.5), QStringLiteral("2,5"));
    // What numberText() writes must be readable by number() under the same separator, otherwise a
    // value would change on its way through the cell.
    EXPECT_EQ(DbsValueItem::number(DbsValueItem::numberText(0.125)), 0.125);
}

// ---- Single choice ----

struct SingleCase
{
    const char *name;
    QStringList items;
    int select; // -1: nothing
    QString expected;
};

// Covers what select() puts into the cell for numbers, texts and no selection. With nothing
// selected the kind of list decides: numbers give "0", texts give an empty value. An empty choice
// picked from a list that also has a number gives "0" as well.
TEST(DbsSinglePicker, ChoiceWritesTheValueByTheItemFormat)
{
    const QList<SingleCase> cases = {
        {"number", {QStringLiteral("One = 1"), QStringLiteral("Two = 2")}, 1, QStringLiteral("2")},
        {"plain number form", {QStringLiteral("Five = 05")}, 0, QStringLiteral("5")},
        {"quoted text", {QStringLiteral("Minibar = \"M\"")}, 0, QStringLiteral("M")},
        {"quote at one end", {QStringLiteral("Odd = \"M")}, 0, QStringLiteral("M")},
        {"separator twice", {QStringLiteral("Eq = \"a = b\"")}, 0, QStringLiteral("a = b")},
        {"nothing, numbers", {QStringLiteral("Zero = 0"), QStringLiteral("One = 1")}, -1, QStringLiteral("0")},
        {"nothing, texts", {QStringLiteral("Default = \"\""), QStringLiteral("A = \"A\"")}, -1, QString()},
        {"empty text before numbers", {QStringLiteral("One = 1"), QStringLiteral("None = \"\"")}, 1,
         QStringLiteral("0")},
    };
    for (const SingleCase &c : cases) {
        SCOPED_TRACE(c.name);
        // The start value matches no item, so open() preselects nothing and the expected value can
        // come from select() alone. It also makes a select(-1) that writes nothing show up as a
        // failure.
        FakeCell cell(QStringLiteral("ILAN_PMS"), QStringLiteral("unmatched"));
        DbsSinglePicker list;
        list.setItems(c.items);
        list.open(cell);
        list.select(c.select);
        EXPECT_EQ(cell.value(), c.expected);
    }
}

TEST(DbsSinglePicker, PreselectionWritesNothingAndTheFirstChoiceDoes)
{
    FakeCell cell(QStringLiteral("IRMS_LANG"), QStringLiteral("E"));
    DbsSinglePicker list;
    list.setItems({QStringLiteral("Default = \"\""), QStringLiteral("English = \"E\""),
                   QStringLiteral("German = \"D\"")});
    // Opening looks for the item whose value equals the cell's, here "E" at index 1, and marks it
    // without calling setValue(). If preselection wrote, merely opening a list would count as an
    // edit of the row.
    list.open(cell);
    EXPECT_EQ(list.selected(), 1);
    EXPECT_EQ(list.tag(), QStringLiteral("IRMS_LANG"));
    EXPECT_TRUE(list.enabled());
    EXPECT_EQ(cell.writes, 0);
    list.select(2);
    EXPECT_EQ(cell.value(), QStringLiteral("D"));
    EXPECT_EQ(cell.rules, 0); // the rules run when the list closes
}

// Separates the two ways of finishing: enter() writes the selection and closes, doubleClick()
// closes without writing again. Both hand the cell to the column rules once.
TEST(DbsSinglePicker, EnterAppliesAndClosesDoubleClickOnlyCloses)
{
    FakeCell cell(QStringLiteral("IRMS_LANG"), QString());
    DbsSinglePicker list;
    list.setItems({QStringLiteral("English = \"E\""), QStringLiteral("German = \"D\"")});
    list.open(cell);
    list.select(1);
    // Goes straight into the table and round setValue(), so neither the write count nor the
    // changed flag moves. If doubleClick() wrote the selection again, "D" would replace "typed".
    cell.cells[QStringLiteral("IRMS_LANG")] = QStringLiteral("typed");
    list.doubleClick();
    EXPECT_EQ(cell.value(), QStringLiteral("typed"));
    EXPECT_EQ(cell.rules, 1);
    // The refresh comes from select(1) above, which set the changed flag; the direct change of the
    // table did not.
    EXPECT_EQ(cell.refreshes, 1);
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(list.tag(), QString());
    EXPECT_FALSE(list.enabled());
    // Closed: a selection writes nothing, a second close does nothing.
    list.select(0);
    // Losing the focus often follows a close by key or mouse, so a second close must not run the
    // rules again: the count stays at 1.
    list.focusLost();
    EXPECT_EQ(cell.value(), QStringLiteral("typed"));
    EXPECT_EQ(cell.rules, 1);

    FakeCell second(QStringLiteral("IRMS_LANG"), QString());
    list.open(second);
    // Setting the items anew drops any selection while the list stays open. The enter() that
    // follows still writes once, with the value for "nothing selected" in a list of texts, which
    // is empty.
    list.setItems(list.items()); // nothing selected
    list.enter();
    EXPECT_EQ(second.value(), QString());
    EXPECT_EQ(second.writes, 1);
    EXPECT_EQ(second.rules, 1);
}

// The rules run on closing whether or not something was written. FakeCell counts a refresh only if
// setValue() came before, so 0 refreshes means that the picker wrote nothing on its own.
TEST(DbsSinglePicker, ClosingWithoutAChoiceStillRunsTheRulesButNoRefresh)
{
    FakeCell cell(QStringLiteral("ILAN_PMS"), QStringLiteral("1"));
    DbsSinglePicker list;
    list.setItems({QStringLiteral("A = 1")});
    list.open(cell);
    list.focusLost();
    EXPECT_EQ(cell.rules, 1);
    EXPECT_EQ(cell.refreshes, 0);
    EXPECT_EQ(cell.value(), QStringLiteral("1"));
}

// The width is the larger of the given minimum and the widest item plus the extra room, with the
// scroll bar's room added when one is needed. The measuring function counts 10 per character, so
// the results can be worked out by hand.
TEST(DbsValuePicker, WidthTakesTheWidestItemAndRoomForAScrollBar)
{
    DbsSinglePicker list;
    const auto width = [](const QString &text) { return int(text.size()) * 10; };
    QStringList nine;
    for (int i = 0; i < 9; ++i)
        nine.append(QStringLiteral("Item = %1").arg(i));
    list.setItems(nine); // 80 wide
    // "Item = 0" has 8 characters, so 80 + 150 = 230 beats the minimum of 100, while a minimum of
    // 300 wins in the next check. With the flag set, 250 more are added: 230 + 250 = 480.
    EXPECT_EQ(list.openWidth(100, width, 150, false, 250), 230);
    EXPECT_EQ(list.openWidth(300, width, 150, false, 250), 300);
    EXPECT_EQ(list.openWidth(100, width, 150, true, 250), 480);
    QStringList twelve = nine;
    twelve << QStringLiteral("Item = 9") << QStringLiteral("Item = 10") << QStringLiteral("Item = 11");
    list.setItems(twelve); // widest 90
    // Twelve items need the scroll bar by their number alone: 90 + 150 + 250 = 490. Setting the
    // flag too does not add its room a second time.
    EXPECT_EQ(list.openWidth(100, width, 150, false, 250), 490);
    EXPECT_EQ(list.openWidth(100, width, 150, true, 250), 490);
}

// ---- Check-box list ----

struct MarkCase
{
    const char *name;
    QStringList items;
    QString cell;
    QList<int> ticked;
};

// Ticks are worked out from the cell without writing to it. Numbers match by bits, so 5 = 1 + 4
// ticks items 0 and 2, and 3 ticks both the item 3 and the item 1 it contains. The item 0 has no
// bits and is ticked only when the cell itself is 0. Texts match by the parts between the bars.
TEST(DbsMultiPicker, OpeningTicksTheItemsTheCellHolds)
{
    const QList<MarkCase> cases = {
        {"bits of 5", numbers({1, 2, 4, 8}), QStringLiteral("5"), {0, 2}},
        {"0 ticks the item 0 only", numbers({0, 1, 2}), QStringLiteral("0"), {0}},
        {"equal value", numbers({3, 1}), QStringLiteral("3"), {0, 1}},
        {"numbers on a text cell", numbers({1, 2}), QStringLiteral("x"), {}},
        {"texts of A|C", texts({"A", "B", "C"}), QStringLiteral("A|C"), {0, 2}},
        {"empty choice on empty cell", texts({"", "A"}), QString(), {0}},
        {"empty choice on a value", texts({"", "A"}), QStringLiteral("A"), {1}},
    };
    for (const MarkCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCell cell(QStringLiteral("IDRV_FEATURES"), c.cell);
        DbsMultiPicker list;
        list.setItems(c.items);
        list.open(cell);
        EXPECT_EQ(list.tickedItems(), c.ticked);
        EXPECT_EQ(cell.writes, 0);
    }
}

struct Toggle
{
    int index;
    bool on;
};

struct RebuildCase
{
    const char *name;
    QString column;
    QStringList items;
    QString cell;
    QList<Toggle> toggles;
    QString expected;
    // The ticks are compared as well as the cell, since a column rule can take back the tick just
    // set or clear others; the two must still agree afterwards.
    QList<int> ticked;
};

TEST(DbsMultiPicker, EveryCheckChangeRebuildsTheCellByTheColumnRule)
{
    // The labels before the colon form two groups, Key* and Post*. In a cell of 10 = 2 + 8,
    // ticking 16 removes the 8 of the same Post* group and leaves the 2 of Key*, so the result is
    // 18. The value 1 stands against the rest: ticking it turns 24 into 1, and while the cell
    // holds 1 a tick on 8 is taken back.
    const QStringList tr2 = {QStringLiteral(" Key*: Whole track = 1"), QStringLiteral(" Key*: Part = 2"),
                             QStringLiteral(" Post*: Room = 8"), QStringLiteral(" Post*: Guest = 16")};
    // The last label contains "Cos=All". Its equals sign has no spaces around it and so does not
    // count as the separator; the value is still 8, which the case with 1 + 8 = 9 depends on.
    const QStringList cmd = {QStringLiteral("GuestIn/Out = 1"), QStringLiteral("Move = 2"),
                             QStringLiteral("Force static change of Cos=All at GuestIn = 8")};
    const QStringList withEmpty = {QStringLiteral("No selectable feature = \"\""), QStringLiteral("A = \"A\""),
                                   QStringLiteral("B = \"B\"")};
    // Texts are joined in list order, not in the order of the clicks: ticking B and then A gives
    // "A/B". IDRV_POST_TYPE differs, as its list runs C, T, M, yet ticking M gives "TCM" from "TC"
    // and from "CT" alike. Clearing the last number gives "0", unless the list also has an empty
    // choice; then the cell becomes empty.
    const QList<RebuildCase> cases = {
        {"numbers, all cleared", QStringLiteral("IDRV_X"), numbers({1, 2}), QStringLiteral("1"), {{0, false}},
         QStringLiteral("0"), {}},
        {"numbers, sum", QStringLiteral("IDRV_X"), numbers({1, 2, 4}), QStringLiteral("1"), {{2, true}},
         QStringLiteral("5"), {0, 2}},
        {"numbers with unticked empty choice", QStringLiteral("IDRV_X"),
         QStringList{QStringLiteral("Bit 1 = 1"), QStringLiteral("None = \"\"")}, QStringLiteral("1"),
         {{0, false}}, QString(), {}},
        {"texts, all cleared", QStringLiteral("IDRV_FEATURES"), texts({"A", "B"}), QStringLiteral("A"),
         {{0, false}}, QString(), {}},
        {"features joined by bar", QStringLiteral("IDRV_FEATURES"), texts({"A", "B", "C"}), QStringLiteral("A"),
         {{2, true}}, QStringLiteral("A|C"), {0, 2}},
        {"pool info joined by bar", QStringLiteral("IPOL_POOL_INFO"), texts({"A", "B"}), QString(),
         {{0, true}, {1, true}}, QStringLiteral("A|B"), {0, 1}},
        {"long description joined by slash", QStringLiteral("IPOL_LONGDESC"), texts({"A", "B"}), QString(),
         {{1, true}, {0, true}}, QStringLiteral("A/B"), {0, 1}},
        {"other texts joined without separator", QStringLiteral("IRMS_X"), texts({"A", "B"}), QString(),
         {{0, true}, {1, true}}, QStringLiteral("AB"), {0, 1}},
        {"empty choice clears the others", QStringLiteral("IDRV_FEATURES"), withEmpty, QStringLiteral("A|B"),
         {{0, true}}, QString(), {0}},
        {"a real choice clears the empty choice", QStringLiteral("IDRV_FEATURES"), withEmpty, QString(),
         {{2, true}}, QStringLiteral("B"), {2}},
        {"8 without 1 stays unticked", QStringLiteral("ICFG_CMD_CHK"), cmd, QStringLiteral("2"), {{2, true}},
         QStringLiteral("2"), {1}},
        {"8 with 1", QStringLiteral("ICFG_CMD_CHK"), cmd, QStringLiteral("1"), {{2, true}}, QStringLiteral("9"),
         {0, 2}},
        {"track value 1 excludes all others", QStringLiteral("IDRV_TR2_NUM"), tr2, QStringLiteral("24"),
         {{0, true}}, QStringLiteral("1"), {0}},
        {"one of a group", QStringLiteral("IDRV_TR2_NUM"), tr2, QStringLiteral("10"), {{3, true}},
         QStringLiteral("18"), {1, 3}},
        {"8 or more cleared while the cell holds 1", QStringLiteral("IDRV_TR2_NUM"), tr2, QStringLiteral("1"),
         {{2, true}}, QStringLiteral("1"), {0}},
        {"post types keep the cell's order", QStringLiteral("IDRV_POST_TYPE"), texts({"C", "T", "M"}),
         QStringLiteral("TC"), {{2, true}}, QStringLiteral("TCM"), {0, 1, 2}},
        {"post types from CT", QStringLiteral("IDRV_POST_TYPE"), texts({"C", "T", "M"}), QStringLiteral("CT"),
         {{2, true}}, QStringLiteral("TCM"), {0, 1, 2}},
    };
    for (const RebuildCase &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCell cell(c.column, c.cell);
        DbsMultiPicker list;
        list.setItems(c.items);
        list.open(cell);
        // The cell is rebuilt after each toggle, so a later toggle starts from what the earlier
        // one left. Only the final state is compared.
        for (const Toggle &t : c.toggles)
            list.toggle(t.index, t.on);
        EXPECT_EQ(cell.value(), c.expected);
        EXPECT_EQ(list.tickedItems(), c.ticked);
    }
}

// A condition column keeps its parts separated by a double bar and is changed inside the existing
// text instead of being rebuilt from the ticks. Removing a part takes its separator along: "a||b"
// without b is "a".
TEST(DbsMultiPicker, ConditionsAreEditedInTheCellAndOneStaysTicked)
{
    const QStringList items = {QStringLiteral("a = \"a\""), QStringLiteral("b = \"b\""),
                               QStringLiteral("c = \"c\"")};
    {
        FakeCell cell(QStringLiteral("IDRF_ALIAS_CONDITION"), QStringLiteral("a||b"));
        DbsMultiPicker list;
        list.setItems(items);
        list.open(cell);
        // The toggles below build on these two ticks, so the test stops here if opening went
        // wrong. The extra parentheses keep the macro from splitting the braced list at its comma.
        ASSERT_EQ(list.tickedItems(), (QList<int>{0, 1}));
        list.toggle(1, false);
        EXPECT_EQ(cell.value(), QStringLiteral("a"));
        list.toggle(0, false); // the last one comes back
        EXPECT_EQ(cell.value(), QStringLiteral("a"));
        EXPECT_EQ(list.tickedItems(), QList<int>{0});
        list.toggle(2, true);
        EXPECT_EQ(cell.value(), QStringLiteral("a||c"));
    }
    {
        // Bars left over at the ends of the stored text are dropped when a part is added, so
        // "||a||" with b becomes "a||b" and not a text with empty parts.
        FakeCell cell(QStringLiteral("IDRF_ALIAS_CONDITION"), QStringLiteral("||a||"));
        DbsMultiPicker list;
        list.setItems(items);
        list.open(cell);
        list.toggle(1, true);
        EXPECT_EQ(cell.value(), QStringLiteral("a||b"));
    }
}

// The return value of toggle() tells the caller what to do with the list after a change. The WHERE
// condition asks for a reopen with the flag either way; the split column asks for close and reopen
// only when the flag is set; a plain feature column needs nothing.
TEST(DbsMultiPicker, FollowUpsOfTheRebuiltLists)
{
    const QStringList items = texts({"A", "B"});
    const QList<std::tuple<QString, bool, DbsMultiPicker::FollowUp>> cases = {
        {QStringLiteral("IDRF_WHERE_CONDITION"), true, DbsMultiPicker::FollowUp::Reopen},
        {QStringLiteral("IDRF_WHERE_CONDITION"), false, DbsMultiPicker::FollowUp::Reopen},
        {QStringLiteral("ICTT_INT_SPLT"), true, DbsMultiPicker::FollowUp::CloseReopen},
        {QStringLiteral("ICTT_INT_SPLT"), false, DbsMultiPicker::FollowUp::None},
        {QStringLiteral("IDRV_FEATURES"), true, DbsMultiPicker::FollowUp::None},
    };
    for (const auto &[column, over, expected] : cases) {
        SCOPED_TRACE(column.toStdString());
        FakeCell cell(column, QString());
        DbsMultiPicker list;
        list.setItems(items);
        list.open(cell);
        EXPECT_EQ(list.toggle(0, true, over), expected);
    }
}

TEST(DbsMultiPicker, ChangesWhileDisabledWriteNothingAndCloseHandsTheCellBack)
{
    FakeCell cell(QStringLiteral("IDRV_FEATURES"), QStringLiteral("A"));
    DbsMultiPicker list;
    list.setItems(texts({"A", "B"}));
    list.open(cell);
    // While the list is disabled a tick change reaches neither the cell nor the rules. This lets a
    // program change ticks without the rebuild that a user's click sets off.
    list.setEnabled(false);
    list.toggle(1, true);
    EXPECT_EQ(cell.writes, 0);
    list.setEnabled(true);
    // Clearing B rebuilds the cell to the same "A". That still goes through setValue() and sets
    // the changed flag, which is why closing refreshes once below although the text never
    // differed.
    list.toggle(1, false);
    EXPECT_EQ(cell.value(), QStringLiteral("A"));
    // A close that is refused returns false and must leave the list open without running the
    // rules; the count of 1 further down covers both calls. Closing an already closed list returns
    // false too.
    EXPECT_FALSE(list.close(true)); // the pointer is on the slider
    EXPECT_TRUE(list.isOpen());
    EXPECT_TRUE(list.close());
    EXPECT_EQ(cell.rules, 1);
    EXPECT_EQ(cell.refreshes, 1);
    EXPECT_EQ(list.tag(), QString());
    EXPECT_FALSE(list.close());
}

// ---- Split slider ----

namespace {

// Turns an entry such as C:30 into 30% to internal C = "C:30", so the percentage stands in the
// label and in the value. Item 0 is the inactive choice, which puts the first entry at index 1;
// the indexes in the slider tests count on that.
QStringList splitItems(const QStringList &entries)
{
    QStringList out = {QStringLiteral("Internal split not active = \"\"")};
    for (const QString &e : entries) {
        const QString pct = e.section(QLatin1Char(':'), 1);
        out.append(QStringLiteral("%1% to internal %2 = \"%3\"").arg(pct, e.section(QLatin1Char(':'), 0, 0), e));
    }
    return out;
}

} // namespace

// The start is the sum of the ticked shares above the current item and the length is its own
// share. With C:20|D:30 and D current that is 20 and 30. In C:20|E:40 the unticked D adds nothing,
// so E starts at 20. For C:80|D:30 the scale ends at 100 and 20 of the 30 are left.
TEST(DbsSplitSlider, PlacedOnTheTickedCurrentItemAfterTheSharesAbove)
{
    struct Case
    {
        const char *name;
        QString cell;
        int current;
        bool visible;
        int start;
        int length;
    };
    const QList<Case> cases = {
        {"second of two", QStringLiteral("C:20|D:30"), 2, true, 20, 30},
        {"gap stops the sum", QStringLiteral("C:20|E:40"), 3, true, 20, 40},
        {"cut to the scale", QStringLiteral("C:80|D:30"), 2, true, 80, 20},
        {"unticked current", QStringLiteral("C:20"), 2, false, 20, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCell cell(QStringLiteral("ICTT_INT_SPLT"), c.cell);
        DbsMultiPicker list;
        list.setItems(splitItems({QStringLiteral("C:20"), QStringLiteral("D:30"), QStringLiteral("E:40")}));
        // An item is ticked when its value is a part of the cell, so the C:20 item would stay
        // unticked for a cell with C:80. This case therefore gets a list of its own.
        if (c.cell.contains(QLatin1String("C:80")))
            list.setItems(splitItems({QStringLiteral("C:80"), QStringLiteral("D:30")}));
        list.open(cell);
        // The current item has to be set before place(), which takes the position from the list as
        // it stands at that moment.
        list.setCurrent(c.current);
        DbsSplitSlider slider(list);
        slider.place();
        EXPECT_EQ(slider.visible(), c.visible);
        EXPECT_EQ(slider.selStart(), c.start);
        if (c.visible) {
            EXPECT_EQ(slider.selLength(), c.length);
            // The thumb stands at the end of the share, not at its length: 20 + 30 = 50. This is
            // also why moved() takes a position on the scale.
            EXPECT_EQ(slider.value(), c.start + c.length);
        }
    }
}

// The items and the cell look like a split on purpose, so the column name alone keeps the slider
// away. A move that arrives while it is hidden must not change the cell.
TEST(DbsSplitSlider, OnlyTheSplitColumnGetsTheSlider)
{
    FakeCell cell(QStringLiteral("IDRV_FEATURES"), QStringLiteral("C:20"));
    DbsMultiPicker list;
    list.setItems(splitItems({QStringLiteral("C:20")}));
    list.open(cell);
    list.setCurrent(1);
    DbsSplitSlider slider(list);
    slider.place();
    EXPECT_FALSE(slider.visible());
    slider.moved(50);
    EXPECT_EQ(cell.value(), QStringLiteral("C:20"));
}

// A move changes the current share and balances it with the ticked ones below. Enlarging C from 20
// to 30 needs 10: D gives its 5 and E another 5, leaving 15. Reducing C to 10 hands the 10 to D
// alone. When D has only 5 of the 30 needed, the missing 25 are dropped and the total grows from
// 25 to 50.
TEST(DbsSplitSlider, MovingTheThumbRewritesCellItemsAndTheItemsBelow)
{
    struct Case
    {
        const char *name;
        QStringList entries;
        QString cell;
        int current;
        int moveTo;
        QString expected;
        QStringList itemsAfter; // entries of items 1.. after the move
    };
    // A thumb moved before the start stops there, so D starting at 20 and moved to 5 ends with the
    // share 0. The last case guards the replacing of whole entries: "C:3" is also the beginning of
    // "C:30", and a plain text search would change the wrong part. The cell keeps its own order
    // and becomes "C:29|C:4".
    const QList<Case> cases = {
        {"enlarge takes from the next ones", {QStringLiteral("C:20"), QStringLiteral("D:5"), QStringLiteral("E:20")},
         QStringLiteral("C:20|D:5|E:20"), 1, 30, QStringLiteral("C:30|D:0|E:15"),
         {QStringLiteral("C:30"), QStringLiteral("D:0"), QStringLiteral("E:15")}},
        {"reduce gives to the next only", {QStringLiteral("C:20"), QStringLiteral("D:5"), QStringLiteral("E:20")},
         QStringLiteral("C:20|D:5|E:20"), 1, 10, QStringLiteral("C:10|D:15|E:20"),
         {QStringLiteral("C:10"), QStringLiteral("D:15"), QStringLiteral("E:20")}},
        {"snap back to the start", {QStringLiteral("C:20"), QStringLiteral("D:30")}, QStringLiteral("C:20|D:30"), 2,
         5, QStringLiteral("C:20|D:0"), {QStringLiteral("C:20"), QStringLiteral("D:0")}},
        {"rest dropped below", {QStringLiteral("C:20"), QStringLiteral("D:5")}, QStringLiteral("C:20|D:5"), 1, 50,
         QStringLiteral("C:50|D:0"), {QStringLiteral("C:50"), QStringLiteral("D:0")}},
        {"a longer entry with the same start stays", {QStringLiteral("C:3"), QStringLiteral("C:30")},
         QStringLiteral("C:30|C:3"), 1, 4, QStringLiteral("C:29|C:4"), {QStringLiteral("C:4"), QStringLiteral("C:29")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCell cell(QStringLiteral("ICTT_INT_SPLT"), c.cell);
        DbsMultiPicker list;
        list.setItems(splitItems(c.entries));
        list.open(cell);
        list.setCurrent(c.current);
        DbsSplitSlider slider(list);
        slider.place();
        // A hidden slider ignores moves, so the checks below would fail for a misleading reason if
        // placing had not worked.
        ASSERT_TRUE(slider.visible());
        slider.moved(c.moveTo);
        EXPECT_EQ(cell.value(), c.expected);
        for (int i = 0; i < c.itemsAfter.size(); ++i) {
            const QString pct = c.itemsAfter[i].section(QLatin1Char(':'), 1);
            // Items must be rewritten together with the cell, in label and value. An item left at
            // the old share would no longer match its part of the cell and would lose its tick on
            // the next opening.
            EXPECT_EQ(list.item(i + 1), QStringLiteral("%1% to internal %2 = \"%3\"")
                                            .arg(pct, c.itemsAfter[i].section(QLatin1Char(':'), 0, 0), c.itemsAfter[i]));
        }
        // Rewriting the items must leave the list usable, with the same item current; otherwise
        // the next move would act on another share or write nothing.
        EXPECT_TRUE(list.enabled());
        EXPECT_EQ(list.current(), c.current);
    }
}

TEST(DbsSplitSlider, AnUnchangedShareChangesNothing)
{
    FakeCell cell(QStringLiteral("ICTT_INT_SPLT"), QStringLiteral("C:20"));
    DbsMultiPicker list;
    list.setItems(splitItems({QStringLiteral("C:20")}));
    list.open(cell);
    list.setCurrent(1);
    DbsSplitSlider slider(list);
    slider.place();
    // C starts at 0 and ends at 20, so this is the position the thumb already has. Without the
    // comparison a mere click on the thumb would mark the row as changed.
    slider.moved(20);
    EXPECT_EQ(cell.writes, 0);
}

// Shares are read from the table cell and held to the ends of an int; a
// start or an end that no int holds leaves the slider hidden or the share
// as it is, never a wrapped number.
TEST(DbsSplitSlider, SharesAtTheEndsOfAnIntNeitherWrapNorMove)
{
    struct Case
    {
        const char *name;
        QStringList entries;
        int current;
        bool visible;
        int moveTo; // when shown
    };
    // With the start at -2147483648, a thumb at 50 would mean a share of 2147483698, and at 0 one
    // of 2147483648, both above the largest int 2147483647. In the third case the half goes to
    // -2147483648, and adding -1 leaves the range. Rounded to -2147483647 the sum would still just
    // fit, so the .5 matters.
    const QList<Case> cases = {
        {"start at the smallest int, thumb dragged onto the scale",
         {QStringLiteral("C:-2147483648"), QStringLiteral("D:5")}, 2, true, 50},
        {"start at the smallest int, thumb dragged to the start",
         {QStringLiteral("C:-2147483648"), QStringLiteral("D:5")}, 2, true, 0},
        {"end below the smallest int", {QStringLiteral("C:-1"), QStringLiteral("D:-2147483647.5")}, 2, false, 50},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString stored = c.entries.join(QLatin1Char('|'));
        FakeCell cell(QStringLiteral("ICTT_INT_SPLT"), stored);
        DbsMultiPicker list;
        list.setItems(splitItems(c.entries));
        list.open(cell);
        list.setCurrent(c.current);
        DbsSplitSlider slider(list);
        slider.place();
        EXPECT_EQ(slider.visible(), c.visible);
        // Only a shown thumb can be dragged.
        if (slider.visible()) {
            const int length = slider.selLength();
            slider.moved(c.moveTo);
            // The length on the slider has to stay too, not just the cell, or the thumb would show
            // a share that was never stored.
            EXPECT_EQ(slider.selLength(), length);
        }
        EXPECT_EQ(cell.value(), stored);
        EXPECT_EQ(cell.writes, 0);
    }
}

// ---- Data list ----

TEST(DbsDataListPicker, ChoosingWritesTheKeyAndRunsTheRules)
{
    FakeCell cell(QStringLiteral("ICFG_ZCAS_ID"), QStringLiteral("7"));
    DbsDataListPicker list;
    list.setRows({{QStringLiteral("Front - 7"), QStringLiteral("7")}, {QStringLiteral("Bar - 9"), QStringLiteral("9")}});
    list.open(cell, QStringLiteral("ICFG"));
    EXPECT_EQ(list.matchingRow(), 0);
    list.choose(1);
    EXPECT_EQ(cell.value(), QStringLiteral("9"));
    EXPECT_EQ(cell.rules, 1);
    list.choose(-1); // a text that matches no row
    EXPECT_EQ(cell.rules, 1);
    list.close();
    EXPECT_EQ(cell.rules, 1); // closing runs no rules
    // The choice left the cell's changed flag set, so 0 shows that closing asks for no refresh in
    // this column.
    EXPECT_EQ(cell.refreshes, 0);
    EXPECT_FALSE(list.isOpen());
    EXPECT_EQ(list.openHeight(10, 100, 60), 30);
    EXPECT_EQ(list.openHeight(10, 30, 60), 60);
}

// On closing, the description is renewed only if it is in brackets, the mark of a generated one,
// and the column and table are the right ones. "IDCO_P=C" counts like IDCO, whereas IDCO_A is left
// alone. An answer of "[]" is a result and is written; an empty answer means the description could
// not be read, and the old one stays.
TEST(DbsDataListPicker, ClosingRenewsAGeneratedDepartmentCodeDescriptionOnly)
{
    struct Case
    {
        const char *name;
        QString table;
        QString column;
        QString description;
        QString generated;
        QString expected;
    };
    const QList<Case> cases = {
        {"bracketed is renewed", QStringLiteral("IDCO_P=C"), QStringLiteral("IDCO_ZDCO_ID"), QStringLiteral("[Old]"),
         QStringLiteral("[New]"), QStringLiteral("[New]")},
        {"user's text stays", QStringLiteral("IDCO"), QStringLiteral("IDCO_ZDCO_ID"), QStringLiteral("Mine"),
         QStringLiteral("[New]"), QStringLiteral("Mine")},
        {"auto-balancing view untouched", QStringLiteral("IDCO_A"), QStringLiteral("IDCO_ZDCO_ID"),
         QStringLiteral("[Old]"), QStringLiteral("[New]"), QStringLiteral("[Old]")},
        {"other column untouched", QStringLiteral("IDCO"), QStringLiteral("IDCO_PSAC_ID"), QStringLiteral("[Old]"),
         QStringLiteral("[New]"), QStringLiteral("[Old]")},
        {"no description row gives the brackets", QStringLiteral("IDCO"), QStringLiteral("IDCO_ZDCO_ID"),
         QStringLiteral("[Old]"), QStringLiteral("[]"), QStringLiteral("[]")},
        {"unreadable leaves it", QStringLiteral("IDCO"), QStringLiteral("IDCO_ZDCO_ID"), QStringLiteral("[Old]"),
         QString(), QStringLiteral("[Old]")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeCell cell(c.column, QStringLiteral("12"));
        // Placed straight into the table, so the starting description sets no changed flag and any
        // refresh counted later comes from close().
        cell.cells[QStringLiteral("IDCO_LONGDESC")] = c.description;
        DbsDataListPicker list;
        QString asked;
        // The describer captures the case and the local string by reference. It must not be called
        // after this pass of the loop; the list is created inside the same pass and so does not
        // outlive them.
        list.setDescriber([&](const QString &code) {
            asked = code;
            return c.generated;
        });
        list.setRows({{QStringLiteral("Code 12"), QStringLiteral("12")}});
        list.open(cell, c.table);
        list.close();
        EXPECT_EQ(cell.value(QStringLiteral("IDCO_LONGDESC")), c.expected);
        // A refresh is expected just where the description really changes, as nothing else is
        // written in these cases.
        EXPECT_EQ(cell.refreshes, c.expected != c.description ? 1 : 0);
    }
}
