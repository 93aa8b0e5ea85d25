// The web-service client of the extension component: connects to a host of
// the kind Qor5ComExWcfHostClass provides, at "ws://" address ":" port
// EndpointPath, over one WebSocket that carries the records both ways. It
// also offers the host a callback endpoint at "ws://" ClientBaseAddr ":"
// ClientBasePort EndpointPath (port 0: one of the system's choice): a host
// that calls back connects there, from the host's own address, and the
// records it sends there are taken as those of the client connection. A
// callback endpoint that cannot listen is reported on the monitor; the host's
// answers then come over the client's connection alone. A login, when given,
// goes as Basic credentials on the upgrade request ("domain\user" when a
// domain is given). UseTls connects with "wss" and checks the host's
// certificate.
#pragma once

#include "transports/WcfComponent.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class QHostAddress;
class QWebSocket;
class QWebSocketServer;

namespace qor {

class Qor5ComExWcfClienClass : public WcfComponent
{
    Q_OBJECT
public:
    explicit Qor5ComExWcfClienClass(QObject *parent = nullptr);
    ~Qor5ComExWcfClienClass() override;

    using Maker = std::function<std::unique_ptr<Qor5ComExWcfClienClass>()>;
    static void setMaker(Maker maker);
    static std::unique_ptr<Qor5ComExWcfClienClass> create();

    // The nine settings: address, port, (unused), send and close time-out,
    // user, password, domain, callback address ":" port.
    virtual bool Init(const QStringList &settings);
    virtual bool ClienInit();
    // Raises Comm_Close when the host did not end the connection in time.
    virtual bool ClienClose();
    // Connects within the send time-out: False when no connection came about
    // in time; a refusal by the host raises Comm_Connect with its reason.
    virtual bool ConnectHost(qint32 &piMode);
    // There is no URL registration on this system: answers False.
    virtual bool ClienRegister();
    qint16 State() const override;
    // The port the callback endpoint listens on; 0 while it does not.
    quint16 callbackPort() const;
    // At most this many callback connections of the host at once.
    static constexpr int MaxCallbacks = 4;

    // "wss" instead of "ws"; the host's certificate is then checked against
    // the system's authorities and those of CaFile (PEM) when it is given.
    bool UseTls = false;
    QString CaFile;

private:
    void openCallback();
    void closeCallback();
    void callbackConnected();
    bool fromHost(const QHostAddress &peer) const;

    bool m_open = false;
    QString m_callbackAddress;
    quint16 m_callbackPort = 0;
    QPointer<QWebSocketServer> m_callbackServer;
    QList<QPointer<QWebSocket>> m_callbacks;
    QString m_user;
    QString m_password;
    QString m_domain;
};

} // namespace qor
