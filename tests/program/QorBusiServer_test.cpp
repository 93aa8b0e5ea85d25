// The program as the interface server of a PMS, on the embedded SQLite
// database and on a throw-away PostgreSQL cluster, beside a simulated
// switch; the stand-in workstation program qorbusi-cli reads its interface
// from the same database, logs in over TCP, sends a cancel request, a
// check-in and a wake-up, and receives the answers and link-state events.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "server/DbsTestBackends.h"

#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qortest;
using qor::SqlBackend;

namespace {

// The switch also takes wake-up calls and answers them.
const QString WakeupSchemas
    = QStringLiteral("<Schema name=\"WakeupSetSchema_O\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                     "<ElementType name=\"WakeupSet\" model=\"closed\">"
                     "<AttributeType name=\"RoomNum\" required=\"yes\"/><attribute type=\"RoomNum\"/>"
                     "<AttributeType name=\"Date\" required=\"yes\"/><attribute type=\"Date\"/>"
                     "<AttributeType name=\"Time\" required=\"yes\"/><attribute type=\"Time\"/>"
                     "<AttributeType name=\"GuestNum\"/><attribute type=\"GuestNum\"/>"
                     "</ElementType></Schema>"
                     "<Schema name=\"WakeupResultSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
                     "<ElementType name=\"WakeupResult\" model=\"closed\">"
                     "<AttributeType name=\"RoomNum\" required=\"yes\"/><attribute type=\"RoomNum\"/>"
                     "<AttributeType name=\"Date\" required=\"yes\"/><attribute type=\"Date\"/>"
                     "<AttributeType name=\"Time\" required=\"yes\"/><attribute type=\"Time\"/>"
                     "<AttributeType name=\"AnswerStat\" required=\"yes\"/><attribute type=\"AnswerStat\"/>"
                     "<AttributeType name=\"ClearText\"/><attribute type=\"ClearText\"/>"
                     "</ElementType></Schema>"
                     "</XmlSchemaDef>");

class QorBusiServerTest : public testing::TestWithParam<SqlBackend>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        QString user = QStringLiteral("QORIF");
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const QString aliases = dir.filePath(QStringLiteral("aliases.ini"));
        env.insert(QStringLiteral("QOR5_DBS_ALIASES"), aliases);
        if (GetParam() == SqlBackend::Postgres) {
            if (!qor::test::PgTestCluster::installed())
                GTEST_SKIP() << "PostgreSQL 15 is not installed: install postgresql-15 to run the PostgreSQL case";
            QString why;
            if (!qor::test::PgTestCluster::instance().start(why))
                FAIL() << "The PostgreSQL test cluster did not start: " << why.toStdString();
            const qor::PmsDatabaseSettings pg = qor::test::PgTestCluster::instance().newDatabase();
            // The cluster trusts its owner on its socket; the server works
            // as that user.
            user = QStringLiteral("postgres");
            QFile ini(aliases);
            ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
            ini.write(QStringLiteral("[Y6]\nDriver=QPSQL\nDatabase=%1\nHost=%2\n").arg(pg.database, pg.host).toUtf8());
            database = {QStringLiteral("QPSQL"),
                        QStringLiteral("host=%1 dbname=%2 user=postgres").arg(pg.host, pg.database)};
            pmsSettings = pg;
        } else {
            env.insert(QStringLiteral("QOR5_DBS_DIR"), dir.filePath(QStringLiteral("db")));
            database = {QStringLiteral("QSQLITE"),
                        dir.filePath(QStringLiteral("db/Y6.sqlite")) + QStringLiteral(" user=QORIF")};
        }
        port = FreePort();
        const QString peers = LocalAddresses();
        conf = CopyExample(
            dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
            {{QStringLiteral("MsqTcpPort=\"5020\""), QStringLiteral("MsqTcpPort=\"%1\"").arg(port)},
             {QStringLiteral("ListenAddress=\"127.0.0.1\""), QStringLiteral("ListenAddress=\"0.0.0.0\"")},
             {QStringLiteral("AllowedPeers=\"127.0.0.1\""), QStringLiteral("AllowedPeers=\"%1\"").arg(peers)},
             {QStringLiteral("User=\"QORIF\""), QStringLiteral("User=\"%1\"").arg(user)},
             {QStringLiteral("</XmlSchemaDef>"), WakeupSchemas}});
        ASSERT_FALSE(conf.isEmpty());
    }

    QString tail(int n)
    {
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n');
    }

    // Runs the workstation's script; its output lines.
    QStringList runWorkstation(const QString &script)
    {
        const QString path = dir.filePath(QStringLiteral("ws.txt"));
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly))
            return {};
        f.write(script.toUtf8());
        f.close();
        QProcess ws;
        QProcessEnvironment wsEnv = env;
        wsEnv.remove(QStringLiteral("QORBUSI_DB_PASSWORD"));
        wsEnv.remove(QStringLiteral("QORBUSI_DB_PASSWORD_FILE"));
        ws.setProcessEnvironment(wsEnv);
        ws.setProcessChannelMode(QProcess::MergedChannels);
        ws.start(QStringLiteral(QORBUSI_CLI_PATH), {path});
        if (!ws.waitForFinished(90000)) {
            ws.kill();
            ws.waitForFinished(5000);
        }
        return QString::fromUtf8(ws.readAll()).split(u'\n');
    }

    // Whether any line of the program's output so far matches.
    bool seen(const QString &pattern)
    {
        qor5->waitFor(QStringLiteral("\x01"), 0);
        const QRegularExpression rx(pattern);
        for (const QString &line : qor5->lines())
            if (rx.match(line).hasMatch())
                return true;
        return false;
    }

    static qsizetype indexOf(const QStringList &lines, const QString &start, qsizetype from = 0)
    {
        for (qsizetype i = from; i < lines.size(); ++i)
            if (lines.at(i).startsWith(start))
                return i;
        return -1;
    }

    // Runs statements on the program's database beside it; the first column
    // of the last one's first row, or "-" without a row.
    QString onDatabase(const QStringList &statements)
    {
        const QString name = QStringLiteral("qorbusi-server-test");
        QString value = QStringLiteral("-");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(database.first, name);
            if (database.first == u"QPSQL") {
                db.setHostName(pmsSettings.host);
                db.setDatabaseName(pmsSettings.database);
                db.setUserName(QStringLiteral("postgres"));
            } else {
                db.setDatabaseName(dir.filePath(QStringLiteral("db/Y6.sqlite")));
            }
            EXPECT_TRUE(db.open()) << db.lastError().text().toStdString();
            QSqlQuery q(db);
            for (const QString &sql : statements) {
                EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
                if (q.isSelect() && q.next())
                    value = q.value(0).isNull() ? QStringLiteral("NULL") : q.value(0).toString();
            }
        }
        QSqlDatabase::removeDatabase(name);
        return value;
    }

    // The PMS side of the configuration: the interface takes check-ins and
    // wake-up calls, and the workstation checks the room's wake-up right
    // itself.
    void enableGuestAndWakeupCommands()
    {
        onDatabase({QStringLiteral("UPDATE ICFG SET ICFG_CMD_CHK = 1, ICFG_CMD_WAK = 1 WHERE ICFG_ID = 1"),
                    QStringLiteral("UPDATE IRMS SET IRMS_AL_WAK = 5 WHERE IRMS_ICFG_ID = 1")});
    }

    // The program up, then the workstation's whole script: it logs in,
    // sends a cancel request, a check-in and a wake-up, and closes.
    void runExchange()
    {
        qor5 = std::make_unique<Qor5Process>(env);
        ASSERT_TRUE(qor5->start({conf}));
        ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 60000).isEmpty())
            << tail(60).toStdString();
        // The first start made the interface tables; the server reads the
        // interface's commands when it starts.
        enableGuestAndWakeupCommands();
        if (HasFatalFailure())
            return;
        qor5->signal(SIGTERM);
        ASSERT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
        qor5 = std::make_unique<Qor5Process>(env);
        ASSERT_TRUE(qor5->start({conf}));
        ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 60000).isEmpty())
            << tail(60).toStdString();

        // A call due now, and one whose window passed hours ago.
        const QDateTime now = QDateTime::currentDateTime();
        const QDateTime past = now.addSecs(-3 * 3600);
        out = runWorkstation(QStringLiteral("open-database %1 %2\n"
                                            "own-channel\n"
                                            "Connect 1\n"
                                            "wait-for 20000 event ChangeCommState 0\n"
                                            "wait-logged-in 10000\n"
                                            "ActionSet CancelRequest\n"
                                            "ParamSet WSNum 11\n"
                                            "ParamSet PathId 1\n"
                                            "ParamSet SequenceNum 4711\n"
                                            "ActionSend CancelRequest\n"
                                            "wait-for 15000 event GetReply CancelReply\n"
                                            "ActionSet GuestIn\n"
                                            "ParamSet GuestNum 5001\n"
                                            "ParamSet DefRef0 5001\n"
                                            "ParamSet RoomNum 101\n"
                                            "ActionSend GuestIn\n"
                                            "ActionSet WakeupSet\n"
                                            "ParamSet RoomNum 101\n"
                                            "ParamSet Date %3\n"
                                            "ParamSet Time %4\n"
                                            "ActionSend WakeupSet\n"
                                            "ActionSet WakeupSet\n"
                                            "ParamSet RoomNum 101\n"
                                            "ParamSet Date %5\n"
                                            "ParamSet Time %6\n"
                                            "ActionSend WakeupSet\n"
                                            "wait-for 15000 event GetReply WakeupResult\n"
                                            "Closed\n")
                                 .arg(database.first, database.second, now.toString(QStringLiteral("yyMMdd")),
                                      now.toString(QStringLiteral("HHmm")), past.toString(QStringLiteral("yyMMdd")),
                                      past.toString(QStringLiteral("HHmm"))));
        duePast = past;
        all = out.join(u'\n');
    }

    QStringList out;
    QString all;
    QDateTime duePast;
    QTemporaryDir dir;
    QProcessEnvironment env;
    QPair<QString, QString> database;
    qor::PmsDatabaseSettings pmsSettings;
    QString conf;
    quint16 port = 0;
    std::unique_ptr<Qor5Process> qor5;
};

TEST_P(QorBusiServerTest, AWorkstationLogsInSendsItsRequestsAndHearsTheAnswers)
{
    runExchange();
    if (HasFatalFailure())
        return;

    // The interface tables named the TCP channel: no question was asked
    // (the interface has no card flag), the channel came up and the server
    // let the workstation in under the database's user.
    EXPECT_EQ(indexOf(out, QStringLiteral("prompt ")), -1) << all.toStdString();
    // Nothing on the way is reported as a fault; on the embedded database
    // the workstation's own connection lacks the server's SQL functions
    // that its facility view uses, so that check's query fails there.
    for (const QString &line : out)
        if (line.startsWith(QStringLiteral("event QorError ")))
            EXPECT_TRUE(GetParam() == SqlBackend::Sqlite && line.contains(QStringLiteral("no such function: TO_CHAR")))
                << line.toStdString();
    const qsizetype connected = indexOf(out, QStringLiteral("Connect True"));
    ASSERT_GE(connected, 0) << all.toStdString() << tail(40).toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("event ChangeLinkState 0")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("wait-for event ChangeCommState 0 True")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("wait-logged-in True")), 0) << all.toStdString() << tail(40).toStdString();
    EXPECT_TRUE(seen(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] \\S+ TCP\\(Idx:\\d+/WS:[^)]*\\)<LinkPmsConf "
                                    ".*DefRef3=\"9\\.0\\.0\"")))
        << tail(60).toStdString();

    // The cancel request went by the switch and its answer came back.
    const qsizetype reply = indexOf(out, QStringLiteral("event GetReply CancelReply "));
    ASSERT_GE(reply, 0) << all.toStdString() << tail(60).toStdString();
    EXPECT_TRUE(out.at(reply).contains(QStringLiteral("SequenceNum=\"4711\""))) << out.at(reply).toStdString();

    // The check-in and the wake-up reached the server.
    EXPECT_GE(indexOf(out, QStringLiteral("ActionSend True"), reply), 0) << all.toStdString();
    EXPECT_TRUE(seen(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] \\S+ TCP\\(Idx:\\d+/WS:[^)]*\\)<GuestIn "
                                    ".*RoomNum=\"101\"")))
        << tail(60).toStdString();
    EXPECT_TRUE(seen(QStringLiteral("^\\S+ \\S+ \\[PMS1\\] \\S+ TCP\\(Idx:\\d+/WS:[^)]*\\)<WakeupSet "
                                    ".*RoomNum=\"101\"")))
        << tail(60).toStdString();
    // Closing ends the link.
    EXPECT_GE(indexOf(out, QStringLiteral("event ChangeLinkState -2")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("Closed True")), 0) << all.toStdString();

    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

// What needs the server's handlers: the check-in goes on to the switch
// through its guest-change handler; the workstation's wake-up calls are
// rows of the wake-up table that the server's check sends or ends.
TEST_P(QorBusiServerTest, TheCheckInReachesTheSwitchAndTheWakeUpIsAnswered)
{
    runExchange();
    if (HasFatalFailure())
        return;
    EXPECT_TRUE(seen(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <GuestIn .*RoomNum=\"101\"")))
        << tail(60).toStdString();
    // The call due now went to the switch and was marked sent; a switch
    // that does not answer has it retried ("NR") at the next check.
    const QString sentToSwitch = QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <WakeupSet .*RoomNum=\"101\" .*Time=\"")
                                 + duePast.addSecs(3 * 3600).toString(QStringLiteral("HHmm"));
    QElapsedTimer waited;
    waited.start();
    while (!seen(sentToSwitch) && waited.elapsed() < WaitBound(15000))
        qor5->waitFor(QStringLiteral("\x01"), 200);
    EXPECT_TRUE(seen(sentToSwitch)) << tail(80).toStdString();
    EXPECT_EQ(onDatabase({QStringLiteral("SELECT COUNT(*) FROM IWKC WHERE IWKC_RESULT IN ('SV', 'NR') AND IWKC_RETRY >= 0")}),
              QStringLiteral("1"))
        << tail(80).toStdString();
    // The one whose window had passed ended unreached, and the workstation
    // heard of it.
    EXPECT_EQ(onDatabase({QStringLiteral("SELECT COUNT(*) FROM IWKC WHERE IWKC_RESULT = 'UR' AND IWKC_RETRY = -1")}),
              QStringLiteral("1"))
        << tail(80).toStdString();
    const qsizetype result = indexOf(out, QStringLiteral("event GetReply WakeupResult "));
    ASSERT_GE(result, 0) << all.toStdString() << tail(80).toStdString();
    EXPECT_TRUE(out.at(result).contains(QStringLiteral("AnswerStat=\"UR\""))) << out.at(result).toStdString();
    EXPECT_TRUE(out.at(result).contains(QStringLiteral("Time=\"") + duePast.toString(QStringLiteral("HHmm"))))
        << out.at(result).toStdString();
    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

// The members a workstation program calls besides the exchange: Init with
// its third argument, the interface's descriptions, the action types, a
// LinkEnd by text, and a receipt the library prints itself into a PDF file
// by the printer row of the server's database.
TEST_P(QorBusiServerTest, AWorkstationCallsThePublicMembersAndPrintsAReceipt)
{
    qor5 = std::make_unique<Qor5Process>(env);
    ASSERT_TRUE(qor5->start({conf}));
    ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 60000).isEmpty())
        << tail(60).toStdString();
    // The PMS configures a receipt printer for the workstation, and the
    // server's tables carry the schema of room-equipment replies.
    const QString schema = QStringLiteral(
        "<Schema name=\"RoomEquipmentSchema_I\" xmlns=\"urn:schemas-microsoft-com:xml-data\">"
        "<AttributeType name=\"RoomNum\"/><AttributeType name=\"ClearText\"/><AttributeType name=\"PrinterPort\"/>"
        "<ElementType name=\"RoomEquipment\" content=\"empty\" model=\"closed\"><attribute type=\"RoomNum\"/>"
        "<attribute type=\"ClearText\"/><attribute type=\"PrinterPort\"/></ElementType></Schema>");
    onDatabase({QStringLiteral("INSERT INTO IPRN (IPRN_ID, IPRN_ICFG_ID, IPRN_PMS_WS, IPRN_ACT_TYPE, IPRN_PRN_NAME, "
                               "IPRN_TRAY, IPRN_FRM, IPRN_SIZE) VALUES (9001, 1, 'WS-PDF', 'RoomEquipment', "
                               "'Front Desk', '1', '96', '9')"),
                QStringLiteral("INSERT INTO ISCH (ISCH_ID, ISCH_ICFG_ID, ISCH_NAME, ISCH_DATA) VALUES (9001, 1, "
                               "'RoomEquipmentSchema_I', '%1')")
                    .arg(schema)});
    const QString longDesc = onDatabase({QStringLiteral("SELECT ICFG_LONGDESC FROM ICFG WHERE ICFG_ID = 1")});
    const QString settings = dir.filePath(QStringLiteral("ws-settings.txt"));
    QFile file(settings);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("ReceiptPdfFolder=%1\n").arg(dir.path()).toUtf8());
    file.close();
    env.insert(QStringLiteral("QORBUSI_SETTINGS_FILE"), settings);

    out = runWorkstation(QStringLiteral("terminal WS-PDF\n"
                                        "open-database %1 %2\n"
                                        "own-channel\n"
                                        "library-printing\n"
                                        "Init 1 3 0 NoIprn|NoBal\n"
                                        "GetQorDescr 1\n"
                                        "Connect 1\n"
                                        "wait-for 20000 event ChangeCommState 0\n"
                                        "wait-logged-in 10000\n"
                                        "GetIcfgLongdesc\n"
                                        "GetIcfgShortdesc\n"
                                        "GetIcfgId\n"
                                        "ActionGetType KeyRequest\n"
                                        "ActionGetType GuestIn\n"
                                        "XmlToDbDate 291231 083000\n"
                                        "ReplyGetNames\n"
                                        // A room-equipment reply with its receipt, handed in as the
                                        // server's channel would hand it.
                                        "receive <RoomEquipment xmlns=\"x-schema:RoomEquipmentSchema_I\" "
                                        "RoomNum=\"101\" ClearText=\"Room 101&#10;Minibar 4.50\" PrinterPort=\"24\"/>\n"
                                        "Connect LinkEnd3\n"
                                        "Closed\n")
                             .arg(database.first, database.second));
    all = out.join(u'\n');
    const qsizetype init = indexOf(out, QStringLiteral("Init True"));
    ASSERT_GE(init, 0) << all.toStdString();
    EXPECT_TRUE(out.at(init).split(u' ').contains(QStringLiteral("1"))) << out.at(init).toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("GetQorDescr True ") + longDesc), 0) << all.toStdString();
    ASSERT_GE(indexOf(out, QStringLiteral("Connect True")), 0) << all.toStdString() << tail(40).toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("wait-logged-in True")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("GetIcfgLongdesc True ") + longDesc), 0) << all.toStdString();
    const qsizetype shortDesc = indexOf(out, QStringLiteral("GetIcfgShortdesc True "));
    ASSERT_GE(shortDesc, 0) << all.toStdString();
    EXPECT_GT(out.at(shortDesc).size(), QStringLiteral("GetIcfgShortdesc True ").size()) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("GetIcfgId True 1")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("ActionGetType True 3")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("ActionGetType True 0")), 0) << all.toStdString();
    EXPECT_GE(indexOf(out, QStringLiteral("XmlToDbDate 2029-12-31 08:30:00")), 0) << all.toStdString();
    const qsizetype replies = indexOf(out, QStringLiteral("ReplyGetNames "));
    ASSERT_GE(replies, 0) << all.toStdString();
    EXPECT_TRUE(out.at(replies).contains(QStringLiteral(" RoomEquipment"))) << out.at(replies).toStdString();
    // The receipt was printed: no GetReply, and the file holds it on A4.
    EXPECT_EQ(indexOf(out, QStringLiteral("event GetReply RoomEquipment")), -1) << all.toStdString();
    const QString pdf = dir.filePath(QStringLiteral("Front_Desk.pdf"));
    ASSERT_TRUE(QFile::exists(pdf)) << all.toStdString();
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(WaitBound(30000)));
    const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(infoText.contains(QStringLiteral("(A4)"))) << infoText.toStdString();
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(WaitBound(30000)));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Room 101")) && printed.contains(QStringLiteral("Minibar 4.50")))
        << printed.toStdString();
    // The LinkEnd by text reached the server with its request type.
    EXPECT_GE(indexOf(out, QStringLiteral("Connect True"), indexOf(out, QStringLiteral("ReplyGetNames "))), 0)
        << all.toStdString();
    QElapsedTimer waited;
    waited.start();
    const QString linkEnd = QStringLiteral("^\\S+ \\S+ \\[PMS1\\] \\S+ TCP\\(Idx:\\d+/WS:[^)]*\\)<LinkEnd .*RequestType=\"3\"");
    while (!seen(linkEnd) && waited.elapsed() < WaitBound(10000))
        qor5->waitFor(QStringLiteral("\x01"), 200);
    EXPECT_TRUE(seen(linkEnd)) << tail(60).toStdString();
    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Backends, QorBusiServerTest, qor::test::BothBackends(), qor::test::BackendNamer());

} // namespace
