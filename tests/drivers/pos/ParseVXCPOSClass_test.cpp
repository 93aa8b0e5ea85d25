// The VXC point-of-sale driver on the rig: workstation messages to their
// actions (tables), the request each workstation leaves waiting, the PMS's
// answers back as the replies of that request, refusals answered as
// refusals, the driver's own replies and the errors of bad messages.
#include "drivers/common/DriverRig.h"

#include "core/RecordFields.h"
#include "drivers/pos/ParseVXCPOSClass.h"
#include "drivers/pos/PosDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "core/QorErrorModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// FS (28) and STX (2) are ASCII control characters. STX ends the header of a message and FS stands
// before each field of its data, so neither may occur inside a field.
const QChar Fs(28);
const QChar Stx(2);

// Lists and records readable in failures: FS as "~", STX as "^".
std::string Shown(const QString &text)
{
    // The replacement works on a copy, because the caller's text still holds the real control
    // characters that the driver's output is compared by.
    return QString(text).replace(Fs, u'~').replace(Stx, u'^').toStdString();
}
std::string Shown(const QStringList &texts)
{
    // A list becomes one text with an entry per line, so a failed comparison of actions or replies
    // shows the whole list at once and not just a difference in size.
    return Shown(texts.join(QStringLiteral("\n")));
}

// The 25-character header of workstation 7.
const QString Header = QStringLiteral("000000007BAR TERMINAL    ");

// A message of workstation 7: "~" stands for FS in the data.
QString Msg(const QString &data, const QString &header = Header)
{
    // Only the data has its "~" replaced; the header goes in as it stands. Header (25), STX and FS
    // take 27 characters, so the data starts at the 28th with the sequence field, for example "05
    // " in "05 QOR_GST_INQ".
    return header + Stx + Fs + QString(data).replace(u'~', Fs);
}
// Takes the plain literals of the case tables and uses the header of workstation 7.
QString Msg(const char *data)
{
    return Msg(QString::fromUtf8(data));
}

// A reply to a request of workstation 7 with the sequence field.
QString Reply(const char *sequence, const QString &body)
{
    // The sequence is written with its trailing blank, "05 " and not "05", since the reply repeats
    // the three characters of the request. The command name follows directly, without an FS
    // between them.
    return Header + Stx + Fs + QString::fromUtf8(sequence) + QString(body).replace(u'~', Fs);
}

// A room charge of 23.40 with the amount lists: itemizers, discounts,
// service charges and taxes as counts and amounts.
QString Charge(const QString &lists = QStringLiteral("2~20.00~3.40~1~0.50-~1~1.00~2~1.50~0.30"),
               const QString &tail = QString())
{
    // The default lists read: 2 itemizers (20.00, 3.40), 1 discount (0.50-), 1 service charge
    // (1.00), 2 taxes (1.50, 0.30). Each list opens with its count, so a wrong count shifts every
    // field after it. Behind the lists come check number 4711, user 12, a blank field, outlet 10,
    // 2 covers, date and time; the tail adds the optional fields after the time.
    return Msg(QStringLiteral("23 QOR_CHG_PST~I/101~101/MILLER~S2~9~23.40~") + lists
               + QStringLiteral("~4711~12~ ~10~2~20260105~11:30:15") + tail);
}

// Fixture of these tests: it starts one of the driver types on the rig and wraps what the PMS
// sends into schema documents. A test plays both sides, with receive() as the workstation and
// sendDoc() as the PMS.
class VxcPosTest : public DriverRig
{
protected:
    // Option names carry the driver type as their prefix, so the attributes have to match the
    // type: VXCPOS_BilldisplayOption for VXCPOS, but VXCPOS_MSS_BilldisplayOption for VXCPOS_MSS.
    // Tests call this again for each case that needs other options.
    void startWith(const QString &attrs = QString(), const QString &type = QStringLiteral("VXCPOS"))
    {
        start(type, RegisterPosDrivers, attrs);
    }
    // Returns what the driver gives out towards the workstation for this PMS document. An empty
    // list means that the document led to no reply.
    QStringList sendDoc(const QString &xml) { return send(SchemaDoc(xml)); }
    QStringList sendDoc(const char *xml) { return send(SchemaDoc(xml)); }
};

// Checks the static helpers alone, without starting a driver.
TEST_F(VxcPosTest, FieldsAmountsAndPrefixes)
{
    // The positions count from 1: A is 1, B is 2, the two FS are 3 and 4, and C is 5. The two FS
    // in a row make an empty field at 4.
    const QString text = QStringLiteral("AB") + Fs + Fs + QStringLiteral("C");
    struct Case
    {
        qint32 start;
        bool allowEmpty;
        bool found;
        const char *field;
        qint32 end;
    };
    // The end is the position of the FS that closes the field, or one past the text for the last
    // field, so the next field starts at end + 1. Reading "AB" ends at 3, the empty field at 4
    // ends at 4, and "C" ends at 6. A start of 7 then lies behind the text and finds nothing, even
    // where empty fields are allowed.
    const Case cases[] = {{1, false, true, "AB", 3},
                          {4, false, false, "", 4},
                          {4, true, true, "", 4},
                          {5, false, true, "C", 6},
                          {7, true, false, "", 6}};
    for (const Case &c : cases) {
        QString field;
        qint32 end = 0;
        EXPECT_EQ(ParseVXCPOSClass::GetNextField(text, c.start, c.allowEmpty, field, end), c.found) << c.start;
        EXPECT_EQ(field, QString::fromUtf8(c.field)) << c.start;
        EXPECT_EQ(end, c.end) << c.start;
    }
    // Point and comma are dropped and the digits are not scaled: "12,30" gives 1230, but " 12,5 "
    // gives 125 and not 1250. Leading zeros go, and a minus stays on the side where it stood. The
    // flag decides what zero becomes: "0" when set, otherwise an empty text.
    const std::tuple<const char *, bool, const char *> amounts[]
        = {{"170.00-", false, "17000-"}, {"0.50-", false, "50-"},  {"0.00", false, ""},      {"0.00", true, "0"},
           {"12,30", false, "1230"},     {"-5.00", false, "-500"}, {" 12,5 ", false, "125"}, {"", true, "0"}};
    for (const auto &[in, zero, out] : amounts)
        EXPECT_EQ(ParseVXCPOSClass::ConvertPosAmount(QString::fromUtf8(in), zero), QString::fromUtf8(out)) << in;
    EXPECT_EQ(ParseVXCPOSClass::StripInquiryPrefix(QStringLiteral("I/Miller")), QStringLiteral("Miller"));
    EXPECT_EQ(ParseVXCPOSClass::StripInquiryPrefix(QStringLiteral("I.1234")), QStringLiteral("1234"));
    EXPECT_EQ(ParseVXCPOSClass::StripInquiryPrefix(QStringLiteral("IX12")), QStringLiteral("IX12"));
}

// The schemas are built from the driver type and its options, so both the number of schemas and
// the attributes in them differ from case to case.
TEST_F(VxcPosTest, TheSchemaSetFollowsTheOptions)
{
    struct Case
    {
        const char *type;
        const char *attrs;
        qint32 inCount, outCount;
        std::vector<const char *> present, absent;
    };
    // The default case carries taxes up to Tax63, and an itemizer limit of 8 stops them at Tax8.
    // Bill display option 3 adds one schema in each direction, the bill request and the bill
    // balance, hence 8 and 6 in place of 7 and 5. The quotes around names such as "Tax8" belong to
    // the search text, so a longer name with the same beginning does not match.
    const Case cases[] = {
        {"VXCPOS",
         "",
         7,
         5,
         {"\"Tax63\"", "\"CrossReference7\""},
         {"CrossReference6", "\"Tax64\"", "GuestFormattedname\" ", "DefRef25", "GuestBillRequest"}},
        {"VXCPOS_MSS",
         R"(VXCPOS_MSS_BilldisplayOption="3" VXCPOS_MSS_MaxNumberOfTaxItemizer="8")",
         8,
         6,
         {"\"CrossReference6\"", "\"Tax8\"", "GuestBillRequest", "GuestBillBalance"},
         {"\"Tax9\""}},
        {"VXCPOS_CNR",
         R"(VXCPOS_CNR_PostAnswerNameOption="1" VXCPOS_CNR_ExtendedInquiryOption="1" VXCPOS_CNR_CheckDetail_Options="1")",
         7,
         5,
         {"\"DefRef25\"", "\"DefRef34\"", "\"CrossReference1\"", "\"CrossReference2\""},
         {"\"DefRef38\""}},
    };
    for (const Case &c : cases) {
        startWith(QString::fromUtf8(c.attrs), QString::fromUtf8(c.type));
        EXPECT_EQ(driver->XmlIn()->SchemaItemNum(), c.inCount) << c.type;
        EXPECT_EQ(driver->XmlOut()->SchemaItemNum(), c.outCount) << c.type;
        // The schemas of both directions are joined into one text. A part counts as present
        // wherever it stands, and as absent only if neither direction has it.
        QString all;
        for (XmlDocClass *doc : {driver->XmlIn(), driver->XmlOut()})
            for (qint32 i = 0; i < doc->SchemaItemNum(); ++i)
                all += doc->GetSchemaItemXml(i);
        for (const char *part : c.present)
            EXPECT_TRUE(all.contains(QString::fromUtf8(part))) << c.type << " " << part;
        for (const char *part : c.absent)
            EXPECT_FALSE(all.contains(QString::fromUtf8(part))) << c.type << " " << part;
    }
    // With the answer name option 1 the posting answer may carry the formatted name.
    startWith(QStringLiteral(R"(VXCPOS_PostAnswerNameOption="1")"));
    // The name may stand in other schemas too, so only the posting answer's schema is looked at.
    // Starting from false also makes the test fail if that schema is not found at all.
    bool formatted = false;
    for (qint32 i = 0; i < driver->XmlOut()->SchemaItemNum(); ++i) {
        const QString schema = driver->XmlOut()->GetSchemaItemXml(i);
        if (schema.contains(QLatin1String("PostAnswerSchema_O")))
            formatted = schema.contains(QLatin1String("GuestFormattedname"));
    }
    EXPECT_TRUE(formatted);
}

// The driver describes itself to the PMS when the link starts. Only four attributes are checked,
// so others may be added to the description without breaking this test.
TEST_F(VxcPosTest, TheLinkDescriptionAsksForTheConfigurationFlags)
{
    startWith();
    // The state is set before the LinkStart is sent, so that the driver meets it while a link
    // start is requested.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkStart/>"));
    // Stops the test here if nothing was sent, because first() must not be called on an empty
    // list.
    ASSERT_FALSE(sink.received.isEmpty());
    const QString description = ActionText(sink.received.first());
    for (const char *part :
         {R"(RequestType="1024")", R"(InterfaceFamily="PO")", R"(VerNum="6.2")", R"(FktLogo="VXCPOS")"})
        EXPECT_TRUE(description.contains(QLatin1String(part))) << part << " " << description.toStdString();
}

// Each row starts a new driver and checks the action of one workstation message. The messages
// carry no date or time, so 260105 and 120000 in the expected actions come from the rig's clock.
TEST_F(VxcPosTest, InquiriesBecomePostInquiries)
{
    struct Case
    {
        const char *attrs;
        const char *message;
        const char *action;
    };
    // Prefixes and trailing blanks go: "I.1234  " is asked for as 1234. Bill display option 2
    // turns only the reservation detail into a bill request, option 3 the guest detail as well.
    // Payment method 007 is passed as 7, and the attribute is left out where the message ends
    // before that field. A GuestMessRequest carries the workstation number in PostNum, not the
    // sequence, which matters when its answer is matched.
    const Case cases[] = {
        {"", "05 QOR_GST_INQ~I/Miller",
         R"(<PostInquiry PostInformation="Miller" PostNum="05 " RequestType="14" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {R"(VXCPOS_RequestType="2")", "05 FO_MV_RES_QUERY~I.1234  ",
         R"(<PostInquiry PostInformation="1234" PostNum="05 " RequestType="26" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {"", "05 FO_MV_RES_DETAIL~R77",
         R"(<PostInquiry PostInformation="R77" PostNum="05 " RequestType="32" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {R"(VXCPOS_BilldisplayOption="2")", "05 FO_MV_RES_DETAIL~R77",
         R"(<GuestBillRequest GuestNum="R77" WSNum="000000007"/>)"},
        {R"(VXCPOS_BilldisplayOption="2")", "05 FO_MV_GST_DETAIL~G1",
         R"(<PostInquiry PostInformation="G1" PostNum="05 " RequestType="32" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {R"(VXCPOS_BilldisplayOption="3")", "05 FO_MV_GST_DETAIL~G1",
         R"(<GuestBillRequest GuestNum="G1" WSNum="000000007"/>)"},
        {R"(VXCPOS_CreditLimitOverride="3, 1")", "06 P1~QOR_CHG_PST~101~1",
         R"(<PostInquiry PostInformation="101" PaymentMethod="1" CreditlimitOverride="Y" PostNum="06 " RequestType="15" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {R"(VXCPOS_RequestType="2")", "08 QOR_CHG_SEL2~I/101~6~007",
         R"(<PostInquiry PostInformation="101" PaymentMethod="7" PostNum="08 " RequestType="19" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {"", "08 QOR_CHG_SEL2~101~X",
         R"(<PostInquiry PostInformation="101" PostNum="08 " RequestType="33" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {"", "09 QOR_GST_MSG~205",
         R"(<PostInquiry PostInformation="205" PostNum="09 " RequestType="14" MaximumGuestsNum="20" Date="260105" Time="120000" WSNum="000000007"/>)"},
        {"", "10 FO_MV_GST_LOCATOR~G42  ", R"(<LocatorRetrieve GuestNum="G42" WSNum="000000007"/>)"},
        {"", "11 FO_MV_GST_MESSAGE~I/G42",
         R"(<GuestMessRequest GuestNum="G42" PostNum="000000007" RequestType="13"/>)"},
    };
    for (const Case &c : cases) {
        startWith(QString::fromUtf8(c.attrs));
        // The expected action passes through ActionTexts and both sides through Shown, so they are
        // compared in the same form. The full list is compared, so a second action would fail too.
        EXPECT_EQ(Shown(receive(Msg(c.message))), Shown(ActionTexts({c.action}))) << c.message;
        EXPECT_TRUE(sink.errors.empty()) << c.message;
    }
}

// One charge with everything filled in, compared as a whole, so a change in order, name or format
// of an attribute shows up here.
TEST_F(VxcPosTest, AChargeBecomesAPostRequestWithItsAmountLists)
{
    startWith(QStringLiteral(R"(VXCPOS_ChecknumberOption="1")"));
    // Of the fields after the time, "note" is not passed on, the next becomes CrossReference9 with
    // its trailing blank kept, and the two after it become CrossReference7 and 8 without their
    // blanks. REF6 is not passed on by this driver type.
    const QStringList actions = receive(Charge(QStringLiteral("2~20.00~3.40~1~0.50-~1~1.00~2~1.50~0.30"),
                                               QStringLiteral("~note~REF9 ~ REF7 ~ REF8 ~REF6")));
    ASSERT_EQ(actions.size(), 1) << sink.mon.size();
    EXPECT_EQ(
        Shown(actions.first()),
        Shown(ActionText(QStringLiteral(
            R"(<PostRequest RoomNum="101" GuestName="MILLER" PostInformation="101" PostListItemNum="2" RequestType="15" CreditlimitOverride="N" TotalAmount="2340" PaymentMethod="9" Covers="2" SalesOutlet="10" CheckNum="0104711" PostNum="23 " Subtotal1="2000" Subtotal2="340" ServiceCharge1="100" Tax1="150" Tax2="30" Discount1="50-" CrossReference7="REF7" CrossReference8="REF8" CrossReference9="REF9 " PostRoute="9" PostType="C" UserID="12" WSNum="000000007" Date="260105" Time="113015"/>)"))));
}

// Looks only at the attributes that each case is about; the complete action is compared in the
// test before this one.
TEST_F(VxcPosTest, PostingsByTheirFields)
{
    struct Case
    {
        const char *type;
        const char *attrs;
        QString message;
        std::vector<const char *> parts;
        bool raised;
    };
    // In the first case the reader has to step over itemizers 17 and 18: Discount1 of 10 and check
    // number 104711 are right only if no later field has moved. Check number option 2 fills up to
    // eight digits, and option 0 sends 4711 without the outlet. For reservations, flags 1024 put
    // R55 in PostInformation with request type 1025, while 1056, which is 1024 plus 32, puts it in
    // GuestNum with request type 33.
    const Case cases[] = {
        // More itemizers than the schema carries: the rest stays in place.
        {"VXCPOS",
         "",
         Charge(QStringLiteral("18~1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~16~17~18~1~0.10~0~0")),
         {R"(Subtotal16="16")", R"(Discount1="10")", R"(CheckNum="104711")"},
         true},
        {"VXCPOS",
         R"(VXCPOS_MaxNumberOfTaxItemizer="8")",
         Charge(QStringLiteral("0~0~0~5~1~2~3~4~5")),
         {R"(Tax5="5")"},
         true},
        // The check number by the option.
        {"VXCPOS",
         R"(VXCPOS_ChecknumberOption="2")",
         Charge(QStringLiteral("0~0~0~0")),
         {R"(CheckNum="00104711")"},
         true},
        {"VXCPOS", R"(VXCPOS_ChecknumberOption="0")", Charge(QStringLiteral("0~0~0~0")), {R"(CheckNum="4711")"}, true},
        // Only the switch reads a fourth cross reference.
        {"VXCPOS_MSS",
         "",
         Charge(QStringLiteral("0~0~0~0"), QStringLiteral("~x~9~7~8~6")),
         {R"(CrossReference6="6")", R"(CrossReference9="9")"},
         true},
        // A posting to the room without inquiry text: field 4 is the payment.
        {"VXCPOS",
         "",
         Msg("24 QOR_CHG_PST~I/~ ~0012~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         {R"(RequestType="1")", R"(PaymentMethod="12")", R"(TotalAmount="500")"},
         true},
        // Reservation postings: the flags say where the reference goes.
        {"VXCPOS",
         "",
         Msg("25 QOR_RESV_PST~R55~1024~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         {R"(PostInformation="R55")", R"(RequestType="1025")"},
         true},
        {"VXCPOS",
         "",
         Msg("25 QOR_RESV_PST~R55~1056~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         {R"(GuestNum="R55")", R"(RequestType="33")"},
         true},
        // Ends after the time: complete; without the time: refused.
        {"VXCPOS", "", Msg("25 QOR_RESV_PST~R55~0~3~5.00~0~0~0~0~1~2~~10~2~20260105"), {}, false},
        // Inquiry text without a name in field 3: refused.
        {"VXCPOS", "", Msg("24 QOR_CHG_PST~101~ ~S1~9~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"), {}, false},
    };
    for (const Case &c : cases) {
        startWith(QString::fromUtf8(c.attrs), QString::fromUtf8(c.type));
        const QStringList actions = receive(c.message);
        // Ends the test on a wrong count, since the loop below takes the first action. Refused
        // cases list no parts, so first() is never reached with an empty list.
        ASSERT_EQ(actions.size(), c.raised ? 1 : 0) << c.message.toStdString();
        for (const char *part : c.parts) {
            EXPECT_TRUE(actions.first().contains(QString::fromUtf8(part)))
                << part << " " << actions.first().toStdString();
        }
        if (!c.raised) {
            // A refused posting leaves no action behind; this monitor line is the sign that it was
            // read and turned down.
            EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Error parsing posting record.")));
        }
    }
    startWith();
    // 18 itemizers are more than the 16 that are carried, so besides the posting there is a notice
    // in the monitor. The two blanks before the number belong to its text.
    receive(Charge(QStringLiteral("18~1~2~3~4~5~6~7~8~9~10~11~12~13~14~15~16~17~18~0~0~0")));
    EXPECT_TRUE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Attention: received more than  16 subtotals")));
    startWith(QStringLiteral(R"(VXCPOS_MaxNumberOfTaxItemizer="8")"));
    // Five taxes stay under the limit of 8 set by the option, so no notice is expected.
    receive(Charge(QStringLiteral("0~0~0~5~1~2~3~4~5")));
    EXPECT_FALSE(sink.hasMon(MonRecSendRepeat, QStringLiteral("Attention: received more than  8 tax amounts")));
}

// The count decides how many fields follow. With "x" in its place the rest of the record cannot be
// divided into fields, so the whole posting is given up rather than sent in part.
TEST_F(VxcPosTest, ACountThatIsNoNumberIsANumberedErrorAndNoPosting)
{
    startWith();
    EXPECT_TRUE(receive(Charge(QStringLiteral("x~1~0~0~0"))).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_InvAttrValue);
    // The link goes on: the next inquiry is taken.
    EXPECT_EQ(receive(Msg("05 QOR_GST_INQ~101")).size(), 1);
}

// These messages get their reply from the driver without waiting for the PMS. The replies are
// found in the host's queue, while receive() returns the actions for the PMS, so one message can
// be checked on both sides.
TEST_F(VxcPosTest, TheDriverAnswersSomeMessagesItself)
{
    startWith(QStringLiteral(R"(VXCPOS_CheckDetail_Options="1")"));
    // Too short to parse: back to the POS unchanged.
    const QString shortMessage = QStringLiteral("0000000071234567890123456") + Stx + Fs + QStringLiteral("05");
    ASSERT_EQ(shortMessage.size(), 29);
    EXPECT_TRUE(receive(shortMessage).isEmpty());
    EXPECT_EQ(Shown(queued()), Shown(QStringList{shortMessage}));
    // Emptied before the next message, so that the queue then shows only the reply to that one.
    host.queued.clear();
    receive(Msg("01 FO_MV_VERSION"));
    ASSERT_EQ(queued().size(), 1);
    // Only the beginning is compared; what follows "8." in the version reply is left open.
    EXPECT_TRUE(
        queued().first().startsWith(Reply("01 ", QStringLiteral("FO_AG_VERSION~FOUX2.0a~20260105~Tarvel Corp.~8."))))
        << queued().first().toStdString();
    host.queued.clear();
    // P3 becomes PathId 3, outlet 10 and check 1687 become 101687, and the eight-digit date and
    // the time lose century and colons. The line break stands in the message as a backslash and an
    // n, two characters that are passed on unchanged. The last two fields become the cross
    // references.
    EXPECT_EQ(
        Shown(receive(Msg("07 P3~FO_MV_FINAL_TENDER~19960925~11:22:33~10~1687~line1\\nline2~X1~X2"))),
        Shown(ActionTexts(
            {R"(<GuestCheckdetail CheckNum="101687" ClearText="line1\nline2" Date="960925" Time="112233" WSNum="000000007" PathId="3" CrossReference1="X1" CrossReference2="X2"/>)"})));
    EXPECT_EQ(Shown(queued()), Shown(QStringList{Reply("07 ", QStringLiteral("FO_AG_DONE~Check detail received"))}));
    // Neither 960925 nor 11:22 has the full form, and the rig's clock, 260105 and 120000, takes
    // their place. P0 gives PathId 1, and without further fields there are no cross references.
    EXPECT_EQ(
        Shown(receive(Msg("07 P0~FO_MV_FINAL_TENDER~960925~11:22~10~1687~text"))),
        Shown(ActionTexts(
            {R"(<GuestCheckdetail CheckNum="101687" ClearText="text" Date="260105" Time="120000" WSNum="000000007" PathId="1"/>)"})));
    // Without its text: answered, then the numbered error and no detail.
    host.queued.clear();
    EXPECT_TRUE(receive(Msg("07 FO_MV_FINAL_TENDER~19960925~11:22:33~10~1687")).isEmpty());
    EXPECT_EQ(queued().size(), 1);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_Global);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error parsing FO_MV_FINAL_TENDER"));

    // Ten minutes before midnight, so that the validity of 30 minutes below runs into the next
    // day.
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(23, 50, 0)));
    host.queued.clear();
    // 23:50 plus 30 minutes is 00:20, given as 002000: the expiry is a time of day and carries no
    // date, while Date and Time stay those of the message. The 2 counts the text fields, which are
    // joined without a separator; the blank before "until" comes from the second field itself.
    EXPECT_EQ(
        Shown(receive(Msg("12 FO_MV_GST_NEW_LOCATOR~G42~30~2~At the pool~ until noon"))),
        Shown(ActionTexts(
            {R"(<LocatorOn GuestNum="G42" LocatorExpiry="002000" ClearText="At the pool until noon" WSNum="000000007" Date="260105" Time="235000"/>)"})));
    EXPECT_EQ(Shown(queued()), Shown(QStringList{Reply("12 ", QStringLiteral("FO_AG_DONE~OK"))}));
    QString lines;
    for (int i = 1; i <= 10; ++i)
        lines += QStringLiteral("~L%1").arg(i);
    // Ten lines are sent with a count of ten, but the text passed on has to stop before the ninth.
    const QStringList note = receive(Msg(QStringLiteral("13 FO_MV_GST_NEW_MESSAGE~G42~10") + lines));
    ASSERT_EQ(note.size(), 1);
    EXPECT_TRUE(note.first().contains(QStringLiteral("MessageText=\"L1&#xD;&#xA;L2"))
                || note.first().contains(QStringLiteral("L8")))
        << note.first().toStdString();
    EXPECT_FALSE(note.first().contains(QStringLiteral("L9")));
    receive(Msg("14 FO_MV_UNKNOWN~1"));
    // An unknown command is no error; it is only shown in the monitor.
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received unsupported record.")));
}

// A locator's expiry is the time plus the validity's seconds in 32 bits: the
// longest validity that fits is taken, one whose seconds or sum do not fit
// (numeric text with an exponent included) is the overflow error of the
// message, with no locator and no reply.
TEST_F(VxcPosTest, ALocatorValidityWhoseSecondsDoNotFitThirtyTwoBitsIsAnOverflow)
{
    startWith();
    loop.setWallClock(QDateTime(QDate(2026, 1, 5), QTime(23, 50, 0)));
    // At 23:50 the clock stands at 85800 s. For 35789965 minutes the product, 2147397900, still
    // fits below 2147483647, but the sum, 2147483700, does not. For 35791395 the product alone is
    // too large. The negative value gives -2147483700, below the lowest 32-bit number; adding the
    // clock would bring it back into range, so product and sum each need their own check.
    const struct
    {
        const char *minutes;
        const char *expiry; // nullptr: the overflow error
    } cases[] = {
        // 85800 s + 60 x 35789964 = 2147483640 s, 03:14:00 on the clock.
        {"35789964", "031400"},
        {"35789965", nullptr},
        {"35791395", nullptr},
        {"4e7", nullptr},
        {"-35791395", nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.minutes);
        // All rows run on one driver, so errors and queue are emptied before each of them.
        sink.errors.clear();
        host.queued.clear();
        // The 0 at the end is the number of text fields, which is why the expected action has no
        // ClearText.
        const QStringList raised
            = receive(Msg(QStringLiteral("12 FO_MV_GST_NEW_LOCATOR~G42~%1~0").arg(QLatin1String(c.minutes))));
        if (c.expiry) {
            EXPECT_EQ(Shown(raised),
                      Shown(ActionTexts({QStringLiteral(R"(<LocatorOn GuestNum="G42" LocatorExpiry="%1" WSNum="000000007" Date="260105" Time="235000"/>)")
                                             .arg(QLatin1String(c.expiry))
                                             .toUtf8()
                                             .constData()})));
            EXPECT_EQ(queued().size(), 1);
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(raised.isEmpty());
            // The expiry has to be worked out before the reply is queued; otherwise the
            // workstation would be told OK for a locator that was never set.
            EXPECT_TRUE(queued().isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseVXCPOSClass/Received/")))
                << sink.errors[0].source.toStdString();
        }
    }
}

// The same guest list gives a different reply for each kind of request, because the driver builds
// it from the request that is waiting for the workstation.
TEST_F(VxcPosTest, GuestListsAnswerTheWaitingInquiry)
{
    struct Case
    {
        const char *attrs;
        const char *request;
        const char *list;
        QString reply;
    };
    // The first guest has a formatted name and DefRef1; the second has neither, but a credit
    // limit, a posting block and a DefRef35 with blanks around it. Together they show both the
    // values and what stands in for missing ones.
    const char *twoGuests
        = R"(<PostList WSNum="000000007" PostNum="05 "><PostListItem RoomNum="101" GuestNum="G1" GuestName="Miller" GuestFormattedname="Mr Miller" DefRef1="1|0"/><PostListItem RoomNum="101" GuestNum="G2" GuestName="Smith" CreditLimit="150.5" NoPost="Y" DefRef35=" VIP "/></PostList>)";
    // The Y or N says whether there is more than one guest. The formatted name is used if there is
    // one, except in the reservation list. The M takes the last column of a field: 22 characters
    // plus M make 23, and 39 plus M make 40. In the SEL2 reply the missing credit limit is 0.00
    // and the missing posting block N, 150.5 is written 150.50, and " VIP " loses its blanks. The
    // extended inquiry returns five lines, here one text and four blank ones.
    const Case cases[] = {
        {"", "05 QOR_GST_INQ~101", twoGuests,
         Reply("05 ", QStringLiteral("QOR_GST_INQ~Y~2~")
                          + AlignLeft(QStringLiteral("101/Mr Miller"), QStringLiteral(" "), 40) + u'~'
                          + AlignLeft(QStringLiteral("101/Smith"), QStringLiteral(" "), 40))},
        {R"(VXCPOS_TextFieldLenInReply="0")", "05 QOR_CHG_PST~101", twoGuests,
         Reply("05 ", QStringLiteral("QOR_GST_SEL~101~QOR_CHG_PST~2~")
                          + AlignLeft(QStringLiteral("101/Mr Miller"), QStringLiteral(" "), 22) + QStringLiteral("M~")
                          + AlignLeft(QStringLiteral("101/Smith"), QStringLiteral(" "), 23))},
        {"", "05 QOR_CHG_SEL2~101", twoGuests,
         Reply("05 ", QStringLiteral("QOR_GST_SEL2~2~")
                          + AlignLeft(QStringLiteral("101/Mr Miller"), QStringLiteral(" "), 39)
                          + QStringLiteral("M|G1||0.00|N|1|0~101/Smith|G2|VIP|150.50|Y|1|0"))},
        {R"(VXCPOS_ExtendedInquiryOption="1" VXCPOS_MaximumGuestsNum="5")", "05 QOR_GST_INQ~I/101",
         R"(<PostList WSNum="000000007" PostNum="05 "><PostListItem RoomNum="101" GuestNum="G1" GuestName="Miller" DefRef25="Line one"/></PostList>)",
         Reply("05 ", QStringLiteral("QOR_GST_INQ~N~5~")
                          + AlignLeft(QStringLiteral("Line one"), QStringLiteral(" "), 40)
                          + QString(QStringLiteral("~") + QString(40, u' ')).repeated(4))},
        {"", "05 FO_MV_RES_QUERY~Mil", twoGuests,
         Reply("05 ",
               QStringLiteral("FO_AG_RES_LIST~")
                   + AlignLeft(QStringLiteral("Room   Name                           Arrival/Departure     Payment"),
                               QStringLiteral(" "), 78)
                   + QStringLiteral("~2~") + AlignLeft(QStringLiteral("G1"), QStringLiteral(" "), 30) + u'~'
                   + AlignLeft(QStringLiteral("101"), QStringLiteral(" "), 7)
                   + AlignLeft(QStringLiteral("Miller"), QStringLiteral(" "), 31) + QString(22, u' ')
                   + QString(12, u' ') + QStringLiteral("~M ~")
                   + AlignLeft(QStringLiteral("G2"), QStringLiteral(" "), 30) + u'~'
                   + AlignLeft(QStringLiteral("101"), QStringLiteral(" "), 7)
                   + AlignLeft(QStringLiteral("Smith"), QStringLiteral(" "), 31) + QString(22, u' ') + QString(12, u' ')
                   + QStringLiteral("~  "))},
    };
    for (const Case &c : cases) {
        startWith(QString::fromUtf8(c.attrs));
        // The request has to come first: without one waiting for this workstation and sequence,
        // the list would be refused.
        receive(Msg(c.request));
        EXPECT_EQ(Shown(sendDoc(c.list)), Shown(QStringList{c.reply})) << c.request;
        EXPECT_TRUE(sink.errors.empty()) << c.request;
    }
}

// The driver keeps one waiting request for each workstation. An answer is matched by workstation
// and sequence, and a match uses the request up.
TEST_F(VxcPosTest, AnAnswerForAnotherRequestIsRefusedAndTheRequestStays)
{
    startWith();
    receive(Msg("05 QOR_GST_INQ~101"));
    // The sequence field is compared as it stands, blank included.
    EXPECT_TRUE(
        sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="05" AnswerStat="NG" ClearText="No guest"/>)").isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, Parse_ItemNotFound);
    EXPECT_EQ(sink.errors[0].descr,
              QStringLiteral("Request for WSNum=\"000000007\"/PostNum=\"05\" not found in moAGQueue"));
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseVXCPOSClass/Send/"));
    // The same answer, now with the blank in its sequence, is taken, which shows that the refused
    // one left the request waiting.
    EXPECT_EQ(Shown(sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="NG" ClearText="No guest"/>)")),
              Shown(QStringList{Reply("05 ", QStringLiteral("QOR_GST_INQ~N~1~")
                                                 + AlignLeft(QStringLiteral("No guest"), QStringLiteral(" "), 40))}));
    // Taken: a second answer finds nothing.
    EXPECT_TRUE(sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="NG"/>)").isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    // A waiting request is never dropped by time.
    receive(Msg("05 QOR_GST_INQ~101"));
    // Three hours pass on the rig's loop, and the answer is still taken.
    loop.advance(3 * 3600 * 1000);
    EXPECT_EQ(sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="NG" ClearText="x"/>)").size(), 1);
    // Only the later of two requests of a workstation waits.
    receive(Msg("05 QOR_GST_INQ~101"));
    // The request with sequence 06 replaces the one with 05, so the late answer to 05 is refused
    // and the one to 06 is taken.
    receive(Msg("06 QOR_GST_INQ~102"));
    EXPECT_TRUE(sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="NG"/>)").isEmpty());
    EXPECT_EQ(sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="06 " AnswerStat="NG" ClearText="x"/>)").size(), 1);
    // Message texts for a workstation whose request is an inquiry.
    receive(Msg("07 QOR_GST_INQ~101"));
    // Message texts name the workstation in PostNum and carry no sequence, so they could reach any
    // waiting request. The kind of the request has to fit as well, and an inquiry does not.
    EXPECT_TRUE(
        sendDoc(
            R"(<GuestMessText GuestNum="G1" PostNum="000000007"><GuestMessTextItem MessageText="Hi"/></GuestMessText>)")
            .isEmpty());
    EXPECT_EQ(sink.errors.back().descr, QStringLiteral("Request for PostNum=\"000000007\" not found in moAGQueue"));
}

// Only the status OK gives a P in the reply to a posting. Other statuses, the empty one included,
// are refusals, so an answer that is not understood never looks like an accepted charge.
TEST_F(VxcPosTest, PostingAnswersCarryTheStatusOfThePms)
{
    struct Case
    {
        const char *attrs;
        QString request;
        const char *answer;
        QString reply;
    };
    // An accepted charge returns its amount as it was received, 23.40, so the driver has to keep
    // the request. With name option 2 the name also comes from the request, MILLER and not Other,
    // and PathId 2 adds "*2". The answer text follows an accepted reservation only with flags
    // 1024. Status CO becomes V only with both those flags and the error code option; with one of
    // them missing it is D. A reservation query that finds nothing is answered with an empty list,
    // count 0, and not with an error.
    const Case cases[] = {
        {"", Charge(),
         R"(<PostAnswer WSNum="000000007" PostNum="23 " AnswerStat="OK" RoomNum="101" GuestName="Miller" GuestNum=" G1 "/>)",
         Reply("23 ", QStringLiteral("QOR_CHG_PST~N~P~")
                          + AlignLeft(QStringLiteral("101/Miller"), QStringLiteral(" "), 30)
                          + QStringLiteral("~23.40~G1"))},
        // A refused charge is refused to the POS, with the PMS's text.
        {"", Charge(), R"(<PostAnswer WSNum="000000007" PostNum="23 " AnswerStat="NG" ClearText="Room closed"/>)",
         Reply("23 ",
               QStringLiteral("QOR_CHG_PST~N~D~") + AlignLeft(QStringLiteral("Room closed"), QStringLiteral(" "), 30))},
        {"", Charge(), R"(<PostAnswer WSNum="000000007" PostNum="23 " AnswerStat="" ClearText="?"/>)",
         Reply("23 ", QStringLiteral("QOR_CHG_PST~N~D~") + AlignLeft(QStringLiteral("?"), QStringLiteral(" "), 30))},
        {R"(VXCPOS_TextFieldLenInReply="0" VXCPOS_PostAnswerNameOption="2")", Charge(),
         R"(<PostAnswer WSNum="000000007" PostNum="23 " AnswerStat="OK" RoomNum="101" GuestName="Other" PathId="2"/>)",
         Reply("23 ", QStringLiteral("QOR_CHG_PST~N~P~")
                          + AlignLeft(QStringLiteral("101/MILLER"), QStringLiteral(" "), 17)
                          + QStringLiteral("*2~23.40~"))},
        {"", Msg("25 QOR_RESV_PST~R55~0~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         R"(<PostAnswer WSNum="000000007" PostNum="25 " AnswerStat="OK" RoomNum="101" GuestName="Miller" ClearText="x"/>)",
         Reply("25 ", QStringLiteral("QOR_RESV_PST~N~P~101/Miller"))},
        {"", Msg("25 QOR_RESV_PST~R55~1024~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         R"(<PostAnswer WSNum="000000007" PostNum="25 " AnswerStat="OK" RoomNum="101" GuestName="Miller" ClearText="Voucher ok"/>)",
         Reply("25 ", QStringLiteral("QOR_RESV_PST~N~P~101/Miller~Voucher ok"))},
        {R"(VXCPOS_ErrorCode_Options="1")", Msg("25 QOR_RESV_PST~R55~1024~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         R"(<PostAnswer WSNum="000000007" PostNum="25 " AnswerStat="CO" ClearText="Used"/>)",
         Reply("25 ", QStringLiteral("QOR_RESV_PST~N~V~Used"))},
        {"", Msg("25 QOR_RESV_PST~R55~1024~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         R"(<PostAnswer WSNum="000000007" PostNum="25 " AnswerStat="CO" ClearText="Used"/>)",
         Reply("25 ", QStringLiteral("QOR_RESV_PST~N~D~Used"))},
        {R"(VXCPOS_ErrorCode_Options="1")", Msg("25 QOR_RESV_PST~R55~0~3~5.00~0~0~0~0~1~2~~10~2~20260105~11:30:15"),
         R"(<PostAnswer WSNum="000000007" PostNum="25 " AnswerStat="CO" ClearText="Used"/>)",
         Reply("25 ", QStringLiteral("QOR_RESV_PST~N~D~Used"))},
        {"", Msg("08 QOR_CHG_SEL2~101"),
         R"(<PostAnswer WSNum="000000007" PostNum="08 " AnswerStat="NF" ClearText="Not found"/>)",
         Reply("08 ", QStringLiteral("QOR_RESV_PST~N~D~Not found"))},
        {"", Msg("05 FO_MV_RES_QUERY~x"), R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="NF"/>)",
         Reply("05 ",
               QStringLiteral("FO_AG_RES_LIST~")
                   + AlignLeft(QStringLiteral("Room   Name                           Arrival/Departure     Payment"),
                               QStringLiteral(" "), 78)
                   + QStringLiteral("~0~"))},
        {"", Msg("05 FO_MV_GST_DETAIL~x"),
         R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="OK" ClearText="Info"/>)",
         Reply("05 ",
               QStringLiteral("FO_AG_GST_DETAIL~1~") + AlignLeft(QStringLiteral("Info"), QStringLiteral(" "), 76))},
    };
    for (const Case &c : cases) {
        startWith(QString::fromUtf8(c.attrs));
        // Leaves the request waiting; its command, flags and amount decide how the answer below is
        // turned into a reply.
        receive(c.request);
        EXPECT_EQ(Shown(sendDoc(c.answer)), Shown(QStringList{c.reply})) << c.answer;
        EXPECT_TRUE(sink.errors.empty()) << c.answer;
    }
    // An accepted inquiry gets no reply of its own.
    startWith();
    receive(Msg("05 QOR_GST_INQ~101"));
    // The guests arrive in a list of their own, so an OK alone has nothing to tell the
    // workstation. Only a refusal is passed on as text.
    EXPECT_TRUE(sendDoc(R"(<PostAnswer WSNum="000000007" PostNum="05 " AnswerStat="OK"/>)").isEmpty());
}

// These answers are matched without a sequence number: locators by workstation, message texts by
// the workstation in PostNum, and bills by workstation and guest. The sequence in the reply
// therefore comes from the waiting request.
TEST_F(VxcPosTest, LocatorsMessagesAndBills)
{
    startWith();
    receive(Msg("10 FO_MV_GST_LOCATOR~G42"));
    // 32 characters fill one piece of the locator text exactly. The count is still 2, with an
    // empty second piece, as the FS at the end of the expected reply shows.
    const QString text = QString(32, u'a');
    EXPECT_EQ(Shown(sendDoc(
                  QStringLiteral(R"(<LocatorRetrieve WSNum="000000007" AnswerStat="OK" ClearText="%1"/>)").arg(text))),
              Shown(QStringList{Reply("10 ", QStringLiteral("FO_AG_GST_LOCATOR~2~") + text + u'~')}));
    receive(Msg("10 FO_MV_GST_LOCATOR~G42"));
    EXPECT_EQ(Shown(sendDoc(R"(<LocatorRetrieve WSNum="000000007" AnswerStat="NF" ClearText="Unknown"/>)")),
              Shown(QStringList{Reply("10 ", QStringLiteral("FO_AG_QOR_ERROR~Unknown"))}));

    receive(Msg("11 FO_MV_GST_MESSAGE~G42"));
    // The first line takes 40 characters, up to and including the blank after "lazy", and the rest
    // goes on the second. The blank at the break is kept.
    const QString longText = QStringLiteral("The quick brown fox jumps over the lazy dog and runs away");
    EXPECT_EQ(
        Shown(sendDoc(
            QStringLiteral(
                R"(<GuestMessText GuestNum="G42" PostNum="000000007"><GuestMessTextItem MessageText="%1"/></GuestMessText>)")
                .arg(longText))),
        Shown(QStringList{Reply(
            "11 ", QStringLiteral("FO_AG_GST_MESSAGE~2~The quick brown fox jumps over the lazy ~dog and runs away"))}));
    receive(Msg("11 FO_MV_GST_MESSAGE~G42"));
    // An empty message text counts as no message and is answered as an error rather than as a list
    // with one blank line.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestMessText GuestNum="G42" PostNum="000000007"><GuestMessTextItem MessageText=""/></GuestMessText>)")),
        Shown(QStringList{Reply("11 ", QStringLiteral("FO_AG_QOR_ERROR~No message found"))}));

    // The message selection: the chosen guest's messages are asked for.
    receive(Msg("09 QOR_GST_MSG~101~x~S2"));
    // S2 chooses the second guest of the list. The workstation gets nothing yet: the driver sends
    // a request for the messages of G2 to the PMS instead.
    EXPECT_TRUE(
        sendDoc(
            R"(<PostList WSNum="000000007" PostNum="09 "><PostListItem RoomNum="101" GuestNum="G1"/><PostListItem RoomNum="101" GuestNum="G2"/></PostList>)")
            .isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(
        Shown(ActionText(sink.received.first())),
        Shown(ActionText(QStringLiteral(R"(<GuestMessRequest GuestNum="G2" PostNum="000000007" RequestType="12"/>)"))));
    // The text answers the original selection: sequence 09 and the command QOR_GST_MSG were kept
    // through the step in between.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestMessText GuestNum="G2" PostNum="000000007"><GuestMessTextItem MessageText="Call home"/></GuestMessText>)")),
        Shown(QStringList{Reply("09 ", QStringLiteral("QOR_GST_MSG~D~1~Call home"))}));

    startWith(QStringLiteral(R"(VXCPOS_BilldisplayOption="3" VXCPOS_BilldisplayAmountLength="8")"));
    receive(Msg("30 FO_MV_GST_DETAIL~G42"));
    // The item with display flag 0 is neither shown nor added, so the total is 12.50 + 2.00 =
    // 14.50, and the balance of 0 in the answer is not used. Day and month are taken from the
    // short date 260104 as well as from the long 20260105. The count of 4 covers the heading, two
    // items and the total line.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestBillBalance WSNum="000000007" GuestNum="G42" RoomNum="101" GuestName="Miller" BalanceAmount="0" AnswerStat="OK"><GuestBillItem ItemDescription="Dinner" ItemAmount="12.5" ItemdisplayFlag="1" Date="260104"/><GuestBillItem ItemDescription="Hidden" ItemAmount="3" ItemdisplayFlag="0"/><GuestBillItem ItemDescription="Bar" ItemAmount="2" ItemdisplayFlag="1" Date="20260105"/></GuestBillBalance>)")),
        Shown(QStringList{
            Reply("30 ", QStringLiteral("FO_AG_GST_DETAIL~4~101/Miller/Total    14.50~04.01 Dinner               "
                                        "12.50~05.01 Bar                   2.00~      Total                14.50"))}));
    // Half a hundredth goes to the even neighbour: 0.125 is 0.12, 0.375 is 0.38.
    receive(Msg("30 FO_MV_GST_DETAIL~G42"));
    // 0.125 and 0.375 are exact in binary, so both really lie halfway between two hundredths. The
    // total of 0.50 is the same from the exact and from the rounded amounts.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestBillBalance WSNum="000000007" GuestNum="G42" RoomNum="101" GuestName="Miller" BalanceAmount="0" AnswerStat="OK"><GuestBillItem ItemDescription="Tea" ItemAmount="0.125" ItemdisplayFlag="1" Date="260104"/><GuestBillItem ItemDescription="Cake" ItemAmount="0.375" ItemdisplayFlag="1" Date="20260105"/></GuestBillBalance>)")),
        Shown(QStringList{
            Reply("30 ", QStringLiteral("FO_AG_GST_DETAIL~4~101/Miller/Total     0.50~04.01 Tea                   "
                                        "0.12~05.01 Cake                  0.38~      Total                 0.50"))}));
    receive(Msg("30 FO_MV_GST_DETAIL~G42"));
    // Without items the bill shrinks to two lines of 76 characters. Missing room and name are
    // shown as "- / -", and with status OK the balance is written out and the answer's text is
    // passed over.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestBillBalance WSNum="000000007" GuestNum="G42" BalanceAmount="0" AnswerStat="OK" ClearText="ignored"></GuestBillBalance>)")),
        Shown(QStringList{Reply(
            "30 ", QStringLiteral("FO_AG_GST_DETAIL~2~") + AlignLeft(QStringLiteral("- / -"), QStringLiteral(" "), 76)
                       + u'~' + AlignLeft(QStringLiteral("Balance amount: 0,00"), QStringLiteral(" "), 76))}));
    receive(Msg("30 FO_MV_GST_DETAIL~G42"));
    // With a refusal the PMS's text takes the place of the balance line; the heading stays.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestBillBalance WSNum="000000007" GuestNum="G42" BalanceAmount="0" AnswerStat="NG" ClearText="No bill"></GuestBillBalance>)")),
        Shown(QStringList{Reply("30 ", QStringLiteral("FO_AG_GST_DETAIL~2~")
                                           + AlignLeft(QStringLiteral("- / -"), QStringLiteral(" "), 76) + u'~'
                                           + AlignLeft(QStringLiteral("No bill"), QStringLiteral(" "), 76))}));
    // The bill of another guest does not answer this request.
    receive(Msg("30 FO_MV_GST_DETAIL~G42"));
    EXPECT_TRUE(
        sendDoc(
            R"(<GuestBillBalance WSNum="000000007" GuestNum="G43" BalanceAmount="0" AnswerStat="OK"></GuestBillBalance>)")
            .isEmpty());
    EXPECT_EQ(sink.errors.back().descr,
              QStringLiteral("Request for WSNum=\"000000007\"/GuestNum=\"G43\" not found in moAGQueue"));
}

// Covers the flag from the PMS configuration, an action the driver has no use for, and data that
// is passed through.
TEST_F(VxcPosTest, TheFormattedNameFollowsThePmsFlagAndUnknownActionsAreShown)
{
    startWith();
    // The flag has to arrive before the list is answered. With PosGfnInPI at 0 the driver uses the
    // plain guest name although the list carries a formatted one.
    send(QStringLiteral(R"(<LinkPmsConf DefRef9="PosGfnInPI:0|PmsPrnConf:0"/>)"));
    receive(Msg("05 QOR_GST_INQ~101"));
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<PostList WSNum="000000007" PostNum="05 "><PostListItem RoomNum="101" GuestNum="G1" GuestName="Miller" GuestFormattedname="Mr Miller"/></PostList>)")),
        Shown(QStringList{Reply("05 ", QStringLiteral("QOR_GST_INQ~N~1~")
                                           + AlignLeft(QStringLiteral("101/Miller"), QStringLiteral(" "), 40))}));
    // An action that the driver does not handle raises no error, only a monitor line, so the PMS
    // may send it without disturbing the link.
    send(QStringLiteral(R"(<KeyRequest WSNum="000000007" KeyType="1"/>)"));
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(
        sink.hasMon(MonMessLvl3, QStringLiteral("ParseVXCPOSClass/Send/ Parser is not designed to send this record")));
    // The Cryptogram text goes to the workstation exactly as given, without header, STX or
    // sequence, and needs no waiting request.
    EXPECT_EQ(Shown(send(SchemaDoc(QStringLiteral("<DataThrough Cryptogram=\"raw\"/>")))),
              Shown(QStringList{QStringLiteral("raw")}));
}

} // namespace

namespace {

TEST_F(VxcPosTest, AnswersThatDoNotFitTheirRequestAndBillsTooLong)
{
    startWith();
    // A guest list for a waiting locator request: shown as an error, taken.
    receive(Msg("10 FO_MV_GST_LOCATOR~G42"));
    // The list is matched by workstation and sequence alone, so it finds the locator request, but
    // no reply can be built from the two. The request is used up all the same, and the correct
    // answer that follows finds none waiting.
    EXPECT_TRUE(
        sendDoc(R"(<PostList WSNum="000000007" PostNum="10 "><PostListItem RoomNum="101" GuestNum="G1"/></PostList>)")
            .isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseVXCPOSClass/Send/ Parser - error parsing send record")));
    EXPECT_TRUE(sendDoc(R"(<LocatorRetrieve WSNum="000000007" AnswerStat="OK" ClearText="x"/>)").isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    // No guest for a message selection.
    receive(Msg("09 QOR_GST_MSG~101~x~S1"));
    // S1 asks for the first guest, but the list is empty. The workstation is told so at once and
    // no request for messages goes to the PMS.
    EXPECT_EQ(Shown(sendDoc(R"(<PostList WSNum="000000007" PostNum="09 "></PostList>)")),
              Shown(QStringList{Reply("09 ", QStringLiteral("FO_AG_QOR_ERROR~No message found"))}));
    // A locator text of 3200 characters or more is cut to 100 pieces.
    receive(Msg("10 FO_MV_GST_LOCATOR~G42"));
    const QStringList locator
        = sendDoc(QStringLiteral(R"(<LocatorRetrieve WSNum="000000007" AnswerStat="OK" ClearText="%1"/>)")
                      .arg(QString(3300, u'x')));
    ASSERT_EQ(locator.size(), 1);
    EXPECT_TRUE(locator.first().contains(Fs + QStringLiteral("100") + Fs));
    // One FS after STX, one before the count and one before each of the 100 pieces make 102.
    EXPECT_EQ(locator.first().count(Fs), 1 + 1 + 100);

    startWith(QStringLiteral(R"(VXCPOS_BilldisplayOption="2" VXCPOS_BilldisplayDateFormat="Date display disabled")"));
    receive(Msg("30 FO_MV_RES_DETAIL~G42"));
    // With the date display disabled the item and total lines start at the left edge, without the
    // blank date column seen in the dated bill. The count is 3: heading, one item and total.
    EXPECT_EQ(
        Shown(sendDoc(
            R"(<GuestBillBalance WSNum="000000007" GuestNum="G42" RoomNum="101" GuestName="Miller" BalanceAmount="0" AnswerStat="OK"><GuestBillItem ItemDescription="Dinner" ItemAmount="12.5" ItemdisplayFlag="1"/></GuestBillBalance>)")),
        Shown(QStringList{Reply("30 ", QStringLiteral("FO_AG_RES_DETAIL~3~101/Miller/Total    12.50~Dinner             "
                                                      "  12.50~Total                12.50"))}));
    receive(Msg("30 FO_MV_RES_DETAIL~G42"));
    // The amount would be written 1234567.50, too long for its column. The item is not cut, which
    // would show a wrong amount: the whole bill is replaced by a detail of two lines, and the
    // monitor gives the reason.
    const QStringList tooLong = sendDoc(
        R"(<GuestBillBalance WSNum="000000007" GuestNum="G42" RoomNum="101" GuestName="Miller" BalanceAmount="0" AnswerStat="OK"><GuestBillItem ItemDescription="Suite" ItemAmount="1234567.5" ItemdisplayFlag="1"/></GuestBillBalance>)");
    ASSERT_EQ(tooLong.size(), 1);
    EXPECT_TRUE(tooLong.first().contains(QStringLiteral("RES_DETAIL") + Fs + QStringLiteral("2") + Fs));
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
}

} // namespace
