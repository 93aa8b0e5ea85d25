// What the serial, file, FTP, HTTP and web-service transports add to the
// shared transport frame: failure reports whose source and action each
// transport gives itself, their init line, their poll timers on the object's
// window, and the cap of a state by the owner's last request.
#pragma once

#include "core/RunGuarded.h"
#include "layers/SendResult.h"
#include "transports/CommTransport.h"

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

class CommLinkBase : public CommTransport
{
    Q_OBJECT
public:
    // className is the first part of the source of every error report.
    explicit CommLinkBase(const QString &className, QObject *parent = nullptr);

    qint16 lastNotifiedState() const { return miCommState; }

protected:
    // The state, never above the owner's last request.
    qint16 CapByAllow(qint16 state) const { return miAllowState < state ? miAllowState : state; }

    // Reports the failure through OnError with the source
    // className + "/" + member, followed by the failure's own source unless
    // withInnerSource is false.
    void ReportFailure(const RaisedError &failure, const QString &member, const QString &action, qint32 msgBox,
                       bool withInnerSource = true) const;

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

    // Bit 0 of the send result: the transport could not send.
    static void MarkSendFailed(qint32 &piResult) { piResult |= SendCommFailed; }
};

} // namespace qor
