// The TCP client transport ("TCP/C"): connects to one host and port and keeps
// the connection; while it is not connected a connect timer tries again every
// two seconds. After the peer has gone the transport stays Off until the
// owner takes it down and allows it again.
#pragma once

#include "transports/CommTcpClientBase.h"

namespace qor {

class CommTcpClienClass : public CommTcpClientBase
{
    Q_OBJECT
public:
    explicit CommTcpClienClass(QObject *parent = nullptr);
    ~CommTcpClienClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    using CommMainClass::Send;
    qint16 State() const override;

private:
    void readConnectTarget(const QString &comm) override;
    void setConnectTimerOn(bool on) const override;
    // Connects (again); also the tick of the connect timer.
    void timerTick() override;
    void onConnected() override;
    void onDisconnect(bool error) override;
    bool TcpClose(bool pbForce) override;

    mutable bool m_connectTimerOn = false;
    qint32 m_sendTimeOutMs = 0;
};

} // namespace qor
