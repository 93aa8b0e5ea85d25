// The CSB call-accounting switch's end of a pseudo-terminal pair, played by
// a test: it answers the program's ENQ and every framed record with ACK,
// keeps the records, and sends records of its own in the same frame.
#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QString>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace qortest {

constexpr char STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06;

// A frame is STX, the data, ETX and the xor of data and ETX.
class CsbSwitch
{
public:
    CsbSwitch()
    {
        termios raw{};
        cfmakeraw(&raw);
        cfsetspeed(&raw, B9600);
        char name[128] = {};
        if (::openpty(&m_master, &m_slave, name, &raw, nullptr) == 0)
            m_device = QString::fromLocal8Bit(name);
        // The test keeps the slave open too, so the master never reads an
        // end while the program reopens the port.
    }
    ~CsbSwitch()
    {
        for (int fd : {m_master, m_slave})
            if (fd >= 0)
                ::close(fd);
    }
    // The slave's path below /dev (a /dev/pts/N name), empty on failure.
    QString device() const { return m_device; }

    // Reads and answers for ms at most; returns early once a record that
    // begins with the text has come (an empty text waits the whole time).
    bool pump(int ms, const QString &until = QString())
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (take()) {
                if (!until.isEmpty() && records.last().startsWith(until))
                    return true;
            }
            const int left = ms - int(t.elapsed());
            if (left <= 0)
                return false;
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, qMin(left, 50)) > 0) {
                char buf[256];
                const ssize_t n = ::read(m_master, buf, sizeof buf);
                if (n > 0)
                    m_buffer.append(buf, qsizetype(n));
            }
        }
    }
    void send(const QByteArray &record)
    {
        QByteArray body = record + ETX;
        char check = 0;
        for (char c : body)
            check ^= c;
        write(STX + body + check);
    }

    // What was written to the program but not read by it yet is gone, as
    // on a line whose far end was not listening.
    void dropUnread() { ::tcflush(m_slave, TCIFLUSH); }

    QStringList records; // what the program sent, without the frame
    int acks = 0;        // ACKs the program gave

private:
    void write(const QByteArray &bytes) { (void)!::write(m_master, bytes.constData(), size_t(bytes.size())); }
    // Handles one unit of the buffer; false when none is complete.
    bool take()
    {
        while (!m_buffer.isEmpty()) {
            const char c = m_buffer.at(0);
            if (c == ENQ || c == ACK) {
                m_buffer.remove(0, 1);
                if (c == ENQ)
                    write(QByteArray(1, ACK));
                else
                    ++acks;
                continue;
            }
            if (c != STX) {
                m_buffer.remove(0, 1);
                continue;
            }
            const qsizetype end = m_buffer.indexOf(ETX);
            if (end < 0 || m_buffer.size() < end + 2)
                return false;
            records << QString::fromLatin1(m_buffer.mid(1, end - 1));
            m_buffer.remove(0, end + 2);
            write(QByteArray(1, ACK));
            return true;
        }
        return false;
    }

    int m_master = -1;
    int m_slave = -1;
    QString m_device;
    QByteArray m_buffer;
};

} // namespace qortest
