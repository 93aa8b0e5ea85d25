// The Sable 100NT point-of-sale driver on the rig: the sequence check,
// inquiries and postings, the guest answer with credit limits, refusals and
// posting answers.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Pads to nine digits, so 140 becomes "000000140". A longer number is not cut and would shift
// every field behind it.
QString Amount(int value)
{
    return QString::number(value).rightJustified(9, u'0');
}

// Puts one posting record together. Type "G" takes a 12-character field where the others take 8 +
// 1, so "F" comes to 15 + 9 + 90 + 36 + 19 = 169 characters and "G" to 172.
QString Posting(QChar type, QChar sequence)
{
    // The date is month, day, year here and turns into "260105" in the request; the time gains
    // seconds and becomes "140500".
    QString r = QString(type) + sequence + QStringLiteral("01/05/26") + QStringLiteral("14:05");
    // The trailing "1" belongs to the second branch alone and comes back as PostListItemNum. For
    // "G" the part before the slash is dropped, so "I/101" is expected as PostInformation "101".
    r += type == u'G' ? QStringLiteral("I/101").leftJustified(12) : QStringLiteral("101").leftJustified(8) + u'1';
    // Ten slots of nine digits must be there even when empty. The expected request names Subtotal1
    // alone, which shows that zero amounts are left out.
    const int subtotals[] = {2000, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int s : subtotals)
        r += Amount(s);
    // After the total and the first tax come two zero amounts, which the request omits too. Then
    // follow the covers, the outlet with a leading blank, the user padded to ten, and the check
    // number, whose leading zero is kept.
    r += Amount(2140) + Amount(140) + Amount(0) + Amount(0) + QStringLiteral("02") + QStringLiteral(" 1")
         + QStringLiteral("Anna").leftJustified(10) + QStringLiteral("02001");
    return r;
}

class SabTest : public DriverRig
{
protected:
    void SetUp() override
    {
        start(QStringLiteral("SAB"), RegisterPosDrivers, QStringLiteral("SAB_SendCreditlimit=\"Y\""));
    }
};

// The order of the records matters, because each one is compared with the indicator of the one
// before it. Inserting or moving a line changes what counts as a repeat.
TEST_F(SabTest, InquiriesAndPostingsPassTheSequenceCheck)
{
    // PostNum is the whole inquiry record with its blanks. The PMS hands it back in its answer,
    // and the reply to the system is built from it.
    EXPECT_EQ(
        receive(QStringLiteral("A1101     ")),
        QStringList{QStringLiteral(
            R"(<PostInquiry MaximumGuestsNum="6" PostInformation="101" PostNum="A1101     " RequestType="12"/>)")});
    // Another room does not help: the indicator "1" alone makes this a repeat.
    EXPECT_TRUE(receive(QStringLiteral("A1102     ")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Message will be ignored (out of sequence).")));
    EXPECT_TRUE(receive(Posting(u'F', u'1')).isEmpty()) << "the posting repeats the indicator";
    // The length is asserted first, so that a slip in the helper shows up here and not as a
    // puzzling parse result.
    ASSERT_EQ(Posting(u'F', u'2').size(), 169);
    EXPECT_EQ(
        receive(Posting(u'F', u'2')),
        QStringList{QStringLiteral(R"(<PostRequest CheckNum="02001" Covers="2" Date="260105" PostInformation="101" )"
                                   R"(PostListItemNum="1" PostNum="F2" PostType="C" RequestType="12" SalesOutlet="1" )"
                                   R"(Subtotal1="2000" Tax1="140" Time="140500" TotalAmount="2140" UserID="Anna"/>)")});
    ASSERT_EQ(Posting(u'G', u'3').size(), 172);
    const QStringList g = receive(Posting(u'G', u'3'));
    ASSERT_EQ(g.size(), 1);
    EXPECT_TRUE(g[0].contains(QStringLiteral("PostInformation=\"101\"")));
    EXPECT_TRUE(g[0].contains(QStringLiteral("Subtotal1=\"2000\"")));
    // Blank indicators never repeat; another type letter still counts.
    EXPECT_EQ(receive(QStringLiteral("A 101     ")).size(), 1);
    EXPECT_EQ(receive(QStringLiteral("A 101     ")).size(), 1);
    // "X4" raises no request, yet its 4 is remembered, so the valid inquiry that follows with the
    // same 4 is dropped.
    EXPECT_TRUE(receive(QStringLiteral("X4")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("A4101     ")).isEmpty());
}

// Every guest takes 49 characters: limit 9, name 29, a "$" and 10 for the room. With a head of 10
// the entries start at 10, 59, 108 and 157, and the offsets below follow from that.
TEST_F(SabTest, TheGuestAnswerCarriesCreditLimits)
{
    const QString list = QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)");
    // One guest for each way of treating a limit: a normal amount, zero, a negative one, and one
    // whose hundredths need ten digits and no longer fit the field.
    const QString items
        = QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Smith" CreditLimit="1500.50"/>)"
                         R"(<PostListItem RoomNum="101" GuestFormattedname="Mrs Jones" CreditLimit="0"/>)"
                         R"(<PostListItem RoomNum="101" CreditLimit="-10"/>)"
                         R"(<PostListItem RoomNum="101" GuestName="Big" CreditLimit="10000000"/>)");
    const QStringList sent = send(list.arg(QStringLiteral("A1101     "), items));
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].left(10), QStringLiteral("C1101     "));
    ASSERT_EQ(sent[0].size(), 10 + 4 * 49);
    // The limit is sent in hundredths, so 1500.50 becomes 150050, padded to nine digits.
    EXPECT_EQ(sent[0].mid(10, 49),
              QStringLiteral("000150050") + QStringLiteral("SMITH").leftJustified(29) + u'$' + QString(10, u' '));
    // A limit of zero is sent as all nines, whereas the negative and the oversized one below are
    // sent as zeros.
    EXPECT_EQ(sent[0].mid(59, 9), QStringLiteral("999999999"));
    // Without a GuestName the formatted name takes its place.
    EXPECT_EQ(sent[0].mid(68, 29), QStringLiteral("MRS JONES").leftJustified(29));
    EXPECT_EQ(sent[0].mid(108, 9), QStringLiteral("000000000"));
    EXPECT_EQ(sent[0].mid(157, 9), QStringLiteral("000000000"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Invalid credit limit amount.")));
    // A "B" inquiry by name: room shown with the name, and in the first entry.
    const QStringList d = send(list.arg(QStringLiteral("B2SMITH       "), items));
    ASSERT_EQ(d.size(), 1);
    EXPECT_EQ(d[0].left(14), QStringLiteral("D2SMITH       "));
    // The head is 14 characters long here, so the first name starts at 14 + 9 = 23 and the room at
    // 23 + 29 + 1 = 53. The second entry lies 49 further on, and its room field at 102 stays
    // blank.
    EXPECT_EQ(d[0].mid(23, 29), QStringLiteral("101/SMITH").leftJustified(29));
    EXPECT_EQ(d[0].mid(53, 10), QStringLiteral("101").leftJustified(10));
    EXPECT_EQ(d[0].mid(102, 10), QString(10, u' '));
    // With the option off, even the guest with a limit of 1500.50 is sent as all nines.
    start(QStringLiteral("SAB"), RegisterPosDrivers, QStringLiteral("SAB_SendCreditlimit=\"N\""));
    EXPECT_EQ(send(list.arg(QStringLiteral("A1101     "), items)).value(0).mid(10, 9), QStringLiteral("999999999"));
}

// The first letter of PostNum decides the reply: "A" gives an "E" record on refusal and nothing on
// "OK", while "F" gives an "O" record whose third character is 1 for accepted and 0 for refused.
// An unknown letter is passed over without an error.
TEST_F(SabTest, RefusalsAndPostingAnswers)
{
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    const Case cases[] = {
        {answer.arg(QStringLiteral("A1101     "), QStringLiteral(R"(AnswerStat="NG" ClearText="Room vacant")")),
         {QStringLiteral("E1") + QStringLiteral("ROOM VACANT").leftJustified(20)}},
        {answer.arg(QStringLiteral("A1101     "), QStringLiteral(R"(AnswerStat="OK")")), {}},
        {answer.arg(QStringLiteral("F2"), QStringLiteral(R"(AnswerStat="OK" RoomNum="101" CheckNum="2001")")),
         {QStringLiteral("O21") + QStringLiteral("101/CHECK # 2001").leftJustified(20)}},
        // A posting the PMS refuses is refused to the system.
        {answer.arg(QStringLiteral("F2"), QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit")")),
         {QStringLiteral("O20") + QStringLiteral("CREDIT LIMIT").leftJustified(20)}},
        {answer.arg(QStringLiteral("X2"), QStringLiteral(R"(AnswerStat="OK")")), {}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString() << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
}

} // namespace
