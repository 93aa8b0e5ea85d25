// The CC9 payment driver on the rig: every request of the PMS side to its
// service record, every answer of the service to its reply, the checks that
// answer a request themselves, the link start, the timer's period starts
// and alive requests, receipts and the masking of card data.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"

#include "drivers/payment/ParseCC9Class.h"
#include "drivers/payment/PaymentDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Ends in a space, as does the constant below, so that further attributes can follow directly
// behind either of them in a request.
const char *const Card = R"(CreditcardNum="4111111111111111" ExpyDate="2612" )";
// These values return in the service records: PathId as HI1, WSNum as W12, SequenceNum with "PMS"
// in front as QPMS4711, and GuestNum as NI0815.
const char *const Who = R"(PathId="1" WSNum="12" SequenceNum="4711" GuestNum="0815" )";

class Cc9Test : public DriverRig
{
protected:
    void startWith(const QString &attrs = QString()) { start(QStringLiteral("CC9"), RegisterPaymentDrivers, attrs); }
    QString one(const QString &xml)
    {
        // Any count other than one comes back as text such as "<0 records>". The comparison then
        // fails and shows the count, and sent[0] is never read from an empty list.
        const QStringList sent = send(xml);
        return sent.size() == 1 ? sent[0] : QStringLiteral("<%1 records>").arg(sent.size());
    }
};

TEST_F(Cc9Test, RequestsBecomeTheirServiceRecords)
{
    startWith();
    // The records are compared whole, so the order of fields is part of the check. Amounts always
    // carry a sign and two decimals: 150 becomes AL+150.00 and -20 becomes AL-20.00. An AuthNum
    // turns the authorisation 8200 into the top-up 8300, where AL is +0.00 and the total moves to
    // ALT. The time after S is the rig's clock unless the request brings Date and Time, as the
    // 260104101500 of one settlement does.
    const struct
    {
        // With Track2 the entry field is CEA instead of CEM, and the track is rewritten: the
        // leading ";" goes and "=" becomes D, giving CT4111111111111111D2612.
        QString xml;
        // Requests without a workstation use the driver's own name, WQOR1, and a number made of
        // the clock's day and time, QI05120000. A cancel names the number as Q4711, without the
        // PMS in front that the payment requests carry.
        const char *record;
    } cases[] = {
        {QStringLiteral("<CcAuthor %1%2TotalAmount=\"150\"/>").arg(Card, Who),
         "8200|T10|OM2|@CC_PreAuth|S260105120000|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|AL+150.00|"},
        {QStringLiteral("<CcAuthor %1%2TotalAmount=\"150\" AuthNum=\"A123\"/>").arg(Card, Who),
         "8300|T10|OM2|@CC_TopupAuth|S260105120000|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|#A123|AL+0.00|"
         "ALT+150.00|"},
        {QStringLiteral("<CcUsage %1%2RequestType=\"4097\"/>").arg(Card, Who),
         "8010|T10|OM2|S260105120000|@CC_TypeCheck|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|"},
        {QStringLiteral("<CcUsage CreditcardNum=\"4111111111111111\" Track2=\";4111111111111111=2612\" %1/>").arg(Who),
         "8000|T10|OM2|S260105120000|@CC_TypeCheck|HI1|W12|QPMS4711|NI0815|CEA|CP4111111111111111|CX2601|"
         "CT4111111111111111D2612|"},
        {QStringLiteral("<CcSettl %1%2TotalAmount=\"-20\" AuthNum=\"A123\" Date=\"260104\" Time=\"1015\"/>")
             .arg(Card, Who),
         "8400|T10|OM2|S260104101500|@CC_Settl|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|AL-20.00|"},
        {QStringLiteral("<CcSettl %1%2TotalAmount=\"20\" AuthNum=\"M77\" IssueNumber=\"2\" StartDate=\"2401\"/>")
             .arg(Card, Who),
         "8400|T10|OM2|S260105120000|@CC_Settl|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|CI2|#M77|AL+20."
         "00|"},
        {QStringLiteral("<CcPayOnly %1%2TotalAmount=\"12.5\" CurrencyAvailableFlag=\"Y\" ForeignTotal=\"14\" "
                        "CurrencyRate=\"1.12\" CurrencyCode=\"USD\"/>")
             .arg(Card, Who),
         "8500|T10|OM2|S260105120000|@CC_PayOnly|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|AL+12.50|OD1|AD+"
         "14.00|X1.12|$USD|"},
        {QStringLiteral("<CcCurrency %1%2TotalAmount=\"10\" CardId=\"T9\"/>").arg(Card, Who),
         "8100|T10|OM2|S260105120000|@CC_DCCCheck|HI1|W12|QPMS4711|NI0815|CEM|CP4111111111111111|CX2612|CTKT9|AL+10."
         "00|"},
        {QStringLiteral("<CpAuthor %1TotalAmount=\"99\" GuestName=\"Doe\" KeyCoder=\"\"/>").arg(Who),
         "9200|T10|OM2|@CP_PreAuth|S260105120000|HI1|W12|QPMS4711|NI0815|ET|NTDoe|AL+99.00|"},
        {QStringLiteral("<CpSettl %1%2TotalAmount=\"99\" AuthNum=\"A1\" GuestFormattedname=\"Mr Doe\"/>")
             .arg(Card, Who),
         "9400|T10|OM2|S260105120000|@CP_Settl|HI1|W12|QPMS4711|NI0815|ET|NTMr "
         "Doe|CP4111111111111111|CX2612|#A1|AL+99.00|"},
        {QStringLiteral("<CpPayOnly %1TotalAmount=\"5\"/>").arg(Who),
         "9500|T10|OM2|S260105120000|@CP_PayOnly|OD1|HI1|W12|QPMS4711|NI0815|ET|AL+5.00|"},
        {QStringLiteral("<CancelRequest WSNum=\"12\" PathId=\"1\" SequenceNum=\"4711\"/>"),
         "5000|T10|OM2|S260105120000|@Cancel|HI1|W12|Q4711|"},
        {QStringLiteral("<NightauditStart PathId=\"1\"/>"),
         "3010|T10|OM2|S260105120000|@PeriodEndAndStart|HI1|WQOR1|QI05120000|"},
        {QStringLiteral("<NightauditEnd PathId=\"1\"/>"),
         "3006|T10|OM2|S260105120000|@PeriodStart|HI1|WQOR1|QI05120000|"},
        {QStringLiteral("<DataThrough Cryptogram=\"SendAliveRequest\"/>"),
         "0000|T10|OM2|S260105120000|@Alive|HIQOR1|WQOR1|QI05120000|"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(one(c.xml), QString::fromLatin1(c.record)) << c.xml.toStdString();
    // A separator inside a value never opens a field of the value's making.
    EXPECT_EQ(one(QStringLiteral("<CpPayOnly %1TotalAmount=\"5\" GuestName=\"X|AD+9999.00\"/>").arg(Who)),
              QStringLiteral(
                  "9500|T10|OM2|S260105120000|@CP_PayOnly|OD1|HI1|W12|QPMS4711|NI0815|ET|NTX/AD+9999.00|AL+5.00|"));
    // DataThrough is turned into a record for the text SendAliveRequest; another text is ignored
    // without a record, as is an action that has nothing to do with payment in the next line.
    EXPECT_TRUE(send(QStringLiteral("<DataThrough Cryptogram=\"Other\"/>")).isEmpty());
    EXPECT_TRUE(send(QStringLiteral("<GuestIn RoomNum=\"1\"/>")).isEmpty());
}

TEST_F(Cc9Test, ChecksAnswerTheRequestThemselves)
{
    startWith();
    // Each request fails a check before a record is built. Trouble with the amount gives UR,
    // trouble with the card gives RY. The amount is missing in the first case and has seventeen
    // digits before the point in the second; the card number holds a space in the third and is
    // missing in the fourth.
    const struct
    {
        QString xml;
        const char *status;
        const char *text;
    } cases[] = {
        {QStringLiteral("<CcAuthor %1%2/>").arg(Card, Who), "UR", "Request unsuccessfull: invalid amount"},
        {QStringLiteral("<CcAuthor %1%2TotalAmount=\"12345678901234567.5\"/>").arg(Card, Who), "UR",
         "Request unsuccessfull: max. amount exceeded"},
        {QStringLiteral("<CcAuthor CreditcardNum=\"4111 1111\" %1TotalAmount=\"1\"/>").arg(Who), "RY",
         "Request unsuccessfull: Invalid creditcard number"},
        {QStringLiteral("<CcUsage %1/>").arg(Who), "RY", "Request unsuccessfull: Invalid creditcard number"},
    };
    for (const auto &c : cases) {
        // Nothing may reach the service for a refused request, otherwise its answer would follow
        // the one that the driver has already given.
        EXPECT_TRUE(send(c.xml).isEmpty()) << c.xml.toStdString();
        // Stops the test here when no reply came, because the next line reads the first element.
        ASSERT_EQ(sink.received.size(), 1u) << c.xml.toStdString();
        const QString reply = ActionText(sink.received[0]);
        EXPECT_TRUE(reply.contains(QStringLiteral("AnswerStat=\"%1\"").arg(QLatin1String(c.status))))
            << reply.toStdString();
        EXPECT_TRUE(reply.contains(QStringLiteral("ClearText=\"%1\"").arg(QLatin1String(c.text))))
            << reply.toStdString();
        // The driver's own reply has to carry the number of the request just like one made from a
        // service answer, so that the PMS side can assign it.
        EXPECT_TRUE(reply.contains(QStringLiteral("SequenceNum=\"4711\""))) << reply.toStdString();
    }
    // A card id stands for the card number.
    EXPECT_EQ(send(QStringLiteral("<CcAuthor CardId=\"T9\" %1TotalAmount=\"1\"/>").arg(Who)).size(), 1);
}

TEST_F(Cc9Test, ATopUpIsRefusedWhenTheOptionSaysSo)
{
    // With "N" the driver answers top-ups itself and sends nothing.
    startWith(QStringLiteral(R"(CC9_AllowTopupAuth="N")"));
    EXPECT_TRUE(send(QStringLiteral("<CcAuthor %1%2TotalAmount=\"150\" SecondAuth=\"50\"/>").arg(Card, Who)).isEmpty());
    ASSERT_EQ(sink.received.size(), 1u);
    // The text names what is already approved, the total less the second authorisation: 150 - 50 =
    // 100.
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("Top-Up not supported, Approval:100")));
    // A second authorisation of 0 is no top-up, so the request goes out as usual even under this
    // option.
    EXPECT_EQ(send(QStringLiteral("<CcAuthor %1%2TotalAmount=\"150\" SecondAuth=\"0\"/>").arg(Card, Who)).size(), 1);
}

// The approval of a refused top-up is currency arithmetic with four
// decimals: at the currency's ends it is still shown, one beyond them (a
// difference, or the second authorisation itself) is the overflow error of
// Send, with no answer and nothing sent, never a wrapped approval.
TEST_F(Cc9Test, ATopUpApprovalBeyondTheCurrencyIsAnErrorOfTheRequest)
{
    startWith(QStringLiteral(R"(CC9_AllowTopupAuth="N")"));
    // The approval is total minus second. The currency type is a 64-bit integer in
    // ten-thousandths, which ends at 922337203685477.5807 and -922337203685477.5808. The row -1
    // and 922337203685476.5808 lands exactly on the lower end, while 922337203685476.5809 goes one
    // ten-thousandth below it. In the last row -9e18 is itself outside the range, before anything
    // is subtracted.
    const struct
    {
        const char *total;
        const char *second;
        const char *approval; // nullptr: the overflow error
    } cases[] = {
        {"0", "922337203685477.5807", "-922337203685477.5807"},
        {"-1", "922337203685476.5808", "-922337203685477.5808"},
        {"1", "-922337203685476.5807", "922337203685477.5807"},
        {"1", "-922337203685477", nullptr},
        {"-922337203685477", "922337203685477", nullptr},
        {"-1", "922337203685476.5809", nullptr},
        {"150", "-9e18", nullptr},
    };
    // Both authorisation actions must keep to the same limits, so each row runs once for either of
    // them.
    for (const char *action : {"CcAuthor", "CpAuthor"}) {
        for (const auto &c : cases) {
            const QString xml = QStringLiteral("<%1 %2%3TotalAmount=\"%4\" SecondAuth=\"%5\"/>")
                                    .arg(QLatin1String(action), QLatin1String(Card), QLatin1String(Who),
                                         QLatin1String(c.total), QLatin1String(c.second));
            SCOPED_TRACE(xml.toStdString());
            // Filled by send with a result word. Bit 64 is set when the request ended in an error
            // and stays clear when the driver has answered it.
            qint32 word = 0;
            EXPECT_TRUE(send(xml, &word).isEmpty());
            if (c.approval) {
                ASSERT_EQ(sink.received.size(), 1u);
                // The closing quote belongs to the search text, so a number with further digits
                // behind the expected ones does not pass.
                EXPECT_TRUE(sink.received[0].contains(
                    QStringLiteral("Top-Up not supported, Approval:%1\"").arg(QLatin1String(c.approval))))
                    << sink.received[0].toStdString();
                EXPECT_EQ(word & 64, 0);
                EXPECT_TRUE(sink.errors.empty());
                continue;
            }
            // value(0) gives an empty string for an empty list, so the failure text can be built
            // either way.
            EXPECT_TRUE(sink.received.isEmpty()) << sink.received.value(0).toStdString();
            EXPECT_EQ(word & 64, 64);
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            // Only the front of the source is compared; what follows "Send/" is left open.
            EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseCC9Class/Send/")))
                << sink.errors[0].source.toStdString();
        }
    }
}

TEST_F(Cc9Test, AnswersBecomeTheRepliesOfTheirActions)
{
    startWith();
    // The record number chooses the action, and the field with "!" the status: A gives OK, D gives
    // DN and E gives UR. The currency check 8101 is different: its D still gives OK and says in
    // CurrencyAvailableFlag that no conversion is offered. Records 950 and 9999 serve several
    // actions, so the name after "@" decides there.
    const struct
    {
        const char *record;
        // Parts are searched for one by one, so their order in the reply does not matter. TransNum
        // is built from two fields, with the first letter of the "#" value dropped: #S77 and R123
        // give 77_123, and #AXY12 and R555 give XY12_555.
        std::vector<const char *> parts;
    } cases[] = {
        {"8201|@CC_PreAuth|W12|QPMS4711|HI1|NI0815|!A|[Approved|#A123456|CP4111111111111111|CX2612|CNVSVisa|",
         {"<CcAuthor", R"(AnswerStat="OK")", R"(AuthNum="A123456")", R"(ClearText="Approved")", R"(SequenceNum="4711")",
          R"(WSNum="12")", R"(PathId="1")", R"(CreditcardNum="4111111111111111")"}},
        {"8201|W12|QPMS4711|HI1|!D|[Declined|",
         {"<CcAuthor", R"(AnswerStat="DN")", R"(AuthNum="A")", R"(ClearText="Declined")"}},
        {"8001|W1|QPMS9|HI1|!A|[Approved|CPM4111111111111111|CUK|CNVSVisa|",
         {"<CcUsage", R"(AnswerStat="OK")", R"(CardUsage="3")", R"(CardType="VS")",
          R"(CreditcardNum="4111111111111111")"}},
        {"8101|W1|QPMS9|HI1|!D|[No|", {"<CcCurrency", R"(AnswerStat="OK")", R"(CurrencyAvailableFlag="N")"}},
        {"8401|W1|QPMS9|HI1|!A|[Approved|R123|#S77|TX1Line one|",
         {"<CcSettl", R"(AnswerStat="OK")", R"(TransNum="77_123")", R"(CrossReference1="Line one")"}},
        {"9501|W1|QPMS9|HI1|!A|[Approved|#AXY12|R555|CEE|",
         {"<CpPayOnly", R"(AnswerStat="OK")", R"(TransNum="XY12_555")", R"(AuthNum="XY12")", R"(PaymentMethod="E")"}},
        {"950|@CP_PayOnly|W1|QPMS9|HI1|[Insert card|",
         {"<CpPayOnly", R"(RequestType="64")", R"(ClearText="Insert card")"}},
        {"9999|@CC_Settl|W1|QPMS9|HI1|!E|[Host down|", {"<CcSettl", R"(AnswerStat="UR")", R"(ClearText="Host down")"}},
    };
    for (const auto &c : cases) {
        const QStringList actions = receive(QString::fromLatin1(c.record));
        // The reply is read by index below, so the test ends here when the record gave none or
        // several.
        ASSERT_EQ(actions.size(), 1) << c.record;
        for (const char *part : c.parts)
            EXPECT_TRUE(actions[0].contains(QLatin1String(part))) << part << " in " << actions[0].toStdString();
    }
    // Three ways to get no reply: a number that is left unanswered, a 950 whose "@" name belongs
    // to no action, and a number that is not known.
    EXPECT_TRUE(receive(QStringLiteral("8311|W1|")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("950|@Other|W1|")).isEmpty());
    EXPECT_TRUE(receive(QStringLiteral("7777|W1|")).isEmpty());
    // The unknown number must leave a trace in the monitor, since there is neither a reply nor an
    // error that would show it.
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received unexpected record type: 7777")));
}

TEST_F(Cc9Test, ApprovedSalesHandTheirReceiptToThePmsBeforeTheReply)
{
    startWith();
    // Each PD field is one receipt, with its text behind the "^". No printer is set up here, so
    // the receipts travel to the PMS as actions of their own.
    const QStringList actions
        = receive(QStringLiteral("9501|W1|QPMS9|HI1|!A|[Approved|R1|PD01LF^Thank you|PD02FF^Copy|"));
    // Two receipts and the final reply. The receipts are marked as interim with RequestType 64,
    // and OK comes last, so the PMS side has both texts before the transaction is closed.
    ASSERT_EQ(actions.size(), 3) << actions.join(u'\n').toStdString();
    EXPECT_TRUE(actions[0].contains(QStringLiteral("RequestType=\"64\"")));
    EXPECT_TRUE(actions[0].contains(QStringLiteral("Thank you")));
    EXPECT_TRUE(actions[1].contains(QStringLiteral("Copy")));
    EXPECT_TRUE(actions[2].contains(QStringLiteral("AnswerStat=\"OK\"")));
    // Authorisations print under "S" never.
    EXPECT_EQ(receive(QStringLiteral("8201|W1|QPMS9|HI1|!A|[Approved|PD01^X|")).size(), 1);
}

TEST_F(Cc9Test, WithAPrinterTheReceiptIsPrintedAfterTheReply)
{
    startWith();
    // The printer is written after the start and without another Init, so the driver has to look
    // it up when the answer arrives. A name here moves the receipts from the PMS to the host's
    // printing.
    WriteConf(GetPrnPath(ConfObjRef(QStringLiteral("QOR1"))), QStringLiteral("PrinterName"), false,
              QStringLiteral("Office"));
    const QStringList actions = receive(QStringLiteral("8401|W5|QPMS9|HI1|!A|[Approved|R1|PD01^Line one|PD02FF^Copy|"));
    // The reply alone: with a printer the two PD fields no longer become actions.
    ASSERT_EQ(actions.size(), 1);
    ASSERT_EQ(host.printed.size(), 2);
    // The printout goes to the workstation of the answer, W5, and its title names the action.
    EXPECT_EQ(host.printed[0], QStringLiteral("5|Receipt for EFT-Transaction (CcSettl)|Line one"));
}

TEST_F(Cc9Test, LinkStartOpensAPeriodAndTheAnswerBringsTheLinkUp)
{
    startWith();
    // Set by hand before LinkStart is sent, because the driver works from the link state that the
    // host reports.
    host.linkState = LinkStartReq;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sent.size(), 1);
    // LinkStart brings no PathId, so HI carries the driver's name here, where the night audit
    // requests with PathId 1 have HI1.
    EXPECT_EQ(sent[0], QStringLiteral("3006|T10|OM2|S260105120000|@PeriodStart|HIQOR1|WQOR1|QI05120000|"));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("RequestType=\"1026\"")));
    // The link must not be reported as up on the strength of the sent record; that waits for the
    // service's answer 3007 below.
    for (const QString &xml : sink.received)
        EXPECT_FALSE(xml.startsWith(QStringLiteral("<LinkAlive")));
    // No answer: the period start is queued again every three seconds.
    loop.advance(3000);
    // The timer does not send the record itself but puts a request into the host's queue.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendPeriodStart")});
    const QStringList up = receive(QStringLiteral("3007|!A|"));
    ASSERT_EQ(up.size(), 1);
    EXPECT_TRUE(up[0].startsWith(QStringLiteral("<LinkAlive")));
    // Alive: a quiet link asks after 180 seconds.
    host.linkState = LinkAlive;
    // The queue keeps its entries until it is cleared, so the period starts queued before would
    // spoil the next comparison.
    host.queued.clear();
    // One second short of the limit nothing may be queued; the next second completes the 180.
    loop.advance(179000);
    EXPECT_TRUE(queued().isEmpty());
    loop.advance(1000);
    // The queued text is the one that DataThrough turns into the "@Alive" record in the first
    // test.
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendAliveRequest")});
    // The period end answer opens the next period.
    host.queued.clear();
    receive(QStringLiteral("3009|!A|"));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendPeriodStart")});
    // DefRef1 replaces the T10 of the other records with T30 from the next request on. It takes
    // effect although it came with PathId 2 and the request uses PathId 1.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30" PathId="2"/>)"));
    EXPECT_TRUE(one(QStringLiteral("<CcAuthor %1%2TotalAmount=\"1\"/>").arg(Card, Who))
                    .startsWith(QStringLiteral("8200|T30|")));
}

TEST_F(Cc9Test, CardDataIsMaskedInTheMonitor)
{
    startWith();
    const QString record = QStringLiteral("8200|T10|CP4111111111111111|CX2612|CV123|");
    const QString masked = ParseCC9Class::MaskRecord(record);
    EXPECT_FALSE(masked.contains(QStringLiteral("4111111111111111")));
    EXPECT_FALSE(masked.contains(QStringLiteral("CV123")));
    // The record number, the terminal field and the tag CP stay readable, so a masked line still
    // shows what kind of record it was.
    EXPECT_TRUE(masked.startsWith(QStringLiteral("8200|T10|CP")));
    // The first element is the line as shown, the second the record inside it. Only the record
    // part is replaced, and the "TX " in front is kept.
    EXPECT_EQ(driver->GetMonMask(Variant::array({Variant(QStringLiteral("TX ") + record), Variant(record)})),
              QStringLiteral("TX ") + masked);
    send(QStringLiteral("<CcAuthor %1%2TotalAmount=\"1\"/>").arg(Card, Who));
    // Goes the whole way through the driver: each monitor line written during a real request is
    // searched, whether it shows the request or the record made from it.
    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("4111111111111111")));
}

// The option's seconds are a 32-bit number, rounded; one beyond 32 bits
// fails Init with the overflow, never becomes another number.
TEST_F(Cc9Test, AliveSecondsBeyondThirtyTwoBitsFailInit)
{
    // Both limits of the 32-bit range are accepted and their neighbours outside are not:
    // 2147483647 fits, 2147483648 fails. Negative seconds count as valid, since the check is about
    // the range alone, and 180.5 is rounded instead of refused.
    const struct
    {
        const char *key;
        std::vector<std::pair<const char *, bool>> values;
    } options[] = {
        {"_SendAliveRecord", {{"2147483647", true}, {"-2147483648", true}, {"180.5", true}, {"2147483648", false}, {"-2147483649", false}}},
        {"_PeriodStartTimeOut", {{"2147483647", true}, {"2147483648", false}}},
    };
    for (const auto &o : options)
        for (const auto &[value, fits] : o.values) {
            SCOPED_TRACE(std::string(o.key) + "=" + value);
            startWith();
            // The table holds the option names without their front part; "CC9" and
            // "_SendAliveRecord" together give the full key. It is written after the start, so the
            // Init below is the first to read it.
            WriteConf(typePath(), QStringLiteral("CC9") + QLatin1String(o.key), false, QLatin1String(value));
            sink.clear();
            EXPECT_EQ(driver->Init(col), fits);
            // A value that fits must leave no error at all, and one that does not exactly one, so
            // the number can be read from the first entry.
            ASSERT_EQ(sink.errors.size(), fits ? 0u : 1u);
            if (!fits) {
                EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            }
        }
}

} // namespace
