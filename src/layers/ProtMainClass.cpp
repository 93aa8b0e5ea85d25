// Abstract framing layer: the bodies that a framing does not override.
#include "layers/ProtMainClass.h"

#include "core/EventLoop.h"

namespace qor {

ProtMainClass::ProtMainClass(QObject *parent) : LayerObject(parent) {}

ProtMainClass::~ProtMainClass() = default;

bool ProtMainClass::Init(ObjPropertyCol &)
{
    return false;
}

qint16 ProtMainClass::ReplyTimeOut() const
{
    return 0;
}

void ProtMainClass::Received(const QString &) {}

bool ProtMainClass::Send(const QString &, qint32 &, const QString &)
{
    return false;
}

void ProtMainClass::OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer)
{
    if (ProtMainEvents *sink = ProtEvt())
        sink->OnSend(psBuffer, piResult, psMonBuffer.isEmpty() ? psBuffer : psMonBuffer);
}

void ProtMainClass::OnReceived(const QString &psBuffer, bool pbQueueEventLock)
{
    if (ProtMainEvents *sink = ProtEvt())
        sink->OnReceived(psBuffer, pbQueueEventLock);
}

void ProtMainClass::WaitForRecordInProgress(const bool &inProgress, qint32 recBuffMs, qint64 boundMs,
                                            const std::function<void()> &dropPartial)
{
    EventLoop &loop = EventLoop::current();
    const qint64 waitStart = loop.monotonicMs();
    while (inProgress) {
        if (recBuffMs <= 0 && loop.monotonicMs() - waitStart >= boundMs) {
            dropPartial();
            return;
        }
        loop.pump(50);
    }
}

} // namespace qor
