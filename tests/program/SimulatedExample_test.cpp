// The program itself on the shipped simulated example: both links come alive,
// records pass both ways into the logs, a service stop by SIGTERM ends it in
// order with exit code 0, a second program on the same configuration is
// refused, and the service unit it writes passes systemd's check.
#include "program/ProgramTestKit.h"

#include <QStandardPaths>
#include <gtest/gtest.h>
#include <iostream>

using namespace qortest;

namespace {

class SimulatedExampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        ASSERT_TRUE(QFile::copy(SourcePath(QStringLiteral("examples/simulated/Qor5Config.Xml")), conf));
        QFile::setPermissions(conf, QFile::ReadOwner | QFile::WriteOwner);
    }
    QStringList logsOf(const QString &obj) const
    {
        return QDir(dir.path()).entryList({QStringLiteral("SIM_") + obj + QStringLiteral("_*.RTF")});
    }
    QTemporaryDir dir;
    QString conf;
};

// The bound of a wait for what the program does next: it ends as soon as
// that came, and only a machine busy with other test runs comes near it.
constexpr int kBusyMachineMs = 30000;

TEST_F(SimulatedExampleTest, BothLinksComeAliveAndAServiceStopEndsInOrder)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString socketPath = dir.filePath(QStringLiteral("notify"));
    NotifySocket notify(socketPath);
    env.insert(QStringLiteral("NOTIFY_SOCKET"), socketPath);
    env.insert(QStringLiteral("WATCHDOG_USEC"), QStringLiteral("2000000"));
    Qor5Process qor5(env);
    ASSERT_TRUE(qor5.start({conf}));

    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] 6 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());
    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] 6 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());
    // A record the simulated PMS made reaches the device, and one the
    // device made reaches the PMS.
    const QRegularExpression toDevice(QStringLiteral("^\\[QOR1\\] 10 <(?!Link)\\w+ xmlns="));
    const QRegularExpression toPms(QStringLiteral("^\\[PMS1\\] 10 <(?!Link)\\w+ xmlns="));
    EXPECT_FALSE(qor5.waitFor(toDevice, kBusyMachineMs).isEmpty());
    EXPECT_FALSE(qor5.waitFor(toPms, kBusyMachineMs).isEmpty());
    EXPECT_TRUE(notify.received(QStringLiteral("READY=1")));
    EXPECT_TRUE(notify.received(QStringLiteral("WATCHDOG=1")));

    QElapsedTimer stopping;
    stopping.start();
    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0) << qor5.errorText().toStdString();
    EXPECT_LT(stopping.elapsed(), kBusyMachineMs);
    EXPECT_TRUE(notify.received(QStringLiteral("STOPPING=1")));

    // Both links were ended before the program went.
    EXPECT_TRUE(qor5.lines().contains(QStringLiteral("[PMS1] 6 ChangeLinkState:End")));
    const QString serviceLog = QString::fromLocal8Bit(FileBytes(dir.filePath(QStringLiteral("qor5Service.log"))));
    EXPECT_TRUE(serviceLog.contains(QStringLiteral("] Service started\r\n"))) << serviceLog.toStdString();
    EXPECT_TRUE(serviceLog.contains(QStringLiteral("] Service stopped\r\n"))) << serviceLog.toStdString();
    EXPECT_LT(serviceLog.indexOf(QStringLiteral("Service started")),
              serviceLog.indexOf(QStringLiteral("Service stopped")));

    for (const QString obj : {QStringLiteral("QOR1"), QStringLiteral("PMS1")}) {
        const QStringList logs = logsOf(obj);
        ASSERT_EQ(logs.size(), 1) << obj.toStdString();
        const QByteArray log = FileBytes(dir.filePath(logs.first()));
        EXPECT_TRUE(log.contains("LinkAlive")) << obj.toStdString();
        EXPECT_TRUE(log.contains("xmlns=\"x-schema:")) << obj.toStdString();
    }
}

TEST_F(SimulatedExampleTest, ASecondProgramOnTheSameConfigurationIsRefused)
{
    Qor5Process first;
    ASSERT_TRUE(first.start({conf}));
    ASSERT_FALSE(first.waitFor(QStringLiteral("[PMS1] 6 ChangeLinkState:Alive"), 30000).isEmpty());

    Qor5Process second;
    ASSERT_TRUE(second.start({conf, QStringLiteral("-I")}));
    const int rc = second.finish(30000);
    EXPECT_NE(rc, 0);
    EXPECT_NE(rc, -1);
    EXPECT_TRUE(second.errorText().contains(QStringLiteral("already running")));

    first.signal(SIGINT);
    EXPECT_EQ(first.finish(30000), 0);
    // Once the first has gone, the configuration is free again.
    Qor5Process third;
    ASSERT_TRUE(third.start({conf}));
    EXPECT_FALSE(third.waitFor(QStringLiteral("[PMS1] 6 ChangeLinkState:Alive"), 30000).isEmpty());
    third.signal(SIGTERM);
    EXPECT_EQ(third.finish(30000), 0);
}

TEST_F(SimulatedExampleTest, TheServiceUnitIsWrittenAndRemoved)
{
    const QString unitDir = dir.filePath(QStringLiteral("units"));
    ASSERT_TRUE(QDir().mkpath(unitDir));
    Qor5Process write;
    ASSERT_TRUE(write.start({conf, QStringLiteral("--write-unit"), QStringLiteral("--unit-dir"), unitDir}));
    ASSERT_EQ(write.finish(30000), 0);
    const QStringList units = QDir(unitDir).entryList({QStringLiteral("*.service")});
    ASSERT_EQ(units.size(), 1);
    const QString unitPath = QDir(unitDir).filePath(units.first());
    const QString text = QString::fromUtf8(FileBytes(unitPath));
    EXPECT_TRUE(text.contains(QStringLiteral("Type=notify\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Restart=on-failure\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Description=Starts Qor5 as service via ") + conf + QStringLiteral("\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"") + conf + QStringLiteral("\" -I\n")));
    // The option's folder never reached the switch test.
    EXPECT_FALSE(write.lines().join(u'\n').contains(QStringLiteral("ConfigMode")));

    const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
    if (analyze.isEmpty()) {
        std::cout << "systemd-analyze not found: the unit is not verified" << std::endl;
    } else {
        QProcess verify;
        verify.setProcessChannelMode(QProcess::MergedChannels);
        verify.start(analyze, {QStringLiteral("verify"), unitPath});
        ASSERT_TRUE(verify.waitForFinished(30000));
        const QString output = QString::fromLocal8Bit(verify.readAll());
        EXPECT_EQ(verify.exitCode(), 0) << output.toStdString();
    }

    Qor5Process remove;
    ASSERT_TRUE(remove.start({conf, QStringLiteral("--remove-unit"), QStringLiteral("--unit-dir"), unitDir}));
    EXPECT_EQ(remove.finish(30000), 0);
    EXPECT_TRUE(QDir(unitDir).entryList({QStringLiteral("*.service")}).isEmpty());
}

// The general node's regional items take the place of the user's settings
// before the objects start; an empty one leaves the user's setting alone.
TEST_F(SimulatedExampleTest, TheRegionalItemsOfTheConfigurationAreUsed)
{
    QString text = QString::fromUtf8(FileBytes(conf));
    const QString general = QStringLiteral("LinkAlive_TimeOutErr=\"0\"");
    ASSERT_TRUE(text.contains(general));
    text.replace(general, general
                              + QStringLiteral(" Regio_CurrSymbol=\"CHF\" Regio_CurrSeparator=\",\" "
                                               "Regio_CurrDigits=\"3\" Regio_NumSeparator=\",\" Regio_NumDigits=\"\""));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text.toUtf8());
    }
    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    const QString line = qor5.waitFor(QStringLiteral("[QOR1] 5 Regional Setting used by application:"), kBusyMachineMs);
    EXPECT_TRUE(line.contains(QStringLiteral("OsCurrSymbol=\"CHF\" / OsCurrSep=\",\" / OsCurrDigits=\"3\" / "
                                             "OsNumSep=\",\"")))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("OsNumDigits=\"\""))) << line.toStdString();
    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
}

} // namespace
