// Waiting for child processes without stopping the event loop.
#include "core/ProcessRunner.h"

#include "core/ChildProcess.h"
#include "core/EventLoop.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QElapsedTimer>

namespace qor {

namespace {

constexpr int stepMs = 50;
// While the loop runs, each step also gives the process a moment of real
// time, so that a wait on a virtual clock does not spin.
constexpr int realSliceMs = 1;

} // namespace

qint32 ShellWait(const QString &program, const QStringList &arguments, qint32 windowStyle, bool letEvents,
                 qint32 &timeOutSec, bool closeOnTimeOut)
{
    Q_UNUSED(windowStyle);
    std::unique_ptr<ChildProcess> process = ChildProcess::create();
    if (!process->start(program, arguments, QString()))
        throw RaisedError(System_FileNotFound, QStringLiteral("ProcessRunner/ShellWait/"),
                          QStringLiteral("Can't start \"%1\": %2").arg(program, process->errorText()));

    EventLoop &loop = EventLoop::current();
    QElapsedTimer realClock;
    realClock.start();
    const auto now = [&] { return letEvents ? loop.monotonicMs() : realClock.elapsed(); };
    loop.pump(0);

    const qint64 deadline = now() + qint64(timeOutSec) * 1000;
    qint64 closeAskedAt = -1;
    bool killed = false;
    for (;;) {
        if (letEvents)
            loop.pump(stepMs);
        if (!process->isRunning(letEvents ? realSliceMs : stepMs))
            break;
        if (timeOutSec == -1 || now() < deadline)
            continue;
        timeOutSec = 0;
        if (!closeOnTimeOut) {
            process->detach();
            return ProcessStillActive;
        }
        if (closeAskedAt < 0) {
            closeAskedAt = now();
            process->requestClose();
        } else if (!killed && now() - closeAskedAt >= ProcessCloseGraceMs) {
            killed = true;
            process->kill();
        }
    }
    return process->exitCode();
}

bool ShellRunAs(const QString &file, const QString &parameters, qint32 showValue, const QString &folder)
{
    Q_UNUSED(file);
    Q_UNUSED(parameters);
    Q_UNUSED(showValue);
    Q_UNUSED(folder);
    return false;
}

} // namespace qor
