#include "core/ControlHost.h"
#include "core/TimerControl.h"
#include "core/CollectionRoutines.h"
#include "core/RaisedError.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

TEST(ObjPropertyCol, SetReplacesAndMovesLast)
{
    ObjPropertyCol col;
    SetColItem(col, Variant(u"one"), QStringLiteral("ObjName"));
    SetColItem(col, Variant(2), QStringLiteral("QorNum"));
    SetColItem(col, Variant(u"QOR3"), QStringLiteral("OBJNAME"));
    ASSERT_EQ(col.count(), 2);
    EXPECT_EQ(col.keys(), QStringList({QStringLiteral("QorNum"), QStringLiteral("OBJNAME")}));
    EXPECT_EQ(GetColItem(col, QStringLiteral("objname")).toString(), QStringLiteral("QOR3"));
}

TEST(ObjPropertyCol, AbsentKeys)
{
    ObjPropertyCol col;
    RemoveColItem(col, QStringLiteral("nothing"));
    EXPECT_FALSE(HasColItem(col, QStringLiteral("nothing")));
    EXPECT_TRUE(GetColItem(col, QStringLiteral("nothing")).isEmpty());
    SetColItem(col, Variant(u""), QStringLiteral("Blank"));
    EXPECT_TRUE(HasColItem(col, QStringLiteral("blank")));
    RemoveColItem(col, QStringLiteral("BLANK"));
    EXPECT_EQ(col.count(), 0);
}

// Keys removed from the middle, set again in another spelling, outside
// ASCII, and a copy that goes its own way: every key is still found under
// any spelling, at its place in the order.
TEST(ObjPropertyCol, LookupsFollowRemovalsAndRespellings)
{
    ObjPropertyCol col;
    for (const char16_t *key : {u"ObjName", u"QorNum", u"PmsNum", u"\u00c4rger", u"MonMask", u"Last"})
        col.set(QString::fromUtf16(key), Variant(QString::fromUtf16(key)));
    col.remove(QStringLiteral("qornum"));
    col.set(QStringLiteral("OBJNAME"), Variant(u"QOR3"));
    const ObjPropertyCol copy = col;
    col.remove(QStringLiteral("\u00e4RGER"));
    col.set(QStringLiteral("Added"), Variant(u"added"));

    EXPECT_EQ(col.keys(), QStringList({QStringLiteral("PmsNum"), QStringLiteral("MonMask"), QStringLiteral("Last"),
                                       QStringLiteral("OBJNAME"), QStringLiteral("Added")}));
    const struct
    {
        QString key;
        QString value; // empty: absent
    } cases[] = {
        {QStringLiteral("objname"), QStringLiteral("QOR3")}, {QStringLiteral("ObjName"), QStringLiteral("QOR3")},
        {QStringLiteral("OBJNAME"), QStringLiteral("QOR3")}, {QStringLiteral("QorNum"), QString()},
        {QStringLiteral("pmsnum"), QStringLiteral("PmsNum")}, {QStringLiteral("MONMASK"), QStringLiteral("MonMask")},
        {QStringLiteral("last"), QStringLiteral("Last")},     {QStringLiteral("ADDED"), QStringLiteral("added")},
        {QStringLiteral("\u00c4rger"), QString()},           {QStringLiteral("Obj"), QString()},
        {QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        EXPECT_EQ(col.contains(c.key), !c.value.isEmpty());
        EXPECT_EQ(col.value(c.key).toString(), c.value);
    }
    for (qsizetype i = 0; i < col.count(); ++i)
        EXPECT_EQ(col.value(col.keys().at(i).toLower()).toString(), col.at(int(i)).toString());

    // The copy kept what the original had when it was taken.
    EXPECT_EQ(copy.count(), 5);
    EXPECT_EQ(copy.value(QStringLiteral("\u00e4rger")).toString(), QStringLiteral("\u00c4rger"));
    EXPECT_EQ(copy.value(QStringLiteral("objname")).toString(), QStringLiteral("QOR3"));
    EXPECT_FALSE(copy.contains(QStringLiteral("Added")));
}

class RuntimeControls : public qortest::VirtualTimeTest
{
protected:
    ControlHost form;
    ObjPropertyCol col;
    void SetUp() override { SetColItem(col, Variant::object(&form), QStringLiteral("ObjForm")); }
};

TEST_F(RuntimeControls, AddFindsTheSameControlAgain)
{
    RuntimeControl *a = AddCtrl(QStringLiteral("timQOR1Prot"), TimerControl::ClassId, col);
    RuntimeControl *b = AddCtrl(QStringLiteral("timqor1prot"), TimerControl::ClassId, col);
    EXPECT_EQ(a, b);
    EXPECT_NE(qobject_cast<TimerControl *>(a), nullptr);
    EXPECT_EQ(form.controlNames(), QStringList{QStringLiteral("timQOR1Prot")});
}

TEST_F(RuntimeControls, GivenControlWinsOverLookup)
{
    RuntimeControl *onForm = AddCtrl(QStringLiteral("timX"), TimerControl::ClassId, col);
    TimerControl own(QStringLiteral("timX"));
    EXPECT_EQ(AddCtrl(QStringLiteral("timX"), TimerControl::ClassId, col, &own), &own);
    EXPECT_EQ(form.findControl(QStringLiteral("timX")), onForm);
}

TEST_F(RuntimeControls, RemoveAndFailures)
{
    EXPECT_FALSE(RemoveCtrl(QStringLiteral("never"), col));
    AddCtrl(QStringLiteral("timMonSavLog"), TimerControl::ClassId, col);
    EXPECT_TRUE(RemoveCtrl(QStringLiteral("timMonSavLog"), col));
    EXPECT_FALSE(RemoveCtrl(QStringLiteral("timMonSavLog"), col));
    EXPECT_THROW(form.control(QStringLiteral("timMonSavLog")), RaisedError);
    EXPECT_THROW(AddCtrl(QStringLiteral("x"), QStringLiteral("No.SuchClass"), col), RaisedError);

    ObjPropertyCol noWindow;
    EXPECT_THROW(AddCtrl(QStringLiteral("x"), TimerControl::ClassId, noWindow), RaisedError);
    EXPECT_FALSE(RemoveCtrl(QStringLiteral("x"), noWindow));
    // The removed control is released from the loop.
    loop.pump(0);
}

TEST_F(RuntimeControls, ControlsGoWithTheirWindow)
{
    QPointer<RuntimeControl> c;
    {
        ControlHost shortLived;
        ObjPropertyCol other;
        SetColItem(other, Variant::object(&shortLived), QStringLiteral("ObjForm"));
        c = AddCtrl(QStringLiteral("timY"), TimerControl::ClassId, other);
        ASSERT_TRUE(c);
    }
    EXPECT_FALSE(c);
}

TEST_F(RuntimeControls, TimerMayRemoveItselfFromItsTick)
{
    auto *timer = qobject_cast<TimerControl *>(AddCtrl(QStringLiteral("timSelf"), TimerControl::ClassId, col));
    int ticks = 0;
    QObject::connect(timer, &TimerControl::tick, [&] {
        ++ticks;
        RemoveCtrl(QStringLiteral("timSelf"), col);
    });
    QPointer<TimerControl> guard(timer);
    timer->setInterval(100);
    timer->setEnabled(true);
    loop.advance(1000);
    EXPECT_EQ(ticks, 1);
    EXPECT_FALSE(guard);
    EXPECT_EQ(loop.activeTimerCount(), 0);
}

} // namespace
