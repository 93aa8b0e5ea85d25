// The program and a Kova device that share an authentication key, over
// loopback TCP, on a link without card data: the program starts the link,
// and the device proves the key with the stamp of that LinkStart in the
// LinkDescription it sends two seconds later by its own clock. The key is
// accepted; a proof of another stamp is refused and no LinkPmsConf goes out.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"

#include "core/CryptMethods.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

const QString SiteKey = QStringLiteral("site-link-key");

// The program opens its device links once its PMS link starts.
QString Config(quint16 devicePort, quint16 pmsPort)
{
    return QStringLiteral(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<QOR5>\n"
               "  <GENERAL PrgCaption=\"&quot;Qor5&quot;|&quot;Kova key&quot;\" LinkAlive_TimeOutErr=\"0\"/>\n"
               "  <QOR1 Required=\"Y\" ObjCaption=\"Kova device\">\n"
               "    <PARSE FktLogo=\"KOVA\"><KOVA QorAuthKey=\"%2\"/></PARSE><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%1\" Param=\"\"/><MON/>\n"
               "  </QOR1>\n"
               "  <PMS1 Required=\"Y\" ObjCaption=\"Kova PMS\">\n"
               "    <PARSE FktLogo=\"KOVA\"/><PROT Layer2=\"N\"/>\n"
               "    <COMM Layer1=\"TCP/S\" Port=\"%3\" Param=\"\"/><MON/>\n"
               "  </PMS1>\n"
               "</QOR5>\n")
        .arg(devicePort)
        .arg(SiteKey)
        .arg(pmsPort);
}

// A field of a Kova record.
QString Field(const QString &record, const QString &id)
{
    const qsizetype at = record.indexOf(QLatin1Char('|') + id);
    if (at < 0)
        return QString();
    const qsizetype start = at + 1 + id.size();
    return record.mid(start, record.indexOf(QLatin1Char('|'), start) - start);
}

// A device with the site's key. It answers the program's LinkStart with
// its description two seconds after the LinkStart's stamp, proving the key
// with the stamp it is set to prove, then its record layouts and LinkAlive.
class KeyedDevicePeer : public KovaLink
{
public:
    enum class Proof { LinkStartStamp, OwnStamp };
    Proof proof = Proof::LinkStartStamp;
    QString linkStartStamp;
    QString descriptionStamp;

protected:
    void answer(const QString &record) override
    {
        if (record.startsWith(QLatin1String("LS|"))) {
            linkStartStamp = Field(record, QStringLiteral("DA")) + Field(record, QStringLiteral("TI"));
            const QDateTime later =
                QDateTime::fromString(linkStartStamp, QStringLiteral("yyMMddHHmmss")).addYears(100).addSecs(2);
            const QString date = later.toString(QStringLiteral("yyMMdd"));
            const QString time = later.toString(QStringLiteral("HHmmss"));
            descriptionStamp = date + time;
            qor::CryptParamRec key;
            key.KeyText = SiteKey;
            key.CryptKind = qor::CryptKind_Aes;
            const QString proven = proof == Proof::LinkStartStamp ? linkStartStamp : descriptionStamp;
            // A "|" of a link record's value travels as ";".
            const QString cryptogram = qor::EncryptText(proven, key, 2).replace(QLatin1Char('|'), QLatin1Char(';'));
            send(QStringLiteral("LD|DA%1|TI%2|IFPB|V#KOVA:1.0|RT130|CG%3|").arg(date, time, cryptogram));
            // Guest records only: no card data on this link.
            send(QStringLiteral("LR|RIGI|FLRNG#GNGLGV|"));
            send(QStringLiteral("LR|RIGO|FLRNG#|"));
            send(QStringLiteral("LA|"));
        } else if (record.startsWith(QLatin1String("LA|"))) {
            send(QStringLiteral("LA|"));
        } else if (record.startsWith(QLatin1String("LE|"))) {
            send(QStringLiteral("LE|") + KovaStamp());
        }
    }
};

class KovaAuthKeyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        port = FreePort();
        pmsPort = FreePort();
        while (pmsPort == port)
            pmsPort = FreePort();
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Config(port, pmsPort).toUtf8());
        f.close();
        ASSERT_TRUE(qor5.start({conf}));
    }
    void TearDown() override
    {
        qor5.signal(SIGTERM);
        qor5.finish(30000);
    }
    // A line of the program's output, the device served meanwhile.
    QString waitLine(const QString &text, int ms)
    {
        const QRegularExpression rx(QRegularExpression::escape(text));
        ms = WaitBound(ms);
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            const QString line = qor5.waitFor(rx, 20);
            if (!line.isEmpty())
                return line;
            device.pump(0);
            pms.pump(0);
        }
        return QString();
    }
    QString output() const { return qor5.lines().join(u'\n'); }
    // The PMS link begun, the device connected and described, the PMS link
    // completed: the program answers the device's description with the
    // PMS's configuration.
    bool startLinks()
    {
        if (!pms.connectTo(pmsPort, 90000))
            return false;
        pms.beginLink();
        return device.connectTo(port, 90000, {&pms}) && pms.completeLink({&device});
    }

    QTemporaryDir dir;
    QString conf;
    quint16 port = 0;
    quint16 pmsPort = 0;
    Qor5Process qor5;
    KovaPmsPeer pms;
    KeyedDevicePeer device;
};

TEST_F(KovaAuthKeyTest, TheKeyIsAcceptedWhenTheDescriptionComesTwoSecondsLater)
{
    ASSERT_TRUE(startLinks()) << output().toStdString();
    const QString answer = device.take(QStringLiteral("LC|"), 30000, {&pms});
    ASSERT_FALSE(answer.isEmpty()) << output().toStdString();
    EXPECT_NE(device.descriptionStamp, device.linkStartStamp);
    EXPECT_FALSE(waitLine(QStringLiteral("[QOR1] MessLvl3 ChangeLinkState:Alive"), 20000).isEmpty())
        << output().toStdString();
    EXPECT_FALSE(output().contains(QStringLiteral("Not authentic Cryptogram"))) << output().toStdString();
    EXPECT_FALSE(output().contains(QStringLiteral("Incoming Cryptogram invalid"))) << output().toStdString();
}

TEST_F(KovaAuthKeyTest, AProofOfAnotherStampIsRefused)
{
    device.proof = KeyedDevicePeer::Proof::OwnStamp;
    ASSERT_TRUE(startLinks()) << output().toStdString();
    EXPECT_FALSE(waitLine(QStringLiteral("[QOR1] MessLvl3 Not authentic Cryptogram received from the peer of QOR1"),
                          30000)
                     .isEmpty())
        << output().toStdString();
    device.pump(200);
    EXPECT_TRUE(device.received.filter(QRegularExpression(QStringLiteral("^LC\\|"))).isEmpty())
        << device.received.join(u'\n').toStdString();
    EXPECT_TRUE(output().contains(QStringLiteral("[QOR1] Link: CommOff (-8)"))) << "the link is held down";
}

} // namespace
