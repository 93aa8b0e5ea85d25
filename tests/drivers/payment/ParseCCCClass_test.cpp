// The CCC payment driver on the rig: card checks, authorisations and
// settlements to "7000" records, the server's answers to replies, the one
// pending record and the requests that wait for it, the check timer on the
// virtual clock, alive polling and the night audit, and masked card data.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"

#include "drivers/payment/ParseCCCClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Identity attributes spliced into the request texts. SequenceNum 11 is the value the reply tests
// look for, and WSNum 2 with PathId 1 are the values the CancelRequest in this suite names. The
// trailing blank keeps the XML well-formed when another attribute follows.
const char *const Who = R"(GuestNum="7" SequenceNum="11" WSNum="2" PathId="1" )";

// Fixture around a single CCC driver. The usual order is startWith(), then online(), then the
// request, because a payment sent before the server has spoken is answered with "currently not
// responding" and gives no record.
class CccTest : public DriverRig
{
protected:
    void startWith(const QString &attrs = QString()) { start(QStringLiteral("CCC"), RegisterPaymentDrivers, attrs); }
    // The server has spoken once: payments are taken.
    void online()
    {
        // Whatever this first server record causes is cleared again, so that a test sees just the
        // records, replies and monitor lines of its own request.
        receive(QStringLiteral("0006CCCS27N"));
        sink.clear();
    }
    QString one(const QString &xml)
    {
        // A count other than one comes back as text such as "<0 records>", which equals no
        // expected record and shows the count in the failure message.
        const QStringList sent = send(xml);
        return sent.size() == 1 ? sent[0] : QStringLiteral("<%1 records>").arg(sent.size());
    }
    // Empty when nothing was received, so a contains() check fails instead of last() being called
    // on an empty list.
    QString replyText() const { return sink.received.isEmpty() ? QString() : ActionText(sink.received.last()); }
};

TEST_F(CccTest, TaggedFieldsAndAmounts)
{
    const QString answer = QStringLiteral("7001CCCS27NAXO ~CCM4111111111111111D2612~[~(VIVisa~{01Local~R12345678901~");
    // The last argument is the number of characters to skip from the start of the tag. Here 4
    // passes over "~CCM", so the value starts at the first digit of the card number and ends
    // before the "D".
    EXPECT_EQ(ParseCCCClass::TaggedField(answer, QStringLiteral("~C"), QStringLiteral("D"), 4),
              QStringLiteral("4111111111111111"));
    EXPECT_EQ(ParseCCCClass::TaggedField(answer, QStringLiteral("~("), QStringLiteral("~"), 2),
              QStringLiteral("VIVisa"));
    // A field that is present but empty ("~[" directly followed by "~") and a tag that does not
    // occur ("~#") both compare equal to an empty string.
    EXPECT_EQ(ParseCCCClass::TaggedField(answer, QStringLiteral("~["), QStringLiteral("~"), 2), QString());
    EXPECT_EQ(ParseCCCClass::TaggedField(answer, QStringLiteral("~#"), QStringLiteral("~"), 2), QString());
    // The conversion sets no limit of its own: 10000000 still becomes +1000000000, and the refusal
    // of that amount is tested on the request instead. Text that is not a number gives an empty
    // string.
    const std::pair<const char *, const char *> amounts[]
        = {{"12.5", "+1250"}, {"-3", "-300"}, {"9999999.99", "+999999999"}, {"10000000", "+1000000000"}, {"abc", ""}};
    for (const auto &[amount, cents] : amounts)
        EXPECT_EQ(ParseCCCClass::SignedCents(QLatin1String(amount)), QLatin1String(cents)) << amount;
    const QString masked
        = ParseCCCClass::MaskCardData(QStringLiteral("7000MORV27N^TOFL~CCM4111111111111111D2612~+100~"));
    // What replaces the number is left open. The part before it has to survive, so that a monitor
    // line can still be recognised as an authorisation.
    EXPECT_FALSE(masked.contains(QStringLiteral("4111111111111111")));
    EXPECT_TRUE(masked.startsWith(QStringLiteral("7000MORV27N^TOFL~CCM")));
    EXPECT_EQ(ParseCCCClass::MaskCardData(QStringLiteral("0000MORV27N")), QStringLiteral("0000MORV27N"));
}

TEST_F(CccTest, PaymentsBecomeTransactionRecords)
{
    startWith();
    // Neighbouring rows differ in the attribute they are about. Track2 turns M into A and supplies
    // the expiry 2612; CardUsage 3 gives K and 2 gives G. With a total of 100 and SecondAuth 50,
    // AuthNum L12345 sends +10000 but A12345 sends +5000. In a settlement "123 45" loses its blank
    // and gains an M, and a negative total goes out without the "~#" field.
    const struct
    {
        QString xml;
        // Compared as a whole, so the order of the fields and their separators count. A settlement
        // without Date and Time carries the clock's 260105120000 in its S field.
        const char *record;
    } cases[] = {
        {QStringLiteral(R"(<CcUsage CreditcardNum="4111111111111111" %1/>)").arg(Who),
         "7000MORV27N^TONL~C?M4111111111111111D2601~"},
        {QStringLiteral(R"(<CcUsage CreditcardNum="4111111111111111" Track2=";4111111111111111=2612" %1/>)").arg(Who),
         "7000MORV27N^TONL~C?A4111111111111111D2612~"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111111111111111" TotalAmount="12.5" CardUsage="3" %1/>)").arg(Who),
         "7000MORV27N^TOFL~CKM4111111111111111D~+1250~"},
        {QStringLiteral(
             R"(<CcAuthor CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="100" AuthNum="L12345" SecondAuth="50" StartDate="240101" IssueNumber="2" %1/>)")
             .arg(Who),
         "7000MORV27N^TOFL~CCM4111111111111111D2612~+10000~D2401~I2~"},
        {QStringLiteral(
             R"(<CcAuthor CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="100" AuthNum="A12345" SecondAuth="50" %1/>)")
             .arg(Who),
         "7000MORV27N^TOFL~CCM4111111111111111D2612~+5000~"},
        {QStringLiteral(
             R"(<CcSettl CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="20" AuthNum="A12345" CardUsage="2" %1/>)")
             .arg(Who),
         "7000MORV27N^TRONL~CGM4111111111111111D2612~+2000~#A12345~S260105120000~"},
        {QStringLiteral(
             R"(<CcSettl CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="20" AuthNum="123 45" Date="260104" Time="101500" %1/>)")
             .arg(Who),
         "7000MORV27N^TRONL~CCM4111111111111111D2612~+2000~#M12345~S260104101500~"},
        {QStringLiteral(
             R"(<CcSettl CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="-20" AuthNum="A12345" %1/>)")
             .arg(Who),
         "7000MORV27N^TRONL~CCM4111111111111111D2612~-2000~S260105120000~"},
        // Separators inside a value stay inside its field.
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" ExpyDate="26~+9" TotalAmount="1" IssueNumber="1^2" %1/>)")
             .arg(Who),
         "7000MORV27N^TOFL~CCM4111D26-+9~+100~I1-2~"},
    };
    for (const auto &c : cases) {
        online();
        EXPECT_EQ(one(c.xml), QLatin1String(c.record)) << c.xml.toStdString();
        receive(QStringLiteral("5001CCCS27N")); // frees the pending record
    }
}

TEST_F(CccTest, RequestsTheDriverCannotSendAreAnswered)
{
    startWith();
    // online() has not been called, so the driver refuses at once instead of holding the request
    // until the server appears.
    EXPECT_TRUE(send(QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="1" %1/>)").arg(Who)).isEmpty());
    EXPECT_TRUE(replyText().contains(
        QStringLiteral(R"(AnswerStat="RY" ClearText="Request unsuccessfull: CCC currently not responding")")));
    online();
    // Malformed data is answered RY, an amount over the limit UR. For 10000000 the cents are
    // 1000000000, one digit more than the nine of 9999999.99.
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid request data")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="41 11" TotalAmount="1" %1/>)").arg(Who),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid creditcard number")"},
        {QStringLiteral(R"(<CcAuthor CreditcardNum="4111" TotalAmount="10000000" %1/>)").arg(Who),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: max. amount exceeded")"},
    };
    for (const auto &[xml, part] : cases) {
        EXPECT_TRUE(send(xml).isEmpty()) << xml.toStdString();
        EXPECT_TRUE(replyText().contains(QLatin1String(part))) << replyText().toStdString();
        // The refusal has to carry the sequence number of its request, or the sender could not
        // match the two.
        EXPECT_TRUE(replyText().contains(QStringLiteral("SequenceNum=\"11\"")));
    }
}

TEST_F(CccTest, AnswersBecomeReplies)
{
    // The usage letters run backwards here: K in the answer becomes CardUsage 3, and the Z row
    // gives 0. TransNum is put together from three fields: "1" from "~{", a dash, "VI" from the
    // start of "~(" and the digits after "~R", which gives 1-VI12345678901. In the denial the X of
    // "~#X777" is dropped before the code is shown.
    const struct
    {
        const char *request;
        const char *answer;
        // Attributes are checked one by one, so their order in the reply is free. The x delimiter
        // is needed where the text holds a closing parenthesis followed by a quote, which would
        // end a plain raw string early.
        std::vector<const char *> parts;
    } cases[] = {
        {"CcUsage",
         "7001CCCS27NAXO ~CKM4111111111111111D2612~[~(VIVisa~",
         {"<CcUsage", R"(AnswerStat="OK")", R"(CardUsage="3")", R"(CardType="VI")"}},
        {"CcUsage", "7001CCCS27NAXO ~CZM4111111111111111D2612~", {R"(CardUsage="0")"}},
        {"CcAuthor",
         "7001CCCS27NA   ~CCM4111111111111111D2612~#A777~I3~",
         {"<CcAuthor", R"(AnswerStat="OK")", R"(AuthNum="A777")", R"(IssueNumber="3")"}},
        {"CcSettl",
         "7001CCCS27NA   ~CCM4111111111111111D2612~(VIVisa~{1~R12345678901~",
         {"<CcSettl", R"(AnswerStat="OK")", R"(TransNum="1-VI12345678901")"}},
        {"CcAuthor",
         "7001CCCS27NW   ~CCM4111111111111111D2612~[NO FUNDS~#X777~",
         {R"(AnswerStat="DN")", R"(ClearText="Request denied:NO FUNDS - APPR. CODE 777")"}},
        {"CcAuthor",
         "7001CCCS27NBBBB",
         {R"(AnswerStat="RY")", R"(ClearText="Request unsuccessfull: CCC is currently busy")"}},
        {"CcAuthor",
         "7003CCCS27NI",
         {R"(AnswerStat="RY")", R"x(ClearText="Request unsuccessfull: Invalid data (check input)")x"}},
        {"CcAuthor", "7003CCCS27NX", {R"(ClearText="Request unsuccessfull: Unknown error")"}},
        {"CcAuthor", "9999CCCS27N", {R"(ClearText="Request unsuccessfull: Received unexpected answer from CCC")"}},
    };
    for (const auto &c : cases) {
        // Each row gets a new driver, so a request left pending by a failed row cannot hold back
        // the next one.
        startWith();
        online();
        send(QStringLiteral(R"(<%1 CreditcardNum="4111111111111111" ExpyDate="2612" TotalAmount="5" %2/>)")
                 .arg(QLatin1String(c.request), QLatin1String(Who)));
        // Even a record type the driver does not expect, such as 9999, must end the request with
        // exactly one reply; otherwise the sender would be left without an answer.
        const QStringList actions = receive(QLatin1String(c.answer));
        ASSERT_EQ(actions.size(), 1) << c.answer;
        for (const char *part : c.parts)
            EXPECT_TRUE(actions[0].contains(QLatin1String(part))) << part << " in " << actions[0].toStdString();
        EXPECT_TRUE(actions[0].contains(QStringLiteral("SequenceNum=\"11\""))) << actions[0].toStdString();
    }
}

TEST_F(CccTest, AnAnswerForAnotherCardLeavesTheRequestPending)
{
    startWith();
    online();
    send(QStringLiteral(R"(<CcAuthor CreditcardNum="4111111111111111" TotalAmount="5" %1/>)").arg(Who));
    // The card number is what ties an answer to the pending request. A mismatch must not be
    // reported as the approval of the other card.
    EXPECT_TRUE(receive(QStringLiteral("7001CCCS27NA   ~CCM5500000000000004D2612~")).isEmpty());
    // Makes sure the loop below has lines to look at; with an empty list it would pass without
    // checking anything.
    EXPECT_TRUE(sink.mon.size() >= 1);
    for (const MonLine &line : sink.mon)
        EXPECT_FALSE(line.value.toString().contains(QStringLiteral("5500000000000004")));
    EXPECT_EQ(receive(QStringLiteral("7001CCCS27NA   ~CCM4111111111111111D2612~")).size(), 1);
    // The matching answer has used up the pending request, so the same record a second time is
    // only worth a warning.
    EXPECT_TRUE(receive(QStringLiteral("7001CCCS27NA   ~CCM4111111111111111D2612~")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: received unexpected request reply")));
}

TEST_F(CccTest, OneRecordIsPendingAndTheNextWaitsItsTurn)
{
    startWith();
    online();
    EXPECT_EQ(
        send(QStringLiteral(R"(<CcAuthor CreditcardNum="4111111111111111" TotalAmount="5" %1/>)").arg(Who)).size(), 1);
    EXPECT_TRUE(
        send(QStringLiteral(R"(<CcAuthor CreditcardNum="4222222222222222" TotalAmount="6" %1/>)").arg(Who)).isEmpty());
    // A cancel does not wait.
    EXPECT_EQ(one(QStringLiteral(R"(<CancelRequest WSNum="2" PathId="1"/>)")), QStringLiteral("5000MORV27N"));
    // Drops the cancel record, so that the count below covers just the request that was waiting.
    sink.clear();
    // The answer to the cancel frees the pending slot. Advancing by zero then lets the waiting
    // request go out without any time passing on the clock.
    driver->Received(QStringLiteral("5001CCCS27N"));
    loop.advance(0);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QStringLiteral("4222222222222222")));
}

TEST_F(CccTest, AnUnansweredRecordIsReleasedByTheCheckTimer)
{
    startWith();
    host.linkState = LinkStartReq;
    // LinkStart sends the period start with the date of the clock. The link may count as alive
    // only after the server's 3007, hence the check that no LinkAlive was reported yet.
    ASSERT_EQ(send(QStringLiteral("<LinkStart/>")).size(), 1);
    EXPECT_TRUE(sink.sent[0].startsWith(QStringLiteral("3006MORV27N260105")));
    for (const QString &xml : sink.received)
        EXPECT_FALSE(xml.startsWith(QStringLiteral("<LinkAlive")));
    // The period start is not answered: the server counts as not responding.
    loop.advance(11000);
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendAlive")});
    // value(0) gives an empty string for an empty list, so a missing LinkAlive fails the test
    // instead of breaking it off.
    EXPECT_TRUE(receive(QStringLiteral("3007CCCS27N")).value(0).startsWith(QStringLiteral("<LinkAlive")));
    host.linkState = LinkAlive;
    // Removes the earlier SendAlive order, which would otherwise hide whether the second time-out
    // queues one of its own.
    host.queued.clear();
    // A card check without answer is released after the request time-out.
    send(QStringLiteral(R"(<CcUsage CreditcardNum="4111111111111111" %1/>)").arg(Who));
    loop.advance(11000);
    EXPECT_TRUE(queued().isEmpty());
    // The proof of the release: with the first check still pending, this one would wait and no
    // record would go out.
    EXPECT_EQ(send(QStringLiteral(R"(<CcUsage CreditcardNum="4111111111111111" %1/>)").arg(Who)).size(), 1);
}

TEST_F(CccTest, AliveRequestsAndTheNightAudit)
{
    startWith(QStringLiteral(R"(CCC_SendAliveRequest="S" CCC_TimespanAliveRequest="30")"));
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    receive(QStringLiteral("3007CCCS27N"));
    host.linkState = LinkAlive;
    host.queued.clear();
    // Equals the 30 seconds of the option. The driver does not send from its timer; it queues an
    // order, and the record goes out when that order comes back as DataThrough.
    loop.advance(30000);
    EXPECT_EQ(queued(), QStringList{QStringLiteral("AliveRequestPolling")});
    EXPECT_EQ(one(QStringLiteral(R"(<DataThrough Cryptogram="AliveRequestPolling"/>)")), QStringLiteral("0000MORV27N"));
    receive(QStringLiteral("0001CCCS27NOK  "));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("CCC Status: OK  ")));
    // The start of the audit sends nothing. The end sends 3008, and its answer 3009 queues the
    // period start, so the new period opens only after the server has confirmed the old one.
    EXPECT_TRUE(send(QStringLiteral("<NightauditStart/>")).isEmpty());
    EXPECT_TRUE(one(QStringLiteral("<NightauditEnd/>")).startsWith(QStringLiteral("3008MORV27N")));
    host.queued.clear();
    receive(QStringLiteral("3009CCCS27N"));
    EXPECT_EQ(queued(), QStringList{QStringLiteral("SendPeriodStart")});
    EXPECT_TRUE(one(QStringLiteral(R"(<DataThrough Cryptogram="SendPeriodStart"/>)"))
                    .startsWith(QStringLiteral("3006MORV27N")));
}

TEST_F(CccTest, PaymentRecordsCarryTheDeviceIdOfTheirRequestType)
{
    startWith(QStringLiteral(
        R"(CCC_DeviceID_Selector="1" CCC_DeviceID_Default="D0" CCC_DeviceID_AR="AR" CCC_DeviceID_CN="CN" )"
        R"(CCC_DeviceID_DP="DP" CCC_DeviceID_OT="OT" CCC_DeviceID_CO="CO")"));
    // RequestType is read as bits, and several can be set. 384 is 256 + 128 and yields CO although
    // 256 alone yields AR; 3 and 32767 yield CN, so that bit wins over the others. A type without
    // a known bit, or one that is not a number, takes the default.
    const std::pair<const char *, const char *> cases[]
        = {{"3", "CN"}, {"384", "CO"}, {"256", "AR"}, {"8", "D0"}, {"x", "D0"},
           // A 16-bit number, rounded halves to even: beyond 16 bits the id
           // is the fixed "27", never a wrapped or zero type.
           {"1.5", "DP"}, {"0.5", "D0"}, {"32767", "CN"}, {"32768", "27"}, {"-32768", "D0"}, {"-32769", "27"},
           {"40000", "27"}, {"1e10", "27"}};
    for (const auto &[type, id] : cases) {
        online();
        const QString record = one(QStringLiteral(R"(<CcUsage CreditcardNum="4111" RequestType="%1" %2/>)")
                                       .arg(QLatin1String(type), QLatin1String(Who)));
        EXPECT_TRUE(record.startsWith(QStringLiteral("7000MORV") + QLatin1String(id) + u'N'))
            << type << " " << record.toStdString();
        // Frees the pending record; without it the next row's request would wait and one() would
        // report no record.
        receive(QStringLiteral("5001CCCS27N"));
    }
}

// The option's seconds are a 16-bit number, rounded; one beyond 16 bits
// fails Init with the overflow, never becomes another number.
TEST_F(CccTest, AliveSecondsBeyondSixteenBitsFailInit)
{
    // The limits themselves must pass and their neighbours must fail. 180.5 shows that a fraction
    // is rounded and not refused.
    const struct
    {
        const char *key;
        std::vector<std::pair<const char *, bool>> values;
    } options[] = {
        {"_TimespanAliveRequest", {{"32767", true}, {"-32768", true}, {"180.5", true}, {"32768", false}, {"-32769", false}}},
    };
    for (const auto &o : options)
        for (const auto &[value, fits] : o.values) {
            SCOPED_TRACE(std::string(o.key) + "=" + value);
            startWith();
            // The driver starts with valid options first; then the stored value is replaced and
            // Init() runs again, so that the result and the error belong to this value alone.
            WriteConf(typePath(), QStringLiteral("CCC") + QLatin1String(o.key), false, QLatin1String(value));
            sink.clear();
            EXPECT_EQ(driver->Init(col), fits);
            ASSERT_EQ(sink.errors.size(), fits ? 0u : 1u);
            if (!fits) {
                EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            }
        }
}

} // namespace
