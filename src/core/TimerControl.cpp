// Timer controls on the event loop.
#include "core/TimerControl.h"

#include "core/EventLoop.h"

namespace qor {

// Puts a loop timer behind a control: the constructor has the current event loop create it, its
// ticks leave as the tick signal, and the interval and enabled calls pass straight through to it.
const QString TimerControl::ClassId = QStringLiteral("VB.Timer");

TimerControl::TimerControl(const QString &name, QObject *parent)
    : RuntimeControl(name, ClassId, parent), m_timer(EventLoop::current().createTimer())
{
    m_timer->setTickHandler([this] { emit tick(); });
}

TimerControl::~TimerControl() = default;

int TimerControl::interval() const
{
    return m_timer->interval();
}

void TimerControl::setInterval(int ms)
{
    m_timer->setInterval(ms);
}

bool TimerControl::isEnabled() const
{
    return m_timer->isEnabled();
}

void TimerControl::setEnabled(bool enabled)
{
    m_timer->setEnabled(enabled);
}

} // namespace qor
