// The NWS payment driver on the rig: requests to 220-character records as a
// table, the application's answers to replies, the answer checks, answers
// for another card (a released request's) that must not complete the
// outstanding one, the send time-out on the virtual clock, the bounded
// wait of the next request, and masked card data.
#include "drivers/common/DriverRig.h"

#include "core/RecordFields.h"
#include "drivers/payment/ParseNWSClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// These attributes come back in the checks: GuestNum lands at position 106 of the record, the
// digits of WS-12 or K3 form the terminal number, and SequenceNum 11 has to reappear in the reply.
// The trailing blank separates them from whatever attribute a test appends.
const char *const Who = R"(GuestNum="G77" SequenceNum="11" WSNum="WS-12" KeyCoder="K3" PathId="1" )";
const QString Card = QStringLiteral("4111111111111111");

// An answer: processing id, entry mode, card, guest, status, the fields
// from 153 on.
QString Answer(QChar id, QChar mode, const QString &card, const QString &guest, QChar status,
               const QString &from153 = QString(), const QString &start = QString(), const QString &ref = QString())
{
    // The record starts out blank, so a field left empty reads as spaces. put takes positions
    // counted from 1 and overwrites as many characters as the value has, which keeps the length at
    // 220 as long as the value ends inside the record. An empty value replaces nothing.
    QString r(220, u' ');
    auto put = [&r](int pos, const QString &v) { r.replace(pos - 1, v.size(), v); };
    put(1, QString(id));
    put(11, QString(mode));
    put(12, card);
    put(38, start);
    put(106, guest);
    put(114, ref);
    put(152, QString(status));
    put(153, from153);
    return r;
}

class NwsTest : public DriverRig
{
protected:
    // Calling this again inside one test starts the driver anew, which the table tests use to
    // begin a row with no request outstanding. Attributes carry the NWS prefix here, while
    // setOption takes the name from the underscore on.
    void startWith(const QString &attrs = QString()) { start(QStringLiteral("NWS"), RegisterPaymentDrivers, attrs); }
    // Returns the single record sent. With none or several it returns a short text such as "<0
    // records>", which fails the callers' length check of 220 and shows the count in the failure
    // message.
    QString one(const QString &xml)
    {
        const QStringList sent = send(xml);
        return sent.size() == 1 ? sent[0] : QStringLiteral("<%1 records>").arg(sent.size());
    }
    // The three values are filled in by one arg call, so a percent sign inside a value is not
    // taken for a placeholder. The extra attributes must not repeat one already in the template,
    // because XML forbids duplicates in an element.
    QString author(const QString &more = QString())
    {
        return QStringLiteral(R"(<CcAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="238.00" %2 %3/>)")
            .arg(Card, QLatin1String(Who), more);
    }
};

TEST(NwsRecordTest, AmountsAndMasking)
{
    // The amount field holds 11 digits of cents without a sign: 238.00 becomes 23800, padded to
    // 00000023800. 999999999.99 just fills it, and 1000000000.00 would need 12 digits. The sign
    // comes back separately, with X for an amount that cannot be used, zero included.
    const std::tuple<const char *, const char *, char> cases[] = {
        {"238.00", "00000023800", '+'}, {"999999999.99", "99999999999", '+'}, {"1000000000.00", "", 'X'},
        {"-10.00", "00000001000", '-'}, {"0", "", 'X'},                      {"abc", "", 'X'}};
    for (const auto &[amount, field, sign] : cases) {
        QChar s;
        const QString digits = ParseNWSClass::AmountField(QLatin1String(amount), s);
        EXPECT_EQ(s, QChar(QLatin1Char(sign))) << amount;
        // For the X cases the expected field is empty and the returned digits are not compared;
        // callers have to go by the sign.
        if (*field) {
            EXPECT_EQ(digits, QLatin1String(field)) << amount;
        }
    }
    QString record(220, u' ');
    // QString indexes count from 0, so 11, 30 and 65 are the record positions 12 (card), 31
    // (expiry) and 66 (track 2). The track repeats both card number and expiry, so masking the
    // first two fields alone would fail the checks below.
    record.replace(11, 16, Card);
    record.replace(30, 4, QStringLiteral("2612"));
    record.replace(65, 21, QStringLiteral("4111111111111111=2612"));
    const QString masked = ParseNWSClass::MaskCardFields(record);
    // Masking has to keep the length, so that positions in a masked record still match those of
    // the real one.
    EXPECT_EQ(masked.size(), 220);
    EXPECT_FALSE(masked.contains(QStringLiteral("41111111"))) << masked.toStdString();
    EXPECT_FALSE(masked.contains(QStringLiteral("2612")));
}

TEST_F(NwsTest, RequestsBecomeRecords)
{
    startWith(QStringLiteral(R"(NWS_Send_MerchantID="Y")"));
    const struct
    {
        // Each pair is a position counted from 1 and the text expected there; just that stretch is
        // compared. In the first row 00000012 at position 2 comes from WS-12. In the second,
        // SecondAuth 25.00 replaces the total at position 44 as 00000002500. The refund of -10.00
        // carries R at position 10 and its amount without sign, and a settlement without WSNum has
        // a terminal number of zeros.
        QString xml;
        std::vector<std::pair<int, const char *>> fields;
    } cases[] = {
        {author(QStringLiteral(R"(StartDate="2201" IssueNumber="3" MerchantId="M1")")),
         {{1, "Y00000012AK4111111111111111   261200022013 "},
          {44, "0000002380000000000000"},
          {66, "    "},
          {106, "G77     WS-12       "},
          {134, "M1 "},
          {152, " "}}},
        {author(QStringLiteral(R"(SecondAuth="25.00" Track2="4111111111111111=2612" RequestType="1")")),
         {{10, "AS"}, {38, "      0000000250"}, {66, "4111111111111111=2612 "}}},
        // A deposit is keyed in even with track data.
        {author(QStringLiteral(R"(Track2="4111=2612" RequestType="2")")), {{11, "M"}, {66, "     "}}},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="-10.00" AuthNum="A123" AudittrialNum="REF9" %2/>)")
             .arg(Card, QLatin1String(Who)),
         {{1, "N00000012RK"}, {44, "00000001000"}, {114, "REF9             "}, {152, "AA123    "}}},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="5" ExpyDate=" " GuestNum="G1"/>)").arg(Card),
         {{1, "N00000000SK"}, {31, "2601"}}},
    };
    for (const auto &c : cases) {
        const QString record = one(c.xml);
        // An ASSERT, because the comparisons by position mean nothing on a record of another
        // length.
        ASSERT_EQ(record.size(), 220) << record.toStdString();
        for (const auto &[position, content] : c.fields)
            EXPECT_EQ(record.mid(position - 1, qstrlen(content)), QLatin1String(content))
                << position << " in " << record.toStdString();
        EXPECT_FALSE(sink.shown.join(u' ').contains(QStringLiteral("41111111")));
        // A request sent while another is outstanding is held back, so the row's request is
        // cancelled and the loop given a turn. Without this the next row would get no record.
        send(QStringLiteral(R"(<CancelRequest WSNum="2" PathId="1"/>)"));
        loop.advance(0);
    }
    // Both options are changed on the running driver and must apply to the next request. With
    // source K the terminal number is taken from KeyCoder K3 instead of WSNum, giving 00000003,
    // and the 15 merchant positions from 134 stay blank although MerchantId is given.
    setOption(QStringLiteral("_TerminalID_Source"), QStringLiteral("K"));
    setOption(QStringLiteral("_Send_MerchantID"), QStringLiteral("N"));
    const QString record = one(author(QStringLiteral(R"(MerchantId="M1")")));
    EXPECT_EQ(record.mid(1, 8), QStringLiteral("00000003"));
    EXPECT_EQ(record.mid(133, 15), QString(15, u' '));
}

TEST_F(NwsTest, RequestsAnsweredWithoutTheApplication)
{
    startWith();
    // A missing amount or a blank inside the card number is answered RY, an amount out of range
    // UR. An authorisation refuses negative amounts; a settlement takes them as refunds, so its
    // rows cover zero and the 12-digit amount.
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid amount.")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid creditcard number")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="-10.00" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: invalid amount or max. amount exceeded")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="0" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: invalid amount or max. amount exceeded")"},
        {QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount="0" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: max. amount exceeded")"},
        {QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount="1000000000.00" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: max. amount exceeded")"},
    };
    for (const auto &[xml, part] : cases) {
        // Nothing may reach the application, and the one answer comes at once. No request stays
        // outstanding, so the rows can share one driver.
        EXPECT_TRUE(send(xml).isEmpty()) << xml.toStdString();
        ASSERT_EQ(sink.received.size(), 1) << xml.toStdString();
        EXPECT_TRUE(ActionText(sink.received[0]).contains(QLatin1String(part))) << ActionText(sink.received[0]).toStdString();
    }
}

TEST_F(NwsTest, AnswersBecomeReplies)
{
    // Processing ids * and Y are accepted, while N is refused even with status A. Status P, or an
    // approval without a number, gives LocalAuth. For D and R the text follows a longer run of
    // dots than the six for Q and Z; the expected parts leave the closing quote off, so what
    // follows the text is not checked.
    const struct
    {
        const char *action;
        QString answer;
        std::vector<const char *> parts;
    } cases[] = {
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'A', QStringLiteral("123456")),
         {R"(AnswerStat="OK")", R"(AuthNum="123456")"}},
        {"CcAuthor", Answer(u'Y', u'K', Card, QStringLiteral("G77"), u'P', QStringLiteral("123456")),
         {R"(AnswerStat="OK")", R"(AuthNum="LocalAuth")"}},
        {"CcAuthor", Answer(u'*', u'S', Card, QStringLiteral("G77"), u'A', QStringLiteral("9"), QStringLiteral("2201")),
         {R"(StartDate="2201")"}},
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'A', QString(), QStringLiteral("2201")),
         {R"(AuthNum="LocalAuth")"}},
        {"CcSettl", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'A', QString(), QString(), QStringLiteral("TRX42")),
         {R"(AnswerStat="OK")", R"(TransNum="TRX42")"}},
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'D', QStringLiteral("..............DECLINED")),
         {R"(AnswerStat="DN")", R"(ClearText="DECLINED)"}},
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'R', QStringLiteral("..............CALL")),
         {R"(AnswerStat="RF")", R"(ClearText="CALL)"}},
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'Q', QStringLiteral("......gave up")),
         {R"(ClearText="User quit - gave up)"}},
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'Z', QStringLiteral("......line")),
         {R"(ClearText="Communication error - line)"}},
        {"CcAuthor", Answer(u'*', u'K', Card, QStringLiteral("G77"), u'?'),
         {R"(AnswerStat="DN" ClearText="Request unsuccessfull: Received unexpected answer status from NWS: ?")"}},
        {"CcAuthor", Answer(u'N', u'K', Card, QStringLiteral("G77"), u'A'),
         {R"(AnswerStat="RY" ClearText="Request unsuccessfull - unexpected processing id")"}},
        // A masked card number of the same card is this request's answer.
        {"CcAuthor", Answer(u'*', u'K', QStringLiteral("XXXXXXXXXXXX1111"), QStringLiteral("G77"), u'A', QStringLiteral("7")),
         {R"(AnswerStat="OK")", R"(CreditcardNum="4111111111111111")"}},
    };
    for (const auto &c : cases) {
        startWith();
        send(QStringLiteral(R"(<%1 CreditcardNum="%2" TotalAmount="20" %3/>)")
                 .arg(QLatin1String(c.action), Card, QLatin1String(Who)));
        const QStringList reply = receive(c.answer);
        ASSERT_EQ(reply.size(), 1) << c.answer.toStdString();
        for (const char *part : c.parts)
            EXPECT_TRUE(reply[0].contains(QLatin1String(part))) << part << " in " << reply[0].toStdString();
        // The answer record built here holds no sequence number, so the driver must have taken it
        // from the request it kept.
        EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(SequenceNum="11")")));
        // The first answer ended the request. The same record again finds nothing pending and
        // leaves just a monitor line.
        EXPECT_TRUE(receive(c.answer).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record ignored: no pending request")));
    }
}

TEST_F(NwsTest, AnswerChecks)
{
    // The guest number check has two strengths: Y turns a mismatch into a failed reply, while W
    // lets the approval through and writes a warning to the monitor.
    startWith(QStringLiteral(R"(NWS_Check_GuestNum="Y")"));
    send(author());
    QStringList reply = receive(Answer(u'*', u'K', Card, QStringLiteral("G78"), u'A', QStringLiteral("1")));
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(ClearText="Request unsuccessfull - guestnumber not matching")")));
    startWith(QStringLiteral(R"(NWS_Check_GuestNum="W")"));
    send(author());
    reply = receive(Answer(u'*', u'K', Card, QStringLiteral("G78"), u'A', QStringLiteral("1")));
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(AnswerStat="OK")")));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Warning: received unexpected guestnum, recd: G78  expd: G77")));
    startWith(QStringLiteral(R"(NWS_Check_CardNum="Y")"));
    send(author());
    // No request in this test used this card. With the check on, such an answer ends the request
    // with the mismatch text, whereas the late answer in the next test belongs to a released
    // request and is ignored.
    reply = receive(Answer(u'*', u'K', QStringLiteral("5500000000000004"), QStringLiteral("G77"), u'A'));
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].contains(QStringLiteral("creditcard number not matching"))) << reply[0].toStdString();
    // Cutting at 151 characters removes the status at position 152, so the record can't be judged
    // and is dropped with a monitor line.
    EXPECT_TRUE(receive(Answer(u'*', u'K', Card, QStringLiteral("G77"), u'A').left(151)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record ignored: record too short")));
}

TEST_F(NwsTest, ALateAnswerDoesNotCompleteTheNewerRequest)
{
    startWith();
    send(author());
    loop.advance(10000); // released by the send time-out
    // One record sent shows that the time-out has freed the driver; otherwise this request would
    // be held back.
    ASSERT_EQ(send(QStringLiteral(R"(<CcAuthor CreditcardNum="5500000000000004" TotalAmount="9" SequenceNum="12"/>)")).size(), 1);
    // The first card's late approval.
    EXPECT_TRUE(receive(Answer(u'*', u'K', Card, QStringLiteral("G77"), u'A', QStringLiteral("111111"))).isEmpty());
    // The second request has no GuestNum, so its answer leaves that field blank. The reply must
    // carry sequence number 12 and the decline, not the approval that came in for the first card.
    const QStringList reply
        = receive(Answer(u'*', u'K', QStringLiteral("5500000000000004"), QString(), u'D', QStringLiteral("..............NO")));
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(SequenceNum="12")")));
    EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(AnswerStat="DN")")));
}

TEST_F(NwsTest, ARequestWaitsUntilTheOutstandingOneIsReleased)
{
    startWith();
    ASSERT_EQ(send(author()).size(), 1);
    const QString second = QStringLiteral(R"(<CcSettl CreditcardNum="4222222222222222" TotalAmount="5" SequenceNum="12"/>)");
    const QString third = QStringLiteral(R"(<CcSettl CreditcardNum="4333333333333333" TotalAmount="5" SequenceNum="13"/>)");
    EXPECT_TRUE(send(second).isEmpty());
    loop.advance(500);
    EXPECT_TRUE(send(third).isEmpty());
    sink.clear();
    // Received is called directly because the test looks at the records sent afterwards, not at
    // the reply. The turn of the loop that follows lets the waiting request go out.
    driver->Received(Answer(u'*', u'K', Card, QStringLiteral("G77"), u'A', QStringLiteral("1")));
    loop.advance(0);
    // Just one of the two waiting requests may go out, and it is the one that came first.
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("4222222222222222")));
    // The second stays outstanding; the third waits until the second's send
    // time-out (10 s from its send, the link never started) releases it,
    // and then goes out; it is never answered busy.
    auto thirdSent = [this] {
        for (const QString &record : sink.sent)
            if (record.contains(QStringLiteral("4333333333333333")))
                return true;
        return false;
    };
    // The time-out runs from the second request's send: after 9900 ms it still holds the driver,
    // and 1200 ms more makes 11100, past the 10000 limit.
    loop.advance(9900);
    EXPECT_FALSE(thirdSent()) << "the second still holds the system";
    loop.advance(1200);
    EXPECT_TRUE(thirdSent());
    for (const QString &xml : sink.received)
        EXPECT_FALSE(ActionText(xml).contains(QStringLiteral(R"(SequenceNum="13")"))) << ActionText(xml).toStdString();
}

} // namespace
