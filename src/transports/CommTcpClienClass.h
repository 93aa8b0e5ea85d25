// The TCP client transport ("TCP/C"): connects to one host and port and keeps
// the connection; while it is not connected a connect timer tries again every
// two seconds. After the peer has gone the transport stays Off until the
// owner takes it down and allows it again.
#pragma once

#include "transports/CommTransport.h"

#include <QPointer>

namespace qor {

class TcpSocketPort;
class TimerControl;

class CommTcpClienClass : public CommTransport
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

    // The interval between connect attempts.
    static constexpr qint32 ConnectIntervalMs = 2000;

private:
    void setConnectTimerOn(bool on) const;
    void connectTick();
    void onConnected();
    void onDataArrival();
    void onDisconnect(bool error);
    bool TcpClose(bool pbForce);

    QPointer<TcpSocketPort> m_tcp;
    QPointer<TimerControl> m_timer;
    QString msRemoteHost;
    QString msPort;
    mutable bool m_connectTimerOn = false;
    bool m_sendComplete = true;
    qint32 m_sendTimeOutMs = 0;
};

} // namespace qor
