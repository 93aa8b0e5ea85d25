// The library's socket object over loopback: a listener, a client and the
// object that accepts the connection, datagrams, and the member errors.
#include "support/Printers.h"
#include "support/SocketProbe.h"

#include "core/RaisedError.h"
#include "qorbusi/WinSckApiClass.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace qor;
using qor::busi::WinSckApiClass;

namespace {

// Lets the loop run until the condition holds or 5 s passed.
bool waitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more after the loop, so a condition that came true in the last pass before the
    // deadline still counts.
    return condition();
}

TEST(WinSckApiClass, AHostNameIsLookedUpWithoutBlockingBeforeTheConnectOrTheDatagram)
{
    WinSckApiClass listener;
    // Port 0 lets the system choose a free port; LocalPort gives the chosen one, which the client
    // needs for its Connect.
    listener.Bind(0, QStringLiteral("127.0.0.1"));
    listener.Listen();
    WinSckApiClass client;
    bool connected = false;
    WinSckApiClass::Events events;
    events.onConnect = [&] { connected = true; };
    client.setEvents(events);
    client.Connect(QStringLiteral("localhost"), listener.LocalPort());
    // The call returns at once; the name is resolved by the event loop.
    EXPECT_EQ(client.State(), WinSckApiClass::ResolvingHost);
    EXPECT_TRUE(client.RemoteHostIP().isEmpty());
    ASSERT_TRUE(waitFor([&] { return connected; }));
    EXPECT_EQ(client.RemoteHostIP(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(client.RemoteHost(), QStringLiteral("localhost"));

    WinSckApiClass receiver;
    // An object left at its default protocol is a TCP one, like the listener above, so Udp is set
    // before the Bind.
    receiver.SetProtocol(WinSckApiClass::Udp);
    receiver.Bind(0, QStringLiteral("127.0.0.1"));
    qint32 arrived = 0;
    WinSckApiClass::Events receiving;
    receiving.onDataArrival = [&](qint32 total) { arrived = total; };
    receiver.setEvents(receiving);
    WinSckApiClass sender;
    sender.SetProtocol(WinSckApiClass::Udp);
    sender.SetRemoteHost(QStringLiteral("localhost"));
    sender.SetRemotePort(receiver.LocalPort());
    // The remote host is still a name, so the datagram is held until the lookup has finished; the
    // receiver then counts the 4 bytes of PING.
    sender.SendData(QStringLiteral("PING"));
    EXPECT_EQ(sender.State(), WinSckApiClass::ResolvingHost);
    ASSERT_TRUE(waitFor([&] { return arrived == 4; }));
    EXPECT_EQ(sender.RemoteHostIP(), QStringLiteral("127.0.0.1"));
    Variant data;
    receiver.GetData(data);
    EXPECT_EQ(data.toString(), QStringLiteral("PING"));
}

TEST(WinSckApiClass, ListenConnectAcceptAndExchange)
{
    WinSckApiClass listener;
    WinSckApiClass server;
    WinSckApiClass client;
    qint32 request = 0;
    WinSckApiClass::Events listening;
    listening.onConnectionRequest = [&](qint32 id) { request = id; };
    listener.setEvents(listening);
    listener.Bind(0, QStringLiteral("127.0.0.1"));
    listener.Listen();
    EXPECT_EQ(listener.State(), WinSckApiClass::Listening);
    ASSERT_GT(listener.LocalPort(), 0);

    bool connected = false;
    WinSckApiClass::Events clientEvents;
    clientEvents.onConnect = [&] { connected = true; };
    client.setEvents(clientEvents);
    client.Connect(QStringLiteral("127.0.0.1"), listener.LocalPort());
    EXPECT_EQ(client.State(), WinSckApiClass::Connecting);
    // The client's connect and the listener's request are separate events, so both are awaited; 0
    // stands for no request yet.
    ASSERT_TRUE(waitFor([&] { return connected && request != 0; }));
    EXPECT_EQ(client.State(), WinSckApiClass::Connected);

    qint32 arrived = 0;
    bool closed = false;
    WinSckApiClass::Events serverEvents;
    serverEvents.onDataArrival = [&](qint32 total) { arrived = total; };
    serverEvents.onClose = [&] { closed = true; };
    // The handlers are in place before Accept, so neither data nor a close on the accepted
    // connection can come unheard.
    server.setEvents(serverEvents);
    // The id from the request event hands the waiting connection to a third object, which is
    // Connected at once, without a turn of the event loop.
    server.Accept(request);
    EXPECT_EQ(server.State(), WinSckApiClass::Connected);
    EXPECT_EQ(server.RemoteHostIP(), QStringLiteral("127.0.0.1"));
    // Both ends send each short record at once (TCP_NODELAY), the one that
    // connected and the one that accepted.
    EXPECT_EQ(qortest::LowDelayOfEnd(0, quint16(listener.LocalPort())), true);
    EXPECT_EQ(qortest::LowDelayOfEnd(quint16(listener.LocalPort()), 0), true);

    client.SendData(QStringLiteral("<GuestIn/>\x04"));
    // The ten characters of the element and the \x04 byte make 11.
    ASSERT_TRUE(waitFor([&] { return arrived == 11; }));
    Variant data;
    // Peeking copies the first 4 bytes and takes nothing out: BytesReceived stays 11, and the
    // GetData below still gets the whole record.
    server.PeekData(data, 4);
    EXPECT_EQ(data.toString(), QStringLiteral("<Gue"));
    EXPECT_EQ(server.BytesReceived(), 11);
    // The 100 is only an upper limit: the 11 bytes that are there come back and the buffer is
    // empty afterwards.
    server.GetData(data, 100);
    EXPECT_EQ(data.toString(), QStringLiteral("<GuestIn/>\x04"));
    EXPECT_EQ(server.BytesReceived(), 0);

    client.CloseSocket();
    EXPECT_NE(client.State(), WinSckApiClass::Connected);
    // The server learns of the close from its socket, so the loop has to run before onClose is
    // called and its state is Closed.
    ASSERT_TRUE(waitFor([&] { return closed; }));
    EXPECT_EQ(server.State(), WinSckApiClass::Closed);
}

TEST(WinSckApiClass, DatagramsAndBroadcast)
{
    WinSckApiClass receiver;
    receiver.SetProtocol(WinSckApiClass::Udp);
    receiver.Bind(0, QStringLiteral("127.0.0.1"));
    qint32 arrived = 0;
    WinSckApiClass::Events events;
    events.onDataArrival = [&](qint32 total) { arrived = total; };
    receiver.setEvents(events);

    WinSckApiClass sender;
    sender.SetProtocol(WinSckApiClass::Udp);
    // Broadcast answers from the remote host that is set, before anything is sent: True for this
    // address ending in 255, False once the loopback address replaces it.
    sender.SetRemoteHost(QStringLiteral("10.0.0.255"));
    EXPECT_TRUE(sender.Broadcast());
    sender.SetRemoteHost(QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(sender.Broadcast());
    sender.SetRemotePort(receiver.LocalPort());
    sender.SendData(QStringLiteral("ping"));
    ASSERT_TRUE(waitFor([&] { return arrived == 4; }));
    Variant data;
    receiver.GetData(data);
    EXPECT_EQ(data.toString(), QStringLiteral("ping"));
}

// The first data handler of the receiver waits on the loop, as a caller
// that sends its answer and waits for it does, while the sender's next bytes
// come (send, until the receiver's socket holds them). Qt does not announce
// them again from inside the handler: they are announced once it returns,
// and bytes that come later are announced as ever.
void ExpectBytesHeldDuringTheHandlerAnnounced(WinSckApiClass &receiver, QAbstractSocket *socket,
                                              const std::function<void(const QString &)> &send)
{
    // A fatal assertion leaves only this function, not the test that called it. The pointer is
    // null when findChild found no socket under the receiver.
    ASSERT_TRUE(socket);
    std::vector<qint32> totals;
    int depth = 0;
    int deepest = 0;
    WinSckApiClass::Events events;
    events.onDataArrival = [&](qint32 total) {
        ++depth;
        // A handler entered again while the first call still waits would make this 2; the check at
        // the end wants 1.
        deepest = qMax(deepest, depth);
        totals.push_back(total);
        // Only the first announcement sends and waits; later ones just note their total, or each
        // would send more bytes.
        if (totals.size() == 1) {
            send(QStringLiteral("two"));
            // This looks at the socket itself, because no announcement comes in here to wait for.
            // It works only if "one" has already been moved out of the socket; otherwise it would
            // hold at once, before "two" came.
            EXPECT_TRUE(waitFor([&] { return socket->bytesAvailable() > 0; }));
        }
        --depth;
    };
    receiver.setEvents(events);
    send(QStringLiteral("one"));
    EXPECT_TRUE(waitFor([&] { return totals.size() >= 2; }));
    send(QStringLiteral("three"));
    EXPECT_TRUE(waitFor([&] { return totals.size() >= 3; }));
    // Nothing is read until the end, so each total counts all bytes held so far: 3 for "one", 3 +
    // 3 = 6 with "two", 6 + 5 = 11 with "three".
    EXPECT_EQ(totals, (std::vector<qint32>{3, 6, 11}));
    EXPECT_EQ(deepest, 1);
    Variant data;
    receiver.GetData(data);
    EXPECT_EQ(data.toString(), QStringLiteral("onetwothree"));
    // The handler refers to local variables of this function while the receiver lives on in the
    // caller, so it is removed before they go.
    receiver.setEvents({});
}

TEST(WinSckApiClass, BytesThatComeWhileTheDataHandlerWaitsAreAnnouncedOnceItReturns)
{
    WinSckApiClass listener;
    qint32 request = 0;
    WinSckApiClass::Events listening;
    listening.onConnectionRequest = [&](qint32 id) { request = id; };
    listener.setEvents(listening);
    listener.Bind(0, QStringLiteral("127.0.0.1"));
    listener.Listen();
    WinSckApiClass client;
    client.Connect(QStringLiteral("127.0.0.1"), listener.LocalPort());
    ASSERT_TRUE(waitFor([&] { return client.State() == WinSckApiClass::Connected && request != 0; }));
    WinSckApiClass server;
    server.Accept(request);
    // The socket is looked up after Accept, when the server object has taken over the connection;
    // the bytes are sent from the client's end.
    ExpectBytesHeldDuringTheHandlerAnnounced(server, server.findChild<QTcpSocket *>(),
                                             [&](const QString &text) { client.SendData(text); });
}

TEST(WinSckApiClass, MemberErrorsCarryTheSocketNumbers)
{
    WinSckApiClass socket;
    try {
        socket.SendData(QStringLiteral("x"));
        // Reached only when SendData raises nothing, which must not pass unnoticed.
        FAIL();
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), WinSckApiClass::WrongState);
        EXPECT_EQ(error.source(), QStringLiteral("WinSckApiClass.SendData"));
    }
    try {
        // No remote host or port was set, so the call itself raises; no error event is involved.
        socket.Connect();
        FAIL();
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), 10049);
        EXPECT_EQ(error.description(), QStringLiteral("Cannot assign requested address."));
    }
    EXPECT_EQ(WinSckApiClass::GetErrorDescription(11004), QStringLiteral("Valid name, no data record of requested type."));
    // A number without a text of its own gets the general one.
    EXPECT_EQ(WinSckApiClass::GetErrorDescription(12345), QStringLiteral("Unknown error."));
}

TEST(WinSckApiClass, ARefusedConnectionIsAnErrorEvent)
{
    WinSckApiClass probe;
    probe.Bind(0, QStringLiteral("127.0.0.1"));
    probe.Listen();
    // The port is read while the probe still listens; once the probe is closed, nobody answers
    // there and the connect is refused.
    const qint32 port = probe.LocalPort();
    probe.CloseSocket();

    WinSckApiClass client;
    qint32 number = 0;
    WinSckApiClass::Events events;
    events.onError = [&](qint32 n, const QString &) { number = n; };
    client.setEvents(events);
    // The call itself does not raise here. The refusal comes later through the loop as onError,
    // with 10061, the Winsock number for a refused connection, and leaves the object in the Error
    // state.
    client.Connect(QStringLiteral("127.0.0.1"), port);
    ASSERT_TRUE(waitFor([&] { return number != 0; }));
    EXPECT_EQ(number, 10061);
    EXPECT_EQ(client.State(), WinSckApiClass::Error);
}

} // namespace
