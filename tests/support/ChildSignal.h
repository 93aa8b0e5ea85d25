// Signals from a test to a child process it started. A child that has ended
// has no process id any more (QProcess gives 0), and kill() with 0 or a
// negative id signals the caller's whole process group: the test program,
// ctest and the script that runs them. So a signal goes only to a child that
// still runs; one meant for a child that has already ended is sent to no one,
// fails the current test and leaves a line on stderr that names the test.
#pragma once

#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>

namespace qortest {

// The running test as "Suite.Name", or a text that says there is none.
inline std::string CurrentTestName()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!test)
        return "(no test running)";
    return std::string(test->test_suite_name()) + '.' + test->name();
}

// Whether the child with this id has ended and waits to be collected.
// WNOWAIT leaves it to QProcess to collect; __WALL also sees a child that
// was started without an exit signal.
inline bool ChildHasEnded(pid_t pid)
{
    siginfo_t info{};
    return ::waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT | __WALL) == 0 && info.si_pid == pid;
}

// Sends sig to child while it runs and returns true; otherwise sends
// nothing, fails the current test and returns false.
inline bool SignalChild(QProcess &child, int sig)
{
    const qint64 pid = child.processId();
    // Until QProcess has collected an ended child its id stays its own, so
    // the check and the signal cannot reach another process.
    const bool running = child.state() == QProcess::Running && pid > 0 && !ChildHasEnded(pid_t(pid));
    if (running && ::kill(pid_t(pid), sig) == 0)
        return true;
    const std::string test = CurrentTestName();
    const std::string program = child.program().toStdString();
    std::string how = "has already ended";
    if (child.state() == QProcess::NotRunning)
        how += child.exitStatus() == QProcess::CrashExit ? " (crashed)"
                                                           : " (exit code " + std::to_string(child.exitCode()) + ")";
    std::fprintf(stderr, "%s: signal %d not sent: %s %s\n", test.c_str(), sig, program.c_str(), how.c_str());
    ADD_FAILURE() << test << " signals " << program << " (signal " << sig << "), which " << how;
    return false;
}

} // namespace qortest
