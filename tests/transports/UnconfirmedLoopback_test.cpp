// Sends settled by their own bytes on real loopback sockets: the one-peer
// TCP server transport (and the client transport) on the event loop, and a
// peer of plain system sockets that the test reads, leaves unread, closes
// in order or resets (SO_LINGER 0, then close). The peer's receive buffer is small and the large records hold more
// than the system's buffers of both ends, so all of a large record's bytes
// are written only once the peer reads. Waits are bounded by conditions; the
// only time-outs are the transport's own.
#include "TransportTestKit.h"
#include "support/LoopbackListener.h"
#include "support/SocketProbe.h"

#include "core/EventLoop.h"
#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpNpClienClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"
#include "transports/QtTcpSocketPort.h"
#include "transports/TcpSettings.h"

#include <QSocketNotifier>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <vector>

using namespace qor;
using namespace qortest;

namespace {

constexpr int WaitMs = 20000;
// More than the system holds of one connection: its send buffer grows to
// 4 MB at most, and the peer's receive buffer is small.
constexpr qsizetype Large = 8 * 1024 * 1024;

// The peer's end: connects, then reads only when the test says.
class RawPeer
{
public:
    ~RawPeer()
    {
        m_notifier.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool connectTo(quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int small = 8192;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<const sockaddr *>(&to), sizeof to) != 0)
            return false;
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    // Takes over a connection the test's listener accepted.
    void adopt(int fd)
    {
        m_fd = fd;
        const int small = 8192;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) | O_NONBLOCK);
    }
    quint16 localPort() const
    {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length);
        return PortOf(local);
    }
    quint16 remotePort() const
    {
        sockaddr_storage remote{};
        socklen_t length = sizeof remote;
        getpeername(m_fd, reinterpret_cast<sockaddr *>(&remote), &length);
        return PortOf(remote);
    }
    bool sendBytes(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    }
    // Closes in order: the peer read all that came, so its system ends the
    // stream (a FIN), no reset.
    void closeInOrder()
    {
        m_notifier.reset();
        ::close(m_fd);
        m_fd = -1;
        ended = true;
    }

    // From now on reads as the event loop runs: at most limit bytes in all
    // (every byte when -1), then, with resetAtLimit, resets the connection.
    void readOnLoop(qint64 limit = -1, bool resetAtLimit = false)
    {
        m_limit = limit;
        m_resetAtLimit = resetAtLimit;
        m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { readWaiting(); });
        readWaiting();
    }
    // Resets the connection: the system sends a reset, not an end.
    void reset()
    {
        if (m_notifier)
            m_notifier->setEnabled(false);
        const linger now{1, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &now, sizeof now);
        ::close(m_fd);
        m_fd = -1;
        ended = true;
    }

    // Sends bytes to the program's end.
    bool send(const QByteArray &bytes)
    {
        return ::send(m_fd, bytes.constData(), size_t(bytes.size()), 0) == bytes.size();
    }

    qint64 received = 0;
    // The connection ended (the program's end, or the reset).
    bool ended = false;
    // The end was a reset from the program's side.
    bool resetByTheProgram = false;

private:
    void readWaiting()
    {
        static char buffer[1 << 16];
        while (m_fd >= 0) {
            const qint64 room = m_limit < 0 ? qint64(sizeof buffer) : qMin<qint64>(sizeof buffer, m_limit - received);
            if (room <= 0) {
                if (m_resetAtLimit)
                    reset();
                else
                    m_notifier->setEnabled(false);
                return;
            }
            const ssize_t n = ::recv(m_fd, buffer, size_t(room), 0);
            if (n > 0) {
                received += n;
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ended = true;
                resetByTheProgram = n < 0 && errno == ECONNRESET;
                m_notifier->setEnabled(false);
            }
            return;
        }
    }

    int m_fd = -1;
    qint64 m_limit = -1;
    bool m_resetAtLimit = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

// A TCP/S object on loopback with its peer connected.
struct Link
{
    explicit Link(const QString &sendTimeOut = QStringLiteral("0"))
    {
        RegisterQtTcpSocketClass();
        QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
        const QString comm = QStringLiteral("./QOR5/QOR1/COMM");
        settings.set(comm, QStringLiteral("Layer1"), QStringLiteral("TCP/S"));
        settings.set(comm, QStringLiteral("Port"), QStringLiteral("0"));
        settings.set(comm, QStringLiteral("Param"), QStringLiteral("LOCAL"));
        settings.set(comm, QStringLiteral("CheckState"), QStringLiteral("Y"));
        settings.set(comm + QStringLiteral("/TCP_S"), QStringLiteral("SendTimeOut"), sendTimeOut);
        server.SetCommEvt(&sink);
    }
    ~Link() { QtTcpSocketPort::setListenAddress(QHostAddress::Any); }

    // Listens and lets the peer connect; true once the server is Sync.
    bool open()
    {
        if (!server.Init(col) || !server.CommAllow(CommSync))
            return false;
        listenPort = server.hostWindow()->element(0)->localPort();
        return peer.connectTo(listenPort) && waitFor([this] { return server.State() == CommSync; });
    }
    // Sends a record and asks for its outcome.
    bool send(const QString &record, const QString &mon, std::optional<qint32> &outcome, qint32 &result)
    {
        result = 0;
        const bool sent = server.Send(record, result, mon);
        server.AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
        return sent;
    }
    int shown(const QString &mon) const { return int(sink.lines(MonRecReceived).count(mon)); }
    static bool waitFor(const std::function<bool()> &done) { return WaitUntil(done, WaitMs, 1); }

    SettingsTable settings;
    ControlHost host;
    ObjPropertyCol col;
    OrderedSink sink;
    CommTcpServClass server;
    RawPeer peer;
    quint16 listenPort = 0;
};

// A TCP/C object on loopback, connected to a peer that the test's plain
// listening socket accepted.
struct ClientLink
{
    ClientLink()
    {
        RegisterQtTcpSocketClass();
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR2"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
        client.SetCommEvt(&sink);
    }
    ~ClientLink()
    {
        if (listener >= 0)
            ::close(listener);
    }

    bool open()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 || ::listen(listener, 1) != 0)
            return false;
        sockaddr_storage bound{};
        socklen_t length = sizeof bound;
        getsockname(listener, reinterpret_cast<sockaddr *>(&bound), &length);
        listenPort = PortOf(bound);
        fcntl(listener, F_SETFL, fcntl(listener, F_GETFL) | O_NONBLOCK);
        const QString comm = QStringLiteral("./QOR5/QOR2/COMM");
        settings.set(comm, QStringLiteral("Layer1"), QStringLiteral("TCP/C"));
        settings.set(comm, QStringLiteral("Port"), QString::number(listenPort));
        settings.set(comm, QStringLiteral("Param"), QStringLiteral("LOCAL"));
        settings.set(comm + QStringLiteral("/TCP_C"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
        if (!client.Init(col) || !client.CommAllow(CommSync))
            return false;
        int accepted = -1;
        if (!Link::waitFor([&] { return (accepted = ::accept(listener, nullptr, nullptr)) >= 0; }))
            return false;
        peer.adopt(accepted);
        return Link::waitFor([this] { return client.State() == CommSync; });
    }

    SettingsTable settings;
    ControlHost host;
    ObjPropertyCol col;
    OrderedSink sink;
    CommTcpClienClass client;
    RawPeer peer;
    int listener = -1;
    quint16 listenPort = 0;
};

// The peer reads all that came, sends its last record and closes its end in
// order (no reset); the program runs no event for 150 ms, then sends. The
// system would take that send and the peer's system answer it with a
// reset: the send fails and is not shown. When the events run, the peer's
// last record goes up, then the close runs as any close of the peer's.
// Control: a peer that stays open gets the send, and it is shown.
void SendAfterThePeerClosedInOrder(CommTransport &transport, OrderedSink &sink, RawPeer &peer, quint16 programPort,
                                   bool closes)
{
    SCOPED_TRACE(closes ? "the peer closed" : "the peer stays open");
    const auto shown = [&sink](const QString &mon) { return int(sink.lines(MonRecReceived).count(mon)); };
    std::optional<qint32> first, second;
    qint32 result = 0;
    peer.readOnLoop();
    ASSERT_TRUE(transport.Send(QStringLiteral("first"), result, QStringLiteral("first")));
    transport.AwaitSendOutcome([&first](qint32 r) { first = r; });
    ASSERT_TRUE(Link::waitFor([&] { return first.has_value() && peer.received == 5; }));
    EXPECT_EQ(*first, 0);
    EXPECT_EQ(shown(QStringLiteral("first")), 1);

    const int end = TcpEndOf(programPort, peer.localPort());
    ASSERT_GE(end, 0);
    if (closes) {
        ASSERT_TRUE(peer.sendBytes("last"));
        peer.closeInOrder();
        for (int i = 0; i < WaitMs && TcpStateOf(end) != TCP_CLOSE_WAIT; ++i)
            usleep(1000);
        ASSERT_EQ(TcpStateOf(end), TCP_CLOSE_WAIT) << "the system has the peer's end, not a reset";
    }
    usleep(150 * 1000);
    sink.order.clear();

    result = 0;
    const bool sent = transport.Send(QStringLiteral("second"), result, QStringLiteral("second"));
    transport.AwaitSendOutcome([&second](qint32 r) { second = r; });
    if (!closes) {
        EXPECT_TRUE(sent);
        EXPECT_EQ(result & SendCommFailed, 0);
        ASSERT_TRUE(Link::waitFor([&] { return second.has_value() && peer.received == 11; }));
        EXPECT_EQ(*second, 0);
        EXPECT_EQ(shown(QStringLiteral("second")), 1);
        EXPECT_EQ(transport.State(), CommSync);
        transport.CommAllow(CommOff);
        return;
    }
    EXPECT_FALSE(sent);
    EXPECT_EQ(result & SendCommFailed, SendCommFailed);
    ASSERT_FALSE(sink.sent.empty());
    EXPECT_EQ(sink.sent.back().result & SendCommFailed, SendCommFailed);
    EXPECT_FALSE(transport.SendUnconfirmed());
    EXPECT_EQ(TcpStateOf(end), TCP_CLOSE_WAIT) << "nothing went, so no reset came back";

    ASSERT_TRUE(Link::waitFor([&] { return transport.State() < CommSync; })) << "the close runs";
    EventLoop::current().pump(20);
    EXPECT_EQ(shown(QStringLiteral("second")), 0);
    EXPECT_EQ(sink.received.join(QString()), QStringLiteral("last"));
    ASSERT_FALSE(sink.order.isEmpty());
    EXPECT_EQ(sink.order.first(), QStringLiteral("received last")) << sink.order.join(QStringLiteral(", ")).toStdString();
    transport.CommAllow(CommOff);
}

} // namespace

TEST(UnconfirmedLoopbackTest, ASendAfterThePeerClosedInOrderFailsAndIsNotShownOnTheServer)
{
    for (bool closes : {true, false}) {
        Link link;
        ASSERT_TRUE(link.open());
        SendAfterThePeerClosedInOrder(link.server, link.sink, link.peer, link.listenPort, closes);
    }
}

TEST(UnconfirmedLoopbackTest, ASendAfterThePeerClosedInOrderFailsAndIsNotShownOnTheClient)
{
    for (bool closes : {true, false}) {
        ClientLink link;
        ASSERT_TRUE(link.open());
        SendAfterThePeerClosedInOrder(link.client, link.sink, link.peer, link.peer.remotePort(), closes);
    }
}

// The peer resets the connection, and the program sends before it has run
// its events: the send sees the reset before it writes. It failed; it is not
// shown. Control: the record before the reset went and is shown.
TEST(UnconfirmedLoopbackTest, ASendAfterThePeerResetFailsAndIsNotShown)
{
    Link link;
    ASSERT_TRUE(link.open());
    std::optional<qint32> before, after;
    qint32 result = 0;
    ASSERT_TRUE(link.send(QStringLiteral("first"), QStringLiteral("first"), before, result));
    ASSERT_TRUE(Link::waitFor([&] { return before.has_value(); }));
    EXPECT_EQ(*before, 0);
    EXPECT_EQ(link.shown(QStringLiteral("first")), 1);

    const int end = TcpEndOf(link.listenPort, link.peer.localPort());
    ASSERT_GE(end, 0);
    link.peer.reset();
    // The system has the reset; the program has not run its events.
    for (int i = 0; i < WaitMs && TcpStateOf(end) != TCP_CLOSE; ++i)
        usleep(1000);
    ASSERT_EQ(TcpStateOf(end), TCP_CLOSE);

    EXPECT_FALSE(link.send(QStringLiteral("second"), QStringLiteral("second"), after, result));
    EXPECT_EQ(result & SendCommFailed, SendCommFailed);
    ASSERT_FALSE(link.sink.sent.empty());
    EXPECT_EQ(link.sink.sent.back().result & SendCommFailed, SendCommFailed);
    EXPECT_FALSE(link.server.SendUnconfirmed());
    ASSERT_TRUE(after.has_value()) << "nothing is on its way";
    EventLoop::current().pump(20);
    EXPECT_EQ(link.shown(QStringLiteral("second")), 0);
    link.server.CommAllow(CommOff);
}

// A send time-out given up decides nothing: the peer, reading nothing
// during the wait, then reads everything, and the send is written, shown
// once and not failed. Control: a small record is written within the wait.
TEST(UnconfirmedLoopbackTest, ASendTimeOutGivenUpIsSettledByItsBytesOnceThePeerReads)
{
    Link link(QStringLiteral("100"));
    ASSERT_TRUE(link.open());
    std::optional<qint32> outcome;
    qint32 result = 0;
    EXPECT_TRUE(link.send(QString(Large, QLatin1Char('a')), QStringLiteral("large"), outcome, result));
    EXPECT_EQ(result & SendCommFailed, 0);
    EXPECT_EQ(link.sink.lines(MonErrMsg).count(QStringLiteral("SendTimeOut in CommTcpServClass.SendComplete=False")),
              1);
    ASSERT_TRUE(link.server.SendUnconfirmed());
    EXPECT_FALSE(outcome.has_value());

    link.peer.readOnLoop();
    ASSERT_TRUE(Link::waitFor([&] { return outcome.has_value() && link.peer.received >= Large; }));
    EXPECT_EQ(*outcome, 0);
    EXPECT_EQ(link.peer.received, Large);
    EXPECT_EQ(link.shown(QStringLiteral("large")), 1);

    std::optional<qint32> small;
    EXPECT_TRUE(link.send(QStringLiteral("small"), QStringLiteral("small"), small, result));
    EXPECT_EQ(result & SendCommFailed, 0);
    ASSERT_TRUE(small.has_value());
    EXPECT_EQ(*small, 0);
    EXPECT_EQ(link.shown(QStringLiteral("small")), 1);
    EXPECT_EQ(link.sink.lines(MonErrMsg).count(QStringLiteral("SendTimeOut in CommTcpServClass.SendComplete=False")),
              1);
    link.server.CommAllow(CommOff);
}

// The link ends with a large send on its way; the peer then reads all that
// comes. The send failed exactly when the peer did not get the whole record:
// a peer that read nothing during the close's one-second wait misses its
// end (the data was indeed not sent properly); one that read along got it
// all, and the send went.
TEST(UnconfirmedLoopbackTest, ALinkEndedWithALargeSendOnItsWayFailsItExactlyWhenThePeerMissedPartOfIt)
{
    for (bool readsAlong : {false, true}) {
        SCOPED_TRACE(readsAlong ? "the peer reads during the wait" : "the peer reads only after the end");
        Link link;
        ASSERT_TRUE(link.open());
        std::optional<qint32> outcome;
        qint32 result = 0;
        ASSERT_TRUE(link.send(QString(Large, QLatin1Char('a')), QStringLiteral("large"), outcome, result));
        ASSERT_TRUE(link.server.SendUnconfirmed());
        if (readsAlong)
            link.peer.readOnLoop();
        link.server.CommAllow(CommOff);
        ASSERT_TRUE(outcome.has_value());
        if (!readsAlong)
            link.peer.readOnLoop();
        ASSERT_TRUE(Link::waitFor([&] { return link.peer.ended; }));

        EXPECT_EQ(*outcome == SendCommFailed, link.peer.received < Large) << link.peer.received;
        EXPECT_EQ(*outcome, readsAlong ? 0 : SendCommFailed);
        EXPECT_EQ(link.shown(QStringLiteral("large")), readsAlong ? 1 : 0);
        EXPECT_EQ(link.sink.actions.count(QStringLiteral("Some data was not sent properly")), readsAlong ? 0 : 1);
    }
}

// Two large sends on their way; the peer reads exactly the first and
// resets. The first was written: shown once, not failed. The second failed.
// Control: a peer that reads everything gets both, and both went.
TEST(UnconfirmedLoopbackTest, ThePeerReadsExactlyTheFirstOfTwoLargeSendsAndResets)
{
    for (bool resets : {true, false}) {
        SCOPED_TRACE(resets ? "reads the first and resets" : "reads everything");
        Link link;
        ASSERT_TRUE(link.open());
        std::optional<qint32> first, second;
        qint32 result = 0;
        ASSERT_TRUE(link.send(QString(Large, QLatin1Char('a')), QStringLiteral("first"), first, result));
        ASSERT_TRUE(link.send(QString(Large, QLatin1Char('b')), QStringLiteral("second"), second, result));
        EXPECT_FALSE(first.has_value());
        link.peer.readOnLoop(resets ? Large : -1, resets);
        ASSERT_TRUE(Link::waitFor([&] { return second.has_value(); }));
        ASSERT_TRUE(first.has_value());
        EXPECT_EQ(*first, 0);
        EXPECT_EQ(link.shown(QStringLiteral("first")), 1);
        EXPECT_EQ(*second, resets ? SendCommFailed : 0);
        EXPECT_EQ(link.shown(QStringLiteral("second")), resets ? 0 : 1);
        if (!resets) {
            ASSERT_TRUE(Link::waitFor([&] { return link.peer.received >= 2 * Large; }));
        }
        EXPECT_EQ(link.peer.received, resets ? Large : 2 * Large);
        link.server.CommAllow(CommOff);
    }
}

// The program closes its end while bytes from the peer wait unread in the
// system and a large send fills the system's queue (the peer reads
// nothing). The peer then reads: it gets every byte the system took of the
// send, and the connection ends in order, not with a reset. Control: a
// close with nothing unread.
TEST(UnconfirmedLoopbackTest, TheProgramsOwnCloseWithThePeersBytesUnreadStillSendsAllTheSystemTook)
{
    for (bool unread : {true, false}) {
        SCOPED_TRACE(unread ? "the peer's bytes wait unread" : "nothing unread");
        RegisterQtTcpSocketClass();
        QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
        QtTcpSocketPort listener(QStringLiteral("listener"));
        QtTcpSocketPort end(QStringLiteral("end"));
        QObject::connect(&listener, &TcpSocketPort::connectionRequest,
                         [&](qint64 id) { end.accept(listener, id); });
        qint64 written = 0;
        QObject::connect(&end, &TcpSocketPort::bytesWritten, [&written](qint64 bytes) { written += bytes; });
        listener.listen(0);
        RawPeer peer;
        ASSERT_TRUE(peer.connectTo(listener.localPort()));
        ASSERT_TRUE(Link::waitFor([&] { return end.state() == TcpSocketPort::SockConnected; }));
        const int fd = TcpEndOf(listener.localPort(), peer.localPort());
        ASSERT_GE(fd, 0);

        end.sendData(QByteArray(Large, 'a'));
        ASSERT_GT(written, 0);
        int queued = 0;
        ASSERT_EQ(ioctl(fd, TIOCOUTQ, &queued), 0);
        ASSERT_GT(queued, 0) << "the system holds part of the send";
        if (unread) {
            ASSERT_TRUE(peer.send(QByteArrayLiteral("from the peer")));
            // In the system's buffer of the program's end; no event has run.
            int waiting = 0;
            for (int i = 0; i < WaitMs && waiting < 13; ++i) {
                ASSERT_EQ(ioctl(fd, FIONREAD, &waiting), 0);
                if (waiting < 13)
                    usleep(1000);
            }
            ASSERT_EQ(waiting, 13);
        }
        end.close();
        listener.close();

        peer.readOnLoop();
        ASSERT_TRUE(Link::waitFor([&] { return peer.ended; }));
        EXPECT_FALSE(peer.resetByTheProgram);
        EXPECT_EQ(peer.received, written);
        QtTcpSocketPort::setListenAddress(QHostAddress::Any);
    }
}

// The connect-hold client: the second of two sends within the hold time
// comes while the first, large, is still on its way. A peer that reads
// along gets the first whole, on its connection, before the second, on the
// next; both went. A peer that reads nothing during the hold time misses
// part of the first, which fails. When both go again (their sources
// journal them), the second fails too (it goes after the first, when that
// goes again), so it never reaches the peer before it. When nothing sends
// one of them again, the second goes on a connection of its own: the peer
// gets it, also ahead of a first that goes again later.
TEST(UnconfirmedLoopbackTest, TheConnectHoldClientsSecondSendGoesOnlyAfterTheFirstStillOnItsWay)
{
    struct Case
    {
        const char *what;
        bool readsAlong;
        bool firstGoesAgain;
        bool secondGoesAgain;
    };
    for (const Case &c : {Case{"the peer reads along", true, true, true},
                          Case{"the peer reads nothing during the hold time, both go again", false, true, true},
                          Case{"the peer reads nothing during the hold time, only the first goes again", false, true,
                               false},
                          Case{"the peer reads nothing during the hold time, only the second goes again", false,
                               false, true},
                          Case{"the peer reads nothing during the hold time, nothing sends either again", false,
                               false, false}}) {
        SCOPED_TRACE(c.what);
        const bool readsAlong = c.readsAlong;
        LoopbackListener peer;
        ASSERT_TRUE(peer.listen());
        SettingsTable settings;
        ControlHost host;
        ObjPropertyCol col;
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        col.set(QStringLiteral("MonMask"), 0);
        const QString comm = QStringLiteral("./QOR5/QOR1/COMM");
        settings.set(comm, QStringLiteral("Layer1"), QStringLiteral("TCP/NC"));
        settings.set(comm, QStringLiteral("Port"), QString::number(peer.port()));
        settings.set(comm, QStringLiteral("Param"), QStringLiteral("LOCAL"));
        settings.set(comm, QStringLiteral("CheckState"), QStringLiteral("Y"));
        settings.set(comm, QStringLiteral("ConnectHoldTime"), readsAlong ? QStringLiteral("5000") : QStringLiteral("100"));
        RegisterQtTcpSocketClass();
        RecordingCommSink sink;
        CommTcpNpClienClass client;
        client.SetCommEvt(&sink);
        ASSERT_TRUE(client.Init(col));
        ASSERT_TRUE(client.CommAllow(CommSync));
        if (readsAlong)
            peer.readOnLoop();

        std::optional<qint32> first, second;
        qint32 result = 0;
        client.SetSendsGoAgain(c.firstGoesAgain);
        ASSERT_TRUE(client.Send(QString(Large, QLatin1Char('a')), result, QStringLiteral("first")));
        client.SetSendsGoAgain(c.secondGoesAgain);
        client.AwaitSendOutcome([&first](qint32 r) { first = r; });
        ASSERT_FALSE(first.has_value()) << "the first is still on its way";
        qint32 secondResult = 0;
        const bool sent = client.Send(QStringLiteral("second"), secondResult, QStringLiteral("second"));
        client.AwaitSendOutcome([&second](qint32 r) { second = r; });
        ASSERT_TRUE(first.has_value());
        if (!readsAlong)
            peer.readOnLoop();
        ASSERT_TRUE(Link::waitFor([&] { return !peer.ended.isEmpty() && peer.ended.first(); }));

        if (readsAlong) {
            EXPECT_TRUE(sent);
            EXPECT_EQ(*first, 0);
            EXPECT_EQ(secondResult & SendCommFailed, 0);
            ASSERT_TRUE(Link::waitFor([&] { return peer.got.size() == 2 && peer.got.last() == "second"; }));
            EXPECT_EQ(peer.got.first().size(), Large);
            EXPECT_EQ(peer.got.first().count('a'), Large);
            EXPECT_EQ(sink.lines(MonRecReceived).count(QStringLiteral("first")), 1);
            EXPECT_EQ(sink.lines(MonRecReceived).count(QStringLiteral("second")), 1);
        } else if (c.firstGoesAgain && c.secondGoesAgain) {
            EXPECT_FALSE(sent);
            EXPECT_EQ(*first, SendCommFailed);
            EXPECT_EQ(secondResult & SendCommFailed, SendCommFailed);
            EXPECT_LT(peer.got.first().size(), Large);
            EXPECT_EQ(peer.got.size(), 1) << "no connection for the second";
            EXPECT_FALSE(peer.got.join().contains("second"));
            EXPECT_EQ(sink.lines(MonRecReceived).count(QStringLiteral("second")), 0);
        } else {
            EXPECT_TRUE(sent);
            EXPECT_EQ(*first, SendCommFailed);
            EXPECT_EQ(secondResult & SendCommFailed, 0);
            ASSERT_TRUE(Link::waitFor([&] { return peer.got.size() == 2 && peer.got.last() == "second"; }));
            EXPECT_LT(peer.got.first().size(), Large);
            EXPECT_FALSE(peer.got.first().contains("second"));
            EXPECT_EQ(second, 0);
            EXPECT_EQ(sink.lines(MonRecReceived).count(QStringLiteral("first")), 0);
            EXPECT_EQ(sink.lines(MonRecReceived).count(QStringLiteral("second")), 1);
        }
        client.CommAllow(CommOff);
    }
}
