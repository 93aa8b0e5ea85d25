// What the transports of the link controller's transport slot share: the
// state last reported and the owner's ceiling, the state report, the frame
// around every send, the owner's reports of failed Init and CommAllow calls,
// and the paths of the transport's configuration nodes.
#pragma once

#include "layers/CommMainClass.h"

#include <functional>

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

protected:
    // Shows the state on the comm-state panel, keeps it and tells the owner
    // of a change, except one between Off and Asyn. Reading a transport's
    // state reports it, so this runs from the const State() too.
    void NotifyCommState(qint16 piState) const;

    // The frame of every send: an empty buffer sends nothing; with checkState
    // a State() other than Sync refuses with Comm_State; otherwise body hands
    // the data over. A failure sets bit 1 of piResult and is reported without
    // a box. OnSend comes last in every case.
    bool SendFrame(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer, bool checkState,
                   const std::function<void(qint32 &)> &body);
    // After the data went to the channel: clears the acknowledgement bit and
    // shows the sent bytes.
    void HandedOver(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer);
    // Waits up to ms for complete after a send and shows how it ended; a
    // wait given up marks the send complete.
    void WaitSendComplete(bool &complete, qint32 ms);
    // Before a close: waits up to a second for a pending send and reports one
    // that never completed.
    void WaitPendingSend(bool &complete);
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
    QString m_className;
};

} // namespace qor
