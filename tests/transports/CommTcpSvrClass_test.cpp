// The multi-client TCP server: indexed workstation connections, record
// framing in both directions and the state of every connection.
#include "TransportTestKit.h"

#include "core/CodePage.h"
#include "core/HostInfo.h"
#include "core/QorErrorModule.h"
#include "transports/CommTcpServForm.h"
#include "transports/CommTcpSvrClass.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

using namespace qor;
using namespace qortest;

namespace {

// Fixture for the server tests. init() writes the settings, hooks the sink and starts listening.
// After that a test plays the network through the fake sockets and reads what the server reported
// from the sink. Element 0 is the listener, and accepted workstations sit at index 1 and up.
class TcpSvrTest : public ::testing::Test
{
protected:
    TcpSvrTest() : rig(QStringLiteral("PMS1")) {}

    // The settings must be in place before Init reads them. The ASSERT macros here leave only
    // init(), not the calling test, so after a failed start the test body still runs on.
    void init(const QString &typeCode = QStringLiteral("SERV"))
    {
        rig.settings.set(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), typeCode);
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("DBS"));
        rig.setKind(QStringLiteral("DBS"), QStringLiteral("MsqTcpDns"), QStringLiteral("N"));
        svr.SetCommEvt(&sink);
        ASSERT_TRUE(svr.Init(QStringLiteral("5601"), rig.col));
        ASSERT_EQ(svr.Connect(), CommAsyn);
    }
    // The cast is unchecked, so it holds only while the host window's elements are FakeSocketPort
    // objects. The pointer is borrowed and must not be deleted by a test.
    FakeSocketPort *element(int index) const
    {
        return static_cast<FakeSocketPort *>(svr.hostWindow()->element(index));
    }
    // A request always arrives at the listener, element 0. The server then picks the index of the
    // connection, so callers tell workstations apart by fromPort.
    void connectWs(quint16 fromPort) { element(0)->request(QStringLiteral("127.0.0.1"), fromPort); }
    QString label(int index, quint16 port) const
    {
        return QStringLiteral("TCP(Idx:%1/WS:127.0.0.1[%2])").arg(index).arg(port);
    }

    // The order matters: members are destroyed in reverse, so svr goes first, while the sink it
    // points to and the rig's settings and loop still exist.
    TransportRig rig;
    RecordingSvrSink sink;
    CommTcpSvrClass svr;
};

// Under the type code "SERV" a record ends with Eot. Under EftTypeCode it lies between Stx and Etx
// instead.
const QChar Stx(u'\x02');
const QChar Etx(u'\x03');
const QChar Eot(u'\x04');

} // namespace

TEST_F(TcpSvrTest, InitRegistersTheHostWindowAndConnectListens)
{
    init();
    // The window is found in the collection under a fixed prefix plus the instance name, here
    // "PMS1", and must be the very object the server uses.
    EXPECT_EQ(rig.col.object<CommTcpServForm>(QStringLiteral("CommTcpSvrFrmPMS1")), svr.hostWindow());
    ASSERT_FALSE(sink.mon.empty());
    // Init must be the first thing shown. With MsqTcpDns set to "N" the line carries the local
    // address of index 0.
    EXPECT_EQ(sink.mon.front().value.toString(),
              QStringLiteral("Init CommTcpSvrClass(5601:") + GetLocalIpAddr(0) + QStringLiteral(")-->done"));
    EXPECT_EQ(element(0)->localPort(), 5601);
    EXPECT_EQ(svr.State(0), CommAsyn);
}

// MsqTcpDns as a number is the index of a local address, a 16-bit number;
// one beyond 16 bits fails Init with the overflow error.
TEST_F(TcpSvrTest, AddressIndexBeyond16BitsFailsInitWithTheOverflowError)
{
    struct Case
    {
        const char *dns;
        bool overflow;
    };
    // The values sit on both sides of the signed 16-bit limits, -32768 and 32767. 65536 would
    // become 0 if its upper bits were merely cut off, so it shows that the range is really
    // checked.
    const Case cases[] = {{"32767", false}, {"32768", true}, {"-32768", false}, {"-32769", true}, {"65536", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dns);
        // Each pass writes its settings anew and uses a server of its own. init() is not used
        // because it expects Init to succeed.
        rig.settings.set(QStringLiteral("./QOR5/PMS1/PARSE"), QStringLiteral("FktLogo"), QStringLiteral("SERV"));
        rig.setComm(QStringLiteral("Layer1"), QStringLiteral("DBS"));
        rig.setKind(QStringLiteral("DBS"), QStringLiteral("MsqTcpDns"), QString::fromLatin1(c.dns));
        RecordingSvrSink own;
        CommTcpSvrClass server;
        server.SetCommEvt(&own);
        if (c.overflow) {
            try {
                server.Init(QStringLiteral("5601"), rig.col);
                // Reached only if Init returned without throwing, which for an overflowing value
                // is the failure.
                ADD_FAILURE() << "Init went on";
            } catch (const RaisedError &e) {
                EXPECT_EQ(e.number(), System_Overflow);
            }
            continue;
        }
        ASSERT_TRUE(server.Init(QStringLiteral("5601"), rig.col));
        ASSERT_FALSE(own.mon.empty());
        // No computer has that many addresses: the text past the last.
        EXPECT_EQ(own.mon.front().value.toString(), QStringLiteral("Init CommTcpSvrClass(5601:)-->done"));
    }
}

TEST_F(TcpSvrTest, WorkstationsGetIndexesAndFreedOnesAreReused)
{
    init();
    connectWs(40001);
    connectWs(40002);
    connectWs(40003);
    // Three workstations plus the listener make four elements.
    EXPECT_EQ(svr.hostWindow()->count(), 4);
    // The first entry comes from Connect in init(): index 0 turns Asyn when it listens. Each
    // accepted workstation then reports Sync under its own index.
    std::vector<std::pair<qint16, int>> expected = {{CommAsyn, 0}, {CommSync, 1}, {CommSync, 2}, {CommSync, 3}};
    EXPECT_EQ(sink.states, expected);
    EXPECT_EQ(svr.MsqName(2), QStringLiteral("127.0.0.1"));

    // Index 2 is freed in the middle, between two live connections. The next request must take it
    // rather than index 4, so the count stays at 4 and the label shows the new port 40004.
    element(2)->peerCloses();
    EXPECT_EQ(sink.states.back(), (std::pair<qint16, int>{CommOff, 2}));
    connectWs(40004);
    EXPECT_EQ(sink.states.back(), (std::pair<qint16, int>{CommSync, 2}));
    EXPECT_EQ(svr.hostWindow()->count(), 4);
    EXPECT_EQ(svr.ConnectionLabel(2), label(2, 40004));
}

TEST_F(TcpSvrTest, RecordsSurviveEverySplit)
{
    init();
    connectWs(40001);
    const QByteArray stream = DeviceStringToBytes(QStringLiteral("abc") + Eot + QStringLiteral("d\xE9") + Eot
                                                  + QStringLiteral("ghi") + Eot);
    // Both ends are included, so at cut 0 and at the full size one of the two parts is empty. All
    // passes use the same connection, so bytes left over from one cut would spoil the records of
    // the next.
    for (qsizetype cut = 0; cut <= stream.size(); ++cut) {
        sink.records.clear();
        element(1)->peerSends(stream.left(cut));
        element(1)->peerSends(stream.mid(cut));
        ASSERT_EQ(sink.texts(), (QStringList{QStringLiteral("abc"), QStringLiteral("d\xE9"), QStringLiteral("ghi")}))
            << "cut at " << cut;
    }
    // The records of the last pass carry the index and label of the connection they came in on.
    EXPECT_EQ(sink.records[0].index, 1);
    EXPECT_EQ(sink.records[0].label, label(1, 40001));
    // Two end characters in a row: the second ends an empty record.
    sink.records.clear();
    element(1)->peerSends(DeviceStringToBytes(QStringLiteral("abc") + Eot + Eot));
    EXPECT_EQ(sink.texts(), (QStringList{QStringLiteral("abc"), QString()}));
}

TEST_F(TcpSvrTest, PaymentGatewayRecordsLieBetweenStxAndEtx)
{
    init(CommTcpSvrClass::EftTypeCode);
    connectWs(40001);
    // "xy" lies between an Etx and the next Stx, outside any frame, and is dropped when that Stx
    // starts a new record.
    element(1)->peerSends(DeviceStringToBytes(Stx + QStringLiteral("abc") + Etx + QStringLiteral("xy") + Stx
                                              + QStringLiteral("def") + Etx));
    EXPECT_EQ(sink.texts(), (QStringList{QStringLiteral("abc"), QStringLiteral("def")}));
    // A record never carries the one before it.
    sink.records.clear();
    // Here "def" has no Stx of its own but is closed by an Etx. It still goes up, as "def" and not
    // as "abcdef", because the first Etx emptied what had been gathered.
    element(1)->peerSends(DeviceStringToBytes(Stx + QStringLiteral("abc") + Etx + QStringLiteral("def") + Etx));
    EXPECT_EQ(sink.texts(), (QStringList{QStringLiteral("abc"), QStringLiteral("def")}));

    // Sending uses the same frame: the two characters of "ok" go out between one Stx and one Etx.
    svr.Send(QStringLiteral("ok"), 1, true);
    EXPECT_EQ(element(1)->allWritten(), DeviceStringToBytes(Stx + QStringLiteral("ok") + Etx));
}

TEST_F(TcpSvrTest, RecordsKeepTheirOrderWhenTheOwnerLetsEventsRun)
{
    init();
    connectWs(40001);
    bool nested = false;
    // Bytes arrive while the server is still handing up "first" and "second" waits behind it. The
    // flag lets only the first record do this; without it, each "third" would send another "third"
    // without end.
    sink.onRecord = [&] {
        if (nested)
            return;
        nested = true;
        element(1)->peerSends(DeviceStringToBytes(QStringLiteral("third") + Eot));
    };
    element(1)->peerSends(DeviceStringToBytes(QStringLiteral("first") + Eot + QStringLiteral("second") + Eot));
    // The nested arrival must queue behind "second". A server that handled the new bytes at once
    // would hand up "third" too early.
    EXPECT_EQ(sink.texts(), (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
}

TEST_F(TcpSvrTest, APeerThatNeverEndsItsRecordIsCutOff)
{
    init();
    connectWs(40001);
    // Ten characters over the limit and no end character: one error is reported and nothing goes
    // up as a record.
    element(1)->peerSends(QByteArray(CommTcpSvrClass::MaxRecordLength + 10, 'x'));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Global);
    EXPECT_TRUE(sink.records.empty());
    // The connection remains usable. The leading Eot closes whatever is left of the overlong
    // record, so "next" starts clean. Only the last text is checked, which leaves open what that
    // first Eot hands up.
    element(1)->peerSends(DeviceStringToBytes(Eot + QStringLiteral("next") + Eot));
    EXPECT_EQ(sink.texts().last(), QStringLiteral("next"));
}

TEST_F(TcpSvrTest, SendFramesAndRefusesClosedConnections)
{
    init();
    connectWs(40001);
    connectWs(40002);
    svr.Send(QStringLiteral("<KeyRead/>"), 2, true);
    // The end character is added by Send; the monitor line below shows the label and the text
    // without it.
    EXPECT_EQ(element(2)->allWritten(), DeviceStringToBytes(QStringLiteral("<KeyRead/>") + Eot));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.mon.back().value.toString(), label(2, 40002) + QStringLiteral("<KeyRead/>"));

    element(2)->peerCloses();
    // The bytes written so far are kept, because the earlier record stays in the total and the
    // check is that nothing was added to it.
    const QByteArray before = element(2)->allWritten();
    svr.Send(QStringLiteral("late"), 2, false);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient TcpState for") + label(2, 40002) + QStringLiteral("):Off"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Can't send Action"));
    EXPECT_EQ(element(2)->allWritten(), before);

    // A record holding its own end would be cut in two at the peer.
    svr.Send(QStringLiteral("a") + Eot + QStringLiteral("b"), 1, true);
    EXPECT_EQ(sink.errors.back().number, Comm_Global);
    // Index 1 is still open, so this refusal comes from the content alone, and not even the part
    // before the Eot may be written.
    EXPECT_TRUE(element(1)->written.isEmpty());
}

// A workstation closed its end and the system knows, but the close event
// has not run: the record is refused as for a connection that is Off, also
// without pbSync, and nothing goes to the system. When the events run, the
// workstation's last record goes up before its connection turns Off.
TEST_F(TcpSvrTest, ARecordForAWorkstationThatClosedUnseenIsRefusedAsOff)
{
    init();
    connectWs(40001);
    svr.Send(QStringLiteral("first"), 1, false);
    EXPECT_TRUE(sink.errors.empty());
    const QByteArray before = element(1)->allWritten();
    EXPECT_EQ(before, DeviceStringToBytes(QStringLiteral("first") + Eot));

    // The workstation's last bytes and its close are both waiting in the system, while the server
    // has handled neither event yet.
    element(1)->peerHalfCloses(DeviceStringToBytes(QStringLiteral("last") + Eot));
    svr.Send(QStringLiteral("late"), 1, false);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient TcpState for") + label(1, 40001) + QStringLiteral("):Off"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("Can't send Action"));
    EXPECT_EQ(element(1)->allWritten(), before);
    // The monitor line of a record that was sent has the type MonRecReceived, so this looks for a
    // line claiming that "late" went out.
    for (const MonLine &m : sink.mon)
        EXPECT_FALSE(m.type == MonRecReceived && m.value.toString().endsWith(QStringLiteral("late")));
    // Counts the Off reports for index 1, so that the test can tell when the close was reported
    // and that it was reported once.
    const auto offs = [this] {
        return int(std::count(sink.states.begin(), sink.states.end(), std::pair<qint16, int>(CommOff, 1)));
    };
    EXPECT_EQ(offs(), 0) << "the close waits for the events";

    // Stays empty if no record comes up, which keeps "no record at all" apart from "a record with
    // no Off before it".
    std::optional<int> offsAtRecord;
    sink.onRecord = [&] { offsAtRecord = offs(); };
    // The close event is released and the loop runs what is due now. The count taken inside the
    // record callback must be 0 and the final one 1, which proves the order.
    element(1)->closeSeen();
    rig.loop.advance(0);
    EXPECT_EQ(sink.texts(), QStringList{QStringLiteral("last")});
    ASSERT_TRUE(offsAtRecord.has_value());
    EXPECT_EQ(*offsAtRecord, 0);
    EXPECT_EQ(offs(), 1);
    EXPECT_EQ(svr.State(1), CommOff);
}

TEST_F(TcpSvrTest, SendWithoutCompletionTimesOutAfterOneSecond)
{
    init();
    connectWs(40001);
    // The fake sockets now take bytes without telling them written, so a send with pbSync has
    // nothing to end its wait but the time limit.
    FakeNet::get().autoComplete = false;
    const qint64 start = rig.loop.monotonicMs();
    svr.Send(QStringLiteral("r"), 1, true);
    EXPECT_GE(rig.loop.monotonicMs() - start, 1000);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("SEND_TIMEOUT occurred"));
    // The time-out does not take the record back: its two bytes were already handed to the socket.
    EXPECT_EQ(element(1)->allWritten(), DeviceStringToBytes(QStringLiteral("r") + Eot));
    // Not written yet, so not shown as sent; the time-out decides nothing,
    // and once the socket tells its bytes written, late, it is shown.
    auto shownAsSent = [this] {
        int n = 0;
        for (const MonLine &m : sink.mon)
            n += m.type == MonRecReceived && m.value.toString().endsWith(QStringLiteral("r"));
        return n;
    };
    EXPECT_EQ(shownAsSent(), 0);
    // One of the two bytes, "r" without its Eot, is told written. The record counts as sent only
    // when all its bytes are.
    element(1)->writeOut(1);
    EXPECT_EQ(shownAsSent(), 0) << "the record's end character is not written yet";
    element(1)->writeOut();
    EXPECT_EQ(shownAsSent(), 1);

    // A record the socket writes is shown once it is written.
    FakeNet::get().autoComplete = true;
    svr.Send(QStringLiteral("r"), 1, true);
    // The late record and this one make two, and the single error is still the old time-out.
    EXPECT_EQ(shownAsSent(), 2);
    EXPECT_EQ(sink.errors.size(), 1u);
}

// The connection goes while the send waits for its bytes: the send fails
// at once, as not written, rather than timing out after the second; the
// record is never shown.
TEST_F(TcpSvrTest, AConnectionThatGoesDuringTheWaitFailsTheSendAtOnce)
{
    init();
    connectWs(40001);
    FakeNet::get().autoComplete = false;
    // Posted rather than called, so the close runs only while Send waits. Closing beforehand would
    // turn the connection Off and test the Comm_State refusal instead.
    rig.loop.post([this] { element(1)->peerCloses(); });
    const qint64 start = rig.loop.monotonicMs();
    svr.Send(QStringLiteral("r"), 1, true);
    EXPECT_LT(rig.loop.monotonicMs() - start, 1000);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("The connection went before the data was written"));
    for (const MonLine &m : sink.mon)
        EXPECT_FALSE(m.type == MonRecReceived && m.value.toString().endsWith(QStringLiteral("r")));
}

// Each workstation's record is settled by its own connection's bytes: a
// write told on one connection shows nothing of another's. A write refused
// inside the send (the peer had reset the connection) fails it: reported,
// never shown.
TEST_F(TcpSvrTest, EachConnectionsRecordIsSettledByItsOwnBytes)
{
    init();
    connectWs(40001);
    connectWs(40002);
    FakeNet::get().autoComplete = false;
    // Compares the whole line, label included, so a record shown under the wrong connection is not
    // counted.
    const auto shown = [this](int index, quint16 port, const QString &text) {
        int n = 0;
        for (const MonLine &m : sink.mon)
            n += m.type == MonRecReceived && m.value.toString() == label(index, port) + text;
        return n;
    };
    svr.Send(QStringLiteral("one"), 1, true);
    svr.Send(QStringLiteral("two"), 2, true);
    EXPECT_EQ(sink.errors.size(), 2u) << "both wait in vain";
    // The bytes are told in the opposite order to the sends. If the server settled the oldest
    // waiting record whatever the connection, "one" would show up here.
    element(2)->writeOut();
    EXPECT_EQ(shown(2, 40002, QStringLiteral("two")), 1);
    EXPECT_EQ(shown(1, 40001, QStringLiteral("one")), 0);
    element(1)->writeOut();
    EXPECT_EQ(shown(1, 40001, QStringLiteral("one")), 1);

    // The write itself now fails inside Send, so the error comes from the refused write and not
    // from the time limit.
    element(1)->resetByPeer = true;
    svr.Send(QStringLiteral("three"), 1, true);
    ASSERT_EQ(sink.errors.size(), 3u);
    EXPECT_EQ(sink.errors.back().number, Comm_Global);
    EXPECT_EQ(sink.errors.back().descr, QStringLiteral("The connection went before the data was written"));
    EXPECT_EQ(shown(1, 40001, QStringLiteral("three")), 0);
    // Six is the length of "three" plus its Eot. Even a matching late signal must not bring a
    // failed record back.
    emit element(1)->bytesWritten(6);
    EXPECT_EQ(shown(1, 40001, QStringLiteral("three")), 0);
}

TEST_F(TcpSvrTest, StateLetIsReadBackFromTheSocket)
{
    init();
    connectWs(40001);
    sink.states.clear();
    // Setting the state does not close the socket. The sink hears Off, then Sync as read back from
    // the open connection, and State stays Sync.
    svr.SetState(1, CommOff);
    EXPECT_EQ(svr.State(1), CommSync);
    EXPECT_EQ(sink.states, (std::vector<std::pair<qint16, int>>{{CommOff, 1}, {CommSync, 1}}));
}

TEST_F(TcpSvrTest, ClosedClosesFromTheHighestIndexDown)
{
    init();
    for (quint16 p = 40001; p <= 40005; ++p)
        connectWs(p);
    // Index 3 is already Off, so Closed must pass over it and report only 5, 4, 2, 1 and finally
    // the listener, 0.
    element(3)->peerCloses();
    sink.states.clear();
    EXPECT_TRUE(svr.Closed());
    std::vector<std::pair<qint16, int>> expected = {{CommOff, 5}, {CommOff, 4}, {CommOff, 2}, {CommOff, 1}, {CommOff, 0}};
    EXPECT_EQ(sink.states, expected);
    // Closing keeps the elements, five connections and the listener, and Connect can then listen
    // again.
    EXPECT_EQ(svr.hostWindow()->count(), 6);
    EXPECT_EQ(svr.Connect(), CommAsyn);
}

TEST_F(TcpSvrTest, ASocketErrorClosesTheConnectionAndTheListenerRecovers)
{
    init();
    connectWs(40001);
    element(1)->fail(10054, QStringLiteral("Connection reset"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Connection reset - ErrorNum:10054"));
    EXPECT_EQ(sink.actions[0], QStringLiteral("127.0.0.1 connection closed by CommTcpSvrClass"));
    // An error is raised to the sink as Asyn, while State reads Off from the closed socket. A
    // peer's ordinary close is raised as Off.
    EXPECT_EQ(sink.states.back(), (std::pair<qint16, int>{CommAsyn, 1}));
    EXPECT_EQ(svr.State(1), CommOff);

    // An error on the listener must not end the service: it goes back to listening, and the next
    // workstation takes index 1, which the earlier error freed.
    element(0)->fail(10050, QStringLiteral("Network down"));
    EXPECT_EQ(element(0)->state(), TcpSocketPort::SockListening);
    EXPECT_EQ(sink.mon.back().value.toString(), QStringLiteral("Reset the tcpServ(0) to ListenMode"));
    connectWs(40009);
    EXPECT_EQ(sink.states.back(), (std::pair<qint16, int>{CommSync, 1}));
}

TEST_F(TcpSvrTest, ARequestWhileOneIsServedIsRefused)
{
    init();
    struct NestingSink : RecordingSvrSink
    {
        std::function<void()> onState;
        void ChangeCommState(qint16 s, const Variant &i) override
        {
            RecordingSvrSink::ChangeCommState(s, i);
            if (onState) {
                // The callback is taken out and cleared before it runs, so a state report raised
                // inside it cannot start it again. The explicit clear is needed because a
                // moved-from std::function has no guaranteed content.
                auto f = std::move(onState);
                onState = nullptr;
                f();
            }
        }
    } nesting;
    svr.SetCommEvt(&nesting);
    // The second request arrives inside the state report of the first, while the server is still
    // busy accepting it.
    nesting.onState = [&] { connectWs(40002); };
    connectWs(40001);
    bool refused = false;
    for (const MonLine &m : nesting.mon)
        refused |= m.value.toString() == QStringLiteral("moTcpFrm_ConnectionRequest refused --> Busy=True");
    EXPECT_TRUE(refused);
    // The listener and the first workstation; the refused request got no element.
    EXPECT_EQ(svr.hostWindow()->count(), 2);
    // nesting is local to this test, but svr lives until the fixture is destroyed, so it must let
    // go of the sink first.
    svr.SetCommEvt(nullptr);
}

TEST_F(TcpSvrTest, ARequestOnAnAcceptedConnectionIsRefused)
{
    init();
    connectWs(40001);
    // The request goes to an accepted connection instead of the listener. The error label pairs
    // the index of that element, 1, with the port of the newcomer, 40002, and no element is added.
    element(1)->request(QStringLiteral("127.0.0.1"), 40002);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Connect);
    EXPECT_EQ(sink.errors[0].descr, label(1, 40002) + QStringLiteral(" ConnectionRequest on piMsqIdx(1) <> MSQ_IN_IDX"));
    EXPECT_EQ(svr.hostWindow()->count(), 2);
}
