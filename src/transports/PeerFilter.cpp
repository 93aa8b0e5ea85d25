// The peers a listening transport lets in.
#include "transports/PeerFilter.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QRegularExpression>

namespace qor {

namespace {
// An IPv6-mapped IPv4 address as the IPv4 address; any other unchanged.
QHostAddress plain(const QHostAddress &address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    return isV4 ? QHostAddress(v4) : address;
}
} // namespace

PeerFilter PeerFilter::parse(const QString &list)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    PeerFilter filter;
    for (const QString &entry : list.split(separators, Qt::SkipEmptyParts)) {
        QPair<QHostAddress, int> net;
        if (entry.contains(QLatin1Char('/'))) {
            net = QHostAddress::parseSubnet(entry);
        } else {
            const QHostAddress address(entry);
            if (!address.isNull())
                net = {address, address.protocol() == QAbstractSocket::IPv4Protocol ? 32 : 128};
        }
        if (net.first.isNull() || net.second < 0)
            throw RaisedError(Config_InvValue, QStringLiteral("PeerFilter"),
                              QStringLiteral("Invalid peer address or net: \"%1\"").arg(entry));
        net.first = plain(net.first);
        filter.m_nets.append(net);
    }
    return filter;
}

bool PeerFilter::allows(const QHostAddress &peer) const
{
    if (m_nets.isEmpty())
        return true;
    const QHostAddress address = plain(peer);
    for (const auto &net : m_nets)
        if (address.isInSubnet(net.first, net.second))
            return true;
    return false;
}

} // namespace qor
