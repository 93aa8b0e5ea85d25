// What the serial, file, FTP and HTTP transports share: the state report to
// the owner (a change between Off and Asyn is shown on the comm-state panel
// but not reported), the cap of the state by the owner's last request, the
// error report with the class and member as its source, and the send frame's
// texts and result bits.
#pragma once

#include "layers/CommMainClass.h"
#include "monitor/RaisedError.h"

#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

namespace qor {

class ObjPropertyCol;
class TimerControl;

// True when a state change from previous to next is told to the owner: the
// value changed and the change is not one between Off and Asyn.
bool IsReportedCommChange(qint16 previous, qint16 next);

// The Comm_State failure of a send refused in the given state:
// Insufficient CommState:"<state>" to send:"<monitor text>".
RaisedError InsufficientStateError(qint16 state, const QString &monBuffer, const QString &source = QString());

// Runs fn; a failure comes back as a numbered error (an unexpected exception
// becomes Err_Global with its text); nothing when fn ran through.
std::optional<RaisedError> RunGuarded(const std::function<void()> &fn);

class CommLinkBase : public CommMainClass
{
    Q_OBJECT
public:
    // className is the first part of the source of every error report.
    explicit CommLinkBase(const QString &className, QObject *parent = nullptr);

    const QString &className() const { return m_className; }
    qint16 lastNotifiedState() const { return miCommState; }
    qint16 allowState() const { return miAllowState; }

protected:
    // Shows the state on the comm-state panel, keeps it and tells the owner
    // when IsReportedCommChange says so.
    void NotifyCommState(qint16 piState) const;
    // The state, never above the owner's last request.
    qint16 CapByAllow(qint16 state) const { return miAllowState < state ? miAllowState : state; }

    // Reports the failure through OnError with the source
    // className + "/" + member, followed by the failure's own source unless
    // withInnerSource is false.
    void ReportFailure(const RaisedError &failure, const QString &member, const QString &action, qint32 msgBox,
                       bool withInnerSource = true) const;

    // The common send frame: an empty buffer sends nothing (False); else
    // handOver hands the data to the channel, bit 0x100 of piResult is
    // cleared and psMonBuffer is shown as a record line; a failure sets bit 0
    // and is reported without a box (source className + "/Send"). OnSend is
    // raised last in every case.
    bool SendFrame(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer,
                   const std::function<void()> &handOver);

    // The monitor line "Init <class>(<Port>:<Param>)-->done" of the object's
    // transport node.
    void ShowInitLine(const QString &commPath);

    // The timer "tim" + ObjName + suffix on the object's window, made and
    // wired to handler once.
    void AttachTimer(QPointer<TimerControl> &timer, const QString &suffix, ObjPropertyCol &col,
                     void (CommLinkBase::*handler)());
    template<class T>
    void AttachTimer(QPointer<TimerControl> &timer, const QString &suffix, ObjPropertyCol &col, void (T::*handler)())
    {
        AttachTimer(timer, suffix, col, static_cast<void (CommLinkBase::*)()>(handler));
    }
    // Switches a poll timer: on sets it enabled with the interval, off stops it.
    static void SwitchTimer(TimerControl *timer, bool on, int intervalMs);

    // The frame's result bits: bit 0 after a failure, bit 0x100 cleared once
    // the data is handed over.
    static void MarkSendFailed(qint32 &piResult) { piResult |= 0x1; }
    static void MarkHandedOver(qint32 &piResult) { piResult &= ~qint32(0x100); }

    mutable qint16 miCommState = CommOff;
    qint16 miAllowState = CommOff;
    ObjPropertyCol *mpCol = nullptr;

private:
    QString m_className;
};

} // namespace qor
