// The items of the TCP transports: the server and client blocks ("TCP/S",
// "TCP/C", "TCP/NC", and "TCP" by side) and the two-port block ("TCP2"):
// the port with its suggestions, the port-in-use check, the remote address,
// the folder of the layer node with its send time-out, and the client's
// connection hold time.
#pragma once

#include <QString>
#include <QStringList>

namespace qor {

struct CommNodeRun;

void DefTcpServerItems(CommNodeRun &node);
void DefTcpClientItems(CommNodeRun &node);
void DefTcp2PortItems(CommNodeRun &node);

// "LOCAL", then this computer's IP addresses (at most eleven).
QStringList LocalAddressList();

} // namespace qor
