// The idle wait of the workstation library.
#include "qorbusi/BusiIdleWait.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace qor::busi {

namespace {
// A deadline further ahead than this counts as reached at once (the
// library's deadline test never waits longer).
constexpr double LongestWait = 10.0;
}

BusiIdleWait::BusiIdleWait()
{
    m_round = [] { QCoreApplication::processEvents(); };
    static QElapsedTimer since;
    if (!since.isValid())
        since.start();
    m_clock = [] { return since.nsecsElapsed() / 1e9; };
}

bool BusiIdleWait::WaitForIdle(const QString &step, double maxSeconds)
{
    if (m_idle == 0)
        m_idle = 0.05;
    const double start = m_clock();
    const auto reached = [&] { return maxSeconds > LongestWait || m_clock() - start >= maxSeconds; };
    int rounds = 0;
    double longest = 0;
    double last = 0;
    for (;;) {
        const double before = m_clock();
        ++rounds;
        m_round();
        last = m_clock() - before;
        longest = qMax(longest, last);
        if (reached() || last <= m_idle)
            break;
    }
    const bool result = reached();
    if (m_line)
        m_line(QStringLiteral("Wait for Idle on %1(%2sec/%3*Loop)=%4")
                            .arg(step)
                            .arg(m_clock() - start, 0, 'f', 3)
                            .arg(rounds)
                            .arg(result ? QStringLiteral("False") : QStringLiteral("True")));
    const auto recalibrate = [&](double value) {
        if (m_line)
            m_line(QStringLiteral("Recalibrated SystemIdleTime=%1-->%2").arg(m_idle).arg(value));
        m_idle = value;
    };
    if (longest >= 0 && 8 * longest < m_idle) {
        const double candidate = 4 * longest;
        if (candidate < m_idle && candidate >= 0.001)
            recalibrate(candidate);
    } else if (last > 0 && last > m_idle) {
        recalibrate(last);
    }
    return result;
}

} // namespace qor::busi
