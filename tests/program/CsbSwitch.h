// The CSB call-accounting switch's end of a pseudo-terminal pair, played by
// a test: it answers the program's ENQ and every framed record with ACK,
// keeps the records, and sends records of its own in the same frame.
//
// The program answers the frames it reads with one ACK (or NAK) each, in
// the order it read them, so an ACK belongs to the oldest of the switch's
// frames still unanswered, however late it comes: an ACK that came after
// the switch had given up waiting is not taken for the next frame's. Frames
// that can no longer be answered (never read when the line is cleared, or
// read by a program that was killed) leave that row.
#pragma once

#include "support/TestWaits.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QList>
#include <QStringList>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace qortest {

constexpr char STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06, NAK = 0x15;

// The sample record of an action in the CSB driver's table of the source
// tree (what the record-entry form offers for it); empty when it has none.
inline QString CsbTableSample(const QString &action)
{
    QFile file(QStringLiteral(QOR_SOURCE_DIR "/data/drivers/pbx/CSB.tsv"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QString prefix = QStringLiteral("sample\t") + action + u'\t';
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return QString();
}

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
    // A wait for a record is bounded times the wait factor.
    bool pump(int ms, const QString &until = QString())
    {
        if (!until.isEmpty())
            ms = WaitBound(ms);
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
    // A framed record; its ACK is booked under the tag.
    void send(const QByteArray &record, const QString &tag = QString())
    {
        QByteArray body = record + ETX;
        char check = 0;
        for (char c : body)
            check ^= c;
        const QByteArray frame = STX + body + check;
        m_unanswered.append({tag, qsizetype(frame.size())});
        write(frame);
    }

    // What was written to the program but not read by it yet is gone, as
    // on a line whose far end was not listening. Only while no program has
    // the line open: a reader between the count and the clearing would leave
    // unknown which frames it had.
    void dropUnread()
    {
        int unread = 0;
        if (::ioctl(m_slave, TIOCINQ, &unread) != 0)
            unread = 0;
        ::tcflush(m_slave, TCIFLUSH);
        // The frames at the end that were not read whole.
        while (unread > 0 && !m_unanswered.isEmpty()) {
            unread -= int(m_unanswered.last().size);
            m_unanswered.removeLast();
        }
    }
    // The program was killed: what it wrote is read, what it still owed an
    // answer never gets one, and what it had not read is cleared.
    void programGone()
    {
        pump(200);
        dropUnread();
        m_unanswered.clear();
    }
    // Frames waiting for their ACK.
    int unanswered() const { return int(m_unanswered.size()); }

    QStringList records; // what the program sent, without the frame
    int acks = 0;        // ACKs the program gave
    QStringList acked;   // the tags of the frames the program acknowledged, in order
    QStringList refused; // the tags of the frames it answered with NAK

private:
    void write(const QByteArray &bytes) { (void)!::write(m_master, bytes.constData(), size_t(bytes.size())); }
    // Handles one unit of the buffer; false when none is complete.
    bool take()
    {
        while (!m_buffer.isEmpty()) {
            const char c = m_buffer.at(0);
            if (c == ENQ || c == ACK || c == NAK) {
                m_buffer.remove(0, 1);
                if (c == ENQ) {
                    write(QByteArray(1, ACK));
                } else {
                    acks += c == ACK;
                    if (!m_unanswered.isEmpty())
                        (c == ACK ? acked : refused) << m_unanswered.takeFirst().tag;
                }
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

    struct Sent
    {
        QString tag;
        qsizetype size = 0;
    };
    QList<Sent> m_unanswered; // frames written and not answered, oldest first
    int m_master = -1;
    int m_slave = -1;
    QString m_device;
    QByteArray m_buffer;
};

} // namespace qortest
