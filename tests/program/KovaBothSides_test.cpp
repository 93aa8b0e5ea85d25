// The program between a Kova PMS and a Kova device, both over loopback TCP:
// the guest records of the PMS reach the device and the device's records
// reach the PMS with their fields, and links that fall in the middle of
// traffic come back again and again without harm to the program.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The record layouts the device declares: guest records, every action of
// the standard set that travels both ways without card data, postings and
// the data resynchronisation.
const QStringList kDeviceLayouts = {
    QStringLiteral("LR|RIGI|FLRNG#GNGLGV|"),   QStringLiteral("LR|RIGC|FLRNROG#GSGN|"),
    QStringLiteral("LR|RIGO|FLRNG#|"),         QStringLiteral("LR|RIWR|FLRNDATI|"),
    QStringLiteral("LR|RIWC|FLRNDATI|"),       QStringLiteral("LR|RIXL|FLRNG#MIMTDATI|"),
    QStringLiteral("LR|RIXD|FLRNG#MI|"),       QStringLiteral("LR|RIDX|FLRNCT|"),
    QStringLiteral("LR|RIPS|FLRNPTTAWSDATIP#|"), QStringLiteral("LR|RIPA|FLRNWSP#ASCTDATI|"),
    QStringLiteral("LR|RIDR|FLRNG#DATI|"),     QStringLiteral("LR|RIDS|FLDATI|"),
    QStringLiteral("LR|RIDE|FLDATI|"),
};

QString Config(quint16 pmsPort, quint16 devicePort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Kova both sides&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Kova device\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%2\" Param=\"\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" ObjCaption=\"Kova PMS\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%1\" Param=\"\"/><MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(pmsPort)
        .arg(devicePort);
}

class KovaBothSidesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        pmsPort = FreePort();
        devicePort = FreePort();
        while (devicePort == pmsPort)
            devicePort = FreePort();
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Config(pmsPort, devicePort).toUtf8());
        f.close();
        device.layouts = kDeviceLayouts;
        // The device asks for the PMS's time-outs (2, 128) and versions (16, 32).
        device.requestType = QStringLiteral("178");
        pms.pmsConf = QStringLiteral("A090;90|A28.6.0.0|A38.5.0.0|");
    }

    // A line of the program's output, the peers served meanwhile.
    QString waitLine(const QRegularExpression &rx, int ms)
    {
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString line = qor5.waitFor(rx, 20);
            if (!line.isEmpty())
                return line;
            pms.pump(0);
            device.pump(0);
        }
        return QString();
    }
    QString waitLine(const QString &text, int ms)
    {
        return waitLine(QRegularExpression(QRegularExpression::escape(text)), ms);
    }

    // Both links from their start to alive.
    bool bringUp()
    {
        // A rebuilt object whose listener cannot bind yet (the old one not
        // gone) is built again by the state timer a minute later: the peers
        // wait that long.
        if (!pms.connectTo(pmsPort, 90000))
            return failed("the PMS cannot connect");
        pms.beginLink();
        if (!device.connectTo(devicePort, 90000, {&pms}))
            return failed("the device cannot connect");
        if (!pms.completeLink({&device}))
            return failed("the PMS link did not start");
        if (waitLine(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), 20000).isEmpty())
            return failed("the device link did not become alive");
        return true;
    }

    bool failed(const char *why)
    {
        ADD_FAILURE() << why;
        return false;
    }

    // A record of one peer that must reach the other as it is expected.
    void expectPassed(KovaLink &from, const QString &record, KovaLink &to, const QString &expected)
    {
        from.send(record);
        const QString got = to.take(expected.left(3), 5000, {&from});
        EXPECT_EQ(got.toStdString(), expected.toStdString()) << "sent " << record.toStdString();
    }

    QString tail(int n) const { return qor5.lines().mid(qMax(0, int(qor5.lines().size()) - n)).join(u'\n'); }

    QTemporaryDir dir;
    QString conf;
    quint16 pmsPort = 0;
    quint16 devicePort = 0;
    Qor5Process qor5;
    KovaPmsPeer pms;
    KovaDevicePeer device;
};

TEST_F(KovaBothSidesTest, GuestRecordsPostingsAndResyncPassBothWays)
{
    ASSERT_TRUE(qor5.start({conf}));
    ASSERT_TRUE(bringUp()) << tail(40).toStdString();

    // The PMS's configuration reaches the device with what the device asked
    // for: the time-outs as the device's own share of the PMS's (80 % unless
    // configured) and the PMS's versions as sent.
    const QString conf = device.take(QStringLiteral("LC|"), 5000, {&pms});
    ASSERT_FALSE(conf.isEmpty());
    const QString pmsConf = device.received.filter(QStringLiteral("A28.6.0.0")).value(0);
    EXPECT_TRUE(pmsConf.contains(QStringLiteral("|A072;72|"))) << device.received.join(u' ').toStdString();
    EXPECT_TRUE(pmsConf.contains(QStringLiteral("|A38.5.0.0|"))) << pmsConf.toStdString();
    EXPECT_EQ(
        qor5.lines().filter(QStringLiteral("[QOR1] MessLvl2 Calculate EftReqTimeOut: 90sec. * 80% = 72sec.")).size(), 1)
        << tail(80).toStdString();

    // From the PMS to the device.
    expectPassed(pms, QStringLiteral("GI|RN101|G#4711|GNSmith|GLEA|"), device,
                 QStringLiteral("GI|RN101|G#4711|GNSmith|GLEA|"));
    // A room change comes in the order the room fields are declared in; an
    // empty share flag is no value and is not sent on.
    expectPassed(pms, QStringLiteral("GC|RN102|RO101|G#4711|GS|GNSmith|"), device,
                 QStringLiteral("GC|G#4711|GNSmith|RN102|RO101|"));
    expectPassed(pms, QStringLiteral("GC|RN103|RO102|G#4711|GSY|GNSmith|"), device,
                 QStringLiteral("GC|G#4711|GNSmith|RN103|GSY|RO102|"));
    expectPassed(pms, QStringLiteral("WR|RN103|DA261220|TI0700|"), device, QStringLiteral("WR|RN103|DA261220|TI0700|"));
    expectPassed(pms, QStringLiteral("WC|RN103|DA261220|TI0700|"), device, QStringLiteral("WC|RN103|DA261220|TI0700|"));
    expectPassed(pms, QStringLiteral("XL|RN103|G#4711|MI12|MTHello|"), device,
                 QStringLiteral("XL|RN103|G#4711|MI12|MTHello|"));
    expectPassed(pms, QStringLiteral("XD|RN103|G#4711|MI12|"), device, QStringLiteral("XD|RN103|G#4711|MI12|"));
    expectPassed(pms, QStringLiteral("DX|RN103|CTabc|"), device, QStringLiteral("DX|RN103|CTabc|"));

    // From the device to the PMS: a posting and its answer, the two-way
    // actions the other way round.
    expectPassed(device, QStringLiteral("PS|RN103|PT1|TA1250|WS1|DA261219|TI101500|P#77|"), pms,
                 QStringLiteral("PS|RN103|PT1|TA1250|WS1|DA261219|TI101500|P#77|"));
    expectPassed(pms, QStringLiteral("PA|RN103|WS1|P#77|ASOK|CTBooked|DA261219|TI101501|"), device,
                 QStringLiteral("PA|RN103|WS1|P#77|ASOK|CTBooked|DA261219|TI101501|"));
    expectPassed(device, QStringLiteral("WR|RN103|DA261221|TI0630|"), pms, QStringLiteral("WR|RN103|DA261221|TI0630|"));
    expectPassed(device, QStringLiteral("WC|RN103|DA261221|TI0630|"), pms, QStringLiteral("WC|RN103|DA261221|TI0630|"));
    expectPassed(device, QStringLiteral("XD|RN103|G#4711|MI12|"), pms, QStringLiteral("XD|RN103|G#4711|MI12|"));

    // A full data resynchronisation right after the link came up is one the
    // device's link asks for at every start: the program answers it itself
    // with a start and an end, and the PMS is not troubled.
    device.send(QStringLiteral("DR|DA261219|TI101502|"));
    EXPECT_FALSE(device.take(QStringLiteral("DS|"), 5000, {&pms}).isEmpty());
    EXPECT_FALSE(device.take(QStringLiteral("DE|"), 5000, {&pms}).isEmpty());
    EXPECT_EQ(pms.received.filter(QRegularExpression(QStringLiteral("^DR\\|"))).size(), 0);
    // One of a room goes to the PMS, which answers with the start, the
    // guests and the end.
    expectPassed(device, QStringLiteral("DR|RN104|DA261219|TI101502|"), pms,
                 QStringLiteral("DR|RN104|DA261219|TI101502|"));
    expectPassed(pms, QStringLiteral("DS|DA261219|TI101503|"), device, QStringLiteral("DS|DA261219|TI101503|"));
    expectPassed(pms, QStringLiteral("GI|RN104|G#4712|GNJones|GLEA|"), device,
                 QStringLiteral("GI|RN104|G#4712|GNJones|GLEA|"));
    expectPassed(pms, QStringLiteral("DE|DA261219|TI101504|"), device, QStringLiteral("DE|DA261219|TI101504|"));

    expectPassed(pms, QStringLiteral("GO|RN103|G#4711|"), device, QStringLiteral("GO|RN103|G#4711|"));
    EXPECT_TRUE(qor5.lines().filter(QStringLiteral("-Code:")).isEmpty()) << tail(60).toStdString();

    qor5.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(30000)) {
        pms.pump(20);
        device.pump(0);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << tail(30).toStdString();
}

// Each round one peer goes away while both send; the program ends and
// rebuilds its links, and both peers come back.
TEST_F(KovaBothSidesTest, LinksDroppedInTheMiddleOfTrafficComeBackTwentyTimes)
{
    ASSERT_TRUE(qor5.start({conf}));
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(bringUp()) << tail(60).toStdString();
        const QString room = QString::number(200 + round);
        expectPassed(pms, QStringLiteral("GI|RN%1|G#%2|GNGuest|GLEA|").arg(room).arg(round), device,
                     QStringLiteral("GI|RN%1|G#%2|GNGuest|GLEA|").arg(room).arg(round));

        // Traffic both ways, and one side falls in the middle of it.
        KovaLink &falls = round % 2 == 0 ? static_cast<KovaLink &>(device) : static_cast<KovaLink &>(pms);
        KovaLink &stays = round % 2 == 0 ? static_cast<KovaLink &>(pms) : static_cast<KovaLink &>(device);
        for (int i = 0; i < 10; ++i) {
            pms.send(QStringLiteral("WR|RN%1|DA261220|TI07%2|").arg(room).arg(i, 2, 10, QLatin1Char('0')));
            device.send(QStringLiteral("PS|RN%1|PT1|TA%2|WS1|DA261219|TI1015%3|P#%2|")
                            .arg(room)
                            .arg(100 + i)
                            .arg(i, 2, 10, QLatin1Char('0')));
            if (i == 5)
                falls.kill();
        }
        // The side that stays goes on sending while the links are ended.
        QElapsedTimer t;
        t.start();
        for (int i = 0; stays.connected() && t.elapsed() < WaitBound(15000); ++i) {
            if (&stays == &pms)
                pms.send(QStringLiteral("GO|RN%1|G#%2|").arg(room).arg(i));
            else
                device.send(QStringLiteral("WC|RN%1|DA261220|TI07%2|").arg(room).arg(i % 60, 2, 10, QLatin1Char('0')));
            stays.pump(20);
        }
        EXPECT_FALSE(stays.connected()) << "the program ended the other link too";
        stays.kill();
        // The peers come back once the program has built its objects again.
        ASSERT_FALSE(
            waitLine(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] MessLvl3 Init CommTcpServClass")), 30000)
                .isEmpty())
            << tail(40).toStdString();
        ASSERT_EQ(qor5.process().state(), QProcess::Running) << tail(40).toStdString();
        pms.skipReceived();
        device.skipReceived();
    }
    ASSERT_TRUE(bringUp()) << tail(60).toStdString();
    expectPassed(pms, QStringLiteral("GO|RN219|G#19|"), device, QStringLiteral("GO|RN219|G#19|"));

    qor5.signal(SIGTERM);
    QElapsedTimer ending;
    ending.start();
    while (qor5.process().state() != QProcess::NotRunning && ending.elapsed() < WaitBound(30000)) {
        pms.pump(20);
        device.pump(0);
        qor5.process().waitForFinished(10);
    }
    EXPECT_EQ(qor5.finish(1000), 0) << tail(30).toStdString() << qor5.errorText().toStdString();
}

} // namespace
