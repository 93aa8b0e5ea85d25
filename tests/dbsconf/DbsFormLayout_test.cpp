// The database editor window's geometry in twips: where it opens beside the
// configuration editor, what a resize moves (and when it moves nothing), how
// the automatic layout finds the widest tree node and sizes the columns to
// their values or captions within the screen, and where the extension range
// dialog stands.
#include "dbsconf/DbsFormLayout.h"

#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

using Node = DbsFormLayout::Node;
using Column = DbsFormLayout::Column;

TEST(DbsFormLayout, TheWindowOpensBesideTheEditorAndTheRangeDialogOnTheGridsBottom)
{
    EXPECT_EQ(DbsFormLayout::FormPos(QPoint(1200, 900)), QPoint(1600, 1300));
    // Grid at 3000,0 sized 9000 x 6000 in a window at 1000,500; a dialog of
    // 2000 stands with its bottom on the grid's.
    EXPECT_EQ(DbsFormLayout::RangeDialogPos(QPoint(1000, 500), QRect(3000, 0, 9000, 6000), 2000), QPoint(4000, 4500));
}

TEST(DbsFormLayout, AResizeFillsTheHeightAndLeavesTheGridTheRest)
{
    const std::optional<DbsFormLayout::Placement> p = DbsFormLayout::Resize(QRect(60, 30, 9000, 6000), 2500, false);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->tree, QRect(60, 30, 2500, 6000));
    EXPECT_EQ(p->grid, QRect(2560, 30, 6500, 6000));
    EXPECT_EQ(p->checkBox, QPoint(2610, 40));
    // A tree wider than the window leaves the grid no width.
    EXPECT_EQ(DbsFormLayout::Resize(QRect(0, 0, 2000, 3000), 2500, false)->grid.width(), 0);

    struct Case
    {
        int width;
        bool minimized;
        bool moves;
    };
    for (const Case c : {Case{650, false, false}, Case{651, false, true}, Case{9000, true, false}})
        EXPECT_EQ(DbsFormLayout::Resize(QRect(0, 0, c.width, 3000), 500, c.minimized).has_value(), c.moves)
            << c.width << " " << c.minimized;
}

DbsFormLayout::FitInput base()
{
    DbsFormLayout::FitInput in;
    in.indentation = 300;
    in.innerOrigin = QPoint(60, 30);
    in.gridTop = 30;
    in.maxColumnWidth = 5000;
    in.screenWidth = 20000;
    return in;
}

TEST(DbsFormLayout, TheTreeIsAsWideAsItsWidestNodeAtItsDepth)
{
    struct Case
    {
        const char *what;
        QList<Node> selected, children, parent;
        int treeWidth;
    };
    const Case cases[] = {
        // The widest of the node and its following siblings, at depth 1.
        {"siblings", {{1000, 1}, {1800, 1}, {1200, 1}}, {}, {}, 1800 + 470 + 500},
        // A child wins when the indentation makes it wider.
        {"child", {{1000, 0}}, {{500, 1}, {600, 1}}, {}, 1000 + 500},
        {"wide child", {{1000, 0}}, {{800, 1}, {1600, 1}}, {}, 1600 + 470 + 500},
        // The parent wins when the node with its indentation is narrower.
        {"parent", {{1000, 2}}, {}, {{1400, 1}, {1200, 1}}, 1400 + 470 + 500},
        {"node", {{1200, 2}}, {}, {{1400, 1}}, 1200 + 2 * 470 + 500},
    };
    for (const Case &c : cases) {
        DbsFormLayout::FitInput in = base();
        in.selected = c.selected;
        in.children = c.children;
        in.parent = c.parent;
        const std::optional<DbsFormLayout::Fit> fit = DbsFormLayout::FitLayout(in);
        ASSERT_TRUE(fit) << c.what;
        EXPECT_EQ(fit->treeWidth, c.treeWidth) << c.what;
        EXPECT_EQ(fit->gridLeft, c.treeWidth + 60) << c.what;
        EXPECT_EQ(fit->checkBox, QPoint(c.treeWidth + 110, 40)) << c.what;
        EXPECT_EQ(fit->windowWidth, c.treeWidth + 150 + 150) << c.what;
    }
}

TEST(DbsFormLayout, ColumnsTakeTheirValueOrCaptionWithinTheScreen)
{
    DbsFormLayout::FitInput in = base();
    in.selected = {{1000, 0}};
    in.hasResult = true;
    in.firstColumnLeft = 200;
    // Value + 300 when that covers the caption, else caption + 150; never
    // above the widest a column may be.
    in.columns = {{1000, 900}, {100, 2000}, {9000, 100}, {1000, 1300}};
    std::optional<DbsFormLayout::Fit> fit = DbsFormLayout::FitLayout(in);
    ASSERT_TRUE(fit);
    EXPECT_EQ(fit->columnWidths, (QList<int>{1300, 2150, 5000, 1300}));
    EXPECT_EQ(*fit->windowWidth, 1500 + 150 + 200 + 1300 + 2150 + 5000 + 1300 + 150);

    // The column that passes the screen's edge ends the sizing.
    in.screenWidth = 7000;
    fit = DbsFormLayout::FitLayout(in);
    EXPECT_EQ(fit->columnWidths, (QList<int>{1300, 2150, 5000}));
    EXPECT_EQ(*fit->windowWidth, 1500 + 150 + 200 + 1300 + 2150 + 150);

    // A single column wider than the screen: the window takes the screen.
    in.columns = {{9000, 100}};
    in.maxColumnWidth = 10000;
    fit = DbsFormLayout::FitLayout(in);
    EXPECT_EQ(*fit->windowWidth, 7000 - 300 + 150);

    // Maximized: the columns are sized, the window keeps its width;
    // minimized: nothing happens.
    in.maximized = true;
    fit = DbsFormLayout::FitLayout(in);
    EXPECT_EQ(fit->columnWidths.size(), 1);
    EXPECT_FALSE(fit->windowWidth);
    in.minimized = true;
    EXPECT_FALSE(DbsFormLayout::FitLayout(in));

    // Without a result set only the tree counts.
    in = base();
    in.selected = {{1000, 0}};
    in.columns = {{1000, 900}};
    fit = DbsFormLayout::FitLayout(in);
    EXPECT_TRUE(fit->columnWidths.isEmpty());
    EXPECT_EQ(*fit->windowWidth, 1500 + 150 + 150);
}

} // namespace
