// The private queues on a real, private Mosquitto broker: messages with
// their receipts, the sender's deadline on the virtual clock, queues that
// keep what came while they were closed, and the broker's access list.
#include "support/MosquittoBroker.h"
#include "support/TestWaits.h"
#include "support/VirtualTime.h"

#include "mqtt/MqttQueueClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The "DIRECT=OS:" prefix is optional and, like "private$", matched in any case. The host keeps
// its spelling while the queue name goes to upper case, so differently spelled names meet in one
// topic.
TEST(QueueAddress, PathsAndFormatNamesMapToOneTopicPerQueue)
{
    const struct
    {
        const char *text;
        const char *host;
        // An empty topic marks a text that must give an invalid address. Among these are names
        // with "/" or "#", which MQTT reads as a level separator and a wildcard.
        const char *topic;
    } cases[] = {
        {"DIRECT=OS:Front01\\private$\\qor_serv12_front01", "Front01", "qor5/q/QOR_SERV12_FRONT01"},
        {"W7\\private$\\PMS_SERV12_S", "W7", "qor5/q/PMS_SERV12_S"},
        {"direct=os:127.0.0.1\\PRIVATE$\\Q", "127.0.0.1", "qor5/q/Q"},
        {"no queue", "", ""},
        {"h\\private$\\", "", ""},
        {"h\\private$\\a/b", "", ""},
        {"h\\private$\\#", "", ""},
        {"\\private$\\Q", "", ""},
    };
    for (const auto &k : cases) {
        const QueueAddress a = QueueAddress::parse(QString::fromLatin1(k.text));
        EXPECT_EQ(a.host, QString::fromLatin1(k.host)) << k.text;
        EXPECT_EQ(a.isValid() ? a.topic() : QString(), QString::fromLatin1(k.topic)) << k.text;
    }
    // The way back adds the prefix and uses the upper-case name: qor_x is written as QOR_X.
    EXPECT_EQ(QueueAddress::parse(QStringLiteral("S\\private$\\qor_x")).formatName(),
              QStringLiteral("DIRECT=OS:S\\private$\\QOR_X"));
}

// Puts two clients, a server and a workstation, on one private broker. What arrives at either,
// receipts and failure reports included, is appended to its list in order of arrival, and the
// tests check these lists by index.
class MqttQueueTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        // Skipping in SetUp also keeps the test body from running, so the bodies may rely on both
        // clients being there.
        if (!MosquittoBroker::installed())
            GTEST_SKIP() << "mosquitto is not installed: install mosquitto to run the queue tests";
        QString why;
        // The server may write to every queue but read only QOR_T; the workstation reads only
        // PMS_T and writes only to QOR_T. The tests on refused access rest on these lists, so
        // widening one changes what they prove.
        ASSERT_TRUE(
            broker.start({{QStringLiteral("srv"),
                           QStringLiteral("s-secret"),
                           {QStringLiteral("topic read qor5/q/QOR_T"), QStringLiteral("topic read qor5/r/QOR_T"),
                            QStringLiteral("topic write qor5/q/#"), QStringLiteral("topic write qor5/r/#")}},
                          {QStringLiteral("ws"),
                           QStringLiteral("w-secret"),
                           {QStringLiteral("topic read qor5/q/PMS_T"), QStringLiteral("topic read qor5/r/PMS_T"),
                            QStringLiteral("topic write qor5/q/QOR_T"), QStringLiteral("topic write qor5/r/QOR_T")}}},
                         why))
            << why.toStdString();
        // The clients can be made only now, as make() takes the port from the running broker.
        server = make(QStringLiteral("srv"), QStringLiteral("s-secret"));
        station = make(QStringLiteral("ws"), QStringLiteral("w-secret"));
        server->onArrived = [this](const QueueMessage &m) { atServer.append(m); };
        station->onArrived = [this](const QueueMessage &m) { atStation.append(m); };
    }

    // Returns a client that is not yet open. The caller sets onArrived first and then opens a
    // queue, so nothing that arrives goes unseen.
    std::unique_ptr<MqttQueueClient> make(const QString &user, const QString &password)
    {
        MqttSettings settings;
        settings.port = broker.port();
        settings.user = user;
        settings.password = password;
        return std::make_unique<MqttQueueClient>(settings);
    }

    // Lets the broker's answers in, for at most five seconds of real time
    // (stretched by the wait factor on a slow machine);
    // the virtual clock stands still meanwhile.
    template <typename Pred> bool waitUntil(Pred pred)
    {
        // Measures real time on purpose, since the virtual clock would not move and the loop would
        // not end for a condition that stays false.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!pred() && elapsed.elapsed() < qortest::WaitBound(5000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        // One more round delivers what was queued when the condition came true. The condition is
        // then asked again, so a timeout gives false unless this round fulfils it.
        QCoreApplication::processEvents();
        return pred();
    }

    // Lets real time pass for the broker, the virtual clock standing still.
    void settle(int ms)
    {
        // Used where a test expects nothing to happen, or has no event to wait for; it takes the
        // full time in every case.
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    // maxMs is the time the receiver has to take the message, measured on the virtual clock. Tests
    // pass 3000 where a deadline matters and 0 elsewhere; a receipt comes back with 0 too.
    static QueueMessage data(const QString &label, const QString &body, int maxMs)
    {
        QueueMessage m;
        m.label = label;
        m.body = body;
        m.maxReceiveMs = maxMs;
        return m;
    }

    // The queue names must be the ones in the broker's access lists, or the messages would be
    // refused.
    const QString serverQueue = QStringLiteral("127.0.0.1\\private$\\QOR_T");
    const QString stationQueue = QStringLiteral("127.0.0.1\\private$\\PMS_T");
    MosquittoBroker broker;
    std::unique_ptr<MqttQueueClient> server, station;
    QList<QueueMessage> atServer, atStation;
};

TEST_F(MqttQueueTest, AMessageArrivesWithItsSenderAndTheSenderGetsItsReceipt)
{
    QString error;
    ASSERT_TRUE(server->open(serverQueue, error)) << error.toStdString();
    ASSERT_TRUE(station->open(stationQueue, error)) << error.toStdString();
    ASSERT_TRUE(station->send(
        QStringLiteral("DIRECT=OS:") + serverQueue,
        data(QStringLiteral("SyncData"), QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\"/>"), 3000), error))
        << error.toStdString();
    // The message and its receipt travel separately to two clients, so the wait covers both lists.
    ASSERT_TRUE(waitUntil([&] { return !atServer.isEmpty() && !atStation.isEmpty(); }));
    EXPECT_EQ(atServer[0].msgClass, QueueMessage::Ordinary);
    EXPECT_EQ(atServer[0].label, QStringLiteral("SyncData"));
    EXPECT_EQ(atServer[0].body, QStringLiteral("<LinkPmsConf DefRef3=\"13.14.0\"/>"));
    // The sender's own open queue travels along as a format name; this is the address an answer
    // goes to.
    EXPECT_EQ(atServer[0].adminQueue, QStringLiteral("DIRECT=OS:127.0.0.1\\private$\\PMS_T"));
    // Receipts come through the same onArrived as messages. The class tells them apart, and
    // responseQueue names the queue the receipt is about.
    EXPECT_EQ(atStation[0].msgClass, QueueMessage::AckReceive);
    EXPECT_EQ(atStation[0].responseQueue, QStringLiteral("DIRECT=OS:127.0.0.1\\private$\\QOR_T"));

    // The answer goes back to the queue the message named; the receipt
    // came in time, so the deadline raises nothing.
    ASSERT_TRUE(server->send(atServer[0].adminQueue,
                             data(QStringLiteral("AsyncData"), QStringLiteral("<LinkAlive/>"), 0), error));
    ASSERT_TRUE(waitUntil([&] { return atStation.size() >= 1 && atServer.size() >= 2; }));
    // Goes past the first message's 3000 ms. If its deadline were still pending, a report would be
    // a third entry at the station, so the count of two shows that the receipt ended it.
    loop.advance(5000);
    QCoreApplication::processEvents();
    ASSERT_EQ(atStation.size(), 2);
    EXPECT_EQ(atStation[1].body, QStringLiteral("<LinkAlive/>"));
    EXPECT_EQ(atServer[1].msgClass, QueueMessage::AckReceive);
}

TEST_F(MqttQueueTest, ATimedMessageNobodyTakesIsReportedAtItsDeadline)
{
    QString error;
    // The server's queue exists at the broker but its program is not
    // reading it.
    ASSERT_TRUE(server->open(serverQueue, error)) << error.toStdString();
    // Opening and closing leaves a queue that the broker knows and nobody reads, which is
    // different from a queue that was never there.
    server->close();
    ASSERT_TRUE(station->open(stationQueue, error));
    ASSERT_TRUE(station->send(serverQueue, data(QStringLiteral("SyncCheck"), QString(), 3000), error));
    // The broker takes it: nothing is reported before the deadline.
    settle(300);
    // 2999 ms is the last moment before the deadline, and the single millisecond after it makes
    // 3000. The pair fixes the limit exactly, neither early nor late.
    loop.advance(2999);
    QCoreApplication::processEvents();
    EXPECT_TRUE(atStation.isEmpty());
    // The list is checked without running the event loop again, so the report has to come from the
    // sender's own timer and not from the broker.
    loop.advance(1);
    ASSERT_EQ(atStation.size(), 1);
    // The broker had taken the message, so the report speaks of a missing receiver. When the
    // broker cannot be reached at all, the class is NackReachQueueTimeout.
    EXPECT_EQ(atStation[0].msgClass, QueueMessage::NackReceiveTimeout);
    EXPECT_EQ(atStation[0].label, QStringLiteral("SyncCheck"));
    EXPECT_EQ(atStation[0].responseQueue, QStringLiteral("DIRECT=OS:127.0.0.1\\private$\\QOR_T"));
}

TEST_F(MqttQueueTest, AComputerWhoseBrokerIsAwayHoldsNothingUpAndIsReportedAtTheDeadline)
{
    QString error;
    ASSERT_TRUE(server->open(serverQueue, error));
    // Nothing listens on this loopback address: the connection is tried in
    // the background and the send returns at once.
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(server->send(QStringLiteral("DIRECT=OS:127.0.0.2\\private$\\PMS_T"),
                             data(QStringLiteral("SyncData"), QStringLiteral("<LinkAlive/>"), 3000), error))
        << error.toStdString();
    // A send that waited for the connection would show up here as real time; the virtual clock has
    // not moved yet.
    EXPECT_LT(elapsed.elapsed(), 1000);
    settle(300);
    loop.advance(3000);
    ASSERT_EQ(atServer.size(), 1);
    EXPECT_EQ(atServer[0].msgClass, QueueMessage::NackReachQueueTimeout);
    EXPECT_EQ(atServer[0].responseQueue, QStringLiteral("DIRECT=OS:127.0.0.2\\private$\\PMS_T"));
}

TEST_F(MqttQueueTest, AClosedQueueKeepsWhatCameMeanwhile)
{
    QString error;
    ASSERT_TRUE(server->open(serverQueue, error));
    // The queue has to be opened once before it is closed, so that the broker knows it and keeps
    // what is sent to it.
    server->close();
    ASSERT_TRUE(station->open(stationQueue, error));
    ASSERT_TRUE(station->send(serverQueue, data(QStringLiteral("AsyncData"), QStringLiteral("<GuestIn/>"), 0), error));
    // Gives the message time to reach the broker while the queue is still closed; otherwise the
    // test could pass with a plain delivery after the reopening.
    settle(300);
    ASSERT_TRUE(server->open(serverQueue, error));
    ASSERT_TRUE(waitUntil([&] { return !atServer.isEmpty() && !atStation.isEmpty(); }));
    EXPECT_EQ(atServer[0].body, QStringLiteral("<GuestIn/>"));
    EXPECT_EQ(atStation[0].msgClass, QueueMessage::AckReceive);
}

TEST_F(MqttQueueTest, TheBrokerLetsNobodyWriteWhereTheAccessListDoesNotSay)
{
    QString error;
    ASSERT_TRUE(station->open(stationQueue, error));
    // Another workstation's queue is not this one's to write.
    ASSERT_TRUE(station->send(QStringLiteral("127.0.0.1\\private$\\PMS_OTHER"),
                              data(QStringLiteral("SyncData"), QStringLiteral("<X/>"), 3000), error));
    // The send itself returns true, and the refusal arrives later as a message. The virtual clock
    // has not moved, so this is the broker's answer and not the 3000 ms deadline.
    ASSERT_TRUE(waitUntil([&] { return !atStation.isEmpty(); }));
    EXPECT_EQ(atStation[0].msgClass, QueueMessage::NackBadDestination);

    // Nor read the server's queue: what is sent there never reaches it.
    auto intruder = make(QStringLiteral("ws"), QStringLiteral("w-secret"));
    QList<QueueMessage> stolen;
    intruder->onArrived = [&stolen](const QueueMessage &m) { stolen.append(m); };
    // The result is left unchecked because it does not decide the matter: what counts is whether a
    // message arrives.
    intruder->open(QStringLiteral("127.0.0.1\\private$\\QOR_T"), error);
    // The server opens a different queue here, so it is not itself a reader of QOR_T and can still
    // send to it.
    ASSERT_TRUE(server->open(QStringLiteral("127.0.0.1\\private$\\QOR_U"), error));
    ASSERT_TRUE(server->send(QStringLiteral("127.0.0.1\\private$\\QOR_T"),
                             data(QStringLiteral("AsyncData"), QStringLiteral("<Secret/>"), 0), error));
    settle(500);
    EXPECT_TRUE(stolen.isEmpty());

    // Nor connect without the password.
    auto stranger = make(QStringLiteral("ws"), QStringLiteral("guess"));
    // The user exists and the password is wrong; the open must fail at once with an error text
    // that says so, not later through onArrived.
    EXPECT_FALSE(stranger->open(stationQueue, error));
    EXPECT_TRUE(error.contains(QStringLiteral("refused"))) << error.toStdString();
    auto anonymous = make(QString(), QString());
    EXPECT_FALSE(anonymous->open(QStringLiteral("127.0.0.1\\private$\\ANY"), error));
}

} // namespace

TEST_F(MqttQueueTest, ASenderIsToldWhenAQueueItReachedWasDeleted)
{
    QString error;
    ASSERT_TRUE(server->open(serverQueue, error)) << error.toStdString();
    ASSERT_TRUE(station->open(stationQueue, error)) << error.toStdString();
    ASSERT_TRUE(server->send(stationQueue, data(QStringLiteral("AsyncData"), QStringLiteral("<A/>"), 0), error));
    // The receipt proves that the sender has reached this queue, which is the condition for the
    // first report below.
    ASSERT_TRUE(waitUntil([&] { return !atServer.isEmpty(); }));
    EXPECT_EQ(atServer[0].msgClass, QueueMessage::AckReceive);

    station->deleteQueue();
    settle(300);
    // The order matters: the first message after the deletion is told that the queue was deleted,
    // the next one that there is no such destination.
    const QList<qint32> expected{QueueMessage::NackQueueDeleted, QueueMessage::NackBadDestination};
    // Index 0 holds the receipt from before. Round 0 waits for two entries and checks index 1,
    // round 1 waits for three and checks index 2. The messages carry no deadline, so the reports
    // cannot come from one.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        ASSERT_TRUE(server->send(stationQueue, data(QStringLiteral("AsyncData"), QStringLiteral("<B/>"), 0), error));
        ASSERT_TRUE(waitUntil([&] { return atServer.size() >= 2 + i; }));
        EXPECT_EQ(atServer[1 + i].msgClass, expected[i]) << i;
        EXPECT_EQ(atServer[1 + i].responseQueue, QStringLiteral("DIRECT=OS:127.0.0.1\\private$\\PMS_T"));
    }
    // Only the first message reached the queue before it went.
    EXPECT_EQ(atStation.size(), 1);
}
