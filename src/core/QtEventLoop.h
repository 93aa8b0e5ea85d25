// The event loop of the running program: Qt timers and a nested QEventLoop.
#pragma once

#include "core/EventLoop.h"

#include <QElapsedTimer>

namespace qor {

class QtEventLoop : public EventLoop
{
public:
    QtEventLoop();

    std::unique_ptr<Timer> createTimer() override;
    void pump(int ms) override;
    void post(std::function<void()> fn) override;
    qint64 monotonicMs() const override;
    QDateTime now() const override;
    qint64 nowMs() const override;

private:
    QElapsedTimer m_clock;
};

} // namespace qor
