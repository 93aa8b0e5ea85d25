// The value pickers' list boxes and slider on the offscreen platform: each
// opens under its cell, takes the user's clicks and keys into the cell, and
// hands the cell back when it closes.
#include "dbsconf/view/DbsDataListView.h"
#include "dbsconf/view/DbsMultiListView.h"
#include "dbsconf/view/DbsSingleListView.h"
#include "dbsconf/view/DbsSplitSliderView.h"

#include "dbsconf/DbsTestCell.h"
#include "support/Printers.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace qor;
using qor::test::FakeCell;

namespace {

// Gives each test a shown window with a line edit, owned by the window, that can take the focus
// away from a list. The pickers become children of this window, so their positions are in its
// coordinates.
class PickerViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window.resize(600, 400);
        other = new QLineEdit(&window);
        other->setGeometry(0, 0, 100, 20);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // The point is in viewport coordinates, so clicks made with it must go to the list's viewport.
    QPoint centreOf(QListWidget &list, int row)
    {
        return list.visualItemRect(list.item(row)).center();
    }
    void clickCheckBox(QListWidget &list, int row)
    {
        // Space toggles the check mark of the current item.
        list.setCurrentRow(row);
        QTest::keyClick(&list, Qt::Key_Space);
    }

    QWidget window;
    QLineEdit *other = nullptr;
    const QRect cellRect{200, 40, 80, 20};
};

} // namespace

TEST_F(PickerViewTest, SingleListOpensUnderTheCellAndEnterWritesAndCloses)
{
    FakeCell cell(QStringLiteral("IRMS_LANG"), QStringLiteral("E"));
    DbsSingleListView list(&window);
    QSignalSpy closed(&list, &DbsPickListView::closed);
    const QString wide = QStringLiteral("A description much wider than its cell = \"D\"");
    // The quoted part of each text is the value for the cell. The cell holds E, so the second item
    // becomes current, and the list grows past the 80 pixels of the cell to fit its longest text.
    list.openOn(cell, {QStringLiteral("Default = \"\""), QStringLiteral("English = \"E\""), wide}, cellRect, 400);
    EXPECT_TRUE(list.isVisible());
    EXPECT_TRUE(list.hasFocus());
    EXPECT_EQ(list.geometry().topLeft(), QPoint(200, 60));
    EXPECT_GT(list.width(), list.fontMetrics().horizontalAdvance(wide));
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(cell.writes, 0); // the pre-selection writes nothing

    // A single list writes as soon as the current item changes, without waiting to be closed: the
    // first item empties the cell.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    EXPECT_EQ(cell.value(), QString());
    // The first Down passes English and the second reaches the wide item, whose value is D.
    QTest::keyClick(&list, Qt::Key_Down);
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(cell.value(), QStringLiteral("D"));
    QTest::keyClick(&list, Qt::Key_Return);
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(closed.count(), 1);
    // However many values were tried, the rules of the cell run once and its display is refreshed
    // once.
    EXPECT_EQ(cell.rules, 1);
    EXPECT_EQ(cell.refreshes, 1);
    EXPECT_EQ(list.picker().tag(), QString());
}

TEST_F(PickerViewTest, MultiListRebuildsTheCellAndClosesWhenTheFocusLeaves)
{
    FakeCell cell(QStringLiteral("IDRV_FEATURES"), QStringLiteral("A"));
    DbsMultiListView list(&window);
    QSignalSpy closed(&list, &DbsPickListView::closed);
    list.openOn(cell,
                {QStringLiteral("No selectable feature = \"\""), QStringLiteral("A = \"A\""),
                 QStringLiteral("B = \"B\"")},
                cellRect, 400);
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.item(1)->checkState(), Qt::Checked);
    EXPECT_EQ(list.item(0)->checkState(), Qt::Unchecked);
    clickCheckBox(list, 2);
    // The cell is built anew from all ticked items, joined with a bar, so A stays in front of the
    // added B.
    EXPECT_EQ(cell.value(), QStringLiteral("A|B"));
    clickCheckBox(list, 0); // the empty choice clears the others on screen too
    EXPECT_EQ(cell.value(), QString());
    EXPECT_EQ(list.item(1)->checkState(), Qt::Unchecked);
    EXPECT_EQ(list.item(2)->checkState(), Qt::Unchecked);
    // Ticking only changes the text; the rules wait until the list closes.
    EXPECT_EQ(cell.rules, 0);
    other->setFocus();
    // Lets queued events run, so that closing on the loss of focus is finished before it is
    // checked.
    QApplication::processEvents();
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(cell.rules, 1);
}

TEST_F(PickerViewTest, SplitSliderStandsBesideTheTickedItemAndMovesTheShares)
{
    FakeCell cell(QStringLiteral("ICTT_INT_SPLT"), QStringLiteral("C:20|D:30"));
    DbsMultiListView list(&window);
    list.openOn(cell,
                {QStringLiteral("Internal split not active = \"\""),
                 QStringLiteral("20% to internal C = \"C:20\""), QStringLiteral("30% to internal D = \"D:30\"")},
                cellRect, 400);
    DbsSplitSliderView &slider = *list.sliderView();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 1));
    ASSERT_TRUE(slider.isVisible());
    EXPECT_LE(slider.geometry().right(), list.geometry().left());
    // The slider stands at the end of the item's share, measured from where the share starts: 0 +
    // 20 for the first one.
    EXPECT_EQ(slider.value(), 20);
    EXPECT_EQ(slider.slider().selStart(), 0);
    // The two shares keep their sum of 50, so what C gains D loses: 35 for C leaves 15 for D. Both
    // item texts and the cell follow at once.
    slider.setValue(35);
    EXPECT_EQ(cell.value(), QStringLiteral("C:35|D:15"));
    EXPECT_EQ(list.item(1)->text(), QStringLiteral("35% to internal C = \"C:35\""));
    EXPECT_EQ(list.item(2)->text(), QStringLiteral("15% to internal D = \"D:15\""));
    // The third item's share starts where the second one's ends.
    QTest::keyClick(&list, Qt::Key_Down);
    EXPECT_EQ(list.currentRow(), 2);
    EXPECT_EQ(slider.slider().selStart(), 35);
    // The value is again the end of the share and not its size: 35 + 15 = 50.
    EXPECT_EQ(slider.value(), 50);
}

TEST_F(PickerViewTest, DataListWritesTheChosenKeyAndClosesOnDoubleClick)
{
    FakeCell cell(QStringLiteral("ICFG_ZCAS_ID"), QStringLiteral("9"));
    DbsDataListView list(&window);
    QSignalSpy closed(&list, &DbsPickListView::closed);
    // The rows are pairs of shown text and key. They must be set before opening, so that the key 9
    // in the cell finds its row.
    list.picker().setRows({{QStringLiteral("Front desk - 7"), QStringLiteral("7")},
                           {QStringLiteral("Bar - 9"), QStringLiteral("9")}});
    list.openOn(cell, QStringLiteral("ICFG"), cellRect, 400);
    ASSERT_TRUE(list.isVisible());
    EXPECT_EQ(list.currentRow(), 1);
    EXPECT_EQ(cell.rules, 0);
    // The list must fit between the lower edge of the cell at 60 and the limit of 400, which
    // leaves 340.
    EXPECT_LT(list.height(), 400 - 60);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    EXPECT_EQ(cell.value(), QStringLiteral("7"));
    // Unlike the other lists, this one runs the rules with the click itself and not only on
    // closing.
    EXPECT_EQ(cell.rules, 1);
    // A double click on the row already chosen closes the list and leaves its key in the cell.
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, centreOf(list, 0));
    EXPECT_FALSE(list.isVisible());
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(cell.value(), QStringLiteral("7"));
}
