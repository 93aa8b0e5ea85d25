// The CAX payment driver on the rig: cpos messages written and read in
// memory, requests to transaction requests, the server's answers to
// replies with their commitment, answers for another or an answered
// request, receipts, activation on the virtual clock, and masked card data.
#include "drivers/common/DriverRig.h"

#include "core/QorErrorModule.h"

#include "drivers/payment/CposMessage.h"
#include "drivers/payment/ParseCAXClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Inserted at the %1 of most request strings. SequenceNum 11 comes back as POSTrxSeqCnt in the
// messages and commit notices, and WSNum 2 as UserID and as the first part of a printout, so a
// change here needs matching changes in the expectations below.
const char *const Who = R"(GuestNum="7" SequenceNum="11" WSNum="2" KeyCoder="1" PathId="1" )";

// A message of the server: its type and data elements.
QString Server(const QString &type, const std::vector<std::pair<const char *, QString>> &fields)
{
    // Each message built here carries the number 5, so an answer is told apart from another by its
    // POSTrxSeqCnt and not by its message number.
    CposMessage message(type, 5);
    for (const auto &[name, value] : fields)
        message.add(QLatin1String(name), value);
    return message.text();
}

// Drives a started CAX driver through the rig: send passes in a request of the PMS side, receive
// passes in a message of the server, and what the driver does in between is read from sink and
// host.
class CaxTest : public DriverRig
{
protected:
    // The two constant settings reappear in the expectations: 1001 as POSID and as the front of
    // TransNum, 978 as TrxAmtCurr. The text in attrs is appended behind them, so it adds options;
    // a different currency code is written with WriteConf after the start instead.
    void startWith(const QString &attrs = QString())
    {
        start(QStringLiteral("CAX"), RegisterPaymentDrivers,
              QStringLiteral(R"(CAX_PosId="1001" CurrencyCode="978" )") + attrs);
    }
    // The only message sent, read back.
    CposMessage sentMessage(const QString &xml)
    {
        // ASSERT_EQ cannot be used in a function that returns a value, so a wrong count is only
        // recorded here. The value(0) and value_or fallbacks then give an empty message, and the
        // checks that follow fail with readable text instead of reading past the end of the list.
        const QStringList sent = send(xml);
        EXPECT_EQ(sent.size(), 1) << xml.toStdString();
        return CposMessage::parse(sent.value(0)).value_or(CposMessage(QString(), 0));
    }
    QString field(const CposMessage &m, const char *name) { return m.value(QLatin1String(name)).value_or("<none>"); }
    // The commit notices among the sent records: "seq=result".
    QStringList commits() const
    {
        // The list covers what sink.sent holds at that moment, which the tests take to be the
        // records of the latest receive: after a second answer they expect "11=0" alone, without
        // the earlier "11=1".
        QStringList found;
        for (const QString &record : sink.sent) {
            // Records that do not parse and messages of other types are passed over. A notice that
            // lacks one of its two fields still counts, with an empty half such as "11=".
            const std::optional<CposMessage> m = CposMessage::parse(record);
            if (m && m->type() == QLatin1String("commitntf"))
                found.append(m->value(QStringLiteral("POSTrxSeqCnt")).value_or(QString()) + u'='
                             + m->value(QStringLiteral("POSTrxResult")).value_or(QString()));
        }
        return found;
    }
};

TEST(CposMessageTest, WrittenAndRead)
{
    // The second argument is the message number and must turn up as msgnum.
    CposMessage out(QStringLiteral("processtrxreq"), 7);
    out.add(QStringLiteral("POSID"), QStringLiteral("1001"));
    out.add(QStringLiteral("TrxAmt"), QStringLiteral("1250"));
    const QString text = out.text();
    EXPECT_TRUE(text.contains(QStringLiteral("<cpos:message xmlns:cpos=\"")));
    EXPECT_TRUE(text.contains(QStringLiteral("msgnum=\"7\"")));
    // Data elements stand inside the element of the message type, in the order in which add was
    // called and with the same prefix; the comparison of one unbroken string checks nesting and
    // order together.
    EXPECT_TRUE(text.contains(
        QStringLiteral("<cpos:processtrxreq><cpos:POSID>1001</cpos:POSID><cpos:TrxAmt>1250</cpos:TrxAmt>")))
        << text.toStdString();
    const std::optional<CposMessage> in = CposMessage::parse(text);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->type(), QStringLiteral("processtrxreq"));
    EXPECT_EQ(in->value(QStringLiteral("TrxAmt")), QStringLiteral("1250"));
    // An element that was never added is nullopt, not an empty string, so callers can tell the two
    // apart.
    EXPECT_EQ(in->value(QStringLiteral("PAN")), std::nullopt);

    // A message element with no child is still a message, with an empty type. A root with another
    // name and text that breaks off inside the tag, as in the next two lines, give no message at
    // all.
    EXPECT_EQ(CposMessage::parse(QStringLiteral("<cpos:message xmlns:cpos=\"x\"/>"))->type(), QString());
    EXPECT_FALSE(CposMessage::parse(QStringLiteral("<other/>")));
    EXPECT_FALSE(CposMessage::parse(QStringLiteral("<cpos:message")));
    // Written by hand because the SetAID group nests its AppData elements, while add writes a flat
    // list of fields.
    const std::optional<CposMessage> ack = CposMessage::parse(QStringLiteral(
        "<cpos:message xmlns:cpos=\"x\"><cpos:posactack><cpos:SetAID><cpos:AppData>A0000000041010 Master</cpos:AppData>"
        "<cpos:AppData>A0000000031010 Visa</cpos:AppData></cpos:SetAID></cpos:posactack></cpos:message>"));
    ASSERT_TRUE(ack);
    EXPECT_TRUE(ack->hasApplicationSet());
    // Both AppData elements have the same name, so they have to be collected one by one; a lookup
    // by name that keeps a single value would give 1 here.
    EXPECT_EQ(ack->applications().size(), 2);
}

TEST(CposMessageTest, MaskedCopies)
{
    // The card number stands in four of the five fields: alone, before the "=" of the track, and
    // in the running text of both receipts. The expiry date stands in ExpDate and again in the
    // track.
    const QString text = Server(QStringLiteral("processtrxresp"),
                                {{"PAN", QStringLiteral("4111111111111111")},
                                 {"ExpDate", QStringLiteral("2612")},
                                 {"Track2", QStringLiteral("4111111111111111=2612")},
                                 {"RctCont", QStringLiteral("CARD 4111111111111111")},
                                 {"CardholderRct", QStringLiteral("CARD 4111111111111111")}});
    // The flag decides about receipts: with true their text is masked as well, with false it stays
    // readable, as the check on "CARD 4111111111111111" below demands.
    const QString masked = CposMessage::masked(text, true).value();
    // Eight digits are searched for instead of sixteen, so a masking that leaves the first half of
    // the number in one of the four fields fails too.
    EXPECT_FALSE(masked.contains(QStringLiteral("41111111"))) << masked.toStdString();
    EXPECT_FALSE(masked.contains(QStringLiteral("2612")));
    EXPECT_TRUE(CposMessage::masked(text, false)->contains(QStringLiteral("CARD 4111111111111111")));
    // The same text parses as a message with an empty type, yet it has no masked copy; callers
    // must be ready for nullopt even when parse succeeds.
    EXPECT_FALSE(CposMessage::masked(QStringLiteral("<cpos:message xmlns:cpos=\"x\"/>"), true));
}

TEST(CaxStatusTest, AuthResultClasses)
{
    // The result is sorted by numeric range, and text that is no number gets a status of its own,
    // NR. The value 400 is an exception inside a declining range: 350 and 450 both give DN but 400
    // gives FX, so it has to be told apart before the range is applied. Negative numbers decline
    // and do not fall in with the approved ones from 0 to 99.
    const std::pair<const char *, const char *> cases[] = {{"abc", "NR"}, {"0", "OK"},   {"99", "OK"},
                                                           {"150", "RY"}, {"250", "RF"}, {"350", "DN"},
                                                           {"400", "FX"}, {"450", "DN"}, {"-5", "DN"}};
    for (const auto &[result, status] : cases)
        EXPECT_EQ(ParseCAXClass::AnswerStatusOf(QLatin1String(result)), QLatin1String(status)) << result;
}

TEST_F(CaxTest, RequestsBecomeTransactionRequests)
{
    // One driver takes all the cases in turn. Each request reuses number 11 and none is answered,
    // so an open request must not block the next one with the same number.
    startWith();
    // Amounts lose their decimal point and sign: "100.00" becomes 10000 and "-3.5" becomes 350,
    // and the sign moves into TrxType, where both negative cases expect 04. A start date changes
    // its order from "0124" to "2401". For settlements the first letter of AuthNum chooses the
    // type: X77 gives type 01 and reference 77, A77 gives type 07 and keeps its letter, and
    // LocalAuth gives type 00 with no reference.
    const struct
    {
        QString xml;
        // Just the named fields are compared, so a case stays valid when the driver adds others to
        // the message.
        std::vector<std::pair<const char *, const char *>> fields;
    } cases[] = {
        {QStringLiteral(R"(<CpAuthor TotalAmount="100.00" CreditcardNum="4111" ExpyDate="2612" %1/>)").arg(Who),
         {{"POSID", "1001"}, {"TrxAmtCurr", "978"}, {"PrnStatus", "1"}, {"POSTrxSeqCnt", "11"}, {"UserID", "2"},
          {"TrxType", "50"}, {"TrxAmt", "10000"}, {"PAN", "4111"}, {"ExpDate", "2612"}, {"EntryMode", "01"}}},
        {QStringLiteral(R"(<CpAuthor TotalAmount="100.00" SecondAuth="12.50" AuthNum="X77" StartDate="0124" %1/>)")
             .arg(Who),
         {{"TrxType", "51"}, {"StartDate", "2401"}, {"OrigReservAmt", "10000"}, {"TrxAmt", "1250"},
          {"ProtTrxRef", "77"}, {"PAN", "<none>"}}},
        {QStringLiteral(R"(<CpSettl TotalAmount="-20.00" AuthNum="X77" CreditcardNum="4111" ExpyDate="2612" %1/>)")
             .arg(Who),
         {{"TrxAmt", "2000"}, {"OrigReservAmt", "2000"}, {"TrxType", "04"}, {"ProtTrxRef", "77"}}},
        {QStringLiteral(R"(<CpSettl TotalAmount="20" AuthNum="X77" %1/>)").arg(Who),
         {{"TrxType", "01"}, {"ProtTrxRef", "77"}}},
        {QStringLiteral(R"(<CpSettl TotalAmount="20" AuthNum="A77" %1/>)").arg(Who),
         {{"TrxType", "07"}, {"ProtTrxRef", "A77"}}},
        {QStringLiteral(R"(<CpSettl TotalAmount="20" AuthNum="LocalAuth" %1/>)").arg(Who),
         {{"TrxAmt", "2000"}, {"TrxType", "00"}, {"ProtTrxRef", "<none>"}}},
        {QStringLiteral(R"(<CpPayOnly TotalAmount="-3.5" %1/>)").arg(Who), {{"TrxAmt", "350"}, {"TrxType", "04"}}},
        {QStringLiteral(R"(<NightauditEnd/>)"), {{"POSID", "1001"}}},
    };
    for (const auto &c : cases) {
        const CposMessage m = sentMessage(c.xml);
        // With a second authorisation the two amounts change places: the total of 100.00 goes to
        // OrigReservAmt as 10000, and the 12.50 of SecondAuth becomes the TrxAmt of 1250.
        for (const auto &[name, value] : c.fields)
            EXPECT_EQ(field(m, name), QLatin1String(value)) << name << " of " << c.xml.toStdString();
        // Here 4111 is the whole card number, so even one of four digits must not reach the shown
        // lines in clear.
        EXPECT_FALSE(sink.shown.join(u' ').contains(QStringLiteral("4111"))) << sink.shown.join(u' ').toStdString();
    }
}

// The currency code is a 16-bit number, rounded halves to even; one beyond
// 16 bits, or text that is no number, fails Init.
TEST_F(CaxTest, TheCurrencyCodeIsASixteenBitNumber)
{
    // The rows lie on both sides of the upper limit: 32767 is sent and 32768 overflows. 978.5 goes
    // down to the even 978, where rounding halves up would send 979. Text fails with a type error,
    // not with the overflow.
    const struct
    {
        const char *code;
        const char *sent; // nullptr: Init fails
        qint32 error;
    } cases[] = {{"978.5", "978", 0},  {"32767", "32767", 0},
                 {"32768", nullptr, System_Overflow}, {"-32769", nullptr, System_Overflow},
                 {"EUR", nullptr, System_IncompatibleType}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        // A fresh start for each row puts 978 back before the row's code overwrites it, so a
        // failed Init leaves nothing behind for the next row.
        startWith();
        WriteConf(typePath(), QStringLiteral("CurrencyCode"), false, QLatin1String(c.code));
        // Drops what the start itself reported, so that the single error counted below can come
        // from Init alone.
        sink.clear();
        if (!c.sent) {
            // Init is called directly because its result is part of the check; the rows that
            // succeed go through reinit and are judged by the message they send.
            EXPECT_FALSE(driver->Init(col));
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, c.error);
            continue;
        }
        reinit();
        const CposMessage m = sentMessage(
            QStringLiteral(R"(<CpAuthor TotalAmount="100.00" CreditcardNum="4111" ExpyDate="2612" %1/>)").arg(Who));
        EXPECT_EQ(field(m, "TrxAmtCurr"), QLatin1String(c.sent));
    }
}

TEST_F(CaxTest, FilteredCardTypesAreNotApprovedUnlessChosen)
{
    // The filter is a list separated by "|". EC is in it, so the driver answers the request
    // itself: nothing goes to the server and the reply lands in sink.received.
    startWith(QStringLiteral(R"(AuthFilter="EC|MA")"));
    const QString xml = QStringLiteral(R"(<CpAuthor TotalAmount="100" CardType="EC" CreditcardNum="67" %1/>)").arg(Who);
    EXPECT_TRUE(send(xml).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(ActionText(sink.received[0]).contains(QStringLiteral(R"(AnswerStat="UR")")))
        << ActionText(sink.received[0]).toStdString();

    // With the second option the same card gets OK instead of UR, still without a message to the
    // server.
    startWith(QStringLiteral(R"(AuthFilter="EC|MA" AuthFilter_LocalApproval="Y")"));
    EXPECT_TRUE(send(xml).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    const QString reply = ActionText(sink.received[0]);
    EXPECT_TRUE(reply.contains(QStringLiteral(R"(AnswerStat="OK")"))) << reply.toStdString();
    // LocalAuth marks an approval the server knows nothing about. A settlement that brings it back
    // is sent as type 00 without ProtTrxRef, as the request table above expects.
    EXPECT_TRUE(reply.contains(QStringLiteral(R"(AuthNum="LocalAuth")")));
    EXPECT_TRUE(reply.contains(QStringLiteral("nothing was authorised")));
    EXPECT_TRUE(reply.contains(QStringLiteral(R"(CreditcardNum="67")"))) << reply.toStdString();
}

TEST_F(CaxTest, TransactionAnswersBecomeRepliesAndAreCommitted)
{
    // The option maps an application id to a card type: the AID of the answer below is looked up
    // under "AID_" plus its value and gives VA.
    startWith(QStringLiteral(R"(AID_A0000000031010="VA")"));
    send(QStringLiteral(R"(<CpPayOnly TotalAmount="20" CreditcardNum="4111222233334444" %1/>)").arg(Who));
    // The server returns the card number masked, but the reply has to carry the full number of the
    // request, so the driver must keep the request until its answer arrives. TransNum joins the
    // POS id and TrxNum to "1001/42", and AuthNum is ProtTrxRef with an X in front, the same X
    // that a later settlement strips again.
    const QStringList replies = receive(Server(QStringLiteral("processtrxresp"),
                                               {{"POSTrxSeqCnt", QStringLiteral("11")},
                                                {"AuthResult", QStringLiteral("0")},
                                                {"PAN", QStringLiteral("XXXXXXXXXXXX4444")},
                                                {"AID", QStringLiteral("A0000000031010")},
                                                {"ReplyText", QStringLiteral("Approved")},
                                                {"TrxNum", QStringLiteral("42")},
                                                {"ProtTrxRef", QStringLiteral("9876")},
                                                {"RctCont", QStringLiteral("Merchant copy")},
                                                {"CardholderRct", QStringLiteral("Your copy")}}));
    ASSERT_EQ(replies.size(), 1);
    for (const char *part : {"<CpPayOnly ", R"(AnswerStat="OK")", R"(CreditcardNum="4111222233334444")",
                             R"(CardType="VA")", R"(ClearText="Approved")", R"(TransNum="1001/42")",
                             R"(AuthNum="X9876")", R"(SequenceNum="11")"})
        EXPECT_TRUE(replies[0].contains(QLatin1String(part))) << part << " in " << replies[0].toStdString();
    // Result 1 confirms the approved transaction to the server, 0 rolls it back.
    EXPECT_EQ(commits(), QStringList{QStringLiteral("11=1")});
    // A printout is recorded as WSNum, name and text. The merchant's copy comes before the
    // cardholder's, and the list comparison checks that order too.
    EXPECT_EQ(host.printed, (QStringList{QStringLiteral("2|CaxMerchantReceipt|Merchant copy"),
                                         QStringLiteral("2|CaxCardHolderReceipt|Your copy")}));
    // Answered once: the same answer again is refused and rolled back.
    EXPECT_TRUE(receive(Server(QStringLiteral("processtrxresp"),
                               {{"POSTrxSeqCnt", QStringLiteral("11")}, {"AuthResult", QStringLiteral("0")}}))
                    .isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Received unexpected Reply: SequenceNum=\"11\""));
    EXPECT_EQ(commits(), QStringList{QStringLiteral("11=0")});
}

TEST_F(CaxTest, AnAnswerForAnotherRequestIsRolledBackAndNotAnswered)
{
    startWith();
    send(QStringLiteral(R"(<CpAuthor TotalAmount="100" %1/>)").arg(Who));
    // Result 5 counts as approved, so this answer cannot simply be dropped: the server would keep
    // a transaction that no request stands behind.
    EXPECT_TRUE(receive(Server(QStringLiteral("processtrxresp"),
                               {{"POSTrxSeqCnt", QStringLiteral("10")}, {"AuthResult", QStringLiteral("5")}}))
                    .isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    // The approved transaction of number 10 is the one that nobody takes.
    EXPECT_EQ(commits(), QStringList{QStringLiteral("10=0")});
    // Request 11 is still open after the stray answer and gets its reply now. 777 lies above the
    // other ranges and declines.
    const QStringList refused = receive(Server(QStringLiteral("processtrxresp"),
                                               {{"POSTrxSeqCnt", QStringLiteral("11")},
                                                {"AuthResult", QStringLiteral("777")},
                                                {"ReplyText", QStringLiteral("No")}}));
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused[0].contains(QStringLiteral(R"(AnswerStat="DN")"))) << refused[0].toStdString();
    // A declined transaction needs neither a confirmation nor a rollback, so no notice goes out at
    // all, not even "11=0".
    EXPECT_TRUE(commits().isEmpty());
}

TEST_F(CaxTest, AMerchantReceiptThatCannotBePrintedRefusesTheTransaction)
{
    startWith();
    // Makes the host refuse each print attempt from here on.
    host.printing = false;
    send(QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(Who));
    const QStringList replies = receive(Server(QStringLiteral("processtrxresp"),
                                               {{"POSTrxSeqCnt", QStringLiteral("11")},
                                                {"AuthResult", QStringLiteral("0")},
                                                {"RctCont", QStringLiteral("Merchant copy")}}));
    ASSERT_EQ(replies.size(), 1);
    // AuthResult 0 alone would give OK. The failed merchant copy turns it into UR and the commit
    // into a rollback, so printing has to be tried before the reply and the notice are built.
    EXPECT_TRUE(replies[0].contains(QStringLiteral(R"(AnswerStat="UR")")));
    EXPECT_TRUE(replies[0].contains(QStringLiteral(R"(ClearText="PrintOut not possible, Action refused")")));
    EXPECT_EQ(commits(), QStringList{QStringLiteral("11=0")});
}

TEST_F(CaxTest, ACancelledRequestKeepsItsReceiptForTheReversal)
{
    startWith();
    send(QStringLiteral(R"(<CpSettl TotalAmount="20" AuthNum="X7" %1/>)").arg(Who));
    // Withdraws request 11 by its number while the server's answer is still outstanding.
    send(QStringLiteral(R"(<CancelRequest WSNum="2" KeyCoder="1" PathId="1" GuestNum="7" SequenceNum="11" RequestType="1"/>)"));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("CancelRequest before reply detected --> may be ReqTimeOut is "
                                                      "to short (typical 3min.)")));
    // The approval arrives too late: it produces no reply and is rolled back, but its receipt text
    // "First" is kept for the reversal.
    EXPECT_TRUE(receive(Server(QStringLiteral("processtrxresp"),
                               {{"POSTrxSeqCnt", QStringLiteral("11")},
                                {"AuthResult", QStringLiteral("0")},
                                {"RctCont", QStringLiteral("First")}}))
                    .isEmpty());
    EXPECT_EQ(commits(), QStringList{QStringLiteral("11=0")});
    // RequestType 2 with an amount turns the cancel into a message to the server, where type 1
    // above only withdrew the open request. The amount is converted as for a sale, 20 to 2000.
    const CposMessage reversal = sentMessage(QStringLiteral(
        R"(<CancelRequest WSNum="2" KeyCoder="1" PathId="1" SequenceNum="11" RequestType="2" TotalAmount="20"/>)"));
    EXPECT_EQ(field(reversal, "TrxType"), QStringLiteral("00"));
    EXPECT_EQ(field(reversal, "TrxAmt"), QStringLiteral("2000"));
    receive(Server(QStringLiteral("reversalresp"),
                   {{"AuthResult", QStringLiteral("0")}, {"RctCont", QStringLiteral("Second")}}));
    ASSERT_EQ(host.printed.size(), 1);
    // The kept receipt and that of the reversal are printed as one document, divided by a line of
    // 37 underscores, so the two texts stay together on paper.
    EXPECT_EQ(host.printed[0], QStringLiteral("2|CaxReceipt|First\r\n") + QString(37, u'_') + QStringLiteral("\r\nSecond"));
    // A reversal that is not approved is an error of its own, since there is no waiting request
    // that a reply could go to.
    receive(Server(QStringLiteral("reversalresp"), {{"AuthResult", QStringLiteral("300")}}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Fatal Error: Reversal declined"));
}

TEST_F(CaxTest, VendorErrorsAndStatusNotices)
{
    startWith();
    send(QStringLiteral(R"(<CpAuthor TotalAmount="100" %1/>)").arg(Who));
    // A status notice is passed on as an interim reply of RequestType 64 and leaves the request
    // open; otherwise the error notice below would find nothing to answer.
    QStringList replies = receive(Server(QStringLiteral("trxstatusntf"), {{"TrxStatusText", QStringLiteral("Insert card")}}));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].contains(QStringLiteral(R"(RequestType="64")"))) << replies[0].toStdString();
    replies = receive(Server(QStringLiteral("errntf"),
                             {{"ErrCode", QStringLiteral("17")}, {"ErrText", QStringLiteral("Terminal off")}}));
    ASSERT_EQ(replies.size(), 1);
    // The raw string needs the delimiter x because the text itself contains a bracket followed by
    // a quote, which would end a plain one. The error code is put in brackets behind the text.
    EXPECT_TRUE(replies[0].contains(QStringLiteral(R"x(AnswerStat="UR" ClearText="Terminal off (17)")x")))
        << replies[0].toStdString();
    // The first error notice has ended the request, so a second one produces no reply.
    EXPECT_TRUE(receive(Server(QStringLiteral("errntf"), {{"ErrCode", QStringLiteral("17")}})).isEmpty());
    receive(Server(QStringLiteral("unknownmsg"), {}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Received unsupported record type:\"cpos:unknownmsg\""));
    // Without a parsed message there is no type to name, so this error text is the shorter one.
    receive(QStringLiteral("not xml"));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Received unsupported record type"));
}

TEST_F(CaxTest, ActivationOnTheLinkStatusTimer)
{
    startWith();
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    // Drops what LinkStart itself caused, so the counts below cover the timer alone.
    sink.clear();
    loop.advance(1000);
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(CposMessage::parse(sink.sent[0])->type(), QStringLiteral("posactntf"));
    // The first activation went out at one second. At 30 seconds there is still one, at 31 the
    // second, so the repeat interval is 30 seconds from the last attempt.
    loop.advance(29000);
    EXPECT_EQ(sink.sent.size(), 1);
    loop.advance(1000);
    EXPECT_EQ(sink.sent.size(), 2);
    // Without the application set the activation failed.
    receive(Server(QStringLiteral("posactack"), {}));
    ASSERT_EQ(sink.errors.size(), 1u);
    // The acknowledgement needs the nested application set, so it is written by hand; the same
    // type without it has just been reported as an error.
    const QString ack = QStringLiteral(
        "<cpos:message xmlns:cpos=\"x\"><cpos:posactack><cpos:SetAID><cpos:AppData>A0000000041010 Master"
        "</cpos:AppData></cpos:SetAID></cpos:posactack></cpos:message>");
    const QStringList alive = receive(ack);
    ASSERT_EQ(alive.size(), 1);
    EXPECT_TRUE(alive[0].startsWith(QStringLiteral("<LinkAlive"))) << alive[0].toStdString();
    EXPECT_EQ(ReadConf(typePath(), QStringLiteral("AID_A0000000041010")), QStringLiteral("??"));
    sink.clear();
    // Two full repeat intervals pass in silence, which shows that the acknowledgement stopped the
    // activation.
    loop.advance(60000);
    EXPECT_TRUE(sink.sent.isEmpty());
}

} // namespace
