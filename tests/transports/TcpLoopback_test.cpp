// The TCP transports over real Qt sockets on the loopback address, on the Qt
// event loop, and low delay on every kind of TCP end they open. Waits are
// bounded; nothing here depends on how long a step takes.
#include "TransportTestKit.h"
#include "support/SocketProbe.h"
#include "support/TestPorts.h"

#include "core/CodePage.h"
#include "core/EventLoop.h"
#include "core/QtEventLoop.h"
#include "core/QorErrorModule.h"
#include "layers/ProtFDXClass.h"
#include "transports/CommTcp2PortClass.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpNpClienClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"
#include "transports/CommTcpSvrClass.h"
#include "transports/QtTcpSocketPort.h"
#include "transports/TcpSettings.h"
#include "layers/SendResult.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

using namespace qor;
using namespace qortest;

namespace {

constexpr int WaitMs = 10000;

class LoopbackTest : public ::testing::Test
{
protected:
    LoopbackTest()
    {
        RegisterQtTcpSocketClass();
        QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
    }
    ~LoopbackTest() override { QtTcpSocketPort::setListenAddress(QHostAddress::Any); }

    // The port connected to a peer listening on loopback; far is the
    // peer's end.
    void connectPort(QtTcpSocketPort &port, QTcpServer &peer, std::unique_ptr<QTcpSocket> &far)
    {
        ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
        port.connectTo(QStringLiteral("127.0.0.1"), peer.serverPort());
        ASSERT_TRUE(waitFor([&] { return peer.hasPendingConnections(); }));
        far.reset(peer.nextPendingConnection());
        ASSERT_TRUE(waitFor([&] { return port.state() == TcpSocketPort::SockConnected; }));
    }

    // An object's collection on its own window.
    void object(ObjPropertyCol &col, ControlHost &host, const QString &name)
    {
        col.set(QStringLiteral("ObjName"), name);
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
    }
    // The interface server's object PMS1 with the multi-client server.
    void multiClientObject(ObjPropertyCol &col, ControlHost &host)
    {
        object(col, host, QStringLiteral("PMS1"));
        settings.set(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), QStringLiteral("SERV"));
        settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("Layer1"), QStringLiteral("DBS"));
        settings.set(QStringLiteral("./QOR5/PMS1/COMM/DBS"), QStringLiteral("MsqTcpDns"), QStringLiteral("N"));
    }
    void tcpSettings(const QString &objName, const QString &layer1, const QString &port)
    {
        const QString comm = QStringLiteral("./QOR5/") + objName + QStringLiteral("/COMM");
        settings.set(comm, QStringLiteral("Layer1"), layer1);
        settings.set(comm, QStringLiteral("Port"), port);
        settings.set(comm, QStringLiteral("Param"), QStringLiteral("LOCAL"));
        settings.set(comm, QStringLiteral("CheckState"), QStringLiteral("Y"));
        settings.set(comm + QLatin1Char('/') + QString(layer1).replace(QLatin1Char('/'), QLatin1Char('_')),
                     QStringLiteral("SendTimeOut"), QStringLiteral("0"));
    }
    static bool waitFor(const std::function<bool()> &done) { return WaitUntil(done, WaitMs, 5); }

    SettingsTable settings;
};

QByteArray allBytes()
{
    QByteArray bytes;
    for (int b = 0; b < 256; ++b)
        bytes.append(char(b));
    return bytes;
}

} // namespace

TEST_F(LoopbackTest, ServerAndClientTransportsCarryEveryByteBothWays)
{
    ObjPropertyCol serverCol, clientCol;
    ControlHost serverHost, clientHost;
    object(serverCol, serverHost, QStringLiteral("QOR1"));
    object(clientCol, clientHost, QStringLiteral("QOR2"));
    RecordingCommSink serverSink, clientSink;
    CommTcpServClass server;
    CommTcpClienClass client;
    server.SetCommEvt(&serverSink);
    client.SetCommEvt(&clientSink);

    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/S"), QStringLiteral("0"));
    ASSERT_TRUE(server.Init(serverCol));
    ASSERT_TRUE(server.CommAllow(CommSync));
    const quint16 port = server.hostWindow()->element(0)->localPort();
    ASSERT_NE(port, 0);

    tcpSettings(QStringLiteral("QOR2"), QStringLiteral("TCP/C"), QString::number(port));
    ASSERT_TRUE(client.Init(clientCol));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return client.State() == CommSync && server.State() == CommSync; }));
    EXPECT_EQ(clientSink.states, (std::vector<qint16>{CommSync}));
    EXPECT_EQ(serverSink.states, (std::vector<qint16>{CommSync}));

    const QByteArray bytes = allBytes();
    ASSERT_TRUE(client.Send(BytesToDeviceString(bytes)));
    ASSERT_TRUE(waitFor([&] { return serverSink.received.join(QString()).size() >= bytes.size(); }));
    EXPECT_EQ(DeviceStringToBytes(serverSink.received.join(QString())), bytes);

    ASSERT_TRUE(server.Send(BytesToDeviceString(bytes)));
    ASSERT_TRUE(waitFor([&] { return clientSink.received.join(QString()).size() >= bytes.size(); }));
    EXPECT_EQ(DeviceStringToBytes(clientSink.received.join(QString())), bytes);

    // The client goes away: the server waits for the next peer, which comes
    // when the client is allowed again.
    client.CommAllow(CommOff);
    ASSERT_TRUE(waitFor([&] { return serverSink.states.back() == CommAsyn; }));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return client.State() == CommSync && server.State() == CommSync; }));
    EXPECT_EQ(serverSink.states.back(), CommSync);
    EXPECT_TRUE(serverSink.errors.empty());
    EXPECT_TRUE(clientSink.errors.empty());
    server.CommAllow(CommOff);
    client.CommAllow(CommOff);
}

// A rebuilt object listens on its port while the loop has not yet deleted
// the object it replaces: releasing the old server frees the port at once.
TEST_F(LoopbackTest, AReleasedServerFreesItsPortForTheNextObjectAtOnce)
{
    ObjPropertyCol oldCol, newCol;
    ControlHost oldHost, newHost;
    object(oldCol, oldHost, QStringLiteral("QOR1"));
    object(newCol, newHost, QStringLiteral("QOR1"));
    RecordingCommSink oldSink, newSink;
    auto *old = new CommTcpServClass;
    old->SetCommEvt(&oldSink);
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/S"), QStringLiteral("0"));
    ASSERT_TRUE(old->Init(oldCol));
    ASSERT_TRUE(old->CommAllow(CommSync));
    const quint16 port = old->hostWindow()->element(0)->localPort();
    ASSERT_NE(port, 0);
    old->release();

    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/S"), QString::number(port));
    CommTcpServClass next;
    next.SetCommEvt(&newSink);
    ASSERT_TRUE(next.Init(newCol));
    EXPECT_TRUE(next.CommAllow(CommSync));
    EXPECT_TRUE(newSink.errors.empty());
    EXPECT_EQ(next.hostWindow()->element(0)->localPort(), port);
    next.CommAllow(CommOff);
    EventLoop::current().pump(50);
}

TEST_F(LoopbackTest, ClientKeepsTryingAPortWhereNobodyListens)
{
    // Claimed, so that no other test listens on it meanwhile.
    const quint16 port = qortest::ClaimPort();
    ASSERT_NE(port, 0);
    ObjPropertyCol col;
    ControlHost host;
    object(col, host, QStringLiteral("QOR1"));
    RecordingCommSink sink;
    CommTcpClienClass client;
    client.SetCommEvt(&sink);
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/C"), QString::number(port));
    ASSERT_TRUE(client.Init(col));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return sink.lines(6).contains(QStringLiteral("TcpClien --> DisConnectEvent(Tcp_Error)")); }));
    EXPECT_TRUE(sink.states.empty());

    // The peer starts listening: a later attempt connects.
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(waitFor([&] { return client.State() == CommSync; }));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));
    client.CommAllow(CommOff);
}

TEST_F(LoopbackTest, ASocketLetGoWhileItsDataIsHandledOutlivesAPumpInTheHandler)
{
    QtEventLoop qtLoop;
    ScopedEventLoop scope(&qtLoop);
    QTcpServer peer;
    QtTcpSocketPort port(QStringLiteral("T"));
    std::unique_ptr<QTcpSocket> far;
    ASSERT_NO_FATAL_FAILURE(connectPort(port, peer, far));

    // The handler lets the connection go and then lets events run, as a
    // framing that sends its acknowledgement does: the socket must outlive
    // the signal Qt is still emitting.
    bool handled = false;
    QObject::connect(&port, &TcpSocketPort::dataArrival, &port, [&] {
        if (handled)
            return;
        handled = true;
        port.close();
        EventLoop::current().pump(0);
    });
    far->write("x");
    far->flush();
    ASSERT_TRUE(waitFor([&] { return handled; }));
    EventLoop::current().pump(0);
    EXPECT_EQ(port.state(), TcpSocketPort::SockClosed);
}

TEST_F(LoopbackTest, BytesThatComeWhileTheirHandlerWaitsAreAnnouncedOnceItReturns)
{
    QtEventLoop qtLoop;
    ScopedEventLoop scope(&qtLoop);
    QTcpServer peer;
    QtTcpSocketPort port(QStringLiteral("T"));
    std::unique_ptr<QTcpSocket> far;
    ASSERT_NO_FATAL_FAILURE(connectPort(port, peer, far));

    // The first handler waits on the loop, as a framing that sends its
    // acknowledgement does, while the device's next bytes (the ACK of a
    // record that crossed it) come in: Qt does not announce them again from
    // inside the handler, so they must be announced once it returns, not
    // only when further bytes come.
    QByteArray got;
    int calls = 0;
    QObject::connect(&port, &TcpSocketPort::dataArrival, &port, [&] {
        ++calls;
        got += port.getData(-1);
        if (calls > 1)
            return;
        far->write("\x06");
        far->flush();
        waitFor([&] { return port.bytesAvailable() > 0; });
    });
    far->write("x");
    far->flush();
    ASSERT_TRUE(waitFor([&] { return got.contains('\x06'); })) << calls;
    EXPECT_EQ(got, QByteArray("x\x06"));
}

// A socket that still has bytes to write outlives its port: an announcement
// the port posted before it went must not reach the port.
TEST_F(LoopbackTest, APortThatGoesWhileItsAnnouncementWaitsOnTheLoopIsNotReached)
{
    QtEventLoop qtLoop;
    ScopedEventLoop scope(&qtLoop);
    QTcpServer peer;
    auto *port = new QtTcpSocketPort(QStringLiteral("T"));
    const QPointer<QtTcpSocketPort> watched(port);
    std::unique_ptr<QTcpSocket> far;
    ASSERT_NO_FATAL_FAILURE(connectPort(*port, peer, far));
    const QPointer<QTcpSocket> socket = port->findChild<QTcpSocket *>();
    ASSERT_TRUE(socket);

    // More than the system's buffers hold while the peer reads nothing.
    const QByteArray bulk(64 << 20, 'b');
    int calls = 0;
    QObject::connect(port, &TcpSocketPort::dataArrival, port, [&] {
        ++calls;
        port->getData(-1);
        // Bytes come while the handler waits, so their announcement is
        // posted once it returns: behind the task that sends and lets the
        // port go.
        far->write("y");
        far->flush();
        waitFor([&] { return port->bytesAvailable() > 0; });
        EventLoop::current().post([&] {
            port->sendData(bulk);
            delete port;
        });
    });
    far->write("x");
    far->flush();
    ASSERT_TRUE(waitFor([&] { return !watched; }));
    EventLoop::current().pump(20);
    EXPECT_EQ(calls, 1);

    // The port's close drops what Qt still held: the peer gets what the
    // system had taken, then the end of the connection, and the socket goes.
    qint64 received = 0;
    ASSERT_TRUE(waitFor([&] {
        received += far->readAll().size();
        return !socket && far->state() == QAbstractSocket::UnconnectedState;
    })) << received;
    EXPECT_LT(received, bulk.size());
}

// A framing that waits before it acknowledges a record lets the loop run. A
// record that comes then waits until the handling of the last one has
// returned, also when that one was announced from the loop and not by Qt.
TEST_F(LoopbackTest, ARecordThatComesWhileTheFramingAcknowledgesTheLastWaitsItsTurn)
{
    QtEventLoop qtLoop;
    ScopedEventLoop scope(&qtLoop);
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost));
    ObjPropertyCol col;
    ControlHost host;
    object(col, host, QStringLiteral("QOR1"));
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/C"), QString::number(peer.serverPort()));
    SetAckDelayingFdx(settings, QStringLiteral("QOR1"));

    ProtFDXClass framing;
    RecordingProtSink up;
    framing.SetProtEvt(&up);
    ASSERT_TRUE(framing.Init(col));
    CommTcpClienClass client;
    FramingAbove below(framing);
    client.SetCommEvt(&below);
    up.forward = [&](const QString &bytes, qint32 &result, const QString &mon) { client.Send(bytes, result, mon); };
    ASSERT_TRUE(client.Init(col));
    ASSERT_TRUE(client.CommAllow(CommSync));
    ASSERT_TRUE(waitFor([&] { return peer.hasPendingConnections(); }));
    std::unique_ptr<QTcpSocket> far(peer.nextPendingConnection());
    ASSERT_TRUE(waitFor([&] { return client.State() == CommSync; }));

    // The second record comes while the framing waits to acknowledge the
    // first, inside Qt's handler, so it is announced from the loop; the
    // third comes while the framing waits to acknowledge the second.
    up.onRecord = [&](const QString &data, bool lock) {
        if (!lock)
            return;
        const char *next = data == u"first" ? "second" : data == u"second" ? "third" : nullptr;
        if (!next)
            return;
        far->write(XorFrame(next));
        far->flush();
    };
    far->write(XorFrame("first"));
    far->flush();
    QByteArray acks;
    ASSERT_TRUE(waitFor([&] {
        acks += far->readAll();
        return acks.size() >= 3 || !up.errors.empty();
    })) << acks.size();
    EventLoop::current().pump(50);
    acks += far->readAll();
    EXPECT_EQ(up.records(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
    for (const ErrorLine &e : up.errors)
        ADD_FAILURE() << e.descr.toStdString();
    EXPECT_EQ(acks, QByteArray("\x06\x06\x06"));
    client.CommAllow(CommOff);
}

TEST_F(LoopbackTest, MultiClientServerFramesRecordsOfEachWorkstation)
{
    ObjPropertyCol col;
    ControlHost host;
    multiClientObject(col, host);
    RecordingSvrSink sink;
    CommTcpSvrClass svr;
    svr.SetCommEvt(&sink);
    ASSERT_TRUE(svr.Init(QStringLiteral("0"), col));
    ASSERT_EQ(svr.Connect(), CommAsyn);
    const quint16 port = svr.hostWindow()->element(0)->localPort();

    QTcpSocket first, second;
    first.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return svr.hostWindow()->count() == 2 && svr.State(1) == CommSync; }));
    second.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return svr.hostWindow()->count() == 3 && svr.State(2) == CommSync; }));

    first.write("one\x04tw");
    second.write("three\x04");
    ASSERT_TRUE(waitFor([&] { return sink.records.size() >= 2; }));
    first.write("o\x04");
    ASSERT_TRUE(waitFor([&] { return sink.records.size() >= 3; }));
    QMap<QString, int> indexOf;
    for (const RecordingSvrSink::Record &r : sink.records)
        indexOf.insert(r.text, r.index);
    EXPECT_EQ(indexOf.value(QStringLiteral("one")), 1);
    EXPECT_EQ(indexOf.value(QStringLiteral("two")), 1);
    EXPECT_EQ(indexOf.value(QStringLiteral("three")), 2);

    svr.Send(QStringLiteral("answer"), 2, true);
    ASSERT_TRUE(waitFor([&] { return second.bytesAvailable() >= 7; }));
    EXPECT_EQ(second.readAll(), QByteArray("answer\x04"));
    EXPECT_TRUE(sink.errors.empty());

    first.disconnectFromHost();
    ASSERT_TRUE(waitFor([&] {
        return !sink.states.empty() && sink.states.back() == std::pair<qint16, int>{CommOff, 1};
    }));
    svr.Closed();
}

TEST_F(LoopbackTest, ConnectHoldClientConnectsForEachSendAndCloses)
{
    QTcpServer peer;
    ASSERT_TRUE(peer.listen(QHostAddress::LocalHost, 0));
    ObjPropertyCol col;
    ControlHost host;
    object(col, host, QStringLiteral("QOR1"));
    const QString comm = QStringLiteral("./QOR5/QOR1/COMM");
    settings.set(comm, QStringLiteral("Layer1"), QStringLiteral("TCP/NC"));
    settings.set(comm, QStringLiteral("Port"), QString::number(peer.serverPort()));
    settings.set(comm, QStringLiteral("Param"), QStringLiteral("LOCAL"));
    settings.set(comm, QStringLiteral("CheckState"), QStringLiteral("Y"));
    settings.set(comm, QStringLiteral("ConnectHoldTime"), QStringLiteral("50"));
    RecordingCommSink sink;
    CommTcpNpClienClass client;
    client.SetCommEvt(&sink);
    ASSERT_TRUE(client.Init(col));
    ASSERT_TRUE(client.CommAllow(CommSync));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));

    for (const QByteArray &record : {QByteArray("first"), QByteArray("second")}) {
        ASSERT_TRUE(client.Send(BytesToDeviceString(record)));
        ASSERT_TRUE(waitFor([&] { return peer.hasPendingConnections(); }));
        QTcpSocket *accepted = peer.nextPendingConnection();
        ASSERT_TRUE(waitFor([&] { return accepted->bytesAvailable() >= record.size(); }));
        EXPECT_EQ(accepted->readAll(), record);
        // The hold time passes and the client closes the connection.
        ASSERT_TRUE(waitFor([&] { return accepted->state() == QAbstractSocket::UnconnectedState; }));
        delete accepted;
    }
    EXPECT_TRUE(sink.errors.empty());
    client.CommAllow(CommOff);
}

namespace {

// A peer from another loopback address (the hostile one).
void connectFrom(QTcpSocket &socket, const QString &from, quint16 port)
{
    ASSERT_TRUE(socket.bind(QHostAddress(from), 0)) << from.toStdString();
    socket.connectToHost(QHostAddress::LocalHost, port);
}

bool containsLine(const std::vector<MonLine> &mon, const QString &text)
{
    for (const MonLine &m : mon)
        if (m.value.toString().contains(text))
            return true;
    return false;
}

} // namespace

// A one-peer server QOR1 on a port the system chooses, listening under one
// setting of its COMM node.
class ListenerTest : public LoopbackTest
{
protected:
    quint16 listenWith(const QString &attr, const QString &value)
    {
        object(col, host, QStringLiteral("QOR1"));
        server.SetCommEvt(&sink);
        tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/S"), QStringLiteral("0"));
        settings.set(QStringLiteral("./QOR5/QOR1/COMM"), attr, value);
        EXPECT_TRUE(server.Init(col));
        EXPECT_TRUE(server.CommAllow(CommSync));
        return server.hostWindow()->element(0)->localPort();
    }

    ObjPropertyCol col;
    ControlHost host;
    RecordingCommSink sink;
    CommTcpServClass server;
};

TEST_F(ListenerTest, ServerRefusesPeersOutsideAllowedPeersAndKeepsTheConnectedOne)
{
    const quint16 port = listenWith(QStringLiteral("AllowedPeers"), QStringLiteral("10.0.0.0/8, 127.0.0.1"));

    QTcpSocket allowed;
    connectFrom(allowed, QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return server.State() == CommSync; }));

    // A newcomer from an address not allowed is closed at once and does not
    // replace the connected peer.
    QTcpSocket hostile;
    connectFrom(hostile, QStringLiteral("127.0.0.2"), port);
    ASSERT_TRUE(waitFor([&] { return hostile.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(containsLine(sink.mon, QStringLiteral("127.0.0.2"))) << "no monitor line";
    EXPECT_TRUE(containsLine(sink.mon, QStringLiteral("refused (not in AllowedPeers)")));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(server.State(), CommSync);
    ASSERT_TRUE(server.Send(QStringLiteral("still here")));
    ASSERT_TRUE(waitFor([&] { return allowed.bytesAvailable() >= 10; }));
    EXPECT_EQ(allowed.readAll(), QByteArray("still here"));
    server.CommAllow(CommOff);
}

TEST_F(ListenerTest, ServerListensOnlyOnItsListenAddress)
{
    const quint16 port = listenWith(QStringLiteral("ListenAddress"), QStringLiteral("127.0.0.2"));
    EXPECT_EQ(server.hostWindow()->element(0)->localIp(), u"127.0.0.2");
    QTcpSocket other;
    other.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return other.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(server.State(), CommAsyn);
    server.CommAllow(CommOff);

    // A ListenAddress that is no address fails CommAllow with a numbered error.
    settings.set(QStringLiteral("./QOR5/QOR1/COMM"), QStringLiteral("ListenAddress"), QStringLiteral("every"));
    sink.clear();
    EXPECT_FALSE(server.CommAllow(CommSync));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Config_InvValue);
}

TEST_F(LoopbackTest, MultiClientServerCapsItsConnectionsAndRefusesPeersNotAllowed)
{
    ObjPropertyCol col;
    ControlHost host;
    multiClientObject(col, host);
    settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("MaxConnections"), QStringLiteral("2"));
    settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("AllowedPeers"), QStringLiteral("127.0.0.1"));
    RecordingSvrSink sink;
    CommTcpSvrClass svr;
    svr.SetCommEvt(&sink);
    ASSERT_TRUE(svr.Init(QStringLiteral("0"), col));
    ASSERT_EQ(svr.Connect(), CommAsyn);
    const quint16 port = svr.hostWindow()->element(0)->localPort();

    QTcpSocket hostile;
    connectFrom(hostile, QStringLiteral("127.0.0.3"), port);
    ASSERT_TRUE(waitFor([&] { return hostile.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(svr.hostWindow()->count(), 1);
    EXPECT_TRUE(containsLine(sink.mon, QStringLiteral("127.0.0.3")));

    QTcpSocket first, second, third;
    first.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return svr.hostWindow()->count() == 2 && svr.State(1) == CommSync; }));
    second.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return svr.hostWindow()->count() == 3 && svr.State(2) == CommSync; }));
    third.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return third.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_EQ(svr.hostWindow()->count(), 3);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Connect);
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("MaxConnections=\"2\"")))
        << sink.errors[0].descr.toStdString();

    // A freed connection is taken again.
    first.disconnectFromHost();
    ASSERT_TRUE(waitFor([&] { return svr.State(1) == CommOff; }));
    QTcpSocket fourth;
    fourth.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return svr.State(1) == CommSync; }));
    svr.Closed();
}

TEST_F(LoopbackTest, MultiClientServerTakesItsOwnersDefaultAddressWhenTheNodeNamesNone)
{
    ObjPropertyCol col;
    ControlHost host;
    multiClientObject(col, host);
    RecordingSvrSink sink;
    for (const char *setting : {"", "127.0.0.1"}) {
        SCOPED_TRACE(setting);
        settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("ListenAddress"), QString::fromLatin1(setting));
        CommTcpSvrClass svr;
        svr.SetCommEvt(&sink);
        svr.setDefaultListenAddress(QStringLiteral("127.0.0.2"));
        ASSERT_TRUE(svr.Init(QStringLiteral("0"), col));
        ASSERT_EQ(svr.Connect(), CommAsyn);
        EXPECT_EQ(svr.hostWindow()->element(0)->localIp(), *setting ? u"127.0.0.1" : u"127.0.0.2");
        svr.Closed();
    }

    // Without AllowedPeers of its own the owner's default list decides.
    settings.set(QStringLiteral("./QOR5/PMS1/COMM"), QStringLiteral("ListenAddress"), QString());
    CommTcpSvrClass svr;
    svr.SetCommEvt(&sink);
    svr.setDefaultListenAddress(QString());
    svr.setDefaultAllowedPeers(QStringLiteral("127.0.0.1"));
    ASSERT_TRUE(svr.Init(QStringLiteral("0"), col));
    ASSERT_EQ(svr.Connect(), CommAsyn);
    const quint16 port = svr.hostWindow()->element(0)->localPort();
    QTcpSocket hostile;
    connectFrom(hostile, QStringLiteral("127.0.0.3"), port);
    ASSERT_TRUE(waitFor([&] { return hostile.state() == QAbstractSocket::UnconnectedState; }));
    EXPECT_TRUE(containsLine(sink.mon, QStringLiteral("refused (not in AllowedPeers)")));
    QTcpSocket local;
    local.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(waitFor([&] { return svr.hostWindow()->count() == 2 && svr.State(1) == CommSync; }));
    svr.Closed();
}

namespace {

// Low delay, read back from the system on the end the transport owns; the
// test's own end, left as Qt makes it, shows that the reading tells the two
// apart. An end without it holds each short record back until the peer has
// acknowledged the one before.
class LowDelayTest : public LoopbackTest
{
protected:
    LowDelayTest() { object(col, host, QStringLiteral("QOR1")); }
    ~LowDelayTest() override { EventLoop::current().pump(20); }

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
        socket->setParent(nullptr);
        peers.emplace_back(socket);
        return socket;
    }
    static void expectLowDelayOnTheTransportsEnd(const QTcpSocket *peer)
    {
        ASSERT_NE(peer, nullptr);
        ASSERT_TRUE(waitFor([peer] { return LowDelayOfPeer(*peer).has_value(); }));
        EXPECT_EQ(LowDelayOfPeer(*peer), true);
        EXPECT_EQ(LowDelayOf(*peer), false);
    }

    ObjPropertyCol col;
    ControlHost host;
    RecordingCommSink sink;
    std::vector<std::unique_ptr<QTcpSocket>> peers;
};

} // namespace

TEST_F(LowDelayTest, TheServerTransportsEndOfAnAcceptedConnection)
{
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/S"), QStringLiteral("0"));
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
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/C"), QString::number(listener.serverPort()));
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
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/NC"), QString::number(listener.serverPort()));
    settings.set(QStringLiteral("./QOR5/QOR1/COMM"), QStringLiteral("ConnectHoldTime"), QStringLiteral("5000"));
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
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP2"),
                QStringLiteral("S%1|C%2").arg(serverPort).arg(listener.serverPort()));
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
    multiClientObject(col, host);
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

// On real sockets: a record the system takes is confirmed and shown as sent;
// one that the system cannot take yet (its peer reads nothing, so the
// buffers are full) stays unconfirmed, and fails, never shown as sent, when
// the peer then drops the connection.
TEST_F(LoopbackTest, ASendIsConfirmedOnceTheSystemTookItAndFailsWhenThePeerDropsBefore)
{
    ObjPropertyCol col;
    ControlHost host;
    object(col, host, QStringLiteral("QOR1"));
    RecordingCommSink sink;
    CommTcpServClass server;
    server.SetCommEvt(&sink);
    tcpSettings(QStringLiteral("QOR1"), QStringLiteral("TCP/S"), QStringLiteral("0"));
    ASSERT_TRUE(server.Init(col));
    ASSERT_TRUE(server.CommAllow(CommSync));
    QTcpSocket peer;
    peer.connectToHost(QHostAddress::LocalHost, server.hostWindow()->element(0)->localPort());
    ASSERT_TRUE(waitFor([&] { return server.State() == CommSync; }));

    qint32 first = 0;
    ASSERT_TRUE(server.Send(QStringLiteral("small"), first, QStringLiteral("small")));
    std::optional<qint32> small;
    server.AwaitSendOutcome([&small](qint32 r) { small = r; });
    ASSERT_TRUE(waitFor([&] { return small.has_value(); }));
    EXPECT_EQ(*small, 0);
    EXPECT_TRUE(sink.lines(MonRecReceived).contains(QStringLiteral("small")));

    // More than the system's buffers of both ends hold.
    const QString big(16 * 1024 * 1024, QLatin1Char('x'));
    qint32 result = 0;
    ASSERT_TRUE(server.Send(big, result, QStringLiteral("big")));
    EXPECT_EQ(result & SendCommFailed, 0);
    ASSERT_TRUE(server.SendUnconfirmed()) << "the system took it all";
    std::optional<qint32> outcome;
    server.AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
    peer.abort();
    ASSERT_TRUE(waitFor([&] { return outcome.has_value(); }));
    EXPECT_EQ(*outcome, SendCommFailed);
    EXPECT_FALSE(sink.lines(MonRecReceived).contains(QStringLiteral("big")));
    EXPECT_EQ(sink.lines(MonErrMsg).filter(QStringLiteral("not sent: big")).size(), 1);
    server.CommAllow(CommOff);
}
