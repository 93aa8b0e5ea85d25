// The widget test program runs on the offscreen platform.
#include <QApplication>
#include <QWidget>
#include <gtest/gtest.h>

TEST(ViewTests, OffscreenWidgetsWork)
{
    QWidget w;
    w.resize(200, 100);
    w.show();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(QApplication::platformName(), QStringLiteral("offscreen"));
}
