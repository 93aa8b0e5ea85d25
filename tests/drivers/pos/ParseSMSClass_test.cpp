// The SMS and KDR point-of-sale driver on the rig: inquiries, postings and
// polls in both layouts, the guest lines stepping through a room's guests
// per workstation, the marked names and the answers.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// An SMS-layout record: type, name block, room 0101, step, mark, amount 495,
// check, outlet, workstation 02, user 0099.
QString Sms(const char *type, const QString &block = QString(30, u' '), const char *step = "01", QChar mark = u'D')
{
    // The fields add up to 3 + 30 + 41 = 74 characters. The 41 behind the name block are what
    // replies repeat, so tests take them with mid(33). The block is padded but not cut, so it must
    // not be longer than 30.
    return QLatin1String(type) + block.leftJustified(30) + QStringLiteral("0101") + QLatin1String(step) + mark
           + QStringLiteral("00") + QStringLiteral("00000000495") + QStringLiteral("00000000") + QStringLiteral("04711")
           + QStringLiteral("03") + QStringLiteral("02") + QStringLiteral("0099");
}

class SmsTest : public DriverRig
{
protected:
    // Starts the SMS layout for every test; the KDR test starts again over it.
    void SetUp() override { start(QStringLiteral("SMS"), RegisterPosDrivers); }
    // The PostNum handed in is a complete inquiry record, since the driver takes type, step and
    // tail of its reply from there. The names are numbered so that a line can be told from its
    // neighbour.
    QString list(const QString &postNum, int guests)
    {
        QString items;
        for (int i = 1; i <= guests; ++i)
            items += QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Guest%1"/>)").arg(i);
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)")
            .arg(postNum, items);
    }
};

TEST_F(SmsTest, InquiriesPostingsAndPollsOfTheSystem)
{
    ASSERT_EQ(Sms("001").size(), 74);
    // The record travels whole as PostNum, while the single values lose their leading zeros: room
    // 0101 becomes "101" and workstation 02 becomes "2".
    EXPECT_EQ(receive(Sms("001")),
              QStringList{ActionText(
                  QStringLiteral(R"(<PostInquiry PostInformation="101" PostNum="%1" RequestType="4" WSNum="2"/>)")
                      .arg(Sms("001")))});
    // The name block is the guest line the system got earlier: 20 for the name, 9 for the position
    // and 1 for the mark. From "(12/15)" the posting takes guest 12. Mark "C" turns the 495 into
    // -495, while "D" leaves it positive.
    const QString block = QStringLiteral("SMITH").leftJustified(20) + QStringLiteral("(12/15)").leftJustified(9) + u' ';
    const QStringList posted = receive(Sms("002", block, "00", u'C'));
    ASSERT_EQ(posted.size(), 1);
    for (const char *part :
         {R"(TotalAmount="-495")", R"(GuestName="SMITH")", R"(PostListItemNum="12")", R"(CheckNum="4711")",
          R"(SalesOutlet="3")", R"(UserID="99")", R"(WSNum="2")", R"(PostInformation="101")"})
        EXPECT_TRUE(posted[0].contains(QLatin1String(part))) << part << " in " << posted[0].toStdString();
    // An underscore in the last place says the name was altered for the device. It would not match
    // the name the PMS knows, so the posting goes out without GuestName.
    const QString markedBlock
        = QStringLiteral("MUELLER").leftJustified(20) + QStringLiteral("(1/1)").leftJustified(9) + u'_';
    const QStringList marked = receive(Sms("002", markedBlock));
    ASSERT_EQ(marked.size(), 1);
    EXPECT_FALSE(marked[0].contains(QStringLiteral("GuestName")));
    EXPECT_TRUE(marked[0].contains(QStringLiteral("TotalAmount=\"495\"")));
    // Without a position in brackets the guest number cannot be read. That is logged, but the
    // posting is still passed on.
    EXPECT_EQ(receive(Sms("002", QStringLiteral("SMITH"))).size(), 1);
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received posting with invalid PostListItemNum")));
    // A poll is answered by the driver and does not reach the PMS. The queue is emptied first so
    // that the count below covers the poll reply alone.
    host.queued.clear();
    EXPECT_TRUE(receive(Sms("009")).isEmpty());
    ASSERT_EQ(queued().size(), 1);
    EXPECT_EQ(queued()[0].size(), 70);
    EXPECT_TRUE(queued()[0].startsWith(QStringLiteral("090POLLING")));
    EXPECT_EQ(host.queued[0].priority, 4);
}

// The driver remembers a position between lists, so the sends below build on each other and their
// order cannot be changed. The position sits at 3 + 20 = 23 and is 9 wide.
TEST_F(SmsTest, GuestLinesStepThroughTheRoomPerWorkstation)
{
    const QString stepping = Sms("001", QString(), "01");
    QStringList positions;
    // Step "01" moves one guest on with each list. The fourth send shows the wrap from the third
    // guest back to the first.
    for (int k = 0; k < 4; ++k)
        positions.append(send(list(stepping, 3)).value(0).mid(23, 9).trimmed());
    EXPECT_EQ(positions, (QStringList{"(1/3)", "(2/3)", "(3/3)", "(1/3)"}));
    EXPECT_EQ(send(list(Sms("001", QString(), "00"), 3)).value(0).mid(23, 9).trimmed(), QStringLiteral("(1/3)"));
    send(list(stepping, 3));
    // A changed number of guests makes the remembered position worthless, so counting starts again
    // at the first.
    EXPECT_EQ(send(list(stepping, 2)).value(0).mid(23, 9).trimmed(), QStringLiteral("(1/2)")) << "another count";
    // The whole line once: reply type "010", the name in capitals, the position, a blank for an
    // unaltered name, and the inquiry's own tail.
    const QString line = send(list(stepping, 1)).value(0);
    EXPECT_EQ(line, QStringLiteral("010") + QStringLiteral("GUEST1").leftJustified(20)
                        + QStringLiteral("(1/1)").leftJustified(9) + u' ' + Sms("001").mid(33));
    // A name the device's character set changes is marked.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("CharPlaceHolder_Def"), false,
              QStringLiteral("|GE_UML|46|46"));
    const QString umlaut
        = send(
              QStringLiteral(
                  R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1"><PostListItem RoomNum="101" GuestName="Müller"/></PostList>)")
                  .arg(Sms("001", QString(), "00")))
              .value(0);
    // "ü" is written as "UE", which makes the name differ from the one in the PMS. The underscore
    // records this, and a posting that returns it is sent without the name.
    EXPECT_EQ(umlaut.mid(3, 30),
              QStringLiteral("MUELLER").leftJustified(20) + QStringLiteral("(1/1)").leftJustified(9) + u'_');
}

TEST_F(SmsTest, AnswersToInquiriesAndPostings)
{
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    // The tail is the same for "001" and "002", since the two records differ in their first three
    // characters only.
    const QString tail = Sms("001").mid(33);
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // A refused inquiry is answered in the "010" form of a guest line, with the text across all 30
    // places of the name block. An accepted posting gives "020" and a refused one "030". "OK" to
    // an inquiry and the unknown type "005" send nothing.
    const Case cases[] = {
        {answer.arg(Sms("001"), QStringLiteral(R"(AnswerStat="NG" ClearText="Room vacant")")),
         {QStringLiteral("010") + QStringLiteral("ROOM VACANT").leftJustified(30) + tail}},
        {answer.arg(Sms("001"), QStringLiteral(R"(AnswerStat="OK")")), {}},
        {answer.arg(Sms("002"), QStringLiteral(R"(AnswerStat="OK" GuestName="Smith")")),
         {QStringLiteral("020") + QStringLiteral("SMITH").leftJustified(30) + tail}},
        // A posting the PMS refuses is refused to the system.
        {answer.arg(Sms("002"), QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit")")),
         {QStringLiteral("030") + QStringLiteral("CREDIT LIMIT").leftJustified(30) + tail}},
        {answer.arg(QStringLiteral("005"), QStringLiteral(R"(AnswerStat="OK")")), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString() << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
}

// The KDR record has wider room, outlet, workstation and user fields but lacks two of the SMS
// fields, which makes 70 characters instead of 74. The driver goes by the name it is started
// under.
TEST_F(SmsTest, TheKdrLayout)
{
    start(QStringLiteral("KDR"), RegisterPosDrivers, QStringLiteral("KDR_SendPollingReply=\"N\""));
    // KDR: room 00101 (5), step, mark, amount, check, outlet 0003, ws 0002, user 00099.
    const QString record = QStringLiteral("001") + QString(30, u' ') + QStringLiteral("00101") + QStringLiteral("01")
                           + QStringLiteral("D") + QStringLiteral("00000000495") + QStringLiteral("04711")
                           + QStringLiteral("0003") + QStringLiteral("0002") + QStringLiteral("00099");
    ASSERT_EQ(record.size(), 70);
    EXPECT_TRUE(receive(record).value(0).contains(QStringLiteral("WSNum=\"2\"")));
    const QString answer = QStringLiteral(
        R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" AnswerStat="NG" ClearText="No"/>)");
    // Here the refused inquiry comes back as "030", where the SMS layout uses "010".
    EXPECT_TRUE(send(answer.arg(record)).value(0).startsWith(QStringLiteral("030NO")));
    // The same record with type "009" is a poll. With the reply switched off nothing is queued,
    // and a monitor line tells why the system gets no answer.
    EXPECT_TRUE(receive(QStringLiteral("009") + record.mid(3)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Polling reply disabled")));
    EXPECT_TRUE(host.queued.empty());
}

} // namespace
