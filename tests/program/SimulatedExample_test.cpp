// The program itself on the shipped simulated example: both links come alive,
// records with their sample values pass both ways into the logs without an
// error, a service stop by SIGTERM ends it in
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

    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());
    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());
    // A record the simulated PMS made reaches the device, and one the
    // device made reaches the PMS.
    const QRegularExpression toDevice(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] <- <(?!Link)\\w+ xmlns="));
    const QRegularExpression toPms(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] <- <(?!Link)\\w+ xmlns="));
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
    EXPECT_FALSE(qor5.lines().filter(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:End")).isEmpty());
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

// What a newcomer sees of the shipped example: readable lines, records with
// their sample values both ways, no error, and the logs beside the
// configuration however the program was started.
TEST_F(SimulatedExampleTest, AHeadlessRunShowsReadableLinesAndRecordsWithValuesWithoutAnError)
{
    QTemporaryDir elsewhere;
    Qor5Process qor5;
    qor5.process().setWorkingDirectory(elsewhere.path());
    ASSERT_TRUE(qor5.start({QStringLiteral("--headless"), conf}));

    // The check-in leaves the PMS and reaches the device; the device's
    // wake-up call reaches the PMS.
    const QString stamp = QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3} ");
    for (const QString &record : {QStringLiteral("\\[PMS1\\] -> <GuestIn [^>]*RoomNum=\"101\" GuestNum=\"4711\""),
                                  QStringLiteral("\\[QOR1\\] <- <GuestIn [^>]*RoomNum=\"101\" GuestNum=\"4711\""),
                                  QStringLiteral("\\[QOR1\\] -> <WakeupSet [^>]*RoomNum=\"101\""),
                                  QStringLiteral("\\[PMS1\\] <- <WakeupSet [^>]*RoomNum=\"101\"")})
        EXPECT_FALSE(qor5.waitFor(QRegularExpression(stamp + record), kBusyMachineMs).isEmpty())
            << record.toStdString() << "\n"
            << qor5.lines().mid(qMax(0, int(qor5.lines().size()) - 40)).join(u'\n').toStdString();
    qor5.signal(SIGTERM);
    ASSERT_EQ(qor5.finish(kBusyMachineMs), 0) << qor5.errorText().toStdString();

    const QStringList lines = qor5.lines();
    // The link states go by their names, each schema is one line, and no
    // line is an error.
    EXPECT_FALSE(lines.filter(QRegularExpression(stamp + QStringLiteral("\\[PMS1\\] Link: Alive \\(0\\)$"))).isEmpty());
    EXPECT_EQ(
        lines.filter(QRegularExpression(QStringLiteral("\\[QOR1\\] -> Schema GuestInSchema_O \\(\\d+ characters\\)$")))
            .size(),
        1);
    for (const QString &line : lines) {
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\[\\w+\\] -?\\d+ -?\\d+")).match(line).hasMatch())
            << line.toStdString();
        EXPECT_FALSE(QRegularExpression(QStringLiteral("\\] Error |-Code:|<AttributeType")).match(line).hasMatch())
            << line.toStdString();
        EXPECT_FALSE(line.contains(QStringLiteral("=\"\"")) && line.contains(QStringLiteral("RoomNum=\"\"")))
            << line.toStdString();
    }
    // The logs are beside the configuration, nothing is in the folder the
    // program was started in.
    EXPECT_EQ(logsOf(QStringLiteral("QOR1")).size(), 1);
    EXPECT_EQ(logsOf(QStringLiteral("PMS1")).size(), 1);
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

// A log folder the configuration names is taken from the configuration's
// folder, not from the folder the program was started in.
TEST_F(SimulatedExampleTest, ARelativeLogFolderIsTheConfigurationsFolder)
{
    QFile file(conf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(file.readAll());
    file.close();
    ASSERT_EQ(text.count(QStringLiteral("LogFileType=\"RTF\"")), 2);
    text.replace(QStringLiteral("LogFileType=\"RTF\""), QStringLiteral("LogFileType=\"TXT\""));
    text.replace(QStringLiteral("LogFileName=\".\\&lt;FktLogo&gt;_&lt;ObjName&gt;_&lt;dd&gt;.RTF\""),
                 QStringLiteral("LogFileName=\"logs\\&lt;FktLogo&gt;_&lt;ObjName&gt;.TXT\""));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text.toUtf8());
    file.close();

    QTemporaryDir elsewhere;
    Qor5Process qor5;
    qor5.process().setWorkingDirectory(elsewhere.path());
    ASSERT_TRUE(qor5.start({QStringLiteral("--headless"), conf}));
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] <- <GuestIn "), kBusyMachineMs).isEmpty());
    qor5.signal(SIGTERM);
    ASSERT_EQ(qor5.finish(kBusyMachineMs), 0) << qor5.errorText().toStdString();
    const QByteArray log = FileBytes(dir.filePath(QStringLiteral("logs/SIM_QOR1.TXT")));
    EXPECT_TRUE(log.contains("<GuestIn ")) << log.size();
    EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << QDir(elsewhere.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).join(u' ').toStdString();
}

TEST_F(SimulatedExampleTest, ASecondProgramOnTheSameConfigurationIsRefused)
{
    Qor5Process first;
    ASSERT_TRUE(first.start({conf}));
    ASSERT_FALSE(first.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty());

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
    EXPECT_FALSE(third.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty());
    third.signal(SIGTERM);
    EXPECT_EQ(third.finish(30000), 0);
}

TEST_F(SimulatedExampleTest, TheServiceUnitIsWrittenAndRemoved)
{
    // The unit folder is made when it is not there yet.
    const QString unitDir = dir.filePath(QStringLiteral("units/system"));
    Qor5Process write;
    ASSERT_TRUE(write.start({conf, QStringLiteral("--write-unit"), QStringLiteral("--unit-dir"), unitDir}));
    ASSERT_EQ(write.finish(30000), 0);
    const QStringList units = QDir(unitDir).entryList({QStringLiteral("*.service")});
    ASSERT_EQ(units.size(), 1);
    // A name a person can type: the configuration's folder names it.
    EXPECT_EQ(units.first(), QStringLiteral("qor5-") + QFileInfo(dir.path()).fileName() + QStringLiteral(".service"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^qor5-[A-Za-z0-9_.-]+\\.service$")).match(units.first()).hasMatch());
    const QString unitPath = QDir(unitDir).filePath(units.first());
    const QString text = QString::fromUtf8(FileBytes(unitPath));
    EXPECT_TRUE(text.contains(QStringLiteral("Type=notify\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Restart=on-failure\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Description=Starts Qor5 as service via ") + conf + QStringLiteral("\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\"") + conf + QStringLiteral("\" -I\n")));
    // A system user of its own in systemd's sandbox, writing only to the
    // configuration's folder.
    for (const char *line : {"User=qor5\n", "SupplementaryGroups=dialout\n", "NoNewPrivileges=yes\n",
                             "ProtectSystem=strict\n", "PrivateTmp=yes\n"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("\nReadWritePaths=") + dir.path() + u'\n')) << text.toStdString();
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
        // The sandbox keeps the exposure systemd reckons low (its scale is
        // tenths: 40 is "4.0 OK").
        QProcess security;
        security.setProcessChannelMode(QProcess::MergedChannels);
        security.start(analyze, {QStringLiteral("security"), QStringLiteral("--offline=true"),
                                 QStringLiteral("--threshold=40"), unitPath});
        ASSERT_TRUE(security.waitForFinished(30000));
        const QString report = QString::fromLocal8Bit(security.readAll());
        EXPECT_EQ(security.exitCode(), 0) << report.toStdString();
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
    const QString line = qor5.waitFor(QStringLiteral("[QOR1] MessLvl2 Regional Setting used by application:"), kBusyMachineMs);
    EXPECT_TRUE(line.contains(QStringLiteral("OsCurrSymbol=\"CHF\" / OsCurrSep=\",\" / OsCurrDigits=\"3\" / "
                                             "OsNumSep=\",\"")))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QStringLiteral("OsNumDigits=\"\""))) << line.toStdString();
    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
}

} // namespace
