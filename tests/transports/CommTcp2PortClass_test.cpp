// The two-port TCP transport: a server and a client, one receiving and one
// sending, and their two states combined into one.
#include "TransportTestKit.h"

#include "core/QorErrorModule.h"
#include "transports/CommTcp2PortClass.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Drives a two-port TCP transport over fake sockets: one child receives, the other sends, and the
// owner is told a single combined state. The fixture fills the settings, registers a recording
// sink and calls Init. A test then raises the ceiling with CommAllow, turns the loop so that the
// client's connect can complete, and plays the remote side on the sockets. Results are read from
// the sink and from both children.
class Tcp2PortTest : public ::testing::Test
{
protected:
    bool init(const QString &port = QStringLiteral("S5010|C5011"), const QString &checkState = QStringLiteral("Y"))
    {
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP2"));
        rig.setComm(QStringLiteral("Port"), port);
        rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        rig.setComm(QStringLiteral("CheckState"), checkState);
        rig.setKind(QStringLiteral("TCP2"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
        // The sink is registered before Init because a failing Init reports its error through it,
        // which the port test counts on.
        two.SetCommEvt(&sink);
        return two.Init(rig.col);
    }
    CommTcpServClass *server() const
    {
        // Either child can be the server, depending on Port. The receiver is tried first and the
        // sender is the fallback, since qobject_cast gives null for a child of the other class.
        auto *s = qobject_cast<CommTcpServClass *>(two.receiver());
        return s ? s : qobject_cast<CommTcpServClass *>(two.sender());
    }
    FakeSocketPort *serverElement(int index) const
    {
        // Element 0 is the listening socket, element 1 the accepted peer. The cast is unchecked
        // and holds only while the host window's elements are FakeSocketPort objects.
        return static_cast<FakeSocketPort *>(server()->hostWindow()->element(index));
    }
    FakeSocketPort *clientSocket() const { return FakeSocketPort::find(QStringLiteral("tcpQOR1")); }

    // Members are destroyed in reverse order, so the transport goes first, while the sink and the
    // rig it was given still exist.
    TransportRig rig;
    RecordingCommSink sink;
    CommTcp2PortClass two;
};

} // namespace

TEST_F(Tcp2PortTest, TheFirstLetterOfPortDecidesWhoReceives)
{
    ASSERT_TRUE(init(QStringLiteral("S5010|C5011")));
    EXPECT_NE(qobject_cast<CommTcpServClass *>(two.receiver()), nullptr);
    EXPECT_NE(qobject_cast<CommTcpClienClass *>(two.sender()), nullptr);
    two.CommAllow(CommSync);
    EXPECT_EQ(serverElement(0)->localPort(), 5010);
    EXPECT_EQ(clientSocket()->remotePort(), 5011);

    TransportRig rig2;
    CommTcp2PortClass other;
    rig2.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP2"));
    // The first part of Port belongs to the receiver in both spellings. Here C5010 makes it a
    // client to 5010, and S5011 makes the sender a server on 5011.
    rig2.setComm(QStringLiteral("Port"), QStringLiteral("C5010|S5011"));
    rig2.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
    rig2.setComm(QStringLiteral("CheckState"), QStringLiteral("Y"));
    rig2.setKind(QStringLiteral("TCP2"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
    ASSERT_TRUE(other.Init(rig2.col));
    EXPECT_NE(qobject_cast<CommTcpClienClass *>(other.receiver()), nullptr);
    other.CommAllow(CommSync);
    auto *sender = qobject_cast<CommTcpServClass *>(other.sender());
    ASSERT_NE(sender, nullptr);
    EXPECT_EQ(sender->hostWindow()->element(0)->localPort(), 5011);
    // Both rigs use the name tcpQOR1, so the lookup has to yield the newer socket: the first one
    // has remote port 5011.
    EXPECT_EQ(FakeSocketPort::find(QStringLiteral("tcpQOR1"))->remotePort(), 5010);
}

TEST_F(Tcp2PortTest, PortWithoutExactlyTwoPartsFailsInit)
{
    for (const char *port : {"S5010", "S5010|C5011|C5012"}) {
        SCOPED_TRACE(port);
        // The same fixture serves both passes, so the sink is emptied to let each pass count its
        // own single error.
        sink.clear();
        EXPECT_FALSE(init(QString::fromUtf8(port)));
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, Config_InvValue_CommPort);
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommTcp2PortClass/Init/ReadConf"));
        EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid value in: \"")));
        EXPECT_TRUE(sink.errors[0].descr.endsWith(QStringLiteral("XmlPath:<./QOR5/QOR1/COMM/Port>")));
        EXPECT_EQ(sink.errors[0].msgBox, 53);
    }
}

TEST_F(Tcp2PortTest, WithCheckStateBothConnectionsMustBeUp)
{
    // Only the client's target accepts by itself. The server's peer has to be played by hand with
    // request().
    FakeNet::get().accepting.insert(5011);
    ASSERT_TRUE(init());
    two.CommAllow(CommSync);
    rig.loop.advance(0);
    // The sender is connected, the receiver still waits for its peer.
    EXPECT_TRUE(sink.states.empty());
    EXPECT_EQ(sink.panel().last(), CommAsyn);
    EXPECT_EQ(two.State(), CommAsyn);

    // With the sender already up, this peer completes the pair. The owner gets one Sync for the
    // whole link, not one per child.
    serverElement(0)->request(QStringLiteral("127.0.0.1"), 40001);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
    EXPECT_EQ(two.State(), CommSync);

    // The receiver's peer goes: the link falls to what the receiver reports.
    serverElement(1)->peerCloses();
    EXPECT_EQ(sink.states.back(), CommAsyn);
}

TEST_F(Tcp2PortTest, WithoutCheckStateTheSenderAloneCounts)
{
    FakeNet::get().accepting.insert(5011);
    // No peer ever reaches the server on 5010 here, yet the link counts as Sync once the client
    // has its connection.
    ASSERT_TRUE(init(QStringLiteral("S5010|C5011"), QStringLiteral("N")));
    two.CommAllow(CommSync);
    rig.loop.advance(0);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
    EXPECT_EQ(two.State(), CommSync);
}

TEST_F(Tcp2PortTest, DataOnTheSendersConnectionIsReportedAndDelivered)
{
    FakeNet::get().accepting.insert(5011);
    ASSERT_TRUE(init());
    two.CommAllow(CommSync);
    rig.loop.advance(0);
    serverElement(0)->request(QStringLiteral("127.0.0.1"), 40001);

    serverElement(1)->peerSends("in");
    // Data coming in on the sending connection is not dropped: the owner gets it after "in",
    // together with one error that names the unexpected port.
    clientSocket()->peerSends("odd");
    EXPECT_EQ(sink.received, (QStringList{QStringLiteral("in"), QStringLiteral("odd")}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Global);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommTcp2PortClass/OnReceived"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Data received on TcpSend port"));

    qint32 result = 0;
    EXPECT_TRUE(two.Send(QStringLiteral("out"), result));
    EXPECT_EQ(clientSocket()->allWritten(), QByteArray("out"));
    // Sending uses the client's connection only, so the peer on the receiving side must have got
    // nothing.
    EXPECT_TRUE(serverElement(1)->written.isEmpty());
    ASSERT_EQ(sink.sent.size(), 1u);
}

TEST_F(Tcp2PortTest, SendWhileTheSenderIsDownIsRefusedByTheSender)
{
    // CommAllow is left out, so the sender is still down. The error keeps the child's own source
    // instead of the two-port class's, bit 0 of the result marks the failure, and the owner still
    // gets its one send notice.
    ASSERT_TRUE(init());
    qint32 result = 0;
    EXPECT_FALSE(two.Send(QStringLiteral("x"), result));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommTcpClienClass/Send"));
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(result & 1, 1);
    EXPECT_EQ(sink.sent.size(), 1u);
}
