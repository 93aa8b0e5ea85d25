// The serial-port transport on virtual time over a scripted line, and once
// over a real pseudo-terminal: line settings from the configuration, the
// state from the port and DSR, the reopen delay, sending in pieces, receive
// and poll, line errors and the failures with their numbers.
#include "core/CodePage.h"
#include "core/CollectionRoutines.h"
#include "core/VirtualEventLoop.h"
#include "core/QorErrorModule.h"
#include "support/Printers.h"
#include "support/TestWaits.h"
#include "support/VirtualTime.h"
#include "core/ComExVersion.h"
#include "core/CommandLine.h"
#include "layers/LayerSettings.h"
#include "layers/ProtFDXClass.h"
#include "transports/CommComClass.h"
#include "transports/CommComExClass.h"
#include "transports/Qor5ComExClass.h"
#include "transports/CommPortControl.h"
#include "transports/ExchangeTestKit.h"
#include "transports/TcpSettings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <optional>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace qor;
using namespace qortest;

namespace {

// A line whose far end the test plays.
class ScriptedLine : public SerialLine
{
public:
    // A refused opening returns before anything is stored, so device, settings and openCount still
    // describe the last opening that worked. openCount therefore counts successful openings, which
    // lets a test tell a reopening from a request that did nothing.
    bool open(const QString &dev, const SerialLineSettings &s, QString *error) override
    {
        if (failOpen) {
            *error = QStringLiteral("No such device");
            return false;
        }
        device = dev;
        settings = s;
        opened = true;
        ++openCount;
        return true;
    }
    // Closing drops neither pending nor unwritten nor the recorded writes. A test that reuses the
    // line after holding bytes back must reset holdWrites and unwritten itself.
    void close() override { opened = false; }
    bool isOpen() const override { return opened; }
    void setDtr(bool on) override { dtr = on; }
    void setRts(bool on) override { rts = on; }
    // A closed line reads low whatever dsrLine says, so a test can set the level before the port
    // is opened and have it take effect with the opening.
    bool dsr() const override { return opened && dsrLine; }
    qint64 bytesAvailable() const override { return pending.size(); }
    QByteArray read(qint64 max) override
    {
        // left() gives everything when max exceeds what is waiting. The same number of bytes is
        // then removed, so bytesAvailable() falls by exactly what was handed out.
        const QByteArray out = pending.left(max);
        pending.remove(0, out.size());
        return out;
    }
    bool write(const QByteArray &bytes) override
    {
        // Each call adds one entry, which is how the tests see the pieces a send was cut into. The
        // write reports success even when the bytes are held; holding shows only in
        // bytesToWrite().
        writes << bytes;
        if (holdWrites)
            unwritten += bytes.size();
        return true;
    }
    qint64 bytesToWrite() const override { return unwritten; }
    // The line sends on what it held: count bytes of it (all when -1).
    void drain(qint64 count = -1)
    {
        // The count is lowered before the event is raised, because the handler runs inside raise()
        // and may ask bytesToWrite() at once. With 6 bytes held, drain(2) leaves 4; a count larger
        // than what is held leaves 0, not a negative number.
        unwritten = count < 0 ? 0 : qMax<qint64>(0, unwritten - count);
        raise(1);
    }
    // The device sends bytes; with event, the port raises its receive event.
    void deliver(const QByteArray &bytes, bool event = true)
    {
        // The bytes must be waiting before the event goes out, since the receiver reads them
        // inside raise(). Without the event they stay in pending until something else reads them,
        // such as the poll timer.
        pending += bytes;
        if (event)
            raise(2);
    }
    void setDsr(bool on)
    {
        // The level changes first so that a handler asking dsr() during the event sees the new
        // one. Tests that assign dsrLine directly change the level without any event, which suits
        // a level meant to hold from the opening on.
        dsrLine = on;
        raise(4);
    }
    void raise(qint16 code)
    {
        // The callback runs synchronously, so whatever the transport does about an event is
        // finished when deliver(), drain() or setDsr() returns, apart from work it puts on the
        // loop.
        if (onEvent)
            onEvent(code);
    }

    QString device;
    SerialLineSettings settings;
    bool opened = false;
    bool failOpen = false;
    bool dtr = false;
    bool rts = false;
    // High by default, so a transport that checks the state reaches CommSync on opening unless the
    // test lowers the level first.
    bool dsrLine = true;
    int openCount = 0;
    QByteArray pending;
    QList<QByteArray> writes;
    // Writes stay with the line until drain().
    bool holdWrites = false;
    qint64 unwritten = 0;
};

// A serial transport of the given class on a scripted line, port and
// settings on its object's node.
template<class Transport>
class SerialTest : public VirtualTimeTest
{
protected:
    void configure(const QString &port, const QString &checkState)
    {
        // The factory has to be in place before the transport makes its line. The fixture keeps a
        // plain pointer beside the owner's unique_ptr: it is null until the factory has run, so
        // the tests touch line only after Init, and it is replaced if another line is made.
        CommPortControl::setLineFactory([this] {
            auto made = std::make_unique<ScriptedLine>();
            line = made.get();
            return made;
        });
        object.setComm(QStringLiteral("Port"), port);
        object.setComm(QStringLiteral("Param"), QStringLiteral("9600,N,8,1"));
        object.setComm(QStringLiteral("CheckState"), checkState);
        transport.SetCommEvt(&sink);
    }
    void TearDown() override
    {
        // These hooks are static and outlive the fixture, and the factory captures this, so it
        // must be gone before the next test. Resetting them here also covers a test that an ASSERT
        // ended early, before its own clean-up.
        CommPortControl::setLineFactory({});
        Qor5ComExClass::setReportedVersion(QString());
        LayerSettings::setStopSource({});
        ClearCommandLineText();
    }

    // The order of the members matters: object refers to table, and transport reports to sink.
    // Being declared later, transport is destroyed while the sink, the object and the settings it
    // uses still exist.
    SettingsTable table;
    TransportObject object{table, QStringLiteral("QOR1")};
    OrderedCommSink sink;
    Transport transport;
    ScriptedLine *line = nullptr;
};

class CommComTest : public SerialTest<CommComClass>
{
protected:
    // CheckState is on here, so DSR decides between CommSync and CommAsyn in these tests unless
    // one of them switches the setting off.
    void SetUp() override { configure(QStringLiteral("1"), QStringLiteral("Y")); }
};

// Each case runs a whole cycle of Init, open and close on the same transport, so it also shows
// that a later Init replaces the earlier settings. Port numbers start at 1 and device names at 0:
// port 3 opens /dev/ttyS2. Stop bits are kept in tenths, so that 1.5 becomes the whole number 15.
TEST_F(CommComTest, LineSettingsComeFromTheConfiguration)
{
    struct Case
    {
        const char *port;
        const char *param;
        qint32 baud;
        char parity;
        qint32 dataBits;
        qint32 stopBits;
    };
    const Case cases[] = {
        {"1", "9600,N,8,1", 9600, 'N', 8, 10},
        {"3", "4800,E,7,2", 4800, 'E', 7, 20},
        {"16", "19200,O,8,1.5", 19200, 'O', 8, 15},
    };
    for (const Case &c : cases) {
        object.setComm(QStringLiteral("Port"), QString::fromLatin1(c.port));
        object.setComm(QStringLiteral("Param"), QString::fromLatin1(c.param));
        // Without this, value(0) below would still find the Init message of the first case.
        sink.clear();
        ASSERT_TRUE(transport.Init(object.col)) << c.param;
        ASSERT_TRUE(transport.CommAllow(CommSync));
        EXPECT_EQ(line->device, QStringLiteral("/dev/ttyS%1").arg(QString::fromLatin1(c.port).toInt() - 1));
        EXPECT_EQ(line->settings.baudRate, c.baud);
        EXPECT_EQ(line->settings.parity, c.parity);
        EXPECT_EQ(line->settings.dataBits, c.dataBits);
        EXPECT_EQ(line->settings.stopBits, c.stopBits);
        EXPECT_TRUE(line->dtr && line->rts);
        EXPECT_EQ(transport.port()->RThreshold, 1);
        EXPECT_EQ(transport.port()->InputLen, 0);
        EXPECT_EQ(sink.lines(6).value(0),
                  QStringLiteral("Init CommComClass(%1:%2)-->done").arg(c.port, c.param));
        ASSERT_TRUE(transport.CommAllow(CommOff));
        EXPECT_FALSE(line->opened);
        // Lets the reopen delay run out, so the next case opens at once instead of waiting inside
        // CommAllow.
        loop.advance(CommComClass::ReopenDelayMs);
    }
}

// Each pair has one wrong part: an unknown parity, a text with no fields, nine data bits, port 0,
// and a port that is no number. All of them must fail in Init with a single error, so that no bad
// value reaches the opening of the port.
TEST_F(CommComTest, InvalidSettingsFailInit)
{
    const char *bad[][2] = {{"1", "9600,X,8,1"}, {"1", "fast"}, {"1", "9600,N,9,1"}, {"0", "9600,N,8,1"},
                            {"one", "9600,N,8,1"}};
    for (const auto &c : bad) {
        object.setComm(QStringLiteral("Port"), QString::fromLatin1(c[0]));
        object.setComm(QStringLiteral("Param"), QString::fromLatin1(c[1]));
        sink.clear();
        EXPECT_FALSE(transport.Init(object.col)) << c[1];
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, Config_InvValue_CommPort);
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommComClass/Init/")));
        EXPECT_EQ(sink.errors[0].msgBox, 53);
    }
}

TEST_F(CommComTest, StateFollowsPortAndDsr)
{
    ASSERT_TRUE(transport.Init(object.col));
    // Assigned directly, so no DSR event comes before the opening: CommAsyn must result from the
    // level read when the port opens, not from a change reported later.
    line->dsrLine = false;
    ASSERT_TRUE(transport.CommAllow(CommSync));
    EXPECT_EQ(transport.State(), CommAsyn);
    EXPECT_TRUE(sink.states.empty()) << "Off to Asyn is shown only on the panel";
    EXPECT_EQ(sink.panel().last(), CommAsyn);

    line->setDsr(true);
    // The sink collects the states in order. This first entry proves that the step from Off to
    // Asyn added none, and the next check expects the whole history again with CommAsyn added.
    EXPECT_EQ(sink.states, std::vector<qint16>{CommSync});
    line->setDsr(false);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync, CommAsyn}));

    // Without CheckState DSR does not count.
    object.setComm(QStringLiteral("CheckState"), QStringLiteral("N"));
    // The changed CheckState takes effect with the next Init. The port is closed first, and the
    // sink is cleared afterwards so that the final check sees just the states of the second
    // opening.
    ASSERT_TRUE(transport.CommAllow(CommOff));
    ASSERT_TRUE(transport.Init(object.col));
    sink.clear();
    loop.advance(CommComClass::ReopenDelayMs);
    ASSERT_TRUE(transport.CommAllow(CommSync));
    // With CheckState off, this event changes nothing: State() stays CommSync and the recorded
    // states still hold the single entry from the opening.
    line->setDsr(false);
    EXPECT_EQ(transport.State(), CommSync);
    EXPECT_EQ(sink.states, std::vector<qint16>{CommSync});
}

TEST_F(CommComTest, ReopenWaitsOneSecondSinceTheClose)
{
    ASSERT_TRUE(transport.Init(object.col));
    const qint64 start = loop.monotonicMs();
    ASSERT_TRUE(transport.CommAllow(CommSync));
    EXPECT_EQ(loop.monotonicMs(), start) << "the first opening does not wait";
    ASSERT_TRUE(transport.CommAllow(CommOff));
    const qint64 closed = loop.monotonicMs();
    loop.advance(500);
    // The call itself waits on the virtual loop for what is left of the delay. The delay counts
    // from the close, so the 500 ms already passed are part of it and the total is exactly
    // ReopenDelayMs, not 500 ms more.
    ASSERT_TRUE(transport.CommAllow(CommSync));
    EXPECT_EQ(loop.monotonicMs() - closed, CommComClass::ReopenDelayMs);
    // A count of 2 also shows that the transport reopened the line it already had; a newly made
    // one would have counted 1.
    EXPECT_EQ(line->openCount, 2);

    // A repeated request does nothing at all.
    sink.clear();
    // The port is already allowed to CommSync, so the call succeeds without a monitor line, a wait
    // or a further opening.
    EXPECT_TRUE(transport.CommAllow(CommSync));
    EXPECT_TRUE(sink.mon.empty());
    EXPECT_EQ(line->openCount, 2);
}

// The pause needs both conditions: a stop request (2 or 4 here) and DSR high at the close. The
// last two cases take away one condition each and expect no pause. Virtual time makes the
// comparison exact.
TEST_F(CommComTest, ClosingAtShutdownPausesWhileTheDeviceHoldsDsr)
{
    const struct
    {
        qint32 request;
        bool dsr;
        int pause;
    } cases[] = {{2, true, CommComClass::ShutdownPauseMs}, {4, true, CommComClass::ShutdownPauseMs},
                 {2, false, 0}, {0, true, 0}};
    for (const auto &c : cases) {
        ASSERT_TRUE(transport.Init(object.col));
        line->dsrLine = c.dsr;
        ASSERT_TRUE(transport.CommAllow(CommSync));
        // The stop source is set after the opening, so the request influences the close alone, and
        // it is removed before the next case opens the port again.
        LayerSettings::setStopSource([&c] { return c.request; });
        const qint64 before = loop.monotonicMs();
        EXPECT_TRUE(transport.CommAllow(CommOff));
        EXPECT_EQ(loop.monotonicMs() - before, c.pause) << c.request << " " << c.dsr;
        EXPECT_FALSE(line->opened);
        LayerSettings::setStopSource({});
        loop.advance(CommComClass::ReopenDelayMs);
    }
}

// Full pieces go out first and the rest last: 10000 is 4096 + 4096 + 1808, and 40000 is nine full
// pieces (36864) and 3136. A buffer shorter than one piece is a single write.
TEST_F(CommComTest, SendWritesInPiecesOf4096)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    const struct
    {
        int length;
        QList<int> pieces;
    } cases[] = {{10000, {4096, 4096, 1808}}, {40000, {4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 4096, 3136}},
                 {3, {3}}};
    for (const auto &c : cases) {
        line->writes.clear();
        // The result is passed in and out. Starting from 0x100 shows that a successful send sets
        // it to 0 rather than leaving the caller's value.
        qint32 result = 0x100;
        EXPECT_TRUE(transport.Send(QString(c.length, QLatin1Char('x')), result, QStringLiteral("mon")));
        EXPECT_EQ(result, 0);
        QList<int> sizes;
        for (const QByteArray &w : line->writes)
            sizes << int(w.size());
        EXPECT_EQ(sizes, c.pieces);
    }
    // Device bytes go out unchanged, one byte per character.
    line->writes.clear();
    qint32 result = 0;
    // 0xE4 must leave as that one byte; a UTF-8 conversion would make two of it. The expected
    // literal is split after \x02 because the compiler would otherwise read the following A as
    // another hex digit.
    transport.Send(QString(QChar(0x02)) + QStringLiteral("A") + QChar(0xE4) + QChar(0x03), result, QString());
    EXPECT_EQ(line->writes.value(0), QByteArray("\x02" "A\xE4\x03"));
}

// Bytes the line still holds: the send counts as sent, and is shown, once
// the line has sent them on; a port closed before that (after a second's
// wait) fails the send, which is never shown as sent.
TEST_F(CommComTest, ASendTheLineStillHoldsIsSettledWhenItIsSentOnOrThePortCloses)
{
    for (bool drains : {true, false}) {
        SCOPED_TRACE(drains ? "sent on" : "closed first");
        sink.clear();
        ASSERT_TRUE(transport.Init(object.col));
        ASSERT_TRUE(transport.CommAllow(CommSync));
        line->holdWrites = true;
        qint32 result = 0;
        ASSERT_TRUE(transport.Send(QStringLiteral("rec"), result, QStringLiteral("mon")));
        // Success at this point means that the line took the bytes, not that they are out.
        // SendUnconfirmed() tells the two apart, and AwaitSendOutcome() delivers the final result
        // later.
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(transport.SendUnconfirmed());
        EXPECT_FALSE(sink.lines(MonRecReceived).contains(QStringLiteral("mon")));
        std::optional<qint32> outcome;
        transport.AwaitSendOutcome([&outcome](qint32 r) { outcome = r; });
        EXPECT_FALSE(outcome.has_value());
        // Draining settles the send before the port is closed. In the other round the bytes are
        // still held when CommAllow(CommOff) comes, so that call waits its second on the virtual
        // loop and then settles the send as failed.
        if (drains)
            line->drain();
        const qint64 start = loop.monotonicMs();
        transport.CommAllow(CommOff);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(*outcome, drains ? 0 : SendCommFailed);
        EXPECT_EQ(sink.lines(MonRecReceived).contains(QStringLiteral("mon")), drains);
        if (!drains) {
            EXPECT_GE(loop.monotonicMs() - start, 1000) << "the line had a second to send it on";
            EXPECT_EQ(sink.lines(MonErrMsg).filter(QStringLiteral("not sent: mon")).size(), 1);
        }
        EXPECT_FALSE(transport.SendUnconfirmed());
        // The scripted line keeps its held count across a close, so it is emptied here; bytes left
        // from this round would otherwise count as unsent in the next one.
        line->holdWrites = false;
        line->unwritten = 0;
        loop.advance(CommComClass::ReopenDelayMs);
    }
}

// Two sends the line holds: each is settled by its own bytes as the line
// sends them on in parts; the port closed with the second sent on in part
// fails that one alone.
TEST_F(CommComTest, EachSendTheLineHoldsIsSettledByItsOwnBytes)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    line->holdWrites = true;
    std::optional<qint32> first, second;
    qint32 result = 0;
    ASSERT_TRUE(transport.Send(QStringLiteral("one"), result, QStringLiteral("mon1")));
    // Registered right after its own Send and before the next, which ties each callback to one
    // send. Together the two sends leave 6 bytes with the line, 3 for each.
    transport.AwaitSendOutcome([&first](qint32 r) { first = r; });
    ASSERT_TRUE(transport.Send(QStringLiteral("two"), result, QStringLiteral("mon2")));
    transport.AwaitSendOutcome([&second](qint32 r) { second = r; });
    // Two of the six bytes are gone, so the first send still lacks one and stays open. The next
    // two complete it and take one byte of the second, which is therefore partly out when the port
    // closes and still counts as failed as a whole.
    line->drain(2);
    EXPECT_FALSE(first.has_value());
    line->drain(2);
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, 0);
    EXPECT_TRUE(sink.lines(MonRecReceived).contains(QStringLiteral("mon1")));
    EXPECT_FALSE(second.has_value());
    transport.CommAllow(CommOff);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, SendCommFailed);
    EXPECT_FALSE(sink.lines(MonRecReceived).contains(QStringLiteral("mon2")));
    EXPECT_EQ(sink.lines(MonErrMsg).filter(QStringLiteral("not sent: mon1")).size(), 0);
    // The counts check both directions: the failed send is reported once, and the one already
    // settled is not reported again at the close.
    EXPECT_EQ(sink.lines(MonErrMsg).filter(QStringLiteral("not sent: mon2")).size(), 1);
    line->holdWrites = false;
    line->unwritten = 0;
}

TEST_F(CommComTest, SendRefusedBelowSync)
{
    ASSERT_TRUE(transport.Init(object.col));
    line->dsrLine = false;
    ASSERT_TRUE(transport.CommAllow(CommSync));
    qint32 result = 0x100;
    EXPECT_FALSE(transport.Send(QStringLiteral("data"), result, QStringLiteral("mon")));
    // The refusal adds 1 to the value passed in instead of replacing it: 0x100 becomes 0x101.
    // OnSend is raised even so, after the error, so the layer above learns the outcome of a
    // refused send too.
    EXPECT_EQ(result, 0x101);
    EXPECT_TRUE(line->writes.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommComClass/Send"));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient CommState:\"Asyn\" to send:\"mon\""));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    EXPECT_EQ(sink.order.last(), QStringLiteral("OnSend"));

    // Empty buffer: nothing, no error, OnSend with the result unchanged.
    sink.clear();
    result = 0x100;
    // The state is still CommAsyn here, yet no state error comes: an empty buffer is dealt with
    // before the state is looked at.
    EXPECT_FALSE(transport.Send(QString(), result, QString()));
    EXPECT_EQ(result, 0x100);
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_EQ(sink.sent.size(), 1u);
}

TEST_F(CommComTest, ReceiveAndLineErrors)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    // Each receive event hands up what is waiting at that moment, so the two deliveries arrive as
    // two strings and are not joined. Bytes above 0x7F become the characters with the same number.
    line->deliver(QByteArray("\x02" "AB\xFC"));
    line->deliver(QByteArray("\x03"));
    EXPECT_EQ(sink.received, (QStringList{QString(QChar(2)) + "AB" + QChar(0xFC), QString(QChar(3))}));
    // An event with nothing to read is dropped here. CommComExClass differs: it hands up an empty
    // string for the same event.
    line->raise(2); // nothing waiting
    EXPECT_EQ(sink.received.size(), 2);
    EXPECT_EQ(sink.lines(7).value(0), QStringLiteral("Occur OnComm Event(2): comEvReceive"));

    const struct
    {
        qint16 code;
        const char *descr;
    } errors[] = {{1004, "Frame error (check \"Physical Layer\" settings)"}, {1006, "Data lost"},
                  {1008, "Data Overflow"},   {1009, "Parity Error"},
                  {1010, "Buffer full"},     {1011, "Error on DCB event"}};
    // The list is cleared for each code, so exactly one error must come from each. All share one
    // error number, and the text alone tells them apart.
    for (const auto &e : errors) {
        sink.errors.clear();
        line->raise(e.code);
        ASSERT_EQ(sink.errors.size(), 1u) << e.code;
        EXPECT_EQ(sink.errors[0].number, Comm_Global);
        EXPECT_EQ(sink.errors[0].descr, QString::fromUtf8(e.descr));
        EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommComClass/OnComm"));
        EXPECT_EQ(sink.errors[0].msgBox, -1);
    }
    EXPECT_TRUE(line->opened) << "line errors leave the port alone";
    sink.errors.clear();
    // Not every code in this range is an error to the transport: this one passes without a report.
    line->raise(1001);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(CommComTest, PollTimerPicksUpDataWithoutEventOnlyWhileSync)
{
    object.setCommChild(QStringLiteral("COM"), QStringLiteral("COM_PollEvents"), QStringLiteral("200"));
    ASSERT_TRUE(transport.Init(object.col));
    line->dsrLine = false;
    ASSERT_TRUE(transport.CommAllow(CommSync)); // Asyn: DSR low
    line->deliver("quiet", false);
    // Five poll periods pass with bytes waiting, and none is read because the state is CommAsyn.
    // Once DSR goes high, a single period of 200 ms is enough to fetch them, which shows that they
    // were kept and not thrown away.
    loop.advance(1000);
    EXPECT_TRUE(sink.received.isEmpty());
    line->setDsr(true);
    loop.advance(200);
    EXPECT_EQ(sink.received, QStringList{QStringLiteral("quiet")});
    EXPECT_EQ(sink.lines(6).last(), QStringLiteral("Unprocessed ComEvent detected by PollTimer"));
}

// A receiver whose handling of the first bytes waits on the loop, as a
// framing sending its acknowledgement does; notes how deep handlings nest.
class WaitingReceiver : public OrderedCommSink
{
public:
    // The base class records the bytes before whileFirst runs, so a size of 1 picks out the first
    // hand-up. depth goes down only after the wait: a second hand-up arriving during it would
    // raise deepest to 2.
    void OnReceived(const QString &psBuffer) override
    {
        ++depth;
        deepest = qMax(deepest, depth);
        OrderedCommSink::OnReceived(psBuffer);
        if (received.size() == 1 && whileFirst)
            whileFirst();
        --depth;
    }
    std::function<void()> whileFirst;
    int depth = 0;
    int deepest = 0;
};

// Bytes that come while the receive handler waits are handed on once it has
// returned, never inside it: whether the line raises its receive event for
// them or not, and while the poll timer ticks.
TEST_F(CommComTest, BytesThatComeWhileTheReceiveHandlerWaitsFollowOnceItReturns)
{
    object.setCommChild(QStringLiteral("COM"), QStringLiteral("COM_PollEvents"), QStringLiteral("100"));
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    for (const bool event : {true, false}) {
        SCOPED_TRACE(event ? "with a receive event" : "without one");
        // A fresh receiver for each round, because whileFirst depends on its list starting empty
        // and deepest must not carry over.
        WaitingReceiver receiver;
        transport.SetCommEvt(&receiver);
        receiver.whileFirst = [&] {
            line->deliver("second", event);
            // Waits for three periods of the 100 ms poll timer, so both the receive event and the
            // timer get their chance to break in while the first bytes are being handled.
            EventLoop::current().pump(300);
            EXPECT_EQ(receiver.received.size(), 1) << "handed on inside the handling of the first";
        };
        line->deliver("first");
        EXPECT_EQ(receiver.received, QStringList{QStringLiteral("first")});
        // No time passes here; only work already due is run. The second bytes must therefore have
        // been scheduled when the handler returned, and cannot have waited for a poll tick.
        loop.advance(0);
        EXPECT_EQ(receiver.received, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        EXPECT_EQ(receiver.deepest, 1);
        EXPECT_TRUE(receiver.lines(6).filter(QStringLiteral("PollTimer")).isEmpty());
        // Three more poll periods make sure that the second bytes are not handed up again.
        loop.advance(300);
        EXPECT_EQ(receiver.received.size(), 2);
    }
}

// In buffer mode the port is open from Init on and hands up what arrives, although State() still
// says CommOff. A CommAllow(CommOff) straight after Init equals the current state, so it must not
// close the port either.
TEST_F(CommComTest, BufferModeOpensAtInitButReadsOff)
{
    object.setCommChild(QStringLiteral("COM"), QStringLiteral("COM_BufferMode"), QStringLiteral("Y"));
    ASSERT_TRUE(transport.Init(object.col));
    EXPECT_TRUE(line->opened);
    EXPECT_EQ(GetColItem(object.col, QStringLiteral("COM_BufferMode")), Variant(QStringLiteral("Y")));
    line->deliver("early");
    EXPECT_EQ(sink.received, QStringList{QStringLiteral("early")});
    EXPECT_EQ(transport.State(), CommOff);
    EXPECT_TRUE(transport.CommAllow(CommOff)) << "equals the state after Init: nothing happens";
    EXPECT_TRUE(line->opened);
}

// CommDisbl limits what the transport reports, not the line: the port stays open and received
// bytes are still handed up.
TEST_F(CommComTest, DisblKeepsThePortButCapsTheState)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    EXPECT_TRUE(transport.CommAllow(CommDisbl));
    EXPECT_TRUE(line->opened);
    EXPECT_EQ(transport.State(), CommDisbl);
    EXPECT_EQ(sink.states, (std::vector<qint16>{CommSync, CommDisbl}));
    line->deliver("still");
    EXPECT_EQ(sink.received, QStringList{QStringLiteral("still")});
}

TEST_F(CommComTest, PortThatCannotOpenFailsCommAllow)
{
    ASSERT_TRUE(transport.Init(object.col));
    // Has to follow Init, because the line does not exist before it.
    line->failOpen = true;
    EXPECT_FALSE(transport.CommAllow(CommSync));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_Connect);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommComClass/CommAllow/MsComm/PortOpen"));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
    // The allowed state keeps the request even though the opening failed, while State() tells what
    // was really reached. The two must be read separately after a failure.
    EXPECT_EQ(transport.allowState(), CommSync);
    EXPECT_EQ(transport.State(), CommOff);
}

// The same transport over the extension component's serial-port class.
class CommComExTest : public SerialTest<CommComExClass>
{
protected:
    void SetUp() override { configure(QStringLiteral("17"), QStringLiteral("N")); }
};

TEST_F(CommComExTest, PortsUpTo128AndTheComponentVersionInTheInitLine)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    EXPECT_EQ(line->device, QStringLiteral("/dev/ttyS16"));
    // The cast relies on CommComExClass using a Qor5ComExClass as its port; it would be wrong for
    // the port of a plain CommComClass.
    EXPECT_EQ(static_cast<Qor5ComExClass *>(transport.port())->PortName(), QStringLiteral("COM17"));
    EXPECT_EQ(sink.lines(6).value(0),
              QStringLiteral("Init CommComExClass(V%1/17:9600,N,8,1)-->done").arg(GetComExVersion()));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(transport.CommAllow(CommOff));

    // 128 is the highest port accepted, so 129 is the first one above the range and must fail in
    // Init like any other bad port number.
    object.setComm(QStringLiteral("Port"), QStringLiteral("129"));
    EXPECT_FALSE(transport.Init(object.col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Config_InvValue_CommPort);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("CommComExClass/Init/")));
}

TEST_F(CommComExTest, OldComponentIsOnlyAWarningUnlessUnattended)
{
    // Replaces the version the component reports, so Init meets one that does not match. Init
    // still succeeds and reports a single error; with -I on the command line, the second half
    // expects the same Init to stay silent.
    Qor5ComExClass::setReportedVersion(QStringLiteral("7.6.5.0"));
    SetCommandLineText(QStringLiteral("Qor5Config.xml"));
    EXPECT_TRUE(transport.Init(object.col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, ComObj_Incompatible);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommComExClass/Init"));
    EXPECT_EQ(sink.errors[0].msgBox, 53);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Not matching Qor5ComEx.dll(V7.6.5.0)")));

    sink.clear();
    SetCommandLineText(QStringLiteral("Qor5Config.xml -I"));
    EXPECT_TRUE(transport.Init(object.col));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(CommComExTest, WholeBufferInOneWriteAndEmptyInputRaised)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    qint32 result = 0;
    ASSERT_TRUE(transport.Send(QString(10000, QLatin1Char('x')), result, QString()));
    // This class leaves the buffer whole where CommComClass would make three writes of 10000
    // bytes.
    ASSERT_EQ(line->writes.size(), 1);
    EXPECT_EQ(line->writes[0].size(), 10000);
    line->raise(2);
    EXPECT_EQ(sink.received, QStringList{QString()});
}

TEST_F(CommComExTest, ClosingDuringUnloadReleasesTheComponent)
{
    ASSERT_TRUE(transport.Init(object.col));
    ASSERT_TRUE(transport.CommAllow(CommSync));
    // The stop source must be set before the close, as it is what makes this close give up the
    // component as well. port() is null afterwards, and since nothing is left to open, a later
    // CommAllow(CommSync) fails instead of building a new one.
    LayerSettings::setStopSource([] { return 8 | 1; });
    EXPECT_TRUE(transport.CommAllow(CommOff));
    EXPECT_EQ(transport.port(), nullptr);
    EXPECT_EQ(transport.State(), CommOff);
    EXPECT_FALSE(transport.CommAllow(CommSync)) << "no component to open";
}

// Port 1 at 9600 baud without state checks; a device, when given, in its
// Device setting.
void PortOneSettings(TransportObject &object, const QString &device)
{
    // The setting is left out altogether when no device is given, so the port number decides and
    // the device resolver of the calling test can map it.
    if (!device.isEmpty())
        object.setCommChild(QStringLiteral("COM"), QStringLiteral("Device"), device);
    object.setComm(QStringLiteral("Port"), QStringLiteral("1"));
    object.setComm(QStringLiteral("Param"), QStringLiteral("9600,N,8,1"));
    object.setComm(QStringLiteral("CheckState"), QStringLiteral("N"));
}

// A pseudo-terminal whose master end the test holds, raw and without
// blocking; the transport opens the slave by its name.
struct PtyPair
{
    // If openpty fails, both descriptors stay -1 and name stays empty. The tests check name for
    // that reason before they use the pair.
    PtyPair()
    {
        char path[256] = {};
        if (openpty(&master, &slave, path, nullptr, nullptr) != 0)
            return;
        // Raw mode turns off echo and the translation of line ends and control characters, any of
        // which would change the device bytes or send them back.
        termios raw{};
        tcgetattr(master, &raw);
        cfmakeraw(&raw);
        tcsetattr(master, TCSANOW, &raw);
        // take() reads until nothing is left; on a blocking descriptor its last read would hang
        // the test.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        name = QString::fromLocal8Bit(path);
    }
    ~PtyPair()
    {
        if (slave >= 0)
            ::close(slave);
        if (master >= 0)
            ::close(master);
    }
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;
    void closeSlave()
    {
        ::close(slave);
        // Marks the slave as closed so that the destructor does not close the number again, which
        // by then may belong to another descriptor. Call this only once the transport has opened
        // the slave: it keeps the terminal in use until then.
        slave = -1;
    }
    bool send(const QByteArray &bytes) const
    {
        // A write that takes only part of the bytes counts as a failure, so a cut record is
        // noticed here and not as a missing answer later.
        return ::write(master, bytes.constData(), bytes.size()) == bytes.size();
    }
    QByteArray take() const
    {
        QByteArray got;
        char buf[256];
        ssize_t n = 0;
        // Ends at the first read that brings nothing, whether empty or failed, and returns what
        // came until then. An empty result is normal, so callers gather the bytes in a loop.
        while ((n = ::read(master, buf, sizeof buf)) > 0)
            got.append(buf, n);
        return got;
    }

    int master = -1;
    int slave = -1;
    QString name;
};

// Bytes cross a real terminal device: the transport holds the slave end of a
// pseudo-terminal, the test the master end. byDevice names the slave in the
// transport's Device setting; otherwise port 1 is mapped onto it.
void BytesCrossAPty(bool byDevice)
{
    // Runs in real time on the application's own event loop, unlike the tests above. The transport
    // lives in an inner block so that it is gone before the sink it reports to and before the
    // device resolver is taken away.
    PtyPair pty;
    ASSERT_FALSE(pty.name.isEmpty());
    const QString slaveName = pty.name;
    if (!byDevice)
        CommPortControl::setDeviceResolver([slaveName](qint16) { return slaveName; });

    SettingsTable table;
    TransportObject object(table, QStringLiteral("QOR1"));
    PortOneSettings(object, byDevice ? slaveName : QString());
    OrderedCommSink sink;
    {
        CommComClass transport;
        transport.SetCommEvt(&sink);
        ASSERT_TRUE(transport.Init(object.col));
        ASSERT_TRUE(transport.CommAllow(CommSync)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        pty.closeSlave(); // the transport holds its own descriptor now

        // The length is given because the literal is binary data: one byte, three letters and two
        // more bytes make 6.
        const QByteArray toDevice("\x02" "QOR\xE4\x03", 6);
        qint32 result = 0;
        ASSERT_TRUE(transport.Send(BytesToDeviceString(toDevice), result, QString()));
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        // The bytes may cross in parts, so they are gathered until all are there. The loop has to
        // run in between, since the transport's port works through it.
        while (got.size() < toDevice.size() && clock.elapsed() < qortest::WaitBound(5000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            got += pty.take();
        }
        EXPECT_EQ(got, toDevice);

        const QByteArray fromDevice("ACK\x06", 4);
        ASSERT_TRUE(pty.send(fromDevice));
        clock.restart();
        // The reply may be handed up in several strings as well; joining them makes the check
        // independent of how the terminal split the bytes.
        while (sink.received.join(QString()).size() < fromDevice.size() && clock.elapsed() < qortest::WaitBound(5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(sink.received.join(QString()), QStringLiteral("ACK\x06"));
        transport.CommAllow(CommOff);
    }
    CommPortControl::setDeviceResolver({});
}

TEST(CommComPty, BytesCrossARealDevice)
{
    BytesCrossAPty(false);
}

// A USB adapter or a /dev/serial/by-id link is named by the Device setting.
TEST(CommComPty, DeviceSettingNamesTheDeviceOpened)
{
    BytesCrossAPty(true);
}

// A port whose driver raises no receive event while told to keep quiet: what
// comes then only the poll timer finds.
class QuietLine : public SerialLine
{
public:
    QuietLine() : m_line(CreateQtSerialLine())
    {
        // Passes on each event of the real line except code 2 while quiet is set. The outer
        // callback is looked up when an event comes, so it may be assigned after construction.
        // Reading goes straight to the real line, which is why the poll timer can still find the
        // bytes.
        m_line->onEvent = [this](qint16 code) {
            if ((code != 2 || !quiet) && onEvent)
                onEvent(code);
        };
    }
    bool open(const QString &device, const SerialLineSettings &settings, QString *error) override
    {
        return m_line->open(device, settings, error);
    }
    void close() override { m_line->close(); }
    bool isOpen() const override { return m_line->isOpen(); }
    void setDtr(bool on) override { m_line->setDtr(on); }
    void setRts(bool on) override { m_line->setRts(on); }
    bool dsr() const override { return m_line->dsr(); }
    qint64 bytesAvailable() const override { return m_line->bytesAvailable(); }
    QByteArray read(qint64 maxBytes) override { return m_line->read(maxBytes); }
    bool write(const QByteArray &bytes) override { return m_line->write(bytes); }

    bool quiet = true;

private:
    std::unique_ptr<SerialLine> m_line;
};

// Counts how deep the transport's hand-ups nest.
class NestingFramingAbove : public FramingAbove
{
public:
    using FramingAbove::FramingAbove;
    // A hand-up that starts before the last one has returned lifts deepest to 2; handled one after
    // another they leave it at 1.
    void OnReceived(const QString &psBuffer) override
    {
        ++depth;
        deepest = qMax(deepest, depth);
        FramingAbove::OnReceived(psBuffer);
        --depth;
    }
    int depth = 0;
    int deepest = 0;
};

// The FDX framing that waits before it acknowledges a record, over a serial
// transport on the pseudo-terminal's slave end, with a sink above it that
// records what is handed up and sends its acknowledgements down.
template <class Transport> struct AckDelayingFdxLink
{
    explicit AckDelayingFdxLink(TransportObject &object) : object(object)
    {
        // Closes the circle: bytes from the transport go through below into the framing, its
        // records go to up, and what the framing sends comes back through up.forward into
        // transport.Send.
        framing.SetProtEvt(&up);
        transport.SetCommEvt(&below);
        up.forward
            = [this](const QString &bytes, qint32 &result, const QString &mon) { transport.Send(bytes, result, mon); };
    }
    // The framing is set up first, so that it is ready when the transport opens and bytes can
    // arrive. The first step that fails ends the chain and leaves the port unopened.
    bool start() { return framing.Init(object.col) && transport.Init(object.col) && transport.CommAllow(CommSync); }
    // The acknowledgements the device got once count of them came (or the
    // framing reported an error), and whatever follows within 100 ms.
    QByteArray acksFor(PtyPair &pty, int count)
    {
        QByteArray acks;
        // An error from the framing ends the wait too, so a broken exchange fails at once and not
        // after the full bound.
        const bool answered = WaitUntil(
            [&] {
                acks += pty.take();
                return acks.size() >= count || !up.errors.empty();
            },
            qortest::WaitBound(5000), 5);
        EXPECT_TRUE(answered) << acks.size();
        // The condition never holds, so this simply runs the loop for 100 ms. An acknowledgement
        // too many would arrive in that time and spoil the caller's exact comparison.
        WaitUntil([] { return false; }, 100, 5);
        return acks + pty.take();
    }

    TransportObject &object;
    ProtFDXClass framing;
    RecordingProtSink up;
    Transport transport;
    // Built from framing, which must therefore be declared before it.
    NestingFramingAbove below{framing};
};

// A framing that waits before it acknowledges a record lets the loop run,
// and the device sends its next record meanwhile. The serial port does not
// raise its receive event again for bytes that come while its handler runs:
// they are announced once the handling of the last record has returned,
// handled once, without a poll timer and without another byte from the
// device. The third record comes while the second, announced from the loop,
// waits for its acknowledgement.
template <class Transport> void ARecordThatComesWhileTheFramingAcknowledgesTheLastWaitsItsTurn()
{
    PtyPair pty;
    ASSERT_FALSE(pty.name.isEmpty());
    const QString slaveName = pty.name;
    CommPortControl::setDeviceResolver([slaveName](qint16) { return slaveName; });
    SettingsTable table;
    TransportObject object(table, QStringLiteral("QOR1"));
    PortOneSettings(object, QString());
    SetAckDelayingFdx(table, QStringLiteral("QOR1"));
    {
        AckDelayingFdxLink<Transport> link(object);
        RecordingProtSink &up = link.up;
        ASSERT_TRUE(link.start());
        pty.closeSlave();

        // Runs inside the hand-up of a record, before its acknowledgement is out, so the next
        // frame reaches the port while the framing is still busy. Hand-ups without the lock are
        // skipped. "first" triggers "second", "second" triggers "third", and "third" triggers
        // nothing, which ends the exchange at three records.
        up.onRecord = [&](const QString &data, bool lock) {
            if (!lock)
                return;
            const char *next = data == u"first" ? "second" : data == u"second" ? "third" : nullptr;
            if (next)
                pty.send(XorFrame(next));
        };
        ASSERT_TRUE(pty.send(XorFrame("first")));
        const QByteArray acks = link.acksFor(pty, 3);
        EXPECT_EQ(up.records(),
                  (QStringList{QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("third")}));
        // Adds one failure with its text for each error, which says more than a wrong count would.
        for (const ErrorLine &e : up.errors)
            ADD_FAILURE() << e.descr.toStdString();
        // One 0x06 for each record: a missing one means that a record was lost, an additional one
        // that a record was handled twice.
        EXPECT_EQ(acks, QByteArray("\x06\x06\x06"));
        link.transport.CommAllow(CommOff);
    }
    CommPortControl::setDeviceResolver({});
}

TEST(CommComPty, ARecordThatComesWhileTheFramingAcknowledgesTheLastWaitsItsTurn)
{
    ARecordThatComesWhileTheFramingAcknowledgesTheLastWaitsItsTurn<CommComClass>();
}

TEST(CommComExPty, ARecordThatComesWhileTheFramingAcknowledgesTheLastWaitsItsTurn)
{
    ARecordThatComesWhileTheFramingAcknowledgesTheLastWaitsItsTurn<CommComExClass>();
}

// The poll timer hands up a record for which the port raised no receive
// event, and the framing waits on the loop before it acknowledges it. The
// device's next record comes meanwhile with a receive event: the poll's
// hand-up is a handling like a receive event's, so that record is handed up
// once the first has returned, not inside its hand-up.
template <class Transport> void ARecordThatComesWhileTheFramingAcknowledgesAPolledOneWaitsItsTurn(const QString &node)
{
    PtyPair pty;
    ASSERT_FALSE(pty.name.isEmpty());
    const QString slaveName = pty.name;
    CommPortControl::setDeviceResolver([slaveName](qint16) { return slaveName; });
    QuietLine *line = nullptr;
    // The test needs the line itself to switch quiet off later. The factory refers to a local
    // variable, so it has to be removed before this function returns.
    CommPortControl::setLineFactory([&line] {
        auto made = std::make_unique<QuietLine>();
        line = made.get();
        return made;
    });
    SettingsTable table;
    TransportObject object(table, QStringLiteral("QOR1"));
    PortOneSettings(object, QString());
    object.setCommChild(node, QStringLiteral("COM_PollEvents"), QStringLiteral("50"));
    SetAckDelayingFdx(table, QStringLiteral("QOR1"));
    {
        AckDelayingFdxLink<Transport> link(object);
        RecordingProtSink &up = link.up;
        ASSERT_TRUE(link.start());
        ASSERT_NE(line, nullptr);
        pty.closeSlave();

        up.onRecord = [&](const QString &data, bool lock) {
            if (!lock || data != u"first")
                return;
            // Switched off before the second frame is sent, so that this frame raises its receive
            // event. The first one arrived while quiet was set, so it could be found by the poll
            // timer alone.
            line->quiet = false;
            pty.send(XorFrame("second"));
        };
        ASSERT_TRUE(pty.send(XorFrame("first")));
        const QByteArray acks = link.acksFor(pty, 2);
        // Exactly one such message: the timer found the first record, and the second came through
        // its event and not through another poll.
        EXPECT_EQ(link.below.lines(6).count(QStringLiteral("Unprocessed ComEvent detected by PollTimer")), 1);
        EXPECT_EQ(up.records(), (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        EXPECT_EQ(link.below.deepest, 1) << "a record handed up inside the hand-up of the one before";
        for (const ErrorLine &e : up.errors)
            ADD_FAILURE() << e.descr.toStdString();
        EXPECT_EQ(acks, QByteArray("\x06\x06"));
        link.transport.CommAllow(CommOff);
    }
    CommPortControl::setLineFactory({});
    CommPortControl::setDeviceResolver({});
}

TEST(CommComPty, ARecordThatComesWhileTheFramingAcknowledgesAPolledOneWaitsItsTurn)
{
    ARecordThatComesWhileTheFramingAcknowledgesAPolledOneWaitsItsTurn<CommComClass>(QStringLiteral("COM"));
}

TEST(CommComExPty, ARecordThatComesWhileTheFramingAcknowledgesAPolledOneWaitsItsTurn)
{
    // This class reads its poll setting from a node of another name; under "COM" the timer would
    // not be set for it.
    ARecordThatComesWhileTheFramingAcknowledgesAPolledOneWaitsItsTurn<CommComExClass>(QStringLiteral("COMEx"));
}

TEST(CommComDevice, ADeviceOutsideDevFailsInit)
{
    SettingsTable table;
    TransportObject object(table, QStringLiteral("QOR1"));
    // An existing file outside /dev, so the refusal cannot come from a missing path. It happens in
    // Init, before any opening, with the same error number as a bad port.
    PortOneSettings(object, QStringLiteral("/etc/passwd"));
    OrderedCommSink sink;
    CommComClass transport;
    transport.SetCommEvt(&sink);
    EXPECT_FALSE(transport.Init(object.col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].number, Config_InvValue_CommPort);
}

} // namespace
