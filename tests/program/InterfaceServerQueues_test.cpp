// The program as the interface server on the embedded SQLite database with
// its workstation channel on the message queues of a private broker: two
// scripted workstations (plain MQTT, tests/program/mqtt_interface_workstations.py)
// log in, one sends a request, and its answer comes back to it and to no
// other workstation.
#include "program/ProgramTestKit.h"
#include "support/MosquittoBroker.h"

#include <QHostInfo>
#include <QNetworkInterface>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

// An interpreter counts only if it can import the MQTT client module, so a python3 without it is
// passed over just like a missing one. An empty result tells SetUp to skip the test.
QString Python()
{
    for (const QString &candidate : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess probe;
        probe.start(candidate, {QStringLiteral("-c"), QStringLiteral("import paho.mqtt.client")});
        // The wait also fails when the process could not start or runs longer than ten seconds, so
        // the exit code is read only from a probe that has ended.
        if (probe.waitForFinished(10000) && probe.exitCode() == 0)
            return candidate;
    }
    return QString();
}

// The computer's first IPv4 address, outward ones before loopback.
QString FirstAddress()
{
    // Two lists make the result independent of the order in which the system reports its
    // interfaces: with loopback first and a network card second, the card's address is still
    // returned.
    QStringList outward, loopback;
    for (const QNetworkInterface &nic : QNetworkInterface::allInterfaces()) {
        if (!(nic.flags() & QNetworkInterface::IsUp))
            continue;
        for (const QNetworkAddressEntry &entry : nic.addressEntries()) {
            if (entry.ip().protocol() != QAbstractSocket::IPv4Protocol)
                continue;
            QStringList &target = entry.ip().isLoopback() ? loopback : outward;
            if (!target.contains(entry.ip().toString()))
                target.append(entry.ip().toString());
        }
    }
    const QStringList all = outward + loopback;
    return all.isEmpty() ? QString() : all.first();
}

// The program object is declared last and is therefore destroyed first, while the broker and the
// directory it was started with still exist. Keep that order when adding members.
class InterfaceServerQueuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The checks for missing tools come before anything is started; a skip returns from SetUp
        // at once and the test body is not run.
        if (!MosquittoBroker::installed())
            GTEST_SKIP() << "mosquitto is not installed: install mosquitto to run the queue tests";
        python = Python();
        if (python.isEmpty())
            GTEST_SKIP() << "python3 with paho-mqtt is not installed (Debian python3-paho-mqtt)";
        // The server's own queue lives on the broker of its computer, reached
        // by the computer's name; the test's broker listens on loopback only.
        machine = QHostInfo::localHostName().section(u'.', 0, 0);
        // The host name was cut at its first dot, so a computer called desk.lan is looked up as
        // desk.
        const QList<QHostAddress> addresses = QHostInfo::fromName(machine).addresses();
        if (!addresses.contains(QHostAddress(QHostAddress::LocalHost)))
            GTEST_SKIP() << "the computer's name does not lead to 127.0.0.1, where the test's broker listens";
        // Port 0 with MsqTcpDns "N" names the server's queue after the
        // computer's first address, as the server publishes it in IMSQ.
        const QString address = FirstAddress();
        ASSERT_FALSE(address.isEmpty());
        // This name must equal the one the server gives its queue, since both the broker's access
        // rules and the workstation script are built on it.
        serverQueue = QStringLiteral("QOR_") + address.toUpper();
        const QString own = QStringLiteral("qor5/q/") + serverQueue;
        const QString ownReceipts = QStringLiteral("qor5/r/") + serverQueue;
        QString why;
        // The server may read only its own queue and receipts but write to every topic below
        // qor5/. Both workstations share one account that may read the topics of either, so these
        // rules alone do not keep an answer from the second station; that rests on how the server
        // addresses it.
        ASSERT_TRUE(broker.start({{QStringLiteral("srv"),
                                   QStringLiteral("s-secret"),
                                   {QStringLiteral("topic read ") + own, QStringLiteral("topic read ") + ownReceipts,
                                    QStringLiteral("topic write qor5/#")}},
                                  {QStringLiteral("ws"),
                                   QStringLiteral("w-secret"),
                                   {QStringLiteral("topic read qor5/q/PMS_WS1"), QStringLiteral("topic read qor5/r/PMS_WS1"),
                                    QStringLiteral("topic read qor5/q/PMS_WS2"), QStringLiteral("topic read qor5/r/PMS_WS2"),
                                    QStringLiteral("topic write ") + own, QStringLiteral("topic write ") + ownReceipts}}},
                                 why))
            << why.toStdString();
        ASSERT_TRUE(dir.isValid());
        // The broker is started first because its port goes into the configuration here.
        conf = CopyExample(dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
                           {{QStringLiteral("MsqTcpPort=\"5020\" MsqTcpDns=\"N\""),
                             QStringLiteral("MsqTcpPort=\"0\" MsqTcpDns=\"N\" MsqBrokerPort=\"%1\" MsqBrokerUser=\"srv\" "
                                            "MsqBrokerPwd=\"s-secret\"")
                                 .arg(broker.port())}});
        ASSERT_FALSE(conf.isEmpty());
    }

    // Call it only once the test body has created the program object. The result of the
    // zero-length wait is dropped. With 100 lines and n = 60 the text starts at index 40; with 20
    // lines the start is held at 0 and all are returned.
    QString tail(int n)
    {
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n');
    }

    QProcessEnvironment environment() const { return EmbeddedDatabaseEnvironment(dir); }

    QString python;
    QString machine;
    QString serverQueue;
    MosquittoBroker broker;
    QTemporaryDir dir;
    QString conf;
    std::unique_ptr<Qor5Process> qor5;
};

TEST_F(InterfaceServerQueuesTest, AnAnswerGoesBackToTheWorkstationQueueThatAskedAlone)
{
    qor5 = std::make_unique<Qor5Process>(environment());
    ASSERT_TRUE(qor5->start({conf}));
    // The stations start only after the PMS link reports itself alive, so that their logins meet a
    // running server.
    ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty())
        << tail(60).toStdString();

    QProcess stations;
    stations.start(python, {SourcePath(QStringLiteral("tests/program/mqtt_interface_workstations.py")),
                            QString::number(broker.port()), QStringLiteral("ws"), QStringLiteral("w-secret"),
                            serverQueue,
                            QStringLiteral("<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" WSNum=\"11\" "
                                           "PathId=\"1\" SequenceNum=\"4711\"/>")});
    ASSERT_TRUE(stations.waitForStarted(5000));
    // The script runs to its end before its output is read; the later checks that something did
    // not arrive need the complete output.
    ASSERT_TRUE(stations.waitForFinished(WaitBound(120000)));
    const QString out = QString::fromUtf8(stations.readAllStandardOutput());
    ASSERT_EQ(stations.exitCode(), 0) << out.toStdString() << stations.readAllStandardError().toStdString()
                                      << tail(60).toStdString();

    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // Picks the messages of one station with the given root element. From "DATA PMS_WS1 x
    // <CancelReply WSNum=.../>" the head is cut off, then the one word x, leaving the element.
    const auto messagesOf = [&](const QString &station, const QString &root) {
        QStringList found;
        for (const QString &line : lines) {
            // The closing space keeps PMS_WS1 from also matching a longer name such as PMS_WS10.
            const QString head = QStringLiteral("DATA ") + station + u' ';
            if (!line.startsWith(head))
                continue;
            const QString body = line.mid(head.size()).section(u' ', 1);
            // A space or slash must follow the root name, so a longer element name that merely
            // begins with it is not counted.
            if (body.startsWith(u'<' + root + u' ') || body.startsWith(u'<' + root + u'/'))
                found.append(body);
        }
        return found;
    };
    // Both were let in under the database user.
    for (const QString &station : {QStringLiteral("PMS_WS1"), QStringLiteral("PMS_WS2")}) {
        const QStringList alive = messagesOf(station, QStringLiteral("LinkAlive"));
        ASSERT_FALSE(alive.isEmpty()) << out.toStdString();
        EXPECT_TRUE(alive.first().contains(QStringLiteral("UserID=\"QORIF\""))) << alive.first().toStdString();
    }
    // The first asked the device side to cancel; the simulated device's reply
    // came back on its queue, marked as not carried out on the database.
    const QStringList replies = messagesOf(QStringLiteral("PMS_WS1"), QStringLiteral("CancelReply"));
    // Exactly one reply is required: a repeated answer fails as well, and the indexing below needs
    // an element.
    ASSERT_EQ(replies.size(), 1) << out.toStdString();
    EXPECT_TRUE(replies[0].contains(QStringLiteral("SequenceNum=\"4711\""))) << replies[0].toStdString();
    EXPECT_TRUE(replies[0].contains(QStringLiteral("AnswerStat=\"UR\""))) << replies[0].toStdString();
    // The reply alone does not show its route; this output line shows that the request passed
    // through the QOR1 object.
    EXPECT_FALSE(qor5->waitFor(QRegularExpression(
                                   QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <CancelRequest .*SequenceNum=\"4711\"")),
                               30000)
                     .isEmpty())
        << tail(60).toStdString();
    // The second got nothing of it.
    EXPECT_TRUE(messagesOf(QStringLiteral("PMS_WS2"), QStringLiteral("CancelReply")).isEmpty()) << out.toStdString();
    EXPECT_TRUE(messagesOf(QStringLiteral("PMS_WS2"), QStringLiteral("CancelRequest")).isEmpty()) << out.toStdString();

    // An unhandled SIGTERM would kill the process, so exit code 0 shows that the program shut
    // itself down in order.
    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

} // namespace
