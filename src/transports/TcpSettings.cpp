// Settings and waits of the TCP transports.
#include "transports/TcpSettings.h"

#include "core/EventLoop.h"
#include "layers/CommMainClass.h"
#include "layers/LayerSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/TcpSocketPort.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>

#include <optional>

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

namespace {

QStringList peerEntries(const QString &allowedPeers)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    return allowedPeers.split(separators, Qt::SkipEmptyParts);
}

// An address as a net of its full length, or a net; nullopt when neither.
std::optional<QPair<QHostAddress, int>> netOf(const QString &entry)
{
    if (entry.contains(QLatin1Char('/'))) {
        const QPair<QHostAddress, int> net = QHostAddress::parseSubnet(entry);
        if (net.first.isNull())
            return std::nullopt;
        return net;
    }
    const QHostAddress address(entry);
    if (address.isNull())
        return std::nullopt;
    return QPair<QHostAddress, int>(address, address.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32);
}

[[noreturn]] void invalidSetting(const QString &commPath, const QString &name, const QString &value)
{
    throw RaisedError(Config_InvValue, QStringLiteral("ReadConf"),
                      QStringLiteral("Invalid value \"%1\" in: XmlPath:<%2/%3>").arg(value, commPath, name));
}

} // namespace

QString TcpListenAddress(const QString &commPath)
{
    const QString address = LayerSettings::read(commPath, QStringLiteral("ListenAddress"), true).trimmed();
    if (!address.isEmpty() && QHostAddress(address).isNull())
        invalidSetting(commPath, QStringLiteral("ListenAddress"), address);
    return address;
}

QString TcpAllowedPeers(const QString &commPath)
{
    const QString peers = LayerSettings::read(commPath, QStringLiteral("AllowedPeers"), true);
    for (const QString &entry : peerEntries(peers))
        if (!netOf(entry))
            invalidSetting(commPath, QStringLiteral("AllowedPeers"), entry);
    return peers;
}

bool TcpPeerAllowed(const QString &allowedPeers, const QString &peerIp)
{
    const QStringList entries = peerEntries(allowedPeers);
    if (entries.isEmpty())
        return true;
    QHostAddress peer(peerIp);
    bool v4 = false;
    const quint32 mapped = peer.toIPv4Address(&v4);
    if (v4)
        peer = QHostAddress(mapped);
    for (const QString &entry : entries) {
        const std::optional<QPair<QHostAddress, int>> net = netOf(entry);
        if (net && peer.isInSubnet(net->first, net->second))
            return true;
    }
    return false;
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
