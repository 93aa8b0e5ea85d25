// The program as the interface server on the embedded SQLite database with
// a simulated payment device: a workstation's card authorisation goes to
// the device over the server, and the device's reply comes back over
// loopback TCP to that workstation and to no other.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "program/ScriptedWorkstation.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

// The device also takes card authorisations and answers them.
const QString kCardSchemas = QStringLiteral(R"(<Schema name="CcAuthorSchema_O" xmlns="urn:schemas-microsoft-com:xml-data">
        <ElementType name="CcAuthor" model="closed">
          <AttributeType name="WSNum" required="yes"/>
          <attribute type="WSNum"/>
          <AttributeType name="PathId" required="yes"/>
          <attribute type="PathId"/>
          <AttributeType name="SequenceNum"/>
          <attribute type="SequenceNum"/>
          <AttributeType name="TotalAmount"/>
          <attribute type="TotalAmount"/>
        </ElementType>
      </Schema>
      <Schema name="CcAuthorSchema_I" xmlns="urn:schemas-microsoft-com:xml-data">
        <ElementType name="CcAuthor" model="closed">
          <AttributeType name="AnswerStat" required="yes"/>
          <attribute type="AnswerStat"/>
          <AttributeType name="ClearText"/>
          <attribute type="ClearText"/>
          <AttributeType name="WSNum" required="yes"/>
          <attribute type="WSNum"/>
          <AttributeType name="PathId" required="yes"/>
          <attribute type="PathId"/>
          <AttributeType name="SequenceNum"/>
          <attribute type="SequenceNum"/>
          <AttributeType name="TotalAmount"/>
          <attribute type="TotalAmount"/>
        </ElementType>
      </Schema>
    </XmlSchemaDef>)");

// Two workstations are linked but just one asks, so the second serves as the control: the test
// needs both the reply at the first and silence at the second.
TEST(InterfaceServerCardsTest, ACardReplyGoesBackToTheWorkstationThatAskedAlone)
{
    // Declared before the process object and so destroyed after it: the configuration and database
    // folder outlive the program that uses them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const quint16 port = FreePort();
    // The second replacement puts the card schemas in place of the closing tag. kCardSchemas ends
    // with that same tag, so the schema block is closed again after them.
    const QString conf = CopyExample(dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
                                     {{QStringLiteral("MsqTcpPort=\"5020\""), QStringLiteral("MsqTcpPort=\"%1\"").arg(port)},
                                      {QStringLiteral("</XmlSchemaDef>"), kCardSchemas}});
    ASSERT_FALSE(conf.isEmpty());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QOR5_DBS_DIR"), dir.filePath(QStringLiteral("db")));
    // Nothing in this test creates this alias file, so no alias set up on the machine is picked up
    // through this variable.
    env.insert(QStringLiteral("QOR5_DBS_ALIASES"), dir.filePath(QStringLiteral("no-aliases.ini")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    Qor5Process qor5(env);
    const auto tail = [&qor5] {
        qor5.waitFor(QStringLiteral("\x01"), 0);
        // The last 60 lines at most: with 200 lines the cut starts at 140, with 45 the difference
        // is -15 and qMax makes it 0, so all are shown.
        return qor5.lines().mid(qMax(0, int(qor5.lines().size()) - 60)).join(u'\n').toStdString();
    };
    ASSERT_TRUE(qor5.start({conf}));
    ASSERT_FALSE(qor5.waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty()) << tail();

    ScriptedWorkstation first;
    ScriptedWorkstation second;
    ASSERT_TRUE(first.connectTo(port, 30000)) << tail();
    ASSERT_TRUE(second.connectTo(port, 30000)) << tail();
    // Both must have their LinkAlive before the card request goes out. A second workstation that
    // was not linked would hear nothing anyway, and its silence would prove nothing.
    for (ScriptedWorkstation *ws : {&first, &second}) {
        ws->send(QStringLiteral("<LinkPmsConf %1 DefRef3=\"13.14.0\"/>").arg(Stamp()));
        ASSERT_FALSE(ws->take(QStringLiteral("LinkAlive"), 30000).isEmpty()) << tail();
    }

    // WSNum and PathId are required by CcAuthorSchema_O. Sequence number 815 marks this request:
    // it is checked in the reply and looked for again in the program's [QOR1] lines.
    first.send(QStringLiteral("<CcAuthor xmlns=\"x-schema:CcAuthorSchema_O\" WSNum=\"11\" PathId=\"1\" "
                              "SequenceNum=\"815\" TotalAmount=\"1250\"/>"));
    const QString reply = first.take(QStringLiteral("CcAuthor"), 30000);
    ASSERT_FALSE(reply.isEmpty()) << tail();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("WSNum")), QStringLiteral("11")) << reply.toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("SequenceNum")), QStringLiteral("815")) << reply.toStdString();
    // Any status will do, approval or refusal, as long as the reply carries one.
    EXPECT_FALSE(AttrOf(reply, QStringLiteral("AnswerStat")).isEmpty()) << reply.toStdString();
    // It went by the device, and the other workstation hears nothing of it.
    EXPECT_FALSE(
        qor5.waitFor(QRegularExpression(QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <CcAuthor .*SequenceNum=\"815\"")),
                     30000)
            .isEmpty())
        << tail();
    // Checked after the first workstation has its reply, so a misdirected copy has had time to
    // arrive. A message of any kind fails this, not just a CcAuthor.
    EXPECT_TRUE(second.next(1500).isEmpty());

    qor5.signal(SIGTERM);
    EXPECT_EQ(qor5.finish(30000), 0) << tail();
}

} // namespace
