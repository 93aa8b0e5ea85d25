// The MNS/MNC payment driver on the rig against a scripted payment system:
// the schema set by type and options, requests to messages as a table, the
// requests refused before anything is sent, the server's replies (approval,
// refusal, late answer after the time-out on the virtual clock, a second
// request while one is outstanding), the receipts as printout notifications
// or printed pages, the courtesy-card flows, and masked card data.
#include "drivers/common/DriverRig.h"
#include "core/QorErrorModule.h"

#include "drivers/payment/MnsMessage.h"
#include "drivers/payment/ParseMNSClass.h"
#include "drivers/payment/PaymentDrivers.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// The masking tests search for its first eight digits, 49250000, as a literal. A different number
// here needs those literals changed with it, or the checks that the text is absent would pass
// without proving anything.
const QString Card = QStringLiteral("4925000000000004");
// The addressing attributes shared by the requests. The message table follows them to the server:
// PathId 3 becomes StoreId, WSNum 12 becomes PosId, GuestNum 0815 becomes the receipt number and
// SequenceNum 7 goes into Info. Several tests replace parts of this text, so its spelling and
// spacing must stay in step with them.
const char *const Who = R"(GuestNum="0815" SequenceNum="7" WSNum="12" PathId="3")";

// An attribute that is absent, unterminated or empty comes back as an empty string alike, so a
// test for absence has to look at the message text itself. The search also accepts a longer name
// that ends in the one asked for and takes the first hit.
QString attrOf(const QString &message, const char *name)
{
    return MnsMessage::Attr(message, QLatin1String(name), false);
}

// A reply of the terminal server with the EftData attributes given.
QString LiteRs(const QString &eftData)
{
    // Nothing in the reply names the request it answers, and PosSeqNumber is the same in each
    // reply built here. The driver can therefore match such a reply only by what it has
    // outstanding, which is what the late-answer tests depend on.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?><xLiteRs TimeStamp="20260105120001000" )"
                          R"(PosSeqNumber="1"><EftData %1/></xLiteRs>)")
        .arg(eftData);
}

// The text in more is appended as further attributes of the same element. Tests vary the approval
// by replacing exact attribute text, so a changed value or quotation mark here would turn those
// replacements into no-ops.
QString Approval(const QString &more = QString())
{
    return LiteRs(QStringLiteral(R"(Success="OK" Status="0" Message="Approved" Amount="15000" CardNumber="492500******0004" )"
                                 R"(CardValid="2612" AuthCode="A1B2C3" Track2Data="" ManisonFileID="12" )"
                                 R"(AppCrypt="CRYPT1" TransactionData="TDATA" ArchiveRef="0123456789ABCDEFGHIJKLMNO" )"
                                 R"(UsageMethod="3" )")
                  + more);
}

// The codes become attributes of PosData and the usages its child elements. All three values are
// filled in by one call of arg, so a percent sign inside one of them is not taken for a later
// placeholder.
QString EftResponse(const QString &messageId, const QString &codes, const QString &usages)
{
    return QStringLiteral(R"(<?xml version="1.0"?><EftResponse><PosHeader MessageId="%1"/><PosData %2>%3</PosData></EftResponse>)")
        .arg(messageId, codes, usages);
}

class MnsTest : public DriverRig
{
protected:
    // Each call sets up a new driver, so a loop may start its next case although the last one left
    // a request pending. Options set afterwards with setOption need a reinit before the driver
    // follows them.
    void startWith(const QString &fktLogo = QStringLiteral("MNS"), const QString &attrs = QString())
    {
        start(fktLogo, RegisterPaymentDrivers, attrs);
    }
    // The cast is unchecked and holds because both MNS and MNC are served by this class. It is
    // made anew at each use, since startWith replaces the driver and a kept reference would
    // dangle.
    ParseMNSClass &mns() { return static_cast<ParseMNSClass &>(*driver); }
    // Sends a request that should give exactly one message. With another number it returns a note
    // such as "<0 records>", so the comparison that follows fails with the count in its text
    // instead of reading past the list.
    QString one(const QString &xml)
    {
        const QStringList sent = send(xml);
        return sent.size() == 1 ? sent[0] : QStringLiteral("<%1 records>").arg(sent.size());
    }
    // The extra attributes come last and do not replace the earlier ones. A case with its own
    // TotalAmount must therefore cut out the 150.00 together with its trailing blank, or the
    // element would carry the attribute twice.
    QString author(const QString &more = QString())
    {
        return QStringLiteral(R"(<CpAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="150.00" %2 %3/>)")
            .arg(Card, QLatin1String(Who), more);
    }
    // The one reply raised (as ActionText), or a note of how many came.
    QString reply()
    {
        // The list is read without being emptied, so reply can be called again for the text of a
        // failure message.
        if (sink.received.size() != 1)
            return QStringLiteral("<%1 replies>").arg(sink.received.size());
        return ActionText(sink.received[0]);
    }
    // The node is appended to the type path as it stands and so has to begin with a slash.
    void typeChild(const QString &node, const QString &name, const QString &value)
    {
        WriteConf(typePath() + node, name, false, value);
    }
};

TEST(MnsValuesTest, AmountsExpiriesAndCodes)
{
    // The digits are hundredths without a sign, and the sign is returned apart: -12.50 gives 1250
    // and true. Text that is no number gives 0 just as a real zero does, so the digits alone
    // cannot tell an invalid amount.
    const std::tuple<const char *, const char *, bool> amounts[] = {
        {"12.50", "1250", false}, {"-12.50", "1250", true}, {"+7", "700", false}, {"0", "0", false}, {"abc", "0", false},
        {" 150 ", "15000", false}};
    for (const auto &[amount, digits, negative] : amounts) {
        bool sign = false;
        EXPECT_EQ(ParseMNSClass::AmountDigits(QLatin1String(amount), sign), QLatin1String(digits)) << amount;
        EXPECT_EQ(sign, negative) << amount;
    }
    // The value is trimmed and its two halves change places: 1208 becomes 0812. A short value
    // behaves as if filled with zeros on the right, so 128 counts as 1280 and gives 8012, and an
    // empty one gives 0000.
    const std::pair<const char *, const char *> expiries[] = {{"1208", "0812"}, {"128", "8012"}, {"", "0000"}, {" 0526 ", "2605"}};
    for (const auto &[expiry, yymm] : expiries)
        EXPECT_EQ(ParseMNSClass::ExpiryToYymm(QLatin1String(expiry)), QLatin1String(yymm)) << expiry;
    // Modes 0 and 2 give the codes that the message table expects of the terminal server without
    // and with protocol version 1. For CpAuthor in mode 2 a negative amount outranks a second
    // authorisation: both together give 401, the second alone 402. An action without a code of its
    // own here gives -1; the courtesy message gets its code 10 elsewhere.
    const std::tuple<qint16, const char *, bool, bool, qint16> codes[] = {
        {0, "CpAuthor", false, false, 100}, {0, "CpAuthor", true, false, 101}, {2, "CpAuthor", false, false, 400},
        {2, "CpAuthor", false, true, 402},  {2, "CpAuthor", true, true, 401},  {0, "CpSettl", false, false, 109},
        {2, "CpSettl", false, false, 403},  {2, "CpSettl", true, false, 1},    {0, "CpPayOnly", true, false, 1},
        {2, "CpPayOnly", false, false, 0},  {0, "CcCourtesy", false, false, -1}};
    for (const auto &[mode, action, negative, second, code] : codes)
        EXPECT_EQ(ParseMNSClass::TransactionCode(mode, QLatin1String(action), negative, second), code)
            << mode << action << negative << second;
}

TEST(MnsMessageTest, WritesReadsAndMasks)
{
    MnsMessage message(QStringLiteral("xLiteRq"), {{QStringLiteral("TimeStamp"), QStringLiteral("1")}});
    message.add(QStringLiteral("PosData"), {{QStringLiteral("Info"), QStringLiteral("a&b<c\"d")},
                                            {QStringLiteral("Track2Data"), Card + QStringLiteral("=2612")}});
    const QString text = message.text();
    // Ampersand, less-than sign and quotation mark are written as decimal character references.
    // The quotation mark matters most: Attr stops at the next one, so a raw one inside a value
    // would cut it short.
    EXPECT_EQ(text, QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?><xLiteRq TimeStamp="1">)"
                                   R"(<PosData Info="a&#38;b&#60;c&#34;d" Track2Data="4925000000000004=2612"/></xLiteRq>)"));
    // A name is also found at the end of a longer one, and only up to the
    // next quotation mark.
    EXPECT_EQ(MnsMessage::Attr(QStringLiteral(R"(<x CompletionMessage=" Done " Message="Other"/>)"), QStringLiteral("Message")),
              QStringLiteral("Done"));
    // A value whose closing quotation mark is missing counts as absent, not as the rest of the
    // text. The next check shows that names are compared with their case: message is not Message.
    EXPECT_EQ(MnsMessage::Attr(QStringLiteral(R"(<x Message="open)"), QStringLiteral("Message")), QString());
    EXPECT_EQ(MnsMessage::Attr(QStringLiteral(R"(<x message="a"/>)"), QStringLiteral("Message")), QString());
    // A carriage return and line feed written as a pair of hexadecimal references become one line
    // break. Other references stay as they are, so the one for the letter A is still there in its
    // written form.
    EXPECT_EQ(MnsMessage::ReceiptText(QStringLiteral("A&#xD;&#xA;B&#x41;")), QStringLiteral("A\nB&#x41;"));

    // The clear number is put in three places: the CardNumber attribute, the text of the receipt
    // and the track data. Masking the card attribute alone would not be enough to pass.
    const QString reply = Approval(QStringLiteral(R"(CustomerReceipt="CARD 492500******0004&#xD;&#xA;TOTAL 150.00")"))
                              .replace(QStringLiteral("492500******0004"), Card)
                              .replace(QStringLiteral(R"(Track2Data="")"), QStringLiteral(R"(Track2Data="%1=2612101")").arg(Card));
    const QString masked = MnsMessage::Masked(reply);
    EXPECT_FALSE(masked.contains(QStringLiteral("49250000"))) << masked.toStdString();
    // The expiry has to go as well. It stands in CardValid and again behind the equals sign of the
    // track data.
    EXPECT_FALSE(masked.contains(QStringLiteral("2612"))) << masked.toStdString();
    EXPECT_TRUE(masked.contains(QStringLiteral("0004"))) << masked.toStdString();
    // Attributes without card data keep their values, so a masked line can still be used to trace
    // a payment.
    EXPECT_TRUE(masked.contains(QStringLiteral(R"(AuthCode="A1B2C3")")));
}

TEST_F(MnsTest, SchemaSetByTypeAndOptions)
{
    // The lists are compared in order, not as sets: first the link description, then the outgoing
    // schemas, the incoming ones and LinkAlive at the end. DataThrough and CancelRequest have an
    // outgoing schema and no incoming one, which fits their having no reply.
    const struct
    {
        const char *fktLogo;
        const char *attrs;
        QStringList out;
        QStringList in;
        bool auditInAuthor;
        bool cryptogramInSettl;
    } cases[] = {
        {"MNS", "",
         {"CpAuthorSchema_O", "CpSettlSchema_O", "CpPayOnlySchema_O", "CcCourtesySchema_O", "DataThroughSchema_O",
          "CancelRequestSchema_O"},
         {"CpAuthorSchema_I", "CpSettlSchema_I", "CpPayOnlySchema_I", "CcCourtesySchema_I"},
         false,
         false},
        {"MNS", R"(MNS_ProtocolVersion="1" MNS_ReceiptId_Content="B")",
         {"CpAuthorSchema_O", "CpSettlSchema_O", "CpPayOnlySchema_O", "CcCourtesySchema_O", "DataThroughSchema_O",
          "CancelRequestSchema_O"},
         {"CpAuthorSchema_I", "CpSettlSchema_I", "CpPayOnlySchema_I", "CcCourtesySchema_I"},
         true,
         true},
        {"MNC", "", {"CcCourtesySchema_O", "CancelRequestSchema_O"}, {"CcCourtesySchema_I"}, false, false},
    };
    for (const auto &c : cases) {
        startWith(QLatin1String(c.fktLogo), QLatin1String(c.attrs));
        host.linkState = -3;
        send(QStringLiteral("<LinkStart/>"));
        QStringList names;
        for (const QString &xml : sink.received) {
            // The search text is 14 characters long, so at + 14 is where the schema's name begins,
            // and it runs to the next quotation mark. Records that are not schemas enter the list
            // by the name of their root element.
            const qsizetype at = xml.indexOf(QLatin1String("<Schema name=\""));
            names.append(at < 0 ? RootNames({xml}).value(0) : xml.mid(at + 14, xml.indexOf(u'"', at + 14) - at - 14));
        }
        const QStringList expected = QStringList{QStringLiteral("LinkDescription")} + c.out + c.in
                                     + QStringList{QStringLiteral("LinkAlive")};
        EXPECT_EQ(names, expected) << c.fktLogo << c.attrs;
        ASSERT_FALSE(sink.received.isEmpty());
        const QString description = sink.received[0];
        for (const char *part : {R"(InterfaceFamily="EF")", R"(VerNum="3.9")", R"(RequestType="2")"})
            EXPECT_TRUE(description.contains(QLatin1String(part))) << description.toStdString();
        EXPECT_TRUE(description.contains(QStringLiteral("FktLogo=\"%1\"").arg(QLatin1String(c.fktLogo))));
        // Gives the first record that contains the schema's name, or an empty string. A missing
        // schema would satisfy the checks for an absent attribute, but the comparison of the names
        // above has already failed by then.
        auto schema = [&](const char *name) {
            for (const QString &xml : sink.received)
                if (xml.contains(QStringLiteral("name=\"%1\"").arg(QLatin1String(name))))
                    return xml;
            return QString();
        };
        if (QLatin1String(c.fktLogo) == QLatin1String("MNS")) {
            EXPECT_EQ(schema("CpAuthorSchema_O").contains(QLatin1String("AudittrialNum")), c.auditInAuthor);
            EXPECT_EQ(schema("CpSettlSchema_O").contains(QLatin1String("Cryptogram")), c.cryptogramInSettl);
            // The terminal server is told the time-out at link start.
            ASSERT_EQ(sink.sent.size(), 1);
            EXPECT_TRUE(sink.sent[0].contains(QLatin1String(R"(<xPOSGlobalData TimeStamp="20260105120000000"><PosData Timeout="60"/>)")))
                << sink.sent[0].toStdString();
        } else {
            EXPECT_TRUE(schema("CcCourtesySchema_O").contains(QLatin1String("AudittrialNum")));
            // The courtesy system is told no time-out at link start; it gets the value in the
            // TimeOut attribute of its own requests instead.
            EXPECT_TRUE(sink.sent.isEmpty());
        }
    }
}

TEST_F(MnsTest, InitNeedsTheProtocolVersionOfTheTerminalServerOnly)
{
    startWith(QStringLiteral("MNS"));
    DeleteConf(typePath(), QStringLiteral("MNS_ProtocolVersion"));
    // Init reads the configuration again on a driver that has already been started, so the key
    // deleted just before is missed here. The error recorded last is the one that counts, because
    // the list may hold earlier ones.
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().msgBox, 50);
    startWith(QStringLiteral("MNC"));
    DeleteConf(typePath(), QStringLiteral("MNC_ProtocolVersion"));
    EXPECT_TRUE(driver->Init(col));
    // The same deletion leaves the courtesy system working: its mode comes out as Courtesy without
    // a protocol version.
    EXPECT_EQ(mns().mode(), ParseMNSClass::Courtesy);
}

TEST_F(MnsTest, LinkAliveWaitsForTheServerWhenAsked)
{
    startWith(QStringLiteral("MNS"));
    // This key belongs to the parser's common node and not to the type node. With it set,
    // LinkAlive is held back until the terminal server has answered the time-out setting; without
    // it, as in the schema test, LinkAlive follows the schemas at once.
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE"), QStringLiteral("ReInit_On_LnkErr"), false, QStringLiteral("Y"));
    reinit();
    host.linkState = -3;
    send(QStringLiteral("<LinkStart/>"));
    EXPECT_FALSE(RootNames(sink.received).contains(QStringLiteral("LinkAlive")));
    ASSERT_EQ(sink.sent.size(), 1);
    const QStringList raised = receive(QStringLiteral(R"(<?xml version="1.0"?><xEFTGlobalData TimeStamp="1"><EftData Timeout="300"/></xEFTGlobalData>)"));
    // The server's answer does two things at once: it raises the LinkAlive held back and ends the
    // pending time-out setting, so payments find nothing outstanding.
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("LinkAlive")});
    EXPECT_FALSE(mns().pending());
}

TEST_F(MnsTest, RequestsBecomeMessages)
{
    // The amount sent is that of SecondAuth when the request has one: under protocol version 1 a
    // total of 150.00 with SecondAuth 50 goes out as 5000 with code 402. SecondAuth "x" still
    // counts as given and sends 0 with code 402. Without that protocol a SecondAuth of 0 sends 0
    // under the ordinary code 100, while one of 50 is refused before sending.
    const struct
    {
        // MNS_ReceiptId_Content chooses the receipt number. Unset, it is the guest number 0815; A
        // takes the audit trail number; B joins both, so 123 and 456 give 123456. A missing part
        // counts as 0, hence "00" for the reprint under B. Longer numbers keep their last 20
        // characters: of 25 digits the first five, 12345, are dropped.
        const char *attrs; // of the type node
        // Date and Time of the request together make the TimeStamp, with 000 for the milliseconds;
        // without them the rig's clock is used. Info joins the action, the sequence number and the
        // audit trail number, as in CpSettl_7_A9, and leaves out the last part when it is missing.
        // Track data of a settlement needs an expiry and gives way to the cryptogram under
        // protocol version 1.
        QString xml;
        std::vector<std::pair<const char *, const char *>> values; // "" : attribute absent
    } cases[] = {
        {"", author(),
         {{"StoreId", "3"}, {"PosId", "12"}, {"ReceiptId", "0815"}, {"TimeStamp", "20260105120000000"},
          {"Amount", "15000"}, {"TransactionCode", "100"}, {"Info", "CpAuthor_7"}, {"TransactionData", ""}}},
        {"", author(QStringLiteral(R"(TotalAmount="-12.50")")).replace(QStringLiteral(R"(TotalAmount="150.00" )"), QString()),
         {{"Amount", "1250"}, {"TransactionCode", "101"}}},
        {R"(MNS_ProtocolVersion="1")",
         author(QStringLiteral(R"(Cryptogram="CR9")")).replace(QStringLiteral("150.00"), QStringLiteral("-12.50")),
         {{"Amount", "1250"}, {"TransactionCode", "401"}, {"TransactionData", "CR9"}}},
        // A second authorisation is sent only in the later protocol.
        {R"(MNS_ProtocolVersion="1")", author(QStringLiteral(R"(SecondAuth="50" Cryptogram="CR9")")),
         {{"Amount", "5000"}, {"TransactionCode", "402"}, {"TransactionData", "CR9"}}},
        {R"(MNS_ProtocolVersion="1")", author(QStringLiteral(R"(SecondAuth="x")")), {{"Amount", "0"}, {"TransactionCode", "402"}}},
        {"", author(QStringLiteral(R"(SecondAuth="0")")), {{"Amount", "0"}, {"TransactionCode", "100"}}},
        {R"(MNS_ReceiptId_Content="B")", author(QStringLiteral(R"(AudittrialNum="456")")).replace(QStringLiteral("0815"), QStringLiteral("123")),
         {{"ReceiptId", "123456"}}},
        {R"(MNS_ReceiptId_Content="A")", author(QStringLiteral(R"(AudittrialNum="1234567890123456789012345")")),
         {{"ReceiptId", "67890123456789012345"}}},
        {R"(MNS_ReceiptId_Content="A")", author(), {{"ReceiptId", "0"}}},
        {"",
         QStringLiteral(R"(<CpSettl CreditcardNum="%1" ExpyDate="1208" TotalAmount="20" AudittrialNum="A9" Date="251231" Time="235959" %2/>)")
             .arg(Card, QLatin1String(Who)),
         {{"TimeStamp", "20251231235959000"}, {"Amount", "2000"}, {"TransactionCode", "109"}, {"Info", "CpSettl_7_A9"},
          {"Track2Data", "4925000000000004=0812"}}},
        {"", QStringLiteral(R"(<CpSettl CreditcardNum="%1" ExpyDate="128" TotalAmount="20" %2/>)").arg(Card, QLatin1String(Who)),
         {{"TimeStamp", "20260105120000000"}, {"Track2Data", "4925000000000004=8012"}}},
        {"", QStringLiteral(R"(<CpSettl CreditcardNum="%1" TotalAmount="-20" %2/>)").arg(Card, QLatin1String(Who)),
         {{"TransactionCode", "1"}, {"Track2Data", ""}}},
        {R"(MNS_ProtocolVersion="1")",
         QStringLiteral(R"(<CpSettl CreditcardNum="%1" ExpyDate="1208" TotalAmount="20" Cryptogram="CR1" %2/>)").arg(Card, QLatin1String(Who)),
         {{"TransactionCode", "403"}, {"TransactionData", "CR1"}, {"Track2Data", ""}}},
        {"", QStringLiteral(R"(<CpPayOnly TotalAmount="-3.10" AudittrialNum="Z" %1/>)").arg(QLatin1String(Who)),
         {{"Amount", "310"}, {"TransactionCode", "1"}, {"Info", "CpPayOnly_7_Z"}}},
        {"", QStringLiteral(R"(<CcCourtesy RequestType="128" AudittrialNum="Q" %1/>)").arg(QLatin1String(Who)),
         {{"TransactionCode", "10"}, {"Amount", ""}, {"Info", "CcCourtesy_7_Q"}}},
        {R"(MNS_ReceiptId_Content="B")",
         QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="REPRINT_RECEIPT" WSNum="12" PathId="3"/>)"),
         {{"ReceiptId", "00"}, {"TransactionCode", "14"}, {"Info", "DataThrough_REPRINT_RECEIPT"}, {"Amount", ""}}},
    };
    for (const auto &c : cases) {
        // A fresh driver for each row is necessary: the request of the row before is still pending
        // and would have this one answered busy.
        startWith(QStringLiteral("MNS"), QLatin1String(c.attrs));
        const QString message = one(c.xml);
        EXPECT_TRUE(message.startsWith(QLatin1String(R"(<?xml version="1.0" encoding="utf-8"?><xLiteRq TimeStamp=")")))
            << message.toStdString();
        for (const auto &[name, value] : c.values) {
            // Presence is tested on the text for the empty values, because attrOf cannot tell an
            // absent attribute from an empty one. The blank before the name keeps a longer name
            // with the same ending from matching.
            if (*value)
                EXPECT_EQ(attrOf(message, name), QLatin1String(value)) << name << " in " << message.toStdString();
            else
                EXPECT_FALSE(message.contains(QStringLiteral(" %1=\"").arg(QLatin1String(name))))
                    << name << " in " << message.toStdString();
        }
        // Sending alone raises no reply. The request stays pending until the server answers, the
        // time-out passes or it is cancelled.
        EXPECT_TRUE(sink.received.isEmpty());
        EXPECT_TRUE(mns().pending());
        // The monitor never shows the card number in clear.
        EXPECT_FALSE(sink.shown.join(u' ').contains(QStringLiteral("49250000"))) << sink.shown.join(u' ').toStdString();
    }
}

TEST_F(MnsTest, RequestsRefusedBeforeSending)
{
    // One driver serves all the cases, which works because a refusal leaves nothing pending. If
    // one did, the next case would be answered busy instead of with its own text.
    startWith();
    // Amounts and request types are refused with UR, a missing or malformed card number with RY; a
    // blank inside the number is enough for that. The refused top-up states what is left of the
    // total: 150.00 less 50 gives 100.00. The courtesy request type 0 is refused at the terminal
    // server, though the courtesy system accepts it.
    const std::pair<QString, const char *> cases[] = {
        {author().replace(QStringLiteral("150.00"), QStringLiteral("abc")),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: invalid amount")"},
        {author().replace(QStringLiteral("150.00"), QStringLiteral("123456789012345678901")),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: max. amount exceeded")"},
        {QStringLiteral(R"(<CpSettl CreditcardNum="4925 0000" TotalAmount="1" %1/>)").arg(QLatin1String(Who)),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid creditcard number")"},
        {QStringLiteral(R"(<CpSettl TotalAmount="1" %1/>)").arg(QLatin1String(Who)),
         R"(AnswerStat="RY" ClearText="Request unsuccessfull: Invalid creditcard number")"},
        {QStringLiteral(R"(<CpPayOnly TotalAmount="" %1/>)").arg(QLatin1String(Who)),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: invalid amount")"},
        {author(QStringLiteral(R"(SecondAuth="50")")), R"(AnswerStat="UR" ClearText="Top-Up not supported, Approval:100.00")"},
        {QStringLiteral(R"(<CcCourtesy RequestType="0" %1/>)").arg(QLatin1String(Who)),
         R"(AnswerStat="UR" ClearText="Request unsuccessfull: invalid requesttype")"},
    };
    for (const auto &[xml, part] : cases) {
        EXPECT_TRUE(send(xml).isEmpty()) << xml.toStdString();
        const QString answer = reply();
        EXPECT_TRUE(answer.contains(QLatin1String(part))) << answer.toStdString();
        // A refusal carries the sequence number of its request, so the sender can match it like
        // any other reply.
        EXPECT_TRUE(answer.contains(QLatin1String(R"(SequenceNum="7")"))) << answer.toStdString();
        EXPECT_FALSE(mns().pending());
    }
    // The refused courtesy request is answered without its request type.
    send(cases[6].first);
    EXPECT_FALSE(reply().contains(QLatin1String("RequestType=\"0\""))) << reply().toStdString();
    // An empty document is an error of Send; nothing goes out.
    qint32 word = 0;
    EXPECT_TRUE(send(QString(), &word).isEmpty());
    // Bit 64 of the result word marks an error of Send. A request refused with a reply leaves it
    // clear, as the top-up test shows.
    EXPECT_TRUE(word & 64);
    EXPECT_FALSE(sink.errors.empty());
}

// The approval of a refused top-up is currency arithmetic: at the currency's
// ends it is still shown, one beyond them (a difference, or an amount itself)
// is the overflow error of Send, with no reply and nothing sent, never a
// wrapped approval.
TEST_F(MnsTest, ATopUpApprovalBeyondTheCurrencyIsAnErrorOfTheRequest)
{
    startWith();
    // The approval is the total less the second amount, and the currency runs from
    // -922337203685477.5808 to 922337203685477.5807. For example -1 less 922337203685476.5808 is
    // exactly the lower end and is shown, while the same with .5809 lies one step below and is the
    // error. In the last two rows one of the amounts is already out of range before anything is
    // subtracted.
    const struct
    {
        const char *total;
        const char *second;
        const char *approval; // nullptr: the overflow error
    } cases[] = {
        {"0", "922337203685477.5807", "-922337203685477.5807"},
        {"922337203685477", "-0.5807", "922337203685477.5807"},
        {"-1", "922337203685476.5808", "-922337203685477.5808"},
        {"1", "-922337203685477", nullptr},
        {"-922337203685477", "922337203685477", nullptr},
        {"922337203685477.5807", "-0.0001", nullptr},
        {"-1", "922337203685476.5809", nullptr},
        {"150", "-9e18", nullptr},
        {"-1e15", "50", nullptr},
    };
    for (const auto &c : cases) {
        const QString xml = QStringLiteral(R"(<CpAuthor CreditcardNum="%1" ExpyDate="2612" TotalAmount="%2" SecondAuth="%3" %4/>)")
                                .arg(Card, QLatin1String(c.total), QLatin1String(c.second), QLatin1String(Who));
        SCOPED_TRACE(xml.toStdString());
        qint32 word = 0;
        EXPECT_TRUE(send(xml, &word).isEmpty());
        EXPECT_FALSE(mns().pending());
        if (c.approval) {
            EXPECT_TRUE(reply().contains(QStringLiteral(R"(AnswerStat="UR" ClearText="Top-Up not supported, Approval:%1")")
                                             .arg(QLatin1String(c.approval))))
                << reply().toStdString();
            // An approval at the very end of the range is still an ordinary refusal: a reply, no
            // error bit and no recorded error.
            EXPECT_EQ(word & 64, 0);
            EXPECT_TRUE(sink.errors.empty());
            continue;
        }
        EXPECT_TRUE(sink.received.isEmpty()) << reply().toStdString();
        EXPECT_EQ(word & 64, 64);
        // Exactly one error is demanded before its fields are read, which also shows that the
        // overflow is not reported a second time on the way out of Send.
        ASSERT_EQ(sink.errors.size(), 1u);
        EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QLatin1String("ParseMNSClass/Send/")))
            << sink.errors[0].source.toStdString();
    }
}

TEST_F(MnsTest, ServerRepliesBecomePaymentReplies)
{
    // The asterisks are dropped from the card number, so 492500******0004 becomes 4925000004. A
    // refusal adds the status to its text, as in "Declined (5)", and an approval does not. The
    // archive reference gives TransNum in a settlement: the one of 25 characters loses its first
    // 12, the one of 20 is kept whole. An empty CardValid still leaves an expiry in the reply.
    const struct
    {
        QString request;
        QString message;
        std::vector<const char *> parts;
        // These parts guard against values that belong to another outcome or action, such as the
        // authorisation number in a refused payment at the terminal or the shortened card number
        // in a settlement.
        std::vector<const char *> absent;
    } cases[] = {
        {author(), Approval(),
         {R"(AnswerStat="OK")", R"(ClearText="Approved")", R"(CreditcardNum="4925000004")", R"(ExpyDate="2612")",
          R"(AuthNum="A1B2C3")", R"(CardType="AX")", R"(Cryptogram="CRYPT1")", R"(SequenceNum="7")", R"(GuestNum="0815")"},
         {"TransNum"}},
        // Only the server's exact "OK" approves.
        {author(), LiteRs(QStringLiteral(R"(Success="ok" Status="5" Message="Declined")")),
         {R"(AnswerStat="DN")", R"~(ClearText="Declined (5)")~"},
         {R"(AnswerStat="OK")"}},
        {author(), LiteRs(QStringLiteral(R"(Success="NOK" Status="51" Message="Insufficient funds" CardValid="")")),
         {R"(AnswerStat="DN")", R"~(ClearText="Insufficient funds (51)")~", R"(ExpyDate="2701")"},
         {}},
        {QStringLiteral(R"(<CpSettl CreditcardNum="%1" TotalAmount="20" %2/>)").arg(Card, QLatin1String(Who)),
         Approval(),
         {R"(AnswerStat="OK")", R"(TransNum="CDEFGHIJKLMNO")"},
         {"CreditcardNum=\"4925000004\""}},
        {QStringLiteral(R"(<CpSettl CreditcardNum="%1" TotalAmount="20" %2/>)").arg(Card, QLatin1String(Who)),
         Approval().replace(QStringLiteral("0123456789ABCDEFGHIJKLMNO"), QStringLiteral("ABCDEFGHIJ0123456789")),
         {R"(TransNum="ABCDEFGHIJ0123456789")"},
         {}},
        {QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(QLatin1String(Who)), Approval(),
         {R"(AnswerStat="OK")", R"(AuthNum="A1B2C3")", R"(CardUsage="0")", R"(CreditcardNum="4925000004")"},
         {}},
        {QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(QLatin1String(Who)),
         LiteRs(QStringLiteral(R"(Success="NOK" Status="9" Message="No" AuthCode="ZZ")")),
         {R"(AnswerStat="DN")"},
         {"AuthNum=\"ZZ\""}},
    };
    for (const auto &c : cases) {
        startWith();
        // With the notifications off, receipts cannot come as records of their own ahead of the
        // reply, so the count of one below stands for the payment reply.
        setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
        reinit();
        ASSERT_EQ(send(c.request).size(), 1) << c.request.toStdString();
        const QStringList replies = receive(c.message);
        ASSERT_EQ(replies.size(), 1) << c.message.toStdString();
        for (const char *part : c.parts)
            EXPECT_TRUE(replies[0].contains(QLatin1String(part))) << part << " in " << replies[0].toStdString();
        for (const char *part : c.absent)
            EXPECT_FALSE(replies[0].contains(QLatin1String(part))) << part << " in " << replies[0].toStdString();
        EXPECT_FALSE(mns().pending());
    }
}

TEST_F(MnsTest, CardTypesAndUsagesFromTheConfiguration)
{
    startWith();
    setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
    reinit();
    // These keys are written after the reinit and still apply to the next reply, so the mapping
    // does not need the driver to be initialised again.
    typeChild(QStringLiteral("/CardTypes"), QStringLiteral("MNS_FileID_Default"), QStringLiteral("DN"));
    typeChild(QStringLiteral("/CardTypes"), QStringLiteral("MNS_FileID_12"), QStringLiteral("VS"));
    typeChild(QStringLiteral("/CardUsages"), QStringLiteral("MNS_UsageMethod_3"), QStringLiteral("7"));
    send(QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(QLatin1String(Who)));
    QStringList replies = receive(Approval());
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].contains(QLatin1String(R"(CardType="VS")"))) << replies[0].toStdString();
    EXPECT_TRUE(replies[0].contains(QLatin1String(R"(CardUsage="7")"))) << replies[0].toStdString();
    send(QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(QLatin1String(Who)));
    // No key exists for file 99, so the type falls back to the default key's DN. File 12 has its
    // own key and gave VS before.
    replies = receive(Approval().replace(QStringLiteral(R"(ManisonFileID="12")"), QStringLiteral(R"(ManisonFileID="99")")));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].contains(QLatin1String(R"(CardType="DN")"))) << replies[0].toStdString();
    // Without the default key nothing is mapped.
    DeleteConf(typePath() + QStringLiteral("/CardTypes"), QStringLiteral("MNS_FileID_Default"));
    send(QStringLiteral(R"(<CpPayOnly TotalAmount="20" %1/>)").arg(QLatin1String(Who)));
    replies = receive(Approval());
    ASSERT_EQ(replies.size(), 1);
    // The key for file 12 is still configured, yet the type is XX. The default key thus decides
    // whether the mapping is used at all, not merely what unknown files get.
    EXPECT_TRUE(replies[0].contains(QLatin1String(R"(CardType="XX")"))) << replies[0].toStdString();
}

TEST_F(MnsTest, SecondRequestWhilePendingIsAnsweredBusy)
{
    startWith();
    setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
    reinit();
    ASSERT_EQ(send(author()).size(), 1);
    // Only the sequence number differs from the outstanding request, so it alone shows which of
    // the two a reply belongs to.
    const QString second = author().replace(QStringLiteral(R"(SequenceNum="7")"), QStringLiteral(R"(SequenceNum="8")"));
    // One outstanding request blocks every kind of payment request, also those from another
    // workstation, because a terminal server reply does not say what it answers.
    const std::pair<QString, const char *> others[] = {
        {second, "CpAuthor"},
        {QStringLiteral(R"(<CpSettl CreditcardNum="%1" TotalAmount="1" SequenceNum="9" WSNum="4"/>)").arg(Card), "CpSettl"},
        {QStringLiteral(R"(<CpPayOnly TotalAmount="1" SequenceNum="9" WSNum="4"/>)"), "CpPayOnly"},
        {QStringLiteral(R"(<CcCourtesy RequestType="128" SequenceNum="9" WSNum="4"/>)"), "CcCourtesy"},
    };
    for (const auto &[xml, action] : others) {
        EXPECT_TRUE(send(xml).isEmpty()) << xml.toStdString();
        const QString answer = reply();
        EXPECT_TRUE(answer.startsWith(QStringLiteral("<%1 ").arg(QLatin1String(action)))) << answer.toStdString();
        EXPECT_TRUE(answer.contains(QLatin1String(R"(AnswerStat="UR" ClearText="Request unsuccessfull: MNS is currently busy")")))
            << answer.toStdString();
        // The busy reply must be built from the refused request. The number 7 here would mean that
        // the data of the outstanding one had been used or overwritten.
        EXPECT_FALSE(answer.contains(QLatin1String(R"(SequenceNum="7")")));
    }
    // A reprint has no reply: it is refused with a line.
    EXPECT_TRUE(send(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="REPRINT_RECEIPT" WSNum="1"/>)")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    // The first request is still the one the reply completes.
    const QStringList replies = receive(Approval());
    ASSERT_EQ(replies.size(), 1);
    EXPECT_TRUE(replies[0].contains(QLatin1String(R"(SequenceNum="7")"))) << replies[0].toStdString();
    EXPECT_TRUE(replies[0].contains(QLatin1String(R"(AnswerStat="OK")")));
    // Once the reply has completed the first request, the one refused before is accepted without
    // any reset.
    EXPECT_EQ(send(second).size(), 1);
}

TEST_F(MnsTest, RequestThatWasNotSentHoldsNothingBack)
{
    for (const qint32 bits : {1, 4, 8}) {
        startWith();
        // The rig reports these bits as the result of sending. With any one of them the message
        // was handed over, hence the count of one, but it does not count as sent and no answer is
        // to be expected.
        sink.sendResultBits = bits;
        EXPECT_EQ(send(author()).size(), 1) << bits;
        EXPECT_FALSE(mns().pending()) << bits;
        sink.sendResultBits = 0;
        // Had the failed request been kept as pending, this one would be answered busy and not
        // sent. The empty list of replies confirms that no such answer was raised.
        EXPECT_EQ(send(author()).size(), 1) << bits;
        EXPECT_TRUE(sink.received.isEmpty()) << bits;
        EXPECT_TRUE(mns().pending()) << bits;
    }
}

TEST_F(MnsTest, TimeOutReleasesTheRequestAndALateAnswerCompletesNothing)
{
    // No link start at all: the time-out runs from Init on.
    startWith();
    setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
    reinit();
    // DefRef1 is the time-out in seconds. It goes to the server and also governs how long the
    // driver waits for its own requests.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="20"/>)"));
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_EQ(attrOf(sink.sent[0], "Timeout"), QStringLiteral("20"));
    // The outstanding time-out setting holds back no payment.
    loop.advance(5000);
    ASSERT_EQ(send(author()).size(), 1);
    EXPECT_TRUE(sink.received.isEmpty());
    // The clock counts from the payment and not from the setting sent 5 seconds earlier: 19
    // seconds after the payment it is still pending, although 24 have passed since the setting.
    // Two more make 21, beyond the 20 set, and it is released.
    loop.advance(19000);
    EXPECT_TRUE(mns().pending());
    loop.advance(2000);
    EXPECT_FALSE(mns().pending());
    // The answer that comes after the release is only a warning.
    EXPECT_TRUE(receive(Approval()).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply(no pending request)")));
    // The next payment goes out.
    EXPECT_EQ(send(author()).size(), 1);
}

TEST_F(MnsTest, AnswerOfAReleasedRequestCompletesNoLaterOne)
{
    const QString global = QStringLiteral(R"(<?xml version="1.0"?><xEFTGlobalData TimeStamp="1"><EftData Timeout="20"/></xEFTGlobalData>)");
    // Card, guest and sequence number all differ from the first request, so a reply completed with
    // the wrong request's data would show.
    const QString second = QStringLiteral(R"(<CpAuthor CreditcardNum="4111111111111111" ExpyDate="2701" TotalAmount="99.00" )"
                                          R"(GuestNum="0816" SequenceNum="8" WSNum="12" PathId="3"/>)");
    // The ways a request is let go without its answer.
    const std::pair<const char *, std::function<void()>> releases[] = {
        {"time-out", [this] { loop.advance(21000); }},
        {"cancel", [this] { send(QStringLiteral(R"(<CancelRequest WSNum="12" PathId="3"/>)")); }},
    };
    for (const auto &[name, release] : releases) {
        SCOPED_TRACE(name);
        startWith();
        setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
        reinit();
        send(QStringLiteral(R"(<LinkPmsConf DefRef1="20"/>)"));
        // The time-out setting is answered first, so that the payment is the one thing outstanding
        // when it is let go.
        receive(global);
        ASSERT_FALSE(mns().pending());
        ASSERT_EQ(send(author()).size(), 1);
        release();
        EXPECT_FALSE(mns().pending());
        // Letting go of a request and being free for the next are two states: nothing is pending
        // any more, but the server may still answer. Clearing both together would let the first
        // card's approval complete the second payment.
        EXPECT_TRUE(mns().lateAnswerOwed());
        // While the server still owes that answer the next request is
        // answered busy and not sent: the answer would be taken for its.
        EXPECT_TRUE(send(second).isEmpty());
        const QString busy = reply();
        EXPECT_TRUE(busy.contains(QLatin1String(R"(SequenceNum="8")"))) << busy.toStdString();
        EXPECT_TRUE(busy.contains(QLatin1String(R"(AnswerStat="UR" ClearText="Request unsuccessfull: MNS is currently busy")")))
            << busy.toStdString();
        EXPECT_TRUE(send(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="REPRINT_RECEIPT" WSNum="1"/>)")).isEmpty());
        // The late approval of the first card completes nothing.
        EXPECT_TRUE(receive(Approval()).isEmpty());
        // The late answer raises no reply but settles what was owed, and this is what opens the
        // way for the next request before any further time has passed.
        EXPECT_FALSE(mns().lateAnswerOwed());
        // Now the next request goes, and only its own answer completes it.
        ASSERT_EQ(send(second).size(), 1);
        const QStringList replies = receive(Approval());
        ASSERT_EQ(replies.size(), 1);
        EXPECT_TRUE(replies[0].contains(QLatin1String(R"(SequenceNum="8")"))) << replies[0].toStdString();
    }
}

TEST_F(MnsTest, LateAnswerIsIgnoredWhileAnotherKindOfRequestIsPendingAndNotWaitedForBeyondTheTimeOut)
{
    startWith();
    setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
    reinit();
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="20"/>)"));
    receive(QStringLiteral(R"(<?xml version="1.0"?><xEFTGlobalData TimeStamp="1"/>)"));
    ASSERT_EQ(send(author()).size(), 1);
    // A new time-out setting waits for the payment and goes when it is let go.
    EXPECT_TRUE(send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)")).isEmpty());
    // The earlier records are dropped, so the single message counted below is the time-out setting
    // that had been waiting.
    sink.clear();
    // The payment's time-out is already the new one.
    loop.advance(31000);
    // After 31 seconds the payment has passed the new limit of 30. Its release sends the waiting
    // setting, which is now itself the pending request.
    ASSERT_EQ(sink.sent.size(), 1);
    EXPECT_TRUE(sink.sent[0].contains(QLatin1String("<xPOSGlobalData")));
    ASSERT_TRUE(mns().pending());
    // The late payment answer does not end the pending setting.
    EXPECT_TRUE(receive(Approval()).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: received late reply to CpAuthor after its time-out: reply ignored")));
    // The late approval is recognised as the payment's by its kind and is kept apart from the
    // setting, which ends with the global data reply alone.
    EXPECT_TRUE(mns().pending());
    receive(QStringLiteral(R"(<?xml version="1.0"?><xEFTGlobalData TimeStamp="2"/>)"));
    EXPECT_FALSE(mns().pending());
    // An answer that never comes holds nothing back beyond the time-out
    // told to the server.
    ASSERT_EQ(send(author()).size(), 1);
    // Two waits of 30 seconds follow each other. After the first 31 seconds the payment is
    // released and its answer still owed, so a new request is refused; after another 31 the wait
    // for the answer has run out too and the next request goes.
    loop.advance(31000);
    EXPECT_TRUE(mns().lateAnswerOwed());
    EXPECT_TRUE(send(author()).isEmpty());
    loop.advance(31000);
    EXPECT_FALSE(mns().lateAnswerOwed());
    EXPECT_EQ(send(author()).size(), 1);
}

TEST_F(MnsTest, TimeOutSettingWaitsForTheOutstandingRequest)
{
    // A reply, a cancel and a time-out must each pass on the waiting setting. The last one
    // advances 121 seconds, just beyond the new value of 120 and not the default of 60.
    const std::pair<const char *, std::function<void()>> ends[] = {
        {"reply", [this] { receive(Approval()); }},
        {"cancel", [this] { send(QStringLiteral(R"(<CancelRequest WSNum="12" PathId="3"/>)")); }},
        // The new time-out is already the outstanding request's.
        {"time-out", [this] { loop.advance(121000); }},
    };
    for (const auto &[name, end] : ends) {
        startWith();
        setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
        reinit();
        ASSERT_EQ(send(author()).size(), 1);
        EXPECT_TRUE(send(QStringLiteral(R"(<LinkPmsConf DefRef1="120"/>)")).isEmpty()) << name;
        // Removes the payment from the record, so that the first message found afterwards is the
        // one sent when the request ended.
        sink.clear();
        end();
        ASSERT_EQ(sink.sent.size(), 1) << name;
        EXPECT_TRUE(sink.sent[0].contains(QLatin1String("<xPOSGlobalData"))) << name;
        EXPECT_EQ(attrOf(sink.sent[0], "Timeout"), QStringLiteral("120")) << name;
    }
    // A whole number of seconds, halves to the even one; one beyond 32 bits
    // is the overflow error and sends no setting.
    for (const auto &[defRef1, timeout] : {std::pair{"12.5", "12"}, std::pair{"13.5", "14"},
                                           std::pair{"2147483647.5", ""}, std::pair{"1e10", ""}}) {
        startWith();
        sink.clear();
        const QStringList sent = send(QStringLiteral(R"(<LinkPmsConf DefRef1="%1"/>)").arg(QLatin1String(defRef1)));
        // With 2147483647.5 the rounding alone does the harm: the half goes to the even
        // 2147483648, one more than a signed 32-bit number holds. So the range has to be checked
        // on the rounded value.
        if (*timeout) {
            ASSERT_EQ(sent.size(), 1) << defRef1;
            EXPECT_EQ(attrOf(sent[0], "Timeout"), QLatin1String(timeout)) << defRef1;
            EXPECT_TRUE(sink.errors.empty()) << defRef1;
        } else {
            EXPECT_TRUE(sent.isEmpty()) << defRef1;
            ASSERT_EQ(sink.errors.size(), 1u) << defRef1;
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow)) << defRef1;
        }
    }
    // Not numeric: nothing changes; the courtesy system gets no setting.
    startWith();
    EXPECT_TRUE(send(QStringLiteral(R"(<LinkPmsConf DefRef1="x"/>)")).isEmpty());
    startWith(QStringLiteral("MNC"));
    // No message goes out for the courtesy system even though the value is a valid number.
    EXPECT_TRUE(send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)")).isEmpty());
}

TEST_F(MnsTest, GlobalDataReplyEndsOnlyTheTimeOutSetting)
{
    startWith();
    const QString global = QStringLiteral(R"(<?xml version="1.0"?><xEFTGlobalData TimeStamp="1"><EftData Timeout="300"/></xEFTGlobalData>)");
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    receive(global);
    EXPECT_FALSE(mns().pending());
    ASSERT_EQ(send(author()).size(), 1);
    // The same reply that ended the setting a moment ago must not end a payment. The kind of reply
    // is compared with the kind of request, and a mismatch leaves the request pending with a
    // warning.
    receive(global);
    EXPECT_TRUE(mns().pending());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply - request was CpAuthor")));
    // A known reply of the wrong kind and a record that is not known at all get different lines.
    // In neither case is the payment completed or dropped, so its real answer can still arrive.
    const std::pair<QString, const char *> others[] = {
        {EftResponse(QStringLiteral("xMgsTransactionRs"), QString(), QString()),
         "Warning: received unexpected request reply - request was CpAuthor"},
        {QStringLiteral("<Other/>"), "Warning: received unknown record"},
    };
    for (const auto &[message, line] : others) {
        EXPECT_TRUE(receive(message).isEmpty());
        EXPECT_TRUE(sink.hasMon(MonMessLvl3, QLatin1String(line))) << line;
        EXPECT_TRUE(mns().pending());
    }
}

TEST_F(MnsTest, ReceiptsAsNotificationsOrPrinted)
{
    // A form feed, character 12, separates the pages of a receipt. It is put into the message raw,
    // which XML 1.0 does not allow, so the reply has to be read as text and not through a strict
    // parser.
    const QString receipts = QStringLiteral(R"(CustomerReceipt="C1&#xD;&#xA;line&#x0C;C2" ControlReceipt="K1)") + QChar(12)
                             + QStringLiteral(R"(K2")");
    const QString message = Approval(receipts).replace(QStringLiteral("&#x0C;"), QString(QChar(12)));
    // Notifications first, each page its own, then the reply.
    startWith();
    send(author());
    QStringList raised = receive(message);
    // Two pages of the customer's copy, two of the control copy and the reply make five. The reply
    // comes last, so the pages are already there when the payment is reported as complete.
    ASSERT_EQ(raised.size(), 5) << raised.join(u'\n').toStdString();
    const char *pages[] = {"C1\nline", "C2", "K1", "K2"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(raised[i].contains(QLatin1String(R"(RequestType="64")"))) << raised[i].toStdString();
        EXPECT_TRUE(raised[i].contains(QLatin1String(R"(PrinterPort="0")"))) << raised[i].toStdString();
        // A notification must not look like an approval, or its receiver could take the first page
        // for the end of the payment.
        EXPECT_TRUE(raised[i].contains(QLatin1String(R"(AnswerStat="")")) || !raised[i].contains(QLatin1String("AnswerStat=\"OK\"")))
            << raised[i].toStdString();
    }
    // The pages are compared after parsing, because the line break inside ClearText may be written
    // in escaped form in the record's text.
    for (int i = 0; i < 4; ++i) {
        XmlDocClass doc;
        doc.Init(QStringLiteral("N"), true);
        doc.LoadXml(WithoutSchemaRef(sink.received[i]));
        doc.SelectRootElement();
        EXPECT_EQ(doc.GetAttrNameVal(QStringLiteral("ClearText")).toString(), QLatin1String(pages[i]));
    }
    EXPECT_TRUE(raised[4].contains(QLatin1String(R"(AnswerStat="OK")"))) << raised[4].toStdString();
    EXPECT_FALSE(raised[4].contains(QLatin1String(R"(RequestType="64")"))) << raised[4].toStdString();
    EXPECT_TRUE(host.printed.isEmpty());

    // Printed on the object's printer after the reply.
    startWith();
    // With Y the driver prints the pages itself and raises just the reply. The rig records each
    // page as workstation, title and text between bars; the 12 is the WSNum of the request.
    setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
    reinit();
    send(author());
    raised = receive(message);
    ASSERT_EQ(raised.size(), 1);
    EXPECT_EQ(host.printed, (QStringList{QStringLiteral("12|Receipt for EFT-Transaction|C1\nline"),
                                         QStringLiteral("12|Receipt for EFT-Transaction|C2"),
                                         QStringLiteral("12|Receipt for EFT-Transaction|K1"),
                                         QStringLiteral("12|Receipt for EFT-Transaction|K2")}));

    // Which copies print: by the option of the transaction code.
    const struct
    {
        const char *option;
        const char *success;
        const char *signature;
        QStringList printed;
    } options[] = {
        {"YYYYNY", "OK", "NO", {"K1"}},
        {"N", "NOK", "NO", {"K1"}},
        {"N", "OK", "NO", {"C1", "K1"}},
        {"YYNYYY", "OK", "yes", {"K1"}},
        {"NNNNNN", "OK", "NO", {}},
        {"YNYYYY", "ok", "NO", {"C1", "K1"}},
    };
    for (const auto &o : options) {
        // The rig's list of printed pages grows from one reply to the next and has to be emptied
        // for each option. The option itself takes effect with the next reply, without a reinit.
        host.printed.clear();
        typeChild(QStringLiteral("/ReceiptPrinting"), QStringLiteral("MNS_PrintReceiptOption_100"), QLatin1String(o.option));
        send(author());
        receive(LiteRs(QStringLiteral(R"(Success="%1" Status="0" Message="m" EnableSignature="%2" CustomerReceipt="C1" ControlReceipt="K1")")
                           .arg(QLatin1String(o.success), QLatin1String(o.signature))));
        QStringList texts;
        // Takes everything from the third field on, so a bar inside the receipt's text would not
        // cut it.
        for (const QString &page : host.printed)
            texts.append(page.section(u'|', 2));
        EXPECT_EQ(texts, o.printed) << o.option << " " << o.success;
    }
    // A missing option is reported, and the receipts print all the same.
    DeleteConf(typePath() + QStringLiteral("/ReceiptPrinting"), QStringLiteral("MNS_PrintReceiptOption_100"));
    host.printed.clear();
    sink.clear();
    send(author());
    receive(LiteRs(QStringLiteral(R"(Success="OK" CustomerReceipt="C1" ControlReceipt="")")));
    // The one page is the customer's copy. The empty control receipt prints nothing and gives the
    // warning about an empty page instead.
    EXPECT_EQ(host.printed.size(), 1);
    EXPECT_FALSE(sink.errors.empty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Warning: print request for empty page")));
}

TEST_F(MnsTest, ReprintPrintsBothCopiesAndEndsTheRequest)
{
    startWith();
    send(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="REPRINT_RECEIPT" WSNum="5" PathId="1"/>)"));
    EXPECT_TRUE(mns().pending());
    // The reprint raises no record even on success, and its receipts go to the printer although
    // the notifications are left on in this test. They come out at workstation 5, which asked for
    // them.
    EXPECT_TRUE(receive(LiteRs(QStringLiteral(R"(Success="OK" CustomerReceipt="C" ControlReceipt="K")"))).isEmpty());
    EXPECT_EQ(host.printed, (QStringList{QStringLiteral("5|Receipt for EFT-Transaction|C"),
                                         QStringLiteral("5|Receipt for EFT-Transaction|K")}));
    EXPECT_FALSE(mns().pending());
    // Other DataThrough requests send nothing.
    EXPECT_TRUE(send(QStringLiteral(R"(<DataThrough DefRef1="EFT" DefRef3="OTHER"/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unexpected request (DataThrough->DefRef3)")));
    EXPECT_TRUE(send(QStringLiteral(R"(<DataThrough DefRef1="POS" DefRef3="REPRINT_RECEIPT"/>)")).isEmpty());
    // DefRef1 other than EFT is passed over without a line, since the request is not meant for
    // this driver. An unknown DefRef3 under EFT does get one, as the case before shows.
    EXPECT_TRUE(sink.mon.empty());
}

TEST_F(MnsTest, CourtesyCardAtTheTerminalServer)
{
    // AdditionalInfo is cut by position: the first two characters are the first reference and the
    // next six the second, so AB123456XYZ gives AB and 123456 and the rest is dropped. Blanks are
    // trimmed afterwards, which turns "A 12" into A and 12.
    const struct
    {
        QString message;
        std::vector<const char *> parts;
    } cases[] = {
        {LiteRs(QStringLiteral(R"(Success="OK" CardNumber="6000**12" CardValid="2801" ManisonFileID="1" UsageMethod="2" AdditionalInfo="AB123456XYZ")")),
         {R"(AnswerStat="OK")", R"(CreditcardNum="600012")", R"(ExpyDate="2801")", R"(CardType="AX")",
          R"(CardUsage="0")", R"(CrossReference1="AB")", R"(CrossReference2="123456")"}},
        {LiteRs(QStringLiteral(R"(Success="OK" AdditionalInfo="A 12")")), {R"(CrossReference1="A")", R"(CrossReference2="12")"}},
        {LiteRs(QStringLiteral(R"(Success="NOK" Status="3" Message="Unknown card" ManisonFileID="1")")),
         {R"(AnswerStat="DN")", R"~(ClearText="Unknown card (3)")~"}},
    };
    for (const auto &c : cases) {
        startWith();
        ASSERT_EQ(send(QStringLiteral(R"(<CcCourtesy RequestType="128" %1/>)").arg(QLatin1String(Who))).size(), 1);
        const QStringList replies = receive(c.message);
        ASSERT_EQ(replies.size(), 1);
        EXPECT_TRUE(replies[0].startsWith(QLatin1String("<CcCourtesy "))) << replies[0].toStdString();
        for (const char *part : c.parts)
            EXPECT_TRUE(replies[0].contains(QLatin1String(part))) << part << " in " << replies[0].toStdString();
        // Emptied attributes are packed away; the request type never stays.
        EXPECT_FALSE(replies[0].contains(QLatin1String("RequestType="))) << replies[0].toStdString();
        // The two outcomes exclude each other's attributes: a refusal has its text and no card
        // type, although the server sent a file number, and an approval has the card type and no
        // text.
        if (replies[0].contains(QLatin1String(R"(AnswerStat="DN")")))
            EXPECT_FALSE(replies[0].contains(QLatin1String("CardType="))) << replies[0].toStdString();
        else
            EXPECT_FALSE(replies[0].contains(QLatin1String("ClearText="))) << replies[0].toStdString();
        EXPECT_FALSE(mns().pending());
    }
}

TEST_F(MnsTest, CourtesyCardSystemIdentifiesAndPosts)
{
    // The first usage is a payment usage and must be skipped; the second is the one to post. The
    // blanks around its 4 are to be trimmed, as the posting is expected to carry a plain 4.
    const QString usage = QStringLiteral(R"(<Usage UsageIsPayment="1" UsageMethod="9"/><Usage UsageIsPayment="0" UsageMethod=" 4 "/>)");
    const QString ok = QStringLiteral(R"(CompletionCode="0" OperationCode="0" CompletionMessage="fine" MaxUsages="2")");
    // Request type 4 ends with the identification, while type 0 goes on to a posting when the card
    // passes. A completion code other than 0 refuses with the server's own message. With code 0
    // the driver still refuses by itself if MaxUsages is 0 or if payment usages are the only ones
    // offered.
    const struct
    {
        const char *requestType;
        QString message;
        const char *reply; // "" : a posting goes out instead
    } cases[] = {
        {"0", EftResponse(QStringLiteral("xMgsIdentificationRs"), QString(ok).replace(QStringLiteral("MaxUsages=\"2\""), QStringLiteral("MaxUsages=\"0\"")), usage),
         R"(AnswerStat="DN" ClearText="Card not available in this configuration" CreditcardNum)"},
        {"0", EftResponse(QStringLiteral("xMgsIdentificationRs"), ok, QStringLiteral(R"(<Usage UsageIsPayment="1" UsageMethod="9"/>)")),
         R"(AnswerStat="DN" ClearText="Not a Courtesy Card" CreditcardNum)"},
        {"0", EftResponse(QStringLiteral("xMgsIdentificationRs"), QStringLiteral(R"(CompletionCode="5" OperationCode="0" CompletionMessage="Blocked" MaxUsages="2")"), usage),
         R"(AnswerStat="DN" ClearText="Blocked" CreditcardNum)"},
        {"4", EftResponse(QStringLiteral("xMgsIdentificationRs"), ok, usage), R"(AnswerStat="OK" CardType="AX" CardUsage="0" CreditcardNum)"},
        {"0", EftResponse(QStringLiteral("xMgsIdentificationRs"), ok, usage), ""},
    };
    for (const auto &c : cases) {
        startWith(QStringLiteral("MNC"));
        const QString identification
            = one(QStringLiteral(R"(<CcCourtesy RequestType="%1" CreditcardNum="600012" ExpyDate="128" TotalAmount="12.34" %2/>)")
                      .arg(QLatin1String(c.requestType), QLatin1String(Who)));
        EXPECT_TRUE(identification.contains(QLatin1String(R"(<PosHeader MessageId="xMgsIdentificationRq" StoreId="3" PosId="12" CashierId="1" )")))
            << identification.toStdString();
        EXPECT_EQ(attrOf(identification, "TrnNumber"), QStringLiteral("0815"));
        EXPECT_EQ(attrOf(identification, "TimeOut"), QStringLiteral("60"));
        // Here the expiry is filled up to 1280 but its halves are not exchanged, unlike the track
        // data of a settlement at the terminal server, where 128 becomes 8012.
        EXPECT_EQ(attrOf(identification, "CardTrack2Data"), QStringLiteral("600012=1280"));
        EXPECT_EQ(attrOf(identification, "CardReadByMCR"), QStringLiteral("0"));
        EXPECT_TRUE(identification.endsWith(QLatin1String(R"(<PosTrailer MessageChecksum="0000"/></PosRequest>)")));
        const QStringList replies = receive(c.message);
        if (*c.reply) {
            ASSERT_EQ(replies.size(), 1);
            EXPECT_TRUE(replies[0].contains(QLatin1String(c.reply))) << replies[0].toStdString();
            EXPECT_TRUE(sink.sent.isEmpty());
            EXPECT_FALSE(mns().pending());
            continue;
        }
        // A successful identification is only the first half: the posting goes out at once and no
        // reply is raised yet, so the request stays pending across both exchanges.
        EXPECT_TRUE(replies.isEmpty());
        ASSERT_EQ(sink.sent.size(), 1);
        const QString posting = sink.sent[0];
        EXPECT_EQ(attrOf(posting, "MessageId"), QStringLiteral("xMgsTransactionRq"));
        EXPECT_EQ(attrOf(posting, "CardNumber"), QStringLiteral("600012"));
        // Amount and card number come from the original request and the usage from the
        // identification's answer, so both must be kept until the posting is built. The 12.34 is
        // sent as hundredths.
        EXPECT_EQ(attrOf(posting, "Amount"), QStringLiteral("1234"));
        EXPECT_EQ(attrOf(posting, "UsageMethod"), QStringLiteral("4"));
        EXPECT_EQ(attrOf(posting, "TransactionReferenceData"), QString());
        EXPECT_TRUE(mns().pending());
        // The identification's answer once more does not fit the posting.
        EXPECT_TRUE(receive(c.message).isEmpty());
        // These replies do carry a MessageId, so a repeated identification answer can be told from
        // the answer to the posting and is ignored. Accepting it would report a posting as done
        // that was not yet confirmed.
        EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Warning: received unexpected request reply (wrong MessageId)")));
        QStringList done = receive(EftResponse(QStringLiteral("xMgsTransactionRs"), QStringLiteral(R"(CompletionCode="0" OperationCode="0")"), QString()));
        ASSERT_EQ(done.size(), 1);
        EXPECT_TRUE(done[0].contains(QLatin1String(R"(AnswerStat="OK")"))) << done[0].toStdString();
        // The reply after the second exchange still carries the sequence number of the request
        // that began the first.
        EXPECT_TRUE(done[0].contains(QLatin1String(R"(SequenceNum="7")"))) << done[0].toStdString();
        EXPECT_FALSE(mns().pending());
        // A refused posting.
        send(QStringLiteral(R"(<CcCourtesy RequestType="0" CreditcardNum="600012" Track2="600012=2801" %1/>)").arg(QLatin1String(Who)));
        // Track data in the request marks the card as read by the reader; the case above with
        // number and expiry alone gave 0.
        EXPECT_EQ(attrOf(sink.sent.value(0), "CardReadByMCR"), QStringLiteral("1"));
        receive(c.message);
        done = receive(EftResponse(QStringLiteral("xMgsTransactionRs"), QStringLiteral(R"(CompletionCode="7" OperationCode="0" CompletionMessage="Limit")"), QString()));
        ASSERT_EQ(done.size(), 1);
        // A card refused at the posting has already been identified, so its card type stays in the
        // reply next to the refusal, unlike at the terminal server.
        EXPECT_TRUE(done[0].contains(QLatin1String(R"(AnswerStat="DN" CardType="AX" ClearText="Limit")"))) << done[0].toStdString();
    }
}

TEST_F(MnsTest, CardDataMaskedOnTheMonitor)
{
    startWith();
    send(QStringLiteral(R"(<CpSettl CreditcardNum="%1" ExpyDate="1208" TotalAmount="20" %2/>)").arg(Card, QLatin1String(Who)));
    ASSERT_EQ(sink.shown.size(), 1);
    EXPECT_FALSE(sink.shown[0].contains(QLatin1String("49250000"))) << sink.shown[0].toStdString();
    // Masking applies to what is shown and must not touch the message itself, which the server
    // needs with the full number.
    EXPECT_TRUE(sink.sent[0].contains(Card));
    const QString reply = Approval().replace(QStringLiteral("492500******0004"), Card);
    const QString frame = QStringLiteral("HEADER") + reply;
    // Given a pair, the mask returns the whole frame with the record inside it masked, so the
    // header in front stays visible. A single value, as in the last check, is masked directly.
    const QString pair = driver->GetMonMask(Variant::array({Variant(frame), Variant(reply)}));
    EXPECT_TRUE(pair.startsWith(QLatin1String("HEADER<?xml")));
    EXPECT_FALSE(pair.contains(QLatin1String("49250000"))) << pair.toStdString();
    EXPECT_FALSE(driver->GetMonMask(Variant(reply)).contains(QLatin1String("49250000")));
}

} // namespace

namespace {

TEST_F(MnsTest, SimulatedServerReplies)
{
    startWith();
    setOption(QStringLiteral("_DisablePrintoutNotification"), QStringLiteral("Y"));
    reinit();
    // Incoming schema 3 is the payment at the terminal: a sample approval.
    send(QStringLiteral(R"(<CpPayOnly TotalAmount="10" %1/>)").arg(QLatin1String(Who)));
    sink.clear();
    qint16 number = 3;
    driver->ReadSimRec(number);
    ASSERT_EQ(sink.received.size(), 1);
    const QString reply = ActionText(sink.received[0]);
    EXPECT_TRUE(reply.contains(QLatin1String(R"(AnswerStat="OK")"))) << reply.toStdString();
    EXPECT_TRUE(reply.contains(QLatin1String(R"(AuthNum="123456")"))) << reply.toStdString();
    // The sample approval carries both receipts. With the notifications off they are printed,
    // which leaves the reply as the single record raised.
    EXPECT_EQ(host.printed.size(), 2);
    // The line shown of it is masked.
    bool shown = false;
    // The flag makes sure that at least one such line was found; without it the loop would pass
    // when nothing was shown at all.
    for (const MonLine &line : sink.mon)
        if (line.type == MonRecSend) {
            shown = true;
            EXPECT_FALSE(line.value.toString().contains(QLatin1String("999999"))) << line.value.toString().toStdString();
        }
    EXPECT_TRUE(shown);
    // Any other: the reply to the time-out setting.
    send(QStringLiteral(R"(<LinkPmsConf DefRef1="30"/>)"));
    EXPECT_TRUE(mns().pending());
    number = 1;
    driver->ReadSimRec(number);
    // The setting ends with the simulated answer just as with a real one, so the request that
    // follows is not held back.
    EXPECT_FALSE(mns().pending());
    // A sample request of an outgoing schema (3, the payment at the
    // terminal) goes the way of any request: its sample amount is no number.
    sink.clear();
    number = 3;
    driver->WriteSimRec(number);
    ASSERT_FALSE(sink.mon.empty());
    EXPECT_EQ(sink.mon.front().type, MonXmlSend);
    EXPECT_TRUE(sink.mon.front().value.toString().startsWith(QLatin1String("<CpPayOnly")));
    // The record raised is the refusal of the sample itself, under the name of its action, because
    // a request with an invalid amount is answered before anything is sent.
    EXPECT_EQ(RootNames(sink.received), QStringList{QStringLiteral("CpPayOnly")});
}

} // namespace
