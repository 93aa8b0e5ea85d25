// Selection of the event loop in force.
#include "core/EventLoop.h"

#include "core/QtEventLoop.h"

#include <QObject>
#include <QPointer>

namespace qor {

namespace {
EventLoop *installedLoop = nullptr;
int depth = 0;
} // namespace

int EventLoop::pumpDepth()
{
    return depth;
}

EventLoop::PumpScope::PumpScope()
{
    ++depth;
}

EventLoop::PumpScope::~PumpScope()
{
    --depth;
}

void EventLoop::releaseLater(QObject *object)
{
    QPointer<QObject> guard(object);
    post([guard] { delete guard.data(); });
}

EventLoop &EventLoop::current()
{
    if (installedLoop)
        return *installedLoop;
    static QtEventLoop qtLoop;
    return qtLoop;
}

EventLoop *EventLoop::install(EventLoop *loop)
{
    EventLoop *previous = installedLoop;
    installedLoop = loop;
    return previous;
}

} // namespace qor
