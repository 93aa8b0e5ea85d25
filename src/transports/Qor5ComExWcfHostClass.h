// The web-service host of the extension component: a WebSocket endpoint at
// "ws://" address ":" port EndpointPath (TLS when a certificate and key are
// given) that one client at a time is connected to. Every connecting peer is
// checked before the upgrade: its address against the allowed peers, the
// path, and, when the host has a login, the Basic credentials of the upgrade
// request; a refused peer gets an HTTP error answer and a monitor line, and
// never reaches the link. A peer that passes while a client is connected
// takes the connection over (the former one is closed), after an empty
// OnChangeState value has told of it.
#pragma once

#include "transports/PeerFilter.h"
#include "transports/WcfComponent.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;
class QWebSocketServer;

namespace qor {

class Qor5ComExWcfHostClass : public WcfComponent
{
    Q_OBJECT
public:
    explicit Qor5ComExWcfHostClass(QObject *parent = nullptr);
    ~Qor5ComExWcfHostClass() override;

    // What the transports create; tests put another maker in place (an
    // empty one restores the real class).
    using Maker = std::function<std::unique_ptr<Qor5ComExWcfHostClass>()>;
    static void setMaker(Maker maker);
    static std::unique_ptr<Qor5ComExWcfHostClass> create();

    // The six settings: address, port, (unused), send and close time-out,
    // FastSend. Takes them without opening.
    virtual bool Init(const QStringList &settings);
    // Listens; raises WcfUrl_NotRegistered when the port needs rights the
    // program does not have, Comm_Connect for any other refusal.
    virtual bool HostOpen(qint32 mode);
    virtual bool HostClose();
    // There is no URL registration on this system: answers False.
    virtual bool HostRegister();
    qint16 State() const override;

    // The listening address when it is not the endpoint's address, the
    // peers let in, the login a client must give (none when both are empty;
    // an empty HostUser takes any user name) and the TLS certificate and key
    // files (PEM). Set before Init.
    QString ListenAddress;
    PeerFilter AllowedPeers;
    QString HostUser;
    QString HostPwd;
    QString CertFile;
    QString KeyFile;

    // The port listened on (the one the system chose for port 0).
    quint16 listeningPort() const;

private:
    void pendingConnection();
    void upgradeRequest(QTcpSocket *socket);
    void refuse(QTcpSocket *socket, const QByteArray &status, const QString &reason);
    void upgraded();
    bool loginMatches(const QByteArray &authorization) const;
    // Makes the peer socket under an upgraded WebSocket that WebSocket's
    // child, so that it goes with it.
    void adopt(QWebSocket *webSocket);
    void dropHandedOver();

    QTcpServer *m_listener = nullptr;
    QWebSocketServer *m_upgrader = nullptr;
    // Peer sockets given to the upgrader and not yet owned by a WebSocket.
    QList<QPointer<QTcpSocket>> m_handedOver;
};

} // namespace qor
