// The program as the interface server of a PMS on the embedded SQLite
// database, beside a simulated device: two scripted workstations log in
// over loopback TCP, one sends a request, and its answer comes back to it
// and to no other workstation.
#include "program/KovaPeers.h"
#include "program/ProgramTestKit.h"
#include "program/ScriptedWorkstation.h"

#include <gtest/gtest.h>

using namespace qortest;

namespace {

class InterfaceServerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        port = FreePort();
        conf = CopyExample(dir, QStringLiteral("examples/interface-server/Qor5Config.Xml"),
                           {{QStringLiteral("MsqTcpPort=\"5020\""), QStringLiteral("MsqTcpPort=\"%1\"").arg(port)}});
        ASSERT_FALSE(conf.isEmpty());
    }

    QString tail(int n)
    {
        qor5->waitFor(QStringLiteral("\x01"), 0);
        return qor5->lines().mid(qMax(0, int(qor5->lines().size()) - n)).join(u'\n');
    }

    QProcessEnvironment environment() const { return EmbeddedDatabaseEnvironment(dir); }

    QTemporaryDir dir;
    QString conf;
    quint16 port = 0;
    std::unique_ptr<Qor5Process> qor5;
};

TEST_F(InterfaceServerTest, AnAnswerGoesBackToTheWorkstationThatAskedAlone)
{
    qor5 = std::make_unique<Qor5Process>(environment());
    ASSERT_TRUE(qor5->start({conf}));
    ASSERT_FALSE(qor5->waitFor(QStringLiteral("[PMS1] MessLvl3 ChangeLinkState:Alive"), 30000).isEmpty())
        << tail(60).toStdString();

    ScriptedWorkstation first;
    ScriptedWorkstation second;
    ASSERT_TRUE(first.connectTo(port, 30000)) << tail(40).toStdString();
    ASSERT_TRUE(second.connectTo(port, 30000)) << tail(40).toStdString();

    // Both announce themselves and are let in under the database user.
    for (ScriptedWorkstation *ws : {&first, &second}) {
        ws->send(QStringLiteral("<LinkPmsConf %1 DefRef3=\"13.14.0\"/>").arg(Stamp()));
        const QString alive = ws->take(QStringLiteral("LinkAlive"), 30000);
        ASSERT_FALSE(alive.isEmpty()) << tail(40).toStdString();
        EXPECT_EQ(AttrOf(alive, QStringLiteral("UserID")), QStringLiteral("QORIF")) << alive.toStdString();
    }

    // The first asks the device side to cancel; the simulated device's
    // reply comes back to it, marked as not carried out on the database.
    first.send(QStringLiteral("<CancelRequest xmlns=\"x-schema:CancelRequestSchema_O\" WSNum=\"11\" PathId=\"1\" "
                              "SequenceNum=\"4711\"/>"));
    const QString reply = first.take(QStringLiteral("CancelReply"), 30000);
    ASSERT_FALSE(reply.isEmpty()) << tail(60).toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("WSNum")), QStringLiteral("11")) << reply.toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("SequenceNum")), QStringLiteral("4711")) << reply.toStdString();
    EXPECT_EQ(AttrOf(reply, QStringLiteral("AnswerStat")), QStringLiteral("UR")) << reply.toStdString();
    // It went by the device: the device object took the request and gave
    // the reply.
    EXPECT_FALSE(qor5->waitFor(QRegularExpression(
                                   QStringLiteral("^\\S+ \\S+ \\[QOR1\\] \\S+ <CancelRequest .*SequenceNum=\"4711\"")),
                               30000)
                     .isEmpty())
        << tail(60).toStdString();
    // The second gets nothing of it.
    EXPECT_TRUE(second.next(1500).isEmpty());

    // An old library is refused its requests.
    ScriptedWorkstation old;
    ASSERT_TRUE(old.connectTo(port, 30000));
    old.send(QStringLiteral("<LinkPmsConf %1 DefRef3=\"3.2.1\"/>").arg(Stamp()));
    ASSERT_FALSE(old.take(QStringLiteral("LinkAlive"), 30000).isEmpty());
    old.send(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_O\" GuestNum=\"5001\" DefRef0=\"5001\" "
                            "RoomNum=\"101\"/>"));
    const QString refusal = old.take(QStringLiteral("LinkPmsConf"), 30000);
    EXPECT_TRUE(AttrOf(refusal, QStringLiteral("UserID")).endsWith(QStringLiteral(" (Insufficient BusiVers)")))
        << refusal.toStdString() << tail(30).toStdString();
    EXPECT_TRUE(first.next(500).isEmpty());

    qor5->signal(SIGTERM);
    EXPECT_EQ(qor5->finish(30000), 0) << tail(30).toStdString();
}

} // namespace
