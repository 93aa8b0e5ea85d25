// A watchdog for runs that must return within a time of real time. A run
// that has not returned by then never may (a handler in an endless loop on
// the thread that runs the test), so the watchdog prints the run's label on
// the error stream and ends the program with a failure: the hang is named,
// and the test runner does not wait for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

namespace qor::test {

class RunWatchdog
{
public:
    explicit RunWatchdog(std::chrono::milliseconds limit) : m_limit(limit), m_thread([this] { watch(); }) {}
    ~RunWatchdog()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    RunWatchdog(const RunWatchdog &) = delete;
    RunWatchdog &operator=(const RunWatchdog &) = delete;

    void start(std::string label)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_label = std::move(label);
        m_deadline = Clock::now() + m_limit;
        m_armed = true;
    }
    // The time the run took.
    std::chrono::milliseconds stop()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = false;
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - (m_deadline - m_limit));
    }

private:
    using Clock = std::chrono::steady_clock;

    void watch()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            if (m_armed && Clock::now() >= m_deadline) {
                std::fprintf(stderr, "\n%s: no return within %lld ms of real time\n", m_label.c_str(),
                             static_cast<long long>(m_limit.count()));
                std::fflush(stderr);
                std::fflush(stdout);
                std::_Exit(EXIT_FAILURE);
            }
            m_wake.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    const std::chrono::milliseconds m_limit;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_label;
    Clock::time_point m_deadline;
    bool m_armed = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace qor::test
