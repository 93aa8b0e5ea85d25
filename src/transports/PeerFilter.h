// Which peers a listening transport lets in: a list of addresses and nets
// ("192.168.1.20", "10.0.0.0/8", "::1", separated by commas, semicolons or
// spaces). An empty list lets every peer in that reaches the listening
// address. An IPv4 peer seen as an IPv6-mapped address matches its IPv4
// entries.
#pragma once

#include <QHostAddress>
#include <QList>
#include <QPair>
#include <QString>

namespace qor {

class PeerFilter
{
public:
    PeerFilter() = default;
    // Raises Config_InvValue naming the entry that is no address or net.
    static PeerFilter parse(const QString &list);

    bool allows(const QHostAddress &peer) const;
    bool isOpen() const { return m_nets.isEmpty(); }

private:
    QList<QPair<QHostAddress, int>> m_nets;
};

} // namespace qor
