// The program as the web-service client of a Kova PMS host: it connects to a
// scripted host over a WebSocket, the host starts the Kova link over that
// connection, and then calls back at the client's callback endpoint
// (ClientBaseAddr, ClientBasePort) with a check-in, which reaches the device.
#include "program/ProgramTestKit.h"
#include "support/TestPorts.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QPointer>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

using namespace qortest;

namespace {

constexpr int kBusyMachineMs = 30000;

QString stamp()
{
    const QDateTime now = QDateTime::currentDateTime();
    return QStringLiteral("DA") + now.toString(QStringLiteral("yyMMdd")) + QStringLiteral("|TI")
           + now.toString(QStringLiteral("HHmmss")) + QStringLiteral("|");
}

// A Kova record between STX and ETX, as the program's framing takes it over
// every transport, and the record of such a message.
QString framed(const QString &record)
{
    return QChar(2) + record + QChar(3);
}

QString unframed(QString message)
{
    message.remove(QChar(2));
    message.remove(QChar(3));
    return message;
}

// Everything the program wrote so far.
QString output(Qor5Process &qor5)
{
    qor5.waitFor(QStringLiteral("\x01"), 0);
    return qor5.lines().join(u'\n');
}

// Lets the test's own events run until done, at most ms (times the wait
// factor).
bool runUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > WaitBound(ms))
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

TEST(WcfCallbackProgramTest, AHostThatCallsBackReachesTheDevice)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QWebSocketServer host(QStringLiteral("scripted host"), QWebSocketServer::NonSecureMode);
    ASSERT_TRUE(host.listen(QHostAddress::LocalHost, ClaimPort()));
    const quint16 callbackPort = ClaimPort();
    const QString comm = QStringLiteral("Layer1=\"WCF/C\" Port=\"%1\" Param=\"127.0.0.1\"").arg(host.serverPort());
    const QString wcfClient = QStringLiteral("<WCF_C SendTimeOut=\"3000\" CloseTimeOut=\"3000\" HostUser=\"\" HostPwd=\"\" "
                                          "HostDomain=\"\" ClientBaseAddr=\"127.0.0.1\" ClientBasePort=\"%1\"/>")
                               .arg(callbackPort);
    const QString conf = CopyExample(dir, QStringLiteral("examples/kova-tcp/Qor5Config.Xml"),
                                     {{QStringLiteral("Layer1=\"TCP/S\" Port=\"5010\" Param=\"\""), comm},
                                      {QStringLiteral("<TCP_S SendTimeOut=\"0\"/>"), wcfClient}});
    ASSERT_FALSE(conf.isEmpty());

    // The host's side of the Kova link start: it starts the link when the
    // program ended the former one, answers the layouts the program
    // announces and makes the link alive.
    QPointer<QWebSocket> client;
    QStringList received;
    bool described = false;
    QObject::connect(&host, &QWebSocketServer::newConnection, &host, [&] {
        client = host.nextPendingConnection();
        client->setParent(&host); // the server does not own what it hands out
        QObject::connect(client, &QWebSocket::textMessageReceived, &host, [&](const QString &message) {
            const QString record = unframed(message);
            received << record;
            if (record.startsWith(QLatin1String("LD|")))
                described = true;
            else if (record.startsWith(QLatin1String("LR|")))
                client->sendTextMessage(framed(record));
            else if (record.startsWith(QLatin1String("LA|")))
                client->sendTextMessage(framed(QStringLiteral("LA|")));
            else if (record.startsWith(QLatin1String("LE|")))
                // The program ends any former link first; the host starts it.
                client->sendTextMessage(framed(QStringLiteral("LS|") + stamp()));
        });
    });

    Qor5Process qor5;
    ASSERT_TRUE(qor5.start({conf}));
    ASSERT_TRUE(runUntil([&] { return described; }, kBusyMachineMs)) << output(qor5).toStdString();
    // Once the program went quiet after its description, the link is made alive.
    qsizetype seen = -1;
    QElapsedTimer quiet;
    ASSERT_TRUE(runUntil(
        [&] {
            if (received.size() != seen) {
                seen = received.size();
                quiet.restart();
            }
            return quiet.elapsed() > WaitBound(500);
        },
        kBusyMachineMs));
    client->sendTextMessage(framed(QStringLiteral("LC|") + stamp() + QStringLiteral("A28.6.0.0|A38.5.0.0|")));
    client->sendTextMessage(framed(QStringLiteral("LA|")));
    ASSERT_TRUE(runUntil([&] { return !qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 0).isEmpty(); },
                         kBusyMachineMs))
        << output(qor5).toStdString();
    // The endpoint was opened with the client channel, before the link came up.
    EXPECT_TRUE(qor5.lines().join(u'\n').contains(
        QStringLiteral("callback endpoint for Host: ws://127.0.0.1:%1/Qor5ComEx/Wcf").arg(callbackPort)));

    // The host calls back.
    QWebSocket callback;
    callback.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/Qor5ComEx/Wcf").arg(callbackPort)));
    ASSERT_TRUE(runUntil([&] { return callback.state() == QAbstractSocket::ConnectedState; }, kBusyMachineMs));
    callback.sendTextMessage(framed(QStringLiteral("GI|RN101|G#4711|GNSmith|GLEA|")));
    const QRegularExpression checkIn(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] <- <GuestIn [^>]*RoomNum=\"101\" GuestNum=\"4711\""));
    EXPECT_TRUE(runUntil([&] { return !qor5.waitFor(checkIn, 0).isEmpty(); }, kBusyMachineMs))
        << qor5.lines().mid(qor5.lines().size() - 30).join(u'\n').toStdString();

    qor5.signal(SIGTERM);
    EXPECT_TRUE(runUntil([&] { return qor5.process().state() == QProcess::NotRunning; }, kBusyMachineMs));
    EXPECT_EQ(qor5.finish(kBusyMachineMs), 0);
}

} // namespace
