// The program as the interface server of a PMS on the embedded SQLite
// database beside a Kova device over loopback TCP: the device's charge to
// an occupied room's extension is booked in the PMS ledger and written to
// the call history, the device gets its answer, and the same charge sent
// again after a lost answer is answered alike but booked only once. A call
// reported by meter pulses is priced with the interface's tariff, and one
// inside a discount window of the tariff is booked with its discount, one
// outside it in full. The calls' dates are chosen by month and day only:
// the windows are read in the database's current year, so the test holds
// on any day it runs.
#include "program/KovaPeers.h"
#include "program/InterfaceServerConfig.h"
#include "program/ProgramTestKit.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSet>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

class InterfaceServerPostingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        devicePort = FreePort();
        wsPort = FreePort();
        while (wsPort == devicePort)
            wsPort = FreePort();
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(KovaBesideInterfaceServer(QStringLiteral("Interface server postings"), QStringLiteral("QORIF"),
                                          devicePort, wsPort)
                    .toUtf8());
        f.close();
    }

    QProcessEnvironment environment() const { return EmbeddedDatabaseEnvironment(dir); }

    QString tail(int n) const
    {
        return qor5 ? qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n') : QString();
    }

    // A count read from the program's database file beside the running
    // program.
    qint64 count(const QString &sql) { return run({sql}); }

    // Statements run on the program's database file beside the running
    // program; the first value of the last one, or -1.
    qint64 run(const QStringList &statements, bool write = false)
    {
        qint64 n = -1;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
            db.setDatabaseName(dir.filePath(QStringLiteral("db/Y6.sqlite")));
            db.setConnectOptions(write ? QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000")
                                       : QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=10000"));
            if (db.open()) {
                QSqlQuery query(db);
                for (const QString &sql : statements) {
                    if (!query.exec(sql)) {
                        ADD_FAILURE() << sql.toStdString() << ": " << query.lastError().text().toStdString();
                        break;
                    }
                    if (query.next())
                        n = query.value(0).toLongLong();
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("check"));
        return n;
    }

    QTemporaryDir dir;
    QString conf;
    quint16 devicePort = 0;
    quint16 wsPort = 0;
    std::unique_ptr<Qor5Process> qor5;
};

TEST_F(InterfaceServerPostingsTest, ADevicesChargeIsBookedOnceAndAnswered)
{
    qor5 = std::make_unique<Qor5Process>(environment());
    ASSERT_TRUE(qor5->start({conf}));
    KovaDevicePeer device;
    device.layouts = {QStringLiteral("LR|RIPS|FLRNPTTAWSDATIP#|"), QStringLiteral("LR|RIPA|FLRNWSP#ASCTDATI|")};
    ASSERT_TRUE(device.connectTo(devicePort, 30000)) << tail(40).toStdString();
    // Both links come alive, the device's while it is served.
    QElapsedTimer t;
    t.start();
    const QRegularExpression aliveLine(QStringLiteral("^\\S+ \\S+ \\[(QOR1|PMS1)\\] MessLvl3 ChangeLinkState:Alive"));
    QSet<QString> up;
    bool alive = false;
    while (!alive && t.elapsed() < WaitBound(40000)) {
        device.pump(50);
        for (QString line = qor5->waitFor(aliveLine, 0); !line.isEmpty(); line = qor5->waitFor(aliveLine, 0))
            up.insert(aliveLine.match(line).captured(1));
        alive = up.size() == 2;
    }
    ASSERT_TRUE(alive) << tail(60).toStdString();

    // Extension 101 rings room 101, where the demo hotel's guest is in house.
    const QString charge = QStringLiteral("PS|RN101|PTC|TA1250|WS1|DA261219|TI101500|P#77|");
    device.send(charge);
    const QString answer = device.take(QStringLiteral("PA|"), 30000);
    ASSERT_FALSE(answer.isEmpty()) << tail(60).toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("|ASOK|"))) << answer.toStdString() << tail(40).toStdString();
    EXPECT_TRUE(answer.contains(QStringLiteral("|RN101|"))) << answer.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM YPST WHERE YPST_DEST_ID = '101' AND YPST_AMOUNT = 1250")), 1)
        << tail(60).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM IHST WHERE IHST_EXT_NUM = '101' AND IHST_CHARGE = 1250")), 1);

    // The device did not get its answer and sends the charge again.
    device.send(charge);
    const QString again = device.take(QStringLiteral("PA|"), 30000);
    ASSERT_FALSE(again.isEmpty()) << tail(60).toStdString();
    EXPECT_EQ(again.toStdString(), answer.toStdString());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM YPST")), 1);

    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

TEST_F(InterfaceServerPostingsTest, ACallInsideADiscountWindowIsChargedWithItsDiscount)
{
    qor5 = std::make_unique<Qor5Process>(environment());
    ASSERT_TRUE(qor5->start({conf}));
    KovaDevicePeer sw;
    sw.layouts = {QStringLiteral("LR|RIPS|FLRNPTMPWSDATIP#|"), QStringLiteral("LR|RIPA|FLRNWSP#ASCTDATI|")};
    ASSERT_TRUE(sw.connectTo(devicePort, 30000)) << tail(40).toStdString();
    QElapsedTimer t;
    t.start();
    const QRegularExpression aliveLine(QStringLiteral("^\\S+ \\S+ \\[(QOR1|PMS1)\\] MessLvl3 ChangeLinkState:Alive"));
    QSet<QString> up;
    while (up.size() < 2 && t.elapsed() < WaitBound(40000)) {
        sw.pump(50);
        for (QString line = qor5->waitFor(aliveLine, 0); !line.isEmpty(); line = qor5->waitFor(aliveLine, 0))
            up.insert(aliveLine.match(line).captured(1));
    }
    ASSERT_EQ(up.size(), 2) << tail(60).toStdString();

    // The interface takes charges by units first; its demo tariff at 1.00 a
    // unit, and half price in May.
    run({QStringLiteral("UPDATE IDRV SET IDRV_POST_TYPE = 'TC' WHERE IDRV_ICFG_ID = 1"),
         QStringLiteral("UPDATE ICTT SET ICTT_UNIT_0 = -1, ICTT_PRICE_0 = 100 WHERE ICTT_ID = 1"),
         QStringLiteral("INSERT INTO ICTD (ICTD_ID, ICTD_ICFG_ID, ICTD_ICTT_ID, ICTD_DISC, ICTD_DATE) VALUES "
                        "(1, 1, 1, 50, '0501-/0531')")},
        true);

    // Extension 101 rings room 101, where the demo hotel's guest is in house;
    // each call is 10 units. The year of a call plays no part.
    const struct
    {
        const char *date;
        const char *check;
        qint64 charged;
    } calls[] = {{"290506", "71", 500}, {"290606", "72", 1000}};
    for (const auto &c : calls) {
        SCOPED_TRACE(c.date);
        sw.send(QStringLiteral("PS|RN101|PTT|MP10|WS1|DA%1|TI101500|P#%2|")
                    .arg(QLatin1String(c.date), QLatin1String(c.check)));
        const QString answer = sw.take(QStringLiteral("PA|"), 30000);
        ASSERT_FALSE(answer.isEmpty()) << tail(60).toStdString();
        EXPECT_TRUE(answer.contains(QStringLiteral("|ASOK|"))) << answer.toStdString() << tail(40).toStdString();
        EXPECT_EQ(run({QStringLiteral("SELECT COUNT(*) FROM YPST WHERE YPST_DEST_ID = '101' AND YPST_AMOUNT = %1")
                           .arg(c.charged)}),
                  1)
            << tail(60).toStdString();
    }
    EXPECT_EQ(run({QStringLiteral("SELECT COUNT(*) FROM YPST")}), 2);
    EXPECT_FALSE(qor5->waitFor(QStringLiteral("Discount found in ICTD: DATE=\"0501-/0531\""), 10000).isEmpty())
        << tail(60).toStdString();

    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

} // namespace
