// The event loop as the program's objects see it: timers made at run time, a
// wait that lets pending events run, work posted for later, a monotonic clock
// for deadlines and a wall clock for record dates. The program runs on the Qt
// loop; tests install a virtual-time loop in which waiting advances time.
#pragma once

#include "core/Timer.h"

#include <QDateTime>
#include <functional>
#include <memory>

class QObject;

namespace qor {

class EventLoop
{
public:
    virtual ~EventLoop() = default;

    virtual std::unique_ptr<Timer> createTimer() = 0;
    // Lets pending events and due timers run for ms milliseconds; 0 runs
    // what is pending now. Callers may be entered again while they wait.
    virtual void pump(int ms) = 0;
    // Runs fn from the loop, after the current event has finished.
    virtual void post(std::function<void()> fn) = 0;
    // Milliseconds on a clock that never jumps.
    virtual qint64 monotonicMs() const = 0;
    // Local wall-clock time.
    virtual QDateTime now() const = 0;
    // The same wall clock as milliseconds since 1970 (UTC): no time-zone
    // work, for stamps taken many times a second.
    virtual qint64 nowMs() const { return now().toMSecsSinceEpoch(); }

    // Deletes an object from the loop, never while its own call is still on
    // the stack.
    void releaseLater(QObject *object);

    // How many waits of pump are running now, one inside the other. Work
    // that deletes objects waits for the outermost level, where none of
    // their calls can be on the stack.
    static int pumpDepth();

    // The loop in force: the installed one, else the process's Qt loop.
    static EventLoop &current();
    // Installs a loop (nullptr restores the Qt loop); returns the previous.
    static EventLoop *install(EventLoop *loop);

protected:
    // Counts one wait of pump for its life.
    class PumpScope
    {
    public:
        PumpScope();
        ~PumpScope();
        PumpScope(const PumpScope &) = delete;
        PumpScope &operator=(const PumpScope &) = delete;
    };
};

// Installs a loop for the life of the scope.
class ScopedEventLoop
{
public:
    explicit ScopedEventLoop(EventLoop *loop) : m_previous(EventLoop::install(loop)) {}
    ~ScopedEventLoop() { EventLoop::install(m_previous); }
    ScopedEventLoop(const ScopedEventLoop &) = delete;
    ScopedEventLoop &operator=(const ScopedEventLoop &) = delete;

private:
    EventLoop *m_previous;
};

} // namespace qor
