// The program as the interface server of two interfaces of one PMS on the
// embedded SQLite database, each beside a Kova device over loopback TCP: a
// guest message from the first device is handed to the PMS and forwarded,
// through the workstation library inside the program, to the second
// interface's server, which passes it on to its device.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The device and the server of interface n, its device on devicePort and
// its workstations on wsPort.
QString Config(int n, quint16 devicePort, quint16 wsPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Interface %1&quot;\" LinkAlive_TimeOutErr=\"0\">\n"
               "    <GlobalDbsConnect0 User=\"QORIF\" Alias=\"Y6\" Pwd=\"\" VpdHotelId=\"\"/>\n"
               "  </GENERAL>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Kova device\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%2\" Param=\"\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" RefNum=\"50\" ObjCaption=\"Interface server\">\n"
               "    <PARSE FktLogo=\"SERV\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><SERV QorNum=\"%1\"/></PARSE>\n"
               "    <PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"DBS\" Port=\"GlobalDbsConnect\" Param=\"0\" ListenAddress=\"0.0.0.0\" "
               "AllowedPeers=\"%4\">\n"
               "      <DBS DbsDebugMode=\"N\" PmsUserPwd=\"\" MsqTcpPort=\"%3\" MsqTcpDns=\"N\"/>\n"
               "    </COMM>\n"
               "    <MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(n)
        .arg(devicePort)
        .arg(wsPort)
        .arg(LocalAddresses());
}

// One program with its interface and the Kova device that it serves.
struct Interface
{
    int number = 0;
    quint16 devicePort = 0;
    QString conf;
    KovaDevicePeer device;
    std::unique_ptr<Qor5Process> qor5;

    std::string tail(int n) const
    {
        if (!qor5)
            return std::string();
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n').toStdString();
    }
};

class InterfaceServerForwardingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QSet<quint16> taken;
        QList<quint16> ports;
        while (ports.size() < 4) {
            const quint16 p = FreePort();
            if (!taken.contains(p)) {
                taken.insert(p);
                ports << p;
            }
        }
        for (Interface *i : {&first, &second}) {
            i->number = i == &first ? 1 : 2;
            i->devicePort = ports.at(2 * (i->number - 1));
            const QString folder = dir.filePath(QString::number(i->number));
            ASSERT_TRUE(QDir().mkpath(folder));
            i->conf = folder + QStringLiteral("/Qor5Config.Xml");
            QFile f(i->conf);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(Config(i->number, i->devicePort, ports.at(2 * (i->number - 1) + 1)).toUtf8());
        }
        // The first device reports guest messages, the second (with the
        // PMS's message id) takes them.
        first.device.layouts = {QStringLiteral("LR|RIXL|FLRNG#MTDATI|")};
        second.device.layouts = {QStringLiteral("LR|RIXL|FLRNMTMIDATI|")};
    }

    // Both programs share the one database file.
    QProcessEnvironment environment() const { return EmbeddedDatabaseEnvironment(dir); }

    std::string tails() const { return first.tail(80) + "\n----\n" + second.tail(80); }

    void pumpDevices(int ms)
    {
        first.device.pump(ms);
        second.device.pump(ms);
    }

    // Starts the program of the interface and serves the devices until
    // both of its links are alive.
    bool start(Interface &i)
    {
        i.qor5 = std::make_unique<Qor5Process>(environment());
        if (!i.qor5->start({i.conf}) || !i.device.connectTo(i.devicePort, 30000, {&first.device, &second.device}))
            return false;
        QElapsedTimer t;
        t.start();
        const QRegularExpression aliveLine(
            QStringLiteral("^\\S+ \\S+ \\[(QOR1|PMS1)\\] MessLvl3 ChangeLinkState:Alive"));
        QSet<QString> up;
        while (up.size() < 2 && t.elapsed() < WaitBound(40000)) {
            pumpDevices(20);
            for (QString line = i.qor5->waitFor(aliveLine, 0); !line.isEmpty(); line = i.qor5->waitFor(aliveLine, 0))
                up.insert(aliveLine.match(line).captured(1));
        }
        return up.size() == 2;
    }

    void stop(Interface &i)
    {
        i.qor5->signal(SIGTERM);
        QElapsedTimer t;
        t.start();
        while (i.qor5->process().state() != QProcess::NotRunning && t.elapsed() < WaitBound(30000)) {
            pumpDevices(10);
            i.qor5->process().waitForFinished(10);
        }
        EXPECT_EQ(i.qor5->finish(30000), 0) << i.tail(30);
        i.device.kill();
    }

    // The second interface, its room and the message commands of both.
    void configureInterfaces()
    {
        const QString name = QStringLiteral("forwarding-test");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(QStringLiteral("db/Y6.sqlite")));
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            for (const char *sql : {
                     // The first interface takes guest messages from its device.
                     "UPDATE ICFG SET ICFG_CMD_MSG = 8 WHERE ICFG_ID = 1",
                     // The second shows them: bit 2 forwards guest messages.
                     "INSERT INTO ICFG (ICFG_ID, ICFG_XCED_ID, ICFG_LONGDESC, ICFG_HOTEL_ID, ICFG_ACTIVE, "
                     "ICFG_STATUS, ICFG_ZDCO_ID, ICFG_ZERO_CRGE, ICFG_INT_SPLT, ICFG_CMD_WAK, ICFG_CMD_MSG) "
                     "VALUES (2, 1, 'Message lamps', '1', 1, 0, 100, 0, 0, 0, 2)",
                     "INSERT INTO IDRV (IDRV_ICFG_ID, IDRV_POST_TYPE, IDRV_ACCT_TYPE, IDRV_IHST) "
                     "VALUES (2, 'C', 0, 90)",
                     // Room 101 has a lamp there that may be switched.
                     "INSERT INTO IRMS (IRMS_ID, IRMS_ICFG_ID, IRMS_EXT_NUM, IRMS_EXT_TYPE, IRMS_IO, IRMS_DEST_ID, "
                     "IRMS_DEST_TYPE, IRMS_AL_ML) VALUES (21, 2, '101', 'R', 0, 101, 0, 5)",
                 })
                ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
        }
        QSqlDatabase::removeDatabase(name);
    }

    QTemporaryDir dir;
    Interface first;
    Interface second;
};

TEST_F(InterfaceServerForwardingTest, AGuestMessageOfOneDeviceReachesTheOtherInterfacesDevice)
{
    // The first start makes the database with the demo hotel; the second
    // interface is not in it yet.
    ASSERT_TRUE(start(first)) << first.tail(60);
    stop(first);
    configureInterfaces();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(start(second)) << second.tail(80);
    ASSERT_TRUE(start(first)) << first.tail(80);

    first.device.send(QStringLiteral("XL|RN101|G#5001|MTCall the front desk|DA261219|TI101500|"));
    const QString forwarded = second.device.take(QStringLiteral("XL|"), 30000, {&first.device});
    ASSERT_FALSE(forwarded.isEmpty()) << tails();
    EXPECT_TRUE(forwarded.contains(QStringLiteral("|RN101|"))) << forwarded.toStdString();
    EXPECT_TRUE(forwarded.contains(QStringLiteral("|MTCall the front desk|"))) << forwarded.toStdString();
    // The first program writes its line of the notification once it was
    // sent, which may be after the second device has the message.
    EXPECT_FALSE(
        first.qor5
            ->waitFor(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] \\S+ Sent GuestMess notification with "
                                                        "GuestMess to \"Message lamps\" Result:True")),
                      30000)
            .isEmpty())
        << first.tail(80);
    // The first device heard nothing of it back.
    EXPECT_TRUE(first.device.take(QStringLiteral("XL|"), 0).isEmpty());
    stop(first);
    stop(second);
}

} // namespace
