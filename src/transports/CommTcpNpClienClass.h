// The TCP client transport with connect hold ("TCP/NC"): connects for each
// send, holds the connection for the configured hold time and while the
// owner's send queue has records being sent or waiting for their reply, then
// closes it. Between sends it reports Sync: ready to connect and send.
#pragma once

#include "transports/CommTcpClientBase.h"

#include <QPointer>

namespace qor {

class QorQueueClass;

class CommTcpNpClienClass : public CommTcpClientBase
{
    Q_OBJECT
public:
    explicit CommTcpNpClienClass(QObject *parent = nullptr);
    ~CommTcpNpClienClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    using CommMainClass::Send;
    qint16 State() const override;

    // How long a send waits for its connection.
    static constexpr qint32 ConnectWaitMs = 3000;
    // How long a close may take.
    static constexpr qint32 CloseWaitMs = 500;

private:
    qint32 PendingSendCount() const;
    qint16 TcpState() const;
    void readConnectTarget(const QString &comm) override;
    void timerTick() override;
    void onDisconnect(bool error) override;
    // Closes an open socket before a new connection, once an earlier send
    // still on its way is written or its hold time is over; raises on a
    // time-out, and when an earlier send failed there while both it
    // (olderGoesAgain) and this send (thisGoesAgain) go again.
    void closeBeforeConnect(bool olderGoesAgain, bool thisGoesAgain);
    bool TcpClose(bool pbForce) override;

    QPointer<QorQueueClass> m_sendQ;
    QString m_host;
    quint16 m_port = 0;
    bool mbCheckState = false;
    qint32 mlConnectHoldTime = 3000;
    qint64 m_deadline = 0;
    // The end of the hold time of the last send's connection.
    qint64 m_holdEnd = 0;
    bool m_sending = false;
    // Whether the record of the last send goes again when that send fails.
    bool mbLastSendGoesAgain = false;
};

} // namespace qor
