// The program between a Kova device over loopback TCP and a PMS with a VXA
// posting interface over loopback TCP: a posting of the device reaches the
// PMS as its VXA record, and the PMS's answer comes back to the device.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "server/VxaPmsPeer.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

QString Config(quint16 devicePort, quint16 pmsPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;VXA postings&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Kova device\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%1\" Param=\"\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" RefNum=\"5\" ObjCaption=\"VXA\">\n"
               "    <PARSE FktLogo=\"PROTEL\" XmlDecl=\"N\" XmlPackEmptyAttr=\"Y\"><PROTEL PollTimer=\"0\" "
               "PathId=\"1\" SalesItemizerNum=\"16\" PostInfoLength=\"16\" GuestNotFoundMess=\"\" "
               "ChargeFormat=\"#0.00\" ChargeSeparator=\".\" PostListItemFormat=\"GuestName&quot; &quot;RoomNum\" "
               "RoomPaymethod=\"\" CcPaymethod=\"\"/></PARSE>\n"
               "    <PROT Layer2=\"VXCTCP\" CheckSum=\"N\" RecBuffTimeOut=\"0\" RecMaxLength=\"4000\" "
               "MaxStackCount=\"10\" ReInit_On_ExpEnq=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/C\" Port=\"%2\" Param=\"LOCAL\" CheckState=\"Y\"><TCP_C SendTimeOut=\"0\"/>"
               "</COMM><MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(devicePort)
        .arg(pmsPort);
}

class VxaPostingLinkTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(pms.server.isListening());
        devicePort = FreePort();
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Config(devicePort, pms.server.serverPort()).toUtf8());
        f.close();
        // The device posts to a room and takes the answer.
        device.layouts = {QStringLiteral("LR|RIPR|FLWSRNPGPMTA|"), QStringLiteral("LR|RIPA|FLWSASRNCT|")};
    }

    QString tail(int n)
    {
        qor5.waitFor(QStringLiteral("\x01"), 0);
        return qor5.lines().mid(qMax(0, int(qor5.lines().size()) - n)).join(u'\n');
    }

    QTemporaryDir dir;
    QString conf;
    quint16 devicePort = 0;
    Qor5Process qor5;
    KovaDevicePeer device;
    // The PMS's waits serve the device too.
    VxaPmsPeer pms{[this] {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (device.connected())
            device.pump(2);
        else
            QThread::msleep(2);
    }};
};

TEST_F(VxaPostingLinkTest, PostingsPassBothWays)
{
    ASSERT_TRUE(qor5.start({conf}));
    ASSERT_TRUE(pms.waitFor([this] { return pms.socket != nullptr; }, 30000)) << tail(40).toStdString();
    // The PMS link goes alive once the device link has described itself.
    ASSERT_TRUE(device.connectTo(devicePort, 30000)) << tail(40).toStdString();
    const QString ping = pms.next(30000);
    ASSERT_EQ(ping.left(2).toStdString(), " 0") << ping.toStdString() << tail(40).toStdString();
    pms.send(QByteArray(" 0") + QByteArray(16, ' ') + VxaPmsPeer::Stx);
    for (const QString object : {QStringLiteral("PMS1"), QStringLiteral("QOR1")})
        ASSERT_TRUE(pms.waitFor(
            [&] {
                return !qor5.waitFor(QStringLiteral("[%1] MessLvl3 ChangeLinkState:Alive").arg(object), 0).isEmpty();
            },
            30000))
            << object.toStdString() << "\n"
            << tail(40).toStdString();

    // The device's posting reaches the PMS as its VXA record: workstation,
    // posting, item, payment method and the amount in its ten characters.
    device.send(QStringLiteral("PR|WS12|RN204|PG1|PM16|TA2550|"));
    const QString posting = pms.next(30000);
    ASSERT_TRUE(posting.startsWith(QStringLiteral("12Morvane"))) << posting.toStdString() << tail(40).toStdString();
    EXPECT_TRUE(posting.contains(QRegularExpression(QStringLiteral("^12Morvane *\\x02 2 {37}1 {27}16     25\\.50 "))))
        << posting.toStdString();

    // The PMS's answer reaches the device.
    pms.send(QByteArray("12PMS             ") + VxaPmsPeer::Stx + QByteArray(" 2Jon Doe      204"));
    const QString answer = device.take(QStringLiteral("PA|"), 30000);
    EXPECT_TRUE(answer.contains(QStringLiteral("|ASOK|"))) << answer.toStdString() << tail(40).toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("|RN204|"))) << answer.toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("|WS12|"))) << answer.toStdString();
    EXPECT_TRUE(qor5.lines().filter(QStringLiteral("-Code:")).isEmpty()) << tail(60).toStdString();

    qor5.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(30000)) {
        device.pump(10);
        pms.waitFor([] { return false; }, 10);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << tail(30).toStdString();
}

} // namespace
