// The workstation's message-queue channel on a real, private Mosquitto
// broker, the server's side played by a plain queue client: the probe and
// its receipt raise the channel to Sync, a server that stops reading lowers
// it to Asyn at the probe's deadline (virtual clock), synchronous records
// are then refused and asynchronous ones wait in the server's queue.
#include "BusiTestKit.h"
#include "support/MosquittoBroker.h"
#include "support/Printers.h"
#include "support/TestWaits.h"
#include "support/VirtualTime.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/CommMsqClass.h"
#include "qorbusi/ParseBusiClass.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <stdexcept>

using namespace qor;
using namespace qor::busi;
using namespace qortest;

namespace {

class CommMsqTest : public VirtualTimeTest
{
protected:
    void SetUp() override
    {
        if (!MosquittoBroker::installed())
            GTEST_SKIP() << "mosquitto is not installed: install mosquitto to run the queue tests";
        QString why;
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
        MqttSettings settings;
        settings.port = broker.port();
        settings.user = QStringLiteral("srv");
        settings.password = QStringLiteral("s-secret");
        server = std::make_unique<MqttQueueClient>(settings);
        server->onArrived = [this](const QueueMessage &m) {
            if (m.msgClass == QueueMessage::Ordinary)
                atServer.append(m);
        };
        QString error;
        ASSERT_TRUE(server->open(serverQueue, error)) << error.toStdString();

        ParseBusiClass::Events events;
        events.changeCommState = [this](qint32 state) { states.append(state); };
        events.onComm = [this](const QString &record) { records.append(record); };
        parse.Init(&error_, std::move(events));
        settings.user = QStringLiteral("ws");
        settings.password = QStringLiteral("w-secret");
        channel = std::make_unique<CommMsqClass>(BusiLinkServices(), settings);
    }

    template <typename Pred> bool waitUntil(Pred pred)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!pred() && elapsed.elapsed() < qortest::WaitBound(5000)) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QThread::msleep(5);
        }
        QCoreApplication::processEvents();
        return pred();
    }
    void settle(int ms)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // The channel connected and raised to Sync by its first probe.
    void connectInSync()
    {
        ASSERT_TRUE(channel->Init(serverQueue, stationQueue, &parse, nullptr));
        ASSERT_TRUE(channel->Connect());
        EXPECT_EQ(channel->State(), CommAsyn);
        loop.advance(CommMsqClass::FirstProbeMs);
        ASSERT_TRUE(waitUntil([&] { return channel->State() == CommSync; }));
        ASSERT_FALSE(atServer.isEmpty());
        EXPECT_EQ(atServer.last().label, QStringLiteral("SyncCheck"));
    }

    const QString serverQueue = QStringLiteral("127.0.0.1\\private$\\QOR_T");
    const QString stationQueue = QStringLiteral("127.0.0.1\\private$\\PMS_T");
    MosquittoBroker broker;
    std::unique_ptr<MqttQueueClient> server;
    QList<QueueMessage> atServer;
    BusiErrorClass error_;
    ParseBusiClass parse;
    std::unique_ptr<CommMsqClass> channel;
    QList<qint32> states;
    QStringList records;
};

TEST_F(CommMsqTest, TheProbesReceiptRaisesTheChannelAndRecordsGoBothWays)
{
    connectInSync();
    EXPECT_EQ(states, (QList<qint32>{CommAsyn, CommSync}));
    ASSERT_TRUE(channel->send(QStringLiteral("<LinkPmsConf/>"), true));
    ASSERT_TRUE(waitUntil([&] { return atServer.size() >= 2; }));
    EXPECT_EQ(atServer.last().label, QStringLiteral("SyncData"));
    EXPECT_EQ(atServer.last().body, QStringLiteral("<LinkPmsConf/>"));

    // The server's records arrive on the own queue and go to the parser.
    QString error;
    QueueMessage answer;
    answer.label = QStringLiteral("AsyncData");
    answer.body = QStringLiteral("<LinkAlive/>");
    ASSERT_TRUE(server->send(atServer.last().adminQueue, answer, error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !records.isEmpty(); }));
    EXPECT_EQ(records.last(), QStringLiteral("<LinkAlive/>"));
    EXPECT_TRUE(channel->Closed(CommOff));
    EXPECT_EQ(channel->State(), CommOff);
}

// What the handling of a record raises (here the deciphering of a card
// field that does not decipher) never leaves the arrival: it is reported
// with its own number under the arrival's source, the channel stays in
// Sync, and the next record is handed on.
TEST_F(CommMsqTest, ARecordWhoseHandlingRaisesIsReportedAndTheNextIsHandedOn)
{
    const CryptParamRec session = NewAesKey(128);
    ParseBusiClass::Events events;
    events.changeCommState = [this](qint32 state) { states.append(state); };
    events.onComm = [this, &session](const QString &record) {
        records.append(record);
        const QString card = record.section(QStringLiteral("CreditcardNum=\""), 1).section(u'"', 0, 0);
        DecryptText(card, session);
    };
    parse.Init(&error_, std::move(events));
    connectInSync();
    QString error;
    const QString replyQueue = atServer.last().adminQueue;
    for (const char *body : {"<LinkAlive CreditcardNum=\"MorCryptAB|\"/>", "<LinkAlive UserID=\"2\"/>"}) {
        QueueMessage message;
        message.label = QStringLiteral("AsyncData");
        message.body = QString::fromLatin1(body);
        ASSERT_TRUE(server->send(replyQueue, message, error)) << error.toStdString();
    }
    ASSERT_TRUE(waitUntil([&] { return records.size() == 2; }));
    EXPECT_EQ(records.last(), QStringLiteral("<LinkAlive UserID=\"2\"/>"));
    EXPECT_EQ(error_.Number(), qint32(0x80040068u));
    EXPECT_EQ(error_.Sorce(), QStringLiteral("CommMsq/Arrived"));
    EXPECT_EQ(channel->State(), CommSync);
    EXPECT_TRUE(channel->Closed(CommOff));
}

TEST_F(CommMsqTest, AServerThatStopsReadingLowersTheChannelAndWhatWaitsIsTakenLater)
{
    connectInSync();
    server->close();
    // The next probe is not taken within its 3 s.
    loop.advance(CommMsqClass::ProbeMs);
    settle(300);
    loop.advance(CommMsqClass::ProbeWaitMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(channel->State(), CommAsyn);

    EXPECT_FALSE(channel->send(QStringLiteral("<GuestIn RoomNum=\"1\"/>"), true));
    EXPECT_EQ(error_.Number(), qint32(0x800400A2u));
    EXPECT_EQ(error_.Sorce(), QStringLiteral("CommMsq/Send"));
    EXPECT_EQ(error_.Description(), QStringLiteral("Insufficient MsqState:") + CommStateToStr(CommAsyn));
    EXPECT_TRUE(channel->send(QStringLiteral("<GuestIn RoomNum=\"2\"/>"), false));
    settle(300);

    // Back: the record that waited is taken, and the next probe raises the
    // channel again.
    atServer.clear();
    QString error;
    ASSERT_TRUE(server->open(serverQueue, error)) << error.toStdString();
    const auto waited = [&] {
        for (const QueueMessage &m : atServer) {
            if (m.label == u"AsyncData")
                return m.body;
        }
        return QString();
    };
    ASSERT_TRUE(waitUntil([&] { return !waited().isEmpty(); }));
    EXPECT_EQ(waited(), QStringLiteral("<GuestIn RoomNum=\"2\"/>"));
    loop.advance(CommMsqClass::ProbeMs);
    ASSERT_TRUE(waitUntil([&] { return channel->State() == CommSync; }));
}

TEST_F(CommMsqTest, AsynIsToldAgainWhileItLasts)
{
    connectInSync();
    server->close();
    loop.advance(CommMsqClass::ProbeMs);
    settle(300);
    loop.advance(CommMsqClass::ProbeWaitMs);
    QCoreApplication::processEvents();
    ASSERT_EQ(states.last(), CommAsyn);
    const qsizetype before = states.size();
    // Every sixth tick repeats it: 24 s after the first, not before.
    for (int tick = 0; tick < 5; ++tick)
        loop.advance(CommMsqClass::ProbeMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(states.size(), before);
    loop.advance(CommMsqClass::ProbeMs);
    QCoreApplication::processEvents();
    ASSERT_EQ(states.size(), before + 1);
    EXPECT_EQ(states.last(), CommAsyn);
}

TEST_F(CommMsqTest, QueueNamesAndCredentialsThatCannotBeUsedFailInit)
{
    EXPECT_FALSE(channel->Init(QStringLiteral("QOR_T"), stationQueue, &parse, nullptr));
    EXPECT_EQ(error_.Number(), qint32(0x800400A1u));
    EXPECT_TRUE(error_.Sorce().startsWith(QStringLiteral("CommMsq/Init/")));
    CommMsqClass refused(BusiLinkServices(), MqttSettings(), QStringLiteral("no protected password"));
    EXPECT_FALSE(refused.Init(serverQueue, stationQueue, &parse, nullptr));
    EXPECT_EQ(error_.Description(), QStringLiteral("no protected password"));
    // A record past the cap is dropped and reported, the channel goes on.
    connectInSync();
    QString error;
    QueueMessage huge;
    huge.label = QStringLiteral("AsyncData");
    huge.body = QString(CommMsqClass::MaxRecordChars + 1, u'x');
    ASSERT_TRUE(server->send(atServer.last().adminQueue, huge, error));
    ASSERT_TRUE(waitUntil([&] { return error_.Sorce() == u"CommMsq/Arrived"; }));
    EXPECT_TRUE(records.isEmpty());
    EXPECT_EQ(channel->State(), CommSync);
}

// The host's error handler runs inside the channel's own reports. Those made
// from the event loop (an arrival that is dropped, the own broker that goes
// away, the probe that cannot be sent): what the handler raises there is
// reported under the same source and goes no further, and the channel
// carries on as without it. Those made inside a call of the channel (Init,
// Connect, send): what it raises leaves that call, the error of its caller.
class CommMsqRaisingHostTest : public CommMsqTest
{
protected:
    void SetUp() override
    {
        CommMsqTest::SetUp();
        if (IsSkipped())
            return;
        error_.setOccurredHandler([this](qint32, bool) {
            if (raising && error_.Sorce() == raiseOn)
                throw std::runtime_error("the host's handler failed");
        });
    }

    // The host's failure became the error, under the report's source.
    void expectHostFailureUnder(const QString &source)
    {
        EXPECT_EQ(error_.Number(), qint32(Err_Global));
        EXPECT_EQ(error_.Sorce(), source);
        EXPECT_EQ(error_.Description(), QStringLiteral("the host's handler failed"));
    }

    bool raising = false;
    QString raiseOn;
};

TEST_F(CommMsqRaisingHostTest, ADroppedRecordsReportLeavesTheNextRecordHandedOn)
{
    connectInSync();
    raiseOn = QStringLiteral("CommMsq/Arrived");
    raising = true;
    QString error;
    const QString replyQueue = atServer.last().adminQueue;
    QueueMessage huge;
    huge.label = QStringLiteral("AsyncData");
    huge.body = QString(CommMsqClass::MaxRecordChars + 1, u'x');
    ASSERT_TRUE(server->send(replyQueue, huge, error)) << error.toStdString();
    QueueMessage next;
    next.label = QStringLiteral("AsyncData");
    next.body = QStringLiteral("<LinkAlive UserID=\"2\"/>");
    ASSERT_TRUE(server->send(replyQueue, next, error)) << error.toStdString();
    EXPECT_NO_THROW(EXPECT_TRUE(waitUntil([&] { return !records.isEmpty(); })));
    EXPECT_EQ(records, QStringList{QStringLiteral("<LinkAlive UserID=\"2\"/>")});
    raising = false;
    expectHostFailureUnder(QStringLiteral("CommMsq/Arrived"));
    EXPECT_EQ(channel->State(), CommSync);
}

TEST_F(CommMsqRaisingHostTest, TheLostBrokersReportStillLowersTheChannel)
{
    connectInSync();
    raiseOn = QStringLiteral("CommMsq/Arrived");
    raising = true;
    broker.stop();
    EXPECT_NO_THROW(EXPECT_TRUE(waitUntil([&] { return states.last() == CommAsyn; })));
    raising = false;
    EXPECT_EQ(states, (QList<qint32>{CommAsyn, CommSync, CommAsyn}));
    expectHostFailureUnder(QStringLiteral("CommMsq/Arrived"));
}

TEST_F(CommMsqRaisingHostTest, TheProbeThatCannotBeSentStillLowersTheChannel)
{
    connectInSync();
    // Without its own queue the channel can send nothing.
    channel->client()->close();
    raiseOn = QStringLiteral("CommMsq/Send");
    raising = true;
    EXPECT_NO_THROW(loop.advance(CommMsqClass::ProbeMs));
    raising = false;
    expectHostFailureUnder(QStringLiteral("CommMsq/Send"));
    EXPECT_EQ(states, (QList<qint32>{CommAsyn, CommSync, CommOff}));
    EXPECT_EQ(channel->State(), CommOff);
}

// The reports made inside the roads' own handling, by the parts that the
// roads hand on to: the connection's handling of a state the channel tells
// (it reads the interface tables, and a failed read is reported) and the
// link parser's handling of a record. What the handler raises on such a
// report stays with it, under the report's source, and the handling goes
// on to its end, as it would without the raise.
class CommMsqRoadTest : public CommMsqRaisingHostTest
{
protected:
    void SetUp() override
    {
        CommMsqRaisingHostTest::SetUp();
        if (IsSkipped())
            return;
        ParseBusiClass::Events events;
        events.changeCommState = [this](qint32 state) {
            error_.SetError(DataBase_NotFound, TableRead, QStringLiteral("no such table: ISCH"));
            states.append(state);
        };
        events.onComm = [this](const QString &record) { records.append(record); };
        parse.Init(&error_, std::move(events));
        raiseOn = TableRead;
    }

    // The server's record on the channel's own queue.
    void fromServer(const QString &label, const QString &body)
    {
        QueueMessage message;
        message.label = label;
        message.body = body;
        QString error;
        ASSERT_TRUE(server->send(replyQueue, message, error)) << error.toStdString();
    }
    // The server stops reading: the next probe is not taken in its time.
    void serverStopsReading()
    {
        server->close();
        loop.advance(CommMsqClass::ProbeMs);
        settle(300);
        loop.advance(CommMsqClass::ProbeWaitMs);
        QCoreApplication::processEvents();
    }

    const QString TableRead = QStringLiteral("CommDbs/Query/ISCH");
    QString replyQueue;
};

// The receipt of the probe tells Sync from an arrival; a schema record
// whose name says neither direction is reported and still taken into both
// caches.
TEST_F(CommMsqRoadTest, AnArrivalsHandlingGoesOnAfterTheReportsMadeInIt)
{
    ASSERT_TRUE(channel->Init(serverQueue, stationQueue, &parse, nullptr));
    ASSERT_TRUE(channel->Connect());
    ASSERT_EQ(states, QList<qint32>{CommAsyn});
    raising = true;
    loop.advance(CommMsqClass::FirstProbeMs);
    EXPECT_NO_THROW(EXPECT_TRUE(waitUntil([&] { return channel->State() == CommSync; })));
    EXPECT_EQ(states, (QList<qint32>{CommAsyn, CommSync}));
    expectHostFailureUnder(TableRead);

    ASSERT_FALSE(atServer.isEmpty());
    replyQueue = atServer.last().adminQueue;
    parse.SetLinkAllow(0);
    parse.SetLinkState(LinkStart);
    raiseOn = QStringLiteral("ParseXmlClass/ReadRec");
    error_.SetError(0, QString(), QString());
    fromServer(QStringLiteral("AsyncData"),
               qorbusitest::SchemaNamed(QStringLiteral("RoomEquipmentSchema"), QStringLiteral("RoomEquipment")));
    EXPECT_NO_THROW(EXPECT_TRUE(waitUntil([&] { return error_.Number() == qint32(Err_Global); })));
    raising = false;
    expectHostFailureUnder(QStringLiteral("ParseXmlClass/ReadRec"));
    EXPECT_EQ(parse.moXmlIn().GetSchemaNum(QStringLiteral("RoomEquipmentSchema")), 0);
    EXPECT_EQ(parse.moXmlOut().GetSchemaNum(QStringLiteral("RoomEquipmentSchema")), 0);
    EXPECT_TRUE(channel->Closed(CommOff));
}

// The probe's tick tells a lasting Asyn again; the own broker that goes
// away tells Asyn from the client's report.
TEST_F(CommMsqRoadTest, TheHandlingOfTheStateThatATickOrTheLostBrokerTellsGoesOnAfterItsReport)
{
    connectInSync();
    serverStopsReading();
    ASSERT_EQ(states, (QList<qint32>{CommAsyn, CommSync, CommAsyn}));
    raising = true;
    for (int tick = 0; tick < 6; ++tick)
        EXPECT_NO_THROW(loop.advance(CommMsqClass::ProbeMs));
    QCoreApplication::processEvents();
    EXPECT_EQ(states, (QList<qint32>{CommAsyn, CommSync, CommAsyn, CommAsyn}));
    expectHostFailureUnder(TableRead);

    // Back in step, then the own broker goes.
    raising = false;
    QString error;
    ASSERT_TRUE(server->open(serverQueue, error)) << error.toStdString();
    loop.advance(CommMsqClass::ProbeMs);
    ASSERT_TRUE(waitUntil([&] { return channel->State() == CommSync; }));
    ASSERT_EQ(states.last(), CommSync);
    error_.SetError(0, QString(), QString());
    raising = true;
    broker.stop();
    EXPECT_NO_THROW(EXPECT_TRUE(waitUntil([&] { return error_.Number() == qint32(Err_Global); })));
    raising = false;
    EXPECT_EQ(states.last(), CommAsyn);
    expectHostFailureUnder(TableRead);
}

// Each refusal that Init, Connect or send makes: the handler's failure
// leaves the call, and the refusal stays the stored error, with its own
// number and source.
TEST_F(CommMsqRaisingHostTest, WhatTheHandlerRaisesOnARefusalInsideACallLeavesThatCall)
{
    CommMsqClass refused(BusiLinkServices(), MqttSettings(), QStringLiteral("no protected password"));
    MqttSettings wrongPassword;
    wrongPassword.port = broker.port();
    wrongPassword.user = QStringLiteral("ws");
    wrongPassword.password = QStringLiteral("not-the-secret");
    CommMsqClass locked(BusiLinkServices(), wrongPassword);
    // No broker listens on this computer: what is sent to it waits, up to
    // the client's limit, for a connection that never comes.
    const QString farQueue = QStringLiteral("127.0.0.2\\private$\\QOR_T");
    const struct
    {
        const char *what;
        const char *source;
        qint32 number;
        std::function<void()> call;
    } cases[] = {
        {"Init with credentials that cannot be used", "CommMsq/Init/Credentials", Comm_Connect,
         [&] { refused.Init(serverQueue, stationQueue, &parse, nullptr); }},
        {"Init with a server queue that names no computer", "CommMsq/Init/QueueAddress", Comm_Connect,
         [&] { channel->Init(QStringLiteral("QOR_T"), stationQueue, &parse, nullptr); }},
        {"Init with an own queue that is no queue", "CommMsq/CreateQueue", Comm_Connect,
         [&] { channel->Init(serverQueue, QStringLiteral("PMS_T"), &parse, nullptr); }},
        {"Connect when the broker refuses the own queue", "CommMsq/CreateQueue", Comm_Connect,
         [&] {
             ASSERT_TRUE(locked.Init(serverQueue, stationQueue, &parse, nullptr));
             locked.Connect();
         }},
        {"send of a synchronous record in Asyn", "CommMsq/Send", Comm_State,
         [&] {
             ASSERT_TRUE(channel->Init(serverQueue, stationQueue, &parse, nullptr));
             ASSERT_TRUE(channel->Connect());
             ASSERT_EQ(channel->State(), CommAsyn);
             channel->send(QStringLiteral("<LinkPmsConf/>"), true);
         }},
        {"send that the server's queue cannot take", "CommMsq/Send", Comm_Connect,
         [&] {
             ASSERT_TRUE(channel->Init(farQueue, stationQueue, &parse, nullptr));
             ASSERT_TRUE(channel->Connect());
             for (int sent = 0; sent < 5000 && channel->send(QStringLiteral("<GuestIn RoomNum=\"1\"/>"), false);)
                 ++sent;
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        error_.SetError(0, QString(), QString());
        raiseOn = QString::fromLatin1(c.source);
        raising = true;
        EXPECT_THROW(c.call(), std::runtime_error);
        raising = false;
        EXPECT_EQ(error_.Number(), c.number);
        EXPECT_EQ(error_.Sorce(), raiseOn);
        EXPECT_NE(error_.Description(), QStringLiteral("the host's handler failed"));
    }
    EXPECT_TRUE(channel->Closed(CommOff));
}

TEST_F(CommMsqTest, TheServersQueueOnAnotherComputersBroker)
{
    // 127.0.0.2 stands for the server's computer, with a broker of its own
    // on the same port; each side writes into the other's broker.
    MosquittoBroker other;
    QString why;
    if (!other.start({{QStringLiteral("srv"),
                       QStringLiteral("s-secret"),
                       {QStringLiteral("topic read qor5/q/QOR_T"), QStringLiteral("topic read qor5/r/QOR_T"),
                        QStringLiteral("topic write qor5/#")}},
                      {QStringLiteral("ws"),
                       QStringLiteral("w-secret"),
                       {QStringLiteral("topic write qor5/q/QOR_T"), QStringLiteral("topic write qor5/r/QOR_T")}}},
                     why, QStringLiteral("127.0.0.2"), broker.port()))
        GTEST_SKIP() << "no second loopback broker: " << why.toStdString();
    server->close();
    MqttSettings settings;
    settings.port = broker.port();
    settings.user = QStringLiteral("srv");
    settings.password = QStringLiteral("s-secret");
    MqttQueueClient remote(settings);
    QList<QueueMessage> atRemote;
    remote.onArrived = [&](const QueueMessage &m) {
        if (m.msgClass == QueueMessage::Ordinary)
            atRemote.append(m);
    };
    const QString remoteQueue = QStringLiteral("127.0.0.2\\private$\\QOR_T");
    QString error;
    ASSERT_TRUE(remote.open(remoteQueue, error)) << error.toStdString();

    ASSERT_TRUE(channel->Init(remoteQueue, stationQueue, &parse, nullptr));
    ASSERT_TRUE(channel->Connect());
    loop.advance(CommMsqClass::FirstProbeMs);
    ASSERT_TRUE(waitUntil([&] { return channel->State() == CommSync; }));
    ASSERT_TRUE(channel->send(QStringLiteral("<LinkPmsConf/>"), true));
    ASSERT_TRUE(waitUntil([&] { return atRemote.size() >= 2; }));
    EXPECT_EQ(atRemote.last().body, QStringLiteral("<LinkPmsConf/>"));
    QueueMessage answer;
    answer.label = QStringLiteral("SyncData");
    answer.body = QStringLiteral("<LinkAlive/>");
    ASSERT_TRUE(remote.send(atRemote.last().adminQueue, answer, error)) << error.toStdString();
    ASSERT_TRUE(waitUntil([&] { return !records.isEmpty(); }));

    // The server's computer goes away: its probe is not taken in time.
    other.stop();
    loop.advance(CommMsqClass::ProbeMs);
    settle(300);
    loop.advance(CommMsqClass::ProbeWaitMs);
    QCoreApplication::processEvents();
    EXPECT_EQ(channel->State(), CommAsyn);
    EXPECT_FALSE(channel->send(QStringLiteral("<LinkPmsConf/>"), true));
}

} // namespace
