// Low delay (TCP_NODELAY) on the TCP sockets of the program and of the
// workstation library. A link writes a short record and waits for its
// answer; with Nagle's rule a record that follows one not yet acknowledged
// waits for the peer's delayed acknowledgement, some 40 ms a record on
// Linux. Every record goes in one write, so nothing is gained by holding
// it back.
//
// The option belongs to the socket's descriptor, which a Qt socket has only
// once it connects: it is set at once on a connected socket (one a server
// accepted) and again each time the socket connects. It is written over the
// socket class so that this folder needs no Qt Network of its own.
#pragma once

#include <QObject>

namespace qor {

template <class Socket> void KeepLowDelay(Socket *socket)
{
    const auto apply = [socket] { socket->setSocketOption(Socket::LowDelayOption, 1); };
    if (socket->state() == Socket::ConnectedState)
        apply();
    QObject::connect(socket, &Socket::connected, socket, apply);
}

} // namespace qor
