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
