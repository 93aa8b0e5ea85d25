// The program as the interface server with its workstation channel on the
// message queues of a private broker, and the stand-in workstation program
// qorbusi-cli with the real workstation library on the same queues: it logs
// in and gets its answer; the server stops, the library goes Asyn, refuses
// what needs an answer and keeps a check-in in the server's queue; the
// server comes back, takes the check-in to the switch, and the library is in
// Sync again.
#include "program/ProgramTestKit.h"
#include "support/MosquittoBroker.h"

#include "core/CryptMethods.h"

#include <QHostInfo>
#include <QNetworkInterface>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The first IPv4 address, outward ones before loopback: the server names
// its queue after it.
QString FirstAddress()
{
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

// The workstation program, fed its script line by line.
class Workstation
{
public:
    explicit Workstation(const QProcessEnvironment &env)
    {
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(QORBUSI_CLI_PATH), {});
    }
    ~Workstation()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.closeWriteChannel();
            if (!m_process.waitForFinished(5000))
                m_process.kill();
            m_process.waitForFinished(5000);
        }
    }
    bool started() { return m_process.waitForStarted(WaitBound(5000)); }
    void run(const QString &lines) { m_process.write(lines.toUtf8()); }
    // Waits for a line that starts with the text, at most ms (times the
    // wait factor); the line or empty.
    QString waitFor(const QString &start, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        for (;;) {
            while (m_process.canReadLine()) {
                const QString line = QString::fromUtf8(m_process.readLine()).trimmed();
                m_lines.append(line);
            }
            for (qsizetype i = m_seen; i < m_lines.size(); ++i) {
                if (m_lines.at(i).startsWith(start)) {
                    m_seen = i + 1;
                    return m_lines.at(i);
                }
            }
            if (t.elapsed() > ms)
                return QString();
            m_process.waitForReadyRead(100);
        }
    }
    QString all() const { return m_lines.join(u'\n'); }

private:
    QProcess m_process;
    QStringList m_lines;
    qsizetype m_seen = 0;
};

class QorBusiQueuesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!MosquittoBroker::installed())
            GTEST_SKIP() << "mosquitto is not installed: install mosquitto to run the queue tests";
        // Both queues live on the broker of this computer, reached by its
        // name; the test's broker listens on loopback only.
        const QString machine = QHostInfo::localHostName().section(u'.', 0, 0);
        if (!QHostInfo::fromName(machine).addresses().contains(QHostAddress(QHostAddress::LocalHost)))
            GTEST_SKIP() << "the computer's name does not lead to 127.0.0.1, where the test's broker listens";
        const QString address = FirstAddress();
        ASSERT_FALSE(address.isEmpty());
        const QString server = QStringLiteral("QOR_") + address.toUpper();
        const QString station = QStringLiteral("PMS_") + address.toUpper();
        QString why;
        ASSERT_TRUE(broker.start({{QStringLiteral("srv"),
                                   QStringLiteral("s-secret"),
                                   {QStringLiteral("topic read qor5/q/") + server, QStringLiteral("topic read qor5/r/") + server,
                                    QStringLiteral("topic write qor5/#")}},
                                  {QStringLiteral("ws"),
                                   QStringLiteral("w-secret"),
                                   {QStringLiteral("topic read qor5/q/") + station,
                                    QStringLiteral("topic read qor5/r/") + station,
                                    QStringLiteral("topic write qor5/q/") + server,
                                    QStringLiteral("topic write qor5/r/") + server}}},
                                 why))
            << why.toStdString();
        ASSERT_TRUE(dir.isValid());
        conf = CopyExample(dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
                           {{QStringLiteral("MsqTcpPort=\"5020\" MsqTcpDns=\"N\""),
                             QStringLiteral("MsqTcpPort=\"0\" MsqTcpDns=\"N\" MsqBrokerPort=\"%1\" MsqBrokerUser=\"srv\" "
                                            "MsqBrokerPwd=\"s-secret\"")
                                 .arg(broker.port())}});
        ASSERT_FALSE(conf.isEmpty());
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QOR5_DBS_DIR"), dir.filePath(QStringLiteral("db")));
        env.insert(QStringLiteral("QOR5_DBS_ALIASES"), dir.filePath(QStringLiteral("no-aliases.ini")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // The workstation's broker password is kept protected.
        const QString settings = dir.filePath(QStringLiteral("ws-settings.txt"));
        QFile file(settings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("MsqBrokerPort=%1\nMsqBrokerUser=ws\nMsqBrokerPwd=%2\n")
                       .arg(broker.port())
                       .arg(qor::EncryptText(QStringLiteral("w-secret"), qor::GetDefCryptParam(), 2))
                       .toUtf8());
        file.close();
        env.insert(QStringLiteral("QORBUSI_SETTINGS_FILE"), settings);
    }

    QString tail(int n)
    {
        if (!qor5)
            return QString();
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n');
    }
    bool startServer()
    {
        qor5 = std::make_unique<Qor5Process>(env);
        return qor5->start({conf})
               && !qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 60000).isEmpty();
    }
    // The interface takes check-ins; the server reads it when it starts.
    void enableCheckIns()
    {
        const QString name = QStringLiteral("qorbusi-queues-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(QStringLiteral("db/Y6.sqlite")));
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CHK = 1 WHERE ICFG_ID = 1")))
                << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    MosquittoBroker broker;
    QTemporaryDir dir;
    QString conf;
    QProcessEnvironment env;
    std::unique_ptr<Qor5Process> qor5;
};

TEST_F(QorBusiQueuesTest, TheLibraryRidesOutAServerThatStopsAndComesBack)
{
    ASSERT_TRUE(startServer()) << tail(60).toStdString();
    enableCheckIns();
    qor5->signal(SIGTERM);
    ASSERT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
    ASSERT_TRUE(startServer()) << tail(60).toStdString();

    Workstation ws(env);
    ASSERT_TRUE(ws.started());
    ws.run(QStringLiteral("open-database QSQLITE %1 user=QORIF\n"
                          "own-channel\n"
                          "Connect 1\n"
                          "wait-for %2 event ChangeCommState 0\n"
                          "wait-logged-in %3\n"
                          "ActionSet CancelRequest\n"
                          "ParamSet WSNum 11\n"
                          "ParamSet PathId 1\n"
                          "ParamSet SequenceNum 4711\n"
                          "ActionSend CancelRequest\n"
                          "wait-for %4 event GetReply CancelReply\n")
               .arg(dir.filePath(QStringLiteral("db/Y6.sqlite")))
               .arg(WaitBound(30000))
               .arg(WaitBound(30000))
               .arg(WaitBound(30000)));
    ASSERT_FALSE(ws.waitFor(QStringLiteral("event GetReply CancelReply"), 120000).isEmpty())
        << ws.all().toStdString() << tail(60).toStdString();

    // The server goes; within a probe and its wait the library is in Asyn.
    qor5->signal(SIGTERM);
    ASSERT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
    ws.run(QStringLiteral("wait-for %1 event ChangeCommState -1\n").arg(WaitBound(12000)));
    ASSERT_EQ(ws.waitFor(QStringLiteral("wait-for event ChangeCommState -1"), 30000),
              QStringLiteral("wait-for event ChangeCommState -1 True"))
        << ws.all().toStdString();
    // A request that needs an answer is refused; a check-in waits in the
    // server's queue.
    ws.run(QStringLiteral("ActionSet CancelRequest\n"
                          "ParamSet WSNum 11\n"
                          "ParamSet PathId 1\n"
                          "ParamSet SequenceNum 4712\n"
                          "ActionSend CancelRequest\n"
                          "ActionSet GuestIn\n"
                          "ParamSet GuestNum 5001\n"
                          "ParamSet DefRef0 5001\n"
                          "ParamSet RoomNum 101\n"
                          "ActionSend GuestIn\n"));
    EXPECT_EQ(ws.waitFor(QStringLiteral("ActionSend"), 30000), QStringLiteral("ActionSend False")) << ws.all().toStdString();
    EXPECT_NE(ws.all().indexOf(QStringLiteral("Insufficient")), -1) << ws.all().toStdString();
    EXPECT_EQ(ws.waitFor(QStringLiteral("ActionSend"), 30000), QStringLiteral("ActionSend True")) << ws.all().toStdString();

    // Back: the check-in reaches the switch, the library is in Sync again.
    ASSERT_TRUE(startServer()) << tail(60).toStdString();
    ws.run(QStringLiteral("wait-for %1 event ChangeCommState 0\nClosed\n").arg(WaitBound(30000)));
    EXPECT_EQ(ws.waitFor(QStringLiteral("wait-for event ChangeCommState 0"), 60000),
              QStringLiteral("wait-for event ChangeCommState 0 True"))
        << ws.all().toStdString();
    EXPECT_FALSE(
        qor5->waitFor(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <GuestIn .*RoomNum=\"101\"")),
                      30000)
            .isEmpty())
        << tail(80).toStdString() << ws.all().toStdString();
    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

} // namespace
