// The items of the TCP transports: the server and client blocks ("TCP/S",
// "TCP/C", "TCP/NC", and "TCP" by side) and the two-port block ("TCP2"):
// the port with its suggestions, the port-in-use check, the remote address,
// the folder of the layer node with its send time-out, and the client's
// connection hold time.
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace qor {

struct CommNodeRun;

void DefTcpServerItems(CommNodeRun &node);
void DefTcpClientItems(CommNodeRun &node);
void DefTcp2PortItems(CommNodeRun &node);
// The shared-connection transport ("TCP_IDX"): the port that its driver
// serves itself, and the address.
void DefTcpIdxItems(CommNodeRun &node);

// Declares "Port" of the transport node: ten suggestions from the type's
// fixed port, else from standardBase + 10 × (n - 1); the default is the
// first, moved by the interface server's QorNum when byServerQorNum is set
// and the type has no fixed port. Then stores "TCP" and the port in the
// object's slot and checks it.
void DeclareTcpPort(CommNodeRun &node, qint32 standardBase, bool byServerQorNum, const QString &tip);
// ListenAddress and AllowedPeers of a listening transport on the COMM node,
// with MaxConnections for the multi-client server; none of them is raised.
void DeclareTcpListenItems(CommNodeRun &node, bool multiClient);

// "LOCAL", then this computer's IP addresses (at most eleven).
QStringList LocalAddressList();
// This computer's IP addresses, at most count of them.
QStringList LocalIpAddresses(int count);
// The QorNum of the interface-server link of the first PMS object
// (./QOR5/PMS1/PARSE/SERV), when it holds a number other than 0.
std::optional<double> ServerQorNum();

} // namespace qor
