// A PMS with a VXA posting interface, scripted by a test: it listens on the
// loopback address, takes the link's one connection and exchanges records
// between SOH and ETX on it. Its waits are bounded (times the wait factor of
// TestWaits.h) and pump the event loop
// the test gives it, so it serves an in-process link as well as the program.
#pragma once

#include "support/TestWaits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

namespace qortest {

class VxaPmsPeer
{
public:
    static constexpr char Soh = '\x01';
    static constexpr char Stx = '\x02';
    static constexpr char Etx = '\x03';

    explicit VxaPmsPeer(std::function<void()> pump = [] { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); })
        : m_pump(std::move(pump))
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, [this] { socket = server.nextPendingConnection(); });
    }
    // Pumps until done or ms have passed; whether it is done.
    bool waitFor(const std::function<bool()> &done, int ms = 10000)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (!done()) {
            if (t.elapsed() >= ms)
                return done();
            m_pump();
        }
        return true;
    }
    // The data of the next whole record (between SOH and ETX), or an empty
    // text when none comes within ms.
    QString next(int ms = 10000)
    {
        waitFor(
            [this] {
                if (socket)
                    inbox += socket->readAll();
                return inbox.contains(Etx);
            },
            ms);
        const qsizetype end = inbox.indexOf(Etx);
        if (end < 0)
            return QString();
        QByteArray frame = inbox.left(end);
        inbox.remove(0, end + 1);
        const qsizetype start = frame.indexOf(Soh);
        return QString::fromLatin1(frame.mid(start + 1));
    }
    void send(const QByteArray &data)
    {
        socket->write(Soh + data + Etx);
        socket->flush();
    }

    QTcpServer server;
    QTcpSocket *socket = nullptr;
    QByteArray inbox;

private:
    std::function<void()> m_pump;
};

} // namespace qortest
