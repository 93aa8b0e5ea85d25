// The socket control of the TCP transports: one TCP end that listens,
// connects or carries an accepted connection, with the numbered states and
// the events that the transports' state machines are written against. The
// program's sockets are Qt sockets (QtTcpSocketPort); tests plug in a socket
// of their own under the same class identifier.
#pragma once

#include "core/RuntimeControl.h"

#include <QByteArray>
#include <QString>

namespace qor {

class TcpSocketPort : public RuntimeControl
{
    Q_OBJECT
public:
    // The class identifier under which transports ask for a socket control.
    static const QString ClassId;

    // The socket states the transports map onto their comm states.
    enum SocketState : qint32 {
        SockClosed = 0,
        SockOpen = 1,
        SockListening = 2,
        SockConnectionPending = 3,
        SockResolvingHost = 4,
        SockHostResolved = 5,
        SockConnecting = 6,
        SockConnected = 7,
        SockClosing = 8,
        SockError = 9,
    };

    TcpSocketPort(const QString &name, QObject *parent = nullptr);

    virtual qint32 state() const = 0;
    // The local address the next listen() binds to: an IP address, or empty
    // for the control's default (every interface).
    void setBindAddress(const QString &address) { m_bindAddress = address; }
    QString bindAddress() const { return m_bindAddress; }
    // Listens on the port (0: one the system chooses); raises a numbered
    // error when the port cannot be taken.
    virtual void listen(quint16 port) = 0;
    // Starts connecting; the outcome comes as connected() or error().
    virtual void connectTo(const QString &host, quint16 port) = 0;
    // Takes over the connection that listener announced with requestId.
    virtual void accept(TcpSocketPort &listener, qint64 requestId) = 0;
    // Hands bytes to the connection; raises when it is not connected, when
    // its peer has closed or reset it already (closedByPeer: nothing goes),
    // or when the connection went inside the write (the close event then
    // ran).
    void sendData(const QByteArray &bytes);
    // Whether the system knows that the peer closed or reset the connection,
    // also before the close has come as an event: the bytes the peer sent
    // before wait to be read, and the close event follows them.
    virtual bool closedByPeer() const = 0;
    // Takes up to maxLength waiting bytes (all when maxLength < 0).
    virtual QByteArray getData(qint64 maxLength = -1) = 0;
    virtual qint64 bytesAvailable() const = 0;
    // Closes the end; waiting connection requests are dropped.
    virtual void close() = 0;

    // The peer's address and port; on a listening end those of the last
    // connection request.
    virtual QString remoteHostIp() const = 0;
    virtual quint16 remotePort() const = 0;
    virtual QString localIp() const = 0;
    virtual quint16 localPort() const = 0;

signals:
    void connectionRequest(qint64 requestId);
    void connected();
    void dataArrival(qint64 bytesTotal);
    // The connection wrote bytes to the system: every write is told, in
    // order, so a sender can count how much of each send has gone.
    void bytesWritten(qint64 bytes);
    // The peer closed the connection.
    void closed();
    void error(qint32 number, const QString &description);

protected:
    // Hands bytes to a connection that its peer has not closed, as sendData
    // says.
    virtual void writeData(const QByteArray &bytes) = 0;

private:
    QString m_bindAddress;
};

// Makes the Qt socket the socket control class unless one is registered.
void EnsureTcpSocketClass();
// Makes the Qt socket the socket control class, replacing another.
void RegisterQtTcpSocketClass();

} // namespace qor
