// The program in database mode on the throw-away PostgreSQL cluster: the
// interface server's global connection is opened at start; the database
// server is stopped under it, the program's reconnect tick finds the link
// lost and tries again once a minute, and once the server is back the
// connection and the links come back. A charge a device sends just after
// the server went is not lost: the device is answered (it is not left
// waiting), and once the database is back the charge is booked once.
#include "program/InterfaceServerConfig.h"
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "server/DbsTestBackends.h"
#include "support/TestPorts.h"

#include <QElapsedTimer>
#include <QSettings>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace qortest;
using qor::test::PgTestCluster;

namespace {

// The alias file that names the cluster's database "Y6"; its path.
QString WriteY6Alias(const QTemporaryDir &dir, const qor::PmsDatabaseSettings &database)
{
    const QString aliases = dir.filePath(QStringLiteral("DbsAliases.ini"));
    QSettings ini(aliases, QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Y6"));
    ini.setValue(QStringLiteral("Driver"), QStringLiteral("QPSQL"));
    ini.setValue(QStringLiteral("Host"), database.host);
    ini.setValue(QStringLiteral("Database"), database.database);
    return aliases;
}

// The reconnect tick runs once a minute: a wait for it spans two minutes.
constexpr int kReconnectMs = 150000;
constexpr int kBusyMachineMs = 60000;

TEST(GlobalDbsReconnectProgramTest, TheConnectionComesBackAfterTheDatabaseServerWasStopped)
{
    if (!PgTestCluster::installed())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    PgTestCluster &cluster = PgTestCluster::instance();
    QString why;
    ASSERT_TRUE(cluster.start(why)) << why.toStdString();
    const qor::PmsDatabaseSettings database = cluster.newDatabase();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString aliases = WriteY6Alias(dir, database);
    const quint16 port = ClaimPort();
    const QString conf
        = CopyExample(dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
                      {{QStringLiteral("User=\"QORIF\""), QStringLiteral("User=\"postgres\"")},
                       {QStringLiteral("MsqTcpPort=\"5020\""), QStringLiteral("MsqTcpPort=\"%1\"").arg(port)}});
    ASSERT_FALSE(conf.isEmpty());
    QProcessEnvironment env = EmbeddedDatabaseEnvironment(dir);
    env.insert(QStringLiteral("QOR5_DBS_ALIASES"), aliases);

    Qor5Process qor5(env);
    ASSERT_TRUE(qor5.start({conf}));
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty())
        << qor5.lines().join(u'\n').toStdString();

    ASSERT_TRUE(cluster.stopServer());
    // The tick finds the link lost and tries; the server is still down.
    EXPECT_FALSE(
        qor5.waitFor(QStringLiteral("[QOR5MDI] Trying to reconnect of GlobalDbsConnect0..."), kReconnectMs).isEmpty());
    ASSERT_TRUE(cluster.startServer());
    // Back through the next reconnect (or the restart the server driver
    // asked for when it saw the database go): the links come up again.
    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), kReconnectMs).isEmpty())
        << qor5.lines().mid(qor5.lines().size() - 40).join(u'\n').toStdString();
    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
}

// A count on the cluster's database, or -1.
qint64 Count(const qor::PmsDatabaseSettings &database, const QString &sql)
{
    qint64 n = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("count"));
        db.setHostName(database.host);
        db.setDatabaseName(database.database);
        db.setUserName(QStringLiteral("postgres"));
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(sql) && query.next())
                n = query.value(0).toLongLong();
            else
                ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
        } else {
            ADD_FAILURE() << db.lastError().text().toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("count"));
    return n;
}

TEST(GlobalDbsReconnectProgramTest, AChargeSentAsTheDatabaseServerGoesIsAnsweredAndBookedOnce)
{
    if (!PgTestCluster::installed())
        GTEST_SKIP() << "PostgreSQL 15 is not installed";
    PgTestCluster &cluster = PgTestCluster::instance();
    QString why;
    ASSERT_TRUE(cluster.start(why)) << why.toStdString();
    const qor::PmsDatabaseSettings database = cluster.newDatabase();

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString aliases = WriteY6Alias(dir, database);
    const quint16 devicePort = ClaimPort();
    const quint16 wsPort = ClaimPort();
    const QString conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KovaBesideInterfaceServer(QStringLiteral("Reconnect postings"), QStringLiteral("postgres"), devicePort,
                                          wsPort)
                    .toUtf8());
    }
    QProcessEnvironment env = EmbeddedDatabaseEnvironment(dir);
    env.insert(QStringLiteral("QOR5_DBS_ALIASES"), aliases);
    Qor5Process qor5(env);
    auto tail = [&qor5] { return qor5.lines().mid(qMax(0, int(qor5.lines().size()) - 60)).join(u'\n').toStdString(); };
    ASSERT_TRUE(qor5.start({conf}));

    KovaDevicePeer device;
    device.layouts = {QStringLiteral("LR|RIPS|FLRNPTTAWSDATIP#|"), QStringLiteral("LR|RIPA|FLRNWSP#ASCTDATI|")};
    ASSERT_TRUE(device.connectTo(devicePort, WaitBound(kBusyMachineMs))) << tail();
    // The device keeps its line: a link the program takes down is
    // connected again.
    auto serve = [&](int ms, const std::function<bool()> &done) {
        QElapsedTimer t;
        t.start();
        for (;;) {
            if (done())
                return true;
            if (t.elapsed() >= WaitBound(ms))
                return false;
            if (!device.connected())
                device.connectTo(devicePort, 1000);
            device.pump(50);
        }
    };
    const QString deviceAlive = QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive");
    ASSERT_TRUE(serve(kBusyMachineMs, [&] { return !qor5.waitFor(deviceAlive, 0).isEmpty(); })) << tail();

    // The server goes; the device charges a call before the program has
    // seen it go.
    ASSERT_TRUE(cluster.stopServer());
    const QString charge = QStringLiteral("PS|RN101|PTC|TA1250|WS1|DA261219|TI101500|P#78|");
    device.send(charge);
    QString answer;
    auto answered = [&] {
        answer = device.take(QStringLiteral("PA|"), 0);
        return !answer.isEmpty();
    };
    const QString tryLine = QStringLiteral("[QOR5MDI] Trying to reconnect of GlobalDbsConnect0...");
    bool tried = false;
    serve(kReconnectMs, [&] {
        tried = tried || !qor5.waitFor(tryLine, 0).isEmpty();
        return tried;
    });
    EXPECT_TRUE(tried) << tail();
    // The device was told what became of its charge while the server was
    // down: it is never left waiting for an answer that does not come.
    const bool toldDuringOutage = answered();
    const QString outageAnswer = answer;
    ASSERT_TRUE(cluster.startServer());
    ASSERT_TRUE(toldDuringOutage) << tail();
    ASSERT_TRUE(serve(kReconnectMs, [&] { return !qor5.waitFor(deviceAlive, 0).isEmpty(); })) << tail();

    // A charge refused then is charged again and booked now; one accepted
    // then is in the ledger already. Either way it is booked once.
    if (!outageAnswer.contains(QStringLiteral("|ASOK|"))) {
        device.send(charge);
        ASSERT_TRUE(serve(kBusyMachineMs, answered)) << tail();
        EXPECT_TRUE(answer.contains(QStringLiteral("|ASOK|"))) << answer.toStdString() << tail();
    }
    const QString booked
        = QStringLiteral("SELECT COUNT(*) FROM YPST WHERE YPST_DEST_ID = '101' AND YPST_AMOUNT = 1250");
    EXPECT_EQ(Count(database, booked), 1) << outageAnswer.toStdString() << tail();

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
}

} // namespace
