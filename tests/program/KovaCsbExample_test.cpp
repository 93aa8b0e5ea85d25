// The program on the Kova-and-CSB example: a Kova PMS over loopback TCP and
// a CSB call-accounting system on a pseudo-terminal pair that the test
// plays itself. A check-in from the PMS reaches the switch as its record,
// and the switch's call charge comes back to the PMS as a posting.
#include "program/CsbSwitch.h"
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "program/VirtualDisplay.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The example's configuration in the test's folder, on the test's PMS port
// and the switch's line.
QString ExampleConf(const QTemporaryDir &dir, quint16 port, const QString &device)
{
    return CopyExample(dir, QStringLiteral("examples/kova-csb/Qor5Config.Xml"),
                       {{QStringLiteral("Port=\"5010\""), QStringLiteral("Port=\"%1\"").arg(port)},
                        {QStringLiteral("Device=\"/dev/ttyUSB0\""), QStringLiteral("Device=\"%1\"").arg(device)}});
}

// Ends the program; both peers stay and answer while it ends its links.
void EndWithPeers(Qor5Process &qor5, KovaPmsPeer &pms, CsbSwitch &csb)
{
    qor5.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(30000)) {
        pms.pump(50);
        csb.pump(50);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << qor5.lines().mid(qor5.lines().size() - 30).join(u'\n').toStdString();
}

TEST(KovaCsbExampleTest, ACheckInReachesTheSwitchAndACallComesBackAsAPosting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CsbSwitch csb;
    ASSERT_TRUE(csb.device().startsWith(QStringLiteral("/dev/"))) << csb.device().toStdString();
    const quint16 port = FreePort();
    const QString conf = ExampleConf(dir, port, csb.device());
    ASSERT_FALSE(conf.isEmpty());

    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    KovaPmsPeer pms;
    ASSERT_TRUE(pms.connectTo(port, 30000));
    ASSERT_TRUE(pms.startLink());
    // The switch's schemas reach the PMS as its link records.
    EXPECT_TRUE(pms.received.contains(QStringLiteral("LR|RIPS|FLRNTADUDDPTSOIDMPM#MADATI|")))
        << pms.received.join(u'\n').toStdString();
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty());

    pms.send(QStringLiteral("GI|RN101|G#4711|GNSmith|GTDr.|GLEA|"));
    ASSERT_TRUE(csb.pump(30000, QStringLiteral("R101\\"))) << csb.records.join(u'\n').toStdString();
    // The language goes through the object's language table (English is
    // "01" in the default one), the guest number is padded to five.
    EXPECT_EQ(csb.records.last().toStdString(), "R101\\I\\NSmith_Dr._01_0__04711\\");

    // A call: 12 in charge at 16:15, ten units of six seconds, 3 meter pulses.
    const int acksBefore = csb.acks;
    csb.send("R101\\G0012_1615_10_123_3\\");
    QElapsedTimer acked;
    acked.start();
    while (csb.acks == acksBefore && acked.elapsed() < WaitBound(30000))
        csb.pump(50);
    EXPECT_GT(csb.acks, acksBefore) << "the program did not acknowledge the call record";
    const QString posting = pms.take(QStringLiteral("PS|"), 30000);
    ASSERT_FALSE(posting.isEmpty()) << pms.received.join(u'\n').toStdString();
    const QStringList fields = posting.split(u'|');
    for (const QString &field :
         {QStringLiteral("RN101"), QStringLiteral("TA12"), QStringLiteral("DU000100"), QStringLiteral("DD123"),
          QStringLiteral("SOG"), QStringLiteral("MP3"), QStringLiteral("TI161500")})
        EXPECT_TRUE(fields.contains(field)) << field.toStdString() << " in " << posting.toStdString();

    EndWithPeers(qor5, pms, csb);
}

// The road of the device window's "receive:" entry on the real line, with
// the program's windows on a virtual display: the sample call record that
// the record-entry form offers for PostSimple, sent by the switch itself, is
// taken by the program and reaches the PMS as the posting the form's record
// makes (the menu and the form are the windowed test's, tests/gui).
TEST(KovaCsbExampleTest, TheSwitchsSampleCallRecordReachesThePmsAsItsPosting)
{
    const QString sample = CsbTableSample(QStringLiteral("PostSimple"));
    ASSERT_FALSE(sample.isEmpty()) << "CSB's table has no sample call record";
    VirtualDisplay display;
    if (!display.start())
        GTEST_SKIP() << display.why().toStdString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CsbSwitch csb;
    ASSERT_TRUE(csb.device().startsWith(QStringLiteral("/dev/"))) << csb.device().toStdString();
    const quint16 port = FreePort();
    const QString conf = ExampleConf(dir, port, csb.device());
    ASSERT_FALSE(conf.isEmpty());

    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = display.environment();
    // The windows' places and the host key stay in the test.
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    Qor5Process qor5(env);
    ASSERT_TRUE(qor5.start({conf}));
    KovaPmsPeer pms;
    ASSERT_TRUE(pms.connectTo(port, 30000));
    ASSERT_TRUE(pms.startLink());
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty());
    // Its main window stands on the display under the example's caption.
    if (VirtualDisplay::CanListWindows()) {
        const QStringList windows = display.windowNames();
        EXPECT_FALSE(windows.filter(QStringLiteral("Kova and CSB example")).isEmpty())
            << windows.join(u'|').toStdString();
    }

    const int acksBefore = csb.acks;
    csb.send(sample.toLatin1());
    QElapsedTimer acked;
    acked.start();
    while (csb.acks == acksBefore && acked.elapsed() < WaitBound(30000))
        csb.pump(50);
    EXPECT_GT(csb.acks, acksBefore) << "the program did not acknowledge the sample record";
    const QString posting = pms.take(QStringLiteral("PS|"), 30000);
    ASSERT_FALSE(posting.isEmpty()) << pms.received.join(u'\n').toStdString();
    // 9 in charge at 16:15, twelve units of six seconds, no meter pulses.
    const QStringList fields = posting.split(u'|');
    for (const QString &field : {QStringLiteral("RN101"), QStringLiteral("TA9"), QStringLiteral("DU000112"),
                                 QStringLiteral("DD01234567890"), QStringLiteral("MP0"), QStringLiteral("TI161500")})
        EXPECT_TRUE(fields.contains(field)) << field.toStdString() << " in " << posting.toStdString();

    EndWithPeers(qor5, pms, csb);
}

} // namespace
