// The kit's guard on signals: a signal meant for a program that has ended
// fails the test that sends it and reaches no one. The sending runs in a
// second copy of this test program in a session of its own, so that a guard
// that let kill() have pid 0 would end that copy and not the test run.
#include "program/ProgramTestKit.h"

#include <QCoreApplication>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

constexpr char kChildSwitch[] = "QOR_KIT_SIGNAL_CHILD";

// Waits until the program has ended without letting QProcess notice it: no
// event loop runs here, so the process still counts as running.
bool EndsUnnoticed(Qor5Process &qor5)
{
    const pid_t pid = pid_t(qor5.process().processId());
    QElapsedTimer t;
    t.start();
    while (!ChildHasEnded(pid)) {
        if (t.elapsed() > WaitBound(30000))
            return false;
        QThread::msleep(10);
    }
    return qor5.process().state() == QProcess::Running;
}

// What the copy in its own session does.
void SignalEndedPrograms()
{
    const QStringList version{QStringLiteral("--version")};

    // Ended, and QProcess knows: its process id is 0.
    Qor5Process seen;
    ASSERT_TRUE(seen.start(version));
    ASSERT_EQ(seen.finish(30000), 0);
    ASSERT_EQ(seen.process().processId(), 0);
    EXPECT_NONFATAL_FAILURE(seen.signal(SIGTERM), "which has already ended");

    // Ended between the test's last look and the signal: QProcess has not
    // collected it yet.
    Qor5Process unnoticed;
    ASSERT_TRUE(unnoticed.start(version));
    ASSERT_TRUE(EndsUnnoticed(unnoticed));
    EXPECT_NONFATAL_FAILURE(unnoticed.signal(SIGKILL), "which has already ended");
    EXPECT_EQ(unnoticed.finish(30000), 0);
}

} // namespace

TEST(ProgramTestKit, ASignalForAnEndedProgramFailsTheTestAndReachesNoOne)
{
    if (qEnvironmentVariableIsSet(kChildSwitch)) {
        SignalEndedPrograms();
        return;
    }
    QProcess copy;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kChildSwitch), QStringLiteral("1"));
    copy.setProcessEnvironment(env);
    copy.setChildProcessModifier([] { ::setsid(); });
    const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString name = QLatin1String(self->test_suite_name()) + u'.' + QLatin1String(self->name());
    copy.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + name});
    ASSERT_TRUE(copy.waitForFinished(WaitBound(60000)));
    const QString out = QString::fromLocal8Bit(copy.readAllStandardOutput());
    const QString err = QString::fromLocal8Bit(copy.readAllStandardError());
    ASSERT_EQ(copy.exitStatus(), QProcess::NormalExit) << "the copy was signalled\n" << err.toStdString();
    EXPECT_EQ(copy.exitCode(), 0) << out.toStdString() << err.toStdString();
    // Each refused signal leaves a line that names the test.
    for (const int sig : {SIGTERM, SIGKILL})
        EXPECT_TRUE(err.contains(name + QStringLiteral(": signal %1 not sent: ").arg(sig))) << err.toStdString();
}
