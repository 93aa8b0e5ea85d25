// The Squirrel V.3 point-of-sale driver on the rig: key and name inquiries,
// postings in both record formats, the sequence check, the list replies
// with credit limits and the answers.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/ParseSQ3Class.h"
#include "drivers/pos/PosDrivers.h"
#include "core/QorErrorModule.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

QString Amount(int value)
{
    return QString::number(value).rightJustified(9, u'0');
}

// A posting: head, the type's part, subtotals 200, 1, 2, 3, 4 (and three
// more when enhanced), total 250, taxes 14, 5, 6, tip 7, service 8, tail.
QString Posting(QChar type, QChar seq, bool enhanced = false)
{
    // The head is 19 characters long. "0708" is outlet 7 and payment method 8, and the date
    // 12-31-07 becomes "071231" in the request.
    QString r = QString(type) + seq + QStringLiteral("0708") + QStringLiteral("12-31-07") + QStringLiteral("15:02");
    if (type == u'F')
        r += QStringLiteral("101").leftJustified(8) + QStringLiteral("1").leftJustified(9)
             + QStringLiteral("SMITH").leftJustified(30);
    else if (type == u'G')
        r += QStringLiteral("ACCOUNT1").leftJustified(12);
    else
        r += QStringLiteral("101").leftJustified(19) + QStringLiteral("FOLIO").leftJustified(30);
    // Brings the part before the amounts to a fixed length: 66 for "F", 61 for "G" and 68 for "K".
    // Only "G" needs filling, from 31 characters; for the others this just restates the length.
    r = r.leftJustified((type == u'F' ? 5 : type == u'G' ? 0 : 7) + 61, u' ');
    // The small amounts all differ within the subtotals, so a value read from the wrong slot shows
    // up in the request.
    for (int s : {200, 1, 2, 3, 4})
        r += Amount(s);
    // The three extra subtotals go between the fifth and the total, which moves everything behind
    // them by 27 characters.
    if (enhanced)
        for (int s : {10, 20, 30})
            r += Amount(s);
    // The total of 250 is deliberately not the sum of its parts, so a test can tell whether it was
    // taken from the record or worked out.
    for (int s : {250, 14, 5, 6, 7, 8})
        r += Amount(s);
    // Covers, user, check number and serving time close the record with 22 characters. The check
    // number keeps its leading zero, while the others lose theirs.
    return r + QStringLiteral("02") + QStringLiteral("ANNA").leftJustified(10) + QStringLiteral("01517601")
           + QStringLiteral("03");
}

class Sq3Test : public DriverRig
{
protected:
    void SetUp() override
    {
        // Credit limits are switched on for the list replies; a test that needs other options
        // starts the driver again.
        start(QStringLiteral("SQ3"), RegisterPosDrivers, QStringLiteral("SQ3_SendCreditlimit=\"Y\""));
    }
};

TEST_F(Sq3Test, InquiriesOfTheTerminalGoToThePms)
{
    // PostNum already begins with the letter of the reply: "A" turns into "C", "B" into "D", "M"
    // into "N" and a posting into "O". Outlet and payment method are taken out of it. An inquiry
    // has no date of its own, so the rig's clock supplies it.
    EXPECT_EQ(
        receive(QStringLiteral("A10708101     ")),
        QStringList{QStringLiteral(
            R"(<PostInquiry Date="260105" MaximumGuestsNum="9" PaymentMethod="8" PostInformation="101" PostNum="C1101     " RequestType="4" SalesOutlet="7" Time="120000"/>)")});
    EXPECT_TRUE(receive(QStringLiteral("B20708ACCOUNT12345")).value(0).contains(QStringLiteral("RequestType=\"5\"")));
    // A name inquiry brings its own limit of guests behind the 30 characters of the name; "004"
    // becomes 4. The key inquiry above has no such field and asks for 9.
    const QString name = QStringLiteral("M3") + QStringLiteral("SMITH").leftJustified(30) + QStringLiteral("004");
    const QString raised = receive(name).value(0);
    for (const char *part :
         {R"(PostNum="N3")", R"(PostInformation="SMITH")", R"(MaximumGuestsNum="4")", R"(RequestType="8")"})
        EXPECT_TRUE(raised.contains(QLatin1String(part))) << part << " in " << raised.toStdString();
    // The 3 was used by the inquiry just before, so this record falls to the sequence check before
    // its missing length can matter.
    EXPECT_TRUE(receive(QStringLiteral("M3SMITH")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Record ignored. Message out of sequence")));
    EXPECT_TRUE(receive(QStringLiteral("X4")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected record type")));
}

// The most guests of a name inquiry are numeric text other than zero, taken
// as a whole number halves to even; zero or text that is no number gives 9.
TEST_F(Sq3Test, TheMostGuestsOfANameInquiryAreReadAsANumber)
{
    const std::pair<const char *, const char *> cases[] = {
        {"1.5", "2"}, {"2.5", "2"}, {"1e3", "1000"}, {" 12", "12"}, {"0.0", "9"}, {"000", "9"}, {"x", "9"},
    };
    char sequence = '1';
    for (const auto &[most, number] : cases) {
        SCOPED_TRACE(most);
        // Goes one up before each use and from 9 back to 1, so no two neighbouring records share
        // an indicator. Otherwise the sequence check would drop a case before its number was read.
        sequence = sequence == '9' ? '1' : char(sequence + 1);
        const QString name
            = QStringLiteral("M") + QLatin1Char(sequence) + QStringLiteral("SMITH").leftJustified(30) + QLatin1String(most);
        const QString raised = receive(name).value(0);
        EXPECT_TRUE(raised.contains(QStringLiteral("MaximumGuestsNum=\"%1\"").arg(QLatin1String(number))))
            << raised.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // Beyond 16 bits: the overflow error, and no inquiry with a guessed count.
    sequence = sequence == '9' ? '1' : char(sequence + 1);
    EXPECT_TRUE(receive(QStringLiteral("M") + QLatin1Char(sequence) + QStringLiteral("SMITH").leftJustified(30)
                        + QStringLiteral("9e9"))
                    .isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
}

// The three types differ in length and in where the guest is found, so the same amounts start at
// 66, 61 and 68.
TEST_F(Sq3Test, PostingsByTheirLayouts)
{
    ASSERT_EQ(Posting(u'F', u'7').size(), 187);
    ASSERT_EQ(Posting(u'G', u'8').size(), 182);
    ASSERT_EQ(Posting(u'K', u'9').size(), 189);
    EXPECT_EQ(
        receive(Posting(u'F', u'7')),
        QStringList{QStringLiteral(
            R"(<PostRequest CheckNum="01517601" Covers="2" Date="071231" GuestName="SMITH" GuestNum="1" PaymentMethod="8" )"
            R"(PostNum="O7" PostType="C" RequestType="5" RoomNum="101" SalesOutlet="7" ServiceCharge1="8" ServingTime="3" )"
            R"(Subtotal1="200" Subtotal2="1" Subtotal3="2" Subtotal4="3" Subtotal5="4" Tax1="14" Tax2="5" Tax3="6" )"
            R"(Time="150200" Tip="7" TotalAmount="250" UserID="ANNA"/>)")});
    // An account posting puts the account in RoomNum and has no guest name or number of its own;
    // guest 1 is named in their place.
    const QString g = receive(Posting(u'G', u'8')).value(0);
    EXPECT_TRUE(g.contains(QStringLiteral("PostListItemNum=\"1\""))
                && g.contains(QStringLiteral("RoomNum=\"ACCOUNT1\"")))
        << g.toStdString();
    const QString k = receive(Posting(u'K', u'9')).value(0);
    EXPECT_TRUE(k.contains(QStringLiteral("RequestType=\"1\"")) && k.contains(QStringLiteral("GuestName=\"FOLIO\"")))
        << k.toStdString();
    host.queued.clear();
    // One character short is enough to refuse the record. The PMS hears nothing, and the driver
    // queues an "O" record with the indicator, a 0 for refused and the length it expected, 187.
    EXPECT_TRUE(receive(Posting(u'F', u'1').left(186)).isEmpty());
    EXPECT_EQ(queued(), QStringList{QStringLiteral("O10") + QStringLiteral("Error in length:187").leftJustified(20)});
    EXPECT_EQ(host.queued.at(0).priority, 4);
}

TEST_F(Sq3Test, TheEnhancedFormatAndTheTotalFromItsParts)
{
    // Format "1" expects the three extra subtotals, and the second option has the total worked out
    // from its parts.
    start(QStringLiteral("SQ3"), RegisterPosDrivers,
          QStringLiteral("SQ3_RecordFormat=\"1\" SQ3_Splitting_TotalAmount=\"0\""));
    ASSERT_EQ(Posting(u'F', u'7', true).size(), 214);
    // The total sent is not the 250 of the record: subtotals 270, taxes 25, tip 7 and service
    // charge 8 give 310.
    const QString f = receive(Posting(u'F', u'7', true)).value(0);
    for (const char *part : {R"(Subtotal8="30")", R"(TotalAmount="310")", R"(Tax3="6")"})
        EXPECT_TRUE(f.contains(QLatin1String(part))) << part << " in " << f.toStdString();
}

TEST_F(Sq3Test, ListRepliesAndAnswers)
{
    const QString list = QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)");
    const QString one
        = QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Smith" GuestNum="G1" CreditLimit="1500.5"/>)");
    const QStringList c = send(list.arg(QStringLiteral("C1101     "), one));
    ASSERT_EQ(c.size(), 1);
    // A "C" reply has a fixed size: 10 for the head and nine entries of 48, made of limit 9, name
    // 30 and guest number 9.
    EXPECT_EQ(c[0].size(), 442);
    EXPECT_EQ(c[0].mid(10, 48), QStringLiteral("000150050") + QStringLiteral("Smith").leftJustified(30)
                                    + QStringLiteral("G1").leftJustified(9));
    // The second entry starts at 10 + 48 = 58. It has no guest, yet its limit is filled with nines
    // and not with zeros.
    EXPECT_EQ(c[0].mid(58, 9), QStringLiteral("999999999"));
    // The "D" reply holds one entry: 14 for the head and 39 more, the width of a limit and a name.
    EXPECT_EQ(send(list.arg(QStringLiteral("D2ACCOUNT12345"), one)).value(0).size(), 53);
    const QString n = send(list.arg(QStringLiteral("N3"), one + one)).value(0);
    // An "N" reply grows with its guests. The head is "N3" and a six-digit count, and each entry
    // puts an 8-character room before the 48 of a "C" entry.
    EXPECT_EQ(n.size(), 8 + 2 * 56);
    EXPECT_TRUE(n.startsWith(QStringLiteral("N3000002101     000150050")));
    const QString zero = QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Smith" CreditLimit="0"/>)");
    // A limit of zero is sent as nines, just like an entry without a guest.
    EXPECT_EQ(send(list.arg(QStringLiteral("C1101     "), zero)).value(0).mid(10, 9), QStringLiteral("999999999"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Invalid credit limit amount.")));
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // The letter in PostNum picks the reply. A refused name inquiry has no text record and is
    // answered as a list of zero guests. An accepted posting without a check number shows "-"
    // after the room. Texts keep their case.
    const Case cases[] = {
        {answer.arg(QStringLiteral("C1101     "), QStringLiteral(R"(AnswerStat="NG" ClearText="No guest")")),
         {QStringLiteral("E1") + QStringLiteral("No guest").leftJustified(20)}},
        {answer.arg(QStringLiteral("C1101     "), QStringLiteral(R"(AnswerStat="OK")")), {}},
        {answer.arg(QStringLiteral("N3"), QStringLiteral(R"(AnswerStat="NG")")), {QStringLiteral("N3000000")}},
        {answer.arg(QStringLiteral("O7"), QStringLiteral(R"(AnswerStat="OK" RoomNum="101")")),
         {QStringLiteral("O71") + QStringLiteral("101/-").leftJustified(20)}},
        // A posting the PMS refuses is refused to the terminal.
        {answer.arg(QStringLiteral("O7"), QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit")")),
         {QStringLiteral("O70") + QStringLiteral("Credit limit").leftJustified(20)}},
        {answer.arg(QStringLiteral("X7"), QStringLiteral(R"(AnswerStat="OK")")), {}},
    };
    for (const Case &cs : cases) {
        EXPECT_EQ(send(cs.xml), cs.sent) << cs.xml.toStdString() << " -> " << sink.sent.join(u'|').toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // Leading blanks and zeros are dropped, but a field of zeros must leave one "0" and not an
    // empty text.
    EXPECT_EQ(ParseSQ3Class::GetAmountText(QStringLiteral("      250")), QStringLiteral("250"));
    EXPECT_EQ(ParseSQ3Class::GetAmountText(QStringLiteral("000000000")), QStringLiteral("0"));
}

} // namespace
