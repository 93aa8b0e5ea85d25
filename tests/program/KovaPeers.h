// Kova peers of the built program over loopback TCP: a PMS that starts its
// link as a hotel system does, and a Kova device that describes itself when
// the program starts its link. Both frame records between STX and ETX and
// answer the link records on their own while a test pumps them. Their waits
// for what the program does are bounded times the wait factor (TestWaits.h).
#pragma once

#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <sys/socket.h>

#include "support/TestPorts.h"
#include "support/TestWaits.h"

namespace qortest {

// A free port that no other test process takes meanwhile.
inline quint16 FreePort()
{
    return ClaimPort();
}

// The date and time fields of a link record.
inline QString KovaStamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("DA") + now.toString(QStringLiteral("yyMMdd")) + QStringLiteral("|TI")
           + now.toString(QStringLiteral("HHmmss")) + QStringLiteral("|");
}

class KovaLink
{
public:
    virtual ~KovaLink() = default;

    // Connects, trying again until ms have passed; the links given are
    // served meanwhile.
    bool connectTo(quint16 port, int ms, std::initializer_list<KovaLink *> others = {})
    {
        ms = WaitBound(ms);
        m_buffer.clear();
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            m_socket.connectToHost(QHostAddress::LocalHost, port);
            if (m_socket.waitForConnected(500))
                return true;
            m_socket.abort();
            for (int i = 0; i < 10; ++i)
                for (KovaLink *other : others)
                    other->pump(10);
            if (others.size() == 0)
                QThread::msleep(100);
        }
        return false;
    }
    bool connected() const { return m_socket.state() == QAbstractSocket::ConnectedState; }
    void send(const QString &record)
    {
        if (!connected())
            return;
        m_socket.write("\x02" + record.toLatin1() + "\x03");
        m_socket.flush();
    }
    // Bytes as they stand, each write its own TCP segment where the stack
    // allows (no coalescing), for records cut at chosen places.
    void sendRaw(const QByteArray &bytes)
    {
        if (!connected())
            return;
        m_socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        m_socket.write(bytes);
        m_socket.flush();
        m_socket.waitForBytesWritten(100);
    }
    // Gone without a word, as a peer that crashed or lost its cable.
    void kill()
    {
        m_socket.abort();
        m_buffer.clear();
    }

    // The connection ends from this side at a moment of the test's choice,
    // and what the other side wrote before it saw the end is still read: a
    // drop that loses nothing on the wire, for books that count every record
    // the other side handed to its socket.
    void dropDrained(int ms = 3000)
    {
        if (!connected())
            return kill();
        m_socket.flush();
        ::shutdown(int(m_socket.socketDescriptor()), SHUT_WR);
        QElapsedTimer t;
        t.start();
        while (m_socket.state() == QAbstractSocket::ConnectedState && t.elapsed() < WaitBound(ms))
            pump(10);
        pump(0);
        kill();
    }

    // Reads what arrived within ms and handles every complete record.
    void pump(int ms)
    {
        if (connected() && m_socket.bytesAvailable() == 0)
            m_socket.waitForReadyRead(ms);
        if (m_socket.bytesAvailable() > 0)
            m_buffer += m_socket.readAll();
        for (;;) {
            const qsizetype start = m_buffer.indexOf('\x02');
            const qsizetype stop = start >= 0 ? m_buffer.indexOf('\x03', start) : -1;
            if (stop < 0)
                break;
            const QString record = QString::fromLatin1(m_buffer.mid(start + 1, stop - start - 1));
            m_buffer.remove(0, stop + 1);
            received << record;
            answer(record);
        }
    }

    // The first record not taken yet that begins with the text, taken; the
    // records before it stay. Pumps the links given until it comes.
    QString take(const QString &begin, int ms, std::initializer_list<KovaLink *> others = {})
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        for (;;) {
            for (qsizetype i = m_taken; i < received.size(); ++i)
                if (received.at(i).startsWith(begin)) {
                    const QString record = received.at(i);
                    m_taken = i + 1;
                    return record;
                }
            if (t.elapsed() >= ms)
                return QString();
            pump(10);
            for (KovaLink *other : others)
                other->pump(0);
        }
    }
    // Forgets what arrived so far.
    void skipReceived() { m_taken = received.size(); }

    QStringList received;

protected:
    virtual void answer(const QString &record) = 0;

private:
    QTcpSocket m_socket;
    QByteArray m_buffer;
    qsizetype m_taken = 0;
};

// A PMS: it starts the link with LinkStart, declares back every record
// layout the program announces, sends its configuration and LinkAlive, and
// then answers LinkAlive and confirms LinkEnd.
class KovaPmsPeer : public KovaLink
{
public:
    // The PMS's configuration record.
    QString pmsConf = QStringLiteral("A28.6.0.0|A38.5.0.0|");

    // Link start; true once LinkAlive was sent. Other links are pumped
    // meanwhile.
    bool startLink(std::initializer_list<KovaLink *> others = {})
    {
        beginLink();
        return completeLink(others);
    }
    // The LinkStart alone: the program holds the PMS link there until the
    // device links have described themselves.
    void beginLink()
    {
        m_alive = false;
        m_described = false;
        send(QStringLiteral("LS|") + KovaStamp());
    }
    // The rest of the start, once the program's description can come.
    bool completeLink(std::initializer_list<KovaLink *> others = {})
    {
        // The program has described its link once it went quiet after
        // the description: a slow program may pause between its records.
        const int quietMs = WaitBound(500);
        QElapsedTimer t;
        t.start();
        qint64 quietSince = -1;
        while (t.elapsed() < WaitBound(30000)) {
            const qsizetype before = received.size();
            pump(20);
            for (KovaLink *other : others)
                other->pump(0);
            if (received.size() != before)
                quietSince = t.elapsed();
            if (m_described && quietSince >= 0 && t.elapsed() - quietSince > quietMs)
                break;
            if (!connected())
                return false;
        }
        if (!m_described)
            return false;
        send(QStringLiteral("LC|") + KovaStamp() + pmsConf);
        send(QStringLiteral("LA|"));
        m_alive = true;
        return true;
    }
    bool alive() const { return m_alive; }

protected:
    void answer(const QString &record) override
    {
        if (record.startsWith(QLatin1String("LD|")))
            m_described = true;
        else if (record.startsWith(QLatin1String("LR|")) && !m_alive)
            send(record);
        else if (m_alive && record.startsWith(QLatin1String("LA|")))
            send(QStringLiteral("LA|"));
        else if (record.startsWith(QLatin1String("LE|"))) {
            // A PMS confirms the end of its link, and starts again when
            // the program ended the start.
            send((m_alive ? QStringLiteral("LE|") : QStringLiteral("LS|")) + KovaStamp());
            m_alive = false;
        }
    }

private:
    bool m_alive = false;
    bool m_described = false;
};

// A Kova device: the program plays the PMS towards it and starts the link;
// the device answers LinkStart with its description, its record layouts and
// LinkAlive.
class KovaDevicePeer : public KovaLink
{
public:
    QString requestType = QStringLiteral("130");
    QStringList layouts;

protected:
    void answer(const QString &record) override
    {
        if (record.startsWith(QLatin1String("LS|"))) {
            send(QStringLiteral("LD|") + KovaStamp() + QStringLiteral("IFPB|V#KOVA:1.0|RT") + requestType
                 + QStringLiteral("|"));
            for (const QString &layout : layouts)
                send(layout);
            send(QStringLiteral("LA|"));
        } else if (record.startsWith(QLatin1String("LA|"))) {
            send(QStringLiteral("LA|"));
        } else if (record.startsWith(QLatin1String("LE|"))) {
            send(QStringLiteral("LE|") + KovaStamp());
        }
    }
};

} // namespace qortest
