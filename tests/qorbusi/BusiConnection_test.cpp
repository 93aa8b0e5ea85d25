// One workstation connection put together: its message lines and log, and
// the records and replies that travel over the host's channel.
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "qorbusi/BusiConnection.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace qor;
using namespace qor::busi;

namespace {

TEST(BusiConnection, LogLinesAreMaskedAndTheLogIsNamedSafely)
{
    QTemporaryDir dir;
    BusiConnection connection;
    connection.setHostServices({[] { return QStringLiteral("../../FRONT 1"); }});
    connection.setLogFolder(dir.path());
    connection.Connect(4);
    connection.WriteMessLine(QStringLiteral("<?xml version=\"1.0\"?><CcAuth CreditcardNum=\"4111111111111111\"/>"));
    const QString logName = connection.tray().LogFileName();
    EXPECT_EQ(QFileInfo(logName).absolutePath(), dir.path());
    EXPECT_EQ(QFileInfo(logName).fileName(), QStringLiteral("QorBusi__.._FRONT_1_4.log"));
    QFile log(logName);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    EXPECT_FALSE(text.contains(QStringLiteral("4111111111111111")));
    EXPECT_TRUE(text.contains(QStringLiteral("CreditcardNum=\"4111XXXXXXXX1111\"")));
    EXPECT_TRUE(connection.tray().MessageLines().last().contains(QStringLiteral("4111XXXXXXXX1111")));
}

TEST(BusiConnection, ASyncChannelAnnouncesTheLibraryAndOnlyServerRepliesReachTheHost)
{
    BusiConnection connection;
    std::vector<QString> sent;
    QStringList replies;
    std::vector<qint32> commStates;
    connection.setHostChannel([&](const QString &record, bool sync) {
        sent.push_back(record + (sync ? QStringLiteral(" [sync]") : QString()));
        return true;
    });
    BusiConnection::Events events;
    events.getReply = [&](const QString &name, const QString &) { replies << name; };
    events.changeCommState = [&](qint32 state) { commStates.push_back(state); };
    connection.setEvents(events);
    connection.setHostChannelState(0);
    ASSERT_TRUE(connection.Connect(2));
    // The server hears the library's version at once, as a record that
    // waits for its answer; no key is offered without a server key.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^<LinkPmsConf Date=\"\\d{6}\" Time=\"\\d{6}\" "
                                                  "DefRef3=\"9\\.0\\.0\"/> \\[sync\\]$"))
                    .match(sent[0])
                    .hasMatch())
        << sent[0].toStdString();
    EXPECT_EQ(commStates, std::vector<qint32>{0});

    connection.hostChannelReceived(QStringLiteral("<LinkDescription/>"));
    for (const QString &name : {QStringLiteral("GuestIn"), QStringLiteral("CancelReply")})
        connection.hostChannelReceived(qorbusitest::SchemaNamed(name + QStringLiteral("Schema_I"), name));
    connection.hostChannelReceived(QStringLiteral("<CancelReply xmlns=\"x-schema:CancelReplySchema_I\" RoomNum=\"1\"/>"));
    EXPECT_EQ(replies, QStringList{QStringLiteral("CancelReply")});
    EXPECT_EQ(connection.ReplyGetCount(), 2);
    // A GuestIn is nothing the server answers with.
    connection.hostChannelReceived(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"1\"/>"));
    EXPECT_EQ(replies.size(), 1);
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040067u));
    EXPECT_TRUE(connection.QorError().Description().contains(QStringLiteral("\"GuestIn\"")));
}

TEST(BusiConnection, ALinkAliveOfAnotherDatabaseUserTakesTheChannelDown)
{
    BusiConnection connection;
    std::vector<qint32> commStates;
    connection.setHostChannel([&](const QString &, bool) { return true; });
    BusiConnection::Events events;
    events.changeCommState = [&](qint32 state) { commStates.push_back(state); };
    connection.setEvents(events);
    connection.setHostChannelState(0);
    ASSERT_TRUE(connection.Connect(2));
    connection.hostChannelReceived(QStringLiteral("<LinkDescription/>"));
    // Without a database there is no user of its own: no server user
    // matches, and the workstation never counts as logged in.
    connection.hostChannelReceived(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"120000\" UserID=\"QORIF\"/>"));
    EXPECT_FALSE(connection.LinkAliveReceived());
    EXPECT_EQ(commStates, (std::vector<qint32>{0, -2}));
    EXPECT_TRUE(connection.QorError().Description().contains(QStringLiteral("with different DbUser:\"QORIF\"")));
}

TEST(BusiConnection, WithoutAChannelOrDatabaseConnectIsRefused)
{
    BusiConnection connection;
    EXPECT_FALSE(connection.Connect(1));
    EXPECT_EQ(connection.QorError().Number(), qint32(0x80040029u));
    EXPECT_EQ(connection.GetCommState(), -2);
}

} // namespace
