// The public members a workstation program calls on a real SQLite database
// of interface tables: Init's forms, Connect by text, the replies with and
// without their typed record, and a LinkAlive of another database user.
#include "BusiTestDatabase.h"
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "core/CryptMethods.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/UserPrompt.h"
#include "core/VirtualEventLoop.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/SqlDbsServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

// A TCP link as the transport keeps it: closing counts the given state
// without telling anybody, and the socket is gone afterwards, so that the
// transport itself reads Asyn (it tries again).
class TcpLikeChannel : public qorbusitest::FakeChannel
{
public:
    // The callback runs before the state changes, so it sees the surroundings as they are at the
    // moment of closing. Only afterwards does state drop to -1, which is what a later reading of
    // this channel finds.
    bool Closed(qint32 piCommState) override
    {
        ++closedCalls;
        closedWith = piCommState;
        if (onClosed)
            onClosed();
        m_lastState = piCommState;
        state = -1;
        return true;
    }
    // 99 is none of the states the tests expect (-2, -1, 0), so a match on closedWith also proves
    // that Closed was called.
    qint32 closedWith = 99;
    std::function<void()> onClosed;
};

// Where each wanted line ends up in lines, in their order; -1 from the first
// one missing or out of order on.
std::vector<qsizetype> positionsInOrder(const QStringList &lines, const QStringList &wanted)
{
    // Matching is by line ending, since each message has a varying part before the ") ". The
    // result can be shorter than wanted: for wanted A, B, C and lines A, C it is {0, -1}, because
    // the search stops at B and never looks for C. A caller therefore checks the entries for -1
    // and the size as well.
    std::vector<qsizetype> found;
    qsizetype from = 0;
    for (const QString &line : wanted) {
        qsizetype at = from;
        while (at < lines.size() && !lines[at].endsWith(line))
            ++at;
        if (at == lines.size())
            at = -1;
        found.push_back(at);
        if (at < 0)
            break;
        // Starting after the hit keeps one line from serving two wanted entries and makes the
        // order count; unrelated lines in between are skipped.
        from = at + 1;
    }
    return found;
}

// Each test gets a new database with interface 12 fully set up, and one connection wired to it
// with recording handlers. Tests that need a second connection build it themselves on the same
// database, so whatever exec changes is seen by all of them.
class BusiPublicMembersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        // The user name is what a LinkAlive message is compared with. QSqlDatabase::database
        // returns a handle that shares the named connection, so setting the name on this temporary
        // reaches the connection itself.
        QSqlDatabase::database(database->connectionName()).setUserName(QStringLiteral("QorUser"));
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                            "ICFG_ACTIVE INTEGER, ICFG_STATUS INTEGER, ICFG_CMD_CC INTEGER)"));
        // Interface 12 is the one the tests connect to; interface 4 has no rows in the other
        // tables and only shows up in the list that Init returns.
        exec(QStringLiteral("INSERT INTO ICFG VALUES (12, 'Front desk', 1, 0, 0)"));
        exec(QStringLiteral("INSERT INTO ICFG VALUES (4, 'Spare', 1, 0, 0)"));
        exec(QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))"));
        // The feature text sets how many messages are kept and, through NoIprn, leaves out the
        // printer step. Tests that look for deeper messages or need the printer step overwrite
        // this row before they connect.
        exec(QStringLiteral("INSERT INTO IDRV VALUES (12, 'Busi_Mess1_NoIprn')"));
        exec(QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER PRIMARY KEY, IMSQ_ICFG_ID INTEGER, IMSQ_PC_QOR "
                            "VARCHAR(40), IMSQ_MQ_NAME VARCHAR(40), IMSQ_PORT INTEGER, IMSQ_AUTH_SHA VARCHAR(200))"));
        // With this row Connect asks the transport maker for kind 1. The server name comes back in
        // the error text that the LinkAlive test compares.
        exec(QStringLiteral("INSERT INTO IMSQ VALUES (1, 12, 'IFCPC', 'ifc.example', 5020, NULL)"));
        exec(QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                            "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"));
        exec(QStringLiteral("INSERT INTO ISCH VALUES (1, 12, 'LinkDescription', "
                            "'<LinkDescription FktLogo=\"XML_SERV\" InterfaceFamily=\"DL\"/>')"));
        // The schema is bound as a value, so the quotes in its XML need no escaping in the
        // statement. Of the two rows in ISCH, the tests expect ReplyGetCount to count one.
        exec(QStringLiteral("INSERT INTO ISCH VALUES (2, 12, 'KeyAnswerSchema_I', ?)"),
             {qorbusitest::SchemaNamed(QStringLiteral("KeyAnswerSchema_I"), QStringLiteral("KeyAnswer"))});

        connection.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        BusiConnection::Events events;
        events.changeCommState = [this](qint32 state) { commStates.push_back(state); };
        // The record is fetched inside the event, while the reply is the current one. A reply
        // without a record is noted as "-", so a test can tell "KeyAnswer:-" from
        // "KeyAnswer:Qor_In_Action_KeyAnswer".
        events.getReply = [this](const QString &name, const QString &) {
            const ActionRecord *record = connection.ReplyAction();
            replies << name + u':' + (record ? record->typeName() : QStringLiteral("-"));
        };
        connection.setEvents(events);
        // The maker hands ownership of the channel to the parser and keeps a bare pointer for the
        // test to steer it. The pointer is set only once Connect has got as far as opening the
        // link, and it is good only as long as the parser keeps that channel. Starting at -1
        // leaves the link down until bringUp.
        connection.parser().setTransportMaker([this](qint32 kind) -> std::unique_ptr<CommWsMainClass> {
            madeKind = kind;
            auto channel = std::make_unique<TcpLikeChannel>();
            channel->state = -1;
            this->channel = channel.get();
            return channel;
        });
    }
    // Runs one statement, with values bound to its question marks in list order. A failed ASSERT
    // in here leaves only this helper: the failure is recorded, but the calling test goes on with
    // its next line.
    void exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.prepare(statement)) << statement.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << statement.toStdString();
    }
    // Needs an earlier Connect, as channel is null before that. Setting the state alone tells
    // nobody; it is the GetCommState call that notices the change and raises changeCommState, so
    // commStates goes from {-1} to {-1, 0}.
    void bringUp()
    {
        channel->state = 0;
        connection.GetCommState();
    }

    // Declared before connection so that it is destroyed after it: members go in reverse order,
    // and the connection's server still refers to this database by name.
    std::unique_ptr<qorbusitest::TestDatabase> database;
    BusiConnection connection;
    TcpLikeChannel *channel = nullptr;
    // -9 stands for "the maker was never called"; tests use it to show that Connect gave up before
    // opening a link.
    qint32 madeKind = -9;
    std::vector<qint32> commStates;
    QStringList replies;
};

TEST_F(BusiPublicMembersTest, InitReadsTheActiveInterfacesAndTheFormOfItsArgument)
{
    // The first four fields are the argument of Init, the last two what is expected of it.
    // upperBound is the index of the last member that counts, not their number.
    struct Case
    {
        bool fastMode;
        qint32 upperBound;
        Variant options;
        Variant replyXmlOnly;
        bool fallback;
        bool xmlOnly;
    };
    // XML only needs both a true fourth member and an upper bound of 3. In the third case the
    // member is true but the bound is 2, so it is not looked at; in the fourth the bound is 3 but
    // the text "0" counts as false. -1 counts as true like a boolean. Without fast mode the
    // connection is in fallback mode, and the true fourth member lies beyond the bound of 0.
    const Case cases[] = {
        {true, 3, Variant(QStringLiteral("NoBal")), Variant(true), false, true},
        {true, 3, Variant(QStringLiteral("NoBal")), Variant(-1), false, true},
        {true, 2, Variant(QStringLiteral("WebMode")), Variant(true), false, false},
        {true, 3, Variant(), Variant(QStringLiteral("0")), false, false},
        {false, 0, Variant(), Variant(true), true, false},
    };
    for (const Case &c : cases) {
        BusiConnection fresh;
        fresh.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        // The list starts with a foreign entry to show that Init replaces its content and does not
        // append to it.
        QList<qint32> active{99};
        ASSERT_TRUE(fresh.Init({c.fastMode, c.upperBound, c.options, c.replyXmlOnly}, active));
        EXPECT_EQ(active, (QList<qint32>{4, 12}));
        EXPECT_EQ(fresh.FallbackMode(), c.fallback);
        EXPECT_EQ(fresh.ReplyXmlOnly(), c.xmlOnly) << c.upperBound;
        EXPECT_TRUE(fresh.tray().MessageLines().last().endsWith(QStringLiteral(") Init Done")));
    }
    // A boolean as the option switches balloons and the printer set-up off.
    BusiConnection boolean;
    boolean.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    QList<qint32> active;
    ASSERT_TRUE(boolean.Init({true, 2, Variant(true), Variant()}, active));
    EXPECT_TRUE(boolean.tray().NoBalloon());
    EXPECT_TRUE(boolean.tray().NoIprn());
    // Without the ICFG table the list stays empty and Init fails.
    exec(QStringLiteral("DROP TABLE ICFG"));
    // The list still holds 4 and 12 from the call before, so finding it empty afterwards shows
    // that Init clears it even when it fails.
    BusiConnection broken;
    broken.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    EXPECT_FALSE(broken.Init({true, 1, Variant(), Variant()}, active));
    EXPECT_TRUE(active.isEmpty());
}

// Text made of digits alone is treated as the number: "12" gives kind 1 and no forced queue. "Q12"
// has something before the digits, so kind 2 is chosen although the IMSQ row is the same, and the
// trailing digits still give interface 12.
TEST_F(BusiPublicMembersTest, ATextEndingInDigitsForcesTheDatabaseQueueAndANumberDoesNot)
{
    ASSERT_TRUE(connection.Connect(QStringLiteral("12"))) << connection.QorError().Description().toStdString();
    EXPECT_EQ(madeKind, 1);
    EXPECT_FALSE(connection.ForcedDbsQueue());
    connection.Closed();

    // The transport maker belongs to one connection's parser, so a second connection needs its
    // own, with its own variable to note the kind.
    BusiConnection forced;
    forced.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    qint32 kind = -9;
    forced.parser().setTransportMaker([&kind](qint32 k) -> std::unique_ptr<CommWsMainClass> {
        kind = k;
        return std::make_unique<qorbusitest::FakeChannel>();
    });
    ASSERT_TRUE(forced.Connect(QStringLiteral("Q12"))) << forced.QorError().Description().toStdString();
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(forced.MsqType(), 2);
    EXPECT_EQ(forced.QorNum(), 12);
    QString longDesc;
    // Reading the description back shows that the number taken from "Q12" led to the right ICFG
    // row.
    ASSERT_TRUE(forced.GetIcfgLongdesc(longDesc));
    EXPECT_EQ(longDesc, QStringLiteral("Front desk"));
}

TEST_F(BusiPublicMembersTest, ConnectOpensTheLinkBeforeItLoadsTheSchemasAndTellsEveryStep)
{
    // The order is the point of this list: "Connected.Parse" stands before "Connect.GetIsch", so
    // the link is open before the schemas are read. Further messages may come between these lines
    // without failing the test.
    const QStringList steps = {
        QStringLiteral(") Connect Started"),
        QStringLiteral(") Connect.SetTrayIcon Started"),
        QStringLiteral(") Connect.SetTrayIcon Done"),
        QStringLiteral(") Connect.AddQuery ICFG Started"),
        QStringLiteral(") Connect.AddQuery ICFG Done"),
        QStringLiteral(") Connect.GetImsq Started"),
        QStringLiteral(") Connect.GetImsq Done"),
        QStringLiteral(") Connect.GetIDRV Done"),
        QStringLiteral(") Init.SetIPRN Started"),
        QStringLiteral(") Start Connect.Parse: \"Front desk\""),
        QStringLiteral(") Connected.Parse to: \"Front desk\"=True"),
        QStringLiteral(") Connect.GetICFG Started"),
        QStringLiteral(") Connect.GetICFG Done"),
        QStringLiteral(") Connect.GetIsch Started"),
        QStringLiteral(") Connect.GetIsch Done"),
        QStringLiteral(") Connect.SetCaption Done"),
        QStringLiteral(") Connect Done"),
    };
    // Every step's line is kept at the deepest message level.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'Busi_Mess3_NoIprn'"));
    ASSERT_TRUE(connection.Connect(12)) << connection.QorError().Description().toStdString();
    QStringList lines = connection.tray().MessageLines();
    const std::vector<qsizetype> found = positionsInOrder(lines, steps);
    // A missing line shows up as -1 in the last entry found, and its text is printed with the
    // whole log. The size check after the loop makes sure that no wanted line was left unsearched.
    for (std::size_t i = 0; i < found.size(); ++i)
        EXPECT_GE(found[i], 0) << steps[qsizetype(i)].toStdString() << "\n" << lines.join(u'\n').toStdString();
    EXPECT_EQ(found.size(), std::size_t(steps.size()));
    EXPECT_EQ(connection.ReplyGetCount(), 1);

    // Closed names the interface, and the database is closed before the
    // parser ends the link: the channel no longer finds the rows open.
    qint32 rowsWhenLinkClosed = -1;
    // The count is taken in the middle of Closed, from within the channel. Starting at -1 tells
    // apart "the channel was never closed" and "closed with no rows open", which gives 0.
    channel->onClosed = [&] { rowsWhenLinkClosed = connection.CommDbs().RecCount(1); };
    EXPECT_TRUE(connection.Closed());
    EXPECT_EQ(rowsWhenLinkClosed, 0);
    lines = connection.tray().MessageLines();
    EXPECT_EQ(lines.filter(QStringLiteral(") Closed with: \"Front desk\"")).size(), 1) << lines.join(u'\n').toStdString();

    // Without the server's schemas the link is still opened; Connect then
    // answers False, and the steps after it still run.
    exec(QStringLiteral("DELETE FROM ISCH"));
    // A new connection starts without any schemas in memory, so the emptied ISCH table is all it
    // has to go by.
    BusiConnection bare;
    bare.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    qint32 kind = -9;
    bare.parser().setTransportMaker([&kind](qint32 k) -> std::unique_ptr<CommWsMainClass> {
        kind = k;
        auto made = std::make_unique<TcpLikeChannel>();
        made->state = -1;
        return made;
    });
    // The result is False, yet kind 1 and the "=True" line show that the link was opened, and
    // "Connect Done" as the last line shows that the later steps were not cut short.
    EXPECT_FALSE(bare.Connect(12));
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(bare.QorError().Number(), qint32(DataBase_NotFound));
    lines = bare.tray().MessageLines();
    EXPECT_EQ(lines.filter(QStringLiteral(") Connected.Parse to: \"Front desk\"=True")).size(), 1);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(") Connect Done"))) << lines.join(u'\n').toStdString();
}

// The wait runs on a virtual clock, so three seconds pass without delaying the test. In both cases
// Connect succeeds: a link that is not yet in Sync after the wait is no error.
TEST_F(BusiPublicMembersTest, AWebHostWaitsUpToThreeSecondsForSyncAndThenLoadsNoSchemaTwice)
{
    struct Case
    {
        bool comesUp;
        qint64 waitedMs;
        qint32 state;
    };
    // In the first case the channel stays at -1 and the whole 3000 ms are used up. In the second
    // it reaches 0 in the first round of events, and the wait ends after about 10 ms.
    const Case cases[] = {{false, 3000, -1}, {true, 10, 0}};
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'Busi_Mess3_NoIprn'"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.comesUp);
        VirtualEventLoop loop;
        // Installed before the station is made and declared after loop, so that the station is
        // gone first, then the installation, and last the loop itself.
        ScopedEventLoop installed(&loop);
        BusiConnection station;
        station.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        TcpLikeChannel *tcp = nullptr;
        station.parser().setTransportMaker([&](qint32) -> std::unique_ptr<CommWsMainClass> {
            auto made = std::make_unique<TcpLikeChannel>();
            made->state = -1;
            // The bare pointer is set before the posted function can run, since that waits for the
            // loop to handle events. The function reads tcp through the reference only then.
            tcp = made.get();
            // The channel answers in the first round of events.
            if (c.comesUp)
                loop.post([&tcp] { tcp->state = 0; });
            return made;
        });
        QList<qint32> active;
        ASSERT_TRUE(station.Init({true, 2, Variant(QStringLiteral("WebMode")), Variant()}, active));
        const qint64 before = loop.monotonicMs();
        ASSERT_TRUE(station.Connect(12)) << station.QorError().Description().toStdString();
        EXPECT_GE(loop.monotonicMs() - before, c.waitedMs);
        // The 20 ms of slack allow a few rounds of the loop: the waits may take 3000 to 3019 ms
        // and 10 to 29 ms.
        EXPECT_LT(loop.monotonicMs() - before, c.waitedMs + 20);
        const QStringList lines = station.tray().MessageLines();
        EXPECT_EQ(lines.filter(QStringLiteral(") WebMode - Wait for CommSync: CommState=%1").arg(c.state)).size(), 1)
            << lines.join(u'\n').toStdString();
        // Reaching Sync has loaded the schemas; Connect does not again.
        EXPECT_EQ(lines.filter(QStringLiteral(") Connect.GetIsch Started")).size(), c.comesUp ? 0 : 1);
        // One reply in both cases shows that the schema is there whichever way it was loaded, by
        // reaching Sync or by Connect itself.
        EXPECT_EQ(station.ReplyGetCount(), 1);
    }
}

TEST_F(BusiPublicMembersTest, AnUnreadablePrinterTableEndsConnectBeforeTheLinkIsOpened)
{
    // No IPRN table at all, and the printer step is on.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'Busi_Mess2'"));
    // The missing IPRN table fails the printer step, and Connect stops there: the maker is not
    // called, no message about the queue type is written, and the state reads -2.
    EXPECT_FALSE(connection.Connect(12));
    EXPECT_EQ(madeKind, -9);
    EXPECT_NE(connection.QorError().Number(), 0);
    EXPECT_EQ(connection.GetCommState(), -2);
    EXPECT_TRUE(connection.tray().MessageLines().filter(QStringLiteral("Connect.GetImsq MsqType")).isEmpty());

    // With the step switched off the same tables connect.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'Busi_Mess2_NoIprn'"));
    // The same connection object is used again, so a Connect that failed early must not leave
    // anything behind that blocks the next one.
    EXPECT_TRUE(connection.Connect(12)) << connection.QorError().Description().toStdString();
    EXPECT_EQ(madeKind, 1);
}

// The boundary is inclusive: 98 days give no warning, 99 do. The message line is written in every
// warned case, while the balloon also depends on NoBalloon.
TEST_F(BusiPublicMembersTest, ABusinessDateNinetyNineDaysOldIsWarnedOfAndTheLinkStillOpens)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'Busi_Mess1'"));
    // IPRN is created empty here, which is enough for the printer step to succeed and to go on to
    // the date check.
    exec(QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                        "VARCHAR(40), IPRN_DATA VARCHAR(400), IPRN_ACT_TYPE VARCHAR(40))"));
    exec(QStringLiteral("CREATE TABLE MORVANEDATE (MORVANEDATE_DATE TIMESTAMP)"));
    // The line in the message log and the balloon are worded separately, so each text is held in
    // full and compared letter by letter.
    const QString eventLine = QStringLiteral(") ChangeCommState Event=\"Error: MorvaneDate is older then 99 days, Qor "
                                             "business logic will not work anymore!\"");
    const QString balloon
        = QStringLiteral("Error: MorvaneDate is older than 99 days, Qor business logic will not work anymore!");
    struct Case
    {
        int dayDiff;
        bool noBalloon;
        bool warned;
    };
    const Case cases[] = {
        {0, false, false}, {98, false, false}, {99, false, true}, {99, true, true}, {150, false, true}, {150, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.dayDiff);
        SCOPED_TRACE(c.noBalloon);
        // The printer rows are rebuilt only once a minute, and the date is
        // checked only then.
        exec(QStringLiteral("DELETE FROM IPRN"));
        // Both tables are emptied for each case. Left-over printer rows would count as up to date
        // within the minute and skip the date check, and a left-over date would stand beside the
        // new one.
        exec(QStringLiteral("DELETE FROM MORVANEDATE"));
        // SYSDATE() is no built-in function of SQLite, so this relies on the test connection
        // providing it. Going back whole days from today's date makes the difference exact: 99
        // gives "DayDifference(SysDate-MorvaneDate)=99".
        exec(QStringLiteral("INSERT INTO MORVANEDATE VALUES (TRUNC(SYSDATE()) - ?)"), {c.dayDiff});
        BusiConnection station;
        station.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        qint32 kind = -9;
        station.parser().setTransportMaker([&kind](qint32 k) -> std::unique_ptr<CommWsMainClass> {
            kind = k;
            return std::make_unique<qorbusitest::FakeChannel>();
        });
        // Has to come before Connect, because the balloon is set while Connect runs.
        station.tray().SetNoBalloon(c.noBalloon);
        // A balloon is shown once, when it is set; a later icon change
        // clears it.
        QStringList balloons;
        // BalIcon returns the text and writes the icon type into its argument. Both go into one
        // entry, so the expected warning reads "3|Error: ...", with 3 as the type.
        station.tray().setChangeHandler([&](SysTrayForm::Change change) {
            if (change != SysTrayForm::Change::Balloon)
                return;
            qint32 type = 0;
            const QString text = station.tray().BalIcon(type);
            balloons << QString::number(type) + u'|' + text;
        });
        QStringList errors;
        BusiConnection::Events events;
        // Collects the description of each reported error, since QorError by itself holds just the
        // current one when Connect is over.
        events.qorError = [&](qint32) { errors << station.QorError().Description(); };
        station.setEvents(events);
        ASSERT_TRUE(station.Connect(12)) << station.QorError().Description().toStdString();
        EXPECT_EQ(kind, 1);
        const QStringList lines = station.tray().MessageLines();
        EXPECT_EQ(lines.filter(QStringLiteral(") Check Morvane DayDifference(SysDate-MorvaneDate)=%1").arg(c.dayDiff))
                      .size(),
                  1);
        EXPECT_EQ(lines.filter(eventLine).size(), c.warned ? 1 : 0);
        EXPECT_EQ(balloons, c.warned && !c.noBalloon ? QStringList{QStringLiteral("3|") + balloon} : QStringList());
        // A warning, no error.
        EXPECT_TRUE(errors.filter(QStringLiteral("MORVANEDATE")).isEmpty()) << errors.join(u'\n').toStdString();
    }
}

// Covers two ways of getting no warning: the date table is missing, or the date is far too old but
// the inventory is not rebuilt and so nobody looks at it.
TEST_F(BusiPublicMembersTest, TheBusinessDateIsCheckedOnlyWithARebuiltPrinterInventory)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'Busi_Mess2'"));
    exec(QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                        "VARCHAR(40), IPRN_DATA VARCHAR(400), IPRN_ACT_TYPE VARCHAR(40))"));
    // No date table: the database class reports the failed query and the
    // connection goes on.
    ASSERT_TRUE(connection.Connect(12)) << connection.QorError().Description().toStdString();
    EXPECT_EQ(madeKind, 1);
    // The error of the failed date query is still readable after a Connect that returned True, so
    // a set error number alone does not mean that connecting failed.
    EXPECT_EQ(connection.QorError().Number(), qint32(DataBase_Global));
    EXPECT_EQ(connection.QorError().Sorce(), QStringLiteral("CommDbs/Query/DbsServer"));
    EXPECT_TRUE(connection.QorError().Description().contains(QStringLiteral("MORVANEDATE")));
    EXPECT_TRUE(connection.tray().MessageLines().filter(QStringLiteral("Check Morvane")).isEmpty());
    connection.Closed();

    // A minute has not passed: neither the inventory nor the date is looked at.
    exec(QStringLiteral("CREATE TABLE MORVANEDATE (MORVANEDATE_DATE TIMESTAMP)"));
    // 200 days is well past the limit of 99, so a warning would be certain if the date were read.
    exec(QStringLiteral("INSERT INTO MORVANEDATE VALUES (TRUNC(SYSDATE()) - 200)"));
    // This is a new object and yet it finds the inventory up to date, so that knowledge is not
    // kept in the connection that did the rebuild.
    BusiConnection again;
    again.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    again.parser().setTransportMaker(
        [](qint32) -> std::unique_ptr<CommWsMainClass> { return std::make_unique<qorbusitest::FakeChannel>(); });
    ASSERT_TRUE(again.Connect(12)) << again.QorError().Description().toStdString();
    const QStringList lines = again.tray().MessageLines();
    EXPECT_EQ(lines.filter(QStringLiteral(") Init.SetIPRN already done (IPRN is still up to date)")).size(), 1)
        << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines.filter(QStringLiteral("Check Morvane")).isEmpty());
    qint32 shown = 0;
    EXPECT_TRUE(again.tray().BalIcon(shown).isEmpty());
}

TEST_F(BusiPublicMembersTest, RepliesCarryTheirRecordUnlessTheHostAskedForXmlOnly)
{
    QList<qint32> active;
    ASSERT_TRUE(connection.Connect(12));
    // The link is brought to Sync first, so that the replies arrive on a working connection, as
    // they would from the server.
    bringUp();
    // The namespace names the schema stored in ISCH, which is what lets the reply be matched with
    // its record type.
    const QString reply = QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_I\" RoomNum=\"12\"/>");
    connection.hostChannelReceived(reply);
    // A reply that names another schema does not fit its record: it reaches
    // nobody, unless no record is made.
    const QString misfit = QStringLiteral("<KeyAnswer xmlns=\"x-schema:KeyAnswerSchema_X\"/>");
    connection.hostChannelReceived(misfit);
    // Two messages came in and one entry is expected, so this also checks that the misfit raised
    // no event.
    EXPECT_EQ(replies, QStringList{QStringLiteral("KeyAnswer:Qor_In_Action_KeyAnswer")});

    BusiConnection xmlOnly;
    xmlOnly.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    // The bound of 3 makes the fourth member count, and its true value asks for XML only. Init
    // comes before Connect so that the mode is already set when the first reply arrives.
    ASSERT_TRUE(xmlOnly.Init({true, 3, Variant(QString()), Variant(true)}, active));
    QStringList plain;
    BusiConnection::Events events;
    events.getReply = [&](const QString &name, const QString &) {
        plain << name + (xmlOnly.ReplyAction() ? QStringLiteral(":record") : QStringLiteral(":-"));
    };
    xmlOnly.setEvents(events);
    xmlOnly.parser().setTransportMaker([](qint32) { return std::make_unique<qorbusitest::FakeChannel>(); });
    ASSERT_TRUE(xmlOnly.Connect(12));
    xmlOnly.GetCommState();
    xmlOnly.hostChannelReceived(reply);
    EXPECT_EQ(plain, QStringList{QStringLiteral("KeyAnswer:-")});
}

// An accepted and a refused LinkAlive are compared. The refused one closes the transport with -1
// while the host is told -2, so the two values must not be mixed up.
TEST_F(BusiPublicMembersTest, ALinkAliveOfAnotherDatabaseUserGivesTheHostOffOnlyOnce)
{
    ASSERT_TRUE(connection.Connect(12));
    bringUp();
    ASSERT_EQ(commStates, (std::vector<qint32>{-1, 0}));
    // The database user was set as "QorUser", so the match ignores case.
    connection.hostChannelReceived(QStringLiteral("<LinkAlive UserID=\"qoruser\"/>"));
    EXPECT_TRUE(connection.LinkAliveReceived());

    BusiConnection other;
    other.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    std::vector<qint32> states;
    BusiConnection::Events events;
    events.changeCommState = [&](qint32 state) { states.push_back(state); };
    other.setEvents(events);
    TcpLikeChannel *tcp = nullptr;
    other.parser().setTransportMaker([&tcp](qint32) -> std::unique_ptr<CommWsMainClass> {
        // The state is not set to -1 here, unlike in the fixture, so the first state the host
        // hears of is 0 and no -1 comes before it.
        auto made = std::make_unique<TcpLikeChannel>();
        tcp = made.get();
        return made;
    });
    ASSERT_TRUE(other.Connect(12));
    ASSERT_NE(tcp, nullptr);
    other.GetCommState();
    // The attribute is spelt UserId here and UserID above; the name SOMEONE in the error text
    // shows that this spelling is read too.
    other.hostChannelReceived(QStringLiteral("<LinkAlive UserId=\"SOMEONE\"/>"));
    EXPECT_EQ(tcp->closedWith, -1);
    EXPECT_EQ(states, (std::vector<qint32>{0, -2}));
    EXPECT_FALSE(other.LinkAliveReceived());
    EXPECT_EQ(other.QorError().Number(), qint32(Parse_InvRecType));
    EXPECT_EQ(other.QorError().Description(),
              QStringLiteral("Connected to Qor_Server(ifc.example) with different DbUser:\"SOMEONE\""));
    EXPECT_EQ(other.QorError().Action(), QStringLiteral("Changed CommState to \"Asyn\"."));
    qint32 kind = 0;
    EXPECT_TRUE(other.tray().BalIcon(kind).startsWith(QStringLiteral("Error: Connected to Qor_Server(ifc.example)")));
    EXPECT_EQ(kind, 3);
    // Reading the state later tells the host nothing new.
    other.GetCommState();
    // The closed channel now reads -1, which differs from the -2 last told to the host. Still no
    // event may follow, or the host would hear of the same loss twice.
    EXPECT_EQ(states, (std::vector<qint32>{0, -2}));
}

TEST_F(BusiPublicMembersTest, TheFallbackFormCountsEveryUserAsEntitled)
{
    // With 0 in this column the other tests connect without a question; 1 makes Connect check the
    // user's rights.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 1"));
    // Stands in for the user: it keeps the text of each box and answers Cancel, so no
    // authorisation is given and Connect fails in both forms. Only the texts shown tell the two
    // apart.
    struct Answers : UserPrompt
    {
        int messageBox(const QString &text, int, const QString &) override
        {
            shown << text;
            return Cancel;
        }
        QStringList shown;
    } answers;
    // The prompt is installed for the whole process and points to a local object, so the previous
    // one is put back before answers goes out of scope.
    UserPrompt *previous = UserPrompt::install(&answers);
    for (const bool fast : {true, false}) {
        answers.shown.clear();
        BusiConnection station;
        station.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
        BusiConnection::HostServices services;
        // The site key is handed over encrypted with the default parameters and in Base64; any
        // other setting is answered with an empty text.
        services.setting = [](const QString &name) {
            return name == BusiInterfaceConfig::SiteKeySetting
                       ? EncryptText(QStringLiteral("site-key"), GetDefCryptParam(), CryptForm_Base64)
                       : QString();
        };
        station.setHostServices(services);
        station.parser().setTransportMaker([](qint32) { return std::make_unique<qorbusitest::FakeChannel>(); });
        QList<qint32> active;
        ASSERT_TRUE(station.Init({fast, 1, Variant(), Variant()}, active));
        EXPECT_FALSE(station.Connect(12));
        // With the PMS interface object the user lacks the right and is
        // refused; without it the user is asked to authorise.
        const QString joined = answers.shown.join(u'|');
        // Each form must show its own text and not the other's. With fast true the refusal is
        // expected and the request to authorise is not; with fast false it is the reverse.
        EXPECT_EQ(joined.contains(QStringLiteral("Please check the authorization")), !fast) << joined.toStdString();
        EXPECT_EQ(joined.contains(QStringLiteral("Your user rights are not sufficient")), fast) << joined.toStdString();
    }
    UserPrompt::install(previous);
}

} // namespace
