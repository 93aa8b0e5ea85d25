// Host names and addresses: the short name of a host by its address, the
// lookup of a host by name or address, and the addresses of this computer
// that the transport definitions offer and a TCP server binds to.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

// What a lookup tells of a host.
struct HostEntry
{
    QString officialName;
    QStringList aliases;
    int addressFamily = 0; // AF_INET or AF_INET6 of the first address
    QStringList addresses;
};

// The short host name (before the first ".") registered for a dotted numeric
// address; any other text, a host name or "" included, gives this computer's
// name (GetMachineName) without a lookup. Throws as GetHostInfo does.
QString GetHostName(const QString &address);

// Looks a host up: a dotted numeric address by address, anything else by
// name; an empty host becomes this computer's host name first (written back
// into host). Throws Comm_Global "Can't find Host for Name=..." when the
// host is not found.
HostEntry GetHostInfo(QString &host);

// This computer's IP addresses in a stable order: IPv4 addresses of the
// interfaces that are up, loopback last; "" past the last.
QString GetLocalIpAddr(qint16 index);

} // namespace qor
