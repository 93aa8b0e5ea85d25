// The socket options of this process's own TCP ends as the system holds
// them: an end is found among the open descriptors by its local and peer
// ports and read with getsockopt, whichever object owns it and whether or
// not that object shows its socket.
#pragma once

#include <QAbstractSocket>

#include <dirent.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cstdlib>
#include <optional>

namespace qortest {

inline quint16 PortOf(const sockaddr_storage &address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in &>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6 &>(address).sin6_port);
    return 0;
}

// Whether TCP_NODELAY is set on the connected end of this process whose
// local port and peer port are the ones given (0: any); nothing when there
// is no such end.
inline std::optional<bool> LowDelayOfEnd(quint16 localPort, quint16 peerPort)
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return std::nullopt;
    std::optional<bool> found;
    while (const dirent *entry = readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLength) != 0
            || getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) != 0)
            continue;
        if ((localPort != 0 && PortOf(local) != localPort) || (peerPort != 0 && PortOf(peer) != peerPort))
            continue;
        int on = 0;
        socklen_t length = sizeof on;
        if (getsockopt(int(fd), IPPROTO_TCP, TCP_NODELAY, &on, &length) == 0) {
            found = on != 0;
            break;
        }
    }
    closedir(fds);
    return found;
}

// The descriptor of this process's connected TCP end whose local port and
// peer port are the ones given; -1 when there is none.
inline int TcpEndOf(quint16 localPort, quint16 peerPort)
{
    DIR *fds = opendir("/proc/self/fd");
    if (!fds)
        return -1;
    int found = -1;
    while (const dirent *entry = readdir(fds)) {
        char *end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0')
            continue;
        sockaddr_storage local{}, peer{};
        socklen_t localLength = sizeof local, peerLength = sizeof peer;
        if (getsockname(int(fd), reinterpret_cast<sockaddr *>(&local), &localLength) == 0
            && getpeername(int(fd), reinterpret_cast<sockaddr *>(&peer), &peerLength) == 0
            && PortOf(local) == localPort && PortOf(peer) == peerPort) {
            found = int(fd);
            break;
        }
    }
    closedir(fds);
    return found;
}

// The system's state of a TCP end (TCP_ESTABLISHED, TCP_CLOSE, ...), read
// without touching the socket; nothing when it cannot be read.
inline std::optional<int> TcpStateOf(int fd)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    if (fd < 0 || getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0)
        return std::nullopt;
    return int(info.tcpi_state);
}

// The option on the other end of a connection that a test socket holds:
// the end that the code under test owns.
inline std::optional<bool> LowDelayOfPeer(const QAbstractSocket &testEnd)
{
    return LowDelayOfEnd(testEnd.peerPort(), testEnd.localPort());
}

// The option on the test socket's own end.
inline std::optional<bool> LowDelayOf(const QAbstractSocket &testEnd)
{
    return LowDelayOfEnd(testEnd.localPort(), testEnd.peerPort());
}

} // namespace qortest
