// The socket control's class identifier and its registration.
#include "transports/TcpSocketPort.h"

#include "core/ControlHost.h"
#include "transports/QtTcpSocketPort.h"

namespace qor {

const QString TcpSocketPort::ClassId = QStringLiteral("MsWinsock.Winsock.1");

TcpSocketPort::TcpSocketPort(const QString &name, QObject *parent) : RuntimeControl(name, ClassId, parent) {}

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
