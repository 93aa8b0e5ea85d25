// The program as the interface server on the embedded database, whose
// interface user has a password: a wrong PmsUserPwd keeps the database
// link down, is reported, names the DBS node for the editor (headless there
// is nobody to wait for) and is written back enciphered, never left in the
// clear; the corrected password logs the interface user in.
#include "program/ProgramTestKit.h"
#include "program/InterfaceServerConfig.h"
#include "support/TestPorts.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

class InterfaceUserPasswordTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        devicePort = ClaimPort();
        wsPort = ClaimPort();
        while (wsPort == devicePort)
            wsPort = ClaimPort();
        conf = dir.filePath(QStringLiteral("Qor5Config.Xml"));
    }

    void writeConfig(const QString &password)
    {
        QFile f(conf);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(KovaBesideInterfaceServer(QStringLiteral("Interface user"), QStringLiteral("QORIF"), devicePort, wsPort,
                                          password)
                    .toUtf8());
    }

    // One run of the program until the line comes (or the wait ends); the
    // program is stopped and its output kept.
    QString runUntil(const QString &line, int ms, QStringList &output)
    {
        Qor5Process qor5(EmbeddedDatabaseEnvironment(dir));
        if (!qor5.start({conf}))
            return QString();
        const QString found = qor5.waitFor(line, ms);
        qor5.signal(SIGTERM);
        EXPECT_EQ(qor5.finish(30000), 0);
        output = qor5.lines();
        return found;
    }

    // Gives every interface user of the program's database the password.
    void setUserPassword(const QString &password)
    {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("users"));
            db.setDatabaseName(dir.filePath(QStringLiteral("db/Y6.sqlite")));
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
            ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
            const QString salt = QStringLiteral("s7");
            const QString hash = QString::fromLatin1(
                QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256).toHex());
            QSqlQuery query(db);
            query.prepare(QStringLiteral("UPDATE XCED SET XCED_PWD_SALT = ?, XCED_PWD_HASH = ?"));
            query.addBindValue(salt);
            query.addBindValue(hash);
            EXPECT_TRUE(query.exec()) << query.lastError().text().toStdString();
            EXPECT_GT(query.numRowsAffected(), 0);
            db.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("users"));
    }

    QString storedPassword() const
    {
        const QString text = QString::fromUtf8(FileBytes(conf));
        const QRegularExpression rx(QStringLiteral("PmsUserPwd=\"([^\"]*)\""));
        return rx.match(text).captured(1);
    }

    QTemporaryDir dir;
    QString conf;
    quint16 devicePort = 0;
    quint16 wsPort = 0;
};

constexpr int kStartMs = 40000;

TEST_F(InterfaceUserPasswordTest, AWrongPasswordKeepsTheLinkDownNamesTheNodeAndIsStoredEnciphered)
{
    // The first run makes the database; its interface user needs no
    // password yet.
    writeConfig(QString());
    QStringList output;
    ASSERT_FALSE(runUntil(QStringLiteral("[PMS1] MessLvl3 ChangeCommState:Sync"), kStartMs, output).isEmpty())
        << output.join(u'\n').toStdString();
    setUserPassword(QStringLiteral("right"));

    writeConfig(QStringLiteral("wrong"));
    const QString node = QStringLiteral("Configuration node to check: ./QOR5/PMS1/COMM/DBS (0x80040051) "
                                        "Invalid \"PmsUserPwd\" value");
    ASSERT_FALSE(runUntil(node, kStartMs, output).isEmpty()) << output.join(u'\n').toStdString();
    const QString all = output.join(u'\n');
    EXPECT_TRUE(all.contains(
        QStringLiteral("Invalid \"PmsUserPwd\" value in: \"%1\" XmlPath:<./QOR5/PMS1/COMM/DBS>").arg(conf)))
        << all.toStdString();
    EXPECT_FALSE(all.contains(QStringLiteral("[PMS1] MessLvl3 ChangeCommState:Sync"))) << all.toStdString();
    // The clear text is gone from the file and from the output.
    EXPECT_TRUE(storedPassword().startsWith(QStringLiteral("MorCrypt"))) << storedPassword().toStdString();
    EXPECT_FALSE(QString::fromUtf8(FileBytes(conf)).contains(QStringLiteral("\"wrong\"")));
    EXPECT_FALSE(all.contains(QStringLiteral("wrong")));

    // The corrected password logs the interface user in.
    writeConfig(QStringLiteral("right"));
    EXPECT_FALSE(runUntil(QStringLiteral("[PMS1] MessLvl3 ChangeCommState:Sync"), kStartMs, output).isEmpty())
        << output.join(u'\n').toStdString();
    EXPECT_FALSE(output.join(u'\n').contains(QStringLiteral("Invalid \"PmsUserPwd\"")));
}

} // namespace
