// The shared part of the extension component's web-service classes.
#include "transports/WcfComponent.h"

#include "core/ComExVersion.h"
#include "layers/CommMainClass.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSettings.h"

#include <QTimer>
#include <QWebSocket>

namespace qor {

namespace {
// Carries record texts over one WebSocket, which a derived class hands over through attach, and
// reports messages and state changes through callbacks. The settings have to be read first,
// because the address, port and time-outs come from them. Send and closeConnection wait by running
// the event loop, so callbacks can run, and the connection can change, before they return.
// m_socket names the current connection, and handlers compare against it to ignore a former one.
qint32 number(const QStringList &settings, int index, const char *what)
{
    const QString text = settings.value(index).trimmed();
    bool ok = false;
    const qint32 value = text.toInt(&ok);
    if (!ok || value < 0)
        throw RaisedError(Config_InvValue, QStringLiteral("Init"),
                          QStringLiteral("Invalid %1: \"%2\"").arg(QLatin1String(what), text));
    return value;
}
} // namespace

const QString WcfComponent::EndpointPath = QStringLiteral("/Qor5ComEx/Wcf");

WcfComponent::WcfComponent(const QString &className, QObject *parent) : QObject(parent), m_className(className) {}

WcfComponent::~WcfComponent()
{
    // The handlers are cut before the abort, so no callback runs from an object that is being
    // destroyed.
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

QString WcfComponent::Version() const
{
    return GetComExVersion();
}

QString WcfComponent::Scheme() const
{
    return m_secure ? QStringLiteral("wss://") : QStringLiteral("ws://");
}

void WcfComponent::readCommonSettings(const QStringList &settings)
{
    m_address = settings.value(0).trimmed();
    // Missing list entries read as empty texts, which are no numbers, so a short list raises an
    // error too.
    const qint32 port = number(settings, 1, "port");
    if (port > 65535)
        throw RaisedError(Config_InvValue, QStringLiteral("Init"), QStringLiteral("Invalid port: %1").arg(port));
    m_port = port;
    m_sendTimeOut = number(settings, 3, "SendTimeOut");
    m_closeTimeOut = number(settings, 4, "CloseTimeOut");
}

bool WcfComponent::connected() const
{
    return m_socket && m_socket->state() == QAbstractSocket::ConnectedState;
}

void WcfComponent::attach(QWebSocket *socket)
{
    if (m_socket) {
        // The former connection is let go politely, but not waited for.
        QWebSocket *former = m_socket;
        former->disconnect(this);
        connect(former, &QWebSocket::disconnected, former, &QObject::deleteLater);
        // The timer hangs on the former socket: if that is deleted earlier, the timer goes with it
        // and the abort does not run.
        QTimer::singleShot(m_closeTimeOut, former, [former] {
            former->abort();
            former->deleteLater();
        });
        former->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Replaced by a new connection"));
    }
    m_socket = socket;
    // The counts belong to one connection; a pong count kept from the former one would confirm new
    // sends too early.
    m_pings = m_pongs = 0;
    socket->setParent(this);
    // A peer cannot make the program hold an endless message: a longer one
    // ends the connection.
    socket->setMaxAllowedIncomingMessageSize(MaxMessageBytes);
    connect(socket, &QWebSocket::textMessageReceived, this, [this](const QString &text) {
        if (OnReceived)
            OnReceived(text);
    });
    // Pongs carry the number of their ping. The highest one counts, so an answer to ping 6 also
    // confirms ping 5 when a send was nested in another's wait.
    connect(socket, &QWebSocket::pong, this, [this, socket](quint64, const QByteArray &payload) {
        if (socket == m_socket)
            m_pongs = qMax(m_pongs, payload.toULongLong());
    });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        if (socket != m_socket)
            return;
        socket->disconnect(this);
        socket->deleteLater();
        // Cleared before the two calls below, so that code they run already finds no connection.
        m_socket = nullptr;
        connectionLost();
        changeState(Variant(false));
    });
}

bool WcfComponent::Send(const QString &psBuffer)
{
    if (!connected())
        raise(Comm_State, QStringLiteral("Send"), QStringLiteral("No connection"));
    // A guarded pointer, since the socket may be deleted by events that run during the wait.
    QPointer<QWebSocket> socket = m_socket;
    socket->sendTextMessage(psBuffer);
    // With fast send the text is only handed to the socket; a later loss raises nothing here.
    if (m_fastSend)
        return true;
    // The peer answers the ping only after it has read the message before it.
    const quint64 ping = ++m_pings;
    socket->ping(QByteArray::number(ping));
    // A lost or replaced connection ends the wait at once and raises as well, because the delivery
    // was not confirmed.
    if (!WaitUntil([&] { return !socket || socket != m_socket || m_pongs >= ping; }, m_sendTimeOut, 2) ||
        !socket || socket != m_socket)
        raise(Comm_Global, QStringLiteral("Send"),
              QStringLiteral("The peer did not take the data within %1 ms").arg(m_sendTimeOut));
    return true;
}

void WcfComponent::closeConnection()
{
    if (!m_socket)
        return;
    QPointer<QWebSocket> socket = m_socket;
    // Without its handlers the socket's end reaches neither connectionLost nor OnChangeState, so a
    // deliberate close reports no loss. Clearing m_socket before the wait makes a nested call
    // return at once.
    socket->disconnect(this);
    m_socket = nullptr;
    socket->close();
    const bool closed = WaitUntil(
        [&] { return !socket || socket->state() == QAbstractSocket::UnconnectedState; }, m_closeTimeOut, 2);
    // The socket is given up before any error is raised, so a failed close leaves no connection
    // behind.
    if (socket) {
        socket->abort();
        socket->deleteLater();
    }
    if (!closed)
        raise(Comm_Close, QStringLiteral("Close"),
              QStringLiteral("The peer did not end the connection within %1 ms").arg(m_closeTimeOut));
}

void WcfComponent::changeState(const Variant &value)
{
    if (OnChangeState)
        OnChangeState(value);
}

void WcfComponent::monLine(qint32 type, const QString &text)
{
    if (OnMonDisplayMess)
        OnMonDisplayMess(type, text);
}

void WcfComponent::raise(qint32 number, const QString &member, const QString &text) const
{
    throw RaisedError(number, m_className + QLatin1Char('/') + member, text);
}

} // namespace qor
