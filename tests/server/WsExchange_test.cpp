// The workstation exchange: channel choice, queue names, labels, link
// records and the way back of answers.
#include "actions/XmlLogicModule.h"
#include "layers/CommMainClass.h"
#include "server/WsExchange.h"
#include "xml/XmlDocClass.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

// The choice goes by precedence: the name IACT or a true third argument gives the table even
// though a port is set, then a port other than 0 gives TCP, and port 0 leaves the queues.
TEST(WsExchange, TheChannelFollowsTheServersRow)
{
    using C = WsExchange::Channel;
    EXPECT_EQ(WsExchange::ChooseChannel(QStringLiteral("IACT"), 5020), C::Table);
    // Differs from the next check only in the third argument, which shows that the flag alone
    // outweighs port 5020.
    EXPECT_EQ(WsExchange::ChooseChannel(QStringLiteral("srv"), 5020, true), C::Table);
    EXPECT_EQ(WsExchange::ChooseChannel(QStringLiteral("srv"), 5020), C::Tcp);
    EXPECT_EQ(WsExchange::ChooseChannel(QStringLiteral("SERV12_S"), 0), C::Queues);
}

// The first argument is the machine in front of the private queue part. The prefix tells the
// direction: QOR_ for the server's queue, PMS_ for the workstation's, both followed by the
// server's name. FormatName only puts DIRECT=OS: in front and leaves the path as it is.
TEST(WsExchange, QueueNamesCarryTheSideAndTheServersName)
{
    EXPECT_EQ(WsExchange::ServerQueuePath(QStringLiteral("S"), QStringLiteral("SERV12_S")),
              QStringLiteral("S\\private$\\QOR_SERV12_S"));
    EXPECT_EQ(WsExchange::WorkstationQueuePath(QStringLiteral("W"), QStringLiteral("SERV12_S")),
              QStringLiteral("W\\private$\\PMS_SERV12_S"));
    EXPECT_EQ(WsExchange::FormatName(QStringLiteral("W\\private$\\PMS_X")), QStringLiteral("DIRECT=OS:W\\private$\\PMS_X"));
}

// Being handed up, timed and recoverable are separate properties of a label: SyncCheck is timed,
// yet neither handed up nor recoverable, while AsyncData is handed up but not timed.
TEST(WsExchange, OnlyDataLabelsGoUp)
{
    EXPECT_TRUE(WsExchange::IsHandedUp(WsExchange::SyncData));
    EXPECT_TRUE(WsExchange::IsHandedUp(WsExchange::AsyncData));
    EXPECT_FALSE(WsExchange::IsHandedUp(WsExchange::SyncCheck));
    EXPECT_FALSE(WsExchange::IsHandedUp(QStringLiteral("Syncdata")));
    EXPECT_TRUE(WsExchange::IsTimed(WsExchange::SyncCheck));
    EXPECT_FALSE(WsExchange::IsTimed(WsExchange::AsyncData));
    EXPECT_FALSE(WsExchange::IsRecoverable(WsExchange::SyncCheck));
    // TCP is a byte stream without message limits, so each record gets the character U+0004 at its
    // end to mark where it stops.
    EXPECT_EQ(WsExchange::TcpRecord(QStringLiteral("<LinkAlive/>")), QStringLiteral("<LinkAlive/>\u0004"));
}

// The library version gets 8. in front, so 13.14.0 becomes 8.13.14.0. The parts must be compared
// as numbers: as text, 8.13 would sort before 8.4 and count as too old. A part too large for 32
// bits, such as 99999999999, makes the version too old, not new.
TEST(WsExchange, LibraryVersionsAndLinkEnds)
{
    EXPECT_EQ(WsExchange::BusiVersionOf(QStringLiteral("13.14.0")), QStringLiteral("8.13.14.0"));
    EXPECT_FALSE(WsExchange::IsBusiVerTooOld(QStringLiteral("8.13.14.0")));
    EXPECT_FALSE(WsExchange::IsBusiVerTooOld(QStringLiteral("8.4.0")));
    EXPECT_TRUE(WsExchange::IsBusiVerTooOld(QStringLiteral("8.3.2.1")));
    EXPECT_TRUE(WsExchange::IsBusiVerTooOld(QStringLiteral("8.99999999999.0")));
    // The first element has to spell out std::pair, because the list's type is deduced from it
    // alone. The values 0 and 4 test both sides of the range 1 to 3.
    for (const auto &[type, passes] : {std::pair{1, true}, {2, true}, {3, true}, {4, false}, {0, false}})
        EXPECT_EQ(WsExchange::LinkEndPassesOn(type), passes) << type;
}

TEST(WsExchange, LinkRecordsToAWorkstationCarryTheUserAndTheReason)
{
    // One document serves both records: the second Create call replaces the first record, and
    // SelectRootElement has to follow each call so that the reads start at the new root.
    XmlDocClass doc;
    doc.Init(QStringLiteral("N"), true);
    WsExchange::CreateLinkAlive(doc, QStringLiteral("y6"), WsExchange::InvalidCryptKey);
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("LinkAlive"));
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("UserID")).toString(), QStringLiteral("y6 (Invalid CryptKey)"));
    // The call passes no date or time, so only the length of six characters can be checked.
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Date")).toString().size(), 6);
    EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("Time")).toString().size(), 6);
    WsExchange::CreateLinkPmsConfRefusal(doc, QStringLiteral("y6"));
    doc.SelectRootElement();
    EXPECT_EQ(doc.GetElementName(), QStringLiteral("LinkPmsConf"));
    EXPECT_TRUE(doc.GetAttrNameVal(QStringLiteral("UserID")).toString().endsWith(QStringLiteral(" (Insufficient BusiVers)")));
}

// The targets are looked for in steps: the request's index first, then the workstation's name, and
// if neither is found, a broadcast if the flag allows it.
TEST(WsExchange, AnswersGoBackToTheirRequestOrWorkstationAndBroadcastOnlyWhenAllowed)
{
    QList<WsEntry> table(4);
    table[0].MsqIdx = Variant(qint32(0));
    table[0].WSNum = Variant(QStringLiteral("Internal"));
    table[1].MsqIdx = Variant(qint32(3));
    table[1].WSNum = Variant(QStringLiteral("WS1"));
    table[2].MsqIdx = Variant(qint32(5));
    table[2].WSNum = Variant(QStringLiteral("WS2"));
    table[3].MsqIdx = Variant(qint32(7));
    table[3].WSNum = Variant(QStringLiteral("WS3"));
    // Only index 7 is asynchronous, which sets WS3 apart from the other workstations in the
    // broadcast case.
    const auto state = [](const Variant &idx) { return idx.integerValue() == 7 ? qint16(CommAsyn) : qint16(CommSync); };
    const auto ids = [](const QList<Variant> &list) {
        QList<qint64> out;
        for (const Variant &v : list)
            out.append(v.integerValue());
        return out;
    };
    // The index leads to WS2 and the name to WS1; the result 5 shows that the index wins.
    EXPECT_EQ(ids(WsExchange::ReplyTargets(table, Variant(qint32(5)), Variant(QStringLiteral("WS1")), true, state)),
              QList<qint64>{5});
    EXPECT_EQ(ids(WsExchange::ReplyTargets(table, Variant(), Variant(QStringLiteral("WS1")), true, state)),
              QList<qint64>{3});
    // Neither index 9 nor WS9 is in the table, so the record is broadcast to 3 and 5; the server's
    // entry 0 and the asynchronous 7 are left out. The parentheses keep the macro from splitting
    // the list at its comma.
    EXPECT_EQ(ids(WsExchange::ReplyTargets(table, Variant(qint32(9)), Variant(QStringLiteral("WS9")), true, state)),
              (QList<qint64>{3, 5}));
    EXPECT_TRUE(WsExchange::ReplyTargets(table, Variant(), Variant(QStringLiteral("WS9")), false, state).isEmpty());
    // The server's own entry is never a target.
    EXPECT_TRUE(
        WsExchange::ReplyTargets(table, Variant(qint32(0)), Variant(QStringLiteral("Internal")), false, state).isEmpty());
}

} // namespace
