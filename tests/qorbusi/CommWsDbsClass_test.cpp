// The workstation's database access over a real database: the result-set
// slots, the refresh with and without parameters, column tests, the bound
// statement writes, the connection state, and the schema rows of ISCH that
// a connection loads into its parser. Every case runs on SQLite and, where
// PostgreSQL is installed, on a throw-away PostgreSQL cluster.
#include "BusiTestKit.h"
#include "BusiTestDatabase.h"
#include "support/Printers.h"

#include "core/QorErrorModule.h"
#include "qorbusi/BusiConnection.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/SqlDbsServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

// The parameter is the name of a Qt SQL driver. Each case starts with newly created tables and a
// data access object wired to a server and an error object that the case can inspect.
class CommWsDbsTest : public ::testing::TestWithParam<QString>
{
protected:
    void SetUp() override
    {
        // A null result skips the case, while a database that was opened but is not ok fails it,
        // so a broken setup cannot pass as an absent PostgreSQL.
        database = qorbusitest::OpenTestDatabase(GetParam());
        if (!database)
            GTEST_SKIP() << "PostgreSQL is not installed";
        ASSERT_TRUE(database->ok()) << database->failure().toStdString();
        exec(QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                            "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"));
        exec(QStringLiteral("CREATE TABLE IACT (IACT_ID INTEGER PRIMARY KEY, IACT_DATA TEXT)"));
        exec(qorbusitest::IprnTable());
        // The server gets the connection's name, the same one exec() looks up, so statements run
        // by the test and by dbs meet in one database connection.
        server = std::make_unique<SqlDbsServer>(database->connectionName());
        dbs.Init(server.get(), &error);
    }

    // Runs a statement past dbs, so preparing data touches neither its slots nor its error. A
    // failed assertion here ends only this helper: the failure is recorded, but the calling case
    // goes on.
    void exec(const QString &statement)
    {
        QSqlQuery query(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(query.exec(statement)) << statement.toStdString();
    }

    // Query takes its text and kind by reference and may change them. This wrapper passes copies
    // and hands back only the slot, so a case that checks the changed kind must call dbs.Query
    // itself.
    bool query(const QString &text, qint32 kind, qint32 &slot, Variant params = Variant())
    {
        QString q = text;
        return dbs.Query(q, kind, slot, params);
    }

    // Members are destroyed in reverse order: dbs goes before the error and server whose addresses
    // it was given, and the database goes last.
    std::unique_ptr<qorbusitest::TestDatabase> database;
    std::unique_ptr<SqlDbsServer> server;
    BusiErrorClass error;
    CommWsDbsClass dbs;
};

TEST_P(CommWsDbsTest, SlotsAreTakenFreedAndReused)
{
    exec(QStringLiteral("INSERT INTO IACT VALUES (1, 'a')"));
    // The slot is both input and output: 5 goes in as a request beyond the last slot, and 1 comes
    // back, because slot 0 already counts as present.
    qint32 slot = 5;
    qint32 kind = SetQuery;
    QString q = QStringLiteral("SELECT IACT_DATA FROM IACT");
    Variant none;
    ASSERT_TRUE(dbs.Query(q, kind, slot, none));
    EXPECT_EQ(kind, AddQuery) << "a slot beyond the last makes SetQuery an AddQuery";
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), slot).toString(), QStringLiteral("a"));
    qint32 second = 0;
    ASSERT_TRUE(query(QString(), AddQuery, second));
    EXPECT_EQ(second, 2) << "an empty AddQuery reserves a slot";
    EXPECT_EQ(dbs.slotCount(), 3);
    // SubQuery gives slot 1 up. The next AddQuery gets 1 again and the count is still 3, so a
    // freed number is refilled before a fourth slot is added.
    ASSERT_TRUE(query(QString(), SubQuery, slot));
    qint32 again = 0;
    ASSERT_TRUE(query(QStringLiteral("SELECT IACT_DATA FROM IACT"), AddQuery, again));
    EXPECT_EQ(again, 1);
    EXPECT_EQ(dbs.slotCount(), 3);
    qint32 zero = 0;
    EXPECT_TRUE(query(QString(), SetQuery, zero)) << "an empty SetQuery does nothing";
}

TEST_P(CommWsDbsTest, RefreshNeedsTheParametersItWasOpenedWith)
{
    exec(QStringLiteral("INSERT INTO IACT VALUES (1, 'a')"));
    exec(QStringLiteral("INSERT INTO IACT VALUES (2, 'b')"));
    qint32 slot = 0;
    ASSERT_TRUE(query(QStringLiteral("SELECT IACT_DATA FROM IACT WHERE IACT_ID = :Id"), SetQuery, slot,
                      InfoOfParams({{QStringLiteral("Id"), Variant(1), 3}})));
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), 0).toString(), QStringLiteral("a"));
    // The slot keeps its statement but not the values bound to it, so a refresh with no text must
    // bring the values again. The refusal leaves the slot usable: the next refresh, with Id 2,
    // moves it from 'a' to 'b'.
    EXPECT_FALSE(query(QString(), RefrQuery, slot));
    EXPECT_TRUE(error.Description().startsWith(QStringLiteral("ptParamInfo is necessary but was not submitted")));
    ASSERT_TRUE(query(QString(), RefrQuery, slot, InfoOfParams({{QStringLiteral("Id"), Variant(2), 3}})));
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), 0).toString(), QStringLiteral("b"));

    // Unlike SetQuery, RefrQuery does not turn into an AddQuery for a slot beyond the last, since
    // there is no statement to repeat. The error names the slot asked for.
    qint32 far = 5;
    EXPECT_FALSE(query(QString(), RefrQuery, far));
    EXPECT_EQ(error.Number(), DataBase_NotFoundFatal);
    EXPECT_EQ(error.Description(), QStringLiteral("RefrQuery(5) not possible: moQuery(5) not available"));
}

TEST_P(CommWsDbsTest, ValuesAreBoundNeverPasted)
{
    // A value that would end the statement when pasted is only a value.
    qint32 slot = 0;
    // Bound, the whole text is compared with IACT_DATA and matches no row, so the count is 0. The
    // column test further down still finds IACT, which shows that the table was not dropped.
    ASSERT_TRUE(query(QStringLiteral("SELECT IACT_DATA FROM IACT WHERE IACT_DATA = :Text"), SetQuery, slot,
                      InfoOfParams({{QStringLiteral("Text"), Variant(QStringLiteral("x'; DROP TABLE IACT; --")), 5}})));
    EXPECT_EQ(dbs.RecCount(0), 0);
    // A parameter's name cannot be bound as its value can, so a name with other characters in it
    // is refused as an invalid value.
    EXPECT_FALSE(query(QStringLiteral("SELECT 1 FROM IACT WHERE 1 = :a"), SetQuery, slot,
                       InfoOfParams({{QStringLiteral("a; --"), Variant(1), 3}})));
    EXPECT_EQ(error.Number(), DataBase_InvValue);
    // The array form names a table and a column instead of asking the open result set. Case does
    // not matter in the column name, and a table name with a condition added to it finds nothing.
    EXPECT_TRUE(
        dbs.FieldExist(Variant::array({Variant(QStringLiteral("IACT")), Variant(QStringLiteral("iact_data"))}), 0));
    EXPECT_FALSE(dbs.FieldExist(
        Variant::array({Variant(QStringLiteral("IACT WHERE 1=1")), Variant(QStringLiteral("IACT_DATA"))}), 0));
    EXPECT_EQ(dbs.slotCount(), 1) << "the column test leaves no slot behind";
}

TEST_P(CommWsDbsTest, FieldExistAndWalk)
{
    exec(QStringLiteral("INSERT INTO IACT VALUES (1, 'a')"));
    exec(QStringLiteral("INSERT INTO IACT VALUES (2, 'b')"));
    qint32 slot = 0;
    ASSERT_TRUE(query(QStringLiteral("SELECT IACT_ID, IACT_DATA FROM IACT ORDER BY IACT_ID"), SetQuery, slot));
    EXPECT_TRUE(dbs.FieldExist(QStringLiteral("iact_data"), 0));
    EXPECT_FALSE(dbs.FieldExist(QStringLiteral("NOPE"), 0));
    // Counting must leave the cursor on the first row: the NextRec that follows lands on 'b', row
    // 2 of 2, and the one after it returns false.
    EXPECT_EQ(dbs.RecCount(0), 2);
    EXPECT_TRUE(dbs.NextRec(0));
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), 0).toString(), QStringLiteral("b"));
    EXPECT_FALSE(dbs.NextRec(0));
    // FirstRec must work even after the walk has run off the end, so the result set has to allow
    // moving backwards.
    EXPECT_TRUE(dbs.FirstRec(0));
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), 0).toString(), QStringLiteral("a"));
    Variant count;
    dbs.GetFieldCount(count, 0);
    EXPECT_EQ(count.integerValue(), 2);
    Variant stream;
    EXPECT_FALSE(dbs.ReadStream(stream, QString()));
    EXPECT_TRUE(dbs.ReadStream(stream, QStringLiteral("SELECT IACT_DATA FROM IACT WHERE IACT_ID = 2")));
    EXPECT_EQ(stream.toString(), QStringLiteral("b"));
    Variant id;
    // Only the table is named, not its id column. With ids 1 and 2 stored, the next one is 3.
    EXPECT_TRUE(dbs.GetNextId(QStringLiteral("IACT"), id));
    EXPECT_EQ(id.integerValue(), 3);
}

TEST_P(CommWsDbsTest, WriteQBindsThePendingTextOnce)
{
    // With false the text is only kept as pending; with true the argument is run as a statement,
    // and the pending text becomes the value of its :Param.
    ASSERT_TRUE(dbs.WriteQ(QStringLiteral("<GuestIn RoomNum=\"1\"/>"), false));
    ASSERT_TRUE(dbs.WriteQ(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_DATA) VALUES (1, :Param)"), true));
    // The insert before it has used up the pending text, so this statement, which has no :Param,
    // must run without a leftover value.
    ASSERT_TRUE(dbs.WriteQ(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_DATA) VALUES (2, 'plain')"), true));
    qint32 slot = 0;
    ASSERT_TRUE(query(QStringLiteral("SELECT IACT_DATA FROM IACT ORDER BY IACT_ID"), SetQuery, slot));
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), 0).toString(), QStringLiteral("<GuestIn RoomNum=\"1\"/>"));
    dbs.NextRec(0);
    EXPECT_EQ(dbs.ReadField(QStringLiteral("IACT_DATA"), 0).toString(), QStringLiteral("plain"));
    // A failing statement is rolled back and reported.
    EXPECT_FALSE(dbs.WriteQ(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_DATA) VALUES (1, 'twice')"), true));
    EXPECT_EQ(error.Number(), DataBase_Global);
    EXPECT_EQ(error.Sorce(), QStringLiteral("CommDbs/WriteQ"));
    // PostgreSQL refuses further statements in a transaction after one has failed, so this insert
    // succeeds only if the failed one was rolled back.
    EXPECT_TRUE(dbs.WriteQ(QStringLiteral("INSERT INTO IACT (IACT_ID, IACT_DATA) VALUES (3, 'after')"), true));
}

TEST_P(CommWsDbsTest, TheStateFollowsTheConnection)
{
    EXPECT_EQ(dbs.State(), 0);
    // This handle shares the named connection with the server, so closing it takes the database
    // away from dbs as well. State must notice that instead of repeating its earlier 0, and
    // Connect does not reopen it.
    QSqlDatabase::database(database->connectionName()).close();
    EXPECT_EQ(dbs.State(), -2) << "a lost database reads -2 again";
    EXPECT_FALSE(dbs.Connect());
}

TEST_P(CommWsDbsTest, ConnectLoadsTheSchemaRowsOfTheInterface)
{
    exec(QStringLiteral("INSERT INTO ISCH VALUES (1, 7, 'LinkDescription', "
                        "'<LinkDescription FktLogo=\"XML_SERV\" Cryptogram=\"K\"/>')"));
    QSqlQuery insert(QSqlDatabase::database(database->connectionName()));
    insert.prepare(QStringLiteral("INSERT INTO ISCH VALUES (2, 7, 'GuestInSchema_O', :Data)"));
    insert.bindValue(QStringLiteral(":Data"), qorbusitest::GuestInSchemaO());
    ASSERT_TRUE(insert.exec());
    // This row belongs to interface 8. Connect(7) must pass over it, or its unknown name would
    // make that connection fail too.
    exec(QStringLiteral("INSERT INTO ISCH VALUES (3, 8, 'Bogus', 'x')"));

    BusiConnection connection;
    std::vector<QString> sent;
    connection.setHostChannel([&](const QString &record, bool) {
        sent.push_back(record);
        return true;
    });
    connection.setHostChannelState(0);
    connection.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    ASSERT_TRUE(connection.Connect(7)) << connection.QorError().Description().toStdString();
    EXPECT_EQ(connection.GetLinkState(), 0);
    // Two rows are loaded but only the schema becomes an action: "GuestInSchema_O" yields
    // "GuestIn", while the LinkDescription row goes to the parser's link description.
    ASSERT_EQ(connection.ActionGetCount(), 1);
    EXPECT_EQ(connection.ActionGetName(0), QStringLiteral("GuestIn"));
    EXPECT_EQ(connection.parser().moLinkDescription().GetAttrNameVal(QStringLiteral("Cryptogram")).toString(),
              QStringLiteral("K"));
    ASSERT_TRUE(connection.ActionSet(QStringLiteral("GuestIn")));
    Variant room(QStringLiteral("12"));
    ASSERT_TRUE(connection.ParamSet(QStringLiteral("RoomNum"), room));
    ASSERT_TRUE(connection.ActionSend(QStringLiteral("GuestIn")));
    // The channel was up at once: the library announced itself first.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("<LinkPmsConf ")));
    EXPECT_TRUE(sent[1].contains(QStringLiteral("RoomNum=\"12\"")));

    BusiConnection bogus;
    bogus.setHostChannel([](const QString &, bool) { return true; });
    bogus.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    // One row of unknown kind makes the whole Connect fail, and the error gives its ISCH_ID, 3, so
    // the row can be found. Interface 9 below has no rows at all and gets a different error
    // number.
    EXPECT_FALSE(bogus.Connect(8));
    EXPECT_EQ(bogus.QorError().Number(), DataBase_InvValue);
    EXPECT_EQ(bogus.QorError().Description(),
              QStringLiteral("Invalid Value:\"Bogus\" in Table_Field:\"ISCH_NAME\", ISCH_ID:\"3\""));
    BusiConnection empty;
    empty.setHostChannel([](const QString &, bool) { return true; });
    empty.setDatabase(std::make_unique<SqlDbsServer>(database->connectionName()));
    EXPECT_FALSE(empty.Connect(9));
    EXPECT_EQ(empty.QorError().Number(), DataBase_NotFound);
    EXPECT_EQ(empty.QorError().Description(),
              QStringLiteral("\"LinkDescription\" or \"Schema\" record not found for ISCH_ICFG_ID=9 in ISCH-Table"));
}

// The posting component as the PMS data layer brings it: it keeps what it
// was handed and answers as told.
class PostingServer : public SqlDbsServer
{
public:
    using SqlDbsServer::SqlDbsServer;
    // The answers are filled in even when the posting is refused, which lets a case check that the
    // caller ignores them then.
    bool postSimple(const QList<Variant> &posting, Variant &answerStat, Variant &postId) override
    {
        handed = posting;
        answerStat = answer;
        postId = id;
        return accepts;
    }
    QList<Variant> handed;
    Variant answer;
    Variant id;
    bool accepts = true;
};

// Needs no tables and only one backend: the override takes the posting, and the database is there
// just to construct the server.
TEST(CommWsDbsPostSimple, HandsThePostingOverInTheComponentsOrderAndFillsMissingAnswers)
{
    const auto database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
    ASSERT_TRUE(database && database->ok());
    PostingServer server(database->connectionName());
    BusiErrorClass error;
    CommWsDbsClass dbs;
    dbs.Init(&server, &error);
    CommWsDbsClass::Posting posting;
    posting.cashier = Variant(7);
    posting.totalAmount = Variant::null();
    posting.destId = Variant(1201);
    posting.destType = Variant(1);
    posting.supplementDef = Variant(QString(40, u'd'));
    posting.supplementTel = Variant(QStringLiteral("0049"));
    posting.checkNum = Variant(QStringLiteral("C1"));
    server.answer = Variant(QStringLiteral("OK"));
    server.id = Variant(55);
    ASSERT_TRUE(dbs.PostSimple(posting));
    // The component receives a plain list, so position alone tells the values apart. The amount is
    // at 1, the telephone supplement at 10, the other supplement at 11, the cashier at 12 and the
    // check number at 13.
    ASSERT_EQ(server.handed.size(), 14);
    EXPECT_EQ(server.handed[1].toString(), QString()) << "an amount without a value goes as empty";
    EXPECT_EQ(server.handed[10].toString(), QStringLiteral("0049"));
    EXPECT_EQ(server.handed[11].toString(), QString(30, u'd'));
    EXPECT_EQ(server.handed[12].integerValue(), 7);
    EXPECT_EQ(server.handed[13].toString(), QStringLiteral("C1"));
    // The cut from 40 to 30 characters is also written back, so the caller's posting shows what
    // was really handed over.
    EXPECT_EQ(posting.supplementDef.toString(), QString(30, u'd'));
    EXPECT_EQ(posting.answerStat.toString(), QStringLiteral("OK"));
    EXPECT_EQ(posting.postId.integerValue(), 55);

    // No answer from the component: "UR" and -1.
    server.answer = Variant();
    server.id = Variant();
    // The posting still holds "OK" and 55 from the first call, so both defaults must overwrite old
    // answers, not just fill empty fields.
    ASSERT_TRUE(dbs.PostSimple(posting));
    EXPECT_EQ(posting.answerStat.toString(), QStringLiteral("UR"));
    EXPECT_EQ(posting.postId.integerValue(), -1);

    // A failing component is reported with the destination.
    server.accepts = false;
    // The component says "OK" yet returns false. The return value wins, and the posting reads
    // "UR".
    server.answer = Variant(QStringLiteral("OK"));
    EXPECT_FALSE(dbs.PostSimple(posting));
    EXPECT_EQ(posting.answerStat.toString(), QStringLiteral("UR"));
    EXPECT_EQ(error.Number(), qint32(DataBase_Global));
    EXPECT_EQ(error.Sorce(), QStringLiteral("CommDbs/PostSimple"));
    EXPECT_TRUE(error.Description().endsWith(QStringLiteral(" By Posting DEST_TYPE|DEST_ID:\"1|1201\"")))
        << error.Description().toStdString();
}

// Each case runs once per driver. Dropping the leading Q gives the suffixes SQLITE and PSQL, which
// must stay unique and use only letters, digits and underscores for GoogleTest to accept them.
INSTANTIATE_TEST_SUITE_P(Backends, CommWsDbsTest, ::testing::Values(QStringLiteral("QSQLITE"), QStringLiteral("QPSQL")),
                         [](const auto &info) { return info.param.mid(1).toStdString(); });

} // namespace
