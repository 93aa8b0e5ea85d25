// The simulated transport: it connects to nothing, follows the allowed
// state at once and ends every sent record at the monitor.
#include "monitor/MonLineTags.h"
#include "simulator/SimTestKit.h"
#include "support/VirtualTime.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "simulator/CommSimClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {


class CommSimTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        comm.SetCommEvt(&sink);
        ASSERT_TRUE(comm.Init(col));
    }
    ObjPropertyCol col;
    CommSimClass comm;
    RecordingCommSink sink;
};

TEST_F(CommSimTest, ANewTransportIsOffAndRefusesToSend)
{
    EXPECT_EQ(sink.monOf(MonMessLvl3), QStringList{QStringLiteral("Init CommSimClass-->done")});
    qint32 result = 256;
    EXPECT_FALSE(comm.Send(QStringLiteral("<GuestIn/>"), result, QStringLiteral("mon")));
    EXPECT_EQ(result & 1, 1);
    EXPECT_EQ(result & 256, 256);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommSimClass/Send"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient CommState:\"Off\" to send:\"mon\""));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].buffer, QStringLiteral("<GuestIn/>"));
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(CommSimTest, StateChangesAreReportedExceptBetweenOffAndAsyn)
{
    EXPECT_TRUE(comm.CommAllow(CommSync));
    EXPECT_EQ(sink.monOf(MonCommState), QStringList{QStringLiteral("0")});
    EXPECT_EQ(sink.changes, QList<qint16>{0});
    sink.mon.clear();
    EXPECT_TRUE(comm.CommAllow(CommSync));
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(comm.CommAllow(CommAsyn));
    EXPECT_EQ(sink.changes, (QList<qint16>{0, -1}));
    EXPECT_TRUE(comm.CommAllow(CommOff));
    EXPECT_EQ(sink.monOf(MonCommState).last(), QStringLiteral("-2"));
    EXPECT_EQ(sink.changes, (QList<qint16>{0, -1}));
    EXPECT_EQ(comm.State(), CommOff);
}

TEST_F(CommSimTest, AnUnmovedStateIsShownOnceAndNotRepeatedBySends)
{
    // The first look after Init shows the state, even the unmoved Off.
    EXPECT_EQ(comm.State(), CommOff);
    EXPECT_EQ(sink.monOf(MonCommState), QStringList{QStringLiteral("-2")});
    EXPECT_EQ(comm.State(), CommOff);
    EXPECT_EQ(sink.monOf(MonCommState).size(), 1);
    EXPECT_TRUE(sink.changes.isEmpty());

    comm.CommAllow(CommSync);
    sink.mon.clear();
    sink.changes.clear();
    for (int i = 0; i < 3; ++i) {
        qint32 result = 256;
        EXPECT_TRUE(comm.Send(QStringLiteral("<GuestIn/>"), result, QStringLiteral("r")));
        EXPECT_EQ(comm.State(), CommSync);
    }
    EXPECT_TRUE(sink.monOf(MonCommState).isEmpty());
    EXPECT_TRUE(sink.changes.isEmpty());
    EXPECT_EQ(sink.monOf(MonRecReceived).size(), 3);

    // A move is shown and reported as before; a new Init shows again.
    comm.CommAllow(CommAsyn);
    EXPECT_EQ(comm.State(), CommAsyn);
    EXPECT_EQ(sink.monOf(MonCommState), QStringList{QStringLiteral("-1")});
    EXPECT_EQ(sink.changes, QList<qint16>{-1});
    ASSERT_TRUE(comm.Init(col));
    sink.mon.clear();
    EXPECT_EQ(comm.State(), CommOff);
    EXPECT_EQ(sink.monOf(MonCommState), QStringList{QStringLiteral("-2")});
}

TEST_F(CommSimTest, SyncTakesTheRecordToTheMonitorOnly)
{
    comm.CommAllow(CommSync);
    sink.mon.clear();
    qint32 result = 256;
    EXPECT_TRUE(comm.Send(QStringLiteral("<GuestIn RoomNum=\"1\"/>"), result, QStringLiteral("shown")));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(sink.monOf(MonRecReceived), QStringList{QStringLiteral("shown")});
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_TRUE(sink.errors.empty());
    loop.advance(10000);
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(CommSimTest, AnEmptyBufferIsRaisedButNotTaken)
{
    comm.CommAllow(CommSync);
    sink.mon.clear();
    sink.changes.clear();
    qint32 result = 256;
    EXPECT_FALSE(comm.Send(QString(), result, QString()));
    EXPECT_EQ(result, 256);
    EXPECT_EQ(sink.sent.size(), 1u);
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_TRUE(sink.changes.isEmpty());
}

TEST_F(CommSimTest, DisabledStateIsKeptAndNamedInTheRefusal)
{
    comm.CommAllow(CommDisbl);
    EXPECT_EQ(comm.State(), CommDisbl);
    qint32 result = 0;
    EXPECT_FALSE(comm.Send(QStringLiteral("x"), result, QStringLiteral("x")));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("\"Disbl\"")));
}

TEST_F(CommSimTest, DatabaseMembersDoNothing)
{
    Variant id;
    EXPECT_FALSE(comm.GetNextId(QStringLiteral("T"), id));
    EXPECT_FALSE(comm.Query(QStringLiteral("select 1")));
    EXPECT_TRUE(comm.ReadField(Variant(QStringLiteral("F"))).isEmpty());
    EXPECT_FALSE(comm.NextRec());
}

} // namespace
