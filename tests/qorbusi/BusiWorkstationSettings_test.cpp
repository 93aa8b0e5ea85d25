// The workstation's own settings and services around its connection: the
// library's item of the shared feature field and its save, the message
// levels of the message window, the idle wait and its threshold, the
// commit of the PMS's open transaction before an action, the receipt
// history with its reprint, and the tray pictures of the device family.
#include "BusiTestDatabase.h"
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "qorbusi/BusiConnection.h"
#include "qorbusi/BusiFeatureItem.h"
#include "qorbusi/BusiIdleWait.h"
#include "qorbusi/SqlDbsServer.h"

#include <QSqlDatabase>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

TEST(BusiFeatureItem, TheLibrarysItemAndItsWords)
{
    // Items are split by a bar and words by an underscore. Two items belong to the library here,
    // and the first one counts: level 3, not 1.
    const QString features = QStringLiteral("Pos_X|Busi_Mess3_EvtOff_TCP/5/20/3|Busi_Mess1");
    EXPECT_EQ(BusiFeatureItem::ItemOf(features), QStringLiteral("Busi_Mess3_EvtOff_TCP/5/20/3"));
    EXPECT_EQ(BusiFeatureItem::WordOf(BusiFeatureItem::ItemOf(features), QStringLiteral("TCP/")),
              QStringLiteral("TCP/5/20/3"));
    EXPECT_EQ(BusiFeatureItem::LevelOf(BusiFeatureItem::ItemOf(features)), 3);
    // Without an item the level is 1.
    EXPECT_EQ(BusiFeatureItem::LevelOf(QString()), 1);
    // The item is also recognised in lower case.
    EXPECT_TRUE(BusiFeatureItem::WordOf(QStringLiteral("busi_EvtOff"), QStringLiteral("EvtOff")).isEmpty() == false);

    struct Case
    {
        BusiFeatureItem::Settings settings;
        QString before;
        QString after;
    };
    BusiFeatureItem::Settings level2;
    level2.messLvl = 2;
    level2.logOn = true;
    level2.noBalloon = true;
    BusiFeatureItem::Settings plain;
    BusiFeatureItem::Settings noIcon;
    // NoBal is set together with NoIcon, yet the expected item has no NoBal word: it is left out
    // beside NoIcon.
    noIcon.messLvl = 3;
    noIcon.noIcon = true;
    noIcon.noBalloon = true;
    noIcon.noIprn = true;
    noIcon.tcpWord = QStringLiteral("TCP/5/20/3");
    // The library's item goes behind the others, wherever the previous one stood: Busi_Mess3|Pos_X
    // becomes Pos_X followed by the new item.
    const std::vector<Case> cases = {
        {level2, QStringLiteral("Pos_X"), QStringLiteral("Pos_X|Busi_Mess2_LogOn_NoBal")},
        // A previous item is replaced, not doubled.
        {level2, QStringLiteral("Busi_Mess3|Pos_X"), QStringLiteral("Pos_X|Busi_Mess2_LogOn_NoBal")},
        // The default is not written.
        {plain, QStringLiteral("Pos_X|Busi_Mess2"), QStringLiteral("Pos_X")},
        {plain, QString(), QString()},
        {noIcon, QString(), QStringLiteral("Busi_Mess3_NoIcon_NoIprn_TCP/5/20/3")},
    };
    for (const Case &c : cases)
        EXPECT_EQ(BusiFeatureItem::Replace(c.before, BusiFeatureItem::Build(c.settings)), c.after)
            << c.before.toStdString();
}

// An idle wait on a scripted clock: each round lasts what the list says.
struct ScriptedWait
{
    explicit ScriptedWait(QList<double> rounds) : durations(std::move(rounds))
    {
        // Both callbacks capture this, so the object has to stay where it was built; a copy would
        // still move the clock of the first one.
        wait.setClock([this] { return now; });
        wait.setRound([this] {
            // Once the list is used up a round takes no time, which the wait sees as idle.
            now += durations.isEmpty() ? 0.0 : durations.takeFirst();
            ++roundsRun;
        });
    }
    BusiIdleWait wait;
    QList<double> durations;
    double now = 100.0;
    int roundsRun = 0;
};

TEST(BusiIdleWait, TheThresholdFollowsTheCostOfAnEmptyRound)
{
    struct Case
    {
        QList<double> rounds;
        double maxSeconds;
        bool timedOut;
        // The threshold expected from SystemIdleTime() after the wait, in seconds.
        double threshold;
    };
    // The threshold starts at 0.05 s. A round of 0.004 s gives 4 x 0.004 = 0.016, while 0.0002 s
    // would give 0.0008 and changes nothing. Rounds of 0.2 s are over the threshold, so the wait
    // goes on: nine make 1.8 s, the tenth makes 2.0 s and passes the limit of 1.9 s.
    const std::vector<Case> cases = {
        // Idle at once, rounds far under the threshold: it shrinks to 4x.
        {{0.004}, 1.9, false, 0.016},
        // So cheap that 4x would be under a millisecond: it stays.
        {{0.0002}, 1.9, false, 0.05},
        // Busy until the limit with a last round of 0.2 s: it grows to it.
        {{0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2, 0.2}, 1.9, true, 0.2},
    };
    for (const Case &c : cases) {
        // A new wait for each case, because the threshold learnt in one wait would carry over into
        // the next.
        ScriptedWait s(c.rounds);
        EXPECT_EQ(s.wait.WaitForIdle(QStringLiteral("ActionSend"), c.maxSeconds), c.timedOut);
        // The durations are differences of clock values around 100, so they are not exact to the
        // last digit.
        EXPECT_NEAR(s.wait.SystemIdleTime(), c.threshold, 1e-9);
    }
    // A limit beyond ten seconds counts as reached after the first round.
    ScriptedWait far({0.1, 0.1, 0.1});
    // Only 0.1 s of the 12 s have passed, and the result is still true. The round is above the
    // starting threshold of 0.05 s, so it does not count as idle either.
    EXPECT_TRUE(far.wait.WaitForIdle(QStringLiteral("Init"), 12.0));
    EXPECT_EQ(far.roundsRun, 1);
}

class BusiWorkstationSettingsTest : public ::testing::Test
{
protected:
    // Connect reads the tables and uses the host services, so both are in place before it is
    // called. All rows belong to interface 2, the number passed to Connect.
    void SetUp() override
    {
        database = qorbusitest::OpenTestDatabase(QStringLiteral("QSQLITE"));
        ASSERT_TRUE(database && database->ok());
        exec(QStringLiteral("CREATE TABLE ICFG (ICFG_ID INTEGER PRIMARY KEY, ICFG_LONGDESC VARCHAR(80), "
                            "ICFG_STATUS INTEGER, ICFG_CMD_KEY INTEGER)"));
        exec(QStringLiteral("INSERT INTO ICFG VALUES (2, 'Rooms', 0, 1)"));
        exec(QStringLiteral("CREATE TABLE IDRV (IDRV_ICFG_ID INTEGER PRIMARY KEY, IDRV_FEATURES VARCHAR(400))"));
        // Mess2 and WaitS are the settings the tests find after Connect; Pos_X is a foreign item
        // that has to survive each save.
        exec(QStringLiteral("INSERT INTO IDRV VALUES (2, 'Pos_X|Busi_Mess2_WaitS')"));
        exec(QStringLiteral("CREATE TABLE ISCH (ISCH_ID INTEGER PRIMARY KEY, ISCH_ICFG_ID INTEGER, "
                            "ISCH_NAME VARCHAR(80), ISCH_DATA TEXT)"));
        // The tray tests rely on these two values: WW is part of the picture names and XML_SERV
        // appears in the tooltip.
        exec(QStringLiteral("INSERT INTO ISCH VALUES (1, 2, 'LinkDescription', "
                            "'<LinkDescription FktLogo=\"XML_SERV\" InterfaceFamily=\"WW\"/>')"));
        // The schema is bound as a value, so its quotation marks need no escaping in the
        // statement. It is what makes the action KeyRead available.
        exec(QStringLiteral("INSERT INTO ISCH VALUES (2, 2, 'KeyReadSchema_O', ?)"),
             {qorbusitest::OutgoingSchema(QStringLiteral("KeyRead"), {QStringLiteral("WSNum")})});
        exec(QStringLiteral("CREATE TABLE IPRN (IPRN_ID INTEGER PRIMARY KEY, IPRN_ICFG_ID INTEGER, IPRN_PMS_WS "
                            "VARCHAR(40), IPRN_ACT_TYPE VARCHAR(40), IPRN_PRN_NAME VARCHAR(80), IPRN_DATA TEXT)"));
        // FRONT1 is the terminal name given by the host services below, so receipts of this
        // workstation go to the printer Receipts.
        exec(QStringLiteral("INSERT INTO IPRN VALUES (1, 2, 'FRONT1', NULL, 'Receipts', NULL)"));

        // The connection takes over the server object. The plain pointer is fetched before the
        // move and is good only while the connection keeps that object.
        auto server = std::make_unique<SqlDbsServer>(database->connectionName());
        dbs = server.get();
        connection.setDatabase(std::move(server));
        BusiConnection::HostServices services;
        services.terminalName = [] { return QStringLiteral("FRONT1"); };
        // The text is read at the time of the call, so a test can change the printers between two
        // Connects.
        services.printerInventory = [this] { return inventory; };
        // A printout is recorded as title@printer:text, for example CcAuthor@Receipts:receipt 3.
        services.printReceipt = [this](const QString &text, const QString &printer, const QString &title) {
            printed << title + u'@' + printer + u':' + text;
            return true;
        };
        connection.setHostServices(services);
        connection.setHostChannel([this](const QString &record, bool) {
            sent << record;
            return true;
        });
        // The channel state is -1 during Connect and 0 for the tests. The records sent up to then
        // are dropped, so each test starts with an empty list.
        connection.setHostChannelState(-1);
        ASSERT_TRUE(connection.Connect(2)) << connection.QorError().Description().toStdString();
        connection.setHostChannelState(0);
        sent.clear();
    }
    // An ASSERT needs a function without a result. Its failure leaves only this helper, and the
    // calling test runs on.
    void exec(const QString &statement, const QVariantList &values = {})
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        ASSERT_TRUE(q.prepare(statement)) << statement.toStdString();
        for (const QVariant &v : values)
            q.addBindValue(v);
        ASSERT_TRUE(q.exec()) << statement.toStdString();
    }
    QString features()
    {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT IDRV_FEATURES FROM IDRV WHERE IDRV_ICFG_ID = 2")));
        return q.next() ? q.value(0).toString() : QString();
    }

    // Declared before the connection and so destroyed after it: the SQL connection is removed only
    // when its user is gone.
    std::unique_ptr<qorbusitest::TestDatabase> database;
    SqlDbsServer *dbs = nullptr;
    BusiConnection connection;
    QStringList sent;
    QStringList printed;
    QString inventory;
};

TEST_F(BusiWorkstationSettingsTest, ProgressLinesShowUpToTheChosenLevelIndentedByTheirDepth)
{
    // The interface's item asked for level 2 and the idle wait before sends.
    EXPECT_EQ(connection.GetMessLvl(), 2);
    EXPECT_TRUE(connection.SendWaitOnIdle());
    // Connect has written lines of its own, so only those after this point are looked at.
    const qsizetype before = connection.tray().MessageLines().size();
    // The dots give the depth. One dot makes one tab and shows at level 2; the two dots of
    // Init.SetIPRN.GetPrinters need level 3. In the third line the dots inside the quotation marks
    // do not count, so it has depth one and shows.
    connection.WriteMessLine(QStringLiteral("Connect.GetIDRV Done"));
    connection.WriteMessLine(QStringLiteral("Init.SetIPRN.GetPrinters=2"));
    connection.WriteMessLine(QStringLiteral("Start Connect.Parse: \"Rooms.and.more\""));
    const QStringList lines = connection.tray().MessageLines().mid(before);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(u'\t') && !lines[0].startsWith(QStringLiteral("\t\t"))) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Connect.GetIDRV Done")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("\"Rooms.and.more\"")));
    // The same line that was held back at level 2 now appears, with two tabs for its two dots.
    connection.SetMessLvl(3);
    connection.WriteMessLine(QStringLiteral("Init.SetIPRN.GetPrinters=2"));
    EXPECT_TRUE(connection.tray().MessageLines().last().startsWith(QStringLiteral("\t\t")));
}

TEST_F(BusiWorkstationSettingsTest, SavingTheTrayMenuWritesTheLibrarysItemBack)
{
    // The words have a fixed order in the saved item, not the order of setting: LogOn goes before
    // the WaitS that came from the database, NoBal after it.
    connection.tray().SetWriteLog(true);
    connection.tray().SetNoBalloon(true);
    connection.SetIdrvBusiFeatures();
    EXPECT_EQ(features(), QStringLiteral("Pos_X|Busi_Mess2_LogOn_WaitS_NoBal"));
}

TEST_F(BusiWorkstationSettingsTest, AnOpenPmsTransactionIsCommittedBeforeTheAction)
{
    ASSERT_TRUE(dbs->begin());
    // This runs on the same named connection as dbs, so the row is part of the open transaction.
    exec(QStringLiteral("INSERT INTO IPRN VALUES (9, 2, 'FRONT9', NULL, 'Other', NULL)"));
    ASSERT_TRUE(dbs->transactionOpen());
    EXPECT_TRUE(connection.ActionSet(QStringLiteral("KeyRead")));
    // The result of the send is left unchecked; the test is about the transaction and the two
    // message lines.
    connection.ActionSend(QStringLiteral("KeyRead"));
    EXPECT_FALSE(dbs->transactionOpen());
    const QStringList lines = connection.tray().MessageLines();
    // Compared by the end of the line, since lines in the window have tabs in front of their text.
    const auto has = [&](const QString &text) {
        return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.endsWith(text); });
    };
    EXPECT_TRUE(has(QStringLiteral("ActionSend CommitDB by PMS not done")));
    EXPECT_TRUE(has(QStringLiteral("ActionSend CommitDB by QorBusi Done")));
    // Committed: it stays after a rollback of nothing.
    dbs->rollBack();
    QSqlQuery q(QSqlDatabase::database(database->connectionName()));
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM IPRN WHERE IPRN_ID = 9")) && q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(BusiWorkstationSettingsTest, TheLastThreeReceiptsAreKeptForReprint)
{
    EXPECT_FALSE(connection.tray().PrintMenuVisible());
    // Four receipts for three places: receipt 4 is number 1, receipt 3 number 2, receipt 2 number
    // 3, and receipt 1 has dropped out. The zero is a valid printer port.
    for (int i = 1; i <= 4; ++i)
        ASSERT_TRUE(connection.PrintOut(QStringLiteral("CcAuthor"), QStringLiteral("receipt %1").arg(i), Variant(0)));
    EXPECT_TRUE(connection.tray().PrintMenuVisible());
    const QStringList captions = connection.tray().RePrintCaptions();
    ASSERT_EQ(captions.size(), 3);
    for (const QString &caption : captions)
        EXPECT_TRUE(caption.startsWith(QStringLiteral("Receipt ("))) << caption.toStdString();
    // The four printouts above are in the list as well, so it is emptied before the reprint.
    printed.clear();
    EXPECT_TRUE(connection.RePrintReceipt(2));
    EXPECT_EQ(printed, QStringList{QStringLiteral("CcAuthor@Receipts:receipt 3")});
    // Numbers run from 1 to 3, so 4 is refused.
    EXPECT_FALSE(connection.RePrintReceipt(4));
    // A reprint leaves the history as it was.
    printed.clear();
    // Had the reprint of receipt 3 been stored as a new receipt, number 1 would now be receipt 3.
    EXPECT_TRUE(connection.RePrintReceipt(1));
    EXPECT_EQ(printed, QStringList{QStringLiteral("CcAuthor@Receipts:receipt 4")});
    // Not a receipt: no number in PrinterPort.
    EXPECT_FALSE(connection.PrintOut(QStringLiteral("CcAuthor"), QStringLiteral("x"), Variant(QStringLiteral("lpt"))));
}

TEST_F(BusiWorkstationSettingsTest, TheTrayShowsThePicturesOfTheDeviceFamily)
{
    // The family WW from the LinkDescription stands in the middle of the name, and the state picks
    // the ending: 0 Sync, -1 Asyn, -2 Off.
    EXPECT_EQ(connection.tray().StatePicture(0), QStringLiteral("imgTrayWWSync"));
    EXPECT_EQ(connection.tray().StatePicture(-1), QStringLiteral("imgTrayWWAsyn"));
    EXPECT_EQ(connection.tray().StatePicture(-2), QStringLiteral("imgTrayWWOff"));
    EXPECT_TRUE(connection.tray().ToolTip().contains(QStringLiteral("XML_SERV"))) << connection.tray().ToolTip().toStdString();
}

TEST_F(BusiWorkstationSettingsTest, ThePrinterInventoryIsRebuiltOnlyWhenThePrintersChange)
{
    // The inventory is in a row with interface number 0, apart from the printer rows of interface
    // 2. The id is part of the text, so comparing two results also shows whether the same row is
    // still there.
    const auto row = [&] {
        QSqlQuery q(QSqlDatabase::database(database->connectionName()));
        EXPECT_TRUE(q.exec(QStringLiteral("SELECT IPRN_ID, IPRN_DATA FROM IPRN WHERE IPRN_ICFG_ID = 0 AND "
                                          "IPRN_PMS_WS = 'FRONT1'")));
        QStringList rows;
        while (q.next())
            rows << q.value(0).toString() + u'=' + q.value(1).toString();
        return rows;
    };
    // In the inventory row IPRN_ACT_TYPE holds the time of the last check. Without the old time
    // Connect would skip the check.
    const auto reconnect = [&] {
        // The last check is more than a minute ago.
        exec(QStringLiteral("UPDATE IPRN SET IPRN_ACT_TYPE = '2026-01-01 00:00:00' WHERE IPRN_ICFG_ID = 0"));
        ASSERT_TRUE(connection.Connect(2));
    };
    // The first Connect found no printers: a single blank.
    ASSERT_EQ(row().size(), 1);
    EXPECT_TRUE(row().first().endsWith(QStringLiteral("= ")));

    // Printer names start at the margin and their bins are indented by a tab. The line feeds of
    // the host are stored as carriage return and line feed.
    inventory = QStringLiteral("Front desk\n\t(1) Upper tray\n\t(4) Manual feed\nBack office\n\t(7) standard only");
    reconnect();
    const QStringList first = row();
    ASSERT_EQ(first.size(), 1);
    EXPECT_TRUE(first.first().endsWith(
        QStringLiteral("=Front desk\r\n\t(1) Upper tray\r\n\t(4) Manual feed\r\nBack office\r\n\t(7) standard only")));
    // A bin more, same printers: only the time is renewed.
    inventory += QStringLiteral("\n\t(8) Envelopes");
    reconnect();
    // The stored text still lacks the Envelopes bin: the comparison looks at the printer names
    // alone.
    EXPECT_EQ(row(), first);
    // Reordered: rebuilt.
    inventory = QStringLiteral("Back office\nFront desk");
    reconnect();
    EXPECT_TRUE(row().first().endsWith(QStringLiteral("=Back office\r\nFront desk")));
    // Checked within the minute: nothing is asked.
    inventory = QStringLiteral("Elsewhere");
    // Connect is called directly here, so the time of the previous check stays fresh and Elsewhere
    // is not stored.
    ASSERT_TRUE(connection.Connect(2));
    EXPECT_TRUE(row().first().endsWith(QStringLiteral("=Back office\r\nFront desk")));
    // Switched off by the start options.
    connection.SetInitOptions(QStringLiteral("NoBal|NoIprn"));
    EXPECT_TRUE(connection.tray().NoBalloon());
    reconnect();
    EXPECT_TRUE(row().first().endsWith(QStringLiteral("=Back office\r\nFront desk")));
}

} // namespace
