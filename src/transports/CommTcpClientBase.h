// What the two TCP client transports share: the socket and connect timer on
// their object's window and how their events are wired, the received bytes
// handed up, the close that waits for the socket, and the Init monitor line.
#pragma once

#include "transports/CommTransport.h"

#include <QPointer>

namespace qor {

class TcpSocketPort;
class TimerControl;

class CommTcpClientBase : public CommTransport
{
    Q_OBJECT
public:
    ~CommTcpClientBase() override;

protected:
    explicit CommTcpClientBase(const QString &className, QObject *parent = nullptr);

    // Finds (or makes) the socket and the timer on the window of poComm and
    // wires a new one to the handlers below; raises as GetClientSocket and
    // GetLayerTimer do.
    void BindSocketAndTimer(ObjPropertyCol &poComm);
    // The "Init <class>(<port>:<host>)-->done" line of a finished Init.
    void ShowInitDone(const QString &comm);

    // The body of CommAllow: keeps the ceiling; Off stops the connect timer
    // and closes an open connection; Asyn or Sync above the state reads the
    // target (readConnectTarget), starts the connect timer and ticks it once.
    bool AllowConnecting(qint16 piState);
    // Reads port and host of the transport node for the connections to come.
    virtual void readConnectTarget(const QString &comm) = 0;
    // Starts or stops the connect timer.
    virtual void setConnectTimerOn(bool on) const;
    // Closes the socket, waiting for a pending send unless pbForce.
    virtual bool TcpClose(bool pbForce) = 0;

    // The interval between connect attempts.
    static constexpr qint32 ConnectIntervalMs = 2000;

    // A connection came up: shows it and reports Sync.
    virtual void onConnected();
    // The peer closed (error false) or the socket failed (error true).
    virtual void onDisconnect(bool error) = 0;
    // A tick of the connect timer; a raised error is reported by the caller.
    virtual void timerTick() = 0;
    // Hands everything waiting on the socket up; a failure is reported.
    void onDataArrival();
    // Closes the socket, failing the sends it had not written, and waits up
    // to ms for it; reports a close that timed out and then returns false.
    bool CloseAndWait(qint32 ms);

    QPointer<TcpSocketPort> m_tcp;
    QPointer<TimerControl> m_timer;
    QString msRemoteHost;
    QString msPort;
};

} // namespace qor
