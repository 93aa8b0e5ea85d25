// The extension component's web-service host on Qt WebSockets.
#include "transports/Qor5ComExWcfHostClass.h"

#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "core/LowDelay.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QFile>
#include <QHostInfo>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

#include <openssl/crypto.h>

#include <utility>

namespace qor {

namespace {
const QString ClassName = QStringLiteral("Qor5ComExWcfHostClass");
// An upgrade request longer than this is refused.
constexpr qsizetype MaxRequestBytes = 16 * 1024;
// Set on a peer socket once it was refused or handed to the upgrader.
const char *const DoneMark = "qorUpgradeDone";

Qor5ComExWcfHostClass::Maker &maker()
{
    static Qor5ComExWcfHostClass::Maker m;
    return m;
}

bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

QString peerOf(const QTcpSocket *socket)
{
    return socket->peerAddress().toString() + QLatin1Char(':') + QString::number(socket->peerPort());
}

// The value of a header of the request head, empty when it has none.
QByteArray headerValue(const QList<QByteArray> &lines, const QByteArray &name)
{
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0 && lines[i].left(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0)
            return lines[i].mid(colon + 1).trimmed();
    }
    return {};
}

QSslConfiguration tlsConfiguration(const QString &certFile, const QString &keyFile)
{
    QFile cert(certFile);
    QFile key(keyFile);
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
        throw RaisedError(Config_InvValue, ClassName + QStringLiteral("/HostOpen"),
                          QStringLiteral("Cannot read the certificate or key file"));
    const QList<QSslCertificate> chain = QSslCertificate::fromDevice(&cert, QSsl::Pem);
    const QSslKey privateKey(&key, QSsl::Rsa, QSsl::Pem);
    QSslKey usedKey = privateKey;
    if (usedKey.isNull()) {
        key.seek(0);
        usedKey = QSslKey(&key, QSsl::Ec, QSsl::Pem);
    }
    if (chain.isEmpty() || usedKey.isNull())
        throw RaisedError(Config_InvValue, ClassName + QStringLiteral("/HostOpen"),
                          QStringLiteral("The certificate or key file holds no PEM certificate or key"));
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(usedKey);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);
    return config;
}
} // namespace

Qor5ComExWcfHostClass::Qor5ComExWcfHostClass(QObject *parent) : WcfComponent(ClassName, parent) {}

Qor5ComExWcfHostClass::~Qor5ComExWcfHostClass()
{
    delete m_upgrader;
    m_upgrader = nullptr;
    dropHandedOver();
}

void Qor5ComExWcfHostClass::setMaker(Maker m)
{
    maker() = std::move(m);
}

std::unique_ptr<Qor5ComExWcfHostClass> Qor5ComExWcfHostClass::create()
{
    return maker() ? maker()() : std::make_unique<Qor5ComExWcfHostClass>();
}

bool Qor5ComExWcfHostClass::Init(const QStringList &settings)
{
    if (settings.size() < 6)
        raise(Config_InvValue, QStringLiteral("Init"), QStringLiteral("Six settings expected"));
    readCommonSettings(settings);
    m_secure = !CertFile.trimmed().isEmpty();
    m_fastSend = settings.value(5).trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
    return true;
}

bool Qor5ComExWcfHostClass::HostOpen(qint32)
{
    if (m_listener)
        HostClose();
    QHostAddress address(ListenAddress.trimmed().isEmpty() ? m_address : ListenAddress.trimmed());
    if (address.isNull()) {
        const QString name = ListenAddress.trimmed().isEmpty() ? m_address : ListenAddress.trimmed();
        if (name.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) {
            address = QHostAddress(QHostAddress::LocalHost);
        } else {
            const QList<QHostAddress> found = QHostInfo::fromName(name).addresses();
            if (found.isEmpty())
                raise(Comm_Connect, QStringLiteral("HostOpen"), QStringLiteral("Unknown host: \"%1\"").arg(name));
            address = found.first();
        }
    }
    m_secure = !CertFile.trimmed().isEmpty();
    std::unique_ptr<QTcpServer> listener;
    if (m_secure) {
        auto ssl = std::make_unique<QSslServer>();
        ssl->setSslConfiguration(tlsConfiguration(CertFile.trimmed(), KeyFile.trimmed()));
        ssl->setHandshakeTimeout(m_sendTimeOut);
        listener = std::move(ssl);
    } else {
        listener = std::make_unique<QTcpServer>();
    }
    if (!listener->listen(address, quint16(m_port))) {
        const bool rights = listener->serverError() == QAbstractSocket::SocketAccessError;
        raise(rights ? WcfUrl_NotRegistered : Comm_Connect, QStringLiteral("HostOpen"),
              QStringLiteral("Cannot listen on %1:%2 (%3)")
                  .arg(address.toString())
                  .arg(m_port)
                  .arg(listener->errorString()));
    }
    m_listener = listener.release();
    m_listener->setParent(this);
    connect(m_listener, &QTcpServer::pendingConnectionAvailable, this, &Qor5ComExWcfHostClass::pendingConnection);
    m_upgrader = new QWebSocketServer(QStringLiteral("Qor5"), QWebSocketServer::NonSecureMode, this);
    m_upgrader->setHandshakeTimeout(m_sendTimeOut);
    connect(m_upgrader, &QWebSocketServer::newConnection, this, &Qor5ComExWcfHostClass::upgraded);
    return true;
}

bool Qor5ComExWcfHostClass::HostClose()
{
    delete m_listener;
    m_listener = nullptr;
    delete m_upgrader;
    m_upgrader = nullptr;
    // Peers still in their upgrade have no WebSocket to own them.
    dropHandedOver();
    closeConnection();
    return true;
}

bool Qor5ComExWcfHostClass::HostRegister()
{
    return false;
}

qint16 Qor5ComExWcfHostClass::State() const
{
    if (!m_listener)
        return CommOff;
    return connected() ? CommSync : CommAsyn;
}

quint16 Qor5ComExWcfHostClass::listeningPort() const
{
    return m_listener ? m_listener->serverPort() : 0;
}

void Qor5ComExWcfHostClass::pendingConnection()
{
    while (m_listener && m_listener->hasPendingConnections()) {
        QTcpSocket *socket = m_listener->nextPendingConnection();
        if (!AllowedPeers.allows(socket->peerAddress())) {
            refuse(socket, "403 Forbidden", QStringLiteral("peer not allowed"));
            continue;
        }
        socket->setParent(this);
        KeepLowDelay(socket);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { upgradeRequest(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // A peer that never completes its request is dropped.
        QTimer::singleShot(qMax(m_sendTimeOut, 1000), socket, [this, socket] {
            if (!socket->property(DoneMark).toBool())
                refuse(socket, "408 Request Timeout", QStringLiteral("no upgrade request"));
        });
        if (socket->bytesAvailable())
            upgradeRequest(socket);
    }
}

void Qor5ComExWcfHostClass::upgradeRequest(QTcpSocket *socket)
{
    const QByteArray head = socket->peek(MaxRequestBytes);
    const qsizetype end = head.indexOf("\r\n\r\n");
    if (end < 0) {
        if (head.size() >= MaxRequestBytes)
            refuse(socket, "431 Request Header Fields Too Large", QStringLiteral("request too long"));
        return;
    }
    const QList<QByteArray> lines = head.left(end).split('\n');
    QList<QByteArray> trimmed;
    for (const QByteArray &line : lines)
        trimmed.append(line.trimmed());
    const QList<QByteArray> requestLine = trimmed.value(0).split(' ');
    const QByteArray target = requestLine.value(1);
    const QByteArray path = target.left(target.indexOf('?') < 0 ? target.size() : target.indexOf('?'));
    if (requestLine.value(0) != "GET" || path != EndpointPath.toLatin1()) {
        refuse(socket, "404 Not Found", QStringLiteral("no endpoint at \"%1\"").arg(QString::fromLatin1(path.left(200))));
        return;
    }
    if (!loginMatches(headerValue(trimmed, "Authorization"))) {
        refuse(socket, "401 Unauthorized", QStringLiteral("wrong login"));
        return;
    }
    // The upgrader reads the request itself: it was only peeked at here.
    socket->setProperty(DoneMark, true);
    socket->disconnect(this);
    socket->disconnect(socket);
    // The upgrader and the WebSocket it makes never delete the socket: the
    // host keeps it until it can give it to that WebSocket as a child.
    m_handedOver.append(socket);
    // One the upgrader turned away is closed by it and goes here.
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
        if (m_handedOver.removeAll(socket) > 0)
            socket->deleteLater();
    });
    m_upgrader->handleConnection(socket);
}

void Qor5ComExWcfHostClass::adopt(QWebSocket *webSocket)
{
    for (qsizetype i = 0; i < m_handedOver.size(); ++i) {
        QTcpSocket *socket = m_handedOver[i];
        if (socket && socket->peerPort() == webSocket->peerPort() &&
            socket->localPort() == webSocket->localPort() && socket->peerAddress() == webSocket->peerAddress()) {
            m_handedOver.removeAt(i);
            socket->setParent(webSocket);
            return;
        }
    }
}

void Qor5ComExWcfHostClass::dropHandedOver()
{
    // Later, not now: a WebSocket the upgrader still held when it went may
    // use its socket until its own deferred deletion.
    const QList<QPointer<QTcpSocket>> sockets = std::exchange(m_handedOver, {});
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (socket) {
            socket->abort();
            socket->deleteLater();
        }
    }
}

bool Qor5ComExWcfHostClass::loginMatches(const QByteArray &authorization) const
{
    if (HostUser.isEmpty() && HostPwd.isEmpty())
        return true;
    if (!authorization.startsWith("Basic "))
        return false;
    const QByteArray given = QByteArray::fromBase64(authorization.mid(6).trimmed());
    const qsizetype colon = given.indexOf(':');
    if (colon < 0)
        return false;
    QByteArray user = given.left(colon);
    // The client puts its domain in front of the user name; a host whose
    // user has none takes the name without it.
    const qsizetype slash = user.lastIndexOf('\\');
    if (slash >= 0 && !HostUser.contains(QLatin1Char('\\')))
        user = user.mid(slash + 1);
    // Both parts are compared in full, so the answer takes as long whichever
    // part is wrong.
    const bool userOk = HostUser.isEmpty() || sameSecret(user, HostUser.toUtf8());
    const bool passwordOk = sameSecret(given.mid(colon + 1), HostPwd.toUtf8());
    return userOk && passwordOk;
}

void Qor5ComExWcfHostClass::refuse(QTcpSocket *socket, const QByteArray &status, const QString &reason)
{
    socket->setProperty(DoneMark, true);
    socket->disconnect(this);
    socket->setParent(this);
    monLine(MonErrMsg, ClassName + QStringLiteral(" --> connection of %1 refused (%2)").arg(peerOf(socket), reason));
    QByteArray answer = "HTTP/1.1 " + status + "\r\nConnection: close\r\nContent-Length: 0\r\n";
    if (status.startsWith("401"))
        answer += "WWW-Authenticate: Basic realm=\"Qor5\"\r\n";
    socket->write(answer + "\r\n");
    socket->disconnectFromHost();
    QTimer::singleShot(1000, socket, &QTcpSocket::abort);
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void Qor5ComExWcfHostClass::upgraded()
{
    while (m_upgrader && m_upgrader->hasPendingConnections()) {
        QWebSocket *socket = m_upgrader->nextPendingConnection();
        adopt(socket);
        const bool further = connected();
        if (further)
            changeState(Variant());
        attach(socket);
        if (!further)
            changeState(Variant(true));
    }
}

} // namespace qor
