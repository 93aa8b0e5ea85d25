// The TCP client with connect hold: a connection per send, held for the hold
// time and while the owner waits for replies, closed on the next tick.
#include "TransportTestKit.h"

#include "layers/QorQueueClass.h"
#include "core/QorErrorModule.h"
#include "transports/CommTcpNpClienClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Checks a TCP client that opens a connection for each send and closes it after a hold time, while
// the state it reports stays independent of the socket. CheckState decides how CommAllow reaches
// Sync: through one test connection, or at once. Send waits inside the call for its connection, so
// the virtual clock moves during it. The send queue handed over in the settings tells the client
// whether replies are still due, which keeps the connection open beyond the hold time.
class TcpNpClienTest : public ::testing::Test
{
protected:
    bool init(const QString &checkState = QStringLiteral("N"), const QString &hold = QStringLiteral("3000"))
    {
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/NC"));
        rig.setComm(QStringLiteral("Port"), QStringLiteral("5003"));
        rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        rig.setComm(QStringLiteral("CheckState"), checkState);
        rig.setComm(QStringLiteral("ConnectHoldTime"), hold);
        // The queue has to be in the collection before Init, as the client gets its view of
        // awaited replies from there.
        rig.col.set(QStringLiteral("Qor5FormSendQ"), Variant::object(&queue));
        client.SetCommEvt(&sink);
        return client.Init(rig.col);
    }
    FakeSocketPort *socket() const { return FakeSocketPort::find(QStringLiteral("tcpQOR1")); }
    bool connected() const { return socket()->state() == TcpSocketPort::SockConnected; }

    // The client is declared last and therefore destroyed first, while the queue, the sink and the
    // rig it was given are still there.
    TransportRig rig;
    QorQueueClass queue;
    RecordingCommSink sink;
    CommTcpNpClienClass client;
};

} // namespace

TEST_F(TcpNpClienTest, TestConnectionThenSyncWithoutAConnection)
{
    FakeNet::get().accepting.insert(5003);
    ASSERT_TRUE(init());
    EXPECT_EQ(sink.lines(6).first(), QStringLiteral("Init CommTcpNpClienClass(5003:LOCAL)-->done"));
    ASSERT_TRUE(client.CommAllow(CommSync));
    // With CheckState N, CommAllow opens a real connection as a test, and Sync is reported only
    // once it stands.
    EXPECT_EQ(socket()->connects, 1);
    rig.loop.advance(0);
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("CommTcpNpClienClass --> ConnectEvent"));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
    // The tick at 2000 ms closes the test connection. The state stays Sync and the owner gets no
    // second report, because an open socket is not part of being ready.
    rig.loop.advance(2000);
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("TcpClien --> Closed"));
    EXPECT_FALSE(connected());
    EXPECT_EQ(client.State(), CommSync);
    EXPECT_EQ(sink.states.size(), 1u);
}

TEST_F(TcpNpClienTest, CheckStateReportsSyncWithoutConnecting)
{
    ASSERT_TRUE(init(QStringLiteral("Y")));
    ASSERT_TRUE(client.CommAllow(CommSync));
    // Nothing accepts on port 5003 here, so Sync with CheckState Y says nothing about whether the
    // peer can be reached.
    EXPECT_EQ(socket()->connects, 0);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
}

TEST_F(TcpNpClienTest, EachSendConnectsAndTheHoldTimeCloses)
{
    FakeNet::get().accepting.insert(5003);
    ASSERT_TRUE(init(QStringLiteral("Y")));
    ASSERT_TRUE(client.CommAllow(CommSync));
    qint32 result = 0x100;
    // No advance is needed between CommAllow and the check of the bytes: Send connects and waits
    // by itself before it writes.
    EXPECT_TRUE(client.Send(QStringLiteral("one"), result));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(socket()->connects, 1);
    EXPECT_EQ(socket()->allWritten(), QByteArray("one"));
    rig.loop.advance(1000);
    // A second send closes and opens again before it sends.
    const int closes = socket()->closes;
    EXPECT_TRUE(client.Send(QStringLiteral("two")));
    EXPECT_EQ(socket()->connects, 2);
    EXPECT_GT(socket()->closes, closes);
    // The hold time counts from the second send, made at 1000 ms. The connection is still up at
    // 3999 ms and gone at 4000, although the first send's 3000 ms had already run out at 3000.
    rig.loop.advance(2999);
    EXPECT_TRUE(connected());
    rig.loop.advance(1);
    EXPECT_FALSE(connected());
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("TcpClien --> Closed"));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(TcpNpClienTest, AnAwaitedReplyHoldsTheConnection)
{
    FakeNet::get().accepting.insert(5003);
    ASSERT_TRUE(init(QStringLiteral("Y")));
    ASSERT_TRUE(client.CommAllow(CommSync));
    // The queue entry ref1 stands for a request whose reply is due. While it is there, the 3000 ms
    // hold time can pass three times over without a close.
    queue.SetQueue(QStringLiteral("<PostInquiry/>"), QStringLiteral("ref1"), true, 4);
    EXPECT_TRUE(client.Send(QStringLiteral("req")));
    rig.loop.advance(9000);
    EXPECT_TRUE(connected());
    socket()->peerSends("reply");
    EXPECT_EQ(sink.received, QStringList{QStringLiteral("reply")});
    // Removing the entry by its key ends the waiting, and the connection is closed within the next
    // 3000 ms.
    queue.ClearQueue(QStringLiteral("ref1"));
    rig.loop.advance(3000);
    EXPECT_FALSE(connected());
}

TEST_F(TcpNpClienTest, UnreachablePeerFailsTheSendAfterThreeSeconds)
{
    // Both modes share the failing send but differ in what follows, so each pass builds its own
    // rig, queue, sink and client.
    for (const char *checkState : {"N", "Y"}) {
        SCOPED_TRACE(checkState);
        TransportRig rig2;
        QorQueueClass queue2;
        RecordingCommSink sink2;
        CommTcpNpClienClass client2;
        rig2.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/NC"));
        rig2.setComm(QStringLiteral("Port"), QStringLiteral("5003"));
        rig2.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        rig2.setComm(QStringLiteral("CheckState"), QString::fromUtf8(checkState));
        rig2.setComm(QStringLiteral("ConnectHoldTime"), QStringLiteral("3000"));
        rig2.col.set(QStringLiteral("Qor5FormSendQ"), Variant::object(&queue2));
        client2.SetCommEvt(&sink2);
        ASSERT_TRUE(client2.Init(rig2.col));
        ASSERT_TRUE(client2.CommAllow(CommSync));
        // Make the state Sync in both cases: the test connection never comes.
        FakeSocketPort::find(QStringLiteral("tcpQOR1"))->completeConnect();
        // Reaching Sync has already left reports in the sink. They are dropped so that the checks
        // below see only what Send causes.
        sink2.clear();

        // The time is read from the loop's own clock, which runs on while Send waits, so the
        // difference is the length of the wait.
        const qint64 start = rig2.loop.monotonicMs();
        qint32 result = 0;
        EXPECT_FALSE(client2.Send(QStringLiteral("x"), result, QStringLiteral("x")));
        EXPECT_GE(rig2.loop.monotonicMs() - start, 3000);
        ASSERT_EQ(sink2.errors.size(), 1u);
        EXPECT_EQ(sink2.errors[0].number, Comm_State);
        EXPECT_EQ(sink2.errors[0].descr,
                  QStringLiteral("Connect to \"127.0.0.1:5003\" not possible, can't send:\"x\""));
        EXPECT_EQ(result & 1, 1);
        // With CheckState Y the failed send takes the state to Off, and it is Sync again within
        // 3000 ms although no peer has appeared. With N the state stays Sync and the owner gets
        // only the error and the failure bit.
        if (QString::fromUtf8(checkState) == QStringLiteral("Y")) {
            EXPECT_EQ(sink2.states, (std::vector<qint16>{CommOff}));
            rig2.loop.advance(3000);
            EXPECT_EQ(sink2.states.back(), CommSync);
        } else {
            EXPECT_TRUE(sink2.states.empty());
            EXPECT_EQ(client2.State(), CommSync);
        }
    }
}

TEST_F(TcpNpClienTest, PeerClosingChangesOnlyTheMonitor)
{
    FakeNet::get().accepting.insert(5003);
    ASSERT_TRUE(init(QStringLiteral("Y")));
    ASSERT_TRUE(client.CommAllow(CommSync));
    EXPECT_TRUE(client.Send(QStringLiteral("a")));
    // The reports from CommAllow and the first send are cleared, so the single monitor line must
    // come from the peer's close.
    sink.clear();
    socket()->peerCloses();
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Close)")});
    EXPECT_TRUE(sink.states.empty());
    EXPECT_EQ(client.State(), CommSync);
    // The next send connects again.
    EXPECT_TRUE(client.Send(QStringLiteral("b")));
    // The same fake socket serves both connections, so the newest write is compared and not
    // everything written.
    EXPECT_EQ(socket()->written.last(), QByteArray("b"));
}

TEST_F(TcpNpClienTest, BadHoldTimeFailsInit)
{
    // The hold time is converted during Init, so a text that is no number already fails there.
    EXPECT_FALSE(init(QStringLiteral("N"), QStringLiteral("long")));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommTcpNpClienClass/Init/")));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
}

TEST_F(TcpNpClienTest, ATickDuringTheConnectWaitLeavesTheSendAlone)
{
    // Nothing accepts on the port, so the connect hangs until the test's own timer completes it.
    ASSERT_TRUE(init(QStringLiteral("Y")));
    ASSERT_TRUE(client.CommAllow(CommSync));
    // The peer answers only after the connect timer has ticked once.
    std::unique_ptr<Timer> late = rig.loop.createTimer();
    // 2500 ms lies after the connect timer's tick at 2000 and before Send gives up at 3000. A tick
    // that closed the waiting socket would make this send fail.
    late->setInterval(2500);
    late->setTickHandler([&] {
        // The timer switches itself off to fire once. The state check below it completes only an
        // attempt that is still waiting, so a socket closed by the tick is not revived and the
        // test would notice.
        late->setEnabled(false);
        if (socket()->state() == TcpSocketPort::SockConnecting)
            socket()->completeConnect();
    });
    late->setEnabled(true);
    EXPECT_TRUE(client.Send(QStringLiteral("slow")));
    EXPECT_EQ(socket()->allWritten(), QByteArray("slow"));
    EXPECT_TRUE(sink.errors.empty());
}
