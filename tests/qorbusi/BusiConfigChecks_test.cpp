// The interface-table checks a workstation runs when its channel comes up,
// on a small set of tables and views with one fault of each kind.
#include "BusiTestDatabase.h"
#include "support/Printers.h"

#include "qorbusi/BusiConfigChecks.h"
#include "qorbusi/BusiErrorClass.h"
#include "qorbusi/BusiInterfaceConfig.h"
#include "qorbusi/CommWsDbsClass.h"
#include "qorbusi/SqlDbsServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

// Runs the extension, department-code and port checks for one interface, and the lookup of an
// interface's position, against a small database filled by hand. The fixture creates the tables
// and base rows, then hands the same connection to the server object that the checks query
// through. A test adds its own rows with exec before it asks for results, and compares the
// complete message texts, so wording and line breaks count too. Interfaces 1 and 2 are active and
// 3 is not, which the port and position tests rely on.
class ConfigChecksTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        // Y6_QOR_ZDCO_ID holds code 1 as active and code 2 as inactive, so a row that names code 2
        // finds an entry and is still invalid. IRMS, IDCO and IMSQ stay empty here; the tests fill
        // them.
        for (const char *statement : {
                 "CREATE TABLE IRMS (IRMS_ID INTEGER, IRMS_ICFG_ID INTEGER, IRMS_EXT_NUM VARCHAR(20), IRMS_IO "
                 "INTEGER, IRMS_DEST_TYPE INTEGER, IRMS_DEST_ID INTEGER)",
                 "CREATE TABLE Y6_QOR_YRMS_ID (DEST_ID INTEGER)",
                 "CREATE TABLE Y6_QOR_ZFAC_ID (DEST_ID INTEGER, DEST_DESCRIPTION VARCHAR(80))",
                 "CREATE TABLE ICFG (ICFG_ID INTEGER, ICFG_ZDCO_ID INTEGER, ICFG_ACTIVE INTEGER, ICFG_LONGDESC "
                 "VARCHAR(80))",
                 "CREATE TABLE IDCO (IDCO_ICFG_ID INTEGER, IDCO_ZDCO_ID INTEGER, IDCO_POST_TYPE VARCHAR(10), "
                 "IDCO_EXT_TYPE VARCHAR(10), IDCO_SUB_TTL VARCHAR(10), IDCO_SAL_OUTL VARCHAR(10), IDCO_SERV_TIME "
                 "VARCHAR(10), IDCO_DIAL_NUM VARCHAR(10), IDCO_ROUTE VARCHAR(10), IDCO_USER_ID VARCHAR(10), "
                 "IDCO_WS_NUM VARCHAR(10), IDCO_VIP VARCHAR(10))",
                 "CREATE TABLE Y6_QOR_ZDCO_ID (ZDCO_ID INTEGER, ZDCO_ACTIVE INTEGER)",
                 "CREATE TABLE IMSQ (IMSQ_ICFG_ID INTEGER, IMSQ_PORT INTEGER)",
                 "INSERT INTO Y6_QOR_YRMS_ID VALUES (101)",
                 "INSERT INTO Y6_QOR_ZFAC_ID VALUES (7, 'Bar')",
                 "INSERT INTO Y6_QOR_ZDCO_ID VALUES (1, 1)",
                 "INSERT INTO Y6_QOR_ZDCO_ID VALUES (2, 0)",
                 "INSERT INTO ICFG VALUES (1, 1, 1, 'Phone')",
                 "INSERT INTO ICFG VALUES (2, 1, 1, 'Second phone')",
                 "INSERT INTO ICFG VALUES (3, 1, 0, 'Old phone')",
             })
            exec(QString::fromLatin1(statement));
        server = std::make_unique<SqlDbsServer>(database->connectionName());
        // dbs gets plain pointers to server and error. Both are declared before it below, so they
        // are destroyed after it; keep that order of members.
        dbs.Init(server.get(), &error);
    }

    // A failed ASSERT leaves only this function, so the calling test runs on after a bad
    // statement, though it is marked as failed.
    void exec(const QString &statement)
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.exec(statement)) << statement.toStdString();
    }

    std::unique_ptr<qorbusitest::TestDatabase> database;
    std::unique_ptr<SqlDbsServer> server;
    BusiErrorClass error;
    CommWsDbsClass dbs;
};

// IDCO stays empty here, which is no fault as long as the interface's own ICFG_ZDCO_ID, 1, is
// active.
TEST_F(ConfigChecksTest, ASoundConfigurationGivesThreeEmptyResults)
{
    exec(QStringLiteral("INSERT INTO IRMS VALUES (1, 1, '201', 0, 0, 101)"));
    exec(QStringLiteral("INSERT INTO IRMS VALUES (2, 1, '201', 1, 1, 7)")); // same number, other direction
    exec(QStringLiteral("INSERT INTO IMSQ VALUES (1, 5020)"));
    // Interface 1 uses port 5020 as well, but a port clashes only with that of another active
    // interface.
    exec(QStringLiteral("INSERT INTO IMSQ VALUES (3, 5020)")); // an inactive interface
    BusiConfigChecks checks(dbs, 1);
    EXPECT_EQ(checks.GetIrmsErr(), QString());
    EXPECT_EQ(checks.GetIdcoErr(), QString());
    EXPECT_EQ(checks.GetImsqErr(), QString());
}

TEST_F(ConfigChecksTest, EachFaultIsNamed)
{
    exec(QStringLiteral("INSERT INTO IRMS VALUES (1, 1, '201', 0, 0, 101)"));
    // Number and direction both match the row before, which makes it a duplicate.
    exec(QStringLiteral("INSERT INTO IRMS VALUES (2, 1, '201', 0, 0, 101)"));
    exec(QStringLiteral("INSERT INTO IRMS VALUES (3, 1, '202', 0, 2, 7)")); // the id, not the description
    // The columns left out are NULL, and the message lists just the two that are filled,
    // IDCO_ROUTE and IDCO_VIP.
    exec(
        QStringLiteral("INSERT INTO IDCO (IDCO_ICFG_ID, IDCO_ZDCO_ID, IDCO_ROUTE, IDCO_VIP) VALUES (1, 2, 'R1', 'V')"));
    exec(QStringLiteral("INSERT INTO IMSQ VALUES (1, 5020)"));
    exec(QStringLiteral("INSERT INTO IMSQ VALUES (2, 5020)"));
    BusiConfigChecks checks(dbs, 1);
    // Both IRMS faults share one message, the duplicates ahead of the invalid row.
    EXPECT_EQ(checks.GetIrmsErr(),
              QStringLiteral("invalid extension configuration detected!\r\n\tPlease call your dealer!\r\n\tFound "
                             "duplicates in IRMS\r\n\tFound invalid IRMS definition:\r\n\tIRMS_DEST_TYPE=\"2\"/"
                             "IRMS_DEST_ID=\"7\"/IRMS_EXT_NUM=\"202\"\r\n\tPlease check the IRMS configuration on "
                             "Qor_Server via QOR5/Configuration/DbsSetup"));
    EXPECT_EQ(checks.GetIdcoErr(),
              QStringLiteral("invalid departmentcode configuration detected!\r\n\tPlease call your dealer!\r\n\tFound "
                             "invalid IDCO_ZDCO_ID=\"2\"\r\n\tPlease check the IDCO configuration on Qor_Server via "
                             "QOR5/Configuration/DbsSetup for:\r\n\tIDCO_ROUTE=R1\r\n\tIDCO_VIP=V"));
    // The checks are for interface 1, so the text names the other holder of the port by its
    // ICFG_LONGDESC.
    EXPECT_EQ(checks.GetImsqErr(),
              QStringLiteral("invalid communication port configuration detected!\r\n\tPlease call your "
                             "dealer!\r\n\tFound duplicate IMSQ_PORT definitions in IMSQ for: \"Second phone\""));
    // The same checks object reports this change, so GetIdcoErr reads the tables anew when called.
    // The bad IDCO row is still there, hence the test for a part of the text.
    exec(QStringLiteral("UPDATE ICFG SET ICFG_ZDCO_ID = 2 WHERE ICFG_ID = 1"));
    EXPECT_TRUE(checks.GetIdcoErr().contains(QStringLiteral("Found invalid ICFG_ZDCO_ID=\"2\"")));
}

TEST_F(ConfigChecksTest, AnInterfacesPositionAmongTheActiveOnesSpacesItsFirstAttempt)
{
    BusiInterfaceConfig config(dbs, error);
    // The position is one more than the number of active interfaces with a lower number. Below 9
    // only 1 and 2 are active, which gives 3, and an inactive or unknown number still gets a
    // position.
    const std::pair<qint32, qint32> cases[] = {{1, 1}, {2, 2}, {3, 3}, {9, 3}};
    for (const auto &[qorNum, pos] : cases) {
        config.setQorNum(qorNum);
        EXPECT_EQ(config.ActiveQorPos(), pos) << qorNum;
    }
}

} // namespace
