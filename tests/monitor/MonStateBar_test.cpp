// The monitor's status bar model: what a view that follows it is told.
#include "monitor/MonStateBar.h"

#include <QStringList>
#include <gtest/gtest.h>

using namespace qor;

namespace {

// A view attached to a bar that nobody followed is told of every change
// from then on, once per change and never of a value set again, by key and
// by position alike.
TEST(MonStateBar, FollowerAttachedLaterIsToldOfEachChange)
{
    MonStateBar bar;
    bar.setText(MonStateBar::RefNumPanel, QStringLiteral("Ref#:1/0"));
    bar.setPicture(QStringLiteral("RefNum"), QStringLiteral("LmpAsyn"));
    QStringList told;
    QObject::connect(&bar, &MonStateBar::panelChanged, &bar, [&](const QString &key) { told << key; });
    const struct
    {
        int step;
        QString key; // the key told, empty for nothing
    } steps[] = {
        {0, QString()},
        {1, QStringLiteral("RefNum")},
        {2, QStringLiteral("RefNum")},
        {3, QString()},
        {4, QStringLiteral("LinkState")},
        {5, QStringLiteral("MonState")},
        {6, QString()},
    };
    for (const auto &s : steps) {
        told.clear();
        switch (s.step) {
        case 0: bar.setText(MonStateBar::RefNumPanel, QString::fromLatin1("Ref#:1/0")); break;
        case 1: bar.setText(MonStateBar::RefNumPanel, QStringLiteral("Ref#:0/0")); break;
        case 2: bar.setPicture(MonStateBar::RefNumPanel, QStringLiteral("LmpOn")); break;
        case 3: bar.setPicture(QStringLiteral("refnum"), QStringLiteral("LmpOn")); break;
        case 4: bar.setText(QStringLiteral("LinkState"), QStringLiteral("Link:Alive")); break;
        case 5: bar.setVisible(QStringLiteral("MonState"), false); break;
        case 6: bar.setVisible(QStringLiteral("MonState"), false); break;
        }
        EXPECT_EQ(told, s.key.isEmpty() ? QStringList() : QStringList{s.key}) << "step " << s.step;
    }
    EXPECT_EQ(bar.panelAt(MonStateBar::RefNumPanel).text, QStringLiteral("Ref#:0/0"));
    EXPECT_EQ(bar.panelAt(MonStateBar::RefNumPanel).picture, QStringLiteral("LmpOn"));
}

} // namespace
