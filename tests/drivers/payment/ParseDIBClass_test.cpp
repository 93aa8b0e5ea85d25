// The DIB payment driver on the rig: the fixed-width records as tables,
// requests to records, the system's answers to replies, the acknowledged
// authorisation that is polled until its final answer, cancels after a
// decline or the send time-out on the virtual clock, the one outstanding
// request and the bounded wait of the next, and masked card data.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"

#include "drivers/payment/DibRecord.h"
#include "drivers/payment/ParseDIBClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The attributes return in the records: GuestNum starts the invoice number, and MerchantId stands
// in authorisations, cancels and polls. SequenceNum 11 is what replies must repeat.
const char *const Who = R"(GuestNum="332530" SequenceNum="11" WSNum="2" PathId="1" MerchantId="M42" )";
// The last four digits, 1394, matter: they follow the guest number 332530 in the invoice
// 3325301394 that answers have to name.
const QString Card = QStringLiteral("4111111111111394");

// An answer of the system in the transaction layout: function, the accept
// character, transaction number, invoice, card type, status and approval.
QString Answer(const QString &function, QChar accept, const QString &trans, const QString &invoice, QChar status,
               const QString &approval = QString(), const QString &cardType = QStringLiteral("VI"))
{
    // Counted from 0, the accept character is at 6, the transaction number at 17, the invoice at
    // 35, the card type at 94 and the status at 96. These positions hold only for an invoice of
    // ten characters; a shorter one moves everything behind it to the left.
    QString record = QStringLiteral("160") + function + accept + QStringLiteral("000000000 ");
    record += AlignLeft(trans, QStringLiteral(" "), 6) + QStringLiteral("010526120000") + invoice;
    record += QStringLiteral("12345") + QString(19 + 4 + 4 + 8 + 8 + 1, u' ');
    record += cardType + status + AlignLeft(approval, QStringLiteral(" "), 6);
    return AlignLeft(record, QStringLiteral(" "), 163);
}

// Fixture around a single DIB driver. Polls and cancels the driver starts itself are queued at the
// host first, so a test that expects them has to advance the clock and then call deliverQueued().
class DibTest : public DriverRig
{
protected:
    void startWith(const QString &attrs = QString()) { start(QStringLiteral("DIB"), RegisterPaymentDrivers, attrs); }
    QString one(const QString &xml)
    {
        // As in the CCC tests, a wrong count becomes text that matches no record.
        const QStringList sent = send(xml);
        return sent.size() == 1 ? sent[0] : QStringLiteral("<%1 records>").arg(sent.size());
    }
    // Two calls without extra attributes give identical requests with the same invoice, which the
    // test of the stale order relies on.
    QString author(const QString &more = QString())
    {
        return QStringLiteral(R"(<CcAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="150.00" %2 %3/>)")
            .arg(Card, QLatin1String(Who), more);
    }
    // Hands the orders the driver queued back to it, as the controller does.
    QStringList deliverQueued()
    {
        // The queue is copied and emptied before sending, so an order queued during Send() stays
        // for the next call instead of changing the list being walked.
        const std::vector<FakeDriverHost::Queued> orders = host.queued;
        host.queued.clear();
        QStringList records;
        for (const FakeDriverHost::Queued &order : orders) {
            qint32 word = 0;
            // Cleared for each order, because the sent records are added up below and would
            // otherwise be counted twice.
            sink.sent.clear();
            driver->Send(order.record, word);
            records += sink.sent;
        }
        return records;
    }
    QString lastReply() const { return sink.received.isEmpty() ? QString() : ActionText(sink.received.last()); }
    // Guest number plus the last four card digits, the key by which an answer finds its request.
    const QString invoice = QStringLiteral("3325301394");
};

TEST(DibRecordTest, RecordsHaveTheirLengthsAndFixedFields)
{
    DibRecord::Transaction t;
    t.amount = QStringLiteral("100");
    const QString bare = DibRecord::authorisation(t);
    // The first three characters give the length of what follows them: 160 for a record of 163.
    EXPECT_EQ(bare.size(), 163);
    EXPECT_TRUE(bare.startsWith(QStringLiteral("160003N000000000 "))) << bare.toStdString();
    EXPECT_EQ(bare.mid(45, 5), QStringLiteral("12345"));
    // The amount is padded with zeros on the left to eight digits, so "100" becomes 00000100.
    EXPECT_EQ(bare.mid(77, 8), QStringLiteral("00000100"));
    EXPECT_EQ(bare.mid(160, 3), QStringLiteral("000"));

    t.track = u';' + QString(37, u'4') + u'?';
    const QString settlement = DibRecord::settlement(t);
    // 163 characters, the track of 39 (37 digits and two sentinels) and the 22 of the stay block
    // make 224; the leading 221 is that less its own three. The H marks a record with the stay
    // block.
    EXPECT_EQ(settlement.size(), 224);
    EXPECT_EQ(settlement.left(3), QStringLiteral("221"));
    EXPECT_EQ(settlement.mid(160, 3), QStringLiteral("039"));
    EXPECT_EQ(settlement.at(16), u'H');

    // With its sentinels this track has 52 characters, exactly MaxTrack, so it has to arrive
    // uncut: 160 + 52 gives the leading 212.
    t.track = u';' + QString(50, u'4') + u'?';
    const QString longTrack = DibRecord::authorisation(t);
    EXPECT_EQ(longTrack.size(), 163 + DibRecord::MaxTrack);
    EXPECT_EQ(longTrack.left(3), QStringLiteral("212"));
    EXPECT_EQ(longTrack.mid(160, 3), QStringLiteral("052"));

    // A cancel names the transaction number and the invoice. It has the full length of an
    // authorisation, but its card, track length and guest name carry no data.
    const QString cancel = DibRecord::cancel(QStringLiteral("015973"), QStringLiteral("3325301394"), QStringLiteral("M42"));
    EXPECT_EQ(cancel.size(), 163);
    EXPECT_TRUE(cancel.startsWith(QStringLiteral("160008N000000000 015973")));
    EXPECT_TRUE(cancel.endsWith(QStringLiteral("0") + QString(35, u' ') + QStringLiteral("000")));
    EXPECT_EQ(cancel.mid(35, 10), QStringLiteral("3325301394"));
    EXPECT_EQ(cancel.mid(103, 21), QStringLiteral("M42        0000000000"));

    // The short layout has no blank before the transaction number, unlike the cancel, and pads the
    // merchant id to eleven characters.
    EXPECT_EQ(DibRecord::poll(QStringLiteral("015973"), QStringLiteral("M42")),
              QStringLiteral("030010N000000000015973M42        "));
    // Year, month, day in; month, day, year out: 050108 becomes 010805.
    EXPECT_EQ(DibRecord::monthDayYear(QStringLiteral("050108")), QStringLiteral("010805"));
}

TEST(DibRecordTest, StatusCharacters)
{
    // Case matters: A is approved, a is declined. Blank counts as approved at this level, but for
    // an authorisation the driver may still take such an answer as a mere acknowledgement and poll
    // for the result.
    const std::pair<QChar, DibRecord::Status> cases[] = {
        {u'A', DibRecord::Status::Approved},       {u'B', DibRecord::Status::Approved},
        {u'C', DibRecord::Status::Approved},       {u' ', DibRecord::Status::Approved},
        {u'7', DibRecord::Status::Approved},       {u'R', DibRecord::Status::Referral},
        {u'X', DibRecord::Status::ExpiredCard},    {u'O', DibRecord::Status::NetworkTimeout},
        {u'D', DibRecord::Status::Declined},       {u'a', DibRecord::Status::Declined},
    };
    for (const auto &[c, status] : cases) {
        const QString answer = Answer(QStringLiteral("003"), u'N', QString(), QStringLiteral("0000000001"), c);
        EXPECT_EQ(DibRecord::status(answer), status) << QString(c).toStdString();
        EXPECT_TRUE(DibRecord::accepted(answer));
    }
    // An answer that does not reach its status character says nothing.
    const QString cut = Answer(QStringLiteral("003"), u'N', QString(), QStringLiteral("0000000001"), u'A').left(96);
    // The status is at position 96, so the first 96 characters end just before it. Padding or
    // guessing here could turn a broken record into an approval.
    EXPECT_EQ(DibRecord::status(cut), DibRecord::Status::Invalid);
    EXPECT_FALSE(DibRecord::accepted(cut));
    // Here the accept character E decides, although the status is an A.
    EXPECT_FALSE(DibRecord::accepted(Answer(QStringLiteral("003"), u'E', QString(), QStringLiteral("1"), u'A')));
}

TEST(DibRecordTest, MaskingLeavesNoCardDataInClear)
{
    DibRecord::Transaction t;
    t.invoice = QStringLiteral("3325301394");
    t.card = QStringLiteral("4111111111111394");
    t.expiry = QStringLiteral("1226");
    // The track repeats the card number, so masking just the card field would still leave it
    // readable at the end of the record.
    t.track = QStringLiteral(";4111111111111394=2612101?");
    const QString record = DibRecord::settlement(t);
    const QString masked = DibRecord::masked(record);
    // The length stays the same, so positions read from a masked monitor line still fit the
    // layout.
    EXPECT_EQ(masked.size(), record.size());
    EXPECT_FALSE(masked.contains(QStringLiteral("41111111"))) << masked.toStdString();
    EXPECT_FALSE(masked.contains(QStringLiteral("1226")));
    // The guest number is the front part of the invoice and has to disappear as well. The first 35
    // characters lie before the invoice and stay as they are.
    EXPECT_FALSE(masked.contains(QStringLiteral("332530")));
    EXPECT_EQ(masked.left(35), record.left(35));
    // A record too short to hold an invoice or a card comes back unchanged.
    EXPECT_EQ(DibRecord::masked(QStringLiteral("030010N000000000")), QStringLiteral("030010N000000000"));
}

TEST(DibAmountTest, AmountsAndRequestTypes)
{
    const struct
    {
        // The sign is returned apart from the digits: S for zero and above, C below zero, X in
        // both for text that is no amount. 1000000.00 converts to nine digits, one more than the
        // record's field holds, and is refused later at the request.
        const char *amount, *digits, *sign;
    } amounts[] = {{"150.00", "15000", "S"}, {"999999.99", "99999999", "S"}, {"1000000.00", "100000000", "S"},
                   {"-25.00", "2500", "C"},  {"0", "0", "S"},                 {"abc", "X", "X"}};
    for (const auto &a : amounts) {
        QString sign;
        EXPECT_EQ(ParseDIBClass::ConvertAmount(QLatin1String(a.amount), sign), QLatin1String(a.digits)) << a.amount;
        EXPECT_EQ(sign, QLatin1String(a.sign)) << a.amount;
    }
    // Unknown bits are dropped, so 8 gives 0. That is a different result from nullopt, which means
    // no number or one beyond 16 bits; the terminal id in the records depends on the difference.
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("257")), 257);
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("8")), 0);
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("40000")), std::nullopt);
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("x")), std::nullopt);
    // A 16-bit integer: a half goes to the even neighbour.
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("2.5")), 2);
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("3.5")), 4);
    // Read by the regional settings, as the test for a number is.
    const RegionalSettings saved = RegionalSettings::current();
    RegionalSettings comma = saved;
    comma.decimalSeparator = QStringLiteral(",");
    comma.groupSeparator = QStringLiteral(".");
    RegionalSettings::setCurrent(comma);
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("2,5")), 2);
    EXPECT_EQ(ParseDIBClass::RequestBits(QStringLiteral("3,5")), 4);
    RegionalSettings::setCurrent(saved);
}

TEST_F(DibTest, RequestsBecomeRecords)
{
    // Terminal ids are given for CN and DP besides the default, so a row shows by its terminal
    // field which request type was recognised.
    startWith(QStringLiteral(R"(DIB_TerminalID_Selector="1" DIB_TerminalID_Default="T0" DIB_TerminalID_CN="TCN" )"
                             R"(DIB_TerminalID_DP="TDP" DIB_AR_PresentFlag="Y")"));
    const struct
    {
        QString xml;
        // Positions count from 1, as in a record description; the loop subtracts one for mid().
        // Only the listed fields are compared, the rest of the record is free.
        std::vector<std::pair<int, const char *>> fields; // position (from 1), content
        // 163 is the bare record; a track adds its own length (";4111=2612?" adds 11, hence 174)
        // and the stay block of a settlement adds 22, hence 185.
        int size;
    } cases[] = {
        {author(QStringLiteral(R"(RequestType="257" GuestName="Jane Roe")")),
         {{1, "160003N000000000 "},
          {24, "010526120000"},
          {36, "3325301394"},
          {51, "4111111111111394   "},
          {70, "1226"},
          {74, "MYYN00015000"},
          {94, "S"},
          {104, "M42        TCN       0Jane Roe"},
          {161, "000"}},
         163},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="-25.00" Track2="4111=2612" RequestType="x" )"
                        R"(AudittrialNum="4711" %2/>)")
             .arg(Card, QLatin1String(Who)),
         {{1, "171003N000000000 "}, {36, "0000004711"}, {74, "2NN"}, {78, "00002500"}, {94, "C"},
          {115, "T0        "}, {161, "011;4111=2612?"}},
         174},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="1" RequestType="40000" GuestNum="123456789012" )"
                        R"(GuestFormattedname="ROE/JANE"/>)")
             .arg(Card),
         {{36, "1234567890"}, {75, "NN"}, {115, "0000000000"}, {126, "ROE/JANE"}},
         163},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="20" AuthNum="_012345" RequestType="2" )"
                        R"(Date="260104" Time="1015" GuestArrival="050108" %2/>)")
             .arg(Card, QLatin1String(Who)),
         {{1, "182022N000000000H"}, {24, "010426101500"}, {94, "S   012345M42        TDP"}, {164, "13        010805      "}},
         185},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="20" AuthNum="LOCAL_AUTH" RequestType="256" %2/>)")
             .arg(Card, QLatin1String(Who)),
         {{24, "010526120000"}, {75, "YY"}, {98, "      "}, {164, "11"}},
         185},
    };
    for (const auto &c : cases) {
        const QString record = one(c.xml);
        EXPECT_EQ(record.size(), c.size) << record.toStdString();
        for (const auto &[position, content] : c.fields)
            EXPECT_EQ(record.mid(position - 1, qstrlen(content)), QLatin1String(content))
                << position << " in " << record.toStdString();
        // The monitor copy never shows the card.
        EXPECT_FALSE(sink.shown.join(u' ').contains(QStringLiteral("41111111"))) << sink.shown.join(u' ').toStdString();
        // Ends the request: the next case starts free.
        receive(Answer(QStringLiteral("003"), u'N', QString(), record.mid(35, 10), u'R'));
    }
}

TEST_F(DibTest, StayDatesInAuthorisationsByOption)
{
    startWith(QStringLiteral(R"(DIB_Auth_DepartureDate="Y")"));
    const QString record = one(author(QStringLiteral(R"(GuestArrival="050108")")));
    // The option adds the stay block, which settlements carry anyway, to an authorisation: 163 +
    // 22 = 185, with 182 in front and the H at position 17.
    EXPECT_EQ(record.size(), 185);
    EXPECT_EQ(record.left(17), QStringLiteral("182003N000000000H"));
    EXPECT_TRUE(record.endsWith(QStringLiteral("11        010805      "))) << record.toStdString();
}

TEST_F(DibTest, RequestsAnsweredWithoutTheSystem)
{
    startWith();
    // Missing or malformed data gives RY; an amount that was given but cannot be used gives UR.
    // 1000000.00 is the first amount whose cents need nine digits.
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral(R"(<CcAuthor CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid request data")"},
        {QStringLiteral(R"(<CcSettl CreditcardNum="4111" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid request data")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="1000000.00" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: max. amount exceeded")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="12x" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: invalid amount")"},
    };
    for (const auto &[xml, part] : cases) {
        // Nothing may reach the system, yet the sender gets its answer with the sequence number it
        // sent.
        EXPECT_TRUE(send(xml).isEmpty()) << xml.toStdString();
        EXPECT_TRUE(lastReply().contains(QLatin1String(part))) << lastReply().toStdString();
        EXPECT_TRUE(lastReply().contains(QStringLiteral("SequenceNum=\"11\"")));
    }
}

TEST_F(DibTest, TheAmountZeroIsApprovedOnlyByTheSystemUnlessChosen)
{
    startWith();
    const QString zero = QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="0.00" %2/>)").arg(Card, Who);
    // Without the option a zero amount travels like any other, and there is no reply until the
    // system answers.
    EXPECT_EQ(one(zero).mid(77, 8), QStringLiteral("00000000"));
    EXPECT_TRUE(sink.received.isEmpty());

    // The new start replaces the driver, so the request left open above does not hold this one
    // back.
    startWith(QStringLiteral(R"(DIB_ZeroAmount_LocalApproval="Y")"));
    EXPECT_TRUE(send(zero).isEmpty());
    EXPECT_TRUE(lastReply().contains(QStringLiteral(R"(AnswerStat="OK")"))) << lastReply().toStdString();
    // The mark keeps a local approval apart from a real one. When it returns in a CcSettl, the
    // approval field of the record is left blank.
    EXPECT_TRUE(lastReply().contains(QStringLiteral(R"(AuthNum="LOCAL_AUTH")")));
    EXPECT_TRUE(lastReply().contains(QStringLiteral("nothing was authorised"))) << lastReply().toStdString();
}

TEST_F(DibTest, AnAcknowledgedAuthorisationIsPolledUntilItsFinalAnswer)
{
    startWith();
    ASSERT_EQ(send(author()).size(), 1);
    // A blank status with a transaction number and no approval is only an acknowledgement: no
    // reply yet, but the number 015973 is kept for the polls.
    EXPECT_TRUE(receive(Answer(QStringLiteral("003"), u'N', QStringLiteral("015973"), invoice, u' ')).isEmpty());
    for (int i = 0; i < 2; ++i) {
        // One poll every three seconds. The short reply neither ends the request nor stops the
        // polling, so the second round looks like the first.
        loop.advance(3000);
        EXPECT_EQ(deliverQueued(), QStringList{QStringLiteral("030010N000000000015973M42        ")});
        // The system's short reply while it has no result yet.
        EXPECT_TRUE(receive(QStringLiteral("030010N000000000015973M42        ")).isEmpty());
    }
    // The approval 012345 reaches the sender as "_012345". A settlement with that AuthNum sends it
    // without the underscore, so the number makes the round trip with its leading zero.
    const QStringList reply = receive(Answer(QStringLiteral("003"), u'N', QStringLiteral("015973"), invoice, u'A',
                                             QStringLiteral("012345")));
    ASSERT_EQ(reply.size(), 1);
    for (const char *part : {"<CcAuthor ", R"(AnswerStat="OK")", R"(AuthNum="_012345")",
                             R"(SequenceNum="11")", R"(WSNum="2")"})
        EXPECT_TRUE(reply[0].contains(QLatin1String(part))) << part << " in " << reply[0].toStdString();
    // Goes past both the next poll and the send time-out of 10 seconds, so a timer left running
    // after the final answer would show up here.
    loop.advance(10000);
    EXPECT_TRUE(deliverQueued().isEmpty());
}

TEST_F(DibTest, AnswersEndTheirRequest)
{
    const struct
    {
        // Either character can refuse: an E in accept overrules the status A.
        QChar accept, status;
        int length;
        const char *part;
        // The referral is the one refusal in this table without a cancel; after the others the
        // driver asks the system to drop the transaction.
        bool cancels;
    } cases[] = {
        {u'N', u'R', 163, R"(AnswerStat="RF" ClearText="Request unsuccessfull: Referral")", false},
        {u'N', u'D', 163, R"(AnswerStat="DN" ClearText="Request unsuccessfull: Decline")", true},
        {u'N', u'X', 163, R"(ClearText="Request unsuccessfull: Expired Card")", true},
        {u'N', u'O', 163, R"(ClearText="Request unsuccessfull: Network Timeout")", true},
        {u'E', u'A', 163, R"x(AnswerStat="DN" ClearText="Request unsuccessfull: invalid data (check input)")x", true},
        // Too short to hold its status: never an approval.
        {u'N', u'A', 60, R"x(AnswerStat="DN" ClearText="Request unsuccessfull: invalid data (check input)")x", true},
    };
    for (const auto &c : cases) {
        startWith();
        send(QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="20" %2/>)").arg(Card, QLatin1String(Who)));
        // The answer is built in full and then cut to the row's length. At 60 characters the
        // status at position 96 is missing, so the row is answered as invalid data.
        const QStringList reply
            = receive(Answer(QStringLiteral("022"), c.accept, QString(), invoice, c.status).left(c.length));
        ASSERT_EQ(reply.size(), 1) << c.part;
        EXPECT_TRUE(reply[0].contains(QLatin1String(c.part))) << reply[0].toStdString();
        // The cancel is queued, not sent together with the reply, so it appears only when the host
        // hands the order back.
        const QStringList cancel = deliverQueued();
        EXPECT_EQ(cancel.size(), c.cancels ? 1 : 0) << c.part;
        if (c.cancels) {
            EXPECT_TRUE(cancel[0].startsWith(QStringLiteral("160008N000000000")));
        }
    }
}

TEST_F(DibTest, ASettlementAnswerBecomesItsReply)
{
    startWith();
    send(QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="20" %2/>)").arg(Card, QLatin1String(Who)));
    const QStringList reply
        = receive(Answer(QStringLiteral("022"), u'N', QString(), invoice, u'A', QString(), QStringLiteral("MC")));
    ASSERT_EQ(reply.size(), 1);
    // TransNum is the invoice; the transaction number of this answer is blank. CardType comes from
    // the answer, not from the card number sent.
    for (const char *part : {"<CcSettl ", R"(AnswerStat="OK")", R"(CardType="MC")", R"(TransNum="3325301394")"})
        EXPECT_TRUE(reply[0].contains(QLatin1String(part))) << part << " in " << reply[0].toStdString();
}

TEST_F(DibTest, AnUnansweredRequestIsCancelledAfterTheSendTimeout)
{
    startWith();
    send(author());
    // Gives the driver a transaction number to put into the later cancel and starts the polling
    // that the foreign answer then stops.
    receive(Answer(QStringLiteral("003"), u'N', QStringLiteral("015973"), invoice, u' '));
    // An answer for another invoice belongs to no request; polling stops.
    EXPECT_TRUE(receive(Answer(QStringLiteral("003"), u'N', QStringLiteral("015973"), QStringLiteral("9999991111"),
                               u'A'))
                    .isEmpty());
    bool ignored = false;
    for (const MonLine &line : sink.mon) {
        const QString shown = line.value.toString();
        ignored |= shown.startsWith(QStringLiteral("Record ignored: no corresponding request. (exp:"));
        // The monitor line names the expected invoice, so it has to be masked: the guest number
        // may not show.
        EXPECT_FALSE(shown.contains(QStringLiteral("332530"))) << shown.toStdString();
    }
    EXPECT_TRUE(ignored);
    // Nine seconds hold neither a poll nor a cancel. The tenth reaches the default send time-out,
    // counted from the request and not from the last answer.
    loop.advance(9000);
    EXPECT_TRUE(deliverQueued().isEmpty());
    loop.advance(1000);
    const QStringList cancel = deliverQueued();
    ASSERT_EQ(cancel.size(), 1);
    EXPECT_TRUE(cancel[0].startsWith(QStringLiteral("160008N000000000 015973"))) << cancel[0].toStdString();
    EXPECT_TRUE(sink.received.isEmpty()); // the controller answers a time-out
    // Three polls three seconds apart, then the request ends.
    for (int i = 0; i < 3; ++i) {
        loop.advance(3000);
        EXPECT_EQ(deliverQueued().size(), 1) << i;
    }
    // After the third poll one more interval passes without an answer, and the request is given
    // up. Orders still queued are dropped, because only the late answer matters next.
    loop.advance(3000);
    host.queued.clear();
    // A late answer finds no request.
    EXPECT_TRUE(receive(Answer(QStringLiteral("003"), u'N', QStringLiteral("015973"), invoice, u'A')).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record ignored: no pending request")));
    // The slot is free again, otherwise this request would have to wait.
    EXPECT_EQ(send(author()).size(), 1);
}

// DefRef1 of a LinkPmsConf is the send time-out as a whole number of seconds,
// halves to the even one; one beyond 32 bits is the overflow error and keeps
// the time-out as it was.
TEST_F(DibTest, TheSendTimeoutFromDefRef1IsRoundedHalfToEven)
{
    // 12.5 goes down and 13.5 goes up, which tells rounding to even from plain rounding up or
    // cutting off. Text that is no number also keeps the 10 seconds, but without an error.
    const struct
    {
        const char *defRef1;
        int seconds;
        bool overflow;
    } cases[] = {{"12.5", 12, false}, {"13.5", 14, false}, {"2147483648", 10, true}, {"x", 10, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.defRef1);
        startWith();
        // Leaves only errors caused by the LinkPmsConf that follows.
        sink.errors.clear();
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.defRef1)));
        ASSERT_EQ(sink.errors.size(), c.overflow ? 1u : 0u);
        if (c.overflow) {
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        }
        ASSERT_EQ(send(author()).size(), 1);
        // Stops one second short of the expected time-out, then adds that second, so both a
        // shorter and a longer time-out fail.
        loop.advance(qint64(c.seconds - 1) * 1000);
        EXPECT_TRUE(deliverQueued().isEmpty());
        loop.advance(1000);
        const QStringList cancel = deliverQueued();
        ASSERT_EQ(cancel.size(), 1);
        EXPECT_TRUE(cancel[0].startsWith(QStringLiteral("16"))) << cancel[0].toStdString();
    }
}

TEST_F(DibTest, AnOrderQueuedForAnEndedRequestLeavesTheNextAlone)
{
    startWith();
    send(author());
    loop.advance(10000); // the time-out queues a cancel
    ASSERT_EQ(host.queued.size(), 1u);
    // Keeps the order back, as if the host had been slow to return it.
    const std::vector<FakeDriverHost::Queued> stale = host.queued;
    host.queued.clear();
    // The referral ends the request before the queued cancel comes back.
    receive(Answer(QStringLiteral("003"), u'N', QString(), invoice, u'R'));
    // This request has the same card, guest and invoice as the ended one, so the invoice alone
    // cannot tell the driver that the cancel belongs to the earlier request.
    ASSERT_EQ(send(author()).size(), 1);
    host.queued = stale;
    EXPECT_TRUE(deliverQueued().isEmpty());
    // The reply shows that the second request was still open and had not been cancelled by the old
    // order.
    EXPECT_EQ(receive(Answer(QStringLiteral("003"), u'N', QString(), invoice, u'R')).size(), 1);
}

TEST_F(DibTest, ARequestWaitsForTheOutstandingOneButNotForever)
{
    startWith();
    ASSERT_EQ(send(author()).size(), 1);
    // The other card number makes it visible in the records which request was sent.
    const QString settle
        = QStringLiteral(R"(<CcSettl CreditcardNum="4222222222222222" TotalAmount="5" %1/>)").arg(Who);
    EXPECT_TRUE(send(settle).isEmpty());
    sink.clear();
    // The referral ends the first request, and advancing by zero lets the waiting settlement go
    // out.
    driver->Received(Answer(QStringLiteral("003"), u'N', QString(), invoice, u'R'));
    loop.advance(0);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("4222222222222222")));

    // The settlement stays outstanding; the next request waits no longer than
    // the send time-out (10 s, the link never started) and is then answered
    // busy, never sent.
    const QString late = QStringLiteral(R"(<CcSettl CreditcardNum="4333333333333333" TotalAmount="5" SequenceNum="12"/>)");
    EXPECT_TRUE(send(late).isEmpty());
    sink.clear();
    // Filters by sequence number, because the settlement ahead runs into its own time-out in the
    // same span and may leave other traffic in the sink.
    auto answersOfTheLateOne = [this] {
        QStringList answers;
        for (const QString &xml : sink.received)
            if (ActionText(xml).contains(QStringLiteral(R"(SequenceNum="12")")))
                answers << ActionText(xml);
        return answers;
    };
    // Looks at everything sent since the last clear, so one call after the final wait covers the
    // whole span.
    auto lateOneSent = [this] {
        for (const QString &record : sink.sent)
            if (record.contains(QStringLiteral("4333333333333333")))
                return true;
        return false;
    };
    // The checks enclose the limit of 10 s: at 9.9 s the request still waits, at 10.5 s it has its
    // answer.
    loop.advance(9900);
    EXPECT_TRUE(answersOfTheLateOne().isEmpty()) << "it still waits just before its send time-out";
    EXPECT_FALSE(lateOneSent());
    loop.advance(600);
    const QStringList answers = answersOfTheLateOne();
    ASSERT_EQ(answers.size(), 1) << sink.received.join(u'\n').toStdString();
    EXPECT_TRUE(answers[0].contains(QStringLiteral(R"(AnswerStat="UR")"))) << answers[0].toStdString();
    EXPECT_TRUE(answers[0].contains(QStringLiteral(R"(ClearText="Request unsuccessfull: DIB is currently busy")")))
        << answers[0].toStdString();
    // A request already answered busy must not go out later, or the card could be charged for
    // something the sender believes has failed.
    loop.advance(20000);
    EXPECT_FALSE(lateOneSent()) << "not sent after its busy answer";
}

// The wait of a request behind the outstanding one is the send time-out in
// 32-bit milliseconds. A time-out whose milliseconds are beyond them leaves
// no bound (a far one) or one long past (a negative one, answered busy at
// once), never a wrapped wait.
TEST_F(DibTest, TheWaitOfARequestFollowsAnyThirtyTwoBitSendTimeout)
{
    // 2147483 seconds are 2147483000 ms and fit into 32 bits, whose limit is 2147483647; 2147484
    // seconds do not. Wrapped, 2147484000 would turn negative and be answered at once, and
    // -2147484000 would turn positive and wait, so each outer row would show the opposite result.
    const struct
    {
        const char *defRef1;
        bool waits;
    } cases[] = {{"2147483", true}, {"2147484", true}, {"-2147483", false}, {"-2147484", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.defRef1);
        startWith();
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(c.defRef1)));
        ASSERT_TRUE(sink.errors.empty());
        ASSERT_EQ(send(author()).size(), 1);
        const QString settle = QStringLiteral(R"(<CcSettl CreditcardNum="4222222222222222" TotalAmount="5" )"
                                              R"(GuestNum="1" SequenceNum="12" WSNum="2" PathId="1"/>)");
        // No record in either case: the request waits or is refused, but it does not overtake the
        // outstanding authorisation.
        EXPECT_TRUE(send(settle).isEmpty());
        // 50 ms is enough for a wait that is already over and far too little for the long ones.
        loop.advance(50);
        bool busy = false;
        for (const QString &xml : sink.received)
            busy = busy
                   || (ActionText(xml).contains(QStringLiteral(R"(SequenceNum="12")"))
                       && ActionText(xml).contains(QStringLiteral(R"(AnswerStat="UR")")));
        EXPECT_EQ(busy, !c.waits);
    }
}

TEST_F(DibTest, CancelRequestOfThePms)
{
    startWith();
    // With nothing outstanding there is nothing to cancel, so no record is sent.
    EXPECT_TRUE(send(QStringLiteral(R"(<CancelRequest WSNum="2" PathId="1"/>)")).isEmpty());
    send(author());
    receive(Answer(QStringLiteral("003"), u'N', QStringLiteral("015973"), invoice, u' '));
    // Unlike the driver's own cancels this one goes out directly, without passing through the
    // host's queue. Repeating it while the first is unanswered sends nothing more.
    EXPECT_EQ(send(QStringLiteral(R"(<CancelRequest WSNum="2" PathId="1"/>)")).size(), 1);
    EXPECT_TRUE(send(QStringLiteral(R"(<CancelRequest WSNum="2" PathId="1"/>)")).isEmpty());
    // An answer to the cancel ends the request without a reply.
    EXPECT_TRUE(receive(Answer(QStringLiteral("008"), u'N', QStringLiteral("015973"), invoice, u'A')).isEmpty());
    // Going out at once shows that the answer to the cancel has freed the slot.
    EXPECT_EQ(send(author()).size(), 1);
}

TEST_F(DibTest, MonitorMask)
{
    startWith();
    DibRecord::Transaction t;
    t.card = Card;
    const QString record = DibRecord::authorisation(t);
    // Checks the masking through the driver's own entry point for monitor data, where the record
    // arrives as a Variant, and not just in DibRecord::masked().
    EXPECT_FALSE(driver->GetMonMask(Variant(record)).contains(Card));
}

} // namespace
