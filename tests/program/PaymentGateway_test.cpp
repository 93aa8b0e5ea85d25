// The program as the card-payment gateway: two point-of-sale workstations
// connect over loopback TCP and exchange keys with it, one sends an
// enciphered card authorisation, a CC9 payment service scripted in Python
// (loopback TCP too) approves it, and the approval reaches that workstation
// alone. The card number is in clear nowhere in the program's output or in
// the logs beside its configuration.
#include "program/ProgramTestKit.h"
#include "support/TestPorts.h"

#include "core/CryptKeys.h"
#include "core/CryptMethods.h"

#include <QDirIterator>
#include <QHostAddress>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

const QString Card = QStringLiteral("4111111111111111");

// Listens, answers the period start, approves every authorisation with its
// workstation, reference, hotel and guest, and writes each record it takes
// to the file named second.
const char *const ServiceScript = R"PY(
import socket, sys, time
STX, ETX = 2, 3
server = socket.socket(); server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
server.bind(('127.0.0.1', int(sys.argv[1]))); server.listen(1)
log = open(sys.argv[2], 'a', buffering=1)
log.write('LISTENING\n')
server.settimeout(60)
conn, _ = server.accept(); conn.settimeout(0.05)
def send(text):
    conn.sendall(bytes([STX]) + text.encode('latin-1') + bytes([ETX]))
def value(record, tag):
    key = '|' + tag
    at = record.find(key)
    if at < 0:
        return ''
    start = at + len(key)
    return record[start:record.find('|', start)]
buf = b''; deadline = time.time() + 60
while time.time() < deadline:
    try:
        data = conn.recv(256)
        if not data:
            break
        buf += data
    except socket.timeout:
        pass
    while True:
        start = buf.find(bytes([STX])); end = buf.find(bytes([ETX]))
        if start < 0 or end < start:
            break
        record = buf[start + 1:end].decode('latin-1'); buf = buf[end + 1:]
        code = record[:4]
        log.write('REC ' + record + '\n')
        if code == '3006':
            send('3007|@PeriodStart|WQOR1|Q' + value(record, 'Q') + '|!A|[Period open|')
        elif code == '8200':
            send('8201|@CC_PreAuth|W' + value(record, 'W') + '|Q' + value(record, 'Q') + '|HI' + value(record, 'HI')
                 + '|NI' + value(record, 'NI') + '|!A|[Approved|#A654321|CP' + value(record, 'CP') + '|CX'
                 + value(record, 'CX') + '|CNVSVisa|')
)PY";

constexpr int WaitMs = 20000;

QString AttrOf(const QString &xml, const QString &name)
{
    const QRegularExpression re(QStringLiteral("\\b%1=\"([^\"]*)\"").arg(name));
    return re.match(xml).captured(1);
}

quint16 FreePort()
{
    return ClaimPort();
}

// A point-of-sale workstation: records framed STX ... ETX on its own
// socket, read with blocking waits (the test runs no event loop).
class Workstation
{
public:
    // Connects within ms (times the wait factor).
    bool connectTo(quint16 port, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(500))
                return true;
            socket.abort();
            QThread::msleep(50);
        }
        return false;
    }
    void send(const QString &record)
    {
        socket.write('\x02' + record.toLatin1() + '\x03');
        socket.waitForBytesWritten(2000);
    }
    // The next whole record, or an empty text when none comes within ms.
    QString next(int ms)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            inbox += socket.readAll();
            const qsizetype end = inbox.indexOf('\x03');
            if (end >= 0) {
                QByteArray record = inbox.left(end);
                inbox.remove(0, end + 1);
                if (record.startsWith('\x02'))
                    record.remove(0, 1);
                return QString::fromLatin1(record);
            }
            const qint64 left = ms - t.elapsed();
            if (left <= 0 || socket.state() != QAbstractSocket::ConnectedState)
                return QString();
            socket.waitForReadyRead(int(qMin<qint64>(left, 100)));
        }
    }
    // The next record that starts with head, within ms (times the wait
    // factor); the ones before it are kept in skipped.
    QString take(const QString &head, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString record = next(int(ms - t.elapsed()));
            if (record.isEmpty())
                return record;
            if (record.startsWith(head))
                return record;
            skipped << record;
        }
        return QString();
    }
    // LinkStart; the gateway's link description offers its public key,
    // enciphered under the shared authorisation key; the workstation
    // answers with a new session key under that public key.
    void agreeKey(const QString &authKey, const QString &wsNum)
    {
        send(QStringLiteral("<LinkStart Date=\"261219\" Time=\"080000\"/>"));
        const QString setup = take(QStringLiteral("<LinkDescription"), WaitMs);
        const QString cryptogram = AttrOf(setup, QStringLiteral("Cryptogram"));
        ASSERT_FALSE(cryptogram.isEmpty()) << setup.toStdString() << skipped.join(u'\n').toStdString();
        const qor::CryptParamRec auth{authKey, qor::CryptKind_Des3, qor::CryptPad_None};
        const qor::CryptParamRec pub{qor::ImportRsaKey(qor::DecryptText(cryptogram, auth)), qor::CryptKind_RsaPub,
                                     qor::CryptPad_Oaep};
        session = qor::NewDes3Key(192);
        send(QStringLiteral("<LinkPmsConf Date=\"261219\" Time=\"080000\" WSNum=\"%1\" DefRef2=\"8.0.72.000\" "
                            "Cryptogram=\"%2\"/>")
                 .arg(wsNum, qor::EncryptText(session.KeyText, pub, qor::CryptForm_Base64)));
    }

    QTcpSocket socket;
    QByteArray inbox;
    QStringList skipped;
    qor::CryptParamRec session;
};

class PaymentGatewayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(serviceDir.isValid());
        python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (python.isEmpty())
            GTEST_SKIP() << "no python3";
        gatewayPort = FreePort();
        servicePort = FreePort();
        authKey = qor::StripCryptTag(qor::NewDes3Key(192).KeyText);
        conf = CopyExample(dir, QStringLiteral("examples/payment-gateway/Qor5Config.Xml"),
                           {{QStringLiteral("Port=\"5601\""), QStringLiteral("Port=\"%1\"").arg(gatewayPort)},
                            {QStringLiteral("Port=\"5602\""), QStringLiteral("Port=\"%1\"").arg(servicePort)},
                            {QStringLiteral("QorAuthKey=\"\""), QStringLiteral("QorAuthKey=\"%1\"").arg(authKey)}});
        ASSERT_FALSE(conf.isEmpty());
        serviceLog = serviceDir.filePath(QStringLiteral("service.txt"));
        service.start(python, {QStringLiteral("-c"), QLatin1String(ServiceScript), QString::number(servicePort),
                               serviceLog});
        ASSERT_TRUE(service.waitForStarted(WaitBound(10000)));
        QElapsedTimer t;
        t.start();
        while (!FileBytes(serviceLog).contains("LISTENING") && t.elapsed() < WaitBound(WaitMs))
            service.waitForFinished(20);
        ASSERT_TRUE(FileBytes(serviceLog).contains("LISTENING"));
    }
    void TearDown() override
    {
        if (service.state() != QProcess::NotRunning) {
            service.kill();
            service.waitForFinished(5000);
        }
    }

    QString tail(int n)
    {
        qor5.waitFor(QStringLiteral("\x01"), 0);
        return qor5.lines().mid(qMax(0, int(qor5.lines().size()) - n)).join(u'\n');
    }

    QTemporaryDir dir;
    QTemporaryDir serviceDir;
    QString python;
    QString conf;
    QString serviceLog;
    QString authKey;
    quint16 gatewayPort = 0;
    quint16 servicePort = 0;
    QProcess service;
    Qor5Process qor5;
};

TEST_F(PaymentGatewayTest, ACardAuthorisationReachesOnlyItsWorkstationAndNoLogHoldsTheCard)
{
    ASSERT_TRUE(qor5.start({conf}));
    // Both links come alive, in either order.
    const QRegularExpression alive(QStringLiteral("^\\S+ \\S+ \\[(QOR1|PMS1)\\] MessLvl3 ChangeLinkState:Alive$"));
    QStringList up;
    while (up.size() < 2) {
        const QString line = qor5.waitFor(alive, WaitMs);
        ASSERT_FALSE(line.isEmpty()) << up.join(u' ').toStdString() << "\n"
                                     << tail(60).toStdString() << "\n"
                                     << FileBytes(serviceLog).toStdString();
        if (!up.contains(line))
            up << line;
    }

    Workstation one;
    Workstation two;
    ASSERT_TRUE(one.connectTo(gatewayPort, WaitMs)) << tail(40).toStdString();
    ASSERT_TRUE(two.connectTo(gatewayPort, WaitMs)) << tail(40).toStdString();
    ASSERT_NO_FATAL_FAILURE(one.agreeKey(authKey, QStringLiteral("11"))) << tail(40).toStdString();
    ASSERT_NO_FATAL_FAILURE(two.agreeKey(authKey, QStringLiteral("12"))) << tail(40).toStdString();
    // Both session keys are taken once the gateway confirms them.
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("LinkPmsConf"), WaitMs).isEmpty()) << tail(40).toStdString();

    const QString cipher = qor::EncryptText(Card, one.session, qor::CryptForm_Base64);
    one.send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" WSNum=\"11\" SequenceNum=\"4711\" "
                            "CreditcardNum=\"%1\" ExpyDate=\"2612\" TotalAmount=\"150.00\" GuestNum=\"0815\" "
                            "PathId=\"1\"/>")
                 .arg(cipher));

    const QString reply = one.take(QStringLiteral("<CcAuthor"), WaitMs);
    ASSERT_FALSE(reply.isEmpty()) << one.skipped.join(u'\n').toStdString() << "\n"
                                  << tail(60).toStdString() << "\n"
                                  << FileBytes(serviceLog).toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("AnswerStat")), QStringLiteral("OK")) << reply.toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("AuthNum")), QStringLiteral("A654321")) << reply.toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("SequenceNum")), QStringLiteral("4711")) << reply.toStdString();
    EXPECT_FALSE(reply.contains(Card)) << reply.toStdString();
    // The card goes back to the workstation under its own session key.
    EXPECT_EQ(qor::DecryptText(AttrOf(reply, QStringLiteral("CreditcardNum")), one.session), Card)
        << reply.toStdString();

    // The service took the card authorisation with the card in clear: the
    // gateway deciphered it for the device.
    const QByteArray taken = FileBytes(serviceLog);
    EXPECT_TRUE(taken.contains("|@CC_PreAuth|")) << taken.toStdString();
    EXPECT_TRUE(taken.contains(("|CP" + Card + "|").toLatin1())) << taken.toStdString();

    // The other workstation is told nothing of it: of what it has been
    // sent, no record is a card answer.
    two.socket.waitForReadyRead(200);
    for (QString record = two.next(0); !record.isEmpty(); record = two.next(0))
        EXPECT_FALSE(record.startsWith(QStringLiteral("<CcAuthor"))) << record.toStdString();

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(30000), 0) << tail(30).toStdString();

    // The monitor showed the card on its way, masked; never in clear.
    EXPECT_FALSE(qor5.lines().filter(QStringLiteral("|CPXXXXXXXXXXXX1111|")).isEmpty()) << tail(40).toStdString();
    for (const QString &line : qor5.lines())
        EXPECT_FALSE(line.contains(Card)) << line.toStdString();
    EXPECT_FALSE(qor5.errorText().contains(Card));
    // Each object wrote its log, and no file beside the configuration holds
    // the card.
    for (const char *object : {"QOR1", "PMS1"})
        EXPECT_FALSE(QDir(dir.path()).entryList({QStringLiteral("*_%1_*.RTF").arg(QLatin1String(object))}).isEmpty())
            << object;
    QDirIterator files(dir.path(), QDir::Files, QDirIterator::Subdirectories);
    QByteArray everything;
    while (files.hasNext()) {
        const QString path = files.next();
        const QByteArray bytes = FileBytes(path);
        EXPECT_FALSE(bytes.contains(Card.toLatin1())) << path.toStdString();
        everything += bytes;
    }
    EXPECT_TRUE(everything.contains("XXXXXXXXXXXX1111"));
    // The authorisation key entered in clear was stored enciphered.
    EXPECT_FALSE(everything.contains(authKey.toLatin1()));
    EXPECT_TRUE(FileBytes(conf).contains("QorAuthKey=\"MorCrypt")) << FileBytes(conf).toStdString();
}

TEST_F(PaymentGatewayTest, APortAnotherProgramHoldsIsReportedWithItsNodeAndStartsNoRestartLoop)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::Any, gatewayPort));
    ASSERT_TRUE(qor5.start({conf}));
    const QString cannot = QStringLiteral("The workstation server cannot listen on Port=\"%1\"").arg(gatewayPort);
    ASSERT_FALSE(qor5.waitFor(cannot, WaitMs).isEmpty()) << tail(60).toStdString();
    // The first start asks the user to check the node instead of restarting.
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("Configuration node to check: ./QOR5/PMS1/COMM (0x800400A1)"), WaitMs)
                     .isEmpty())
        << tail(60).toStdString();
    // Nothing starts again while the port stays taken. The window (waitFor
    // applies the wait factor itself) stays inside the minute after which a
    // restart may come and the payment service's peer closes.
    qor5.waitFor(QStringLiteral("\x01"), 5000);
    EXPECT_EQ(qor5.lines().filter(cannot).size(), 1) << qor5.lines().filter(cannot).join(u'\n').toStdString();
    EXPECT_TRUE(qor5.lines().filter(QStringLiteral("ReStart")).isEmpty()) << tail(60).toStdString();

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(30000), 0) << tail(30).toStdString();
}

} // namespace
