// The Squirrel point-of-sale driver on the rig: inquiries and postings of
// the register, the guest lists, refusals and posting answers built from
// the PMS's actions, the format error through the send road, and records
// repeated out of sequence.
#include "drivers/common/DriverRig.h"

#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The amounts stand side by side with no separator, so each must fill its nine digits: 200 becomes
// "000000200".
QString Amount(int value)
{
    return QString::number(value).rightJustified(9, u'0');
}

// A posting of the register: type, sequence character, room, the guest
// character (F and K), the nine amounts, the tail fields.
QString Posting(QChar type, QChar seq, const QString &room, QChar guest, const QList<int> &amounts,
                const QString &payment = QString())
{
    // An F record is 125 characters long: 15 for type, sequence, date and time, 8 for the room, 1
    // guest character, nine amounts of 9 and a tail of 20. The format error test cuts and extends
    // this length by one, so a changed width here has to be carried there.
    QString record = QString(type) + seq + QStringLiteral("04-10-02") + QStringLiteral("15:02");
    // A G record has 12 characters for the account and no guest character, so its amounts start at
    // offset 27 instead of 24. leftJustified pads but does not cut, so a longer text would shift
    // the fields behind it.
    record += room.leftJustified(type == u'G' ? 12 : 8, u' ');
    if (type != u'G')
        record += guest; // unused in K records
    for (int a : amounts)
        record += Amount(a);
    // The expected requests take CheckNum 5176 from this tail and ServingTime from its last two
    // characters, 01. A payment method comes after it.
    record += QStringLiteral(" 1 1         15176") + QStringLiteral("01");
    return record + payment;
}

// The order is Subtotal1 to Subtotal5, the total, Tax1 and two more amounts. Here 200 + 14 is also
// the stated 214, so these values cannot tell a copied total from a summed one; the test on
// splitting uses 999 for that.
const QList<int> Amounts{200, 0, 0, 0, 0, 214, 14, 0, 0};

// Each test begins with a driver started without options. A test that needs options calls start a
// second time with them.
class SqlTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("SQL"), RegisterPosDrivers); }
};

// One driver serves the whole loop and ignores repeats, so the cases use the sequence characters 1
// to 6 in turn. A new case needs a character that differs from the one before it.
TEST_F(SqlTest, InquiriesAndPostingsOfTheRegisterGoToThePms)
{
    struct Case
    {
        QString record;
        const char *action;
    };
    // PostNum holds what the answer is later built from: an inquiry comes back whole with A turned
    // into C or B into D, a posting as O and its sequence character. Guest character 2 gives
    // PostListItemNum 2, while 5, beyond the four guests asked for, gives 1. The K record has no
    // PostListItemNum; it has RequestType 1 and its payment "07" as 7.
    const Case cases[] = {
        {QStringLiteral("A1101     "),
         R"(<PostInquiry Date="260105" MaximumGuestsNum="4" PostInformation="101" PostNum="C1101     " RequestType="4" Time="120000"/>)"},
        {QStringLiteral("B2ACCOUNT12345"),
         R"(<PostInquiry Date="260105" MaximumGuestsNum="4" PostInformation="ACCOUNT12345" PostNum="D2ACCOUNT12345" RequestType="4" Time="120000"/>)"},
        {Posting(u'F', u'3', QStringLiteral("307"), u'2', Amounts),
         R"(<PostRequest CheckNum="5176" Covers="1" Date="021004" PostInformation="307" PostListItemNum="2" PostNum="O3" )"
         R"(PostType="C" RequestType="4" RoomNum="307" SalesOutlet="1" ServiceCharge1="0" ServingTime="01" Subtotal1="200" )"
         R"(Subtotal2="0" Subtotal3="0" Subtotal4="0" Subtotal5="0" Tax1="14" Time="150200" Tip="0" TotalAmount="214" UserID="1"/>)"},
        {Posting(u'F', u'4', QStringLiteral("307"), u'5', Amounts),
         R"(<PostRequest CheckNum="5176" Covers="1" Date="021004" PostInformation="307" PostListItemNum="1" PostNum="O4" )"
         R"(PostType="C" RequestType="4" RoomNum="307" SalesOutlet="1" ServiceCharge1="0" ServingTime="01" Subtotal1="200" )"
         R"(Subtotal2="0" Subtotal3="0" Subtotal4="0" Subtotal5="0" Tax1="14" Time="150200" Tip="0" TotalAmount="214" UserID="1"/>)"},
        {Posting(u'G', u'5', QStringLiteral("ACCOUNT1234"), u' ', Amounts),
         R"(<PostRequest CheckNum="5176" Covers="1" Date="021004" PostInformation="ACCOUNT1234" PostListItemNum="1" PostNum="O5" )"
         R"(PostType="C" RequestType="4" RoomNum="ACCOUNT1234" SalesOutlet="1" ServiceCharge1="0" ServingTime="01" Subtotal1="200" )"
         R"(Subtotal2="0" Subtotal3="0" Subtotal4="0" Subtotal5="0" Tax1="14" Time="150200" Tip="0" TotalAmount="214" UserID="1"/>)"},
        {Posting(u'K', u'6', QStringLiteral("307"), u' ', {200, 0, 0, 0, 0, 214, 14, 0, 0}, QStringLiteral("07")),
         R"(<PostRequest CheckNum="5176" Covers="1" Date="021004" PaymentMethod="7" PostInformation="307" PostNum="O6" )"
         R"(PostType="C" RequestType="1" RoomNum="307" SalesOutlet="1" ServiceCharge1="0" ServingTime="01" Subtotal1="200" )"
         R"(Subtotal2="0" Subtotal3="0" Subtotal4="0" Subtotal5="0" Tax1="14" Time="150200" Tip="0" TotalAmount="214" UserID="1"/>)"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(c.record), ActionTexts({c.action})) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // An unknown type letter raises no action and leaves a line on the monitor.
    EXPECT_TRUE(receive(QStringLiteral("X1abc")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected record type")));
}

// The refusal is queued for the register, not sent at once, and the malformed record still counts
// for the sequence check: its second arrival gets no second refusal.
TEST_F(SqlTest, AMalformedPostingIsAnsweredWithAFormatErrorAndARepeatIsIgnored)
{
    const QString good = Posting(u'F', u'3', QStringLiteral("307"), u'2', Amounts);
    // 124 and 126 characters, one to either side of the valid 125.
    for (const QString &bad : {good.left(124), good + u' '}) {
        host.queued.clear();
        // Puts another sequence character in between, so that the second malformed F3 record does
        // not directly follow the first one.
        receive(QStringLiteral("A9reset   "));
        EXPECT_TRUE(receive(bad).isEmpty());
        // The answer is O, the sequence character 3, a 0 for refused and 20 characters of text.
        EXPECT_EQ(queued(), QStringList{QStringLiteral("O30Error, wrong format.")});
        ASSERT_EQ(host.queued.size(), 1u);
        EXPECT_EQ(host.queued[0].priority, 4);
        // The queue has to be emptied by hand here, or the first refusal would hide whether the
        // repeat queued another one.
        host.queued.clear();
        EXPECT_TRUE(receive(bad).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Record ignored. Message out of sequence")));
        EXPECT_TRUE(host.queued.empty());
    }
    // Differing only in the type letter is a repeat as well.
    receive(QStringLiteral("A1101     "));
    EXPECT_TRUE(receive(QStringLiteral("B1101     ")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Record ignored. Message out of sequence")));
    // The queued answer comes back as DataThrough and goes out unchanged.
    EXPECT_EQ(send(QStringLiteral(R"(<DataThrough Cryptogram="O30Error, wrong format.  "/>)")),
              QStringList{QStringLiteral("O30Error, wrong format.  ")});
}

TEST_F(SqlTest, TheTotalIsTheSumOfThePartsWhenSoSplit)
{
    start(QStringLiteral("SQL"), RegisterPosDrivers,
          QStringLiteral("SQL_Splitting_TotalAmount=\"0\" SQL_NumberOfSubtotals=\"9\""));
    // With Tax2 the record is 9 longer: parts 200 + 14 + 5 (Tax2) + 1 (tip).
    const QString record = Posting(u'F', u'3', QStringLiteral("307"), u'2', {200, 0, 0, 0, 0, 999, 14, 5, 1, 0});
    // The stated total of 999 must not come through. Adding the parts gives 200 + 14 + 5 + 1 =
    // 220.
    const QStringList raised = receive(record);
    ASSERT_EQ(raised.size(), 1) << record.size();
    EXPECT_TRUE(raised[0].contains(QStringLiteral("TotalAmount=\"220\""))) << raised[0].toStdString();
    EXPECT_TRUE(raised[0].contains(QStringLiteral("Tax2=\"5\"")));
    EXPECT_TRUE(raised[0].contains(QStringLiteral("Tip=\"1\"")));
}

// The first letter of PostNum selects the record: C and D give a guest list or a refusal, O a
// posting answer. Texts are padded to 20 characters behind the prefix.
TEST_F(SqlTest, ThePmsAnswersBecomeTheRegistersRecords)
{
    // An unused place in the guest list: nine nines where the credit limit goes and 30 blanks for
    // the name, 39 characters in all.
    const QString free = QStringLiteral("999999999") + QString(30, u' ');
    // The limit of 15.00 is there to be left out, since without the option the record shows nines.
    // The second guest has both names, and the formatted one must win.
    const QString items
        = QStringLiteral(R"(<PostListItem RoomNum="101" GuestName="Smith" CreditLimit="15.00"/>)"
                         R"(<PostListItem RoomNum="101" GuestName="Jones" GuestFormattedname="Mrs Jones"/>)");
    const QString list = QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="%1">%2</PostList>)");
    const QString answer = QStringLiteral(R"(<PostAnswer xmlns="x-schema:PostAnswerSchema_O" PostNum="%1" %2/>)");
    struct Case
    {
        QString xml;
        QStringList sent;
    };
    // An inquiry answered OK sends nothing, because its proper answer is the list. For a posting,
    // just the exact "OK" gives the 1 of acceptance; "CO" and the lower-case "ok" both give 0.
    // Missing room and guest names become "-".
    const Case cases[] = {
        {list.arg(QStringLiteral("C1101     "), items),
         {QStringLiteral("C1101     ") + QStringLiteral("999999999") + QStringLiteral("Smith").leftJustified(30)
          + QStringLiteral("999999999") + QStringLiteral("Mrs Jones").leftJustified(30) + free.repeated(7)}},
        {list.arg(QStringLiteral("D2ACCOUNT12345"), QString()), {QStringLiteral("D2ACCOUNT12345") + free.repeated(9)}},
        {answer.arg(QStringLiteral("C1101     "), QStringLiteral(R"(AnswerStat="NG" ClearText="Room not occupied")")),
         {QStringLiteral("C1Room not occupied   ")}},
        {answer.arg(QStringLiteral("C1101     "), QStringLiteral(R"(AnswerStat="OK")")), {}},
        {answer.arg(QStringLiteral("O3"), QStringLiteral(R"(AnswerStat="OK" RoomNum="307" GuestName="Smith")")),
         {QStringLiteral("O31307/Smith           ")}},
        {answer.arg(QStringLiteral("O3"), QStringLiteral(R"(AnswerStat="OK")")),
         {QStringLiteral("O31-/-                 ")}},
        // A posting the PMS refuses is refused to the register.
        {answer.arg(QStringLiteral("O3"), QStringLiteral(R"(AnswerStat="CO" ClearText="Credit limit reached")")),
         {QStringLiteral("O30Credit limit reached")}},
        {answer.arg(QStringLiteral("O3"), QStringLiteral(R"(AnswerStat="ok")")),
         {QStringLiteral("O30                    ")}},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(send(c.xml), c.sent) << c.xml.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
    // Nine places are sent whatever the number of guests: 10 characters of PostNum and 9 * 39 make
    // 361.
    EXPECT_EQ(send(list.arg(QStringLiteral("C1101     "), items)).value(0).size(), 361);
    // X1 begins with none of the known answer letters, so no record can be built from it.
    EXPECT_TRUE(send(list.arg(QStringLiteral("X1"), items)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseSquirrelClass/Send/ Error parsing send record")));
    EXPECT_TRUE(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3,
                            QStringLiteral("ParseSquirrelClass/Send/ Parser is not configured to send this record")));
}

TEST_F(SqlTest, CreditLimitsAreSentWhenTheOptionSaysSo)
{
    start(QStringLiteral("SQL"), RegisterPosDrivers, QStringLiteral("SQL_SendCreditlimit=\"Y\""));
    const QStringList sent
        = send(QStringLiteral(R"(<PostList xmlns="x-schema:PostListSchema_O" PostNum="C1101     ">)"
                              R"(<PostListItem RoomNum="101" GuestName="Smith" CreditLimit="1500"/>)"
                              R"(<PostListItem RoomNum="101" GuestName="Jones" CreditLimit="99999999"/>)"
                              R"(<PostListItem RoomNum="101" GuestName="Brown"/></PostList>)"));
    ASSERT_EQ(sent.size(), 1);
    // Places start at 10, 49 and 88, that is 10 + 39 * n. The limit goes out in hundredths: 1500
    // becomes 150000, padded to nine digits.
    EXPECT_EQ(sent[0].mid(10, 9), QStringLiteral("000150000"));
    // 99999999 in hundredths would need ten digits, so the place keeps the nines and the monitor
    // gets a line.
    EXPECT_EQ(sent[0].mid(49, 9), QStringLiteral("999999999"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Invalid credit limit amount.")));
    // A guest without a limit has the same nines as one whose limit does not fit.
    EXPECT_EQ(sent[0].mid(88, 9), QStringLiteral("999999999"));
}

TEST_F(SqlTest, ALinkStartAnnouncesFiveSchemas)
{
    host.linkState = LinkStartReq;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    // The five schemas of the test name lie between the description and the closing LinkAlive: 1 +
    // 5 + 1.
    ASSERT_EQ(sink.received.size(), 7) << "description, three out, two in, LinkAlive";
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.8\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"1\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("FktLogo=\"SQL\"")));
}

} // namespace
