// Shared part of the layer interfaces.
#include "layers/LayerObject.h"

#include "core/EventLoop.h"

#include <QPointer>

namespace qor {

LayerObject::LayerObject(QObject *parent) : QObject(parent) {}

LayerObject::~LayerObject() = default;

LayerObject::BusyScope::~BusyScope()
{
    if (--m_layer->m_busyDepth == 0 && m_layer->m_released)
        m_layer->postRelease();
}

void LayerObject::OnError(qint32 piNumber, const QString &psSource, const QString &psDescr,
                          const QString &psAction, qint32 piMsgBox)
{
    if (m_events)
        m_events->OnError(piNumber, psSource, psDescr, psAction, piMsgBox);
}

void LayerObject::OnMonDisplay(qint32 piMessType, const Variant &psBuffer)
{
    if (m_events)
        m_events->OnMonDisplay(piMessType, psBuffer);
}

void LayerObject::release()
{
    const bool first = !m_released;
    m_released = true;
    // The last word goes to the owner before it lets go; then nothing more
    // reaches its sink.
    if (first)
        reportAtRelease();
    m_events = nullptr;
    releaseResources();
    if (m_busyDepth == 0)
        postRelease();
}

void LayerObject::postRelease()
{
    if (m_releasePosted)
        return;
    m_releasePosted = true;
    QPointer<LayerObject> guard(this);
    EventLoop::current().post([guard] {
        if (!guard)
            return;
        if (guard->m_busyDepth > 0) {
            // Entered again before the posted release ran: the last scope to
            // close posts it anew.
            guard->m_releasePosted = false;
            return;
        }
        delete guard.data();
    });
}

} // namespace qor
