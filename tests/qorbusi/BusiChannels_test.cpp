// The workstation's own channels to the interface server: the TCP channel
// against a scripted server on loopback (its framing both ways, its timing
// options, the receive cap, its state and its fallback into table IACT)
// and the table channel IACT, which has no way back.
#include "BusiTestDatabase.h"
#include "support/Printers.h"
#include "support/SocketProbe.h"
#include "support/TestWaits.h"
#include "support/VirtualTime.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "core/RegionalSettings.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiInterfaceConfig.h"
#include "qorbusi/BusiStateTexts.h"
#include "qorbusi/CommMsqDbsClass.h"
#include "qorbusi/CommTcpClass.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/ParseBusiClass.h"
#include "qorbusi/SqlDbsServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace qor;
using namespace qor::busi;

namespace {

struct OptionCase
{
    const char *item;
    qint32 timerMs;
    qint32 reportMs;
    qint16 tolerance;
};

TEST(CommTcpOptions, TheFeatureItemSetsTimerReportAndTolerance)
{
    const OptionCase cases[] = {
        {"TCP/1/5/2", 3000, 5000, 2},  // 1 s is below the least period
        {"TCP/10/5", 10000, 20000, 3}, // a report period below the timer's is not taken
        {"TCP/0/0/0", 3000, 20000, 3}, // zeros do not count
        {"TCP/30/90/100", 30000, 90000, 100},
        {"TCP/31/91/101", 3000, 20000, 3},
        {"", 3000, 20000, 3},
        {"TCP/x/y/z", 3000, 20000, 3},
        // Periods in tenths of a second, the tolerance rounded halves to
        // even.
        {"TCP/2.5/3.5/2.5", 2500, 3500, 2},
        {"TCP/0/0/3.5", 3000, 20000, 4},
        // The tolerance is 16 bits once rounded; one beyond keeps the
        // default of 3, as one above 100 does.
        {"TCP/0/0/-32768.5", 3000, 20000, -32768},
        {"TCP/0/0/-32769", 3000, 20000, 3},
        {"TCP/0/0/-1e300", 3000, 20000, 3},
        {"TCP/0/0/99.5", 3000, 20000, 100},
    };
    for (const OptionCase &c : cases) {
        const CommTcpClass::Options o = CommTcpClass::ReadOptions(QString::fromLatin1(c.item));
        EXPECT_EQ(o.timerMs, c.timerMs) << c.item;
        EXPECT_EQ(o.reportMs, c.reportMs) << c.item;
        EXPECT_EQ(o.tolerance, c.tolerance) << c.item;
    }
}

// The feature item's numbers are read by the regional settings, as every
// number of the item is tested.
TEST(CommTcpOptions, TheItemsNumbersFollowTheRegionalDecimalSeparator)
{
    const QString separator = GetNumSeparator();
    SetNumSeparator(QStringLiteral(","));
    const CommTcpClass::Options o = CommTcpClass::ReadOptions(QStringLiteral("TCP/2,5/3,5/2,5"));
    SetNumSeparator(separator);
    EXPECT_EQ(o.timerMs, 2500);
    EXPECT_EQ(o.reportMs, 3500);
    EXPECT_EQ(o.tolerance, 2);
}

TEST(CommTcpSplitter, RecordsEndAtU0004AcrossArrivals)
{
    CommTcpClass::Splitter splitter;
    bool dropped = false;
    EXPECT_EQ(splitter.feed(QByteArray("A\x04"
                                       "B"),
                            dropped),
              QStringList{QStringLiteral("A")});
    EXPECT_EQ(splitter.feed(QByteArray("C\x04"), dropped), QStringList{QStringLiteral("BC")});
    EXPECT_EQ(splitter.feed(QByteArray("\x04\x04"), dropped), (QStringList{QString(), QString()}));
    EXPECT_FALSE(dropped);
    EXPECT_EQ(splitter.pending(), 0);
}

TEST(CommTcpSplitter, ARecordPastTheCapIsDroppedAndTheStreamGoesOn)
{
    CommTcpClass::Splitter splitter;
    bool dropped = false;
    const QByteArray half(CommTcpClass::Splitter::MaxRecordBytes / 2 + 1, 'x');
    EXPECT_TRUE(splitter.feed(half, dropped).isEmpty());
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(splitter.feed(half, dropped).isEmpty());
    EXPECT_TRUE(dropped);
    // Nothing of the long record is kept while its end has not come.
    EXPECT_EQ(splitter.pending(), 0);
    EXPECT_TRUE(splitter.feed(half, dropped).isEmpty());
    EXPECT_FALSE(dropped);
    EXPECT_EQ(splitter.pending(), 0);
    // Its end closes it; the next record is whole.
    EXPECT_EQ(splitter.feed(QByteArray("tail\x04<Next/>\x04"), dropped), QStringList{QStringLiteral("<Next/>")});
    // A record of exactly the cap is still a record.
    const QByteArray full(CommTcpClass::Splitter::MaxRecordBytes, 'y');
    EXPECT_EQ(splitter.feed(full + '\x04', dropped).size(), 1);
    EXPECT_FALSE(dropped);
}

// A parser and database for a channel under test.
class ChannelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE IACT (IACT_ID INTEGER PRIMARY KEY, IACT_ICFG_ID INTEGER, "
                                          "IACT_PRIOR INTEGER, IACT_DATE TIMESTAMP, IACT_DATA TEXT, "
                                          "IACT_SRC_IP VARCHAR(64), IACT_SRC_NAME VARCHAR(80))")));
        server = std::make_unique<SqlDbsServer>(database->connectionName());
        dbs.Init(server.get(), &error);
        ParseBusiClass::Events events;
        events.changeCommState = [this](qint32 s) { states.push_back(s); };
        events.onComm = [this](const QString &r) {
            records << r;
            if (onRecord)
                onRecord(r);
        };
        parse.Init(&error, events);
        parse.SetLinkAllow(0);
        services.dbs = &dbs;
        services.qorNum = [] { return 7; };
        services.activeQorPos = [] { return 1; };
        services.icfgStatus = [] { return 0; };
        services.busiFeature = [this](const QString &) { return feature; };
    }

    QStringList iactRows()
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        q.exec(QStringLiteral("SELECT IACT_ID, IACT_ICFG_ID, IACT_DATA, IACT_DATE FROM IACT ORDER BY IACT_ID"));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u'|' + q.value(1).toString() + u'|' + q.value(2).toString();
        return rows;
    }

    // Lets events run until the condition holds, at most ms (stretched by the
    // wait factor on a slow machine).
    template <typename F> bool until(F condition, int ms)
    {
        const QDeadlineTimer deadline(qortest::WaitBound(ms));
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // Connects channel to the listening loopback server and gives the
    // server's end once the channel reports the connection up; null when
    // any step fails.
    QTcpSocket *connectChannel(QTcpServer &listener, CommTcpClass &channel)
    {
        if (!channel.Init(QStringLiteral("127.0.0.1"), QString::number(listener.serverPort()), &parse, nullptr)
            || !channel.Connect()
            || !until([&] { return listener.hasPendingConnections() || listener.waitForNewConnection(0); }, 5000))
            return nullptr;
        QTcpSocket *peer = listener.nextPendingConnection();
        return peer && until([&] { return channel.State() == 0; }, 5000) ? peer : nullptr;
    }

    std::unique_ptr<qorbusitest::TestDatabase> database;
    std::unique_ptr<SqlDbsServer> server;
    BusiErrorClass error;
    CommWsDbsClass dbs;
    ParseBusiClass parse;
    BusiLinkServices services;
    QString feature;
    std::vector<qint32> states;
    QStringList records;
    // Called for each record handed to the caller, after it is noted.
    std::function<void(const QString &)> onRecord;
};

TEST_F(ChannelTest, TheTableChannelRefusesRequestsThatWaitForAnAnswer)
{
    CommMsqDbsClass channel(services);
    ASSERT_TRUE(channel.Init(QStringLiteral("IACT"), QStringLiteral("IACR"), &parse, nullptr));
    ASSERT_TRUE(channel.Connect());
    EXPECT_EQ(states, (std::vector<qint32>{-1, 0}));

    // No answer ever comes back through the table.
    EXPECT_FALSE(channel.send(QStringLiteral("<CcAuthor/>"), true));
    EXPECT_EQ(error.Number(), qint32(Comm_State));
    EXPECT_TRUE(iactRows().isEmpty());

    // A notice goes in unchanged, quotes and line breaks included.
    const QString record = QStringLiteral("<GuestIn GuestName=\"O'Neil\r\nJr\"/>");
    ASSERT_TRUE(channel.send(record, false));
    ASSERT_TRUE(channel.send(QStringLiteral("<GuestOut/>"), false));
    EXPECT_EQ(iactRows(), (QStringList{QStringLiteral("1|7|") + record, QStringLiteral("2|7|<GuestOut/>")}));
    EXPECT_FALSE(channel.send(QString(), false));
}

TEST_F(ChannelTest, TheTcpChannelFramesRecordsAndFallsBackToTheTable)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    feature = QStringLiteral("TCP/2/2/1");
    CommTcpClass channel(services);
    ASSERT_TRUE(channel.Init(QStringLiteral("127.0.0.1"), QString::number(listener.serverPort()), &parse, nullptr));
    EXPECT_EQ(channel.options().timerMs, 2000);
    // The database answers, the connection is not yet there: Asyn, and a
    // notice goes into the table with the interface's number.
    ASSERT_TRUE(channel.Connect());
    EXPECT_EQ(channel.State(), -1);
    EXPECT_FALSE(channel.send(QStringLiteral("<CcAuthor/>"), true));
    EXPECT_TRUE(error.Description().endsWith(QStringLiteral("Insufficient TcpState:Asyn")));
    ASSERT_TRUE(channel.send(QStringLiteral("<GuestIn/>"), false));
    EXPECT_EQ(iactRows(), QStringList{QStringLiteral("1|7|<GuestIn/>")});

    // The first tick connects.
    ASSERT_TRUE(until([&] { return listener.hasPendingConnections() || listener.waitForNewConnection(0); }, 5000));
    QTcpSocket *peer = listener.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(until([&] { return channel.State() == 0; }, 5000));
    EXPECT_EQ(states.back(), 0);
    // The channel's end sends each record at once (TCP_NODELAY).
    EXPECT_EQ(qortest::LowDelayOfPeer(*peer), true);

    // Out: the record and U+0004.
    ASSERT_TRUE(channel.send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\"/>"), true));
    QByteArray got;
    ASSERT_TRUE(until(
        [&] {
            got += peer->readAll();
            return got.endsWith('\x04');
        },
        5000));
    EXPECT_EQ(got, QByteArray("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\"/>\x04"));

    // In: cut at U+0004 across arrivals, handed to the parser.
    peer->write("<LinkAlive/>\x04<Link");
    peer->flush();
    ASSERT_TRUE(until([&] { return records.size() == 1; }, 5000));
    peer->write("Alive UserID=\"X\"/>\x04");
    peer->flush();
    ASSERT_TRUE(until([&] { return records.size() == 2; }, 5000));
    EXPECT_TRUE(records.at(1).contains(QStringLiteral("UserID=\"X\"")));

    // Closing a connected channel leaves the given state as its last one
    // without a report.
    const std::size_t reports = states.size();
    EXPECT_TRUE(channel.Closed(-1));
    EXPECT_EQ(states.size(), reports);
    ASSERT_TRUE(
        until([&] { return peer->state() != QAbstractSocket::ConnectedState || !peer->waitForReadyRead(0); }, 3000));
}

// The caller's handling of a record waits on the loop (it answers, and the
// answer waits until it is written) while the server's next record comes:
// Qt does not announce it from inside the handling, so it is handed on once
// that has returned, not only when the server sends more.
TEST_F(ChannelTest, ARecordThatComesWhileTheLastOneIsHandledIsHandedOnOnceItReturns)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    feature = QStringLiteral("TCP/2/2/1");
    CommTcpClass channel(services);
    QTcpSocket *peer = connectChannel(listener, channel);
    ASSERT_NE(peer, nullptr);

    int depth = 0;
    int deepest = 0;
    onRecord = [&](const QString &) {
        ++depth;
        deepest = qMax(deepest, depth);
        if (records.size() == 1) {
            peer->write("<LinkAlive UserID=\"2\"/>\x04");
            peer->flush();
            EXPECT_TRUE(channel.send(QStringLiteral("<LinkAlive UserID=\"1\"/>"), false));
            until([] { return false; }, 100);
        }
        --depth;
    };
    peer->write("<LinkAlive UserID=\"1\"/>\x04");
    peer->flush();
    EXPECT_TRUE(until([&] { return records.size() >= 2; }, 5000));
    ASSERT_EQ(records.size(), 2);
    EXPECT_TRUE(records.at(1).contains(QStringLiteral("UserID=\"2\""))) << records.at(1).toStdString();
    EXPECT_EQ(deepest, 1);
    onRecord = {};
    channel.Closed(-1);
}

// What the handling of a record raises (here the deciphering of a card
// field that does not decipher) never leaves the channel's receive event: it
// is reported with its own number under the event's source, the connection
// stays up, and the next record of the same arrival is handed on.
TEST_F(ChannelTest, ARecordWhoseHandlingRaisesIsReportedAndTheNextIsHandedOn)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    feature = QStringLiteral("TCP/2/2/1");
    CommTcpClass channel(services);
    QTcpSocket *peer = connectChannel(listener, channel);
    ASSERT_NE(peer, nullptr);

    const CryptParamRec session = NewAesKey(128);
    onRecord = [&](const QString &record) {
        const QString card = record.section(QStringLiteral("CreditcardNum=\""), 1).section(u'"', 0, 0);
        DecryptText(card, session);
    };
    peer->write("<LinkAlive CreditcardNum=\"MorCryptAB|\"/>\x04<LinkAlive UserID=\"2\"/>\x04");
    peer->flush();
    ASSERT_TRUE(until([&] { return records.size() == 2; }, 5000));
    EXPECT_TRUE(records.at(1).contains(QStringLiteral("UserID=\"2\"")));
    EXPECT_EQ(error.Number(), qint32(0x80040068u));
    EXPECT_EQ(error.Sorce(), QStringLiteral("CommTcp/moTcp_DataArrival"));
    EXPECT_EQ(channel.State(), 0);
    EXPECT_EQ(peer->state(), QAbstractSocket::ConnectedState);
    onRecord = {};
    channel.Closed(-1);
}

// The host's error handler runs inside the channel's own reports too: the
// drop of an over-long record and the tick that finds the connection still
// being made. What the handler raises there is reported under the report's
// source and goes no further; the channel carries on as without it.
class RaisingHostChannelTest : public ChannelTest
{
protected:
    void SetUp() override
    {
        ChannelTest::SetUp();
        error.setOccurredHandler([this](qint32, bool) {
            if (!raiseOn.isEmpty() && error.Sorce() == raiseOn)
                throw std::runtime_error("the host's handler failed");
        });
    }

    // The host's failure became the error, under the report's source.
    void expectHostFailureUnder(const QString &source)
    {
        EXPECT_EQ(error.Number(), qint32(Err_Global));
        EXPECT_EQ(error.Sorce(), source);
        EXPECT_EQ(error.Description(), QStringLiteral("the host's handler failed"));
    }

    QString raiseOn;
};

// The record that completes in the same arrival as the dropped one's end is
// still handed on.
TEST_F(RaisingHostChannelTest, TheDropOfAnOverLongRecordLeavesTheRecordsOfItsArrivalHandedOn)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    feature = QStringLiteral("TCP/2/2/1");
    CommTcpClass channel(services);
    QTcpSocket *peer = connectChannel(listener, channel);
    ASSERT_NE(peer, nullptr);
    raiseOn = QStringLiteral("CommTcp/moTcp_DataArrival");

    // A record of exactly the cap waits for its end; the next bytes take it
    // past the cap, and the same arrival brings its end and a whole record.
    peer->write(QByteArray(CommTcpClass::Splitter::MaxRecordBytes, 'x'));
    ASSERT_TRUE(until([&] { return peer->bytesToWrite() == 0; }, 5000));
    until([] { return false; }, 200);
    ASSERT_TRUE(records.isEmpty());
    peer->write("xx\x04<LinkAlive UserID=\"2\"/>\x04");
    peer->flush();
    EXPECT_NO_THROW(EXPECT_TRUE(until([&] { return !records.isEmpty(); }, 5000)));
    raiseOn.clear();
    EXPECT_EQ(records, QStringList{QStringLiteral("<LinkAlive UserID=\"2\"/>")});
    expectHostFailureUnder(QStringLiteral("CommTcp/moTcp_DataArrival"));
    EXPECT_EQ(channel.State(), 0);
    channel.Closed(-1);
}

// A link description over the wire that brings a key of its own is
// reported, and the key of the interface tables takes its place. A host
// handler that raises on that report, in the receive event, leaves the
// record's handling going on: the wire's key is never kept, and the link
// starts anew on the description.
TEST_F(RaisingHostChannelTest, AWireKeyIsReplacedByTheTablesAlsoWhenTheHostRaisesOnItsReport)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    feature = QStringLiteral("TCP/2/2/1");
    parse.ReadTableRec(QStringLiteral("<LinkDescription FktLogo=\"EFT\" Cryptogram=\"TABLEKEY\"/>"));
    CommTcpClass channel(services);
    QTcpSocket *peer = connectChannel(listener, channel);
    ASSERT_NE(peer, nullptr);
    parse.SetLinkState(LinkAlive);
    raiseOn = QStringLiteral("ParseXmlClass/ReadRec");
    peer->write("<LinkDescription FktLogo=\"EFT\" Cryptogram=\"WIREKEY\"/>\x04");
    peer->flush();
    EXPECT_NO_THROW(EXPECT_TRUE(until([&] { return error.Number() != 0; }, 5000)));
    raiseOn.clear();
    expectHostFailureUnder(QStringLiteral("ParseXmlClass/ReadRec"));
    EXPECT_EQ(parse.moLinkDescription().GetAttrNameVal(QStringLiteral("Cryptogram")).toString(),
              QStringLiteral("TABLEKEY"));
    EXPECT_EQ(parse.LinkState(), qint16(LinkStart));
    EXPECT_EQ(channel.State(), 0);
    channel.Closed(-1);
}

// A listener whose queue of connections not yet accepted is full drops
// every further attempt unanswered: the channel's connection stays being
// made.
TEST_F(RaisingHostChannelTest, TheStillConnectingReportLeavesTheTickGoingOn)
{
    const int full = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(full, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(full, reinterpret_cast<const sockaddr *>(&at), sizeof at), 0);
    ASSERT_EQ(::listen(full, 0), 0);
    socklen_t length = sizeof at;
    ASSERT_EQ(getsockname(full, reinterpret_cast<sockaddr *>(&at), &length), 0);
    const quint16 port = ntohs(at.sin_port);
    QTcpSocket filler;
    filler.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(filler.waitForConnected(qortest::WaitBound(5000)));

    // A tolerance below 0 reports at the first tick that finds the
    // connection still being made; the report period is the tick's.
    feature = QStringLiteral("TCP/2/2/-1");
    CommTcpClass channel(services);
    ASSERT_TRUE(channel.Init(QStringLiteral("127.0.0.1"), QString::number(port), &parse, nullptr));
    ASSERT_TRUE(channel.Connect());
    ASSERT_EQ(states, std::vector<qint32>{-1});
    raiseOn = QStringLiteral("CommTcp/moSyncTimer_Tick");
    EXPECT_NO_THROW(EXPECT_TRUE(until([&] { return error.Number() != 0; }, 10000)));
    raiseOn.clear();
    expectHostFailureUnder(QStringLiteral("CommTcp/moSyncTimer_Tick"));
    // The rest of the tick ran: the state is told again once the report
    // period is over.
    EXPECT_EQ(states, (std::vector<qint32>{-1, -1}));
    channel.Closed(-1);
    ::close(full);
}

// A PMS database that stops answering: while it is down its connection
// test and its statements fail, as a lost database's do.
class LosableDbsServer : public SqlDbsServer
{
public:
    using SqlDbsServer::SqlDbsServer;
    bool connectionTest(bool &connected) override
    {
        connected = false;
        return !down && SqlDbsServer::connectionTest(connected);
    }
    bool open(const QString &statement, const QList<BusiSqlParam> &params,
              std::unique_ptr<BusiResultSet> &result) override
    {
        return !down && SqlDbsServer::open(statement, params, result);
    }
    bool down = false;
};

// The TCP channel wired as a connection wires it (the interface's status
// and the options read again from the database), on the virtual clock, with
// a host whose error handler raises on every report while raising is set.
// The event loop runs the channel's tick and its socket events: nobody of
// the host's own is above them to take what the handler raises.
class TcpRoadTest : public qortest::VirtualTimeTest
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_STATUS INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO ICFG VALUES (7, 0)")));
        server = std::make_unique<LosableDbsServer>(database->connectionName());
        dbs.Init(server.get(), &error);
        config.setQorNum(7);
        error.setOccurredHandler([this](qint32, bool) {
            sources << error.Sorce();
            if (raising)
                throw std::runtime_error("the host's handler failed");
        });
        ParseBusiClass::Events events;
        events.changeCommState = [this](qint32 s) { states.push_back(s); };
        events.onComm = [this](const QString &r) { records << r; };
        parse.Init(&error, events);
        parse.SetLinkAllow(0);
        services.dbs = &dbs;
        services.qorNum = [] { return 7; };
        services.activeQorPos = [] { return 1; };
        services.icfgStatus = [this] { return config.GetIcfgStatus(true); };
        services.busiFeature = [this](const QString &) {
            config.Read();
            return feature;
        };
    }

    // Lets the socket's events run (real time, the clock stands) until the
    // condition holds.
    template <typename F> static bool until(F condition, int ms)
    {
        const QDeadlineTimer deadline(qortest::WaitBound(ms));
        while (!condition() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return condition();
    }

    // The handler's failure on the last report is stored under that
    // report's source.
    void expectHostFailureUnder(const QString &source)
    {
        EXPECT_EQ(error.Number(), qint32(Err_Global));
        EXPECT_EQ(error.Sorce(), source);
        EXPECT_EQ(error.Description(), QStringLiteral("the host's handler failed"));
    }

    std::unique_ptr<qorbusitest::TestDatabase> database;
    std::unique_ptr<LosableDbsServer> server;
    BusiErrorClass error;
    CommWsDbsClass dbs;
    BusiInterfaceConfig config{dbs, error};
    ParseBusiClass parse;
    BusiLinkServices services;
    QString feature = QStringLiteral("TCP/2/4");
    bool raising = false;
    QStringList sources;
    std::vector<qint32> states;
    QStringList records;
};

const QString StateSource = QStringLiteral("CommDbs/State");
const QString QuerySource = QStringLiteral("CommDbs/Query/DbsServer");

// A database lost while the link is not in Sync gives reports at every tick
// (its state, the interface's status, the options read again): what the
// host's handler raises on them is reported in turn under their own source,
// never leaves the tick, and the ticks go on to the state told again after
// the report period and, with the database back, to the connection and
// the records that come over it.
TEST_F(TcpRoadTest, TheTickGoesOnWhenTheDatabaseFailsUnderItAndTheHostsHandlerRaises)
{
    QTcpServer listener;
    ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
    CommTcpClass channel(services);
    ASSERT_TRUE(channel.Init(QStringLiteral("127.0.0.1"), QString::number(listener.serverPort()), &parse, nullptr));
    EXPECT_EQ(channel.options().reportMs, 4000);
    ASSERT_TRUE(channel.Connect());
    ASSERT_EQ(states, std::vector<qint32>{-1});

    server->down = true;
    raising = true;
    // The first tick comes after 200 ms (the interface is the first active).
    EXPECT_NO_THROW(loop.advance(200));
    EXPECT_TRUE(sources.contains(StateSource)) << sources.join(u',').toStdString();
    EXPECT_TRUE(sources.contains(QuerySource)) << sources.join(u',').toStdString();
    expectHostFailureUnder(QuerySource);
    // The tick went on past the report of the state: the change was told.
    EXPECT_EQ(states, (std::vector<qint32>{-1, -2}));

    // Every further tick reports the lost database again and goes on; the
    // second tick after this one is past the report period and tells the
    // state again.
    for (int tick = 0; tick < 2; ++tick) {
        SCOPED_TRACE(tick);
        sources.clear();
        EXPECT_NO_THROW(loop.advance(2000));
        EXPECT_TRUE(sources.contains(StateSource)) << sources.join(u',').toStdString();
    }
    EXPECT_EQ(states, (std::vector<qint32>{-1, -2, -2}));

    // The database is back: the next tick connects and the server's
    // records reach the host.
    server->down = false;
    raising = false;
    EXPECT_NO_THROW(loop.advance(2000));
    ASSERT_TRUE(until([&] { return listener.hasPendingConnections() || listener.waitForNewConnection(0); }, 5000));
    QTcpSocket *peer = listener.nextPendingConnection();
    ASSERT_NE(peer, nullptr);
    ASSERT_TRUE(until([&] { return !states.empty() && states.back() == 0; }, 5000));
    peer->write("<LinkAlive UserID=\"2\"/>\x04");
    peer->flush();
    EXPECT_TRUE(until([&] { return !records.isEmpty(); }, 5000));
    EXPECT_EQ(records, QStringList{QStringLiteral("<LinkAlive UserID=\"2\"/>")});
    channel.Closed(-1);
}

// The socket's events ask the state too, each from the event loop: the
// database's report met by a raising handler is reported in turn under its
// source, and the event goes on to tell the state it found.
TEST_F(TcpRoadTest, TheSocketsEventsGoOnWhenTheDatabaseFailsUnderThemAndTheHostsHandlerRaises)
{
    enum class Road { Connected, Refused, ClosedByTheServer };
    const struct
    {
        const char *name;
        Road road;
        qint32 told;
    } cases[] = {
        {"connected", Road::Connected, 0},
        {"refused", Road::Refused, -2},
        {"closed by the server", Road::ClosedByTheServer, -2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        server->down = false;
        raising = false;
        states.clear();
        QTcpServer listener;
        ASSERT_TRUE(listener.listen(QHostAddress::LocalHost, 0));
        const quint16 port = listener.serverPort();
        if (c.road == Road::Refused)
            listener.close();
        CommTcpClass channel(services);
        ASSERT_TRUE(channel.Init(QStringLiteral("127.0.0.1"), QString::number(port), &parse, nullptr));
        ASSERT_TRUE(channel.Connect());
        QTcpSocket *peer = nullptr;
        if (c.road == Road::ClosedByTheServer) {
            loop.advance(200);
            ASSERT_TRUE(
                until([&] { return listener.hasPendingConnections() || listener.waitForNewConnection(0); }, 5000));
            peer = listener.nextPendingConnection();
            ASSERT_TRUE(until([&] { return !states.empty() && states.back() == 0; }, 5000));
            server->down = true;
            raising = true;
            sources.clear();
            peer->close();
        } else {
            // The tick starts the attempt; its outcome is the socket's event.
            loop.advance(200);
            server->down = true;
            raising = true;
            sources.clear();
        }
        EXPECT_NO_THROW(EXPECT_TRUE(until([&] { return sources.contains(StateSource); }, 5000)));
        EXPECT_NO_THROW(EXPECT_TRUE(until([&] { return !states.empty() && states.back() == c.told; }, 5000)));
        expectHostFailureUnder(StateSource);
        raising = false;
        channel.Closed(-1);
    }
}

TEST_F(ChannelTest, AnAddressThatIsNoPortIsReported)
{
    CommTcpClass channel(services);
    EXPECT_FALSE(channel.Init(QStringLiteral("127.0.0.1"), QStringLiteral("50x"), &parse, nullptr));
    EXPECT_EQ(error.Number(), qint32(Comm_Connect));
}

// The port is read as a 32-bit number: beyond that width Init fails with the
// overflow, never connecting to the port that the lower bits name.
TEST_F(ChannelTest, APortBeyondThirtyTwoBitsFailsInitWithTheOverflow)
{
    const struct
    {
        const char *port;
        const char *description;
    } cases[] = {
        {"2147483647", "Invalid TcpServer address:\"127.0.0.1:2147483647\""},
        {"2147483648", "Overflow"},
        {"4294975296", "Overflow"},
        {"-2147483649", "Overflow"},
        {"1e300", "Overflow"},
        {"0", "Invalid TcpServer address:\"127.0.0.1:0\""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.port);
        CommTcpClass channel(services);
        error.SetError(0, QString(), QString());
        EXPECT_FALSE(channel.Init(QStringLiteral("127.0.0.1"), QString::fromLatin1(c.port), &parse, nullptr));
        EXPECT_EQ(error.Number(), qint32(Comm_Connect));
        EXPECT_EQ(error.Sorce(), QStringLiteral("CommTcp/Init/"));
        EXPECT_EQ(error.Description(), QString::fromLatin1(c.description));
    }
}

} // namespace
