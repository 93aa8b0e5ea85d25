// The CTC point-of-sale driver on the rig: inquiries and postings of the
// numbered messages, and the replies of the same reference.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Divides a message into its seven-character head and the body.
const QChar Stx(0x02);
// The head is a length of three places and a reference of four. The length counts Stx and the
// body: 1 + 14 = 15. The body is type 11, outlet 03, station 04 and the room right-aligned in
// eight places.
const QString Inquiry = QStringLiteral(" 150002") + Stx + QStringLiteral("110304     101");

// Fields have fixed widths and no separators, so a change of one width moves all that follow. The
// date is day first: 221004 must come out as 041022. The pm flag follows the four digits of the
// time.
QString Posting(const char *type, const char *time = "0636", QChar pm = u'0')
{
    QString m
        = QStringLiteral("1570003") + Stx + QLatin1String(type) + QStringLiteral("0304     101") + QStringLiteral("01");
    const int subtotals[] = {1095, 0, 0, 0, 0, 0, 0, 200};
    // Eight subtotals of ten digits each, filled with zeros. With the tax and the tip added next
    // they make up the total: 1095 + 200 + 100 + 697 = 2092.
    for (int s : subtotals)
        m += QString::number(s).rightJustified(10, u'0');
    m += QStringLiteral("0000000100") + QStringLiteral("0000000697") + QStringLiteral("0000002092")
         + QStringLiteral("00001") + QStringLiteral("221004") + QLatin1String(time) + pm + QStringLiteral("    ")
         + QStringLiteral("0099") + QStringLiteral("001") + QStringLiteral("07") + QStringLiteral("1");
    return m;
}

// A message as an action document carries it: the XML text codes control
// characters as U+F8E0 and up.
QString InXml(const QString &message)
{
    return QString(message).replace(Stx, QStringLiteral("&#xF8E2;"));
}

class CtcTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("CTC"), RegisterPosDrivers); }
};

TEST_F(CtcTest, InquiriesAndPostingsOfTheSystemGoToThePms)
{
    // PostNum carries the complete message to the PMS. It comes back in the answer, and the reply
    // is built from it.
    EXPECT_EQ(
        receive(Inquiry),
        QStringList{ActionText(
            QStringLiteral(R"(<PostInquiry MaximumGuestsNum="4" PostInformation="101" PostNum="%1" RequestType="12"/>)")
                .arg(InXml(Inquiry)))});
    // Seven characters of head plus the announced 157. This catches a slip in the widths above
    // before the driver sees it.
    ASSERT_EQ(Posting("12").size(), 164);
    const QStringList posted = receive(Posting("12"));
    ASSERT_EQ(posted.size(), 1);
    for (const char *part :
         {R"(Subtotal1="1095")",    R"(Subtotal2="0")",      R"(Subtotal8="200")",  R"(Tax1="100")",
          R"(Tip="697")",           R"(TotalAmount="2092")", R"(CheckNum="00001")", R"(Date="041022")",
          R"(Time="063600")",       R"(UserID="0099")",      R"(Covers="1")",       R"(PaymentMethod="7")",
          R"(PostRoute="7")",       R"(ServingTime="1")",    R"(RequestType="4")",  R"(CreditlimitOverride="N")",
          R"(PostListItemNum="1")", R"(WSNum="4")",          R"(SalesOutlet="03")", R"(PostInformation="101")"})
        EXPECT_TRUE(posted[0].contains(QLatin1String(part))) << part << " in " << posted[0].toStdString();
    // Type 14 posts to an account, with RequestType 1 and without the room fields. The flag does
    // not move 12:30, since it is pm already, while 06:36 becomes 18:36 below.
    const QStringList account = receive(Posting("14", "1230", u'1'));
    ASSERT_EQ(account.size(), 1);
    EXPECT_TRUE(account[0].contains(QStringLiteral("RequestType=\"1\"")));
    EXPECT_TRUE(account[0].contains(QStringLiteral("Time=\"123000\"")));
    EXPECT_FALSE(account[0].contains(QStringLiteral("PostInformation")));
    EXPECT_FALSE(account[0].contains(QStringLiteral("CreditlimitOverride")));
    EXPECT_TRUE(receive(Posting("13", "0636", u'1')).value(0).contains(QStringLiteral("Time=\"183600\"")));
    // 32 and 36 are types the driver itself sends as replies; coming in, they are reported and not
    // passed on.
    for (const char *type : {"32", "36", "10"}) {
        EXPECT_TRUE(
            receive(QStringLiteral(" 150002") + Stx + QLatin1String(type) + QStringLiteral("0304     101")).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Received unexpected record type"))) << type;
    }
}

// No inquiry or posting is received first: type, reference, outlet and station of a reply all come
// from the PostNum of the answer.
TEST_F(CtcTest, ThePmsAnswersBecomeRepliesOfTheSameReference)
{
    const QString list = QStringLiteral(
        R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1"><PostListItem RoomNum="101" GuestName="Smith" )"
        R"(GuestFormattedname="Mr John Smith of Exeter"/><PostListItem RoomNum="101" GuestName="Jones"/>)"
        R"(<PostListItem RoomNum="101"/></PostList>)");
    // A name is put in capitals, cut or filled to 16 places and followed by its number in two. The
    // formatted name goes before the plain one, and a guest without a name still takes a place.
    // With Stx this makes 1 + 6 + 3 * 18 = 61, the length in the head.
    const QString body = QStringLiteral("320304") + QStringLiteral("MR JOHN SMITH OF 1")
                         + QStringLiteral("JONES").leftJustified(16) + QStringLiteral(" 2") + QString(16, u' ')
                         + QStringLiteral(" 3");
    EXPECT_EQ(send(list.arg(InXml(Inquiry))), QStringList{QStringLiteral("061") + QStringLiteral("0002") + Stx + body});
    const QString answer
        = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" AnswerStat="%2"/>)");
    struct Case
    {
        QString request;
        const char *status;
        const char *reply; // nullptr: nothing
    };
    // The meaning of a status depends on the request in PostNum: OK confirms a posting but has no
    // reply for an inquiry, and CO gives 34 for an inquiry and 37 for a posting.
    const Case cases[] = {
        {Inquiry, "IA", "31"},
        {Inquiry, "NG", "33"},
        {Inquiry, "CO", "34"},
        {Inquiry, "OK", nullptr},
        {Posting("12"), "OK", "36"},
        // A posting the PMS refuses is refused to the system.
        {Posting("12"), "CO", "37"},
        {Posting("14"), "NG", "37"},
    };
    for (const Case &c : cases) {
        // The reference follows the three places of the length, so 0002 or 0003 must return
        // unchanged.
        const QString reference = c.request.mid(3, 4);
        const QStringList expected = c.reply ? QStringList{QStringLiteral("007") + reference + Stx
                                                           + QLatin1String(c.reply) + QStringLiteral("0304")}
                                             : QStringList();
        EXPECT_EQ(send(answer.arg(InXml(c.request), QLatin1String(c.status))), expected) << c.status;
    }
    send(answer.arg(InXml(Inquiry), QStringLiteral("OK")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("CTC-Parser - unsupported status in PostAnswer")));
    // PostNum holds a reply of type 32 here instead of a request, so no answer can be formed from
    // it.
    EXPECT_TRUE(
        send(answer.arg(InXml(QStringLiteral("0070002") + Stx + QStringLiteral("320304")), QStringLiteral("OK")))
            .isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("CTC-Parser - error parsing send record")));
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("CTC-Parser is not configured to send this record")));
}

} // namespace
