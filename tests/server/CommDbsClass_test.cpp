// The global connection and the database transport on both backends: set-up
// and login, query slots, field reads, writes with a kept parameter, failed
// writes, new ids, and the error texts.
#include "CommDbsRig.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "server/DbsGlobalStatus.h"
#include "core/CryptMethods.h"
#include "core/FileVersion.h"
#include "support/FakeDriverHost.h"

#include <QSettings>

using namespace qor;
using namespace qor::test;

namespace {

// Init fills the collection with versions and hotel but leaves the state off. CommAllow(CommSync)
// is the step that brings the state to Sync, with QORIF as the user on the connection's global
// status.
TEST_P(CommDbsTest, InitReadsVersionsAndHotelThenLogsTheInterfaceUserIn)
{
    // The list is tested for emptiness first because back() on an empty container is undefined,
    // and Init could fail without having reported an error.
    ASSERT_TRUE(comm.Init(col)) << (sink.errors.empty() ? "" : sink.errors.back().descr.toStdString());
    EXPECT_EQ(col.value(QStringLiteral("MorPostingsInfo")).toString(), BuiltInComponentVersion);
    EXPECT_FALSE(col.value(QStringLiteral("IsVpd")).boolValue());
    EXPECT_EQ(col.value(QStringLiteral("PmsHotelId")).toString(), QStringLiteral("1"));
    EXPECT_EQ(comm.State(), CommOff);  // not allowed yet
    ASSERT_TRUE(comm.CommAllow(CommSync));
    EXPECT_EQ(comm.State(), CommSync);
    EXPECT_EQ(global.DbsGlobalState()->user(), QStringLiteral("QORIF"));
    EXPECT_EQ(sink.states.back(), CommSync);
    // Off ends the login and empties the slots, whatever the database says.
    ASSERT_TRUE(comm.CommAllow(CommOff));
    EXPECT_EQ(comm.State(), CommOff);
    EXPECT_TRUE(global.DbsGlobalState()->user().isEmpty());
    // Slot 0 is the one that remains. Slots opened by queries start at 1 and are gone after Off.
    EXPECT_EQ(comm.slotCount(), 1);
}

// Three rounds on one transport: a wrong plain password, the right one enciphered, and then a new
// Init with another component version set.
TEST_P(CommDbsTest, AWrongInterfacePasswordKeepsTheLinkOff)
{
    const QString salt = QStringLiteral("s1");
    // The stored hash is made from "right" with the same salt that is stored beside it, so the
    // configured "wrong" cannot match. The result is not needed, but run() takes it by reference:
    // the dereferenced unique_ptr supplies an object that lives until the end of this statement.
    global.DbsServer_()->database().run(QStringLiteral("UPDATE XCED SET XCED_PWD_SALT = :S, XCED_PWD_HASH = :H"),
                                        {{QStringLiteral("S"), Variant(salt)},
                                         {QStringLiteral("H"), Variant(DbsGlobalStatus::PasswordHash(salt, QStringLiteral("right")))}},
                                        *std::make_unique<SqlResult>());
    const QString dbs = QStringLiteral("./QOR5/PMS1/COMM/DBS");
    WriteConf(dbs, QStringLiteral("PmsUserPwd"), true, QStringLiteral("wrong"));
    FakeDriverHost host;
    col.set(QStringLiteral("ObjForm"), Variant::object(&host));
    ASSERT_TRUE(comm.Init(col));
    // CommAllow answers True although the login failed. Whether the link is up can be told only
    // from State() and the reported error.
    EXPECT_TRUE(comm.CommAllow(CommSync));
    EXPECT_NE(comm.State(), CommSync);
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().number, Config_InvValue);
    // Never Sync since Init: the box of a first failure.
    EXPECT_EQ(sink.errors.back().msgBox, 53);
    // The plain password was written back protected, and never shown; the
    // editor lists the node anew, then opens there and waits for the user.
    EXPECT_TRUE(ReadConf(dbs, QStringLiteral("PmsUserPwd")).startsWith(QStringLiteral("MorCrypt")));
    EXPECT_FALSE(sink.monText().contains(QStringLiteral("wrong")));
    EXPECT_EQ(host.refreshed, QStringList{dbs});
    EXPECT_EQ(host.opened,
              QStringList{dbs + QStringLiteral("|%1|Invalid \"PmsUserPwd\" value|wait").arg(Config_InvValue)});
    // The corrected password is tried by the next CommAllow(Sync); an
    // enciphered one is not written back again.
    WriteConf(dbs, QStringLiteral("PmsUserPwd"), true, EncryptText(QStringLiteral("right"), GetDefCryptParam(), 2));
    // The settings are changed without another Init, so the password has to be read again at the
    // login itself.
    host.refreshed.clear();
    ASSERT_TRUE(comm.CommAllow(CommSync));
    EXPECT_EQ(comm.State(), CommSync);
    EXPECT_TRUE(host.refreshed.isEmpty());
    // Unlike refreshed, opened was not cleared, so the one entry is still that of the first
    // failure and the good login added none.
    EXPECT_EQ(host.opened.size(), 1);
    // The host lives on this test's stack while the collection belongs to the fixture, so the
    // reference is taken out before the host goes away. The second Init below then runs without an
    // editor.
    col.set(QStringLiteral("ObjForm"), Variant());
    // An older global-status component needs no password.
    SetComDllVersion(QStringLiteral("MorvaneGlobalStatus.mGlobalStatus"), QStringLiteral("8.10.0.0"));
    // Going off first ends the login just made, so the CommAllow(CommSync) after Init has to log
    // in anew under the version set above.
    ASSERT_TRUE(comm.CommAllow(CommOff));
    ASSERT_TRUE(comm.Init(col));
    ASSERT_TRUE(comm.CommAllow(CommSync));
    EXPECT_EQ(comm.State(), CommSync);
}

// The interface user is the one whose number the interface names as it
// stands: a number that is not whole names nobody, and the transport logs
// in as no other user.
TEST_P(CommDbsTest, AnInterfaceUserNumberThatIsNotWholeLogsNobodyIn)
{
    PmsDatabase &db = global.DbsServer_()->database();
    SqlResult result;
    // PostgreSQL stores what the column type allows, and an integer column would round both 1.25
    // and 0.75 to 1. NUMERIC keeps the fraction. SQLite can store a fraction without a change of
    // the column.
    if (GetParam() == SqlBackend::Postgres)
        ASSERT_TRUE(db.run(QStringLiteral("ALTER TABLE ICFG ALTER COLUMN ICFG_XCED_ID TYPE NUMERIC"), {}, result));
    const struct
    {
        const char *xcedId;
        // User 1 is QORIF. 1.0 is still a whole number and names the same user. Cutting off 1.25
        // or rounding up 0.75 would also give 1 and log QORIF in by mistake, so both must end with
        // an empty user.
        const char *user;
    } cases[] = {{"1", "QORIF"}, {"1.0", "QORIF"}, {"1.25", ""}, {"0.75", ""}};
    // One Init serves all cases: the user number is changed after it and still takes effect, so it
    // is read at login.
    ASSERT_TRUE(comm.Init(col));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xcedId);
        ASSERT_TRUE(
            db.run(QStringLiteral("UPDATE ICFG SET ICFG_XCED_ID = %1 WHERE ICFG_ID = 1").arg(QLatin1String(c.xcedId)),
                   {}, result));
        // The call succeeds even when nobody is logged in, so the user name is what tells the
        // cases apart.
        ASSERT_TRUE(comm.CommAllow(CommSync));
        EXPECT_EQ(global.DbsGlobalState()->user(), QString::fromLatin1(c.user));
        // Without going off, the next CommAllow(CommSync) could find the state unchanged and make
        // no new login.
        ASSERT_TRUE(comm.CommAllow(CommOff));
    }
}

// Follows one slot through opening, reading and stepping, then checks that a catalogue question
// leaves no slot behind and that a refresh opens none.
TEST_P(CommDbsTest, QuerySlotsGrowAndComeBack)
{
    ASSERT_TRUE(up());
    QString sql = QStringLiteral("SELECT * FROM ZDCO ORDER BY ZDCO_ID");
    qint32 type = SetQuery;
    // No slot 5 exists yet. QueryRef turns the request into AddQuery, takes the next slot after 0
    // and writes both back, so a caller must go on with the returned index 1 and not with 5.
    qint32 index = 5;
    Variant params;
    ASSERT_TRUE(comm.QueryRef(sql, type, index, params));
    EXPECT_EQ(type, AddQuery);
    EXPECT_EQ(index, 1);
    // Column names are found whatever their case. The first record can be read straight after the
    // query, without a NextRec.
    EXPECT_EQ(comm.ReadField(Variant(QStringLiteral("zdco_id")), 1).toString(), QStringLiteral("100"));
    EXPECT_TRUE(comm.FieldExist(Variant(QStringLiteral("ZDCO_LongDesc")), 1));
    // The query already stands on the first of three records: two steps reach the second and
    // third, and the third step finds the end and answers False.
    EXPECT_TRUE(comm.NextRec(1));
    EXPECT_TRUE(comm.NextRec(1));
    EXPECT_FALSE(comm.NextRec(1));
    EXPECT_TRUE(sink.monText().contains(QStringLiteral("NextRec(1)")));
    // A (table, column) pair asks the catalogue and gives its slot back.
    EXPECT_TRUE(comm.FieldExist(Variant::array({Variant(QStringLiteral("ICFG")), Variant(QStringLiteral("icfg_vers"))})));
    EXPECT_FALSE(comm.FieldExist(Variant::array({Variant(QStringLiteral("ICFG")), Variant(QStringLiteral("NONE"))})));
    // Slot 1 still holds the ZDCO query, so the catalogue question had to use another one, and
    // slot 2 must be free again.
    EXPECT_FALSE(comm.slotTaken(2));
    // Bound parameters are shown with masked secrets.
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT * FROM XCED WHERE XCED_LOGINNAME = :Login AND XCED_LOGINNAME <> :UserPwd"),
                           SetQuery, 0,
                           Variant::array({Variant::array({Variant(QStringLiteral("Login")), Variant(QStringLiteral("UserPwd"))}),
                                           Variant::array({Variant(QStringLiteral("QORIF")), Variant(QStringLiteral("secret"))}),
                                           Variant::array({Variant(8), Variant(8)})})));
    EXPECT_TRUE(sink.monText().contains(QStringLiteral("SetParam: Login=\"QORIF\"")));
    EXPECT_FALSE(sink.monText().contains(QStringLiteral("secret")));
    // RefrQuery of a slot that does not exist.
    sql.clear();
    // A refresh repeats the statement its slot already holds, hence the empty text. SetQuery with
    // the unknown slot 5 opened a new one; RefrQuery with slot 9 has nothing to repeat and fails.
    type = RefrQuery;
    index = 9;
    EXPECT_FALSE(comm.QueryRef(sql, type, index, params));
    EXPECT_EQ(sink.errors.back().number, DataBase_NotFoundFatal);
}

// A long text is handed over in two calls: the first only leaves the value, the second binds it to
// the :Param marker of its statement.
TEST_P(CommDbsTest, SendKeepsALongTextForTheNextWriteOnly)
{
    ASSERT_TRUE(up());
    const QString text(100000, u'x');
    // The result argument is also an input. With 0x80 set, Send does not run the text as a
    // statement but keeps it as the value for the next write.
    qint32 result = 0x80;
    ASSERT_TRUE(comm.Send(text, result));
    // The flag must be gone before the insert, or the INSERT text would itself be taken as a value
    // to keep.
    result = 0;
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO ISCH ( ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA ) VALUES ( 7, 1, "
                                         "'LinkDescription', :Param )"),
                          result));
    // Reading the row back shows that the whole text arrived and was not cut on the way.
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT ISCH_DATA FROM ISCH WHERE ISCH_ID = 7")));
    EXPECT_EQ(comm.ReadField(Variant(QStringLiteral("ISCH_DATA"))).toString().size(), 100000);
    // The next write carries no parameter: its marker finds no value.
    EXPECT_FALSE(comm.Send(QStringLiteral("INSERT INTO ISCH ( ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA ) VALUES ( 8, 1, "
                                          "'X', :Param )"),
                           result));
    EXPECT_EQ(result & 1, 1);
}

// Send treats a failure in two ways: with no transaction open it ends its own, and inside a
// caller's transaction it leaves that one open.
TEST_P(CommDbsTest, AFailedWriteRollsBackAndSetsBitOne)
{
    ASSERT_TRUE(up());
    PmsDatabase &db = global.DbsServer_()->database();
    qint32 result = 0;
    // The third argument is the text that the error quotes after "By Query:" in place of the real
    // statement.
    EXPECT_FALSE(comm.Send(QStringLiteral("UPDATE NO_TABLE SET A = 1"), result, QStringLiteral("shown text")));
    EXPECT_EQ(result & 1, 1);
    EXPECT_FALSE(db.inTransaction());
    EXPECT_EQ(sink.errors.back().number, DataBase_Global);
    EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("CommDbs/Send/DbsServer")));
    EXPECT_TRUE(sink.errors.back().descr.startsWith(QStringLiteral("DbErrorCode:")));
    EXPECT_TRUE(sink.errors.back().descr.endsWith(QStringLiteral(". By Query:\"shown text\"")));
    EXPECT_FALSE(sink.errors.back().descr.contains(u'\n'));
    // Inside the caller's transaction the caller decides.
    ASSERT_TRUE(db.begin());
    result = 0;
    ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO YHOT (YHOT_ID, YHOT_NAME) VALUES ('9', 'N')"), result));
    // PostgreSQL refuses further work in a transaction after a failed statement until it is rolled
    // back, at least to a savepoint. That the YHOT row survives the commit below shows that only
    // the failed statement was undone.
    EXPECT_FALSE(comm.Send(QStringLiteral("UPDATE NO_TABLE SET A = 1"), result));
    EXPECT_TRUE(db.inTransaction());
    ASSERT_TRUE(db.commit());
    SqlResult rows;
    ASSERT_TRUE(db.run(QStringLiteral("SELECT * FROM YHOT WHERE YHOT_ID = '9'"), rows));
    EXPECT_EQ(rows.rows.size(), 1);
}

TEST_P(CommDbsTest, GivesNewIdsAboveWhatTheTableHolds)
{
    ASSERT_TRUE(up());
    Variant first, second;
    ASSERT_TRUE(comm.GetNextId(QStringLiteral("IRMS"), first));
    // No row is inserted between the two calls, so 5 cannot come from the highest id in IRMS. It
    // comes from the counter that the first call moved on.
    ASSERT_TRUE(comm.GetNextId(QStringLiteral("IRMS"), second));
    EXPECT_EQ(first.integerValue(), 4);
    EXPECT_EQ(second.integerValue(), 5);
    // A table name cannot be bound as a parameter, so a text that is more than a name is refused.
    // The variable still held 4 and is emptied, which keeps a caller from using the old id again.
    EXPECT_FALSE(comm.GetNextId(QStringLiteral("IRMS; DROP TABLE ICFG"), first));
    EXPECT_TRUE(first.isEmpty());
}

// The new id lies above the table's highest id as the table holds it, also
// one beyond the 53 bits of a double, which the embedded database keeps:
// never an id the table already has.
TEST_P(CommDbsTest, GivesANewIdAboveTheHighestIdAsTheTableHoldsIt)
{
    ASSERT_TRUE(up());
    const struct
    {
        const char *highest;
        // A double cannot hold 9007199254740993, which is 2^53 + 1: it would become
        // 9007199254740992, and adding one would give the id already in the table. In the last
        // case the highest id still fits a double, but its successor 9007199254740995 does not.
        const char *next;
    } cases[] = {{"100", "101"}, {"9007199254740993", "9007199254740994"}, {"9007199254740994", "9007199254740995"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.highest);
        // Ids of up to nine digits fit a 32-bit column; the longer ones are tried on the embedded
        // database only.
        if (GetParam() != SqlBackend::Sqlite && QByteArray(c.highest).size() > 9)
            continue;
        qint32 result = 0;
        // With its counter row gone, the next id has to be worked out from the rows in IRMS. Rows
        // of earlier cases stay in the table, so the cases must be listed in ascending order.
        ASSERT_TRUE(comm.Send(QStringLiteral("DELETE FROM ISEQ WHERE ISEQ_TABLE = 'IRMS'"), result));
        ASSERT_TRUE(comm.Send(QStringLiteral("INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM) VALUES (%1, 1,"
                                             " 'X%1')")
                                  .arg(QLatin1String(c.highest)),
                              result));
        Variant id;
        ASSERT_TRUE(comm.GetNextId(QStringLiteral("IRMS"), id));
        // Compared as text, so that the check itself does not pass the number through a double.
        EXPECT_EQ(id.toString(), QLatin1String(c.next));
    }
}

// A counter at the largest value its column holds has handed out its last
// id: the next one is refused with the transport's error, and the counter
// stays as it was. The embedded database holds 64 bits (and a number
// beyond, which reads as the largest), PostgreSQL's column 32.
TEST_P(CommDbsTest, ACounterWithNoSuccessorGivesNoIdAndWritesNothing)
{
    ASSERT_TRUE(up());
    const bool embedded = GetParam() == SqlBackend::Sqlite;
    const QStringList lasts = embedded ? QStringList{QStringLiteral("9223372036854775807"), QStringLiteral("1e19")}
                                       : QStringList{QStringLiteral("2147483647")};
    // ISEQ_NEXT holds the id to be given next. From 9223372036854775806 the call gives that id and
    // stores 9223372036854775807. Giving that one as well would mean storing a successor beyond 64
    // bits, so the largest value itself is not handed out.
    const QString beforeLast = embedded ? QStringLiteral("9223372036854775806") : QStringLiteral("2147483646");
    const auto counter = [this] {
        EXPECT_TRUE(comm.Query(QStringLiteral("SELECT ISEQ_NEXT FROM ISEQ WHERE ISEQ_TABLE = 'IRMS'")));
        return comm.ReadField(Variant(QStringLiteral("ISEQ_NEXT")));
    };
    qint32 result = 0;
    ASSERT_TRUE(comm.Send(QStringLiteral("DELETE FROM ISEQ WHERE ISEQ_TABLE = 'IRMS'"), result));
    ASSERT_TRUE(comm.Send(
        QStringLiteral("INSERT INTO ISEQ (ISEQ_TABLE, ISEQ_NEXT) VALUES ('IRMS', ") + beforeLast + u')', result));
    Variant id;
    ASSERT_TRUE(comm.GetNextId(QStringLiteral("IRMS"), id));
    EXPECT_EQ(id.toString(), beforeLast);
    EXPECT_EQ(counter().toString(), lasts.first());
    for (const QString &last : lasts) {
        SCOPED_TRACE(last.toStdString());
        ASSERT_TRUE(comm.Send(QStringLiteral("UPDATE ISEQ SET ISEQ_NEXT = ") + last
                                  + QStringLiteral(" WHERE ISEQ_TABLE = 'IRMS'"),
                              result));
        // The value is read back before the call and compared with a second reading, not with the
        // literal, because 1e19 does not read back as it was written.
        const Variant was = counter();
        sink.errors.clear();
        // Any earlier value would do: it shows that a refused call empties the variable and does
        // not leave it alone.
        id = Variant(qint32(7));
        EXPECT_FALSE(comm.GetNextId(QStringLiteral("IRMS"), id));
        EXPECT_TRUE(id.isEmpty());
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors.back().number, DataBase_Global);
        EXPECT_TRUE(sink.errors.back().source.startsWith(QStringLiteral("CommDbs/GetNextId/")));
        EXPECT_TRUE(sink.errors.back().descr.endsWith(QStringLiteral("By Table:\"IRMS\"")));
        EXPECT_EQ(counter().toString(), was.toString());
    }
}

// Init accepts the alias although its database cannot be opened; the failure comes from Connect,
// as an exception.
TEST_P(CommDbsTest, AConnectFailureNamesUserAndAliasButNoPassword)
{
    // A file where the database's folder would be: nothing can be created.
    const auto blockedPath = [this] {
        QFile file(tempPath() + QStringLiteral("/plainfile"));
        file.open(QIODevice::WriteOnly);
        return file.fileName() + QStringLiteral("/x.sqlite");
    };
    CommDbsGlobalClass bad;
    // Each alias is a group in the ini file named by the environment variable. Driver and host are
    // copied from the working settings, so the database entry alone makes the connection fail.
    QSettings ini(QString::fromLocal8Bit(qgetenv("QOR5_DBS_ALIASES")), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Broken"));
    ini.setValue(QStringLiteral("Driver"), settings().driver);
    ini.setValue(QStringLiteral("Database"), GetParam() == SqlBackend::Sqlite ? blockedPath()
                                                                            : QStringLiteral("no_such_db"));
    ini.setValue(QStringLiteral("Host"), settings().host);
    // QSettings may hold its changes back until later, and this object is still alive when the
    // alias is read, so the file has to be written now.
    ini.sync();
    ASSERT_TRUE(bad.Init(QStringLiteral("U1"), QStringLiteral("Broken"), QStringLiteral("pw-123")));
    try {
        bad.Connect(false);
        FAIL() << "connected";
    } catch (const RaisedError &error) {
        EXPECT_EQ(error.number(), DataBase_Global);
        EXPECT_EQ(error.source(), QStringLiteral("CommDbsGlobalClass/Connect"));
        EXPECT_TRUE(error.description().startsWith(QStringLiteral("DbErrorCode:")));
        EXPECT_TRUE(error.description().endsWith(QStringLiteral(" On connect with User:\"U1\" Alias:\"Broken\"")));
        EXPECT_FALSE(error.description().contains(QStringLiteral("pw-123")));
    }
    EXPECT_EQ(bad.State(), CommOff);
    // A reconnect without objects fails as well.
    CommDbsGlobalClass never;
    EXPECT_THROW(never.Connect(true), RaisedError);
}

TEST_P(CommDbsTest, AHotelContextTakesTheConfiguredHotelAsABoundValue)
{
    PmsDatabase &db = global.DbsServer_()->database();
    SqlResult r;
    const QString node = QStringLiteral("./QOR5/GENERAL/GlobalDbsConnect0");
    // A database with a hotel context: the configured hotel is set, bound.
    ASSERT_TRUE(db.run(QStringLiteral("BEGIN SEC_CTX.SET_HOTEL_ID(:H); END;"), {{QStringLiteral("H"), Variant(QStringLiteral("1"))}}, r));
    WriteConf(node, QStringLiteral("VpdHotelId"), true, QStringLiteral("1"));
    ASSERT_TRUE(comm.Init(col));
    EXPECT_TRUE(col.value(QStringLiteral("IsVpd")).boolValue());
    EXPECT_EQ(col.value(QStringLiteral("PmsHotelId")).toString(), QStringLiteral("1"));
    EXPECT_TRUE(sink.monText().contains(QStringLiteral("Connect CommDbsClass to Hotel(VPD) \"1\"")));
    // A hotel the PMS does not know: refused, and the setting emptied.
    const QString hostile = QStringLiteral("9'); DELETE FROM YHOT; --");
    WriteConf(node, QStringLiteral("VpdHotelId"), true, hostile);
    // The whole text is handed over as a bound value, so its quote ends nothing and the DELETE
    // remains part of a hotel id that matches no row. The count of 1 below shows that YHOT was not
    // touched.
    EXPECT_FALSE(comm.Init(col));
    EXPECT_EQ(sink.errors.back().number, Config_InvValue);
    EXPECT_EQ(sink.errors.back().msgBox, 53);
    EXPECT_TRUE(ReadConf(node, QStringLiteral("VpdHotelId")).isEmpty());
    ASSERT_TRUE(db.run(QStringLiteral("SELECT COUNT(*) FROM YHOT"), r));
    EXPECT_EQ(r.rows[0].value(0).toString(), QStringLiteral("1"));
    // Without a hotel context a configured hotel is cleared.
    ASSERT_TRUE(db.run(QStringLiteral("BEGIN SEC_CTX.SET_HOTEL_ID(:H); END;"), {{QStringLiteral("H"), Variant(QString())}}, r));
    // The refused Init emptied the setting, so the hotel has to be written again for this step.
    WriteConf(node, QStringLiteral("VpdHotelId"), true, QStringLiteral("1"));
    // An unknown hotel makes Init fail, but a hotel configured where no context exists is only
    // cleared, and Init goes on.
    ASSERT_TRUE(comm.Init(col));
    EXPECT_FALSE(col.value(QStringLiteral("IsVpd")).boolValue());
    EXPECT_TRUE(ReadConf(node, QStringLiteral("VpdHotelId")).isEmpty());
}

TEST_P(CommDbsTest, TheGlobalStatusIsSwitchedOnFromItsVersion)
{
    for (const char *version : {"8.7.2.1", "", "8.7.2.2", "8.10.0.0"}) {
        SetComDllVersion(QStringLiteral("MorvaneGlobalStatus.mGlobalStatus"), QString::fromLatin1(version));
        // A fresh connection for each version, since a connected one ignores a second Connect and
        // would keep the status of the version before.
        CommDbsGlobalClass connection;
        ASSERT_TRUE(connection.Init(QStringLiteral("postgres"), QStringLiteral("Y6"), QString()));
        ASSERT_EQ(connection.Connect(false), CommSync);
        EXPECT_EQ(connection.DbsGlobalState()->switchedOn(),
                  CompareVersion(QString::fromLatin1(version), QStringLiteral("8.7.2.2")) >= 0)
            << version;
        // Connected: a second Connect touches nothing.
        DbsServer *server = connection.DbsServer_();
        EXPECT_EQ(connection.Connect(false), CommSync);
        // The same pointer shows that the server object was kept and not built again.
        EXPECT_EQ(connection.DbsServer_(), server);
    }
}

TEST_P(CommDbsTest, ReadStreamAndCardColumnsStayOffTheMonitor)
{
    ASSERT_TRUE(up());
    PmsDatabase &db = global.DbsServer_()->database();
    SqlResult r;
    // The row is written directly on the database and not through Send, so the monitor text
    // checked below can only come from the query and the field read.
    ASSERT_TRUE(db.run(QStringLiteral("INSERT INTO ICRD (ICRD_ID, ICRD_ICFG_ID, ICRD_TRACK2) VALUES (1, 1, :T)"),
                       {{QStringLiteral("T"), Variant(QStringLiteral("4000123412341234=2512"))}}, r));
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT ICRD_TRACK2 FROM ICRD")));
    // The caller gets the full value; only what is shown on the monitor is held back.
    EXPECT_EQ(comm.ReadField(Variant(QStringLiteral("ICRD_TRACK2"))).toString(), QStringLiteral("4000123412341234=2512"));
    EXPECT_FALSE(sink.monText().contains(QStringLiteral("4000123412341234")));
    QString buffer;
    ASSERT_TRUE(comm.ReadStream(QStringLiteral("SELECT ICFG_LONGDESC FROM ICFG WHERE ICFG_ID = 1"), buffer));
    EXPECT_EQ(buffer, QStringLiteral("Demo interface"));
    // ReadStream took slot 1 and gave it back. The slot stays in the list, so the count is 2, but
    // it is marked free for the next query.
    EXPECT_EQ(comm.slotCount(), 2);
    EXPECT_FALSE(comm.slotTaken(1));
}

TEST_P(CommDbsTest, ALostConnectionIsReportedOnceAndTheStateFallsToOff)
{
    ASSERT_TRUE(up());
    // Closed underneath the transport, which learns of the loss only when its state is next asked
    // for.
    global.DbsServer_()->database().close();
    sink.errors.clear();
    // The report refreshes the state, whose failure must not report again.
    EXPECT_EQ(comm.State(), CommOff);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("CommDbsClass/State/DbsServer"));
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("The connection to the database was lost")));
    EXPECT_EQ(sink.states.back(), CommOff);
    // The shared connection falls to off together with the transport that noticed the loss.
    EXPECT_EQ(global.State(), CommOff);
}

TEST_P(CommDbsTest, EmptyStatementsPrepareOrRunNothingAndRefreshNeedsItsParameters)
{
    ASSERT_TRUE(up());
    QString sql;
    // AddQuery with an empty text reserves a slot without preparing a statement; the statement can
    // be set later, as is done with slot 1 below.
    qint32 type = AddQuery;
    qint32 index = 0;
    Variant none;
    ASSERT_TRUE(comm.QueryRef(sql, type, index, none));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(comm.slotTaken(1));
    EXPECT_TRUE(comm.Query(QString(), SetQuery, 0));
    // An empty text is answered with True even for slot 7, which nothing has opened.
    EXPECT_TRUE(comm.Query(QString(), SubQuery, 7));
    // A statement opened with parameters is refreshed only with them.
    const Variant params = Variant::array({Variant::array({Variant(QStringLiteral("Id"))}),
                                           Variant::array({Variant(1)}), Variant::array({Variant(3)})});
    ASSERT_TRUE(comm.Query(QStringLiteral("SELECT ICFG_LONGDESC FROM ICFG WHERE ICFG_ID = :Id"), SetQuery, 1, params));
    sql.clear();
    type = RefrQuery;
    index = 1;
    EXPECT_FALSE(comm.QueryRef(sql, type, index, none));
    EXPECT_TRUE(sink.errors.back().descr.startsWith(QStringLiteral("ptParamInfo is necessary but was not submitted")));
    // QueryRef takes its arguments by reference and may change them, so it gets a copy of the
    // constant parameters.
    Variant given = params;
    EXPECT_TRUE(comm.QueryRef(sql, type, index, given));
    // The empty text passed in comes back filled with the statement that the slot had kept.
    EXPECT_EQ(sql, QStringLiteral("SELECT ICFG_LONGDESC FROM ICFG WHERE ICFG_ID = :Id"));
    EXPECT_EQ(comm.ReadField(Variant(QStringLiteral("ICFG_LONGDESC")), 1).toString(), QStringLiteral("Demo interface"));
}

TEST_P(CommDbsTest, AllowingSyncWithoutAConnectionCreatesNothing)
{
    ASSERT_TRUE(comm.Init(col));
    ASSERT_TRUE(global.Closed());
    // True here does not mean connected: no postings object exists and the state stays off.
    EXPECT_TRUE(comm.CommAllow(CommSync));
    EXPECT_EQ(comm.postings(), nullptr);
    EXPECT_EQ(comm.State(), CommOff);
    // The same state again calls nothing and answers True.
    EXPECT_TRUE(comm.CommAllow(CommSync));
}

// Runs each test above once per backend. GetParam() tells a test which one it has, where column
// widths or connection settings differ, and the namer supplies the suffix of the test's name.
INSTANTIATE_TEST_SUITE_P(Backends, CommDbsTest, BothBackends(), BackendNamer());

} // namespace
