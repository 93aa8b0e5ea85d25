// A Kova PMS for the program tests: a blocking loopback socket that starts
// the link as a PMS does, answers LinkAlive and LinkEnd, and waits for
// records by their beginning.
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace qortest {

// A port that is free now.
inline quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

inline QString stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("DA") + now.toString(QStringLiteral("yyMMdd")) + QStringLiteral("|TI")
           + now.toString(QStringLiteral("HHmmss")) + QStringLiteral("|");
}

// A Kova PMS over a blocking socket.
class KovaPeer
{
public:
    bool connectTo(quint16 port, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_socket.connectToHost(QHostAddress::LocalHost, port);
            if (m_socket.waitForConnected(500))
                return true;
            m_socket.abort();
            QThread::msleep(100);
        }
        return false;
    }
    void send(const QString &record)
    {
        m_socket.write("\x02" + record.toLatin1() + "\x03");
        m_socket.flush();
    }
    // The next record within ms, or an empty text.
    QString next(int ms)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const qsizetype start = m_buffer.indexOf('\x02');
            const qsizetype stop = start >= 0 ? m_buffer.indexOf('\x03', start) : -1;
            if (stop >= 0) {
                const QString record = QString::fromLatin1(m_buffer.mid(start + 1, stop - start - 1));
                m_buffer.remove(0, stop + 1);
                received << record;
                if (m_alive && record.startsWith(QLatin1String("LA|")))
                    send(QStringLiteral("LA|"));
                // A PMS confirms the end of its link.
                if (m_alive && record.startsWith(QLatin1String("LE|"))) {
                    send(QStringLiteral("LE|") + stamp());
                    m_alive = false;
                }
                return record;
            }
            const int left = ms - int(t.elapsed());
            if (left <= 0 || m_socket.state() != QAbstractSocket::ConnectedState)
                return QString();
            if (m_socket.waitForReadyRead(qMin(left, 100)))
                m_buffer += m_socket.readAll();
        }
    }
    // Link start as the peer script does it; true once LinkAlive was sent.
    bool startLink()
    {
        send(QStringLiteral("LS|") + stamp());
        bool described = false;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 15000) {
            const QString r = next(described ? 500 : 2000);
            if (r.isEmpty()) {
                if (described)
                    break;
                continue;
            }
            if (r.startsWith(QLatin1String("LE|")))
                send(QStringLiteral("LS|") + stamp());
            else if (r.startsWith(QLatin1String("LD|")))
                described = true;
            else if (r.startsWith(QLatin1String("LR|")))
                send(r);
        }
        if (!described)
            return false;
        send(QStringLiteral("LC|") + stamp() + QStringLiteral("A28.6.0.0|A38.5.0.0|"));
        send(QStringLiteral("LA|"));
        m_alive = true;
        return true;
    }
    // Waits for a record that begins with the text.
    QString waitFor(const QString &begin, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString r = next(ms - int(t.elapsed()));
            if (r.startsWith(begin))
                return r;
        }
        return QString();
    }
    void kill() { m_socket.abort(); }

    QStringList received;

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    bool m_alive = false;
};

} // namespace qortest
