// The program as the interface server on the embedded SQLite database with
// a simulated lock system: a workstation's key request goes to the lock
// side over the server, and the lock system's key answer comes back over
// loopback TCP to that workstation and to no other.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "program/ScriptedWorkstation.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The device also encodes keys and answers for them.
const QString kKeySchemas = QStringLiteral(R"(<Schema name="KeyRequestSchema_O" xmlns="urn:schemas-microsoft-com:xml-data">
        <ElementType name="KeyRequest" model="closed">
          <AttributeType name="RoomNum" required="yes"/>
          <attribute type="RoomNum"/>
          <AttributeType name="GuestNum"/>
          <attribute type="GuestNum"/>
          <AttributeType name="KeyCoder"/>
          <attribute type="KeyCoder"/>
          <AttributeType name="KeyType"/>
          <attribute type="KeyType"/>
          <AttributeType name="KeyCount"/>
          <attribute type="KeyCount"/>
          <AttributeType name="WSNum"/>
          <attribute type="WSNum"/>
        </ElementType>
      </Schema>
      <Schema name="KeyAnswerSchema_I" xmlns="urn:schemas-microsoft-com:xml-data">
        <ElementType name="KeyAnswer" model="closed">
          <AttributeType name="AnswerStat" required="yes"/>
          <attribute type="AnswerStat"/>
          <AttributeType name="ClearText"/>
          <attribute type="ClearText"/>
          <AttributeType name="RoomNum"/>
          <attribute type="RoomNum"/>
          <AttributeType name="KeyCoder"/>
          <attribute type="KeyCoder"/>
          <AttributeType name="WSNum"/>
          <attribute type="WSNum"/>
        </ElementType>
      </Schema>
    </XmlSchemaDef>)");

// The program runs twice over one temporary directory: the first run leaves a database file
// behind, the test edits it while nothing is running, and the second run works with the edited
// rows. Only the second run sees workstations. Two of them are linked, one asks, and the test
// checks both the answer it gets and the silence of the other.
TEST(InterfaceServerKeysTest, AKeyAnswerGoesBackToTheWorkstationThatAskedAlone)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const quint16 port = FreePort();
    // Each pair is a text of the example and what takes its place. The schema text ends with the
    // same closing tag it replaces, so the two key schemas land just before the end of the schema
    // section and the XML stays well formed.
    const QString conf = CopyExample(dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
                                     {{QStringLiteral("MsqTcpPort=\"5020\""), QStringLiteral("MsqTcpPort=\"%1\"").arg(port)},
                                      {QStringLiteral("</XmlSchemaDef>"), kKeySchemas}});
    ASSERT_FALSE(conf.isEmpty());
    const QProcessEnvironment env = EmbeddedDatabaseEnvironment(dir);
    auto qor5 = std::make_unique<Qor5Process>(env);
    // Captured by reference, so the same lambda serves the second process after qor5 is
    // reassigned. The wait of 0 ms drops its result and is made only for its effect on the
    // collected output. With 45 lines the start is max(0, 45 - 60) = 0, so all of them are shown.
    const auto tail = [&qor5] {
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - 60)).join(u'\n').toStdString();
    };
    // The first start makes the database; the interface then gets its key
    // command and an encoder for each workstation, read at the next start.
    ASSERT_TRUE(qor5->start({conf}));
    // The database must be complete before the stop: SQLite would open a missing file as a new
    // empty one, and the UPDATE below would then fail for want of its table.
    ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty()) << tail();
    qor5->signal(SIGTERM);
    ASSERT_EQ(qor5->finish(30000), 0) << tail();
    {
        // The inner block ends the lives of db and q before removeDatabase, since Qt requires that
        // no object still uses a connection when it is removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("keys"));
        db.setDatabaseName(dir.filePath(QStringLiteral("db/Y6.sqlite")));
        ASSERT_TRUE(db.open()) << db.lastError().text().toStdString();
        QSqlQuery q(db);
        for (const char *sql : {"UPDATE ICFG SET ICFG_CMD_KEY = 1 WHERE ICFG_ID = 1",
                                "INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID) VALUES (1, 1, 'ws1', 'E1')",
                                "INSERT INTO IDMP (IDMP_ID, IDMP_ICFG_ID, IDMP_PMS_WS, IDMP_DLS_ID) VALUES (2, 1, 'ws2', 'E2')"})
            ASSERT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("keys"));
    qor5 = std::make_unique<Qor5Process>(env);
    ASSERT_TRUE(qor5->start({conf}));
    ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty()) << tail();

    ScriptedWorkstation first;
    ScriptedWorkstation second;
    ASSERT_TRUE(first.connectTo(port, 30000)) << tail();
    ASSERT_TRUE(second.connectTo(port, 30000)) << tail();
    // The WSNum values have to match the IDMP_PMS_WS values inserted above, ws1 with encoder E1
    // and ws2 with E2.
    first.send(QStringLiteral("<LinkPmsConf %1 DefRef3=\"13.14.0\" WSNum=\"ws1\"/>").arg(Stamp()));
    second.send(QStringLiteral("<LinkPmsConf %1 DefRef3=\"13.14.0\" WSNum=\"ws2\"/>").arg(Stamp()));
    // Both links must stand before the request goes out, or the second workstation's silence would
    // prove nothing.
    for (ScriptedWorkstation *ws : {&first, &second})
        ASSERT_FALSE(ws->take(QStringLiteral("LinkAlive"), 30000).isEmpty()) << tail();

    // The request names no KeyCoder, so the E1 expected in the answer cannot be an echo of it; it
    // matches the row stored for ws1.
    first.send(QStringLiteral("<KeyRequest xmlns=\"x-schema:KeyRequestSchema_O\" RoomNum=\"101\" GuestNum=\"5001\" "
                              "KeyType=\"N\" KeyCount=\"1\" WSNum=\"ws1\"/>"));
    const QString answer = first.take(QStringLiteral("KeyAnswer"), 30000);
    ASSERT_FALSE(answer.isEmpty()) << tail();
    // Any status passes here, as long as the answer carries one.
    EXPECT_FALSE(AttrOf(answer, QStringLiteral("AnswerStat")).isEmpty()) << answer.toStdString();
    EXPECT_EQ(AttrOf(answer, QStringLiteral("KeyCoder")), QStringLiteral("E1")) << answer.toStdString();
    // It went by the lock side to the first workstation's encoder, and the
    // other workstation hears nothing of it.
    EXPECT_FALSE(
        qor5->waitFor(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <KeyRequest .*KeyCoder=\"E1\"")),
                      30000)
            .isEmpty())
        << tail();
    // Any message at all would fail this, not just a KeyAnswer. A passing run waits the full 1.5
    // seconds.
    EXPECT_TRUE(second.next(1500).isEmpty());

    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail();
}

} // namespace
