// What a workstation reads of its interface: the channel its IMSQ row
// names, and the authorisation of that channel for interfaces with the
// card flag, keyed by a site key that only a protected workstation setting
// holds.
#include "BusiTestDatabase.h"
#include "support/Printers.h"

#include "core/CryptMethods.h"
#include "core/QorErrorModule.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiInterfaceConfig.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/SqlDbsServer.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

#include <map>

using namespace qor;
using namespace qor::busi;

namespace {

// One table row: mqName, port and forced go into ChooseChannel, while kind, out and in are what
// must come back. In these cases kind 0 is a pair of private queue paths, 1 an address with a
// port, and 2 the fixed pair IACT and IACR.
struct ChannelCase
{
    const char *mqName;
    qint32 port;
    bool forced;
    qint32 kind;
    const char *out;
    const char *in;
};

TEST(BusiInterfaceConfig, TheRowChoosesTheChannel)
{
    // The first three rows have the same port but end differently: the name IACT gives kind 2, a
    // plain address gives kind 1, and the forced flag turns that same address into kind 2. With
    // port 0 or -1 the name becomes a queue path: SERV1 is sent to on SRV with the prefix QOR_ and
    // received from on WS1 with the prefix PMS_.
    const ChannelCase cases[] = {
        {"IACT", 5020, false, 2, "IACT", "IACR"}, // the table even with a port
        {"10.0.0.5", 5020, false, 1, "10.0.0.5", "5020"},
        {"10.0.0.5", 5020, true, 2, "IACT", "IACR"},
        {"SERV1", 0, false, 0, "SRV\\private$\\QOR_SERV1", "WS1\\private$\\PMS_SERV1"},
        {"SERV1", -1, false, 0, "SRV\\private$\\QOR_SERV1", "WS1\\private$\\PMS_SERV1"},
    };
    for (const ChannelCase &c : cases) {
        const BusiInterfaceConfig::Channel ch = BusiInterfaceConfig::ChooseChannel(
            QString::fromLatin1(c.mqName), c.port, QStringLiteral("SRV"), QStringLiteral("WS1"), c.forced);
        EXPECT_EQ(ch.kind, c.kind) << c.mqName << " " << c.port;
        EXPECT_EQ(ch.outName, QString::fromLatin1(c.out));
        EXPECT_EQ(ch.inName, QString::fromLatin1(c.in));
    }
}

TEST(BusiInterfaceConfig, TheLibraryItemAndItsWordsAreFoundByTheirBeginning)
{
    // Items are separated by a bar and the words inside an item by an underscore. The wanted item
    // stands between two others, so neither the first nor the last entry may simply be taken.
    const QString features = QStringLiteral("Other_X|Busi_Mess2_LogOn_TCP/5/10/2|Busi_Later");
    EXPECT_EQ(BusiInterfaceConfig::BusiFeatureOf(features, QString()), QStringLiteral("Busi_Mess2_LogOn_TCP/5/10/2"));
    // The search text is a beginning, but the whole word comes back: TCP/ yields TCP/5/10/2 with
    // its parameters, and Log yields LogOn. An empty search text yields the whole item, and a word
    // or item that is absent yields an empty string.
    EXPECT_EQ(BusiInterfaceConfig::BusiFeatureOf(features, QStringLiteral("TCP/")), QStringLiteral("TCP/5/10/2"));
    EXPECT_EQ(BusiInterfaceConfig::BusiFeatureOf(features, QStringLiteral("Log")), QStringLiteral("LogOn"));
    EXPECT_TRUE(BusiInterfaceConfig::BusiFeatureOf(features, QStringLiteral("EvtOff")).isEmpty());
    EXPECT_TRUE(BusiInterfaceConfig::BusiFeatureOf(QStringLiteral("Other_X"), QString()).isEmpty());
}

TEST(BusiInterfaceConfig, TheDigestDependsOnTheSiteKey)
{
    // The signed text is port, queue name and database id joined by bars. The fixture's row and
    // its id DB1 give this same text, so the later tests can compute the digest they expect.
    const QString text = QStringLiteral("5020|10.0.0.5|DB1");
    EXPECT_EQ(BusiInterfaceConfig::AuthDigest(text, "k1"), BusiInterfaceConfig::AuthDigest(text, "k1"));
    EXPECT_NE(BusiInterfaceConfig::AuthDigest(text, "k1"), BusiInterfaceConfig::AuthDigest(text, "k2"));
    EXPECT_NE(BusiInterfaceConfig::AuthDigest(text, "k1"), BusiInterfaceConfig::LegacyAuthDigest(text));
    EXPECT_NE(BusiInterfaceConfig::AuthDigest(text, "k1"),
              BusiInterfaceConfig::AuthDigest(QStringLiteral("5021|10.0.0.5|DB1"), "k1"));
}

// Runs the configuration against a real SQLite database, with the host's callbacks answered from
// the members below. GoogleTest builds a new fixture for each test, so settings, prompts and
// answers start from their defaults again.
class ImsqTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // database.
        ASSERT_TRUE(database && database->ok());
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                            "ICFG_STATUS INTEGER, ICFG_CMD_CC INTEGER, ICFG_CMD_CHK INTEGER)"));
        exec(QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))"));
        // Interface 3 starts with status 0 and the card flag ICFG_CMD_CC at 1. Authorisation is
        // therefore on by default, and a test that doesn't want it has to set the flag to 0.
        exec(QStringLiteral("INSERT INTO ICFG VALUES (3, 'Payment', 0, 1, 0)"));
        // The server works on the same named connection as exec and column, so both sides see the
        // same tables.
        server = std::make_unique<SqlDbsServer>(database->connectionName());
        dbs.Init(server.get(), &error);
        host.userRight = [this](const QString &right) {
            rightsAsked << right;
            return entitled;
        };
        host.setting = [this](const QString &name) {
            // Uses find and not the index operator, so asking for an unknown setting gives an
            // empty string without adding an entry to the map.
            const auto it = settings.find(name);
            return it == settings.end() ? QString() : it->second;
        };
        host.prompt = [this](const QString &text, bool question, bool) {
            prompts << text;
            // A notice, where question is false, gives false whatever answerOk says. Both kinds
            // are recorded in prompts, so the tests can count them together.
            return question && answerOk;
        };
        config.setHost(host);
        config.setQorNum(3);
        config.setDbid(QStringLiteral("DB1"));
    }

    void exec(const QString &statement)
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        // The assertion ends this helper but not its caller: after a failed statement the test is
        // marked as failed and still runs on.
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString() << q.lastError().text().toStdString();
    }

    void imsqTable(bool withSha)
    {
        // The placeholder supplies either the IMSQ_AUTH_SHA column with its commas or a single
        // comma, so one statement creates both the new and the old form of the table.
        exec(QStringLiteral("CREATE TABLE IMSQ (IMSQ_ID INTEGER PRIMARY KEY, IMSQ_ICFG_ID INTEGER, "
                            "IMSQ_MQ_NAME VARCHAR(80), IMSQ_PC_QOR VARCHAR(80), IMSQ_PORT INTEGER%1 IMSQ_AUTH "
                            "VARCHAR(400))")
                 .arg(withSha ? QStringLiteral(", IMSQ_AUTH_SHA VARCHAR(200),") : QStringLiteral(",")));
        // Naming the columns lets the insert fit both table forms and leaves the authorisation
        // columns NULL, so the row starts out unauthorised.
        exec(QStringLiteral("INSERT INTO IMSQ (IMSQ_ID, IMSQ_ICFG_ID, IMSQ_MQ_NAME, IMSQ_PC_QOR, IMSQ_PORT) VALUES "
                            "(9, 3, '10.0.0.5', 'SRV', 5020)"));
    }

    QString column(const QString &name)
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        q.exec(QStringLiteral("SELECT %1 FROM IMSQ WHERE IMSQ_ID = 9").arg(name));
        return q.next() ? q.value(0).toString() : QStringLiteral("<none>");
    }

    void protectSiteKey(const QString &key)
    {
        // Stores the key encrypted, as the configuration demands; the same key in plain text is
        // refused as not protected.
        settings[BusiInterfaceConfig::SiteKeySetting] = EncryptText(key, GetDefCryptParam(), 2);
    }

    bool getImsq()
    {
        // Reads the interface's row first, so that a flag the test has just changed by SQL counts
        // for the channel that follows.
        config.Read();
        return config.GetImsq(channel, false);
    }

    // Members are destroyed in reverse order, so the database outlives the server on its
    // connection, and the server outlives dbs, which was given a raw pointer to it.
    std::unique_ptr<qorbusitest::TestDatabase> database;
    std::unique_ptr<SqlDbsServer> server;
    BusiErrorClass error;
    CommWsDbsClass dbs;
    BusiInterfaceConfig config{dbs, error};
    BusiInterfaceConfig::Host host;
    std::map<QString, QString> settings;
    QStringList prompts;
    QStringList rightsAsked;
    bool entitled = true;
    bool answerOk = true;
    BusiInterfaceConfig::Channel channel;
};

TEST_F(ImsqTest, WithoutTheCardFlagTheChannelOpensWithoutAQuestion)
{
    // No site key is set here, so success also shows that the key isn't needed while the card flag
    // is off.
    imsqTable(true);
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 0"));
    ASSERT_TRUE(getImsq());
    EXPECT_EQ(channel.kind, 1);
    EXPECT_EQ(channel.outName, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(channel.inName, QStringLiteral("5020"));
    EXPECT_TRUE(prompts.isEmpty());
    EXPECT_TRUE(rightsAsked.isEmpty());
}

TEST_F(ImsqTest, AnEntitledUserAuthorisesOnceUnderTheSiteKey)
{
    imsqTable(true);
    protectSiteKey(QStringLiteral("site-secret"));
    ASSERT_TRUE(getImsq()) << error.Description().toStdString();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("Qor5_Port: \t\"5020\"")));
    EXPECT_EQ(rightsAsked, QStringList{QStringLiteral("Configuration>Cashiering")});
    // The digest written after the yes is keyed with the plain text of the site key, not with the
    // encrypted form held in the setting.
    EXPECT_EQ(column(QStringLiteral("IMSQ_AUTH_SHA")),
              BusiInterfaceConfig::AuthDigest(QStringLiteral("5020|10.0.0.5|DB1"), "site-secret"));
    // The next connection asks nothing.
    prompts.clear();
    ASSERT_TRUE(getImsq());
    EXPECT_TRUE(prompts.isEmpty());
    // A changed port asks again.
    exec(QStringLiteral("UPDATE IMSQ SET IMSQ_PORT = 5021"));
    // The stored digest was made for port 5020, so 5021 no longer matches it and the question
    // returns, this time answered with no.
    answerOk = false;
    EXPECT_FALSE(getImsq());
    EXPECT_EQ(error.Number(), qint32(Parse_QorAuthKey));
    EXPECT_EQ(prompts.size(), 2); // the question, then that it is deactivated
}

TEST_F(ImsqTest, ADigestWrittenWithoutTheSiteKeyDoesNotMatch)
{
    imsqTable(true);
    protectSiteKey(QStringLiteral("site-secret"));
    // Whoever can write the table can compute an unkeyed digest.
    exec(QStringLiteral("UPDATE IMSQ SET IMSQ_AUTH_SHA = '%1'")
             .arg(BusiInterfaceConfig::LegacyAuthDigest(QStringLiteral("5020|10.0.0.5|DB1"))));
    // Without the right the user can't authorise the row anew, so the refusal shows that the
    // unkeyed digest in the column was not accepted.
    entitled = false;
    EXPECT_FALSE(getImsq());
    EXPECT_EQ(error.Number(), qint32(Parse_QorAuthKey));
}

TEST_F(ImsqTest, TheSiteKeyMustBeAProtectedSetting)
{
    imsqTable(true);
    EXPECT_FALSE(getImsq());
    EXPECT_TRUE(error.Description().contains(QStringLiteral("is missing")));
    // The key is present now but in plain text, which gives a different error from a missing one.
    // Neither case reaches the user with a prompt.
    settings[BusiInterfaceConfig::SiteKeySetting] = QStringLiteral("site-secret");
    EXPECT_FALSE(getImsq());
    EXPECT_TRUE(error.Description().contains(QStringLiteral("is not protected")));
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ImsqTest, WithoutTheHostsRightsAnswerNobodyIsEntitled)
{
    imsqTable(true);
    protectSiteKey(QStringLiteral("site-secret"));
    host.userRight = nullptr;
    config.setHost(host);
    EXPECT_FALSE(getImsq());
    EXPECT_EQ(error.Number(), qint32(Parse_QorAuthKey));
    EXPECT_EQ(error.Description(), QStringLiteral("GetImsq failed: This Qor_Server connection is not authorized"));
    // The user is told, not asked.
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("Your user rights are not sufficient")));
    // An empty string means the row is there and its digest is still NULL: a refusal writes
    // nothing.
    EXPECT_EQ(column(QStringLiteral("IMSQ_AUTH_SHA")), QString());
}

TEST_F(ImsqTest, TheOldTableFormIsReadOnlyWhereItIsConfigured)
{
    imsqTable(false);
    EXPECT_FALSE(getImsq());
    EXPECT_TRUE(error.Description().contains(QStringLiteral("IMSQ_AUTH_SHA is missing")));
    EXPECT_TRUE(prompts.isEmpty());

    // With this setting the unkeyed digest in IMSQ_AUTH is accepted. No site key is set, and the
    // match needs no prompt.
    settings[BusiInterfaceConfig::LegacyAuthSetting] = QStringLiteral("1");
    exec(QStringLiteral("UPDATE IMSQ SET IMSQ_AUTH = '%1'")
             .arg(BusiInterfaceConfig::LegacyAuthDigest(QStringLiteral("5020|10.0.0.5|DB1"))));
    EXPECT_TRUE(getImsq());
    EXPECT_TRUE(prompts.isEmpty());
}

TEST_F(ImsqTest, TheTableQueueNeedsNoAuthorisationAndAMissingRowIsReported)
{
    imsqTable(true);
    // The row keeps its port 5020 and the card flag stays on with no site key, yet the name IACT
    // alone leads to kind 2 without a question.
    exec(QStringLiteral("UPDATE IMSQ SET IMSQ_MQ_NAME = 'IACT'"));
    ASSERT_TRUE(getImsq());
    EXPECT_EQ(channel.kind, 2);
    EXPECT_TRUE(prompts.isEmpty());
    // The row still exists, but without a server name in IMSQ_PC_QOR it is reported as not found.
    exec(QStringLiteral("UPDATE IMSQ SET IMSQ_PC_QOR = NULL"));
    EXPECT_FALSE(getImsq());
    EXPECT_EQ(error.Number(), qint32(DataBase_NotFound));
    EXPECT_EQ(error.Description(), QStringLiteral("No valid Msq connect to Qor_Server"));
}

TEST_F(ImsqTest, TheStatusReadsAsAChannelState)
{
    imsqTable(true);
    // Both -1 and -2 read as -1, and NULL or a value outside the known ones as -2. The large
    // values would mislead if cut to 32 bits: 4294967296 would become 0 and -4294967297 would
    // become -1.
    const std::pair<const char *, qint32> cases[]
        = {{"0", 0},           {"-1", -1},          {"-2", -1},         {"-3", -2},
           {"3", -2},           {"NULL", -2},        {"4294967296", -2}, {"-4294967297", -2},
           {"-4294967294", -2}, {"2147483648", -2}};
    for (const auto &[value, state] : cases) {
        exec(QStringLiteral("UPDATE ICFG SET ICFG_STATUS = %1").arg(QString::fromLatin1(value)));
        EXPECT_EQ(config.GetIcfgStatus(true), state) << value;
    }
}

// The row's port goes to the channel as it stands: one beyond 32 bits is
// not cut down to the port its lower bits name.
TEST_F(ImsqTest, ThePortOfTheRowIsTakenAsItStands)
{
    imsqTable(true);
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = 0"));
    // Cut to 32 bits, 2147483648 would turn negative and 4294975296, which is 2^32 + 8000, would
    // become port 8000.
    for (const char *port : {"5020", "2147483647", "2147483648", "4294975296"}) {
        SCOPED_TRACE(port);
        exec(QStringLiteral("UPDATE IMSQ SET IMSQ_PORT = %1").arg(QLatin1String(port)));
        ASSERT_TRUE(getImsq());
        EXPECT_EQ(channel.kind, 1);
        EXPECT_EQ(channel.inName, QString::fromLatin1(port));
    }
}

// A command switch beyond 32 bits is on: the card switch asks for the
// authorisation, which without a site key is refused.
TEST_F(ImsqTest, ACardSwitchBeyondThirtyTwoBitsIsOn)
{
    imsqTable(true);
    // The second value says whether the channel opens; no site key is set, so any switch that
    // counts as on is refused. The lower 32 bits of 4294967296 are all zero, yet it is on.
    const std::pair<const char *, bool> cases[]
        = {{"0", true}, {"0.4", false}, {"-0.4", false}, {"2147483647", false}, {"4294967296", false}, {"-4294967296", false}};
    for (const auto &[value, opens] : cases) {
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_CC = %1").arg(QString::fromLatin1(value)));
        EXPECT_EQ(getImsq(), opens) << value;
        // For 0.4 the expected number is 0, because toLongLong can't convert a fraction, although
        // the channel was refused. The switch therefore can't be judged by this whole number.
        EXPECT_EQ(config.GetIcfgCmd(QStringLiteral("CC")), QByteArray(value).toLongLong()) << value;
    }
}

// The wake-up flag is off, the server's or the device's: any other number,
// such as the lead time in seconds the server reads from the same column,
// is the server's handling; the device's handling takes no retries.
TEST_F(ImsqTest, AWakeupFlagOtherThanZeroOneOrTwoIsOne)
{
    exec(QStringLiteral("ALTER TABLE ICFG ADD COLUMN ICFG_CMD_WAK NUMERIC"));
    exec(QStringLiteral("ALTER TABLE IDRV ADD COLUMN IDRV_WAK_RETNUM INTEGER"));
    // Has to follow the ALTER statements, since the row gives a value for the added column: 5
    // retries.
    exec(QStringLiteral("INSERT INTO IDRV VALUES (3, '', 5)"));
    // Fractions must not be rounded or cut before the comparison: 2.4 would pass for 2 and lose
    // its retries, and 0.4 would pass for off. Only an exact 2 brings the retries down from 5 to
    // 0.
    const struct
    {
        const char *value;
        qint64 flag;
        qint64 retry;
    } cases[] = {
        {"0", 0, 5},    {"NULL", 0, 5},   {"1", 1, 5},          {"2", 2, 0},           {"5", 1, 5},
        {"-300", 1, 5}, {"2.4", 1, 5},    {"0.4", 1, 5},        {"-0.4", 1, 5},        {"4294967296", 1, 5},
        {"-4294967298", 1, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = %1").arg(QLatin1String(c.value)));
        ASSERT_TRUE(config.Read());
        EXPECT_EQ(config.GetIcfgCmd(QStringLiteral("WAK")), c.flag);
        // The number form gives the settled flag too, not the raw column: -300 and 2.4 both come
        // back as 1.
        EXPECT_EQ(config.GetIcfgCmdNumber(QStringLiteral("WAK")), double(c.flag));
        EXPECT_EQ(config.WakeRetry(), c.retry);
    }
}

} // namespace
