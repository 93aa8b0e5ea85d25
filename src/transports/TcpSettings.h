// How the TCP transports read their settings and their sockets: the share of
// a two-entry Port value that the server and the client take, the remote
// host of a Param value, port numbers, the comm state of a socket state, and
// waits that let events run until a condition holds.
#pragma once

#include <QString>
#include <functional>

namespace qor {

// The server's entry of a Port value: of two "|" entries the first when it
// begins with "S", else the second, without any "S"; otherwise the value.
QString ServerPortPart(const QString &port);
// The client's entry: of two entries the second when the first begins with
// "S", else the first, without any "C"; otherwise the value.
QString ClientPortPart(const QString &port);
// "LOCAL" (exactly) is this computer, 127.0.0.1; any other text is a host.
QString RemoteHostOf(const QString &param);
// A port number 0 to 65535; other text raises a type error.
quint16 TcpPortNumber(const QString &text);
// Closed, closing and error are Off; connected is Sync; the rest Asyn.
qint16 SocketToCommState(qint32 socketState);

// The ListenAddress of a listening transport's COMM node: an IP address, or
// empty for every interface. Any other text raises Config_InvValue.
QString TcpListenAddress(const QString &commPath);
// The AllowedPeers of that node as written (checked: a list of addresses and
// nets "a.b.c.d/n" separated by "," ";" or blanks; a bad entry raises
// Config_InvValue). Empty: every peer.
QString TcpAllowedPeers(const QString &commPath);
// True when the peer's address is one of the allowed addresses or nets, or
// the list is empty.
bool TcpPeerAllowed(const QString &allowedPeers, const QString &peerIp);

// Lets events run in steps of pauseMs until done() holds or ms have passed
// on the event loop's clock; done() as it reads at the end.
bool WaitUntil(const std::function<bool()> &done, qint32 ms, qint32 pauseMs = 10);

} // namespace qor
