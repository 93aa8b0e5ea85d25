// The program on the Kova-and-CSB example: a Kova PMS over loopback TCP and
// a CSB call-accounting system on a pseudo-terminal pair that the test
// plays itself. A check-in from the PMS reaches the switch as its record,
// and the switch's call charge comes back to the PMS as a posting.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace qortest;

namespace {

constexpr char STX = 0x02, ETX = 0x03, ENQ = 0x05, ACK = 0x06;

// The switch's end of a pseudo-terminal pair: answers the program's ENQ and
// every framed record (STX data ETX xor) with ACK, keeps the records, and
// sends records of its own in the same frame.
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

TEST(KovaCsbExampleTest, ACheckInReachesTheSwitchAndACallComesBackAsAPosting)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CsbSwitch csb;
    ASSERT_TRUE(csb.device().startsWith(QStringLiteral("/dev/"))) << csb.device().toStdString();
    const quint16 port = FreePort();
    const QString conf
        = CopyExample(dir, QStringLiteral("examples/kova-csb/Qor5Config.Xml"),
                      {{QStringLiteral("Port=\"5010\""), QStringLiteral("Port=\"%1\"").arg(port)},
                       {QStringLiteral("Device=\"/dev/ttyUSB0\""), QStringLiteral("Device=\"%1\"").arg(csb.device())}});
    ASSERT_FALSE(conf.isEmpty());

    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    KovaPmsPeer pms;
    ASSERT_TRUE(pms.connectTo(port, 10000));
    ASSERT_TRUE(pms.startLink());
    // The switch's schemas reach the PMS as its link records.
    EXPECT_TRUE(pms.received.contains(QStringLiteral("LR|RIPS|FLRNTADUDDPTSOIDMPM#MADATI|")))
        << pms.received.join(u'\n').toStdString();
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[QOR1] 6 ChangeLinkState:Alive"), 10000).isEmpty());

    pms.send(QStringLiteral("GI|RN101|G#4711|GNSmith|GTDr.|GLEA|"));
    ASSERT_TRUE(csb.pump(10000, QStringLiteral("R101\\"))) << csb.records.join(u'\n').toStdString();
    // The language goes through the object's language table (English is
    // "01" in the default one), the guest number is padded to five.
    EXPECT_EQ(csb.records.last().toStdString(), "R101\\I\\NSmith_Dr._01_0__04711\\");

    // A call: 12 in charge at 16:15, ten units of six seconds, 3 meter pulses.
    const int acksBefore = csb.acks;
    csb.send("R101\\G0012_1615_10_123_3\\");
    QElapsedTimer acked;
    acked.start();
    while (csb.acks == acksBefore && acked.elapsed() < 5000)
        csb.pump(50);
    EXPECT_GT(csb.acks, acksBefore) << "the program did not acknowledge the call record";
    const QString posting = pms.take(QStringLiteral("PS|"), 10000);
    ASSERT_FALSE(posting.isEmpty()) << pms.received.join(u'\n').toStdString();
    const QStringList fields = posting.split(u'|');
    for (const QString &field :
         {QStringLiteral("RN101"), QStringLiteral("TA12"), QStringLiteral("DU000100"), QStringLiteral("DD123"),
          QStringLiteral("SOG"), QStringLiteral("MP3"), QStringLiteral("TI161500")})
        EXPECT_TRUE(fields.contains(field)) << field.toStdString() << " in " << posting.toStdString();

    qor5.signal(SIGTERM);
    // Both peers stay and answer while the program ends its links.
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < 5000) {
        pms.pump(50);
        csb.pump(50);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << qor5.lines().mid(qor5.lines().size() - 30).join(u'\n').toStdString();
}

} // namespace
