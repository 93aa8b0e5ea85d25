// The program between a Kova PMS and a pay-TV or minibar system, both over
// loopback TCP: a charge that the system sends while the PMS link is still
// down waits in the program and reaches the PMS once its link is up, before
// the charges that come later; the PMS's check-in reaches the system as its
// record. Cases for the Prodac pay-TV system (BSC framing), the Guestlink
// pay-TV system, the LDG pay-TV head end and the Robobar minibar (BMP
// framing) and the WSW pay-TV system (its own framing).
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "transports/LocalServers.h"

#include <QProcess>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The system: a TCP server speaking the BMP framing without ENQ (STX data
// ETX LRC, answered by ACK), with argv[5] "bid" the BSC framing (an ENQ
// bid answered by ACK first, EOT after the record's ACK), or with "wsw" the
// WSW framing (STX data ETX LRC CR, no ACK: a poll is answered by a record,
// a charge by the program's answer record "52...1"). Right after the
// program connects it sends its first charge (argv[2]); once a record that
// the check-in pattern (argv[4]) finds has come from the program it sends
// the second (argv[3]), and it prints DONE when that one is acknowledged.
const char *const SystemScript = R"PY(
import re, socket, sys, time
ENQ, ACK, STX, ETX, EOT = 5, 6, 2, 3, 4
first, second, checkin, bid = sys.argv[2], sys.argv[3], sys.argv[4], sys.argv[5] == 'bid'
wsw = sys.argv[5] == 'wsw'
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', int(sys.argv[1]))); server.listen(1)
print('LISTENING', flush=True)
server.settimeout(120)
conn, _ = server.accept(); conn.settimeout(0.05)
print('CONNECTED', flush=True)
def frame(text):
    body = text.encode('latin-1') + bytes([ETX])
    check = 0
    for b in body:
        check ^= b
    return bytes([STX]) + body + bytes([check]) + (b'\r' if wsw else b'')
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
def wait_ack(seconds):
    global buf
    end = time.time() + seconds
    while time.time() < end:
        i = buf.find(bytes([ACK]))
        if i >= 0:
            buf = buf[i + 1:]
            return True
        read_some()
    return False
def send_record(text):
    if bid:
        while True:
            conn.sendall(bytes([ENQ]))
            if wait_ack(3):
                break
    conn.sendall(frame(text))
    if bid:
        wait_ack(5)
        conn.sendall(bytes([EOT]))
time.sleep(2)
send_record(first)
print('SENT ' + first, flush=True)
deadline = time.time() + 120
sent_second = False
while time.time() < deadline:
    read_some()
    while buf:
        if buf[0] == ENQ:
            buf = buf[1:]; conn.sendall(bytes([ACK])); continue
        if buf[0] == ACK and not bid:
            buf = buf[1:]
            if sent_second:
                print('DONE', flush=True)
            continue
        if buf[0] == STX:
            end = buf.find(bytes([ETX]))
            if end < 0 or len(buf) < end + (3 if wsw else 2):
                break
            record = buf[1:end].decode('latin-1'); buf = buf[end + (3 if wsw else 2):]
            if wsw:
                if record == '99':
                    conn.sendall(frame('02'))
                elif record.startswith('52') and record.endswith('1') and sent_second:
                    print('DONE', flush=True)
            else:
                conn.sendall(bytes([ACK]))
            print('REC ' + record, flush=True)
            if re.search(checkin, record) and not sent_second:
                time.sleep(0.2)
                send_record(second)
                sent_second = True
                if bid:
                    print('DONE', flush=True)
            continue
        buf = buf[1:]
sys.exit(1)
)PY";

const QRegularExpression Posting(QStringLiteral("^PS\\|"));

// The BMP framing with the XOR check over data and ETX and no ENQ bid, as
// the script frames its records.
const char *const BmpWithoutEnq
    = "<PROT Layer2=\"LLC_BMP\" CheckSum=\"CKS_XOR\" ReInit_On_ExpEnq=\"N\"><LLC_BMP BMP_SendENQ=\"0\" "
      "BMP_SendLeadingZero=\"0\" BMP_SendTrailingZero=\"0\" BMP_CheckSumPos=\"0\" BMP_UseETXforChecksum=\"Y\" "
      "BMP_UseSTXforChecksum=\"N\" BMP_STXSelector=\"0\" BMP_ETXSelector=\"0\" BMP_AddDLEtoCtrlChars=\"N\"/></PROT>";


struct SystemCase
{
    const char *name;
    const char *fktLogo;
    const char *typeNode;
    const char *prot;
    const char *first;
    const char *second;
    const char *checkIn; // a pattern
    const char *firstFields[2];
    const char *secondField;
};

void PrintTo(const SystemCase &c, std::ostream *os)
{
    *os << c.name;
}

QString Config(const SystemCase &c, quint16 pmsPort, quint16 systemPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Charges wait&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"System\">\n"
               "    <PARSE FktLogo=\"%3\" LA_TimeOut=\"%6\">%4</PARSE>\n"
               "    %5\n"
               "    <COMM Layer1=\"TCP/C\" Port=\"%2\" Param=\"127.0.0.1\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" ObjCaption=\"Kova PMS\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%1\" Param=\"\"/><MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(pmsPort)
        .arg(systemPort)
        .arg(QLatin1String(c.fktLogo), QLatin1String(c.typeNode), QLatin1String(c.prot))
        // The charge waits for the PMS link this long: the longest wait the
        // setting takes (a longer one is refused and the 3 s default holds,
        // too short for the scripted PMS on a slow run).
        .arg(10000);
}

class ChargesWait : public ::testing::TestWithParam<SystemCase>
{};

TEST_P(ChargesWait, AChargeWhileThePmsLinkIsDownReachesThePmsOnceItsLinkIsUp)
{
    const SystemCase &c = GetParam();
    const QString python = PythonWithModule(QStringLiteral("socket"));
    if (python.isEmpty())
        GTEST_SKIP() << "no python3";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const quint16 pmsPort = FreePort();
    quint16 systemPort = FreePort();
    while (systemPort == pmsPort)
        systemPort = FreePort();

    QProcess system;
    system.start(python, {QStringLiteral("-c"), QLatin1String(PythonWaitPrelude) + QLatin1String(SystemScript),
                          QString::number(systemPort),
                          QLatin1String(c.first), QLatin1String(c.second), QLatin1String(c.checkIn),
                          QString::fromLatin1(QLatin1String(c.prot).contains(QLatin1String("LLC_BSC"))   ? "bid"
                                             : QLatin1String(c.prot).contains(QLatin1String("LLC_WSW")) ? "wsw"
                                                                                                        : "frame")});
    ASSERT_TRUE(system.waitForStarted(10000));
    QString systemOutput;
    auto readSystem = [&] {
        system.waitForReadyRead(0);
        systemOutput += QString::fromLatin1(system.readAllStandardOutput());
    };
    ASSERT_TRUE(system.waitForReadyRead(WaitBound(10000)));
    readSystem();
    ASSERT_TRUE(systemOutput.contains(QStringLiteral("LISTENING"))) << systemOutput.toStdString();

    const QString conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Config(c, pmsPort, systemPort).toUtf8());
    }
    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    auto tail = [&] {
        // Reads what the program wrote so far.
        qor5.waitFor(QStringLiteral("\x01"), 0);
        QStringList lines;
        for (const QString &line : qor5.lines())
            if (!line.contains(QStringLiteral("] 17 ")) && !line.contains(QStringLiteral("] 13 <Schema"))
                && !line.startsWith(u'\t') && !line.startsWith(u'<'))
                lines.append(line);
        return lines.mid(qMax(0, int(lines.size()) - 60)).join(u'\n').toStdString();
    };

    // The PMS connects and asks for its link start but does not complete
    // it, so the system's first charge comes while the PMS link is down.
    KovaPmsPeer pms;
    ASSERT_TRUE(pms.connectTo(pmsPort, 90000)) << tail();
    pms.beginLink();
    QElapsedTimer t;
    t.start();
    while (!systemOutput.contains(QStringLiteral("SENT ")) && t.elapsed() < WaitBound(30000)) {
        system.waitForReadyRead(20);
        readSystem();
    }
    ASSERT_TRUE(systemOutput.contains(QStringLiteral("SENT "))) << systemOutput.toStdString() << tail();
    // The PMS link is completed only once the program has read the charge
    // (its monitor line of the record that came from the system).
    qor5.waitFor(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] -> .*")
                                    + QRegularExpression::escape(QLatin1String(c.first).trimmed())),
                 30000);
    ASSERT_TRUE(pms.completeLink()) << tail();
    const QString first = pms.take(QStringLiteral("PS|"), 30000);
    for (const char *field : c.firstFields)
        EXPECT_TRUE(first.contains(QLatin1String(field))) << field << " in " << first.toStdString() << tail();

    pms.send(QStringLiteral("GI|RN0101|G#12|GNSmith|GLEA|GD261231|"));
    t.restart();
    while (!systemOutput.contains(QStringLiteral("DONE")) && t.elapsed() < WaitBound(30000)) {
        pms.pump(20);
        readSystem();
    }
    // DONE: the check-in record came and the second charge was taken.
    EXPECT_TRUE(systemOutput.contains(QStringLiteral("DONE"))) << systemOutput.toStdString() << tail();
    const QString second = pms.take(QStringLiteral("PS|"), 30000);
    EXPECT_TRUE(second.contains(QLatin1String(c.secondField))) << second.toStdString() << tail();
    EXPECT_EQ(pms.received.filter(Posting).size(), 2) << pms.received.join(u' ').toStdString();

    qor5.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(30000)) {
        pms.pump(20);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << tail();
    if (system.state() != QProcess::NotRunning) {
        system.kill();
        system.waitForFinished(5000);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Systems, ChargesWait,
    ::testing::Values(SystemCase{"Prodac", "PPC", "", "<PROT Layer2=\"LLC_BSC\"/>",
                                 "5306.06.2026010318:51   19.5002     ", "5306.06.2026010318:52    7.2503     ",
                                 "^21", {"RN0103|", "TA1950|"}, "TA725|"},
                      SystemCase{"Robobar", "ROB", "<ROB ROB_Swap_On_Restart=\"N\"/>", BmpWithoutEnq,
                                 "V000010101120000420Coke Zero           0502131230",
                                 "V000020101130000250Water               0502131231", "^C0101I",
                                 {"RN101|", "TA420|"}, "TA250|"},
                      SystemCase{"Guestlink", "TGL", "<TGL TGL_DBSwap_Option=\"1\"/>", BmpWithoutEnq,
                                 "S0019999POST101   26PayTV Chn. B    925",
                                 "S0029999POST101   27PayTV Chn. C    725", "^\\d{4}9999CHKI0101",
                                 {"RN101|", "TA925|"}, "TA725|"},
                      SystemCase{"Ldg", "LDG", "<LDG LDG_DBSwap_Option=\"1\"/>", BmpWithoutEnq,
                                 "S0019999POST101   26PayTV Chn. B    925",
                                 "S0029999POST101   27PayTV Chn. C    725", "^\\d{4}9999CHKI0101",
                                 {"RN101|", "TA925|"}, "TA725|"},
                      SystemCase{"Wsw", "WSW", "<WSW WSW_Charge=\"925\"/>",
                                 "<PROT Layer2=\"LLC_WSW\" CheckSum=\"CKS_XOR\"/>",
                                 "0120000029169001013310194233000010294005000010190000000010294000011010294002626",
                                 "0120000029170001023310194233000010294005000010190000000010294000011010294002727",
                                 "^5100101", {"RN101|", "TA925|"}, "RN102|"}),
    [](const ::testing::TestParamInfo<SystemCase> &info) { return std::string(info.param.name); });

} // namespace
