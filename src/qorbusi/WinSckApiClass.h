// The workstation library's own socket object with the members, states and
// events of the socket control the program's TCP transports use: TCP as a
// client or a listener, and UDP datagrams. Received bytes wait in a buffer
// until GetData takes them; texts carry one character per byte.
//
// Failures of the members raise RaisedError (source "WinSckApiClass." +
// member) with the socket error numbers; failures that arrive later come
// as the OnError event, after which the state is 9 (error).
#pragma once

#include "core/ReadAnnouncer.h"
#include "core/Variant.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>

class QAbstractSocket;
class QHostInfo;
class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace qor::busi {

class WinSckApiClass : public QObject
{
public:
    enum ProtocolKind : qint32 { Tcp = 0, Udp = 1 };
    enum SocketState : qint32 {
        Closed = 0,
        Listening = 2,
        ResolvingHost = 4,
        HostResolved = 5,
        Connecting = 6,
        Connected = 7,
        Closing = 8,
        Error = 9,
    };
    // The error of a send on a TCP object without a connection.
    static constexpr qint32 WrongState = 40006;

    struct Events
    {
        std::function<void()> onClose;
        std::function<void()> onConnect;
        std::function<void(qint32 requestID)> onConnectionRequest;
        std::function<void(qint32 bytesTotal)> onDataArrival;
        std::function<void(qint32 number, const QString &description)> onError;
        std::function<void()> onSendComplete;
        std::function<void(qint32 bytesSent, qint32 bytesRemaining)> onSendProgress;
    };

    WinSckApiClass();
    ~WinSckApiClass() override;
    void setEvents(Events events) { m_events = std::move(events); }

    void SendData(const Variant &varData);
    // Takes up to maxLen bytes (all for 0 or more than there are) as text.
    void GetData(Variant &varData, qint32 maxLen = 0);
    void PeekData(Variant &varData, qint32 maxLen = 0);
    void Listen();
    void Connect(const QString &strRemoteHost = QString(), qint32 lngRemotePort = 0);
    void CloseSocket();
    void Bind(qint32 lngLocalPort, const QString &strLocalIP);
    // Takes the connection that OnConnectionRequest of any listening object
    // announced.
    void Accept(qint32 requestID);

    qint32 State() const { return m_state; }
    qint32 SocketHandle() const;
    QString RemoteHostIP() const { return m_remoteHostIP; }
    QString LocalIP() const { return m_localIP; }
    QString LocalHostName() const { return m_localHostName; }
    qint32 BytesReceived() const { return qint32(m_received.size()); }
    qint32 RemotePort() const { return m_remotePort; }
    void SetRemotePort(qint32 port) { m_remotePort = port; }
    qint32 LocalPort() const { return m_localPort; }
    void SetLocalPort(qint32 port) { m_localPort = port; }
    qint32 Protocol() const { return m_protocol; }
    // Only while there is no socket.
    void SetProtocol(qint32 protocol);
    QString RemoteHost() const { return m_remoteHost; }
    // A dotted address also becomes RemoteHostIP; for UDP an address that
    // ends in ".255" switches broadcast on.
    void SetRemoteHost(const QString &host);
    bool Broadcast() const { return m_broadcast; }

    // The text of a socket error number; "Unknown error." for any other.
    static QString GetErrorDescription(qint32 number);

private:
    [[noreturn]] void raise(const char *member, qint32 number) const;
    void adoptTcp(QTcpSocket *socket);
    void ensureUdp();
    void reportSocketError(QAbstractSocket *socket);
    void readArrived();
    qint64 tcpBytesWaiting() const;
    void fillLocal(QAbstractSocket *socket);
    // A host name is looked up without blocking (state 4); the answer
    // (state 5, RemoteHost and RemoteHostIP set) goes on with the pending
    // action: the connect, or the datagram that waited for it.
    enum class Pending { Connect, Send };
    void lookUp(Pending pending);
    void lookedUp(const QHostInfo &info);

    Events m_events;
    qint32 m_protocol = Tcp;
    qint32 m_state = Closed;
    QString m_localHostName;
    QString m_localIP;
    qint32 m_localPort = 0;
    QString m_remoteHost;
    QString m_remoteHostIP;
    qint32 m_remotePort = 0;
    bool m_broadcast = false;
    QByteArray m_received;
    qint32 m_lookupId = -1;
    Pending m_pending = Pending::Connect;
    QByteArray m_datagram; // the datagram that waits for its host's address
    QPointer<QTcpSocket> m_tcp;
    QPointer<QTcpServer> m_server;
    QPointer<QUdpSocket> m_udp;
    // A data handler may wait on the loop; the TCP bytes that came meanwhile
    // are announced once it has returned. Datagrams wait in the system, whose
    // notice comes again.
    ReadAnnouncer m_tcpReader{[this] { readArrived(); }, [this] { return tcpBytesWaiting(); }};
};

} // namespace qor::busi
