// Socket control on Qt Network.
#include "transports/QtTcpSocketPort.h"

#include "core/LowDelay.h"
#include "core/RaisedError.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <sys/socket.h>

#include <cerrno>
#include <utility>

#include <poll.h>

namespace qor {

namespace {
// An IPv4 peer of a dual-stack end reads as its IPv4 address.
QString addressText(const QHostAddress &address)
{
    bool ipv4 = false;
    const quint32 v4 = address.toIPv4Address(&ipv4);
    return ipv4 ? QHostAddress(v4).toString() : address.toString();
}

QHostAddress &listenAddressRef()
{
    static QHostAddress address(QHostAddress::Any);
    return address;
}

// Qt's socket errors and the socket control's numbers for them.
struct ErrorNumber
{
    QAbstractSocket::SocketError error;
    qint32 number;
};
constexpr ErrorNumber ErrorNumbers[] = {
    {QAbstractSocket::ConnectionRefusedError, 10061},
    {QAbstractSocket::RemoteHostClosedError, 10053},
    {QAbstractSocket::HostNotFoundError, 11001},
    {QAbstractSocket::SocketAccessError, 10013},
    {QAbstractSocket::SocketResourceError, 10055},
    {QAbstractSocket::SocketTimeoutError, 10060},
    {QAbstractSocket::NetworkError, 10050},
    {QAbstractSocket::AddressInUseError, 10048},
    {QAbstractSocket::SocketAddressNotAvailableError, 10049},
};

// The socket control's error when data goes to an end that is not connected.
constexpr qint32 BadStateNumber = 40006;

// Takes out what the system has received on the descriptor and the program
// not yet read, as far as it has it now. A close with received bytes unread
// makes the system reset the connection and drop what it still holds to
// send; with none it ends the connection in order and sends all of that
// first. A peer that keeps sending is read for a bounded while only.
void readOutReceived(qintptr descriptor)
{
    if (descriptor < 0)
        return;
    char sink[8192];
    for (int reads = 0; reads < 2048;) {
        const ssize_t n = ::recv(int(descriptor), sink, sizeof sink, MSG_DONTWAIT);
        if (n > 0) {
            ++reads;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return;
    }
}
} // namespace

qint32 SocketErrorNumber(int qtSocketError)
{
    for (const ErrorNumber &e : ErrorNumbers)
        if (e.error == qtSocketError)
            return e.number;
    return 10000 + qMax(0, qtSocketError);
}

QtTcpSocketPort::QtTcpSocketPort(const QString &name, QObject *parent) : TcpSocketPort(name, parent) {}

QtTcpSocketPort::HandlerScope::HandlerScope(std::shared_ptr<Handlers> handlers) : m_handlers(std::move(handlers))
{
    ++m_handlers->depth;
}

QtTcpSocketPort::HandlerScope::~HandlerScope()
{
    if (--m_handlers->depth > 0)
        return;
    const QList<QPointer<QObject>> dropped = std::exchange(m_handlers->dropped, {});
    for (const QPointer<QObject> &object : dropped) {
        if (object)
            object->deleteLater();
    }
}

void QtTcpSocketPort::letGo(QObject *object)
{
    if (m_handlers->depth > 0)
        m_handlers->dropped.append(object);
    else
        object->deleteLater();
}

QtTcpSocketPort::~QtTcpSocketPort()
{
    close();
}

void QtTcpSocketPort::setListenAddress(const QHostAddress &address)
{
    listenAddressRef() = address;
}

QHostAddress QtTcpSocketPort::listenAddress()
{
    return listenAddressRef();
}

qint32 QtTcpSocketPort::state() const
{
    if (m_failed)
        return SockError;
    if (m_server)
        return m_server->isListening() ? SockListening : SockClosed;
    if (!m_socket)
        return SockClosed;
    if (m_peerClosed)
        return SockClosing;
    switch (m_socket->state()) {
    case QAbstractSocket::UnconnectedState:
        return SockClosed;
    case QAbstractSocket::HostLookupState:
        return SockResolvingHost;
    case QAbstractSocket::ConnectingState:
        return SockConnecting;
    case QAbstractSocket::ConnectedState:
        return SockConnected;
    case QAbstractSocket::BoundState:
        return SockOpen;
    case QAbstractSocket::ListeningState:
        return SockListening;
    case QAbstractSocket::ClosingState:
        return SockClosing;
    }
    return SockError;
}

void QtTcpSocketPort::listen(quint16 port)
{
    close();
    m_server = new QTcpServer(this);
    connect(m_server, &QTcpServer::newConnection, this, [this, handlers = m_handlers] {
        HandlerScope scope(handlers);
        onNewConnection();
    });
    const QHostAddress address = bindAddress().isEmpty() ? listenAddressRef() : QHostAddress(bindAddress());
    if (!m_server->listen(address, port)) {
        const qint32 number = SocketErrorNumber(m_server->serverError());
        const QString text = m_server->errorString();
        delete m_server;
        m_server = nullptr;
        throw RaisedError(number, name(), QStringLiteral("Listen on port %1: %2").arg(port).arg(text));
    }
}

void QtTcpSocketPort::connectTo(const QString &host, quint16 port)
{
    close();
    auto *socket = new QTcpSocket(this);
    adopt(socket);
    connect(socket, &QTcpSocket::connected, this, &TcpSocketPort::connected);
    socket->connectToHost(host, port);
}

void QtTcpSocketPort::accept(TcpSocketPort &listener, qint64 requestId)
{
    auto *from = qobject_cast<QtTcpSocketPort *>(&listener);
    QTcpSocket *socket = from ? from->takePending(requestId) : nullptr;
    if (!socket)
        throw RaisedError(BadStateNumber, name(), QStringLiteral("No connection request %1 to accept").arg(requestId));
    close();
    socket->setParent(this);
    adopt(socket);
    if (socket->state() != QAbstractSocket::ConnectedState)
        m_peerClosed = true;
    // Bytes that came before the accept are announced like later ones.
    m_reader.announceLater();
}

void QtTcpSocketPort::emitDataArrival()
{
    HandlerScope scope(m_handlers);
    if (m_socket)
        emit dataArrival(m_socket->bytesAvailable());
}

void QtTcpSocketPort::adopt(QTcpSocket *socket)
{
    m_socket = socket;
    m_failed = false;
    m_peerClosed = false;
    KeepLowDelay(socket);
    const std::shared_ptr<Handlers> handlers = m_handlers;
    connect(socket, &QTcpSocket::readyRead, this, [this, socket, handlers] {
        HandlerScope scope(handlers);
        if (socket == m_socket)
            m_reader.announce();
    });
    // Qt does not emit readyRead while its handler runs, but reports each
    // read from the system here.
    connect(socket, &QTcpSocket::channelReadyRead, this, [this, socket](int) {
        if (socket == m_socket)
            m_reader.noteArrival();
    });
    // Qt tells bytesWritten only outside a handler of its own, but every
    // write to the system here: a sender counts all of them.
    connect(socket, &QTcpSocket::channelBytesWritten, this, [this, socket, handlers](int, qint64 bytes) {
        HandlerScope scope(handlers);
        if (socket == m_socket)
            emit bytesWritten(bytes);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket, handlers] {
        HandlerScope scope(handlers);
        if (socket != m_socket || m_failed)
            return;
        m_peerClosed = true;
        emit closed();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket, handlers] {
        HandlerScope scope(handlers);
        if (socket == m_socket)
            onSocketError();
    });
}

void QtTcpSocketPort::onSocketError()
{
    // The peer's close comes as the close event.
    if (m_socket->error() == QAbstractSocket::RemoteHostClosedError)
        return;
    m_failed = true;
    emit error(SocketErrorNumber(m_socket->error()), m_socket->errorString());
}

void QtTcpSocketPort::onNewConnection()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        const qint64 id = m_nextRequestId++;
        m_pending.insert(id, socket);
        m_requestHost = addressText(socket->peerAddress());
        m_requestPort = socket->peerPort();
        emit connectionRequest(id);
        // A request that nobody accepted is refused.
        if (m_server && m_pending.contains(id)) {
            if (QTcpSocket *left = m_pending.take(id))
                letGo(left);
        }
        if (!m_server)
            return;
    }
}

QTcpSocket *QtTcpSocketPort::takePending(qint64 requestId)
{
    QPointer<QTcpSocket> socket = m_pending.take(requestId);
    return socket.data();
}

bool QtTcpSocketPort::closedByPeer() const
{
    if (m_peerClosed)
        return true;
    const qintptr descriptor = m_socket ? m_socket->socketDescriptor() : -1;
    if (descriptor < 0)
        return false;
    pollfd probe{int(descriptor), POLLRDHUP | POLLHUP | POLLERR, 0};
    return ::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

void QtTcpSocketPort::writeData(const QByteArray &bytes)
{
    if (state() != SockConnected)
        throw RaisedError(
            BadStateNumber, name(),
            QStringLiteral("Wrong protocol or connection state for the requested transaction or request"));
    const QPointer<QTcpSocket> socket = m_socket;
    const bool taken = socket->write(bytes) == bytes.size();
    // Into the system's buffer at once, as far as it takes them: a
    // connection that drops before the event loop comes round would lose
    // what only Qt's buffer held.
    if (taken && socket)
        socket->flush();
    // A peer that reset the connection after sendData looked at it: the
    // write fails inside, Qt aborts the socket, and the close event has run.
    if (!taken || !socket || socket != m_socket || socket->state() != QAbstractSocket::ConnectedState)
        throw RaisedError(SocketErrorNumber(socket ? socket->error() : QAbstractSocket::RemoteHostClosedError), name(),
                          QStringLiteral("The connection went while sending"));
}

QByteArray QtTcpSocketPort::getData(qint64 maxLength)
{
    if (!m_socket)
        return QByteArray();
    return maxLength < 0 ? m_socket->readAll() : m_socket->read(maxLength);
}

qint64 QtTcpSocketPort::bytesAvailable() const
{
    return m_socket ? m_socket->bytesAvailable() : 0;
}

void QtTcpSocketPort::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->setParent(nullptr);
    // What Qt still holds is dropped: a sender has failed the sends whose
    // bytes were not all written, so none of them may still go out. What
    // the system took goes on to the peer: the peer's bytes that the
    // program had not read are read out and dropped first (the link's own
    // close hands nothing more on), so the close ends the connection in
    // order instead of resetting it.
    readOutReceived(socket->socketDescriptor());
    socket->abort();
    letGo(socket);
}

void QtTcpSocketPort::close()
{
    for (const QPointer<QTcpSocket> &socket : std::as_const(m_pending))
        if (socket)
            letGo(socket);
    m_pending.clear();
    if (m_server) {
        m_server->close();
        m_server->disconnect(this);
        // Its pending connections are its children: they go with it.
        m_server->setParent(nullptr);
        letGo(m_server);
        m_server = nullptr;
    }
    dropSocket();
    m_failed = false;
    m_peerClosed = false;
}

QString QtTcpSocketPort::remoteHostIp() const
{
    if (m_server)
        return m_requestHost;
    return m_socket ? addressText(m_socket->peerAddress()) : QString();
}

quint16 QtTcpSocketPort::remotePort() const
{
    if (m_server)
        return m_requestPort;
    return m_socket ? m_socket->peerPort() : 0;
}

QString QtTcpSocketPort::localIp() const
{
    if (m_server)
        return addressText(m_server->serverAddress());
    return m_socket ? addressText(m_socket->localAddress()) : QString();
}

quint16 QtTcpSocketPort::localPort() const
{
    if (m_server)
        return m_server->serverPort();
    return m_socket ? m_socket->localPort() : 0;
}

} // namespace qor
