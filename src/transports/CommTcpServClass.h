// The one-peer TCP server transport ("TCP/S"): listens on one port and talks
// to one peer at a time; a new peer replaces the old one. Its sockets live on
// a hidden host window that the object's collection keeps under
// "CommTcpSvrFrm" & ObjName.
#pragma once

#include "transports/CommTcpServForm.h"
#include "transports/CommTransport.h"

#include <QPointer>

namespace qor {

class CommTcpServClass : public CommTransport
{
    Q_OBJECT
public:
    explicit CommTcpServClass(QObject *parent = nullptr);
    ~CommTcpServClass() override;

    bool Init(ObjPropertyCol &poComm) override;
    bool CommAllow(qint16 piState) override;
    bool Send(const QString &psBuffer, qint32 &piResult, const QString &psMonBuffer = QString()) override;
    using CommMainClass::Send;
    qint16 State() const override;

    CommTcpServForm *hostWindow() const { return m_form; }

protected:
    // Closes the listener and its connections at once, so that a rebuilt
    // object can listen on the same port before this one is deleted.
    void releaseResources() override;

private:
    void onConnectionRequest(int index, qint64 requestId);
    void onDataArrival(int index);
    void onClosed(int index, bool error);
    bool TcpClose(bool pbForce);
    // The peer connection went (closed by the peer or by the transport,
    // whose close drops what the socket still held): each send whose bytes
    // were not all written fails.
    void loseUnconfirmed();

    QPointer<CommTcpServForm> m_form;
    QString msPort;
    // Who may connect: read with the port each time listening starts.
    QString m_allowedPeers;
    bool mbCheckState = true;
    qint32 m_sendTimeOutMs = 0;
};

} // namespace qor
