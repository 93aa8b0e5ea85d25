// The socket control's class identifier, its registration, and the look
// at the peer's end before each send.
#include "transports/TcpSocketPort.h"

#include "core/ControlHost.h"
#include "core/RaisedError.h"
#include "transports/QtTcpSocketPort.h"

namespace qor {

namespace {
// The socket control's number of a connection its peer ended.
constexpr qint32 PeerClosedNumber = 10053;
} // namespace

const QString TcpSocketPort::ClassId = QStringLiteral("MsWinsock.Winsock.1");

TcpSocketPort::TcpSocketPort(const QString &name, QObject *parent) : RuntimeControl(name, ClassId, parent) {}

void TcpSocketPort::sendData(const QByteArray &bytes)
{
    // The system still takes bytes for a connection whose peer has closed,
    // and the peer's system answers them with a reset: they would count as
    // written and never be read. The send fails instead, before the close
    // event, which comes once the peer's last bytes were read.
    if (state() == SockConnected && closedByPeer())
        throw RaisedError(PeerClosedNumber, name(), QStringLiteral("The peer closed the connection, nothing was sent"));
    writeData(bytes);
}

void EnsureTcpSocketClass()
{
    if (!ControlHost::hasControlClass(TcpSocketPort::ClassId))
        RegisterQtTcpSocketClass();
}

void RegisterQtTcpSocketClass()
{
    ControlHost::registerControlClass(TcpSocketPort::ClassId, [](const QString &name, QObject *parent) {
        return new QtTcpSocketPort(name, parent);
    });
}

} // namespace qor
