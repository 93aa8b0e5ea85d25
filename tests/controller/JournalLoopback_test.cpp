// The PMS object's journalled records through the device object QOR1 on a
// real TCP server (TCP/S) on the loopback address, on the Qt event loop, to
// a peer the test plays on a plain socket: it reads, leaves the bytes
// unread, closes in order, or resets the connection (SO_LINGER 0, then
// close). Whatever the
// connection does, every record reaches the device's peers exactly once and
// in the order the PMS sent it, across the link's end and the rebuild of
// the objects, and the monitor's "<-" lines of QOR1 show just what the
// peers read.
#include "ControllerRig.h"

#include "core/QtEventLoop.h"
#include "layers/ReceiveJournal.h"
#include "monitor/MonLineTags.h"
#include "support/LoopbackListener.h"
#include "support/SocketProbe.h"
#include "support/TestPorts.h"
#include "support/TestWaits.h"
#include "transports/CommTcpNpClienClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/QtTcpSocketPort.h"
#include "transports/TcpSocketPort.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <optional>
#include <utility>

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The device's end of the connection, played by the test on a plain
// socket: nothing is read unless the test reads.
class PeerSocket
{
public:
    ~PeerSocket() { close(); }
    bool connectTo(quint16 port)
    {
        close();
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0)
            return false;
        ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
        return true;
    }
    // Reads what is there now, at most limit bytes more.
    qint64 read(qint64 limit = std::numeric_limits<qint64>::max())
    {
        qint64 total = 0;
        char chunk[65536];
        while (m_fd >= 0 && total < limit) {
            const ssize_t n = ::recv(m_fd, chunk, size_t(qMin<qint64>(sizeof chunk, limit - total)), 0);
            if (n <= 0)
                break;
            got.append(chunk, n);
            total += n;
        }
        return total;
    }
    // The connection reset: what the program still sends is refused.
    void reset()
    {
        if (m_fd < 0)
            return;
        linger l{1, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        close();
    }
    // Closes the end; when all that came was read, in order (no reset).
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    bool open() const { return m_fd >= 0; }
    quint16 localPort() const
    {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length);
        return PortOf(local);
    }

    QByteArray got;

private:
    int m_fd = -1;
};

// The guest numbers of the whole check-ins in a text, in order; a check-in
// cut off by the end of its connection is none.
QStringList GuestNumbers(const QString &text)
{
    static const QRegularExpression record(QStringLiteral("<GuestIn [^<>]*GuestNum=\"(\\d+)\"[^<>]*/>"));
    QStringList numbers;
    for (auto it = record.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1);
    return numbers;
}

class JournalLoopbackTest : public ControllerTest
{
protected:
    JournalLoopbackTest()
    {
        // A check-in meets the device object down while it is built again,
        // as the main window's route does.
        host.deviceForm = [this](const QString &xml) {
            if (device)
                device->Send(xml, 0);
            else
                JournalHandOver::Refused();
        };
        RegisterQtTcpSocketClass();
        QtTcpSocketPort::setListenAddress(QHostAddress::LocalHost);
    }
    ~JournalLoopbackTest() override { QtTcpSocketPort::setListenAddress(QHostAddress::Any); }
    void TearDown() override
    {
        host.deviceForm = nullptr;
        if (device)
            device->SetLinkAllow(LinkCommOff);
        device.reset();
        // The layers of both objects are deleted from the loop they were
        // released on, which is the Qt loop here: it runs once more after
        // the PMS object went, before the rig's own loop is back.
        form.reset();
        qt.pump(50);
        ControllerTest::TearDown();
    }

    // Runs the Qt loop until done or ms (stretched by the wait factor).
    bool spin(const std::function<bool()> &done, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() > WaitBound(ms))
                return false;
            qt.pump(5);
        }
        return true;
    }
    void settle(int ms) { spin([] { return false; }, ms); }

    // Both objects built (again) over the configuration and brought alive,
    // with a new peer connected to QOR1.
    void makeLinks()
    {
        if (!confFile) {
            port = ClaimPort();
            QString conf = ObjectConf(
                {{"COMM", "Layer1", "TCP/S"}, {"COMM", "Port", QString::number(port)}, {"COMM", "Param", ""}, {"COMM", "CheckState", "Y"}});
            conf.replace(QStringLiteral("\"/><MON/></QOR1>"),
                         QStringLiteral("\"><TCP_S SendTimeOut=\"%1\"/></COMM><MON/></QOR1>").arg(sendTimeOutMs));
            confFile.emplace(conf);
        }
        if (form)
            form->ReleaseJournal();
        ASSERT_TRUE(rebuild(QStringLiteral("PMS1")));
        bringAlive();
        qt.pump(0);
        ASSERT_EQ(form->LinkState(), LinkAlive);
        makeDevice();
    }
    void makeDevice()
    {
        if (device)
            device->SetLinkAllow(LinkCommOff);
        device.reset();
        qt.pump(50);
        device = std::make_unique<QOR5Form>(&host, &deviceLayers);
        QObject::connect(device.get(), &QOR5Form::monitorLine, device.get(), [this](qint32 type, const Variant &value) {
            if (type == MonRecReceived)
                shown << GuestNumbers(value.toString());
        });
        ObjPropertyCol c;
        c.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
        c.set(QStringLiteral("PmsNum"), Variant(1));
        c.set(QStringLiteral("QorNum"), Variant(1));
        ASSERT_TRUE(device->Init(c, false));
        device->SetLinkAllow(LinkCommOn);
        reconnect();
    }
    // A new peer connects, and the device link comes alive on it.
    void reconnect()
    {
        collect();
        ASSERT_TRUE(peer.connectTo(port));
        ASSERT_TRUE(spin([this] { return device->LinkState() >= LinkCommOn; })) << device->LinkState();
        device->SetLinkAllow(LinkStart);
        deviceLayers.driver->Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        device->SetLinkAllow(LinkAlive);
        ASSERT_EQ(device->LinkState(), LinkAlive);
        form->DeviceLinkAlive();
    }
    // The check-in of that number from the PMS, padded to about bytes.
    void guestIn(int number, int bytes = 0)
    {
        framing().Received(QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"%1\" GuestName=\"%2\"/>")
                               .arg(number)
                               .arg(QString(bytes, QLatin1Char('x'))));
    }
    // What this and every earlier peer read, as guest numbers.
    QStringList readByPeers()
    {
        peer.read();
        QStringList numbers;
        for (const QByteArray &bytes : earlier)
            numbers << GuestNumbers(QString::fromLatin1(bytes));
        return numbers << GuestNumbers(QString::fromLatin1(peer.got));
    }
    // What the peer read on its connection so far, kept when it connects
    // again.
    void collect()
    {
        peer.read();
        earlier << peer.got;
        peer.got.clear();
    }
    // The peer reads all that came and, when it closes, ends its side in
    // order; either way the program then runs no event for 150 ms before
    // it writes the next check-in. That check-in reaches the peer once and
    // in its order: on the next connection when the peer closed, and at
    // once when it stays open. The monitor shows just what the peer read.
    void sendAfterThePeerCloses(bool closes)
    {
        ASSERT_NO_FATAL_FAILURE(makeLinks());
        guestIn(1);
        ASSERT_TRUE(spin([this] { return readByPeers() == numbers(1, 1); }));
        bool done = false;
        std::optional<int> endState;
        deviceLayers.framing->onSend = [&] {
            if (std::exchange(done, true))
                return;
            if (closes) {
                peer.read();
                const int end = TcpEndOf(port, peer.localPort());
                peer.close();
                for (int i = 0; i < WaitBound(10000) && TcpStateOf(end) != TCP_CLOSE_WAIT; ++i)
                    usleep(1000);
                endState = TcpStateOf(end);
            }
            usleep(150 * 1000);
        };
        guestIn(2);
        ASSERT_TRUE(spin([&] { return done; })) << "the check-in went to the device's framing";
        if (closes) {
            EXPECT_EQ(endState, TCP_CLOSE_WAIT) << "the system had the peer's end, not a reset";
            ASSERT_TRUE(spin([this] { return device->LinkState() < LinkCommOn; })) << "the connection went";
            EXPECT_EQ(shown, numbers(1, 1)) << "not shown as written";
            deviceLayers.framing->onSend = nullptr;
            ASSERT_NO_FATAL_FAILURE(reconnect());
        }
        deviceLayers.framing->onSend = nullptr;
        guestIn(3);
        EXPECT_TRUE(spin([this] { return readByPeers().size() >= 3; }));
        settle(300);
        EXPECT_EQ(readByPeers(), numbers(1, 3));
        EXPECT_EQ(shown, numbers(1, 3)) << "the monitor shows what the peers read";
        EXPECT_EQ(device->LinkState(), LinkAlive);
    }

    static QStringList numbers(int from, int to)
    {
        QStringList list;
        for (int i = from; i <= to; ++i)
            list << QString::number(i);
        return list;
    }

    QtEventLoop qt;
    ScopedEventLoop qtScope{&qt};
    TcpServerLayers deviceLayers;
    std::unique_ptr<QOR5Form> device;
    quint16 port = 0;
    int sendTimeOutMs = 0;
    PeerSocket peer;
    QList<QByteArray> earlier;
    QStringList shown;
};

} // namespace

// The peer resets the connection, and the next check-in is written before
// the program ran its events (the send sees the reset): that
// check-in is not shown as written, and goes on the next connection.
TEST_F(JournalLoopbackTest, ASendAfterThePeerResetGoesOnceOnTheNextConnection)
{
    ASSERT_NO_FATAL_FAILURE(makeLinks());
    guestIn(1);
    ASSERT_TRUE(spin([this] { return readByPeers() == numbers(1, 1); }));
    bool reset = false;
    deviceLayers.framing->onSend = [&] {
        if (!std::exchange(reset, true))
            peer.reset();
    };
    guestIn(2);
    ASSERT_TRUE(spin([this] { return device->LinkState() < LinkCommOn; })) << "the connection went";
    deviceLayers.framing->onSend = nullptr;
    ASSERT_NO_FATAL_FAILURE(reconnect());
    guestIn(3);
    EXPECT_TRUE(spin([this] { return readByPeers().size() >= 3; }));
    settle(300);
    EXPECT_EQ(readByPeers(), numbers(1, 3));
    EXPECT_EQ(shown, numbers(1, 3)) << "the monitor shows what the peers read";
}

TEST_F(JournalLoopbackTest, ASendAfterThePeerClosedInOrderGoesOnceOnTheNextConnection)
{
    sendAfterThePeerCloses(true);
}

TEST_F(JournalLoopbackTest, ASendWhileThePeerStaysOpenGoesAtOnce)
{
    sendAfterThePeerCloses(false);
}

// The link ends while a large check-in is still pending in the connection;
// the peer then reads all that comes. Sent again only when the peer did
// not get it whole.
TEST_F(JournalLoopbackTest, TheLinkEndedWithALargeSendPendingThenThePeerReadsAll)
{
    ASSERT_NO_FATAL_FAILURE(makeLinks());
    guestIn(1);
    ASSERT_TRUE(spin([this] { return readByPeers() == numbers(1, 1); }));
    guestIn(2, 24 * 1024 * 1024);
    settle(300);
    device->SetLinkAllow(LinkEnd);
    device->SetLinkAllow(LinkCommOff);
    // The peer reads what still comes until the connection ends.
    spin([this] {
        peer.read();
        return false;
    }, 2000);
    collect();
    peer.close();
    ASSERT_NO_FATAL_FAILURE(makeLinks());
    guestIn(3);
    EXPECT_TRUE(spin([this] { return readByPeers().size() >= 3; }));
    settle(300);
    EXPECT_EQ(readByPeers(), numbers(1, 3));
    EXPECT_EQ(shown, numbers(1, 3));
    EXPECT_EQ(QFileInfo(ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"))).size(), 0);
}

// Two large check-ins pending; the peer reads exactly the first and resets.
// The first counts as written, once; the second goes again after the
// rebuild.
TEST_F(JournalLoopbackTest, TwoLargePendingSendsThePeerReadsTheFirstAndResets)
{
    ASSERT_NO_FATAL_FAILURE(makeLinks());
    // The link's own records first.
    ASSERT_TRUE(spin([this] {
        peer.read();
        return peer.got.endsWith("/>") && peer.got.contains("<LinkAlive");
    }));
    const int big = 8 * 1024 * 1024;
    guestIn(1, big);
    guestIn(2, big);
    settle(300);
    // The first record's bytes and no more.
    const qint64 first = peer.got.size()
                         + QStringLiteral("<GuestIn RoomNum=\"101\" GuestNum=\"1\" GuestName=\"\"/>").size() + big;
    ASSERT_TRUE(spin([&] {
        peer.read(first - peer.got.size());
        return peer.got.size() >= first;
    }, 20000));
    peer.reset();
    ASSERT_TRUE(spin([this] { return device->LinkState() < LinkCommOn; }));
    collect();
    ASSERT_NO_FATAL_FAILURE(makeLinks());
    guestIn(3);
    EXPECT_TRUE(spin([this] { return readByPeers().size() >= 3; }));
    settle(300);
    EXPECT_EQ(readByPeers(), numbers(1, 3));
    EXPECT_EQ(shown, numbers(1, 3));
}

// A large check-in's SendTimeOut wait gives up while the peer reads
// nothing; then the peer reads everything. The check-in is not failed: it
// reached the peer, once, and the link goes on.
TEST_F(JournalLoopbackTest, ASendTimeOutGivesUpThenThePeerReadsAll)
{
    sendTimeOutMs = 300;
    ASSERT_NO_FATAL_FAILURE(makeLinks());
    guestIn(1);
    ASSERT_TRUE(spin([this] { return readByPeers() == numbers(1, 1); }));
    guestIn(2, 24 * 1024 * 1024);
    settle(800);
    ASSERT_TRUE(spin([this] { return readByPeers() == numbers(1, 2); }, 20000));
    EXPECT_EQ(device->LinkState(), LinkAlive);
    guestIn(3);
    EXPECT_TRUE(spin([this] { return readByPeers().size() >= 3; }));
    settle(300);
    EXPECT_EQ(readByPeers(), numbers(1, 3));
    EXPECT_EQ(shown, numbers(1, 3));
    EXPECT_EQ(QFileInfo(ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"))).size(), 0);
}

namespace {

// The device object's layers on the connect-hold client.
class ConnectHoldLayers : public TestLayers
{
public:
    std::unique_ptr<CommMainClass> CreateComm(ObjPropertyCol &, QString &, bool) override
    {
        return std::make_unique<CommTcpNpClienClass>();
    }
};

// QOR1 on the connect-hold client (TCP/NC), each record on a connection of
// its own to a listening peer that reads them in the order they came.
class ConnectHoldJournalTest : public JournalLoopbackTest
{
protected:
    // With journal false the PMS object keeps no receive journal.
    void makeHoldLinks(int holdMs, bool journal = true)
    {
        listener.emplace();
        shown.clear();
        notSent = 0;
        ASSERT_TRUE(listener->listen());
        QString conf = ObjectConf({{"COMM", "Layer1", "TCP/NC"},
                                   {"COMM", "Port", QString::number(listener->port())},
                                   {"COMM", "Param", "LOCAL"},
                                   {"COMM", "CheckState", "Y"},
                                   {"COMM", "ConnectHoldTime", QString::number(holdMs)}});
        if (!journal)
            conf.replace(QStringLiteral("<COMM Layer1=\"TCP\" Port=\"5000\" Param=\"\"/>"),
                         QStringLiteral("<COMM Layer1=\"TCP\" Port=\"5000\" Param=\"\" RecJournal=\"N\"/>"));
        confFile.emplace(conf);
        ASSERT_TRUE(rebuild(QStringLiteral("PMS1")));
        bringAlive();
        qt.pump(0);
        ASSERT_EQ(form->LinkState(), LinkAlive);
        device = std::make_unique<QOR5Form>(&host, &holdLayers);
        QObject::connect(device.get(), &QOR5Form::monitorLine, device.get(), [this](qint32 type, const Variant &value) {
            if (type == MonRecReceived)
                shown << GuestNumbers(value.toString());
            notSent += type == MonErrMsg && value.toString().contains(QStringLiteral("SendComplete=False, not sent"));
        });
        ObjPropertyCol c;
        c.set(QStringLiteral("ObjName"), Variant(QStringLiteral("QOR1")));
        c.set(QStringLiteral("PmsNum"), Variant(1));
        c.set(QStringLiteral("QorNum"), Variant(1));
        ASSERT_TRUE(device->Init(c, false));
        device->SetLinkAllow(LinkCommOn);
        ASSERT_TRUE(spin([this] { return device->LinkState() >= LinkCommOn; })) << device->LinkState();
        device->SetLinkAllow(LinkStart);
        holdLayers.driver->Received(QStringLiteral("<LinkAlive Date=\"260101\" Time=\"120000\"/>"));
        device->SetLinkAllow(LinkAlive);
        ASSERT_EQ(device->LinkState(), LinkAlive);
        form->DeviceLinkAlive();
    }
    QStringList readByListener() const { return GuestNumbers(QString::fromLatin1(listener->got.join())); }

    ConnectHoldLayers holdLayers;
    std::optional<LoopbackListener> listener;
    int notSent = 0;
};

} // namespace

// A large check-in, and the next one within the hold time while the first
// is still on its way. A peer that reads along gets the first whole before
// the second. One that reads nothing until the first's hold time is over
// misses part of the first, and the second does not go either: both go
// again, in their order, before the next check-in. Each reaches the peer
// whole once, and the monitor shows them in that order.
TEST_F(ConnectHoldJournalTest, TheNextCheckInWithinTheHoldTimeGoesAfterALargeOneStillOnItsWay)
{
    for (bool readsAlong : {true, false}) {
        SCOPED_TRACE(readsAlong ? "the peer reads along" : "the peer reads nothing during the hold time");
        ASSERT_NO_FATAL_FAILURE(makeHoldLinks(readsAlong ? 5000 : 3000));
        if (readsAlong)
            listener->readOnLoop();
        guestIn(1, 8 * 1024 * 1024);
        guestIn(2);
        if (!readsAlong) {
            ASSERT_TRUE(spin([this] { return notSent > 0; }, 20000));
            listener->readOnLoop();
        } else {
            EXPECT_TRUE(spin([this] { return readByListener().size() >= 2; }, 20000));
        }
        guestIn(3);
        EXPECT_TRUE(spin([this] { return readByListener().size() >= 3; }, 20000));
        settle(300);
        EXPECT_EQ(readByListener(), numbers(1, 3));
        EXPECT_EQ(shown, numbers(1, 3));
        EXPECT_EQ(QFileInfo(ReceiveJournal::FileName(confFile->path(), QStringLiteral("PMS1"))).size(), 0);
        EXPECT_EQ(notSent, readsAlong ? 0 : 1) << "the first failed once, the second was not handed over";
        device->SetLinkAllow(LinkCommOff);
        device.reset();
        form.reset();
        qt.pump(50);
    }
}

// The same where the PMS object keeps no journal: nothing sends a record
// again. The first check-in, which the peer does not read within its hold
// time, is lost with its connection; the second goes, on a connection of
// its own, and reaches the peer once.
TEST_F(ConnectHoldJournalTest, WithoutAJournalTheNextCheckInGoesWhenTheOneStillOnItsWayFails)
{
    ASSERT_NO_FATAL_FAILURE(makeHoldLinks(3000, false));
    guestIn(1, 8 * 1024 * 1024);
    guestIn(2);
    ASSERT_TRUE(spin([this] { return notSent > 0; }, 20000));
    listener->readOnLoop();
    EXPECT_TRUE(spin([this] { return readByListener().size() >= 1; }, 20000));
    settle(300);
    EXPECT_EQ(readByListener(), numbers(2, 2));
    EXPECT_EQ(shown, numbers(2, 2));
    EXPECT_EQ(notSent, 1) << "the first failed once";
    guestIn(3);
    EXPECT_TRUE(spin([this] { return readByListener().size() >= 2; }, 20000));
    settle(300);
    EXPECT_EQ(readByListener(), numbers(2, 3));
    EXPECT_EQ(device->LinkState(), LinkAlive);
}
