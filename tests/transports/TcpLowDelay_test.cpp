// Low delay on every kind of TCP end the program's transports open: the
// option is read back from the system on the end the transport owns, while
// the test's own end, left as it comes, shows that the reading tells the
// two apart. An end without the option holds each short record back until
// the peer acknowledges the one before.
#include "TransportTestKit.h"
#include "support/SocketProbe.h"
#include "support/TestPorts.h"

#include "core/EventLoop.h"
#include "transports/CommTcp2PortClass.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpNpClienClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"
#include "transports/CommTcpSvrClass.h"
#include "transports/QtTcpSocketPort.h"
#include "transports/TcpSettings.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>

using namespace qor;
using namespace qortest;

namespace {

bool waitFor(const std::function<bool()> &done)
{
    return WaitUntil(done, 10000, 5);
}

// One object's surroundings on the real sockets of the loopback address.
class LowDelayTest : public ::testing::Test
{
protected:
    LowDelayTest()
    {
        RegisterQtTcpSocketClass();
        QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
        comm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        comm(QStringLiteral("CheckState"), QStringLiteral("Y"));
    }
    ~LowDelayTest() override
    {
        QtTcpSocketPort::setListenAddress(QHostAddress::Any);
        EventLoop::current().pump(20);
    }

    void comm(const QString &attr, const QString &value)
    {
        settings.set(QStringLiteral("./QOR5/QOR1/COMM"), attr, value);
    }
    void kind(const QString &layer1, const QString &port)
    {
        comm(QStringLiteral("Layer1"), layer1);
        comm(QStringLiteral("Port"), port);
        settings.set(QStringLiteral("./QOR5/QOR1/COMM/") + QString(layer1).replace(QLatin1Char('/'), QLatin1Char('_')),
                     QStringLiteral("SendTimeOut"), QStringLiteral("0"));
    }

    // The test's peer that connects to the transport's listening port.
    QTcpSocket *connectTo(quint16 port)
    {
        auto *socket = new QTcpSocket;
        peers.emplace_back(socket);
        socket->connectToHost(QHostAddress::LocalHost, port);
        return waitFor([socket] { return socket->state() == QAbstractSocket::ConnectedState; }) ? socket : nullptr;
    }
    // The test's end of the connection the transport makes to listener.
    QTcpSocket *acceptOn(QTcpServer &listener)
    {
        if (!waitFor([&] { return listener.hasPendingConnections(); }))
            return nullptr;
        QTcpSocket *socket = listener.nextPendingConnection();
        peers.emplace_back(socket);
        socket->setParent(nullptr);
        return socket;
    }

    // The transport's end of the test's connection sends at once; the
    // test's own end was left as Qt makes it.
    static void expectLowDelayOnTheTransportsEnd(const QTcpSocket *peer)
    {
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(waitFor([peer] { return LowDelayOfPeer(*peer).has_value(); }));
        EXPECT_EQ(LowDelayOfPeer(*peer), true);
        EXPECT_EQ(LowDelayOf(*peer), false);
    }

    SettingsTable settings;
    ObjPropertyCol col;
    ControlHost host;
    RecordingCommSink sink;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
};

} // namespace

TEST_F(LowDelayTest, TheServerTransportsEndOfAnAcceptedConnection)
{
    kind(QStringLiteral("TCP/S"), QStringLiteral("0"));
    CommTcpServClass server;
    server.SetCommEvt(&sink);
    ASSERT_TRUE(server.Init(col));
    ASSERT_TRUE(server.CommAllow(CommSync));
    QTcpSocket *peer = connectTo(server.hostWindow()->element(0)->localPort());
    ASSERT_TRUE(waitFor([&] { return server.State() == CommSync; }));
    expectLowDelayOnTheTransportsEnd(peer);
    server.CommAllow(CommOff);
}

TEST_F(LowDelayTest, TheClientTransportsConnectionAndItsNextOne)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    kind(QStringLiteral("TCP/C"), QString::number(listener.serverPort()));
    CommTcpClienClass client;
    client.SetCommEvt(&sink);
    ASSERT_TRUE(client.Init(col));
    ASSERT_TRUE(client.CommAllow(CommSync));
    expectLowDelayOnTheTransportsEnd(acceptOn(listener));

    // A connection made again is a new socket that gets it too.
    client.CommAllow(CommOff);
    ASSERT_TRUE(client.CommAllow(CommSync));
    expectLowDelayOnTheTransportsEnd(acceptOn(listener));
    client.CommAllow(CommOff);
}

TEST_F(LowDelayTest, TheConnectHoldClientsConnectionForASend)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    kind(QStringLiteral("TCP/NC"), QString::number(listener.serverPort()));
    comm(QStringLiteral("ConnectHoldTime"), QStringLiteral("5000"));
    CommTcpNpClienClass client;
    client.SetCommEvt(&sink);
    ASSERT_TRUE(client.Init(col));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(client.Send(QStringLiteral("record")));
    expectLowDelayOnTheTransportsEnd(acceptOn(listener));
    client.CommAllow(CommOff);
}

TEST_F(LowDelayTest, BothConnectionsOfTheTwoPortTransport)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    const quint16 serverPort = ClaimPort();
    kind(QStringLiteral("TCP2"), QStringLiteral("S%1|C%2").arg(serverPort).arg(listener.serverPort()));
    CommTcp2PortClass two;
    two.SetCommEvt(&sink);
    ASSERT_TRUE(two.Init(col));
    two.CommAllow(CommSync);
    expectLowDelayOnTheTransportsEnd(acceptOn(listener));
    expectLowDelayOnTheTransportsEnd(connectTo(serverPort));
    two.CommAllow(CommOff);
}

// The interface server's workstation port and the payment gateway's
// connections: every accepted workstation.
TEST_F(LowDelayTest, EveryWorkstationOfTheMultiClientServer)
{
    col.set(QStringLiteral("ObjName"), QStringLiteral("PMS1"));
    settings.set(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), QStringLiteral("SERV"));
    settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("Layer1"), QStringLiteral("DBS"));
    settings.set(QStringLiteral("./QOR5/PMS1/COMM/DBS"), QStringLiteral("MsqTcpDns"), QStringLiteral("N"));
    RecordingSvrSink svrSink;
    CommTcpSvrClass svr;
    svr.SetCommEvt(&svrSink);
    ASSERT_TRUE(svr.Init(QStringLiteral("0"), col));
    ASSERT_EQ(svr.Connect(), CommAsyn);
    const quint16 port = svr.hostWindow()->element(0)->localPort();
    for (int index = 1; index <= 2; ++index) {
        SCOPED_TRACE(index);
        QTcpSocket *peer = connectTo(port);
        ASSERT_TRUE(waitFor([&] { return svr.State(index) == CommSync; }));
        expectLowDelayOnTheTransportsEnd(peer);
    }
    svr.Closed();
}
