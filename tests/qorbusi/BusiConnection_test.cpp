// One workstation connection put together: its message lines and log, and
// the records and replies that travel over the host's channel.
#include "BusiTestKit.h"
#include "support/Printers.h"

#include "qorbusi/BusiConnection.h"

#include <QDir>
#include <QFile>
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

TEST(BusiConnection, RepliesReachTheHostAndAliveChecksAreAnswered)
{
    BusiConnection connection;
    std::vector<QString> sent;
    QStringList replies;
    connection.setHostChannel([&](const QString &record, bool) {
        sent.push_back(record);
        return true;
    });
    BusiConnection::Events events;
    events.getReply = [&](const QString &name, const QString &) { replies << name; };
    connection.setEvents(events);
    connection.setHostChannelState(0);
    ASSERT_TRUE(connection.Connect(2));
    connection.hostChannelReceived(QStringLiteral("<LinkDescription/>"));
    connection.hostChannelReceived(
        qorbusitest::SchemaNamed(QStringLiteral("GuestInSchema_I"), QStringLiteral("GuestIn")));
    connection.hostChannelReceived(QStringLiteral("<GuestIn xmlns=\"x-schema:GuestInSchema_I\" RoomNum=\"1\"/>"));
    EXPECT_EQ(replies, QStringList{QStringLiteral("GuestIn")});
    EXPECT_EQ(connection.ReplyGetCount(), 1);
    EXPECT_EQ(connection.ReplyGetName(0), QStringLiteral("GuestIn"));
    connection.hostChannelReceived(QStringLiteral("<LinkAlive Date=\"261219\" Time=\"120000\"/>"));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("<LinkAlive ")));
    EXPECT_EQ(replies.size(), 1);
}

TEST(BusiConnection, WithoutAChannelConnectIsRefused)
{
    BusiConnection connection;
    EXPECT_FALSE(connection.Connect(1));
    EXPECT_EQ(connection.QorError().Number(), qint32(0x800400A1u));
    EXPECT_EQ(connection.GetCommState(), -2);
}

} // namespace
