// The workstation library's socket object on Qt Network.
#include "qorbusi/WinSckApiClass.h"

#include "actions/DataTable.h"
#include "core/LowDelay.h"
#include "core/RaisedError.h"
#include "embedded/SocketErrorTexts.h"

#include <QHash>
#include <QHostInfo>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

namespace qor::busi {

namespace {

// Carries TCP and UDP traffic over Qt sockets and turns Qt's signals into numbered states and
// event callbacks. Connect, Accept and Listen set up a TCP socket or server, adoptTcp wires the
// socket's signals, and UDP members create their socket through ensureUdp when first needed.
// Arriving bytes pass through readArrived into m_received, where they stay until GetData removes
// them. A host name goes through lookUp and lookedUp, which then resume the connect or the waiting
// datagram. Listening objects share one table of incoming sockets, so an object other than the
// listener can accept a request by its id.
qint32 socketErrorNumber(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: return 10061;
    case QAbstractSocket::RemoteHostClosedError: return 10054;
    case QAbstractSocket::HostNotFoundError: return 11001;
    case QAbstractSocket::SocketAccessError: return 10013;
    case QAbstractSocket::SocketResourceError: return 10055;
    case QAbstractSocket::SocketTimeoutError: return 10060;
    case QAbstractSocket::DatagramTooLargeError: return 10040;
    case QAbstractSocket::NetworkError: return 10050;
    case QAbstractSocket::AddressInUseError: return 10048;
    case QAbstractSocket::SocketAddressNotAvailableError: return 10049;
    case QAbstractSocket::UnsupportedSocketOperationError: return 10045;
    default: return 10107;
    }
}

// True for IPv4 text only. An IPv6 literal parses as an address but gives false, so the callers
// treat it like a host name.
bool isDottedAddress(const QString &text)
{
    QHostAddress address;
    return address.setAddress(text) && address.protocol() == QAbstractSocket::IPv4Protocol;
}

// Numbers are sent as their raw memory in the machine's byte order, not as digits: true is the
// 16-bit value -1 (two bytes FF FF), an integer takes 4 bytes and a double 8. Text gives one
// Latin-1 byte per character, and a value of another kind gives no bytes.
QByteArray bytesOf(const Variant &value)
{
    switch (value.kind()) {
    case Variant::Kind::Boolean: {
        const qint16 v = value.boolValue() ? -1 : 0;
        return QByteArray(reinterpret_cast<const char *>(&v), 2);
    }
    case Variant::Kind::Integer: {
        const qint32 v = qint32(value.integerValue());
        return QByteArray(reinterpret_cast<const char *>(&v), 4);
    }
    case Variant::Kind::Double: {
        const double v = value.doubleValue();
        return QByteArray(reinterpret_cast<const char *>(&v), 8);
    }
    case Variant::Kind::Text:
        return value.toString().toLatin1();
    default:
        return QByteArray();
    }
}

// The connection requests of every listening object, by request id, until
// an object accepts them.
std::map<qint32, QPointer<QTcpSocket>> &pendingRequests()
{
    // A QPointer turns null when its socket is destroyed, for example together with the server
    // that is its parent. Accept therefore checks the pointer as well as the id.
    static std::map<qint32, QPointer<QTcpSocket>> requests;
    return requests;
}

qint32 nextRequestId()
{
    // One counter serves all listening objects because their requests share one map; the first id
    // is 1.
    static qint32 next = 0;
    return ++next;
}

} // namespace

QString WinSckApiClass::GetErrorDescription(qint32 number)
{
    // The table is built once, on the first call. Rows with fewer than two cells are skipped, and
    // of two rows with the same number the later one wins.
    static const QHash<qint32, QString> texts = [] {
        QHash<qint32, QString> table;
        for (const QStringList &cells : ReadDataTable(data::SocketErrorTexts, data::SocketErrorTextsSize))
            if (cells.size() >= 2)
                table.insert(cells[0].toInt(), cells[1]);
        return table;
    }();
    return texts.value(number, QStringLiteral("Unknown error."));
}

WinSckApiClass::WinSckApiClass() = default;

WinSckApiClass::~WinSckApiClass()
{
    m_events = {};
    // A socket closing while it is destroyed still signals: not to an owner
    // that is half gone.
    if (m_tcp)
        m_tcp->disconnect(this);
    if (m_server)
        m_server->disconnect(this);
    if (m_udp)
        m_udp->disconnect(this);
    // The sockets are deleted here, while the members still exist; left as children, they would go
    // only in the QObject destructor, after those members. Deleting a null pointer does nothing.
    delete m_tcp;
    delete m_server;
    delete m_udp;
}

void WinSckApiClass::raise(const char *member, qint32 number) const
{
    const QString text = number == WrongState
                             ? QStringLiteral("Wrong protocol or connection state for the requested transaction or "
                                              "request.")
                             : GetErrorDescription(number);
    throw RaisedError(number, QStringLiteral("WinSckApiClass.") + QLatin1String(member), text);
}

// The TCP socket comes first, then the server, then UDP. A socket object that has not been opened
// yet also gives -1, so SetProtocol still works then.
qint32 WinSckApiClass::SocketHandle() const
{
    if (m_tcp)
        return qint32(m_tcp->socketDescriptor());
    if (m_server)
        return qint32(m_server->socketDescriptor());
    if (m_udp)
        return qint32(m_udp->socketDescriptor());
    return -1;
}

void WinSckApiClass::SetProtocol(qint32 protocol)
{
    if (SocketHandle() == -1)
        m_protocol = protocol == Udp ? Udp : Tcp;
}

void WinSckApiClass::SetRemoteHost(const QString &host)
{
    m_remoteHost = host;
    if (!isDottedAddress(host))
        return;
    m_remoteHostIP = host;
    if (m_protocol == Udp) {
        ensureUdp();
        m_broadcast = host.endsWith(QLatin1String(".255"));
    }
}

void WinSckApiClass::reportSocketError(QAbstractSocket *socket)
{
    const qint32 number = socketErrorNumber(socket->error());
    // The state is set before the event, so a handler that asks for State already gets 9.
    m_state = Error;
    if (m_events.onError)
        m_events.onError(number, GetErrorDescription(number));
}

void WinSckApiClass::fillLocal(QAbstractSocket *socket)
{
    m_localPort = socket->localPort();
    m_localIP = socket->localAddress().toString();
    const QString name = QHostInfo::localHostName();
    m_localHostName = name.isEmpty() ? m_localIP : name;
}

// Moves what has arrived into m_received and announces it. The TCP reader, the UDP signal, the
// disconnect handler and Accept all end here.
void WinSckApiClass::readArrived()
{
    QByteArray bytes;
    if (m_tcp)
        bytes = m_tcp->readAll();
    while (m_udp && m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        // Datagrams read in one pass are joined without a boundary, and the remote address and
        // port become those of the last sender. A later UDP send goes to that address.
        bytes += datagram.data();
        m_remoteHostIP = datagram.senderAddress().toString();
        m_remotePort = datagram.senderPort();
    }
    // The disconnect handler calls this whether or not bytes are left, so an empty read must not
    // raise an event.
    if (bytes.isEmpty())
        return;
    m_received += bytes;
    if (m_events.onDataArrival)
        m_events.onDataArrival(qint32(m_received.size()));
}

qint64 WinSckApiClass::tcpBytesWaiting() const
{
    return m_tcp ? m_tcp->bytesAvailable() : 0;
}

void WinSckApiClass::adoptTcp(QTcpSocket *socket)
{
    m_tcp = socket;
    // The new parent owns the socket from here on. An accepted socket thus no longer goes when its
    // listening server is deleted.
    socket->setParent(this);
    KeepLowDelay(socket);
    // The name is resolved (5) and the connect starts at once (6).
    connect(socket, &QTcpSocket::hostFound, this, [this] {
        if (m_state == ResolvingHost || m_state == HostResolved)
            m_state = Connecting;
    });
    connect(socket, &QTcpSocket::connected, this, [this] {
        fillLocal(m_tcp);
        m_remoteHostIP = m_tcp->peerAddress().toString();
        m_state = Connected;
        if (m_events.onConnect)
            m_events.onConnect();
    });
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        // A replaced socket lives on until its deferred deletion; its late signals must not
        // announce data for the new one.
        if (socket == m_tcp)
            m_tcpReader.announce();
    });
    // Qt does not emit readyRead while its handler runs, but reports each
    // read from the system here.
    connect(socket, &QTcpSocket::channelReadyRead, this, [this, socket](int) {
        if (socket == m_tcp)
            m_tcpReader.noteArrival();
    });
    connect(socket, &QTcpSocket::bytesWritten, this, [this](qint64 written) {
        // If 1000 bytes leave as 600 and 400, the progress events are (600, 400) and (400, 0), and
        // the completion event follows the second.
        const qint32 remaining = m_tcp ? qint32(m_tcp->bytesToWrite()) : 0;
        if (m_events.onSendProgress)
            m_events.onSendProgress(qint32(written), remaining);
        if (remaining == 0 && m_events.onSendComplete)
            m_events.onSendComplete();
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError error) {
        if (error == QAbstractSocket::RemoteHostClosedError)
            return; // the close notification follows
        reportSocketError(socket);
    });
    connect(socket, &QTcpSocket::disconnected, this, [this] {
        // The last bytes are collected before the state changes, so the data event comes ahead of
        // the close event.
        readArrived();
        m_state = Closed;
        if (m_tcp)
            m_tcp->deleteLater();
        if (m_events.onClose)
            m_events.onClose();
    });
}

void WinSckApiClass::ensureUdp()
{
    if (m_udp)
        return;
    m_udp = new QUdpSocket(this);
    connect(m_udp, &QUdpSocket::readyRead, this, [this] { readArrived(); });
    connect(m_udp, &QUdpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        reportSocketError(m_udp);
    });
}

void WinSckApiClass::lookUp(Pending pending)
{
    // Only one look-up is pending at a time: a new one replaces the old, together with the action
    // that was waiting for it.
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(m_lookupId);
    m_pending = pending;
    m_state = ResolvingHost;
    m_lookupId = QHostInfo::lookupHost(m_remoteHost, this, [this](const QHostInfo &info) { lookedUp(info); });
}

void WinSckApiClass::lookedUp(const QHostInfo &info)
{
    // An answer for another than the pending look-up is ignored.
    if (info.lookupId() != m_lookupId)
        return;
    m_lookupId = -1;
    QHostAddress address;
    // The first IPv4 address is taken; a host with IPv6 addresses only ends in error 11004.
    for (const QHostAddress &candidate : info.addresses())
        if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
            address = candidate;
            break;
        }
    if (info.error() != QHostInfo::NoError || address.isNull()) {
        // Host not found (11001) or no address of it (11004).
        const qint32 number = info.error() == QHostInfo::NoError        ? 11004
                              : info.error() == QHostInfo::HostNotFound ? 11001
                                                                        : 11002;
        m_state = Error;
        // The waiting datagram is dropped with the failed look-up, so a later answer cannot send
        // it.
        m_datagram.clear();
        if (m_events.onError)
            m_events.onError(number, GetErrorDescription(number));
        return;
    }
    m_state = HostResolved;
    m_remoteHost = info.hostName();
    m_remoteHostIP = address.toString();
    if (m_pending == Pending::Connect) {
        // Connect has made the socket already, but the pointer may have become null while the
        // look-up ran.
        if (!m_tcp)
            adoptTcp(new QTcpSocket(this));
        m_state = Connecting;
        m_tcp->connectToHost(address, quint16(m_remotePort));
        return;
    }
    const QByteArray datagram = m_datagram;
    m_datagram.clear();
    try {
        // The address is known now, so this call sends instead of starting another look-up. The
        // detour through Latin-1 text gives back the same bytes. No caller is waiting at this
        // point, so a raised error is turned into the error event.
        SendData(Variant(QString::fromLatin1(datagram)));
    } catch (const RaisedError &error) {
        m_state = Error;
        if (m_events.onError)
            m_events.onError(error.number(), error.description());
    }
}

void WinSckApiClass::SendData(const Variant &varData)
{
    const QByteArray bytes = bytesOf(varData);
    if (m_protocol == Udp) {
        ensureUdp();
        if (m_remoteHostIP.isEmpty() && !m_remoteHost.isEmpty() && !isDottedAddress(m_remoteHost)) {
            // Nothing is sent before the host's address is known.
            m_datagram = bytes;
            lookUp(Pending::Send);
            return;
        }
        const QHostAddress to(m_remoteHostIP.isEmpty() ? m_remoteHost : m_remoteHostIP);
        if (to.isNull())
            raise("SendData", 10039);
        if (m_udp->writeDatagram(bytes, to, quint16(m_remotePort)) < 0)
            raise("SendData", socketErrorNumber(m_udp->error()));
        // A datagram is handed over whole, so progress with 0 remaining and completion follow at
        // once, before SendData returns.
        if (m_events.onSendProgress)
            m_events.onSendProgress(qint32(bytes.size()), 0);
        if (m_events.onSendComplete)
            m_events.onSendComplete();
        return;
    }
    if (!m_tcp || m_tcp->state() != QAbstractSocket::ConnectedState)
        raise("SendData", WrongState);
    // The bytes are only queued here; progress and completion come later from the bytesWritten
    // signal.
    if (m_tcp->write(bytes) < 0)
        raise("SendData", socketErrorNumber(m_tcp->error()));
}

void WinSckApiClass::GetData(Variant &varData, qint32 maxLen)
{
    PeekData(varData, maxLen);
    // The text has one character per byte, so its length is the number of bytes to remove. With 10
    // bytes waiting and maxLen 4, 4 are taken and 6 stay.
    const qsizetype taken = varData.toString().size();
    m_received.remove(0, taken);
}

void WinSckApiClass::PeekData(Variant &varData, qint32 maxLen)
{
    const qsizetype count = (maxLen <= 0 || maxLen > m_received.size()) ? m_received.size() : maxLen;
    varData = Variant(QString::fromLatin1(m_received.left(count)));
}

void WinSckApiClass::Listen()
{
    if (m_protocol == Udp) {
        ensureUdp();
        if (!m_udp->bind(m_localIP.isEmpty() ? QHostAddress::AnyIPv4 : QHostAddress(m_localIP), quint16(m_localPort))) {
            m_state = Error;
            raise("Listen", socketErrorNumber(m_udp->error()));
        }
        // Read back because port 0 lets the system choose one.
        m_localPort = m_udp->localPort();
        m_state = Listening;
        return;
    }
    if (!m_server) {
        m_server = new QTcpServer(this);
        m_server->setMaxPendingConnections(5);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several connections, so the queue is emptied. Each socket
            // is in the shared map before its event, which lets the handler call Accept at once.
            while (QTcpSocket *incoming = m_server->nextPendingConnection()) {
                const qint32 id = nextRequestId();
                pendingRequests()[id] = incoming;
                if (m_events.onConnectionRequest)
                    m_events.onConnectionRequest(id);
            }
        });
    }
    const QHostAddress address = m_localIP.isEmpty() ? QHostAddress::AnyIPv4 : QHostAddress(m_localIP);
    // A server that is already listening is kept as it is, so a repeated call does not fail.
    if (!m_server->isListening() && !m_server->listen(address, quint16(m_localPort))) {
        m_state = Error;
        raise("Listen", socketErrorNumber(m_server->serverError()));
    }
    m_localPort = m_server->serverPort();
    m_state = Listening;
}

void WinSckApiClass::Connect(const QString &strRemoteHost, qint32 lngRemotePort)
{
    // The arguments count only as a pair: a host given with port 0 is ignored, and the stored host
    // and port are used.
    if (!strRemoteHost.isEmpty() && lngRemotePort > 0) {
        m_remoteHost = strRemoteHost;
        m_remotePort = lngRemotePort;
    }
    if (m_remoteHost.isEmpty())
        raise("Connect", 10049);
    if (!m_tcp)
        adoptTcp(new QTcpSocket(this));
    if (!isDottedAddress(m_remoteHost)) {
        // Returns at once; a failure from here on arrives as the error event, not as a raised
        // error.
        lookUp(Pending::Connect);
        return;
    }
    m_state = Connecting;
    m_remoteHostIP = m_remoteHost;
    m_tcp->connectToHost(m_remoteHost, quint16(m_remotePort));
}

void WinSckApiClass::CloseSocket()
{
    if (m_lookupId >= 0) {
        QHostInfo::abortHostLookup(m_lookupId);
        m_lookupId = -1;
        m_datagram.clear();
    }
    if (m_tcp && m_state == Connected) {
        // Set before the call because the disconnect may complete inside it, and its handler's
        // Closed must be the last state written. Qt sends the queued bytes first. The received
        // bytes are kept on this path and can still be read.
        m_state = Closing;
        m_tcp->disconnectFromHost();
        return;
    }
    if (m_tcp) {
        m_tcp->abort();
        delete m_tcp;
    }
    delete m_server;
    delete m_udp;
    m_received.clear();
    m_broadcast = false;
    m_state = Closed;
}

// For TCP this only stores the address and port that Listen uses later; for UDP the socket is
// bound here. As in Connect, the two arguments replace the stored values only together.
void WinSckApiClass::Bind(qint32 lngLocalPort, const QString &strLocalIP)
{
    if (!strLocalIP.isEmpty() && lngLocalPort > 0) {
        m_localIP = strLocalIP;
        m_localPort = lngLocalPort;
    }
    if (!m_localIP.isEmpty() && !isDottedAddress(m_localIP))
        raise("Bind", 10049);
    if (m_protocol == Udp) {
        ensureUdp();
        if (!m_udp->bind(m_localIP.isEmpty() ? QHostAddress::AnyIPv4 : QHostAddress(m_localIP), quint16(m_localPort)))
            raise("Bind", socketErrorNumber(m_udp->error()));
        m_localPort = m_udp->localPort();
    }
}

void WinSckApiClass::Accept(qint32 requestID)
{
    auto &requests = pendingRequests();
    const auto it = requests.find(requestID);
    if (it == requests.end() || !it->second)
        raise("Accept", 10038);
    // Copied out before the erase, which invalidates the iterator. With its entry gone, an id can
    // be accepted only once.
    QTcpSocket *socket = it->second;
    requests.erase(it);
    if (m_tcp)
        m_tcp->deleteLater();
    adoptTcp(socket);
    fillLocal(socket);
    m_localHostName = m_localIP;
    m_remoteHostIP = socket->peerAddress().toString();
    m_remoteHost = m_remoteHostIP;
    m_remotePort = socket->peerPort();
    m_protocol = Tcp;
    m_state = Connected;
    // Bytes that came before the socket was adopted gave their signal while nothing was connected
    // to it, so they are fetched here.
    if (socket->bytesAvailable() > 0)
        readArrived();
}

} // namespace qor::busi
