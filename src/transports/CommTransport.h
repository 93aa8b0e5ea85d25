// What the transports of the link controller's transport slot share: the
// state last reported and the owner's ceiling, the state report, the frame
// around every send, the owner's reports of failed Init and CommAllow calls,
// and the paths of the transport's configuration nodes.
#pragma once

#include "layers/CommMainClass.h"
#include "transports/SendLedger.h"

#include <functional>
#include <vector>

namespace qor {

class RaisedError;

class CommTransport : public CommMainClass
{
    Q_OBJECT
public:
    // className names the transport in its monitor lines and error sources.
    explicit CommTransport(const QString &className, QObject *parent = nullptr);
    ~CommTransport() override;

    const QString &className() const { return m_className; }
    // The ceiling of the last CommAllow.
    qint16 allowState() const { return miAllowState; }

    // The project name: the source of the errors a transport raises itself.
    static const QString ProjectName;

    // A send handed over whose bytes are not all written yet.
    bool SendUnconfirmed() const override;
    // Tells outcome how the newest send handed over ended (see the
    // interface); at once with 0 when no send is on its way.
    void AwaitSendOutcome(const std::function<void(qint32 piResult)> &outcome) override;
    // The connection went: each send whose bytes were not all written
    // fails, its outcomes learn of it and the monitor says it was not sent.
    void UnwrittenSendsFail();

protected:
    // Shows the state on the comm-state panel, keeps it and tells the owner
    // of a change, except one between Off and Asyn. Reading a transport's
    // state reports it, so this runs from the const State() too.
    void NotifyCommState(qint16 piState) const;

    // The frame of every send: an empty buffer sends nothing; with checkState
    // a State() other than Sync refuses with Comm_State; otherwise body hands
    // the data over. A failure sets bit 0 (value 1) of piResult and is
    // reported without a box. OnSend comes last in every case.
    bool SendFrame(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer, bool checkState,
                   const std::function<void(qint32 &)> &body);
    // After the data went to the channel: clears the acknowledgement bit and
    // shows the sent bytes.
    void HandedOver(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer);
    // The body of a send to a channel that counts what it writes: write
    // hands the send's bytes over; the send is shown once the channel told
    // them all written (BytesWritten). A write refused, or a connection that
    // goes before Send returns, raises: the send failed. With letEventsRun
    // the pending events run once after the write and, with waitMs, Send
    // waits up to that long for the send; a wait given up shows so, and the
    // send stays on its way, to be settled by its bytes. A send still on its
    // way when Send returns reports its outcome later (AwaitSendOutcome).
    void SendCounted(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer, qint64 bytes,
                     const std::function<void()> &write, bool letEventsRun, qint32 waitMs = 0);
    // The channel wrote bytes to the system: each send whose bytes are now
    // all written is shown, and its outcomes learn that it went.
    void BytesWritten(qint64 bytes);
    // Before a close: waits up to a second for the sends on their way and
    // reports when some are left; the close then fails them.
    void WaitPendingSend();
    // What is left to do at release: a send still on its way fails.
    void reportAtRelease() override;
    // The refusal of a send in a state below Sync.
    [[noreturn]] void RaiseInsufficientState(qint16 state, const QString &psMonBuffer) const;

    // The owner's reports of a failed Init and CommAllow (with a Retry and
    // Cancel box).
    void ReportInitError(const RaisedError &e);
    void ReportCommAllowError(qint16 piState, const RaisedError &e);

    // The object's transport node, and its child node of the kind: Layer1
    // with every "/" as "_".
    QString CommPath() const;
    QString KindPath(const QString &layer1) const;
    QString ObjName() const;

    mutable qint16 miCommState = CommOff;
    qint16 miAllowState = CommOff;
    ObjPropertyCol *m_col = nullptr;

private:
    // Shows a settled send.
    void showSettled(bool written, const QString &text);

    QString m_className;
    // The sends whose bytes are on their way.
    SendLedger m_ledger;
};

} // namespace qor
