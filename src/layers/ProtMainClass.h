// The framing interface: an abstract framing layer that frames records for
// the transport, cuts received bytes into records and runs the line's
// handshake. It talks to its owner only through the events of its sink.
#pragma once

#include "layers/LayerObject.h"

#include <functional>

namespace qor {

class ObjPropertyCol;

// How long a send waits at most for a busy line unless the framing node
// sets its own bound ("LineBusyTimeOut"): a device that never frees the
// line must not hold the send, and the object with it, for ever.
constexpr qint64 LineBusyLimitMs = 30000;

// The owner's side of a framing layer.
class ProtMainEvents : public LayerEvents
{
public:
    // Framed bytes (also every enquiry, acknowledgement and repetition) for
    // the transport; the transport and the owner write piResult.
    virtual void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer) = 0;
    // One record. With pbQueueEventLock True the record arrives while the
    // layer is still in its receive processing: the owner queues it and holds
    // delivery back until an empty record with False follows.
    virtual void OnReceived(const QString &psBuffer, bool pbQueueEventLock) = 0;
};

class ProtMainClass : public LayerObject
{
    Q_OBJECT
public:
    explicit ProtMainClass(QObject *parent = nullptr);
    ~ProtMainClass() override;

    void SetProtEvt(ProtMainEvents *sink) { bindEvents(sink); }
    ProtMainEvents *ProtEvt() const { return static_cast<ProtMainEvents *>(boundEvents()); }

    virtual bool Init(ObjPropertyCol &poComm);
    // Whole seconds the framing waits for an answer.
    virtual qint16 ReplyTimeOut() const;
    // Bytes from the transport, in pieces of any size.
    virtual void Received(const QString &psBuffer);
    // Frames and sends one record; True when it was acknowledged or the
    // framing has no acknowledgement.
    virtual bool Send(const QString &Buffer, qint32 &piResult, const QString &psMonBuffer = QString());

    // Relays of the events. OnSend shows the bytes themselves on the
    // monitor when psMonBuffer has no value.
    void OnSend(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString());
    void OnReceived(const QString &psBuffer, bool pbQueueEventLock = false);

    // How long a send waits at most for a busy line: the framing node's
    // "LineBusyTimeOut", which the object hands over after Init.
    qint64 lineBusyLimitMs() const { return m_lineBusyLimitMs; }
    void setLineBusyLimitMs(qint64 ms) { m_lineBusyLimitMs = ms; }

protected:
    // Lets events run in 50 ms steps while a received record is still in
    // progress, before a send. Without a receive time-out nothing would end
    // an unfinished record, so the wait then ends after boundMs with
    // dropPartial, which discards it as a time-out.
    static void WaitForRecordInProgress(const bool &inProgress, qint32 recBuffMs, qint64 boundMs,
                                        const std::function<void()> &dropPartial);

private:
    qint64 m_lineBusyLimitMs = LineBusyLimitMs;
};

} // namespace qor
