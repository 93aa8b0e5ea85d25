// The one-peer TCP server on the fake network: listening, accepting one peer,
// the peer replaced, sends, receives and the state reports.
#include "TransportTestKit.h"

#include "core/CodePage.h"
#include "monitor/LinkStateNames.h"
#include "core/QorErrorModule.h"
#include "transports/CommTcpServClass.h"
#include "transports/CommTcpServForm.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Runs the one-peer TCP server on fake sockets owned by its host window: element 0 listens,
// element 1 carries the accepted peer. Init only prepares, CommAllow starts or stops listening,
// and a test then plays the peer with request, peerSends, peerCloses or fail. Sync means a peer is
// connected, Asyn that the server is waiting for one. The flags of FakeNet hold back send
// completions or closes, so that the waiting paths can be timed on the virtual clock.
class TcpServTest : public ::testing::Test
{
protected:
    bool init(const QString &port = QStringLiteral("5001"), const QString &checkState = QStringLiteral("Y"),
              const QString &sendTimeOut = QStringLiteral("0"))
    {
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/S"));
        rig.setComm(QStringLiteral("Port"), port);
        rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        rig.setComm(QStringLiteral("CheckState"), checkState);
        // The kind entry is named TCP_S although Layer1 says TCP/S. Init fails without this
        // SendTimeOut, and the value 0 makes Send return without waiting for the completion.
        rig.setKind(QStringLiteral("TCP_S"), QStringLiteral("SendTimeOut"), sendTimeOut);
        serv.SetCommEvt(&sink);
        return serv.Init(rig.col);
    }
    FakeSocketPort *element(int index) const
    {
        // The cast is unchecked and relies on the host window's elements being FakeSocketPort
        // objects. Element 1 is asked for only after a peer has connected.
        return static_cast<FakeSocketPort *>(serv.hostWindow()->element(index));
    }
    // A peer connects from 127.0.0.1 on the given port.
    void peerConnects(quint16 fromPort = 40001) { element(0)->request(QStringLiteral("127.0.0.1"), fromPort); }
    // The helper returns void because ASSERT macros need that. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    void listenAndConnect()
    {
        ASSERT_TRUE(serv.CommAllow(CommSync));
        peerConnects();
        ASSERT_EQ(serv.State(), CommSync);
    }

    TransportRig rig;
    RecordingCommSink sink;
    CommTcpServClass serv;
};

} // namespace

TEST_F(TcpServTest, InitRegistersHostWindowAndListensOnlyWhenAllowed)
{
    ASSERT_TRUE(init());
    EXPECT_EQ(sink.lines(6), QStringList{QStringLiteral("Init CommTcpServClass(5001:LOCAL)-->done")});
    // Init itself adds the host window to the collection, under a key that ends in the object
    // name.
    EXPECT_EQ(rig.col.object<CommTcpServForm>(QStringLiteral("CommTcpSvrFrmQOR1")), serv.hostWindow());
    EXPECT_EQ(serv.hostWindow()->objectName(), QStringLiteral("Comm for TcpServ(Idx)"));
    // The listening socket exists after Init but is still closed, and the owner has been told
    // nothing yet.
    EXPECT_EQ(element(0)->state(), TcpSocketPort::SockClosed);
    EXPECT_EQ(serv.State(), CommOff);
    EXPECT_TRUE(sink.states.empty());
}

TEST_F(TcpServTest, ListensOnTheServersEntryOfPort)
{
    // An entry marked S is taken wherever it stands. In an unmarked pair the server takes the
    // second part, so "5001|5002" listens on 5002, while the client tests take 5001 from the same
    // text. A single number is used as it is.
    const struct
    {
        const char *port;
        quint16 listens;
    } cases[] = {{"S5001|C5002", 5001}, {"C5002|S5001", 5001}, {"5001|5002", 5002}, {"5001", 5001}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        TransportRig rig2;
        RecordingCommSink sink2;
        CommTcpServClass serv2;
        rig2.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/S"));
        rig2.setComm(QStringLiteral("Port"), QString::fromUtf8(c.port));
        rig2.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
        rig2.setComm(QStringLiteral("CheckState"), QStringLiteral("Y"));
        rig2.setKind(QStringLiteral("TCP_S"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
        serv2.SetCommEvt(&sink2);
        ASSERT_TRUE(serv2.Init(rig2.col));
        ASSERT_TRUE(serv2.CommAllow(CommSync));
        const TcpSocketPort *listener = serv2.hostWindow()->element(0);
        EXPECT_EQ(listener->state(), TcpSocketPort::SockListening);
        EXPECT_EQ(listener->localPort(), c.listens);
    }
}

TEST_F(TcpServTest, StatesFollowTheOnePeer)
{
    ASSERT_TRUE(init());
    ASSERT_TRUE(serv.CommAllow(CommSync));
    // Off to Asyn shows on the panel only.
    EXPECT_TRUE(sink.states.empty());
    EXPECT_EQ(sink.panel().back(), CommAsyn);

    peerConnects();
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("CommTcpServClass --> ConnectEvent: 127.0.0.1:40001"));
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync}));

    // Losing the peer leads to Asyn and not Off, because the server goes on listening for the next
    // one.
    element(1)->peerCloses();
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("CommTcpServClass --> DisConnectEvent(Tcp_Close)"));
    EXPECT_EQ(serv.State(), CommAsyn);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync, CommAsyn}));

    // The link comes back with the next peer.
    peerConnects(40002);
    EXPECT_EQ(sink.states.back(), CommSync);
    // The next peer is taken into the freed element 1. The count stays at 2, the listener and one
    // connection, instead of growing with each reconnect.
    EXPECT_EQ(serv.hostWindow()->count(), 2);

    // Taking the server down answers False: its state is then Off.
    EXPECT_FALSE(serv.CommAllow(CommOff));
    EXPECT_EQ(sink.states.back(), CommOff);
    // Going Off closes both sockets, the listener as well as the connected peer.
    EXPECT_EQ(element(0)->state(), TcpSocketPort::SockClosed);
    EXPECT_EQ(element(1)->state(), TcpSocketPort::SockClosed);
    // The same ceiling again does nothing.
    const size_t lines = sink.mon.size();
    EXPECT_TRUE(serv.CommAllow(CommOff));
    EXPECT_EQ(sink.mon.size(), lines);
}

TEST_F(TcpServTest, ASecondPeerReplacesTheFirst)
{
    ASSERT_TRUE(init());
    listenAndConnect();
    FakeSocketPort *peer = element(1);
    // The socket may have been closed before, so the count is taken now and only a further close
    // proves that the first peer was dropped.
    const int closesBefore = peer->closes;
    // The newcomer wins: the old connection is closed and the new one accepted in its place. The
    // error's action text names the peer that goes, 40001, not the one that comes.
    peerConnects(40077);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Connect);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommTcpServClass/ConnectionRequest"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Reconnect for already connected port"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Connection to 127.0.0.1:40001 will be closed"));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    EXPECT_GT(peer->closes, closesBefore);
    // The same socket object now carries the second peer, with remote port 40077, and the server
    // is still in Sync.
    EXPECT_EQ(element(1), peer);
    EXPECT_EQ(peer->remotePort(), 40077);
    EXPECT_EQ(serv.State(), CommSync);
}

TEST_F(TcpServTest, BytesGoUpAsTheyArriveAndGoOutUnchanged)
{
    ASSERT_TRUE(init());
    listenAndConnect();
    QByteArray all;
    // All 256 byte values are used, so that a byte changed on the way between bytes and text would
    // show.
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // The cuts include the edges: 0 sends an empty piece first, 255 leaves a single byte for the
    // second. The joined result must not depend on where the stream was cut.
    for (qsizetype cut : {qsizetype(0), qsizetype(1), qsizetype(100), qsizetype(255)}) {
        sink.received.clear();
        element(1)->peerSends(all.left(cut));
        element(1)->peerSends(all.mid(cut));
        EXPECT_EQ(DeviceStringToBytes(sink.received.join(QString())), all) << "cut at " << cut;
    }

    // Only bit 0x100 is cleared by a successful send. The unrelated bit 0x40 has to survive, so
    // 0x140 becomes 0x40, and the send notice carries the same value.
    qint32 result = 0x100 | 0x40;
    const QString record = BytesToDeviceString(all);
    EXPECT_TRUE(serv.Send(record, result, QStringLiteral("mon")));
    EXPECT_EQ(element(1)->allWritten(), all);
    EXPECT_EQ(result, 0x40);
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].result, 0x40);
    // The third argument of Send is the text for the monitor. It does not touch the bytes on the
    // wire.
    EXPECT_EQ(sink.lines(10).last(), QStringLiteral("mon"));
}

TEST_F(TcpServTest, SendRefusedBelowSync)
{
    ASSERT_TRUE(init());
    // The server is allowed up to Sync but has no peer, so it stands at Asyn and must refuse to
    // send.
    ASSERT_TRUE(serv.CommAllow(CommSync));
    qint32 result = 0x100;
    EXPECT_FALSE(serv.Send(QStringLiteral("abc"), result, QStringLiteral("abc")));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommTcpServClass/Send"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient CommState:\"Asyn\" to send:\"abc\""));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    // A refused send leaves bit 0x100 in place and adds the failure bit: 0x100 becomes 0x101.
    EXPECT_EQ(result, 0x101);
    // OnSend comes after the report, with the failure bit.
    ASSERT_EQ(sink.sent.size(), 1u);
    EXPECT_EQ(sink.sent[0].result, 0x101);

    // An empty buffer sends nothing and leaves the word alone.
    result = 0x100;
    EXPECT_FALSE(serv.Send(QString(), result, QString()));
    EXPECT_EQ(result, 0x100);
    // The empty send still gives the owner its notice, the second one, but no new error. The
    // missing peer is not complained about when there is nothing to send.
    EXPECT_EQ(sink.sent.size(), 2u);
    EXPECT_EQ(sink.errors.size(), 1u);
}

// With CheckState N the state does not follow the peer once it was up. Send therefore gets past
// its state check and fails at the socket, with the socket's error number instead of Comm_State.
// Only this failing send tells the owner that the peer has gone.
TEST_F(TcpServTest, WithoutCheckStateAGonePeerStillReadsSyncAndTheSendFails)
{
    ASSERT_TRUE(init(QStringLiteral("5001"), QStringLiteral("N")));
    listenAndConnect();
    element(1)->peerCloses();
    EXPECT_EQ(serv.State(), CommSync);
    qint32 result = 0;
    EXPECT_FALSE(serv.Send(QStringLiteral("x"), result));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, 40006);
    EXPECT_EQ(result & 1, 1);
}

TEST_F(TcpServTest, SendTimeOutWaitsForTheCompletion)
{
    ASSERT_TRUE(init(QStringLiteral("5001"), QStringLiteral("Y"), QStringLiteral("2000")));
    listenAndConnect();
    // The fake network completes sends by itself at first, so the wait ends with
    // SendComplete=True.
    EXPECT_TRUE(serv.Send(QStringLiteral("a")));
    EXPECT_EQ(sink.lines(7).last(), QStringLiteral("CommTcpServClass.SendComplete=True"));

    // Now no completion comes and Send waits the full 2000 ms. Running out of time counts as a
    // monitor notice, not as a failure: Send still returns True and no error is raised.
    FakeNet::get().autoComplete = false;
    const qint64 start = rig.loop.monotonicMs();
    EXPECT_TRUE(serv.Send(QStringLiteral("b")));
    EXPECT_GE(rig.loop.monotonicMs() - start, 2000);
    EXPECT_TRUE(sink.lines(2).contains(QStringLiteral("SendTimeOut in CommTcpServClass.SendComplete=False")));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(TcpServTest, ClosingWaitsForAPendingSend)
{
    ASSERT_TRUE(init());
    listenAndConnect();
    // SendTimeOut is 0 here, so Send returns at once and leaves its data pending. The close is
    // what meets the missing completion.
    FakeNet::get().autoComplete = false;
    EXPECT_TRUE(serv.Send(QStringLiteral("a")));
    const qint64 start = rig.loop.monotonicMs();
    serv.CommAllow(CommOff);
    // Closing gives the pending data at least 1000 ms. When the wait is over the loss is reported
    // as an error, and CommAllow returns instead of hanging.
    EXPECT_GE(rig.loop.monotonicMs() - start, 1000);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("SendComplete=False on TCP.SendData"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Some data was not sent properly"));
}

TEST_F(TcpServTest, ATakenPortFailsCommAllowWithABox)
{
    ASSERT_TRUE(init());
    // The port is taken only after Init has succeeded, which shows that the server claims it in
    // CommAllow.
    FakeNet::get().taken.insert(5001);
    EXPECT_FALSE(serv.CommAllow(CommSync));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, 10048);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommTcpServClass/CommAllow(Sync)/")));
    EXPECT_EQ(sink.actions[0], QStringLiteral("CommAllow unsuccessful!"));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
}

TEST_F(TcpServTest, BadSettingsFailInitOrCommAllow)
{
    // The settings are written by hand because init() would always supply SendTimeOut, the entry
    // this test needs to be missing.
    rig.setComm(QStringLiteral("Layer1"), QStringLiteral("TCP/S"));
    rig.setComm(QStringLiteral("Port"), QStringLiteral("50x1"));
    rig.setComm(QStringLiteral("Param"), QStringLiteral("LOCAL"));
    rig.setComm(QStringLiteral("CheckState"), QStringLiteral("Y"));
    serv.SetCommEvt(&sink);
    // No SendTimeOut.
    EXPECT_FALSE(serv.Init(rig.col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommTcpServClass/Init/")));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Init unsuccessful!"));
    EXPECT_EQ(sink.errors[0].msgBox, 53);

    // The same object gets a second Init after the failed one, now with the missing entry added.
    // The port 50x1 passes Init as plain text and fails in CommAllow, where it has to become a
    // number.
    rig.setKind(QStringLiteral("TCP_S"), QStringLiteral("SendTimeOut"), QStringLiteral("0"));
    ASSERT_TRUE(serv.Init(rig.col));
    EXPECT_FALSE(serv.CommAllow(CommSync));
    // The error of the first Init is still in the list, so the newest entry is checked.
    EXPECT_EQ(sink.errors.back().number, System_IncompatibleType);
    EXPECT_EQ(sink.errors.back().msgBox, 53);
}

TEST_F(TcpServTest, ASocketErrorDropsThePeerAndListensAgain)
{
    ASSERT_TRUE(init());
    listenAndConnect();
    // An error on the peer's socket affects only that connection: the state falls to Asyn and the
    // listener keeps listening.
    element(1)->fail(10054, QStringLiteral("Connection reset"));
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("CommTcpServClass --> DisConnectEvent(Tcp_Error)"));
    EXPECT_EQ(sink.states.back(), CommAsyn);
    EXPECT_EQ(element(0)->state(), TcpSocketPort::SockListening);

    // The listening socket itself fails: it listens again.
    element(0)->fail(10050, QStringLiteral("Network down"));
    EXPECT_EQ(element(0)->state(), TcpSocketPort::SockListening);
    EXPECT_TRUE(sink.lines(6).contains(QStringLiteral("Reset the tcpServ to ListenMode")));
    peerConnects(40003);
    EXPECT_EQ(sink.states.back(), CommSync);
}

TEST_F(TcpServTest, ACloseThatNeverEndsIsReported)
{
    ASSERT_TRUE(init());
    listenAndConnect();
    // The flag is set after the peer has connected, so only the closing is held up. No data is
    // pending, which leaves the close timeout as the single error.
    FakeNet::get().closeHangs = true;
    serv.CommAllow(CommOff);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("CLOSE_TIMEOUT on TCP.Close occurred"));
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommTcpServClass/TcpClose/Qor5Project"));
    // The owner is told Off even though the close never finished, so a hanging socket does not
    // hold the state back.
    EXPECT_EQ(sink.states.back(), CommOff);
}

TEST_F(TcpServTest, DatabaseMembersAnswerNothing)
{
    ASSERT_TRUE(init());
    // The id starts at 7 to show that a refused GetNextId leaves its output argument as it was.
    Variant id = 7;
    EXPECT_FALSE(serv.GetNextId(QStringLiteral("T"), id));
    EXPECT_EQ(id, Variant(7));
    // These calls answer False, where the indexed TCP transport answers True to Query, NextRec and
    // PostSimple. The two must not be taken as interchangeable here.
    EXPECT_FALSE(serv.Query(QStringLiteral("q")));
    EXPECT_FALSE(serv.NextRec());
    EXPECT_FALSE(serv.FieldExist(QStringLiteral("F")));
    EXPECT_FALSE(serv.PostSimple(nullptr, 0, nullptr));
    EXPECT_TRUE(serv.ReadField(QStringLiteral("F")).isEmpty());
}
