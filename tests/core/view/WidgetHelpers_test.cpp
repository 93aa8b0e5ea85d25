/*
 * Checks the widget helpers on small widgets built in each test: finding a form by name, the
 * height of a list, keeping a window on top and looking up a window by position.
 */
#include "core/view/WidgetHelpers.h"

#include <QListWidget>
#include <QWidget>
#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(WidgetHelpers, FormFoundByNameWithoutRegardToCase)
{
    // The form is never shown, so it is enough that the widget exists.
    QWidget form;
    form.setObjectName(QStringLiteral("RecForm"));
    EXPECT_TRUE(IsFormLoaded(QStringLiteral("recform")));
    EXPECT_FALSE(IsFormLoaded(QStringLiteral("RecForm2")));
}

TEST(WidgetHelpers, ListHeightGrowsByOneItemHeightPerItem)
{
    QListWidget list;
    list.addItems({QStringLiteral("a"), QStringLiteral("b")});
    const int two = GetListBoxHeight(list);
    list.addItem(QStringLiteral("c"));
    const int three = GetListBoxHeight(list);
    EXPECT_EQ(three - two, list.sizeHintForRow(0));
    // The frame counts twice, above and below the rows.
    EXPECT_EQ(two, 2 * list.sizeHintForRow(0) + 2 * list.frameWidth());
}

TEST(WidgetHelpers, TopMostKeepsGeometryAndVisibility)
{
    QWidget w;
    w.setGeometry(40, 50, 200, 100);
    w.show();
    SetTopMost(w);
    EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Qt hides a widget when its window flags change, so staying visible takes a new show.
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.size(), QSize(200, 100));
}

TEST(WidgetHelpers, NoWindowOutsideTheProgramsWindows)
{
    EXPECT_EQ(GetWindowAtPos(QPoint(-10000, -10000)), nullptr);
}

} // namespace
