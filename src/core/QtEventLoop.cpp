// Qt implementation of the event loop.
#include "core/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace qor {

namespace {

class QtTimer : public Timer
{
public:
    QtTimer()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            // Qt does not re-enter a timer from its own slot; no guard needed.
            tick();
        });
    }

    void setInterval(int ms) override
    {
        m_interval = qMax(0, ms);
        apply();
    }
    int interval() const override { return m_interval; }
    void setEnabled(bool enabled) override
    {
        m_enabled = enabled;
        apply();
    }
    bool isEnabled() const override { return m_enabled; }

private:
    // An interval of 0 means a stopped timer, not one that fires when idle.
    void apply()
    {
        if (m_enabled && m_interval > 0)
            m_timer.start(m_interval);
        else
            m_timer.stop();
    }

    QTimer m_timer;
    int m_interval = 0;
    bool m_enabled = false;
};

} // namespace

QtEventLoop::QtEventLoop()
{
    m_clock.start();
}

std::unique_ptr<Timer> QtEventLoop::createTimer()
{
    return std::make_unique<QtTimer>();
}

void QtEventLoop::pump(int ms)
{
    PumpScope scope;
    if (ms <= 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtEventLoop::post(std::function<void()> fn)
{
    QObject *context = QCoreApplication::instance();
    if (!context) {
        // Without an application there is no loop to run it later.
        fn();
        return;
    }
    QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
}

qint64 QtEventLoop::monotonicMs() const
{
    return m_clock.elapsed();
}

QDateTime QtEventLoop::now() const
{
    return QDateTime::currentDateTime();
}

qint64 QtEventLoop::nowMs() const
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace qor
