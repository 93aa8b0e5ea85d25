// Waits on the event loop in short steps.
#include "core/Waits.h"

#include "core/CommandLine.h"
#include "core/CpuUsage.h"
#include "core/EventLoop.h"

#include <QDebug>

#include <algorithm>
#include <exception>

namespace qor {

namespace {
constexpr int LoadSampleMs = 1000;
constexpr int LoadStepMs = 100;
}

void WaitMs(qint32 waitMs, qint32 pauseMs)
{
    EventLoop &loop = EventLoop::current();
    const qint64 wait = std::clamp<qint64>(waitMs, 0, qint64(MaxWaitSeconds) * 1000);
    // A pause of 0 still lets time pass between the cycles.
    const int pause = std::max(pauseMs, 1);
    const qint64 deadline = loop.monotonicMs() + wait;
    try {
        do {
            loop.pump(pause);
        } while (loop.monotonicMs() < deadline);
    } catch (const std::exception &error) {
        // A failure ends the wait; the caller goes on as after the wait.
        qWarning() << "WaitMs ended early:" << error.what();
    }
}

bool WaitForCpuLoadBelow(int percent, int maxSeconds, const std::function<int()> &load)
{
    const std::function<int()> sample = load ? load : std::function<int()>(GetCpuUsage);
    EventLoop &loop = EventLoop::current();
    const qint64 deadline = loop.monotonicMs() + qint64(std::clamp(maxSeconds, 0, MaxWaitSeconds)) * 1000;
    try {
        sample(); // starts the measurement
        while (loop.monotonicMs() < deadline) {
            const qint64 next = std::min(loop.monotonicMs() + LoadSampleMs, deadline);
            while (loop.monotonicMs() < next)
                loop.pump(int(std::min<qint64>(LoadStepMs, next - loop.monotonicMs())));
            const int current = sample();
            if (current < 0)
                return false;
            if (current < percent)
                return true;
        }
    } catch (const std::exception &error) {
        qWarning() << "The wait for a low processor load ended early:" << error.what();
    }
    return false;
}

bool WaitForCmdCpuLoad(const std::function<int()> &load)
{
    const int percent = GetCmdCpuWaitPercent();
    if (percent == 0)
        return true;
    return WaitForCpuLoadBelow(percent, MaxWaitSeconds, load);
}

} // namespace qor
