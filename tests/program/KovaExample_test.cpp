// The program on the Kova-over-TCP example, reached over loopback by a Kova
// PMS: the shipped peer script, and a peer in the test that is killed in the
// middle and comes back.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

class KovaExampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        port = FreePort();
        conf = CopyExample(dir, QStringLiteral("examples/kova-tcp/Qor5Config.Xml"),
                           {{QStringLiteral("Port=\"5010\""), QStringLiteral("Port=\"%1\"").arg(port)}});
        ASSERT_FALSE(conf.isEmpty());
    }
    QTemporaryDir dir;
    QString conf;
    quint16 port = 0;
};

// The bound of a wait for what the program does next: it ends as soon as
// that came, and only a machine busy with other test runs comes near it.
constexpr int kBusyMachineMs = 30000;

const QRegularExpression
    kCheckIn(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] <- <GuestIn [^>]*RoomNum=\"101\" GuestNum=\"4711\""));

TEST_F(KovaExampleTest, ThePeerScriptRunsTheRecordsBothWays)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"), {QStringLiteral("/usr/bin")});
    if (python.isEmpty())
        GTEST_SKIP() << "no python3 to run the peer script";
    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 Init CommTcpServClass"), 30000).isEmpty());

    QProcess peer;
    peer.setProcessChannelMode(QProcess::MergedChannels);
    // The peer holds the link a second (times the wait factor) after its
    // records, so that the answers of a slow program still come in.
    peer.start(python, {SourcePath(QStringLiteral("scripts/kova-pms-peer")), QStringLiteral("--port"),
                        QString::number(port), QStringLiteral("--hold"), QString::number(WaitFactor()),
                        QStringLiteral("--connect-timeout"), QString::number(WaitBound(30000) / 1000)});
    ASSERT_TRUE(peer.waitForFinished(WaitBound(60000)));
    const QString said = QString::fromLocal8Bit(peer.readAll());
    EXPECT_EQ(peer.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("link alive"))) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("<< KA|WS1|"))) << said.toStdString();

    EXPECT_FALSE(qor5.waitFor(kCheckIn, 30000).isEmpty());
    EXPECT_FALSE(qor5.waitFor(QRegularExpression(QStringLiteral(
                                  "^\\S+ \\S+ \\[QOR1\\] <- <GuestdataChange [^>]*RoomNum=\"102\" RoomOldNum=\"101\"")),
                              30000)
                     .isEmpty());
    EXPECT_FALSE(
        qor5.waitFor(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] <- <GuestOut [^>]*RoomNum=\"102\"")),
                     30000)
            .isEmpty());
    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(30000), 0);
}

TEST_F(KovaExampleTest, ThePmsLinkComesBackAfterThePeerWasKilled)
{
    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));

    KovaPmsPeer peer;
    ASSERT_TRUE(peer.connectTo(port, kBusyMachineMs));
    ASSERT_TRUE(peer.startLink());
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());

    peer.send(QStringLiteral("GI|RN101|G#4711|GNSmith|GLEA|"));
    EXPECT_FALSE(qor5.waitFor(kCheckIn, kBusyMachineMs).isEmpty());
    peer.send(QStringLiteral("KR|KT1|WS7|RN101|G#4711|"));
    EXPECT_EQ(peer.take(QStringLiteral("KA|"), kBusyMachineMs), QStringLiteral("KA|WS7|"));

    // The PMS goes away without a word: the device link falls back with it.
    peer.kill();
    EXPECT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:CommOff"), kBusyMachineMs).isEmpty());
    EXPECT_FALSE(
        qor5.waitFor(QRegularExpression(QStringLiteral(
                         "^\\S+ \\S+ \\[QOR1\\] (Link: CommOff \\(-8\\)|MessLvl3 ChangeLinkState:(End|CommOff))$")),
                     kBusyMachineMs)
            .isEmpty());

    // It comes back: the links start again and records pass as before.
    KovaPmsPeer again;
    ASSERT_TRUE(again.connectTo(port, kBusyMachineMs));
    ASSERT_TRUE(again.startLink());
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), kBusyMachineMs).isEmpty());
    again.send(QStringLiteral("GI|RN201|G#4712|GNJones|GLEA|"));
    again.send(QStringLiteral("KR|KT1|WS8|RN201|G#4712|"));
    EXPECT_FALSE(qor5.waitFor(QRegularExpression(QStringLiteral(
                                  "^\\S+ \\S+ \\[QOR1\\] <- <GuestIn [^>]*RoomNum=\"201\" GuestNum=\"4712\"")),
                              kBusyMachineMs)
                     .isEmpty());
    EXPECT_EQ(again.take(QStringLiteral("KA|"), kBusyMachineMs), QStringLiteral("KA|WS8|"));

    qor5.signal(SIGTERM);
    // The PMS stays and answers while the program ends its links.
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(kBusyMachineMs)) {
        again.pump(100);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << qor5.lines().mid(qor5.lines().size() - 30).join(u'\n').toStdString();
}

} // namespace
