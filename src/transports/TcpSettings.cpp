// Settings and waits of the TCP transports.
#include "transports/TcpSettings.h"

#include "core/EventLoop.h"
#include "layers/CommMainClass.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSocketPort.h"

#include <QStringList>

namespace qor {

QString ServerPortPart(const QString &port)
{
    const QStringList parts = port.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return port;
    QString part = parts.at(0).startsWith(QLatin1Char('S')) ? parts.at(0) : parts.at(1);
    return part.remove(QLatin1Char('S'));
}

QString ClientPortPart(const QString &port)
{
    const QStringList parts = port.split(QLatin1Char('|'));
    if (parts.size() != 2)
        return port;
    QString part = parts.at(0).startsWith(QLatin1Char('S')) ? parts.at(1) : parts.at(0);
    return part.remove(QLatin1Char('C'));
}

QString RemoteHostOf(const QString &param)
{
    return param == QStringLiteral("LOCAL") ? QStringLiteral("127.0.0.1") : param;
}

quint16 TcpPortNumber(const QString &text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok || number < 0 || number > 65535)
        throw RaisedError(System_IncompatibleType, QString(),
                          QStringLiteral("Type mismatch: \"%1\" is no TCP port number").arg(text));
    return quint16(number);
}

qint16 SocketToCommState(qint32 socketState)
{
    if (socketState == TcpSocketPort::SockConnected)
        return CommSync;
    if (socketState >= TcpSocketPort::SockOpen && socketState <= TcpSocketPort::SockConnecting)
        return CommAsyn;
    return CommOff;
}

bool WaitUntil(const std::function<bool()> &done, qint32 ms, qint32 pauseMs)
{
    EventLoop &loop = EventLoop::current();
    const qint64 deadline = loop.monotonicMs() + ms;
    while (!done()) {
        if (loop.monotonicMs() >= deadline)
            return done();
        loop.pump(pauseMs);
    }
    return true;
}

} // namespace qor
