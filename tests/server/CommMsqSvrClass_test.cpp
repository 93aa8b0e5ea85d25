// The server's end of the workstation queues against a private mosquitto and
// a scripted workstation: a workstation record in, the answer out, the
// states the labels and receipts set, the deadline of a synchronous send on
// the virtual clock, and receipts that name no queue.
#include "support/LayerTestKit.h"
#include "support/MosquittoBroker.h"
#include "support/TestWaits.h"
#include "support/VirtualTime.h"

#include "core/ObjPropertyCol.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "mqtt/MqttQueueClient.h"
#include "server/CommMsqSvrClass.h"
#include "xml/XmlConfigModule.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The tests watch a message queue server through what it calls back: this recorder keeps the
// states, texts, errors and monitor entries, and the tests compare them with what was sent. SetUp
// starts the broker and prepares both ends, but the queues are opened by up(), which runs Init,
// then Connect, then opens the station's queue. Messages reach the server through the broker, or
// directly through its client's onArrived when a test needs workstations that do not exist.
// Network traffic needs real time, spent in waitUntil and settle, while send deadlines move only
// with loop.advance.
class SvrSink : public CommMainSvrEvents
{
public:
    void ChangeCommState(qint16 state, const Variant &idx) override { states.append({idx.toString().toInt(), state}); }
    void OnReceived(const QString &buffer, const Variant &idx) override
    {
        received.append(buffer);
        receivedAt.append(idx.elements().value(0).toString() + u'|' + idx.elements().value(1).toString());
    }
    void OnSend(const QString &buffer, const Variant &, bool) override { sent.append(buffer); }
    void OnError(qint32 number, const QString &source, const QString &descr, const QString &, qint32 box) override
    {
        errors.push_back({number, source, descr, box});
    }
    void OnMonDisplay(qint32 type, const Variant &text) override { mon.push_back({type, text}); }

    // Joins the entries of all types, one per line, so that a test can look for a notice without
    // knowing its position or type.
    QString monText() const
    {
        QString all;
        for (const MonLine &line : mon)
            all += line.value.toString() + u'\n';
        return all;
    }

    QList<std::pair<int, qint16>> states;
    QStringList received, receivedAt, sent;
    std::vector<ErrorLine> errors;
    std::vector<MonLine> mon;
};

class CommMsqSvrTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        if (!MosquittoBroker::installed())
            GTEST_SKIP() << "mosquitto is not installed: install mosquitto to run the queue tests";
        QString why;
        // Each account may read only its own queue and receipt topics. The station may write only
        // to the server's two, while the server may write anywhere below qor5, because it answers
        // whichever queue a workstation names.
        ASSERT_TRUE(broker.start(
            {{QStringLiteral("srv"),
              QStringLiteral("s-secret"),
              {QStringLiteral("topic read qor5/q/QOR_SERV1_H"), QStringLiteral("topic read qor5/r/QOR_SERV1_H"),
               QStringLiteral("topic write qor5/#")}},
             {QStringLiteral("ws"),
              QStringLiteral("w-secret"),
              {QStringLiteral("topic read qor5/q/PMS_SERV1_H"), QStringLiteral("topic read qor5/r/PMS_SERV1_H"),
               QStringLiteral("topic write qor5/q/QOR_SERV1_H"), QStringLiteral("topic write qor5/r/QOR_SERV1_H")}}},
            why))
            << why.toStdString();
        // The password goes into the settings in clear on purpose: the first test checks that the
        // server can use it and that the stored value no longer shows it.
        conf = std::make_unique<ConfFile>(
            QStringLiteral("<QOR5><QOR1/><PMS1><COMM Layer1=\"DBS\"><DBS MsqBrokerPort=\"%1\" MsqBrokerUser=\"srv\" "
                           "MsqBrokerPwd=\"s-secret\"/></COMM></PMS1></QOR5>")
                .arg(broker.port()));
        col.set(QStringLiteral("ObjName"), Variant(QStringLiteral("PMS1")));
        // The recorder is set before Init, because Init reports a refused queue through it and not
        // by its return value.
        svr.SetCommEvt(&sink);

        MqttSettings settings;
        settings.port = broker.port();
        settings.user = QStringLiteral("ws");
        settings.password = QStringLiteral("w-secret");
        station = std::make_unique<MqttQueueClient>(settings);
        // Receipts land in this list as well as data. After a station's synchronous record, entry
        // 0 is the receipt and the server's answer is entry 1.
        station->onArrived = [this](const QueueMessage &m) { atStation.append(m); };
    }

    // Detaches the recorder before the members are destroyed, so closing the server adds nothing
    // to it.
    void TearDown() override { svr.SetCommEvt(nullptr); }

    void up()
    {
        ASSERT_TRUE(svr.Init(serverQueue, col));
        // A true result from Init is not enough: with a wrong password it also returns true and
        // only the recorder holds the error.
        ASSERT_TRUE(sink.errors.empty()) << sink.errors[0].descr.toStdString();
        // The -1 is the normal result here. A Connect that cannot work throws RaisedError, as the
        // last test shows.
        EXPECT_EQ(svr.Connect(), -1);
        QString error;
        ASSERT_TRUE(station->open(stationQueue, error)) << error.toStdString();
    }

    // Runs the event loop until the condition holds or the bound in real time is used up. The
    // virtual clock is not advanced here.
    template <typename Pred> bool waitUntil(Pred pred)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!pred() && elapsed.elapsed() < qortest::WaitBound(5000))
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Asked once more after the loop, so a condition met during the last pass still counts.
        return pred();
    }
    // For effects that leave nothing to wait for, such as a message to a closed station. It always
    // uses the full time, so waitUntil is the better choice where a condition exists.
    void settle(int ms)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    bool stationSends(const QString &label, const QString &body)
    {
        QueueMessage m;
        m.label = label;
        m.body = body;
        // Only AsyncData goes out with 0. SyncData and the SyncCheck heartbeat both carry the 3000
        // ms limit.
        m.maxReceiveMs = label == QLatin1String("AsyncData") ? 0 : 3000;
        QString error;
        return station->send(serverQueue, m, error);
    }

    // The last part of each path is also the last topic level in SetUp's access rules and an
    // argument of the Python peer, so a renamed queue must be changed in all three places.
    const QString serverQueue = QStringLiteral("127.0.0.1\\private$\\QOR_SERV1_H");
    const QString stationQueue = QStringLiteral("127.0.0.1\\private$\\PMS_SERV1_H");
    // Members are destroyed in reverse order: the station and the server go before the recorder,
    // and the broker outlives them all.
    MosquittoBroker broker;
    std::unique_ptr<ConfFile> conf;
    ObjPropertyCol col;
    SvrSink sink;
    CommMsqSvrClass svr;
    std::unique_ptr<MqttQueueClient> station;
    QList<QueueMessage> atStation;
};

TEST_F(CommMsqSvrTest, AWorkstationRecordComesInAndItsAnswerGoesBack)
{
    up();
    EXPECT_EQ(svr.settings().password, QStringLiteral("s-secret"));
    // The broker password is a protected setting: not left in clear.
    const QString stored = ReadConf(GetCommPath(ConfObjRef(QStringLiteral("PMS1"))) + QStringLiteral("/DBS"),
                                    QStringLiteral("MsqBrokerPwd"));
    EXPECT_FALSE(stored.contains(QStringLiteral("s-secret"))) << stored.toStdString();

    ASSERT_TRUE(stationSends(QStringLiteral("SyncData"), QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\"/>")));
    // The record handed up and the receipt at the station come by separate ways, so both are
    // awaited before either is checked.
    ASSERT_TRUE(waitUntil([&] { return !sink.received.isEmpty() && !atStation.isEmpty(); }));
    EXPECT_EQ(sink.received[0], QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\"/>"));
    EXPECT_EQ(sink.receivedAt[0], QStringLiteral("1|(MSQ:1/WS:127.0.0.1)"));
    EXPECT_EQ(svr.State(Variant(qint32(0))), 0);
    EXPECT_EQ(svr.State(Variant(qint32(1))), 0);
    // Index 0 is the server's own queue and has no name here; workstations count from 1. The
    // stored name is in upper case, although the station opened its queue with a lower-case
    // private$.
    EXPECT_EQ(svr.MsqName(Variant(qint32(1))), QStringLiteral("DIRECT=OS:127.0.0.1\\PRIVATE$\\PMS_SERV1_H"));
    EXPECT_EQ(svr.MsqName(Variant(qint32(0))), QString());
    EXPECT_EQ(atStation[0].msgClass, QueueMessage::AckReceive);

    // The last argument chooses the kind of send: true goes out labelled SyncData, false labelled
    // AsyncData.
    svr.Send(QStringLiteral("<LinkAlive UserID=\"y6user\"/>"), Variant(qint32(1)), true);
    ASSERT_TRUE(waitUntil([&] { return atStation.size() >= 2; }));
    EXPECT_EQ(atStation[1].label, QStringLiteral("SyncData"));
    EXPECT_EQ(atStation[1].body, QStringLiteral("<LinkAlive UserID=\"y6user\"/>"));
    EXPECT_EQ(sink.sent, QStringList{QStringLiteral("<LinkAlive UserID=\"y6user\"/>")});
    // The workstation's receipt comes back in time: the deadline passes
    // without a word.
    ASSERT_TRUE(waitUntil([&] { return sink.monText().contains(QStringLiteral("(MSQ:1/WS:127.0.0.1) MsqAck")); }));
    // 4000 ms lies beyond the 3000 ms deadline of a synchronous send. Had the receipt not ended
    // the wait, the state would now be -1.
    loop.advance(4000);
    EXPECT_EQ(svr.State(Variant(qint32(1))), 0);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(CommMsqSvrTest, AWorkstationSpeakingPlainMqttIsServed)
{
    QString python;
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import paho.mqtt.client")});
        // The exit code counts only for a probe that ran to its end. A missing program or a failed
        // import moves on to the next candidate.
        if (probe.waitForFinished(qortest::WaitBound(10000)) && probe.exitCode() == 0) {
            python = candidate;
            break;
        }
    }
    if (python.isEmpty())
        GTEST_SKIP() << "python3 with paho-mqtt is not installed (Debian python3-paho-mqtt)";
    up();
    // Leaves the station's queue to the Python peer alone, which logs in with the same account.
    station->close();
    QProcess peer;
    peer.start(python, {QStringLiteral(QOR_MQTT_PEER), QString::number(broker.port()), QStringLiteral("ws"),
                        QStringLiteral("w-secret"), QStringLiteral("127.0.0.1"), QStringLiteral("QOR_SERV1_H"),
                        QStringLiteral("PMS_SERV1_H")});
    ASSERT_TRUE(peer.waitForStarted(qortest::WaitBound(5000)));
    ASSERT_TRUE(waitUntil([&] { return !sink.received.isEmpty(); })) << peer.readAllStandardError().toStdString();
    EXPECT_EQ(sink.received[0], QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\"/>"));
    EXPECT_EQ(svr.State(Variant(qint32(1))), 0);
    svr.Send(QStringLiteral("<LinkAlive UserID=\"y6user\"/>"), Variant(qint32(1)), true);
    // waitForFinished would block the event loop while the peer still waits for its answer;
    // waitUntil keeps it running.
    ASSERT_TRUE(waitUntil([&] { return peer.state() == QProcess::NotRunning; }));
    EXPECT_EQ(peer.exitCode(), 0) << peer.readAllStandardError().toStdString();
    const QString out = QString::fromUtf8(peer.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("RECEIPT 16384 DIRECT=OS:127.0.0.1\\private$\\QOR_SERV1_H"))) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("DATA SyncData <LinkAlive UserID=\"y6user\"/>"))) << out.toStdString();
    // The peer's receipt of the answer confirms its queue.
    ASSERT_TRUE(waitUntil([&] { return sink.monText().contains(QStringLiteral("(MSQ:1/WS:127.0.0.1) MsqAck")); }));
    loop.advance(4000);
    EXPECT_EQ(svr.State(Variant(qint32(1))), 0);
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(CommMsqSvrTest, AnAsynchronousFirstMessageLeavesTheStationUnconfirmed)
{
    up();
    ASSERT_TRUE(stationSends(QStringLiteral("AsyncData"), QStringLiteral("<GuestIn/>")));
    ASSERT_TRUE(waitUntil([&] { return !sink.received.isEmpty(); }));
    svr.Send(QStringLiteral("<A/>"), Variant(qint32(1)), true);
    // The refusal comes within the call itself, so no wait is needed. The asynchronous send below
    // does not need a confirmed station and goes through.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Comm_State);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Insufficient MsqState(1):Asyn"));
    svr.Send(QStringLiteral("<B/>"), Variant(qint32(1)), false);
    ASSERT_TRUE(waitUntil([&] { return atStation.size() >= 2; }));
    EXPECT_EQ(atStation.last().label, QStringLiteral("AsyncData"));
    EXPECT_EQ(atStation.last().body, QStringLiteral("<B/>"));

    // A heartbeat confirms it and is not handed up.
    ASSERT_TRUE(stationSends(QStringLiteral("SyncCheck"), QString()));
    // A heartbeat never reaches OnReceived, so the monitor entry is the sign that it has arrived.
    ASSERT_TRUE(waitUntil([&] { return sink.monText().contains(QStringLiteral("(MSQ:1/WS:127.0.0.1) SyncCheck")); }));
    EXPECT_EQ(svr.State(Variant(qint32(1))), 0);
    EXPECT_EQ(sink.received.size(), 1);
}

TEST_F(CommMsqSvrTest, ASynchronousSendNobodyTakesMakesTheStationAsynAtItsDeadline)
{
    up();
    ASSERT_TRUE(stationSends(QStringLiteral("SyncData"), QStringLiteral("<LinkPmsConf/>")));
    ASSERT_TRUE(waitUntil([&] { return !sink.received.isEmpty(); }));
    station->close();
    svr.Send(QStringLiteral("<LinkAlive/>"), Variant(qint32(1)), true);
    // Lets the message leave in real time without using up the deadline: the state holds at 2999
    // virtual ms and falls to -1 at 3000.
    settle(300);
    loop.advance(2999);
    EXPECT_EQ(svr.State(Variant(qint32(1))), 0);
    loop.advance(1);
    EXPECT_EQ(svr.State(Variant(qint32(1))), -1);
    // The station is closed and cannot send this, so the notice stems from the server's own
    // deadline.
    EXPECT_TRUE(
        sink.monText().contains(QStringLiteral("(MSQ:1/WS:127.0.0.1) MsqNak [MQMSG_CLASS_NACK_RECEIVE_TIMEOUT]")));
}

TEST_F(CommMsqSvrTest, AStationWhoseQueueWasDeletedIsTurnedOffWithTheQueueDeletedNotice)
{
    up();
    ASSERT_TRUE(stationSends(QStringLiteral("SyncData"), QStringLiteral("<LinkPmsConf/>")));
    ASSERT_TRUE(waitUntil([&] { return !sink.received.isEmpty(); }));
    svr.Send(QStringLiteral("<LinkAlive/>"), Variant(qint32(1)), false);
    // The receipt proves that the queue was in use before it is deleted.
    ASSERT_TRUE(waitUntil([&] { return sink.monText().contains(QStringLiteral("(MSQ:1/WS:127.0.0.1) MsqAck")); }));

    station->deleteQueue();
    settle(300);
    svr.Send(QStringLiteral("<LinkAlive/>"), Variant(qint32(1)), false);
    ASSERT_TRUE(waitUntil([&] { return !sink.errors.empty(); }));
    EXPECT_EQ(sink.errors.back().descr, QStringLiteral("MessageQueue deleted"));
    EXPECT_TRUE(sink.monText().contains(QStringLiteral("(MSQ:1/WS:127.0.0.1) MsqNak [MQMSG_CLASS_NACK_Q_DELETED]")));
    EXPECT_EQ(svr.State(Variant(qint32(1))), -1);
}

TEST_F(CommMsqSvrTest, TheTableKeepsItsQueuesThroughStrayReceiptsAndRestartsAfterClosing)
{
    up();
    // Calls the server's handler directly, so w1 and w2 need no real queue and the results can be
    // checked at once.
    const auto arrive = [this](const QString &admin, const QString &label) {
        QueueMessage m;
        m.label = label;
        m.adminQueue = admin;
        svr.client()->onArrived(m);
    };
    arrive(QStringLiteral("DIRECT=OS:w1\\private$\\pms_x"), QStringLiteral("AsyncData"));
    arrive(QStringLiteral("DIRECT=OS:W1\\PRIVATE$\\PMS_X"), QStringLiteral("Data"));
    arrive(QStringLiteral("DIRECT=OS:w2\\private$\\pms_x"), QStringLiteral("SyncCheck"));
    // Names differing only in case share one entry: the first two messages both get index 1, and
    // w2 gets index 2. The heartbeat adds its queue but no received text.
    EXPECT_EQ(svr.queueCount(), 2);
    EXPECT_EQ(sink.receivedAt, (QStringList{"1|(MSQ:1/WS:w1)", "1|(MSQ:1/WS:W1)"}));
    EXPECT_EQ(svr.State(Variant(qint32(2))), 0);

    // A receipt for a queue the table does not hold changes nothing.
    QueueMessage stray;
    stray.msgClass = QueueMessage::NackBadDestination;
    stray.responseQueue = QStringLiteral("DIRECT=OS:w9\\private$\\PMS_X");
    svr.client()->onArrived(stray);
    EXPECT_EQ(svr.queueCount(), 2);
    EXPECT_EQ(svr.State(Variant(qint32(2))), 0);
    arrive(QStringLiteral("DIRECT=OS:w2\\private$\\pms_x"), QStringLiteral("AsyncData"));
    EXPECT_EQ(sink.receivedAt.last(), QStringLiteral("2|(MSQ:2/WS:w2)"));

    // A queue fault of a known one turns it Off, read as Asyn while open.
    QueueMessage full;
    full.msgClass = QueueMessage::NackQueueExceedQuota;
    full.responseQueue = QStringLiteral("DIRECT=OS:w2\\private$\\PMS_X");
    svr.client()->onArrived(full);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().descr, QStringLiteral("MessageQueue is full"));
    EXPECT_EQ(svr.State(Variant(qint32(2))), -1);

    EXPECT_TRUE(svr.Closed());
    EXPECT_EQ(svr.State(Variant(qint32(0))), -2);
    // Connect works again without a new Init. Closing has emptied the table, so w2, formerly index
    // 2, now becomes index 1.
    EXPECT_EQ(svr.Connect(), -1);
    arrive(QStringLiteral("DIRECT=OS:w2\\private$\\pms_x"), QStringLiteral("AsyncData"));
    EXPECT_EQ(sink.receivedAt.last(), QStringLiteral("1|(MSQ:1/WS:w2)"));
    EXPECT_EQ(svr.queueCount(), 1);
}

TEST_F(CommMsqSvrTest, AFullTableRefusesOneMoreQueueAndKeepsServingTheOthers)
{
    up();
    QueueMessage m;
    m.label = QStringLiteral("AsyncData");
    // The loop runs up to and including MaxIndex, so the last permitted index is shown to work
    // before one more is refused.
    for (int i = 1; i <= CommMsqSvrClass::MaxIndex; ++i) {
        m.adminQueue = QStringLiteral("DIRECT=OS:w%1\\private$\\PMS_X").arg(i);
        svr.client()->onArrived(m);
    }
    EXPECT_EQ(svr.queueCount(), CommMsqSvrClass::MaxIndex);
    EXPECT_TRUE(sink.errors.empty());
    m.adminQueue = QStringLiteral("DIRECT=OS:one-more\\private$\\PMS_X");
    svr.client()->onArrived(m);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("The queue table is full")));
    EXPECT_EQ(svr.queueCount(), CommMsqSvrClass::MaxIndex);
    // A known queue is found by its name even when the table is full, and w7 keeps index 7.
    m.adminQueue = QStringLiteral("DIRECT=OS:w7\\private$\\PMS_X");
    svr.client()->onArrived(m);
    EXPECT_EQ(sink.receivedAt.last(), QStringLiteral("7|(MSQ:7/WS:w7)"));
}

TEST_F(CommMsqSvrTest, AQueueTheBrokerRefusesIsReported)
{
    // Changes the password before Init reads it. This test does not call up(), whose own checks
    // expect a broker that accepts the server.
    WriteConf(GetCommPath(ConfObjRef(QStringLiteral("PMS1"))) + QStringLiteral("/DBS"), QStringLiteral("MsqBrokerPwd"),
              false, QStringLiteral("wrong"));
    EXPECT_TRUE(svr.Init(serverQueue, col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Config_InvValue);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommMsqSvrClass/CreateQueue"));
    EXPECT_EQ(sink.errors[0].msgBox, 48);
    // The error text must not give away the password that was tried.
    EXPECT_FALSE(sink.errors[0].descr.contains(QStringLiteral("wrong")));
    EXPECT_THROW(svr.Connect(), RaisedError);
    EXPECT_EQ(svr.State(Variant(qint32(0))), -2);
}

} // namespace
