// A send whose bytes the socket has not yet written, on each TCP transport
// that can hold one across a close: it is shown as sent only once written,
// and when the connection goes first (the peer closes, a new peer takes its
// place, the link ends and the wait for it gives up) it fails with the
// transport's bit and is never shown as sent. Each send is settled by its
// own bytes, and a send time-out that gives up decides nothing.
#include "TransportTestKit.h"

#include "layers/SendResult.h"
#include "monitor/MonLineTags.h"
#include "transports/CommTcp2PortClass.h"
#include "transports/CommTcpClienClass.h"
#include "transports/CommTcpNpClienClass.h"
#include "layers/QorQueueClass.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace qor;
using namespace qortest;

namespace {

const QString Record = QStringLiteral("PA|RN101|");

// One transport, connected to its peer on the fake network, and the ways its
// connection can go.
struct Harness
{
    TransportRig rig;
    QorQueueClass queue;
    OrderedSink sink;
    std::unique_ptr<CommTransport> transport;
    // The socket that carries the sends.
    std::function<FakeSocketPort *()> carrier;
    // A second peer connects in place of the first (servers only).
    std::function<void()> replacePeer;

    bool shownAsSent() const { return sink.lines(MonRecReceived).contains(Record); }
    QStringList notSentLines() const { return sink.lines(MonErrMsg).filter(QStringLiteral("not sent: ") + Record); }
};

CommTcpServClass *serverOf(CommTransport *t)
{
    if (auto *s = qobject_cast<CommTcpServClass *>(t))
        return s;
    auto *two = qobject_cast<CommTcp2PortClass *>(t);
    auto *s = qobject_cast<CommTcpServClass *>(two->sender());
    return s ? s : qobject_cast<CommTcpServClass *>(two->receiver());
}

FakeSocketPort *serverElement(CommTransport *t, int index)
{
    return static_cast<FakeSocketPort *>(serverOf(t)->hostWindow()->element(index));
}

void makeServer(Harness &h, const QString &sendTimeOut = QStringLiteral("0"))
{
    h.rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/S"));
    h.rig.setComm(QStringLiteral("Port"), QStringLiteral("5001"));
    h.rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
    h.rig.setComm(QStringLiteral("CheckState"), QStringLiteral("Y"));
    h.rig.setKind(QStringLiteral("TCP_S"), QStringLiteral("SendTimeOut"), sendTimeOut);
    h.transport = std::make_unique<CommTcpServClass>();
    h.transport->SetCommEvt(&h.sink);
    ASSERT_TRUE(h.transport->Init(h.rig.col));
    ASSERT_TRUE(h.transport->CommAllow(CommSync));
    CommTransport *t = h.transport.get();
    serverElement(t, 0)->request(QStringLiteral("127.0.0.1"), 40001);
    ASSERT_EQ(t->State(), CommSync);
    h.carrier = [t] { return serverElement(t, 1); };
    h.replacePeer = [t] { serverElement(t, 0)->request(QStringLiteral("127.0.0.1"), 40002); };
}

void makeClient(Harness &h, const QString &sendTimeOut = QStringLiteral("0"))
{
    h.rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/C"));
    h.rig.setComm(QStringLiteral("Port"), QStringLiteral("5002"));
    h.rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
    h.rig.setKind(QStringLiteral("TCP_C"), QStringLiteral("SendTimeOut"), sendTimeOut);
    FakeNet::get().accepting.insert(5002);
    h.transport = std::make_unique<CommTcpClienClass>();
    h.transport->SetCommEvt(&h.sink);
    ASSERT_TRUE(h.transport->Init(h.rig.col));
    h.transport->CommAllow(CommSync);
    h.rig.loop.advance(0);
    ASSERT_EQ(h.transport->State(), CommSync);
    h.carrier = [] { return FakeSocketPort::find(QStringLiteral("tcpQOR1")); };
}

// The two-port transport with its server port 5010 and its client port
// 5011; it sends on the connection its first port names ("S…|C…" on the
// client connection, "C…|S…" on the server connection).
void makeTwoPort(Harness &h, bool serverSends)
{
    h.rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP2"));
    h.rig.setComm(QStringLiteral("Port"), serverSends ? QStringLiteral("C5011|S5010") : QStringLiteral("S5010|C5011"));
    h.rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
    h.rig.setComm(QStringLiteral("CheckState"), QStringLiteral("Y"));
    h.rig.setKind(QStringLiteral("TCP2"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
    FakeNet::get().accepting.insert(5011);
    h.transport = std::make_unique<CommTcp2PortClass>();
    h.transport->SetCommEvt(&h.sink);
    ASSERT_TRUE(h.transport->Init(h.rig.col));
    h.transport->CommAllow(CommSync);
    h.rig.loop.advance(0);
    CommTransport *t = h.transport.get();
    serverElement(t, 0)->request(QStringLiteral("127.0.0.1"), 40001);
    ASSERT_EQ(t->State(), CommSync);
    if (serverSends)
        h.carrier = [t] { return serverElement(t, 1); };
    else
        h.carrier = [] { return FakeSocketPort::find(QStringLiteral("tcpQOR1")); };
}

// The connect-hold client connects for each send (CheckState "N").
void makeHoldClient(Harness &h)
{
    h.rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/NC"));
    h.rig.setComm(QStringLiteral("Port"), QStringLiteral("5003"));
    h.rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
    h.rig.setComm(QStringLiteral("CheckState"), QStringLiteral("N"));
    h.rig.setComm(QStringLiteral("ConnectHoldTime"), QStringLiteral("3000"));
    h.rig.col.set(QStringLiteral("Qor5FormSendQ"), Variant::object(&h.queue));
    FakeNet::get().accepting.insert(5003);
    h.transport = std::make_unique<CommTcpNpClienClass>();
    h.transport->SetCommEvt(&h.sink);
    ASSERT_TRUE(h.transport->Init(h.rig.col));
    h.transport->CommAllow(CommSync);
    h.rig.loop.advance(0);
    ASSERT_EQ(h.transport->State(), CommSync);
    h.carrier = [] { return FakeSocketPort::find(QStringLiteral("tcpQOR1")); };
}

enum class Kind { Server, Client, TwoPort, HoldClient, TwoPortServerSends };
enum class Gone { PeerCloses, PeerReplaced, LinkEnds, Released };

void make(Harness &h, Kind kind)
{
    switch (kind) {
    case Kind::Server:
        makeServer(h);
        break;
    case Kind::Client:
        makeClient(h);
        break;
    case Kind::TwoPort:
        makeTwoPort(h, false);
        break;
    case Kind::HoldClient:
        makeHoldClient(h);
        break;
    case Kind::TwoPortServerSends:
        makeTwoPort(h, true);
        break;
    }
}

// Sends the record with the socket holding its bytes; the outcome, once told.
void sendHeld(Harness &h, std::optional<qint32> &outcome)
{
    FakeNet::get().autoComplete = false;
    qint32 result = 0;
    ASSERT_TRUE(h.transport->Send(Record, result, Record));
    EXPECT_EQ(result & SendCommFailed, 0) << "handed over";
    ASSERT_EQ(h.carrier()->allWritten(), Record.toLatin1());
    EXPECT_TRUE(h.transport->SendUnconfirmed());
    EXPECT_FALSE(h.shownAsSent()) << "not written yet";
    h.transport->AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
    EXPECT_FALSE(outcome.has_value());
}

} // namespace

TEST(UnconfirmedSendTest, ABufferedSendWhoseConnectionGoesFailsAndIsNeverShownAsSent)
{
    struct Case
    {
        const char *name;
        Kind kind;
        Gone gone;
    };
    const Case cases[] = {
        {"server, the peer closes", Kind::Server, Gone::PeerCloses},
        {"server, another peer connects", Kind::Server, Gone::PeerReplaced},
        {"server, the link ends and the wait gives up", Kind::Server, Gone::LinkEnds},
        {"server, released", Kind::Server, Gone::Released},
        {"client, the peer closes", Kind::Client, Gone::PeerCloses},
        {"client, the link ends and the wait gives up", Kind::Client, Gone::LinkEnds},
        {"two ports, the sending connection's peer closes", Kind::TwoPort, Gone::PeerCloses},
        {"two ports, the link ends and the wait gives up", Kind::TwoPort, Gone::LinkEnds},
        {"two ports, released", Kind::TwoPort, Gone::Released},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        make(h, c.kind);
        std::optional<qint32> outcome;
        sendHeld(h, outcome);
        switch (c.gone) {
        case Gone::PeerCloses:
            h.carrier()->peerCloses();
            break;
        case Gone::PeerReplaced:
            h.replacePeer();
            break;
        case Gone::LinkEnds:
            h.transport->CommAllow(CommOff);
            break;
        case Gone::Released:
            h.transport.release()->release();
            break;
        }
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, SendCommFailed);
        if (h.transport) {
            EXPECT_FALSE(h.transport->SendUnconfirmed());
        }
        // Bytes told written after all change nothing.
        if (c.gone != Gone::Released) {
            emit h.carrier()->bytesWritten(Record.size());
        }
        h.rig.loop.advance(0);
        EXPECT_FALSE(h.shownAsSent());
        EXPECT_EQ(h.notSentLines().size(), 1);
    }
}

TEST(UnconfirmedSendTest, ABufferedSendIsShownAndSucceedsOnceTheSocketWroteIt)
{
    for (Kind kind : {Kind::Server, Kind::Client, Kind::TwoPort}) {
        SCOPED_TRACE(int(kind));
        Harness h;
        make(h, kind);
        std::optional<qint32> outcome;
        sendHeld(h, outcome);
        h.carrier()->writeOut();
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, 0);
        EXPECT_TRUE(h.shownAsSent());
        EXPECT_FALSE(h.transport->SendUnconfirmed());
        // The link ends afterwards: nothing is lost or reported.
        h.transport->CommAllow(CommOff);
        EXPECT_TRUE(h.notSentLines().isEmpty());
        EXPECT_TRUE(h.sink.errors.empty());

        // A socket that writes at once: shown at once, nothing waits.
        Harness quick;
        make(quick, kind);
        qint32 result = 0;
        ASSERT_TRUE(quick.transport->Send(Record, result, Record));
        EXPECT_TRUE(quick.shownAsSent());
        EXPECT_FALSE(quick.transport->SendUnconfirmed());
        std::optional<qint32> at;
        quick.transport->AwaitSendOutcome([&at](qint32 r) { at = r; });
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(*at, 0);
    }
}

// With a send time-out the send waits for its bytes; a wait that gives up
// shows so and decides nothing: the send stays on its way, and its bytes
// settle it.
TEST(UnconfirmedSendTest, ASendTimeOutThatGivesUpLeavesTheSendToItsBytes)
{
    for (bool server : {true, false}) {
        for (bool written : {true, false}) {
            SCOPED_TRACE(std::string(server ? "server, " : "client, ") + (written ? "written" : "gone"));
            Harness h;
            if (server)
                makeServer(h, QStringLiteral("500"));
            else
                makeClient(h, QStringLiteral("500"));
            const QString cls = server ? QStringLiteral("CommTcpServClass") : QStringLiteral("CommTcpClienClass");
            FakeNet::get().autoComplete = false;
            qint32 result = 0x100;
            const qint64 start = h.rig.loop.monotonicMs();
            EXPECT_TRUE(h.transport->Send(Record, result, Record));
            EXPECT_GE(h.rig.loop.monotonicMs() - start, 500);
            EXPECT_EQ(result, 0);
            ASSERT_FALSE(h.sink.sent.empty());
            EXPECT_EQ(h.sink.sent.back().result, 0);
            EXPECT_TRUE(h.sink.lines(MonErrMsg).contains(QStringLiteral("SendTimeOut in ") + cls
                                                         + QStringLiteral(".SendComplete=False")));
            EXPECT_FALSE(h.shownAsSent());
            EXPECT_TRUE(h.notSentLines().isEmpty());
            EXPECT_TRUE(h.sink.errors.empty());
            ASSERT_TRUE(h.transport->SendUnconfirmed());
            std::optional<qint32> outcome;
            h.transport->AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
            EXPECT_FALSE(outcome.has_value());

            if (written)
                h.carrier()->writeOut();
            else
                h.carrier()->peerCloses();
            ASSERT_TRUE(outcome.has_value());
            EXPECT_EQ(*outcome, written ? 0 : SendCommFailed);
            EXPECT_EQ(h.shownAsSent(), written);
            EXPECT_EQ(h.notSentLines().size(), written ? 0 : 1);
        }
        // Written within the wait: shown, and the wait says so.
        Harness quick;
        if (server)
            makeServer(quick, QStringLiteral("500"));
        else
            makeClient(quick, QStringLiteral("500"));
        qint32 result = 0;
        EXPECT_TRUE(quick.transport->Send(Record, result, Record));
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(quick.shownAsSent());
        EXPECT_TRUE(quick.sink.lines(MonMessLvl4).last().endsWith(QStringLiteral(".SendComplete=True")));
        EXPECT_FALSE(quick.transport->SendUnconfirmed());
    }
}

// A peer that reset the connection before the program ran its events: the
// write fails inside Send, where the socket's close event runs. Or the
// connection goes while Send lets the events run once. Either way that send
// failed: the transport's bit, never shown as sent, nothing left on its way.
TEST(UnconfirmedSendTest, AConnectionThatGoesInsideTheSendFailsIt)
{
    for (Kind kind : {Kind::Server, Kind::Client, Kind::TwoPort, Kind::HoldClient}) {
        for (bool inWrite : {true, false}) {
            SCOPED_TRACE(std::to_string(int(kind)) + (inWrite ? ", in the write" : ", events run once"));
            Harness h;
            make(h, kind);
            FakeSocketPort *socket = h.carrier();
            if (inWrite)
                socket->resetByPeer = true;
            else
                h.rig.loop.post([socket] { socket->peerCloses(); });
            FakeNet::get().autoComplete = false;
            qint32 result = 0x100;
            EXPECT_FALSE(h.transport->Send(Record, result, Record));
            EXPECT_EQ(result & SendCommFailed, SendCommFailed);
            ASSERT_FALSE(h.sink.sent.empty());
            EXPECT_EQ(h.sink.sent.back().result & SendCommFailed, SendCommFailed);
            EXPECT_FALSE(h.shownAsSent());
            EXPECT_FALSE(h.transport->SendUnconfirmed());
            ASSERT_FALSE(h.sink.errors.empty());
            EXPECT_TRUE(h.sink.errors.back().source.endsWith(QStringLiteral("/Send")))
                << h.sink.errors.back().source.toStdString();
            std::optional<qint32> outcome;
            h.transport->AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
            ASSERT_TRUE(outcome.has_value()) << "nothing is on its way";
        }
    }
}

// Several sends on their way: each is settled by its own bytes, in order.
// The socket tells its writes in parts; a connection that goes fails
// exactly the sends whose bytes were not all written, a record written in
// part among them.
TEST(UnconfirmedSendTest, EachPendingSendIsSettledByItsOwnBytes)
{
    const QString second = QStringLiteral("PA|RN102|");
    for (Kind kind : {Kind::Server, Kind::Client, Kind::TwoPort}) {
        for (Gone gone : {Gone::PeerCloses, Gone::LinkEnds}) {
            SCOPED_TRACE(QStringLiteral("kind %1, gone %2").arg(int(kind)).arg(int(gone)).toStdString());
            Harness h;
            make(h, kind);
            std::optional<qint32> firstOutcome, secondOutcome;
            sendHeld(h, firstOutcome);
            qint32 result = 0;
            ASSERT_TRUE(h.transport->Send(second, result, second));
            h.transport->AwaitSendOutcome([&secondOutcome](qint32 r) { secondOutcome = r; });

            h.carrier()->writeOut(Record.size() - 1);
            EXPECT_FALSE(firstOutcome.has_value());
            EXPECT_FALSE(h.shownAsSent());
            // The first's last byte and the first of the second.
            h.carrier()->writeOut(2);
            ASSERT_TRUE(firstOutcome.has_value());
            EXPECT_EQ(*firstOutcome, 0);
            EXPECT_TRUE(h.shownAsSent());
            EXPECT_FALSE(secondOutcome.has_value());
            EXPECT_TRUE(h.transport->SendUnconfirmed());

            if (gone == Gone::PeerCloses)
                h.carrier()->peerCloses();
            else
                h.transport->CommAllow(CommOff);
            ASSERT_TRUE(secondOutcome.has_value());
            EXPECT_EQ(*secondOutcome, SendCommFailed);
            EXPECT_EQ(*firstOutcome, 0);
            EXPECT_EQ(h.sink.lines(MonRecReceived).count(Record), 1);
            EXPECT_FALSE(h.sink.lines(MonRecReceived).contains(second));
            EXPECT_TRUE(h.notSentLines().isEmpty());
            EXPECT_EQ(h.sink.lines(MonErrMsg).filter(QStringLiteral("not sent: ") + second).size(), 1);
            EXPECT_FALSE(h.transport->SendUnconfirmed());
        }
    }
}

// The connect-hold client connects for a send and closes once its hold time
// is over: a send still unwritten then fails; one written is shown and
// succeeds.
TEST(UnconfirmedSendTest, TheConnectHoldClientSettlesAHeldSendWhenItsHoldTimeEnds)
{
    for (bool writes : {false, true}) {
        SCOPED_TRACE(writes ? "written" : "never written");
        TransportRig rig;
        QorQueueClass queue;
        RecordingCommSink sink;
        CommTcpNpClienClass client;
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/NC"));
        rig.setComm(QStringLiteral("Port"), QStringLiteral("5003"));
        rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        rig.setComm(QStringLiteral("CheckState"), QStringLiteral("N"));
        rig.setComm(QStringLiteral("ConnectHoldTime"), QStringLiteral("3000"));
        rig.col.set(QStringLiteral("Qor5FormSendQ"), Variant::object(&queue));
        FakeNet::get().accepting.insert(5003);
        client.SetCommEvt(&sink);
        ASSERT_TRUE(client.Init(rig.col));
        client.CommAllow(CommSync);
        rig.loop.advance(0);

        FakeNet::get().autoComplete = false;
        qint32 result = 0;
        ASSERT_TRUE(client.Send(Record, result, Record));
        FakeSocketPort *socket = FakeSocketPort::find(QStringLiteral("tcpQOR1"));
        ASSERT_EQ(socket->allWritten(), Record.toLatin1());
        EXPECT_TRUE(client.SendUnconfirmed());
        std::optional<qint32> outcome;
        client.AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
        if (writes)
            socket->writeOut();
        rig.loop.advance(3500);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, writes ? 0 : SendCommFailed);
        EXPECT_EQ(sink.lines(MonRecReceived).contains(Record), writes);
        EXPECT_FALSE(client.SendUnconfirmed());
    }
}

// The peer closed its end (in order, or by a reset) and the system knows,
// but the program has not run its events yet: the system would take a
// write, and the peer's system answer it with a reset. The send fails with
// the transport's bit, nothing goes to the system and nothing is shown, so
// the record stays owed. When the events run, the bytes the peer sent
// before its close go up first, then the close runs. Control: the send
// before the close went and is shown.
TEST(UnconfirmedSendTest, ASendAfterThePeerClosedUnseenFailsAndNothingGoes)
{
    struct Case
    {
        const char *name;
        Kind kind;
        // Bytes the peer sent before its close (none where the connection
        // carries no records up).
        QByteArray last;
    };
    const Case cases[] = {
        {"server", Kind::Server, "PA|last|"},
        {"client", Kind::Client, "PA|last|"},
        {"two ports, the client sends", Kind::TwoPort, {}},
        {"two ports, the server sends", Kind::TwoPortServerSends, {}},
        {"connect-hold client, the peer closes as it takes the connect", Kind::HoldClient, {}},
    };
    const QString second = QStringLiteral("PA|RN102|");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        make(h, c.kind);
        qint32 result = 0;
        ASSERT_TRUE(h.transport->Send(Record, result, Record));
        EXPECT_TRUE(h.shownAsSent());
        if (c.kind == Kind::HoldClient)
            FakeNet::get().peerClosesAtConnect = true;
        else
            h.carrier()->peerHalfCloses(c.last);
        h.sink.order.clear();

        result = 0x100;
        EXPECT_FALSE(h.transport->Send(second, result, second));
        EXPECT_EQ(result & SendCommFailed, SendCommFailed);
        ASSERT_FALSE(h.sink.sent.empty());
        EXPECT_EQ(h.sink.sent.back().result & SendCommFailed, SendCommFailed);
        EXPECT_EQ(h.carrier()->allWritten(), Record.toLatin1()) << "nothing more went to the system";
        EXPECT_FALSE(h.sink.lines(MonRecReceived).contains(second));
        EXPECT_FALSE(h.transport->SendUnconfirmed());
        EXPECT_TRUE(!h.sink.errors.empty() && h.sink.errors.back().source.endsWith(QStringLiteral("/Send")))
            << "reported as a failed send";
        EXPECT_TRUE(h.sink.order.isEmpty()) << "the close waits for the events";

        h.carrier()->closeSeen();
        h.rig.loop.advance(0);
        EXPECT_EQ(h.sink.lines(MonRecReceived).count(Record), 1);
        EXPECT_TRUE(h.sink.lines(MonErrMsg).filter(QStringLiteral("not sent:")).isEmpty());
        if (!c.last.isEmpty()) {
            ASSERT_GE(h.sink.order.size(), 2) << h.sink.order.join(QStringLiteral(", ")).toStdString();
            EXPECT_EQ(h.sink.order.first(), QStringLiteral("received ") + QString::fromLatin1(c.last));
            EXPECT_EQ(h.sink.order.count(QStringLiteral("received ") + QString::fromLatin1(c.last)), 1);
        }
        if (c.kind != Kind::HoldClient) {
            EXPECT_LT(h.transport->State(), CommSync) << "the close ran";
        }
    }
}
