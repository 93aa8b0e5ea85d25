// The TCP client on the fake network and a virtual clock: connect attempts
// every two seconds, the peer going away, sends and receives.
#include "TransportTestKit.h"

#include "core/CodePage.h"
#include "core/QorErrorModule.h"
#include "transports/CommTcpClienClass.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Exercises the TCP client against a fake network whose ports accept only when a test says so.
// Init prepares a socket and a timer, CommAllow starts the first attempt, and timer ticks repeat
// it until a connection stands. Tests move the virtual clock by exact amounts and count the
// socket's connects, while the sink shows what reaches the owner. A failed attempt and a lost
// connection are treated differently, and both paths are covered.
class TcpClienTest : public ::testing::Test
{
protected:
    bool init(const QString &port = QStringLiteral("5002"), const QString &param = QStringLiteral("LOCAL"))
    {
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/C"));
        rig.setComm(QStringLiteral("Port"), port);
        rig.setComm(QStringLiteral("Param"), param);
        rig.setKind(QStringLiteral("TCP_C"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
        client.SetCommEvt(&sink);
        return client.Init(rig.col);
    }
    // The socket is found by the name built from the object name QOR1. The tests ask for it only
    // after init.
    FakeSocketPort *socket() const { return FakeSocketPort::find(QStringLiteral("tcpQOR1")); }

    TransportRig rig;
    RecordingCommSink sink;
    CommTcpClienClass client;
};

} // namespace

TEST_F(TcpClienTest, InitConnectsNothing)
{
    ASSERT_TRUE(init());
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("Init CommTcpClienClass(5002:LOCAL)-->done")});
    ASSERT_NE(socket(), nullptr);
    // After Init the socket and the timer exist, but nothing has been dialled. Connecting is left
    // to CommAllow.
    EXPECT_EQ(socket()->connects, 0);
    EXPECT_EQ(client.State(), CommOff);
    EXPECT_NE(rig.host.findControl(QStringLiteral("timQOR1CommTcpClienClass")), nullptr);
}

TEST_F(TcpClienTest, RetriesEveryTwoSecondsWithoutTellingTheOwner)
{
    ASSERT_TRUE(init());
    ASSERT_TRUE(client.CommAllow(CommSync));
    // The first attempt is made inside CommAllow itself, without waiting for a tick.
    EXPECT_EQ(socket()->connects, 1);
    EXPECT_EQ(socket()->remoteHostIp(), QStringLiteral("127.0.0.1"));
    // The interval is pinned to the millisecond: nothing at 1999, the second attempt at 2000.
    // Another 4000 ms bring the ticks at 4000 and 6000, so the count ends at 4.
    rig.loop.advance(1999);
    EXPECT_EQ(socket()->connects, 1);
    rig.loop.advance(1);
    EXPECT_EQ(socket()->connects, 2);
    rig.loop.advance(4000);
    EXPECT_EQ(socket()->connects, 4);
    EXPECT_TRUE(sink.states.empty());
    // The panel shows each attempt as Off then Asyn.
    const QList<qint32> panel = sink.panel();
    // The last four panel entries cover the last two attempts, two entries each. The owner's state
    // list stays empty meanwhile.
    EXPECT_EQ(panel.mid(panel.size() - 4), (QList<qint32>{CommOff, CommAsyn, CommOff, CommAsyn}));

    // The peer starts listening: the next attempt connects and the timer stops.
    FakeNet::get().accepting.insert(5002);
    // This tick, at 8000 ms, makes the fifth attempt, and it connects within the same advance. The
    // 10000 ms further down would hold five more ticks if the timer still ran.
    rig.loop.advance(2000);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("CommTcpClienClass --> ConnectEvent"));
    const int connects = socket()->connects;
    EXPECT_EQ(client.State(), CommSync);
    rig.loop.advance(10000);
    EXPECT_EQ(socket()->connects, connects);
}

TEST_F(TcpClienTest, RefusedAttemptsKeepRetrying)
{
    ASSERT_TRUE(init());
    ASSERT_TRUE(client.CommAllow(CommSync));
    // A refusal closes the socket but starts no new attempt at once. The second connect comes with
    // the tick at 2000 ms, and the owner hears of neither.
    socket()->fail(10061, QStringLiteral("Connection refused"));
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Error)"));
    EXPECT_EQ(socket()->state(), TcpSocketPort::SockClosed);
    rig.loop.advance(2000);
    EXPECT_EQ(socket()->connects, 2);
    EXPECT_TRUE(sink.states.empty());
}

TEST_F(TcpClienTest, ConnectsToTheClientsEntryOfPort)
{
    // An entry marked C is taken wherever it stands. In an unmarked pair the client takes the
    // first part, so "5001|5002" connects to 5001, and a single number is used as it is. A Param
    // other than LOCAL is passed on as the host unchanged.
    const struct
    {
        const char *port;
        const char *param;
        const char *host;
        quint16 connectsTo;
    } cases[] = {
        {"S5001|C5002", "LOCAL", "127.0.0.1", 5002},
        {"C5002|S5001", "LOCAL", "127.0.0.1", 5002},
        {"5002", "LOCAL", "127.0.0.1", 5002},
        {"5001|5002", "LOCAL", "127.0.0.1", 5001},
        // Only the exact word names this computer.
        {"5002", "local", "local", 5002},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        TransportRig rig2;
        CommTcpClienClass client2;
        rig2.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/C"));
        rig2.setComm(QStringLiteral("Port"), QString::fromUtf8(c.port));
        rig2.setComm(QStringLiteral("Param"), QString::fromUtf8(c.param));
        rig2.setKind(QStringLiteral("TCP_C"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
        // No sink is set on this client, so Init and CommAllow also have to work without an owner
        // listening.
        ASSERT_TRUE(client2.Init(rig2.col));
        ASSERT_TRUE(client2.CommAllow(CommSync));
        const FakeSocketPort *s = FakeSocketPort::find(QStringLiteral("tcpQOR1"));
        EXPECT_EQ(s->remotePort(), c.connectsTo);
        EXPECT_EQ(s->remoteHostIp(), QString::fromUtf8(c.host));
    }
}

TEST_F(TcpClienTest, EmptyParamNeverConnects)
{
    // Without a host, CommAllow still answers True, but the 6000 ms pass with no connect and the
    // state stays Off. The return value alone does not show that a connection is being tried.
    ASSERT_TRUE(init(QStringLiteral("5002"), QString()));
    ASSERT_TRUE(client.CommAllow(CommSync));
    rig.loop.advance(6000);
    EXPECT_EQ(socket()->connects, 0);
    EXPECT_EQ(client.State(), CommOff);
}

TEST_F(TcpClienTest, AGonePeerLeavesItOffUntilTheOwnerCyclesIt)
{
    FakeNet::get().accepting.insert(5002);
    ASSERT_TRUE(init());
    ASSERT_TRUE(client.CommAllow(CommSync));
    rig.loop.advance(0);
    ASSERT_EQ(client.State(), CommSync);

    // Losing a standing connection is not handled like a refused attempt. The owner is told Off,
    // and no retry follows during the next 10000 ms.
    socket()->peerCloses();
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Close)"));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync, CommOff}));
    const int connects = socket()->connects;
    rig.loop.advance(10000);
    EXPECT_EQ(socket()->connects, connects);

    // The link supervision takes it down and up again.
    client.CommAllow(CommOff);
    ASSERT_TRUE(client.CommAllow(CommSync));
    rig.loop.advance(0);
    EXPECT_EQ(sink.states.back(), CommSync);
    // One cycle by the owner costs exactly one connect, as the peer is still accepting.
    EXPECT_EQ(socket()->connects, connects + 1);
}

TEST_F(TcpClienTest, SendsAndReceivesBytes)
{
    FakeNet::get().accepting.insert(5002);
    ASSERT_TRUE(init());
    qint32 result = 0;
    // Not connected yet.
    EXPECT_FALSE(client.Send(QStringLiteral("abc"), result, QStringLiteral("abc")));
    EXPECT_EQ(sink.errors.back().number, Comm_State);
    EXPECT_EQ(sink.errors.back().descr, QStringLiteral("Insufficient CommState:\"Off\" to send:\"abc\""));

    ASSERT_TRUE(client.CommAllow(CommSync));
    rig.loop.advance(0);
    // Bit 0x100 is set beforehand to show that a successful Send clears it: 0x100 becomes 0.
    result = 0x100;
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end. The bytes must reach the socket unchanged.
    const QByteArray bytes("\x00\x02\xFF\x7F", 4);
    EXPECT_TRUE(client.Send(BytesToDeviceString(bytes), result));
    EXPECT_EQ(socket()->allWritten(), bytes);
    EXPECT_EQ(result, 0);

    // TCP keeps no record borders, so one record arrives in two pieces. The client hands up the
    // bytes without assembling them, and the test joins the pieces before it compares.
    socket()->peerSends(QByteArray("\x02par", 4));
    socket()->peerSends(QByteArray("t\x03", 2));
    EXPECT_EQ(sink.received.join(QString()), BytesToDeviceString(QByteArray("\x02part\x03", 6)));
}

TEST_F(TcpClienTest, APortThatIsNoNumberFailsCommAllow)
{
    // Init takes the text of Port without converting it. The failure shows first in CommAllow,
    // which needs the number to connect.
    ASSERT_TRUE(init(QStringLiteral("port")));
    EXPECT_FALSE(client.CommAllow(CommSync));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommTcpClienClass/CommAllow(Sync)/")));
    EXPECT_EQ(sink.actions[0], QStringLiteral("CommAllow unsuccessful!"));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
    // Later ticks report without a box and never end the program.
    rig.loop.advance(2000);
    // The failed CommAllow left the timer running, so the tick at 2000 ms adds exactly one more
    // error.
    ASSERT_EQ(sink.errors.size(), 2u);
    EXPECT_EQ(sink.errors[1].msgBox, -1);
}
