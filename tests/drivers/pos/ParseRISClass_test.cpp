// The RIS 2000 point-of-sale driver on the rig: inquiries and postings of
// the terminal, the guest record with its charge flags and the refusal.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Outlet 01, user 0001, room 0101, guest 3, check 54321 and three amounts.
const QString Posting = QStringLiteral("30100010101354321") + QStringLiteral("000070,00") + QStringLiteral("000070,48")
                        + QStringLiteral("000070,51");

class RisTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("RIS"), RegisterPosDrivers); }
    // Wraps the items in a list whose PostNum is the terminal's inquiry. The guest record takes
    // its outlet, user and room from there.
    QString list(const QString &items)
    {
        return QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="10100010101">%1</PostList>)")
            .arg(items);
    }
};

TEST_F(RisTest, InquiriesAndPostingsOfTheTerminalGoToThePms)
{
    // The record reads as type 1, outlet 01, user 0001 and room 0101. WSNum joins outlet and user,
    // and the room loses its leading zero. The record has no date or time, so the driver adds
    // them.
    EXPECT_EQ(
        receive(QStringLiteral("10100010101")),
        QStringList{QStringLiteral(
            R"(<PostInquiry Date="260105" MaximumGuestsNum="8" PostInformation="101" PostNum="10100010101" RequestType="4" Time="120000" WSNum="010001"/>)")});
    // Guards the fixed layout: 17 characters of head and three amounts of 9 make 44.
    ASSERT_EQ(Posting.size(), 44);
    // The amounts lose their comma and become 7000, 7048 and 7051, which add up to the total of
    // 21099. The guest digit 3 is left out, as the selector is off by default.
    EXPECT_EQ(
        receive(Posting),
        QStringList{ActionText(
            QStringLiteral(
                R"(<PostSimple CheckNum="54321" Date="260105" PostNum="%1" PostType="C" RequestType="4" RoomNum="101" )"
                R"(SalesOutlet="01" Subtotal1="7000" Subtotal2="7048" Subtotal3="7051" Time="120000" TotalAmount="21099" UserID="0001" WSNum="010001"/>)")
                .arg(Posting))});
    // Type 2 is the guest record the driver itself sends, so it is not expected from the terminal
    // and raises no action.
    EXPECT_TRUE(receive(QStringLiteral("2xyz")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unexpected record type")));
    // A room of zeros is no room.
    EXPECT_FALSE(receive(QStringLiteral("10100010000")).value(0).contains(QStringLiteral("PostInformation")));
}

TEST_F(RisTest, TheGuestSelectorNamesTheGuestWhenSwitchedOn)
{
    // With the selector on, the digit after the room names the guest, and the room is passed as
    // PostInformation as well.
    start(QStringLiteral("RIS"), RegisterPosDrivers, QStringLiteral("RIS_UseGuestSelector=\"Y\""));
    const QStringList posted = receive(Posting);
    ASSERT_EQ(posted.size(), 1);
    EXPECT_TRUE(posted[0].contains(QStringLiteral("PostListItemNum=\"3\""))) << posted[0].toStdString();
    EXPECT_TRUE(posted[0].contains(QStringLiteral("PostInformation=\"101\"")));
    QString noGuest = Posting;
    // Index 11 is the guest digit, after one character of type, two of outlet, four of user and
    // four of room. A 0 there selects nobody.
    noGuest[11] = u'0';
    EXPECT_FALSE(receive(noGuest).value(0).contains(QStringLiteral("PostListItemNum")));
}

TEST_F(RisTest, TheGuestRecordFlagsWhoMayBeCharged)
{
    // One guest for each rule: a formatted name longer than its slot, a guest barred by NoPost,
    // one with a credit limit of 0, and one with credit but no name.
    const QString items = QStringLiteral(
        R"(<PostListItem RoomNum="101" GuestName="Smith" GuestFormattedname="Mr John Smith of Exeter"/>)"
        R"(<PostListItem RoomNum="101" GuestName="Jones" NoPost="Y"/>)"
        R"(<PostListItem RoomNum="101" GuestName="Brown" CreditLimit="0"/>)"
        R"(<PostListItem RoomNum="101" CreditLimit="100"/>)");
    const QStringList sent = send(list(items));
    ASSERT_EQ(sent.size(), 1);
    // 11 characters of head, eight name slots of 16 and eight flags: 11 + 128 + 8 = 147. Slot n,
    // counted from 0, begins at 11 + 16 * n, which gives the offsets used below.
    EXPECT_EQ(sent[0].size(), 147);
    EXPECT_EQ(sent[0].left(11), QStringLiteral("20100010101"));
    EXPECT_EQ(sent[0].mid(11, 16), QStringLiteral("Mr John Smith of"));
    EXPECT_EQ(sent[0].mid(27, 16), QStringLiteral("Jones").leftJustified(16));
    EXPECT_EQ(sent[0].mid(59, 16), QString(16, u' '));
    // The flags stand in the order of the slots. Guests 1 and 4 may be charged, 2 and 3 may not,
    // and the four unused slots are 0.
    EXPECT_EQ(sent[0].right(8), QStringLiteral("10010000"));
    start(QStringLiteral("RIS"), RegisterPosDrivers, QStringLiteral("RIS_UseNoPost=\"N\" RIS_UseCreditlimit=\"N\""));
    // With both checks switched off the same four guests all get a 1, while unused slots keep
    // their 0.
    EXPECT_EQ(send(list(items)).value(0).right(8), QStringLiteral("11110000"));
}

TEST_F(RisTest, ARefusedInquiryCarriesTheTextAndPostingsGetNoAnswer)
{
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    // The refusal keeps the shape of the guest record: the text takes the first slot, the other
    // seven are blank (7 * 16 = 112), and the zero flags let nobody be charged.
    EXPECT_EQ(
        send(answer.arg(QStringLiteral("10100010101"), QStringLiteral(R"(AnswerStat="NG" ClearText="Room vacant")"))),
        QStringList{QStringLiteral("20100010101") + QStringLiteral("Room vacant").leftJustified(16) + QString(112, u' ')
                    + QStringLiteral("00000000")});
    EXPECT_TRUE(send(answer.arg(QStringLiteral("10100010101"), QStringLiteral(R"(AnswerStat="OK")"))).isEmpty());
    // PostNum tells the two apart. It holds the whole posting here, type 3 in front, so even a
    // refusal sends nothing.
    EXPECT_TRUE(send(answer.arg(Posting, QStringLiteral(R"(AnswerStat="NG")"))).isEmpty());
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("RIS-Parser is not configured to send this record")));
}

} // namespace
