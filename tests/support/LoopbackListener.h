// A listening end on the loopback address for the tests' client
// transports, on plain system sockets: it accepts each connection as the
// event loop runs and reads them, in the order they came, once the test
// says. Its connections' receive buffers are small, so that a large record
// stays partly unwritten until it reads.
#pragma once

#include "support/SocketProbe.h"

#include <QByteArray>
#include <QList>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace qortest {

class LoopbackListener
{
public:
    ~LoopbackListener()
    {
        m_notifiers.clear();
        for (int fd : m_connections)
            if (fd >= 0)
                ::close(fd);
        if (m_fd >= 0)
            ::close(m_fd);
    }

    bool listen()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        const int small = 8192;
        setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in at{};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&at), sizeof at) != 0 || ::listen(m_fd, 8) != 0)
            return false;
        m_accepting = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
        QObject::connect(m_accepting.get(), &QSocketNotifier::activated, [this] { acceptWaiting(); });
        return true;
    }
    quint16 port() const
    {
        sockaddr_storage local{};
        socklen_t length = sizeof local;
        getsockname(m_fd, reinterpret_cast<sockaddr *>(&local), &length);
        return PortOf(local);
    }
    void readOnLoop()
    {
        m_reading = true;
        for (std::size_t i = 0; i < m_connections.size(); ++i) {
            m_notifiers[i]->setEnabled(m_connections[i] >= 0);
            readWaiting(i);
        }
    }

    // What each connection brought, in the order they came; ended tells
    // which of them the program ended.
    QList<QByteArray> got;
    QList<bool> ended;

private:
    void acceptWaiting()
    {
        while (true) {
            const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK);
            if (fd < 0)
                return;
            const std::size_t i = m_connections.size();
            m_connections.push_back(fd);
            got.append(QByteArray());
            ended.append(false);
            m_notifiers.push_back(std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read));
            QObject::connect(m_notifiers.back().get(), &QSocketNotifier::activated, [this, i] { readWaiting(i); });
            m_notifiers.back()->setEnabled(m_reading);
            if (m_reading)
                readWaiting(i);
        }
    }
    void readWaiting(std::size_t i)
    {
        static char buffer[1 << 16];
        while (m_connections[i] >= 0) {
            const ssize_t n = ::recv(m_connections[i], buffer, sizeof buffer, 0);
            if (n > 0) {
                got[qsizetype(i)].append(buffer, n);
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) {
                ended[qsizetype(i)] = true;
                m_notifiers[i]->setEnabled(false);
                ::close(m_connections[i]);
                m_connections[i] = -1;
            }
            return;
        }
    }

    int m_fd = -1;
    bool m_reading = false;
    std::unique_ptr<QSocketNotifier> m_accepting;
    std::vector<int> m_connections;
    std::vector<std::unique_ptr<QSocketNotifier>> m_notifiers;
};

} // namespace qortest
