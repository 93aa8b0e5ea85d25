// The socket control on Qt Network: a QTcpServer while listening, a
// QTcpSocket while connecting or connected. Connection requests wait in the
// listening end until another end accepts them.
#pragma once

#include "core/ReadAnnouncer.h"
#include "transports/TcpSocketPort.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QPointer>

#include <memory>

class QTcpServer;
class QTcpSocket;

namespace qor {

class QtTcpSocketPort : public TcpSocketPort
{
    Q_OBJECT
public:
    QtTcpSocketPort(const QString &name, QObject *parent = nullptr);
    ~QtTcpSocketPort() override;

    // The address that listening ends bind to (default: every address).
    static void setListenAddress(const QHostAddress &address);
    static QHostAddress listenAddress();

    qint32 state() const override;
    void listen(quint16 port) override;
    void connectTo(const QString &host, quint16 port) override;
    void accept(TcpSocketPort &listener, qint64 requestId) override;
    // A zero-time poll of the descriptor: the peer's end of the stream
    // (POLLRDHUP), a hang-up or a pending error (a reset).
    bool closedByPeer() const override;
    QByteArray getData(qint64 maxLength = -1) override;
    qint64 bytesAvailable() const override;
    void close() override;

    QString remoteHostIp() const override;
    quint16 remotePort() const override;
    QString localIp() const override;
    quint16 localPort() const override;

protected:
    void writeData(const QByteArray &bytes) override;

private:
    // The handlers of the socket's and the server's signals under way, and
    // what was let go meanwhile. A handler can pump the event loop (a framing
    // waiting to send its acknowledgement), and a pump would delete a socket
    // let go inside it while Qt is still emitting that socket's signal. So
    // what is let go during a handler is deleted once the outermost one has
    // returned. Shared with the handlers, as the port itself may go in one.
    struct Handlers
    {
        int depth = 0;
        QList<QPointer<QObject>> dropped;
    };
    class HandlerScope
    {
    public:
        explicit HandlerScope(std::shared_ptr<Handlers> handlers);
        ~HandlerScope();
        HandlerScope(const HandlerScope &) = delete;
        HandlerScope &operator=(const HandlerScope &) = delete;

    private:
        std::shared_ptr<Handlers> m_handlers;
    };
    // Deletes the object once no handler is under way.
    void letGo(QObject *object);

    void adopt(QTcpSocket *socket);
    void emitDataArrival();
    void dropSocket();
    QTcpSocket *takePending(qint64 requestId);
    void onNewConnection();
    void onSocketError();

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_socket = nullptr;
    QHash<qint64, QPointer<QTcpSocket>> m_pending;
    qint64 m_nextRequestId = 1;
    QString m_requestHost;
    quint16 m_requestPort = 0;
    bool m_failed = false;
    bool m_peerClosed = false;
    std::shared_ptr<Handlers> m_handlers = std::make_shared<Handlers>();
    // Qt keeps one readyRead handler from running inside another, but does
    // not announce again what came while it ran.
    ReadAnnouncer m_reader{[this] { emitDataArrival(); }, [this] { return bytesAvailable(); }};
};

// The socket control's number of a Qt socket error (the numbers the
// transports' peers and logs know: 10061 connection refused, ...).
qint32 SocketErrorNumber(int qtSocketError);

} // namespace qor
