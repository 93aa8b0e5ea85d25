// The program between a Kova PMS and a Prodac pay-TV system, both over
// loopback TCP: a charge that the TV system sends while the PMS link is
// still down waits in the program and reaches the PMS once its link is up,
// before the charges that come later; the PMS's check-in reaches the TV
// system as its record.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "transports/LocalServers.h"

#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The TV system: a TCP server speaking the BSC framing (ENQ bid, ACK, STX
// data ETX LRC, ACK, EOT). Right after the program connects it sends its
// first charge; once a check-in record has come from the program it sends
// the second, and it ends when that one is acknowledged.
const char *const PayTvScript = R"PY(
import socket, sys, time
ENQ, ACK, STX, ETX, EOT = 5, 6, 2, 3, 4
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', int(sys.argv[1]))); server.listen(1)
print('LISTENING', flush=True)
server.settimeout(120)
conn, _ = server.accept(); conn.settimeout(0.05)
print('CONNECTED', flush=True)
def lrc(body):
    check = 0
    for b in body:
        check ^= b
    return check
buf = b''
def read_some():
    global buf
    try:
        data = conn.recv(512)
        if not data:
            print('CLOSED', flush=True); sys.exit(1)
        buf += data
    except socket.timeout:
        pass
def wait_byte(byte, seconds):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        i = buf.find(bytes([byte]))
        if i >= 0:
            buf = buf[i + 1:]
            return True
        read_some()
    return False
def send_record(text):
    while True:
        conn.sendall(bytes([ENQ]))
        if wait_byte(ACK, 3):
            break
    body = text.encode('latin-1') + bytes([ETX])
    conn.sendall(bytes([STX]) + body + bytes([lrc(body)]))
    ok = wait_byte(ACK, 5)
    conn.sendall(bytes([EOT]))
    print(('SENT ' if ok else 'NOTACKED ') + text, flush=True)
time.sleep(2)
send_record('5306.06.2026010318:51   19.5002     ')
deadline = time.time() + 120
sent_second = False
while time.time() < deadline:
    read_some()
    while buf:
        if buf[0] == ENQ:
            buf = buf[1:]; conn.sendall(bytes([ACK])); continue
        if buf[0] == STX:
            end = buf.find(bytes([ETX]))
            if end < 0 or len(buf) < end + 2:
                break
            record = buf[1:end].decode('latin-1'); buf = buf[end + 2:]
            conn.sendall(bytes([ACK]))
            print('REC ' + record, flush=True)
            if record.startswith('21') and not sent_second:
                send_record('5306.06.2026010318:52    7.2503     ')
                sent_second = True
                print('DONE', flush=True)
            continue
        buf = buf[1:]
sys.exit(1)
)PY";

const QRegularExpression Posting(QStringLiteral("^PS\\|"));

QString Config(quint16 pmsPort, quint16 payTvPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Prodac pay-TV&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Pay-TV\">\n"
               "    <PARSE FktLogo=\"PPC\" LA_TimeOut=\"10000\"/><PROT Layer2=\"LLC_BSC\"/>\n"
               "    <COMM Layer1=\"TCP/C\" Port=\"%2\" Param=\"127.0.0.1\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" ObjCaption=\"Kova PMS\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%1\" Param=\"\"/><MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(pmsPort)
        .arg(payTvPort);
}

TEST(ProdacPostingWaits, AChargeWhileThePmsLinkIsDownReachesThePmsOnceItsLinkIsUp)
{
    const QString python = PythonWithModule(QStringLiteral("socket"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const quint16 pmsPort = FreePort();
    quint16 payTvPort = FreePort();
    while (payTvPort == pmsPort)
        payTvPort = FreePort();

    QProcess payTv;
    payTv.start(python, {QStringLiteral("-c"), QLatin1String(PayTvScript), QString::number(payTvPort)});
    ASSERT_TRUE(payTv.waitForStarted(10000));
    QString tvOutput;
    auto readTv = [&] {
        payTv.waitForReadyRead(0);
        tvOutput += QString::fromLatin1(payTv.readAllStandardOutput());
    };
    ASSERT_TRUE(payTv.waitForReadyRead(10000));
    readTv();
    ASSERT_TRUE(tvOutput.contains(QStringLiteral("LISTENING"))) << tvOutput.toStdString();

    const QString conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Config(pmsPort, payTvPort).toUtf8());
    }
    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    // The program's lines but its queue counts.
    auto tail = [&] {
        QStringList lines;
        for (const QString &line : qor5.lines())
            if (!line.contains(QStringLiteral("] 17 ")) && !line.contains(QStringLiteral("] 13 <Schema"))
                && !line.startsWith(u'\t') && !line.startsWith(u'<'))
                lines.append(line);
        return lines.mid(qMax(0, int(lines.size()) - 60)).join(u'\n').toStdString();
    };

    // The PMS connects and asks for its link start; the program holds its
    // link there while the device links come up, so the TV system's first
    // charge comes while the PMS link is still down: the program holds it.
    KovaPmsPeer pms;
    ASSERT_TRUE(pms.connectTo(pmsPort, 90000)) << tail();
    pms.beginLink();
    QElapsedTimer t;
    t.start();
    // The PMS peer reads nothing meanwhile: what the program sends it waits
    // in the socket until the peer completes its link start.
    while (!tvOutput.contains(QStringLiteral("SENT 53")) && t.elapsed() < 20000) {
        payTv.waitForReadyRead(20);
        readTv();
    }
    ASSERT_TRUE(tvOutput.contains(QStringLiteral("SENT 5306.06.2026010318:51"))) << tvOutput.toStdString() << tail();
    // Give the program a moment to take the charge in.
    QThread::msleep(1000);
    // Now the PMS link comes up, and the charge reaches it.
    ASSERT_TRUE(pms.completeLink()) << tail();
    const QString first = pms.take(QStringLiteral("PS|"), 20000);
    // The charge was acknowledged to the TV system before the PMS link was
    // up; the program held it (in the device's link or in the framing's
    // receive stack, whichever took it) and hands it on now.
    EXPECT_TRUE(first.contains(QStringLiteral("RN0103|"))) << first.toStdString() << tail();
    EXPECT_TRUE(first.contains(QStringLiteral("TA1950|"))) << first.toStdString();

    // Both ways once the links are up: a check-in reaches the TV system, whose
    // next charge follows the first.
    pms.send(QStringLiteral("GI|RN0104|G#4711|GNSmith|GLEA|GD261231|"));
    t.restart();
    while (!tvOutput.contains(QStringLiteral("DONE")) && t.elapsed() < 20000) {
        pms.pump(20);
        readTv();
    }
    EXPECT_TRUE(tvOutput.contains(QStringLiteral("REC 21"))) << tvOutput.toStdString() << tail();
    const QString second = pms.take(QStringLiteral("PS|"), 20000);
    EXPECT_TRUE(second.contains(QStringLiteral("TA725|"))) << second.toStdString() << tail();
    EXPECT_EQ(pms.received.filter(Posting).size(), 2) << pms.received.join(u' ').toStdString();

    qor5.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < 10000) {
        pms.pump(20);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << tail();
    if (payTv.state() != QProcess::NotRunning) {
        payTv.kill();
        payTv.waitForFinished(5000);
    }
}

} // namespace
