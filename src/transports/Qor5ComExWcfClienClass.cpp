// The extension component's web-service client on Qt WebSockets.
#include "transports/Qor5ComExWcfClienClass.h"

#include "layers/CommMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSettings.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

namespace qor {

namespace {
const QString ClassName = QStringLiteral("Qor5ComExWcfClienClass");

// The addresses a name stands for ("localhost" the loopback address).
QList<QHostAddress> addressesOf(const QString &name)
{
    const QHostAddress literal(name);
    if (!literal.isNull())
        return {literal};
    if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return {QHostAddress(QHostAddress::LocalHost), QHostAddress(QHostAddress::LocalHostIPv6)};
    return QHostInfo::fromName(name).addresses();
}

Qor5ComExWcfClienClass::Maker &maker()
{
    static Qor5ComExWcfClienClass::Maker m;
    return m;
}
} // namespace

Qor5ComExWcfClienClass::Qor5ComExWcfClienClass(QObject *parent) : WcfComponent(ClassName, parent) {}

Qor5ComExWcfClienClass::~Qor5ComExWcfClienClass() = default;

void Qor5ComExWcfClienClass::setMaker(Maker m)
{
    maker() = std::move(m);
}

std::unique_ptr<Qor5ComExWcfClienClass> Qor5ComExWcfClienClass::create()
{
    return maker() ? maker()() : std::make_unique<Qor5ComExWcfClienClass>();
}

bool Qor5ComExWcfClienClass::Init(const QStringList &settings)
{
    if (settings.size() < 9)
        raise(Config_InvValue, QStringLiteral("Init"), QStringLiteral("Nine settings expected"));
    readCommonSettings(settings);
    m_user = settings.value(5);
    m_password = settings.value(6);
    m_domain = settings.value(7);
    const QString callback = settings.value(8);
    const qsizetype colon = callback.lastIndexOf(u':');
    m_callbackAddress = colon < 0 ? callback : callback.left(colon);
    m_callbackPort = colon < 0 ? 0 : TcpPortNumber(callback.mid(colon + 1));
    m_secure = UseTls;
    return true;
}

bool Qor5ComExWcfClienClass::ClienInit()
{
    m_open = true;
    openCallback();
    return true;
}

bool Qor5ComExWcfClienClass::ClienClose()
{
    m_open = false;
    closeCallback();
    closeConnection();
    return true;
}

quint16 Qor5ComExWcfClienClass::callbackPort() const
{
    return m_callbackServer ? m_callbackServer->serverPort() : 0;
}

void Qor5ComExWcfClienClass::openCallback()
{
    closeCallback();
    const QList<QHostAddress> addresses = addressesOf(m_callbackAddress.trimmed());
    const QString endpoint
        = QStringLiteral("ws://%1:%2%3").arg(m_callbackAddress).arg(m_callbackPort).arg(EndpointPath);
    auto *server = new QWebSocketServer(QStringLiteral("Qor5"), QWebSocketServer::NonSecureMode, this);
    server->setHandshakeTimeout(m_sendTimeOut);
    if (addresses.isEmpty() || !server->listen(addresses.first(), m_callbackPort)) {
        monLine(6, ClassName + QStringLiteral(" --> callback endpoint ") + endpoint + QStringLiteral(" not opened (")
                       + (addresses.isEmpty() ? QStringLiteral("unknown address") : server->errorString())
                       + QStringLiteral("): the host answers over the client connection"));
        delete server;
        return;
    }
    m_callbackServer = server;
    connect(server, &QWebSocketServer::newConnection, this, &Qor5ComExWcfClienClass::callbackConnected);
    monLine(6, ClassName
                   + QStringLiteral(" --> callback endpoint for Host: ws://%1:%2%3")
                         .arg(m_callbackAddress)
                         .arg(server->serverPort())
                         .arg(EndpointPath));
}

void Qor5ComExWcfClienClass::closeCallback()
{
    delete m_callbackServer.data();
    for (const QPointer<QWebSocket> &socket : std::as_const(m_callbacks))
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    m_callbacks.clear();
}

bool Qor5ComExWcfClienClass::fromHost(const QHostAddress &peer) const
{
    for (const QHostAddress &host : addressesOf(m_address.trimmed()))
        if (peer.isEqual(host, QHostAddress::TolerantConversion) || (host.isLoopback() && peer.isLoopback()))
            return true;
    return false;
}

void Qor5ComExWcfClienClass::callbackConnected()
{
    m_callbacks.removeAll(nullptr);
    while (m_callbackServer && m_callbackServer->hasPendingConnections()) {
        QWebSocket *socket = m_callbackServer->nextPendingConnection();
        // Only the host calls back, at the endpoint's path, and only a few
        // connections at once.
        QString refusal;
        if (!fromHost(socket->peerAddress()))
            refusal = QStringLiteral("peer not the host");
        else if (socket->requestUrl().path() != EndpointPath)
            refusal = QStringLiteral("not the endpoint");
        else if (m_callbacks.size() >= MaxCallbacks)
            refusal = QStringLiteral("too many callback connections");
        if (!refusal.isEmpty()) {
            monLine(6, ClassName
                           + QStringLiteral(" --> callback from %1 refused: %2")
                                 .arg(socket->peerAddress().toString(), refusal));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
        connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
            if (OnReceived)
                OnReceived(text);
        });
        connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
        m_callbacks.append(socket);
        monLine(6, ClassName + QStringLiteral(" --> callback connection of Host from ")
                       + socket->peerAddress().toString());
    }
}

bool Qor5ComExWcfClienClass::ConnectHost(qint32 &)
{
    if (!m_open)
        raise(Comm_Connect, QStringLiteral("ConnectHost"), QStringLiteral("The client channel is not set up"));
    if (connected())
        return true;
    QUrl url;
    url.setScheme(m_secure ? QStringLiteral("wss") : QStringLiteral("ws"));
    url.setHost(m_address);
    url.setPort(m_port);
    url.setPath(EndpointPath);
    QNetworkRequest request(url);
    if (!m_user.isEmpty() || !m_password.isEmpty()) {
        const QString user = m_domain.isEmpty() ? m_user : m_domain + QLatin1Char('\\') + m_user;
        request.setRawHeader("Authorization", "Basic " + (user.toUtf8() + ':' + m_password.toUtf8()).toBase64());
    }
    auto *socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    if (m_secure && !CaFile.trimmed().isEmpty()) {
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        const QList<QSslCertificate> authorities = QSslCertificate::fromPath(CaFile.trimmed(), QSsl::Pem);
        if (authorities.isEmpty()) {
            delete socket;
            raise(Config_InvValue, QStringLiteral("ConnectHost"),
                  QStringLiteral("No PEM certificate in \"%1\"").arg(CaFile.trimmed()));
        }
        config.addCaCertificates(authorities);
        socket->setSslConfiguration(config);
    }
    QPointer<QWebSocket> guard = socket;
    bool failed = false;
    QString reason;
    connect(socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [&failed, &reason, socket](QAbstractSocket::SocketError) {
        failed = true;
        reason = socket->errorString();
    });
    socket->open(request);
    const bool done = WaitUntil(
        [&] { return !guard || failed || guard->state() == QAbstractSocket::ConnectedState; }, m_sendTimeOut, 2);
    if (guard)
        guard->disconnect(this);
    if (!guard || failed || !done || guard->state() != QAbstractSocket::ConnectedState) {
        if (guard) {
            guard->abort();
            guard->deleteLater();
        }
        if (failed)
            raise(Comm_Connect, QStringLiteral("ConnectHost"), reason);
        return false;
    }
    attach(socket);
    changeState(Variant(true));
    return true;
}

bool Qor5ComExWcfClienClass::ClienRegister()
{
    return false;
}

qint16 Qor5ComExWcfClienClass::State() const
{
    if (!m_open)
        return CommOff;
    return connected() ? CommSync : CommAsyn;
}

} // namespace qor

