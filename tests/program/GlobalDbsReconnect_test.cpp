// The program in database mode on the throw-away PostgreSQL cluster: the
// interface server's global connection is opened at start; the database
// server is stopped under it, the program's reconnect tick finds the link
// lost and tries again once a minute, and once the server is back the
// connection and the links come back.
#include "program/ProgramTestKit.h"
#include "server/DbsTestBackends.h"
#include "support/TestPorts.h"

#include <QSettings>
#include <gtest/gtest.h>

using namespace qortest;
using qor::test::PgTestCluster;

namespace {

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
    const QString aliases = dir.filePath(QStringLiteral("DbsAliases.ini"));
    {
        QSettings ini(aliases, QSettings::IniFormat);
        ini.beginGroup(QStringLiteral("Y6"));
        ini.setValue(QStringLiteral("Driver"), QStringLiteral("QPSQL"));
        ini.setValue(QStringLiteral("Host"), database.host);
        ini.setValue(QStringLiteral("Database"), database.database);
    }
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

} // namespace
