#include "core/ChildProcess.h"
#include "core/ProcessRunner.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// What the scripted process saw and how it behaves on the virtual clock.
struct Script
{
    bool startFails = false;
    qint64 endsAtMs = -1; // -1: runs until closed or killed
    qint32 exitCode = 0;
    bool obeysClose = true;
    qint64 closeTakesMs = 300;
    qint32 closedExitCode = 0;

    QString program;
    QStringList arguments;
    qint64 closeAskedAtMs = -1;
    qint64 killedAtMs = -1;
    bool detached = false;
};

class ScriptedProcess : public ChildProcess
{
public:
    ScriptedProcess(Script &script, VirtualEventLoop &loop) : m_script(script), m_loop(loop) {}

    bool start(const QString &program, const QStringList &arguments, const QString &) override
    {
        m_script.program = program;
        m_script.arguments = arguments;
        return !m_script.startFails;
    }
    QString errorText() const override { return "No such file or directory"; }
    bool isRunning(int) override { return m_script.endsAtMs < 0 || m_loop.monotonicMs() < m_script.endsAtMs; }
    qint32 exitCode() const override { return m_script.exitCode; }
    void requestClose() override
    {
        m_script.closeAskedAtMs = m_loop.monotonicMs();
        if (m_script.obeysClose) {
            m_script.endsAtMs = m_loop.monotonicMs() + m_script.closeTakesMs;
            m_script.exitCode = m_script.closedExitCode;
        }
    }
    void kill() override
    {
        m_script.killedAtMs = m_loop.monotonicMs();
        m_script.endsAtMs = m_loop.monotonicMs();
        m_script.exitCode = 128 + 9;
    }
    void detach() override { m_script.detached = true; }

private:
    Script &m_script;
    VirtualEventLoop &m_loop;
};

class ShellWaitOnVirtualTime : public qortest::VirtualTimeTest
{
protected:
    void SetUp() override
    {
        previous = ChildProcess::installFactory([this] { return std::make_unique<ScriptedProcess>(script, loop); });
    }
    void TearDown() override { ChildProcess::installFactory(previous); }

    Script script;
    ChildProcess::Factory previous;
};

TEST_F(ShellWaitOnVirtualTime, ReturnsTheExitCodeWhenTheProgramEndsInTime)
{
    script.endsAtMs = 1200;
    script.exitCode = 3;
    qint32 timeOut = 5;
    const QStringList args{"-to", "ops@example.com", "-subject", "Error \"QOR1\"; rm -rf /"};
    EXPECT_EQ(ShellWait("/usr/bin/mailer", args, 2, true, timeOut, false), 3);
    EXPECT_EQ(timeOut, 5);
    EXPECT_EQ(script.program, "/usr/bin/mailer");
    EXPECT_EQ(script.arguments, args);
    EXPECT_GE(loop.monotonicMs(), 1200);
    EXPECT_LT(loop.monotonicMs(), 1300);
}

TEST_F(ShellWaitOnVirtualTime, TimeOutLeavesTheProgramRunningAndReportsStillActive)
{
    qint32 timeOut = 5;
    EXPECT_EQ(ShellWait("/usr/bin/tool", {}, 0, true, timeOut, false), ProcessStillActive);
    EXPECT_EQ(timeOut, 0);
    EXPECT_TRUE(script.detached);
    EXPECT_EQ(script.closeAskedAtMs, -1);
    EXPECT_GE(loop.monotonicMs(), 5000);
    EXPECT_LT(loop.monotonicMs(), 5100);
}

TEST_F(ShellWaitOnVirtualTime, WithoutLimitWaitsAsLongAsTheProgramRuns)
{
    script.endsAtMs = 3 * 3600 * 1000;
    script.exitCode = 0;
    qint32 timeOut = -1;
    EXPECT_EQ(ShellWait("/usr/bin/archiver", {"a", "x.zip"}, 2, true, timeOut, true), 0);
    EXPECT_EQ(timeOut, -1);
    EXPECT_GE(loop.monotonicMs(), script.endsAtMs);
}

TEST_F(ShellWaitOnVirtualTime, CloseOnTimeOutAsksTheProgramToEnd)
{
    script.closedExitCode = 1;
    qint32 timeOut = 2;
    EXPECT_EQ(ShellWait("/usr/bin/tool", {}, 0, true, timeOut, true), 1);
    EXPECT_EQ(timeOut, 0);
    EXPECT_GE(script.closeAskedAtMs, 2000);
    EXPECT_LT(script.closeAskedAtMs, 2100);
    EXPECT_EQ(script.killedAtMs, -1);
    EXPECT_FALSE(script.detached);
}

TEST_F(ShellWaitOnVirtualTime, AProgramThatIgnoresTheCloseRequestIsEndedAfterTheGrace)
{
    script.obeysClose = false;
    qint32 timeOut = 2;
    EXPECT_EQ(ShellWait("/usr/bin/stubborn", {}, 0, true, timeOut, true), 137);
    EXPECT_EQ(timeOut, 0);
    EXPECT_GE(script.killedAtMs - script.closeAskedAtMs, ProcessCloseGraceMs);
    EXPECT_LT(script.killedAtMs - script.closeAskedAtMs, ProcessCloseGraceMs + 100);
}

TEST_F(ShellWaitOnVirtualTime, TimersKeepTickingWhileItWaits)
{
    script.endsAtMs = 10'000;
    int ticks = 0;
    auto timer = loop.createTimer();
    timer->setTickHandler([&] { ++ticks; });
    timer->setInterval(1000);
    timer->setEnabled(true);
    qint32 timeOut = -1;
    ShellWait("/usr/bin/tool", {}, 0, true, timeOut, false);
    EXPECT_GE(ticks, 10);
}

TEST_F(ShellWaitOnVirtualTime, AProgramThatCannotStartRaises)
{
    script.startFails = true;
    qint32 timeOut = 5;
    try {
        ShellWait("/no/such/program", {}, 0, true, timeOut, false);
        FAIL() << "no error";
    } catch (const RaisedError &e) {
        EXPECT_EQ(e.number(), System_FileNotFound);
        EXPECT_TRUE(e.description().contains("/no/such/program"));
    }
}

// Real programs: bounded real waits, no timing checks.
class ShellWaitOnRealPrograms : public qortest::VirtualTimeTest
{
};

TEST_F(ShellWaitOnRealPrograms, ArgumentsArriveAsTheyAreWithoutAShell)
{
    const QString tricky = "a b;$(touch /tmp/never) `x` \"q\" | >out *";
    for (bool letEvents : {true, false}) {
        qint32 timeOut = -1;
        EXPECT_EQ(ShellWait("test", {tricky, "=", tricky}, 0, letEvents, timeOut, false), 0) << letEvents;
        EXPECT_EQ(ShellWait("test", {tricky, "=", "a"}, 0, letEvents, timeOut, false), 1) << letEvents;
    }
}

TEST_F(ShellWaitOnRealPrograms, ProgramGetsNoInputToWaitFor)
{
    // cat ends at once on end of input; with input left open it would run
    // into the time-out.
    qint32 timeOut = 10;
    EXPECT_EQ(ShellWait("cat", {}, 0, false, timeOut, true), 0);
    EXPECT_EQ(timeOut, 10);
}

TEST_F(ShellWaitOnRealPrograms, MissingProgramRaises)
{
    qint32 timeOut = 1;
    EXPECT_THROW(ShellWait("/no/such/program-qor5", {}, 0, false, timeOut, false), RaisedError);
}

TEST_F(ShellWaitOnRealPrograms, CloseOnTimeOutEndsALongRunningProgram)
{
    qint32 timeOut = 1;
    const qint32 code = ShellWait("sleep", {"30"}, 0, false, timeOut, true);
    EXPECT_EQ(timeOut, 0);
    EXPECT_NE(code, 0);
    EXPECT_NE(code, ProcessStillActive);
}

TEST(ShellRunAs, ElevatedStartIsNotAvailable)
{
    EXPECT_FALSE(ShellRunAs("regtool", "/s component", 1, "/tmp"));
}

} // namespace
