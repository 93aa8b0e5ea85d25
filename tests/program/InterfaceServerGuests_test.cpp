// The program as the interface server of a PMS on the embedded SQLite
// database beside a telephone switch that speaks Kova records over
// loopback TCP: a check-in a workstation sends reaches the switch as its
// guest record, after the server wrote the guest's row.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "program/ScriptedWorkstation.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

QString Config(quint16 workstationPort, quint16 switchPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Interface server&quot;\" LinkAlive_TimeOutErr=\"0\">\n"
               "    <GlobalDbsConnect0 User=\"QORIF\" Alias=\"Y6\" Pwd=\"\" VpdHotelId=\"\"/>\n"
               "  </GENERAL>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Telephone switch\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%2\" Param=\"\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" RefNum=\"50\" ObjCaption=\"Interface server\">\n"
               "    <PARSE FktLogo=\"SERV\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><SERV QorNum=\"1\"/></PARSE>\n"
               "    <PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"DBS\" Port=\"GlobalDbsConnect\" Param=\"0\" ListenAddress=\"127.0.0.1\" "
               "AllowedPeers=\"127.0.0.1\">\n"
               "      <DBS DbsDebugMode=\"N\" PmsUserPwd=\"\" MsqTcpPort=\"%1\" MsqTcpDns=\"N\"/>\n"
               "    </COMM>\n"
               // The database statements show at the highest detail only.
               "    <MON MonDetail=\"4\"/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(workstationPort)
        .arg(switchPort);
}

class InterfaceServerGuestsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        port = FreePort();
        switchPort = FreePort();
        while (switchPort == port)
            switchPort = FreePort();
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Config(port, switchPort).toUtf8());
        f.close();
        // The switch takes check-ins, room moves and check-outs, and asks
        // for its data again.
        pbx.layouts = {QStringLiteral("LR|RIGI|FLRNG#GNGLGV|"), QStringLiteral("LR|RIGC|FLRNROG#GSGN|"),
                       QStringLiteral("LR|RIGO|FLRNG#|"),       QStringLiteral("LR|RIDR|FLRNG#DATI|"),
                       QStringLiteral("LR|RIDS|FLDATI|"),       QStringLiteral("LR|RIDE|FLDATI|")};
    }

    QProcessEnvironment environment() const { return EmbeddedDatabaseEnvironment(dir); }

    // A line of the program's output, the switch served meanwhile.
    QString waitLine(const QString &text, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString line = qor5->waitFor(text, 20);
            if (!line.isEmpty())
                return line;
            pbx.pump(0);
        }
        return QString();
    }

    // Both objects' links alive, in whichever order they came up.
    bool bothAlive(int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            waitLine(QStringLiteral("ChangeLinkState:Alive"), 100);
            const QStringList lines = qor5->lines();
            if (!lines.filter(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive")).isEmpty()
                && !lines.filter(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive")).isEmpty())
                return true;
        }
        return false;
    }

    QString tail(int n)
    {
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n');
    }

    QTemporaryDir dir;
    QString conf;
    quint16 port = 0;
    quint16 switchPort = 0;
    std::unique_ptr<Qor5Process> qor5;
    KovaDevicePeer pbx;
};

TEST_F(InterfaceServerGuestsTest, CheckInMoveCheckOutAndResyncReachTheSwitch)
{
    qor5 = std::make_unique<Qor5Process>(environment());
    ASSERT_TRUE(qor5->start({conf}));
    ASSERT_TRUE(pbx.connectTo(switchPort, 90000)) << tail(40).toStdString();
    ASSERT_TRUE(bothAlive(30000)) << tail(60).toStdString();

    ScriptedWorkstation ws;
    ASSERT_TRUE(ws.connectTo(port, 30000)) << tail(40).toStdString();
    ws.send(QStringLiteral("<LinkPmsConf %1 DefRef3=\"13.14.0\"/>").arg(Stamp()));
    ASSERT_FALSE(ws.take(QStringLiteral("LinkAlive"), 30000).isEmpty()) << tail(40).toStdString();
    pbx.skipReceived();

    ws.send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" RoomNum=\"101\" GuestNum=\"5001\" "
                           "GuestName=\"Smith\" GuestShareflag=\"N\" GuestLanguage=\"D\"/>"));
    const QString in = pbx.take(QStringLiteral("GI|"), 30000);
    ASSERT_FALSE(in.isEmpty()) << tail(80).toStdString();
    EXPECT_TRUE(in.contains(QStringLiteral("|RN101|"))) << in.toStdString();
    EXPECT_TRUE(in.contains(QStringLiteral("|G#5001|"))) << in.toStdString();
    // The PMS's language "D" went on as the interface's code "DE", which the
    // switch's records write as "GE".
    EXPECT_TRUE(in.contains(QStringLiteral("|GLGE|"))) << in.toStdString();
    // The guest's row was written before the record went out.
    qor5->waitFor(QStringLiteral("\x01"), 0);
    EXPECT_FALSE(qor5->lines().filter(QStringLiteral("INSERT INTO IGST")).isEmpty()) << tail(80).toStdString();

    // The room move and the check-out follow the guest.
    ws.send(QStringLiteral("<GuestdataChange xmlns=\"x-schema:GuestdataChangeSchema_O\" RoomNum=\"103\" "
                           "RoomOldNum=\"101\" GuestNum=\"5001\" GuestName=\"Smith\" GuestShareflag=\"N\"/>"));
    const QString move = pbx.take(QStringLiteral("GC|"), 30000);
    EXPECT_TRUE(move.contains(QStringLiteral("|RN103|")) && move.contains(QStringLiteral("|RO101|")))
        << move.toStdString() << tail(60).toStdString();
    ws.send(QStringLiteral("<GuestOut xmlns=\"x-schema:GuestOutSchema_O\" RoomNum=\"103\" GuestNum=\"5001\" "
                           "GuestShareflag=\"N\"/>"));
    const QString out = pbx.take(QStringLiteral("GO|"), 30000);
    EXPECT_TRUE(out.contains(QStringLiteral("|RN103|"))) << out.toStdString() << tail(60).toStdString();

    // The switch asks for its data again: the replay is framed by its start
    // and its end.
    pbx.skipReceived();
    pbx.send(QStringLiteral("DR|") + KovaStamp());
    EXPECT_FALSE(pbx.take(QStringLiteral("DS|"), 30000).isEmpty()) << tail(80).toStdString();
    EXPECT_FALSE(pbx.take(QStringLiteral("DE|"), 30000).isEmpty()) << tail(80).toStdString();
    // (The demo interface has no check-in command, so its default selection
    // replays no guests; the replay itself is tested on the database.)
    const QString replay = pbx.received.join(u' ');
    EXPECT_LT(replay.indexOf(QStringLiteral("DS|")), replay.indexOf(QStringLiteral("DE|"))) << replay.toStdString();

    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

} // namespace
