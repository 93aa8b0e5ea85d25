// Settings and waits of the TCP transports.
#include "transports/TcpSettings.h"

#include "core/EventLoop.h"
#include "layers/CommMainClass.h"
#include "layers/LayerSettings.h"
#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "transports/PeerFilter.h"
#include "transports/TcpSocketPort.h"

#include <QHostAddress>
#include <QRegularExpression>
#include <QStringList>


namespace qor {

// Turns the text settings of the TCP transports into values their sockets can use. The two port
// helpers only cut text, and TcpPortNumber alone decides whether a text is a port. The readers of
// the COMM node check a value at once and raise an error naming its path, so a bad entry shows up
// on reading and not at the first peer. WaitUntil runs the event loop while its caller waits, so
// event handlers can run inside the call.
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
    // With "S5000|C5001" the server gets "5000" and the client "5001"; without letters,
    // "5000|5001" gives the client the first entry and the server the second.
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
    // The range is checked before the cast, which would turn 65536 into port 0.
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

[[noreturn]] void invalidSetting(const QString &commPath, const QString &name, const QString &value)
{
    // All three texts go into one arg call, so a "%2" inside the value is not replaced in turn.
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
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    for (const QString &entry : peers.split(separators, Qt::SkipEmptyParts)) {
        try {
            // Parsed only for its error; each entry is tried alone so that the message names the
            // bad one.
            PeerFilter::parse(entry);
        } catch (const RaisedError &) {
            invalidSetting(commPath, QStringLiteral("AllowedPeers"), entry);
        }
    }
    return peers;
}

bool TcpPeerAllowed(const QString &allowedPeers, const QString &peerIp)
{
    try {
        return PeerFilter::parse(allowedPeers).allows(QHostAddress(peerIp));
    } catch (const RaisedError &) {
        // Read through TcpAllowedPeers, the list holds only valid entries.
        return false;
    }
}

bool WaitUntil(const std::function<bool()> &done, qint32 ms, qint32 pauseMs)
{
    EventLoop &loop = EventLoop::current();
    const qint64 deadline = loop.monotonicMs() + ms;
    while (!done()) {
        // The condition is read once more at the deadline; with ms = 0 it is tested twice and no
        // events run.
        if (loop.monotonicMs() >= deadline)
            return done();
        loop.pump(pauseMs);
    }
    return true;
}

} // namespace qor
