// The socket and timer of the TCP client transports on their object's window:
// the socket control "tcp" & ObjName and a timer control of the given name,
// made when missing, and the received bytes of a socket as device bytes.
#pragma once

#include <QString>

namespace qor {

class ObjPropertyCol;
class TcpSocketPort;
class TimerControl;

// Raises when the window is missing or a name holds another control; source
// names the caller.
TcpSocketPort *GetClientSocket(ObjPropertyCol &col, const QString &source);
// Everything waiting on the socket, one UTF-16 unit per byte.
QString ReadSocketData(TcpSocketPort &socket);
// The failure of a client's data handler as it is reported: Comm_Global with
// the number and text of the failure in the description.
QString DataFailureText(qint32 number, const QString &description);

} // namespace qor
