// The BOC payment driver on the rig: requests to FS-separated records, the
// system's answers to replies, the sequence number an answer must echo,
// debit cards and the "*cds!" marker, negative settlements, the one
// outstanding request with its send time-out on the virtual clock and the
// bounded wait of the next, and masked card data.
#include "drivers/common/DriverRig.h"

#include "drivers/payment/ParseBOCClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

const char *const Who = R"(GuestNum="7" SequenceNum="11" WSNum="7" PathId="1" )";
const QString Card = QStringLiteral("4111111111111111");

// A record with "|" for FS, "<" for STX and ">" for ETX.
QString Fs(QString text)
{
    text.replace(u'|', QChar(0x1C));
    text.replace(u'<', QChar(0x02));
    text.replace(u'>', QChar(0x03));
    return text;
}

// The system's answer to sequence number seq, as the framing hands it over.
QString Reply(const QString &seq, const QString &code, const QString &fields)
{
    return QChar(0x01) + QStringLiteral("A1") + QString(16, u' ') + Fs(QStringLiteral("<|") + seq + u' ' + code
                                                                        + u'|' + fields);
}

const QString Approved = QStringLiteral("00|Approved|Chinese text|  4111|  1000| B123|T1|R1| O456| 55555|M|T|");

class BocTest : public DriverRig
{
protected:
    void startWith(const QString &attrs = QString()) { start(QStringLiteral("BOC"), RegisterPaymentDrivers, attrs); }
    QString one(const QString &xml)
    {
        const QStringList sent = send(xml);
        return sent.size() == 1 ? sent[0] : QStringLiteral("<%1 records>").arg(sent.size());
    }
    QString lastReply() const { return sink.received.isEmpty() ? QString() : ActionText(sink.received.last()); }
};

TEST(BocRecordTest, FieldsOfARecord)
{
    const QString record = Fs(QStringLiteral("00|Approved||  4111"));
    EXPECT_EQ(ParseBOCClass::SepField(record, 1, 1), QStringLiteral("00"));
    EXPECT_EQ(ParseBOCClass::SepField(record, 1, 2), QStringLiteral("Approved"));
    // An empty field ends the walk.
    EXPECT_EQ(ParseBOCClass::SepField(record, 1, 3), std::nullopt);
    EXPECT_EQ(ParseBOCClass::SepField(record, 1, 4), std::nullopt);
    EXPECT_EQ(ParseBOCClass::SepField(Fs(QStringLiteral("a|b")), 1, 2), QStringLiteral("b"));
    EXPECT_EQ(ParseBOCClass::SepField(Fs(QStringLiteral("a|b")), 1, 3), std::nullopt);
    EXPECT_EQ(ParseBOCClass::SepField(QStringLiteral("ab"), 5, 1), std::nullopt);
}

TEST_F(BocTest, RequestsBecomeRecords)
{
    startWith(QStringLiteral(R"(BOC_NegativeAmounts="0" BOC_DebitCards="D1, D2")"));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral(R"(<CcAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="10.00" %2/>)").arg(Card, Who),
         Fs(QStringLiteral("7                 <|00 30|0|%1|2612|        1000|      |>F0AD")).arg(Card)},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="100.00" SecondAuth="25.00" Track2="%1=2612101" )"
                        R"(GuestNum="7"/>)")
             .arg(Card),
         Fs(QStringLiteral("1                 <|01 30|1|%1=2612101||        2500|      |>F0AD")).arg(Card)},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="-5" WSNum="  "/>)").arg(Card),
         Fs(QStringLiteral("                  <|02 30|0|%1||        -500|      |>F0AD")).arg(Card)},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="20" AuthNum="A77" %2/>)").arg(Card, Who),
         Fs(QStringLiteral("7                 <|03 10|0|%1||        2000|A77   |>F0AD")).arg(Card)},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="-10.00" AuthNum="A77" %2/>)").arg(Card, Who),
         Fs(QStringLiteral("7                 <|04 02|0|%1||        1000|A77   |>F0AD")).arg(Card)},
        {QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="-10.00" AuthNum="A77" CardType="D2" %2/>)")
             .arg(Card, Who),
         Fs(QStringLiteral("7                 <|05 00|0|%1||        1000|      |>F0AD")).arg(Card)},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="9999999999.99" %2/>)").arg(Card, Who),
         Fs(QStringLiteral("7                 <|06 30|0|%1||999999999999|      |>F0AD")).arg(Card)},
    };
    for (const auto &[xml, record] : cases) {
        EXPECT_EQ(one(xml), record) << xml.toStdString();
        EXPECT_FALSE(sink.shown.join(u' ').contains(Card)) << sink.shown.join(u' ').toStdString();
        send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1"/>)"));
        loop.advance(0);
    }
}

TEST_F(BocTest, RequestsAnsweredWithoutTheSystem)
{
    startWith(QStringLiteral(R"(BOC_NegativeAmounts="1")"));
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral(R"(<CcAuthor TotalAmount="1" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid request data")"},
        {QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount=" " %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid request data")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid creditcard number")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="10000000000.00" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: max. amount exceeded")"},
        {QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount="-3" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: negative amounts are not supported.")"},
        // Only the driver marks a card as not to be authorised.
        {QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount="3" AuthNum="*cds!" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: authorisation number not issued by this interface")"},
    };
    for (const auto &[xml, part] : cases) {
        EXPECT_TRUE(send(xml).isEmpty()) << xml.toStdString();
        EXPECT_TRUE(lastReply().contains(QLatin1String(part))) << lastReply().toStdString();
        EXPECT_TRUE(lastReply().contains(QStringLiteral("SequenceNum=\"11\"")));
    }
}

TEST_F(BocTest, ADebitCardIsMarkedAndSettledAsASale)
{
    startWith(QStringLiteral(R"(BOC_DebitCards="D1")"));
    EXPECT_TRUE(send(QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="5" CardType="D1" %2/>)").arg(Card, Who))
                    .isEmpty());
    EXPECT_TRUE(lastReply().contains(QStringLiteral(R"(AnswerStat="OK")")));
    EXPECT_TRUE(lastReply().contains(QStringLiteral(R"(AuthNum="*cds!")")));
    EXPECT_TRUE(lastReply().contains(
        QStringLiteral(R"(ClearText="Debit card, press enter: nothing was authorised by the payment system")")))
        << lastReply().toStdString();
    // The marker of that card is taken, now with no card type.
    const QString record
        = one(QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="5" AuthNum="*cds!" %2/>)").arg(Card, Who));
    EXPECT_EQ(record.mid(23, 2), QStringLiteral("00")) << record.toStdString();
}

TEST_F(BocTest, NegativeSettlementsAnsweredLocallyOnlyByChoiceAndSaySo)
{
    startWith();
    // Beside the declared choices, "2" answers them locally.
    setOption(QStringLiteral("_NegativeAmounts"), QStringLiteral("2"));
    EXPECT_TRUE(send(QStringLiteral(R"(<CcSettl CreditcardNum="4111" TotalAmount="-3" %1/>)").arg(Who)).isEmpty());
    EXPECT_TRUE(lastReply().contains(QStringLiteral(R"(AnswerStat="OK")")));
    EXPECT_TRUE(lastReply().contains(QStringLiteral(R"(TransNum="*cds!")")));
    // The text says, beyond "Void charge. Press enter.", that the payment
    // system was not asked.
    EXPECT_TRUE(lastReply().contains(
        QStringLiteral(R"(ClearText="Void charge. Press enter. Nothing was refunded by the payment system.")")))
        << lastReply().toStdString();
}

TEST_F(BocTest, AnswersBecomeReplies)
{
    const struct
    {
        const char *request, *code;
        QString fields;
        const char *lang;
        std::vector<const char *> parts;
    } cases[] = {
        {"CcAuthor", "30", Approved, "1", {"<CcAuthor ", R"(AnswerStat="OK")", R"(AuthNum="55555")"}},
        {"CcSettl", "10", Approved, "1", {"<CcSettl ", R"(AnswerStat="OK")", R"(TransNum="B123O456")"}},
        {"CcSettl", "02", QStringLiteral("00|ok|cn|c|a| B9|t|r||"), "1", {R"(TransNum="B9")"}},
        {"CcAuthor", "30", QStringLiteral("05|Declined|Jujue|"), "1", {R"(AnswerStat="DN")", R"(ClearText="Declined")"}},
        {"CcAuthor", "30", QStringLiteral("05|Declined|Jujue|"), "2", {R"(ClearText="Jujue")"}},
        // The walk ends at the empty English text.
        {"CcAuthor", "30", QStringLiteral("05||Jujue|"), "2", {R"(AnswerStat="DN")"}},
        // A reply with "30" while a settlement is pending is its reply.
        {"CcSettl", "30", QStringLiteral("05|No|"), "1", {"<CcSettl ", R"(ClearText="No")"}},
    };
    for (const auto &c : cases) {
        startWith(QStringLiteral(R"(BOC_AnswerLanguage="%1")").arg(QLatin1String(c.lang)));
        send(QStringLiteral(R"(<%1 CreditcardNum="%2" TotalAmount="10" AuthNum="A1" %3/>)")
                 .arg(QLatin1String(c.request), Card, QLatin1String(Who)));
        const QStringList reply = receive(Reply(QStringLiteral("00"), QLatin1String(c.code), c.fields));
        ASSERT_EQ(reply.size(), 1) << c.fields.toStdString();
        for (const char *part : c.parts)
            EXPECT_TRUE(reply[0].contains(QLatin1String(part))) << part << " in " << reply[0].toStdString();
        EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(SequenceNum="11")")));
        // Answered: the next answer finds nothing outstanding.
        EXPECT_TRUE(receive(Reply(QStringLiteral("00"), QLatin1String(c.code), c.fields)).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply")));
    }
}

TEST_F(BocTest, AnAnswerMustEchoTheSequenceNumberOfTheOutstandingRequest)
{
    startWith();
    send(QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="10" %2/>)").arg(Card, Who));
    loop.advance(10000); // released by the send time-out
    ASSERT_EQ(send(QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="20" SequenceNum="12"/>)").arg(Card))
                  .size(),
              1);
    // The late approval of the first request does not complete the second.
    EXPECT_TRUE(receive(Reply(QStringLiteral("00"), QStringLiteral("30"), Approved)).isEmpty());
    const QStringList reply = receive(Reply(QStringLiteral("01"), QStringLiteral("30"), QStringLiteral("05|No|")));
    ASSERT_EQ(reply.size(), 1);
    EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(SequenceNum="12")"))) << reply[0].toStdString();
    EXPECT_TRUE(reply[0].contains(QStringLiteral(R"(AnswerStat="DN")")));
}

TEST_F(BocTest, UnexpectedAnswersLeaveTheRequestOutstanding)
{
    startWith();
    send(QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="10" %2/>)").arg(Card, Who));
    EXPECT_TRUE(receive(Reply(QStringLiteral("00"), QStringLiteral("02"), Approved)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error: unexpected request type in reply: CcAuthor")));
    EXPECT_TRUE(receive(Reply(QStringLiteral("00"), QStringLiteral("77"), Approved)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received unexpected record type: 77")));
    EXPECT_EQ(receive(Reply(QStringLiteral("00"), QStringLiteral("30"), Approved)).size(), 1);
}

TEST_F(BocTest, ARequestWaitsUntilTheOutstandingOneIsReleased)
{
    startWith();
    ASSERT_EQ(send(QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="10" %2/>)").arg(Card, Who)).size(), 1);
    EXPECT_TRUE(send(QStringLiteral(R"(<CcAuthor CreditcardNum="4222222222222222" TotalAmount="6" %1/>)").arg(Who))
                    .isEmpty());
    sink.clear();
    driver->Received(Reply(QStringLiteral("00"), QStringLiteral("30"), Approved));
    loop.advance(0);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("4222222222222222")));
    EXPECT_EQ(sink.sent[0].mid(20, 2), QStringLiteral("01"));
    // Outstanding; of two more, the first goes out when the send time-out
    // releases it, the second waits on, however long, and goes out when the
    // first is released in turn. Neither is answered busy.
    loop.advance(1000);
    EXPECT_TRUE(send(QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="5" AuthNum="A1" SequenceNum="13"/>)")
                         .arg(Card))
                    .isEmpty());
    loop.advance(500);
    EXPECT_TRUE(send(QStringLiteral(R"(<CcSettl CreditcardNum="%1" TotalAmount="5" AuthNum="A1" SequenceNum="14"/>)")
                         .arg(Card))
                    .isEmpty());
    sink.clear();
    loop.advance(9000);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(20, 5), QStringLiteral("02 10"));
    sink.clear();
    loop.advance(8500);
    EXPECT_TRUE(sink.sent.isEmpty()) << "the one before still holds the system";
    loop.advance(2000);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(sink.sent[0].mid(20, 5), QStringLiteral("03 10"));
    EXPECT_TRUE(sink.received.isEmpty()) << sink.received.join(u'\n').toStdString();
}

TEST_F(BocTest, SequenceNumbersWrapAfter99)
{
    startWith();
    for (int i = 0; i < 101; ++i) {
        const QString record = one(QStringLiteral(R"(<CcAuthor CreditcardNum="%1" TotalAmount="1"/>)").arg(Card));
        EXPECT_EQ(record.mid(20, 2), QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'))) << i;
        send(QStringLiteral(R"(<CancelRequest WSNum="7" PathId="1"/>)"));
    }
}

TEST_F(BocTest, MonitorCopiesMaskCardData)
{
    startWith();
    const QString request = Fs(QStringLiteral("7                 <|00 30|0|%1|2612|        1000|      |>F0AD")).arg(Card);
    const QString masked = ParseBOCClass::MaskCardFields(request, true);
    EXPECT_FALSE(masked.contains(Card));
    EXPECT_FALSE(masked.contains(QStringLiteral("2612"))) << masked.toStdString();
    EXPECT_TRUE(masked.contains(QStringLiteral("1111")));
    const QString track = Fs(QStringLiteral("7                 <|00 30|1|%1=2612101|||        1000|      |>F0AD")).arg(Card);
    EXPECT_FALSE(ParseBOCClass::MaskCardFields(track, true).contains(QStringLiteral("411111")));
    const QString received = Reply(QStringLiteral("00"), QStringLiteral("30"),
                                   QStringLiteral("00|ok|cn|%1|1000|B|T|R|O|5|M|T|").arg(Card));
    EXPECT_FALSE(driver->GetMonMask(Variant(received)).contains(Card));
}

} // namespace
