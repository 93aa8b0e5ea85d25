// What the transports of the link controller's transport slot share: the
// state last reported and the owner's ceiling, the state report, the frame
// around every send, the owner's reports of failed Init and CommAllow calls,
// and the paths of the transport's configuration nodes.
#pragma once

#include "layers/CommMainClass.h"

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

    bool SendUnconfirmed() const override;
    void AwaitSendOutcome(const std::function<void(qint32 piResult)> &outcome) override;
    // The bytes still on their way will never be written (the connection
    // went, or the wait for them gave up): each waiting outcome learns of
    // the failure, and the monitor says that they were not sent.
    void SendsLost();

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
    // After the data went to a channel that tells later when it has written
    // it: clears the acknowledgement bit; the sent bytes are shown once they
    // are written (SendsWritten), and never when they are lost.
    void HandedOverUnconfirmed(qint32 &piResult, const QString &psBuffer, const QString &psMonBuffer);
    // The channel wrote everything handed to it: the sends that waited for
    // it are shown, and each waiting outcome learns that they went.
    void SendsWritten();
    // Waits up to ms for complete after a send and shows how it ended; a
    // wait given up marks the send complete, loses what was on its way and
    // sets the failure bit in piResult.
    void WaitSendComplete(bool &complete, qint32 ms, qint32 &piResult);
    // Before a close: waits up to a second for a pending send and reports one
    // that never completed, whose bytes are then lost.
    void WaitPendingSend(bool &complete);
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
    QString m_className;
    // The monitor texts of the sends whose bytes are on their way.
    QStringList m_unconfirmed;
    // Told when those bytes are written or lost.
    std::vector<std::function<void(qint32)>> m_outcomes;
};

} // namespace qor
