// How long the tests that run real programs and peers wait for what they
// expect. Every such wait ends as soon as its condition holds, so its bound
// only matters on a machine too busy to meet it: a build with the address
// sanitizer runs the program several times slower, and the test runs share
// the machine with each other. The bounds the tests name are multiplied by
// a factor: QOR_TEST_WAIT_FACTOR in the environment when it is set, 4 in a
// sanitizer build, 1 otherwise. The test programs put the factor in their
// environment, so that the scripted peers they start (Python, reading
// QOR_TEST_WAIT_FACTOR) stretch their own waits alike.
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace qortest {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr int BuildWaitFactor = 4;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr int BuildWaitFactor = 4;
#else
inline constexpr int BuildWaitFactor = 1;
#endif
#else
inline constexpr int BuildWaitFactor = 1;
#endif

// The factor every bound of a real wait is multiplied by (1 to 100).
inline int WaitFactor()
{
    static const int factor = [] {
        bool ok = false;
        const int set = qEnvironmentVariableIntValue("QOR_TEST_WAIT_FACTOR", &ok);
        return ok ? qBound(1, set, 100) : BuildWaitFactor;
    }();
    return factor;
}

// The bound of a wait for a real program or peer: ms times the factor.
inline int WaitBound(int ms)
{
    return ms <= 0 ? ms : int(qMin<qint64>(qint64(ms) * WaitFactor(), 24 * 3600 * 1000));
}

// Puts the factor in the environment for the child processes (once, at the
// start of a test program).
inline void ExportWaitFactor()
{
    qputenv("QOR_TEST_WAIT_FACTOR", QByteArray::number(WaitFactor()));
}

// What a scripted Python peer puts in front of its code: its clock and its
// pauses are stretched by the factor of QOR_TEST_WAIT_FACTOR, so every
// deadline it sets with time.time() and every time.sleep() it makes lasts
// that many times longer (the clock still starts at the real time).
// time.monotonic, and with it the read time-outs of pyserial and sockets,
// stays as it is.
// A window that must stay shorter or longer than one of the program's own
// time-outs (which run in real time) uses _real_time() and _real_sleep().
inline const char *const PythonWaitPrelude = R"PY(
import os, time
PATIENCE = max(1.0, float(os.environ.get('QOR_TEST_WAIT_FACTOR') or 1))
_real_time, _real_sleep = time.time, time.sleep
_started = _real_time()
time.time = lambda: _started + (_real_time() - _started) / PATIENCE
time.sleep = lambda seconds: _real_sleep(seconds * PATIENCE)
)PY";

} // namespace qortest
