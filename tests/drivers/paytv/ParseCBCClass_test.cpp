// The CBC pay-TV driver on the rig: the link start and its schema set with
// the one open element type, check-ins and check-outs with their shared
// guest, guest-data changes as room moves, TV-rights configurations and
// guest records, the guest lists and room states with their block numbers,
// bills as transactions, messages in pieces of 38, wake-up orders, the
// answers with their echo and six-digit codes, every record from the head
// end, and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseCBCClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Brings a text to exactly width characters: a short one is filled with blanks on the right, a
// longer one is cut, because the last argument lets leftJustified truncate. Expected fields built
// with it therefore keep their fixed width whatever the text.
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

// Builds the eight-character field the records use for room, guest and message numbers, with the
// digits at the right end: "12" becomes six blanks and "12". A text over eight characters would
// lose its end.
QString Id(const QString &text)
{
    return text.rightJustified(8, u' ', true);
}

// Gives each test a freshly started CBC driver. Tests call send directly when the text must reach
// the driver without the OutDoc wrapping, as with LinkStart and the broken XML, and sendDoc for
// plain actions.
class CbcTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("CBC"), RegisterPayTvDrivers); }
    // Wraps the action with OutDoc before sending it; result may stay null when the test does not
    // look at the return code.
    QStringList sendDoc(const char *xml, qint32 *result = nullptr) { return send(OutDoc(xml), result); }
    QString rightsPath() const { return QStringLiteral("./QOR5/QOR1/PARSE/TVRights"); }
};

// Runs the link start once and then examines everything that went to the PMS side: the version,
// the schema set and the closing LinkAlive.
TEST_F(CbcTest, TheLinkStartAnnouncesTwentySchemasOneOfThemOpen)
{
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("00009999STRT")});
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"2.3\"")));
    qint32 schemas = 0;
    QString deleteSchema;
    QString outList;
    for (const QString &xml : sink.received) {
        // Other documents, such as the LinkAlive, must not be counted as schemas.
        if (!xml.contains(QStringLiteral("<Schema ")))
            continue;
        ++schemas;
        if (xml.contains(QStringLiteral("name=\"GuestMessDeleteSchema_I\"")))
            deleteSchema = xml;
        // Collects the text of every schema, in both directions, so that the checks below for
        // absent names cover the whole set.
        outList += xml;
    }
    EXPECT_EQ(schemas, 20);
    // The bracket directly after the name is what is tested: an element type with any further
    // attribute after its name would not match.
    EXPECT_TRUE(deleteSchema.contains(QStringLiteral("<ElementType name=\"GuestMessDelete\">"))) << deleteSchema.toStdString();
    EXPECT_FALSE(outList.contains(QStringLiteral("WakeupClearSchema_O")));
    EXPECT_FALSE(outList.contains(QStringLiteral("WakeupSetSchema_I")));
    EXPECT_TRUE(outList.contains(QStringLiteral("RoomOldNum")));
    // LinkAlive has to be the last document, so the schemas have all gone out before it.
    EXPECT_EQ(RootNames(sink.received).last(), QStringLiteral("LinkAlive"));
}

// Checks the piece limit that Init derives from the page length and width, first with the defaults
// and then with a page that is too large.
TEST_F(CbcTest, InitCountsMessagePiecesOf38)
{
    // 8 x 36 / 38 + 1 = 8.58: nine pieces at most.
    const QStringList sent = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"1\" GuestNum=\"1\" PostNum=\"S001\"><GuestMessTextItem MessageId=\"1\" "
                       "Date=\"260104\" Time=\"1000\" MessageText=\"%1\"/></GuestMessText>")
            .arg(QString(1000, u'B'))));
    // A text of 1000 characters would need 27 pieces of 38, so the limit cuts it: one MSG1 head
    // and nine MSG2 pieces go out.
    EXPECT_EQ(sent.size(), 1 + 9);
    setOption(QStringLiteral("_Message_Display_Page_Length"), QStringLiteral("200"));
    setOption(QStringLiteral("_Message_Display_Page_Width"), QStringLiteral("200"));
    // By the same sum, 200 x 200 / 38 + 1 is over 1053 pieces, which Init refuses. It is called
    // directly here because its false return and the error it raises are the result under test.
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors.back().msgBox, 50);
}

// Pairs each PMS action with the complete records it must produce, in order; an empty list means
// the action is dropped without an error.
TEST_F(CbcTest, GuestRecordsTheDriverStarts)
{
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoAdult"), false, QStringLiteral("NA"));
    reinit();
    // The guest field of CHKI and CHKO is filled only for a shared guest and is blank otherwise.
    // An old room number turns a data change into a single FORC, and neither name nor rights
    // follow. A right with a configured entry sends HCFG first, so NAME then carries number 0001.
    // A value with a leading asterisk counts as unchanged: "*1" for the message light sends
    // nothing. A wake-up needs a six-digit date and a time of at least four digits, "0730"
    // becoming 073000.
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="12" GuestNum="345" GuestShareflag="Y"/>)", {"00009999CHKI" + Id("12") + Id("345")}},
        {R"(<GuestIn RoomNum="12" GuestNum="345" Tvright="1"/>)", {"00009999CHKI" + Id("12") + QString(8, u' ')}},
        {R"(<GuestOut RoomNum="12" GuestNum="345" GuestShareflag="N"/>)", {"00009999CHKO" + Id("12") + QString(8, u' ')}},
        {R"(<GuestOut RoomNum="12" GuestNum="345" GuestShareflag="Y"/>)", {"00009999CHKO" + Id("12") + Id("345")}},
        {R"(<GuestdataChange RoomNum="12" GuestNum="345" RoomOldNum="11" Tvright="2" GuestName="Smith"/>)",
         {"00009999FORC" + Id("12") + Id("345") + Id("11")}},
        {R"(<GuestdataChange RoomNum="12" GuestNum="345" Tvright="2" GuestName="Smith" GuestLanguage="EN" GuestGroupNum=" G1 " VideoRight="1" MessageLightstatus="1"/>)",
         {"00009999HCFG" + Id("12") + "N  0",
          "00019999NAME" + Id("12") + Id("345") + Pad("Smith", 30) + "E" + Pad("G1", 10) + "      NYYNY"}},
        {R"(<GuestdataChange RoomNum="12" GuestNum="345" Tvright="*3"/>)",
         {"00009999NAME" + Id("12") + Id("345") + QString(30, u' ') + " " + QString(10, u' ') + "      NY  N"}},
        {R"(<RoomEquipment RoomNum="12" GuestNum="345" MessageLightstatus="*1"/>)", {}},
        {R"(<RoomEquipment RoomNum="12" GuestNum="345" MessageLightstatus="1"/>)", {"00009999MSGW" + Id("12") + Id("345") + "Y"}},
        {R"(<WakeupSet RoomNum="12" Date="260105" Time="0730"/>)", {"00009999SWUC" + Id("12") + "T073000"}},
        {R"(<WakeupSet RoomNum="12" Date="26010" Time="0730"/>)", {}},
        {R"(<WakeupSet RoomNum="12" Date="260105" Time="073"/>)", {}},
    };
    for (const auto &c : cases) {
        // Every case starts with a fresh driver and its count.
        driver.reset();
        // The new driver numbers its records from 0000 again, which is why the first record
        // expected in every case starts with 00009999.
        start(QStringLiteral("CBC"), RegisterPayTvDrivers);
        // The entry is written before reinit, the order followed wherever a test changes the
        // configuration, so that the driver's next Init finds it.
        WriteConf(rightsPath(), QStringLiteral("TVRights_NoAdult"), false, QStringLiteral("NA"));
        reinit();
        EXPECT_EQ(sendDoc(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

// Sends the same three guests as the answer to three request types. The type inside PostNum
// decides the form of the reply: STAT gives INFO records, LOOK gives NAME records, and DISP gives
// NAME records followed by a request for the bill.
TEST_F(CbcTest, GuestListsAndRoomStatesCarryTheirBlockNumbers)
{
    // Only the first guest has a name and a TV right, so the other two also cover missing
    // attributes.
    const char *items = R"(<PostListItem RoomNum="12" GuestNum="1" GuestName="Smith" Tvright="3"/>)"
                        R"(<PostListItem RoomNum="12" GuestNum="2"/><PostListItem RoomNum="12" GuestNum="3"/>)";
    const QString head = QStringLiteral("S6069999STAT") + Id(QStringLiteral("12")) + Id(QStringLiteral("1"));
    const QStringList infos
        = send(OutDoc(QStringLiteral("<PostList PostNum=\"%1\">%2</PostList>").arg(head, QLatin1String(items))));
    ASSERT_EQ(infos.size(), 3);
    // The request's first four characters, S606, are kept and the block number replaces its 9999.
    // Blocks count from 0001, and the last one carries 9999 to mark the end, so three guests give
    // 0001, 0002 and 9999.
    EXPECT_EQ(infos[0], QStringLiteral("S6060001INFO") + Id(QStringLiteral("12")) + Id(QStringLiteral("1"))
                            + Pad(QStringLiteral("Smith"), 20) + QStringLiteral("N00000") + QString(7, u' '));
    EXPECT_EQ(infos[1].left(8), QStringLiteral("S6060002"));
    EXPECT_EQ(infos[2].left(8), QStringLiteral("S6069999"));

    // Only the four type letters are exchanged; sequence, room and guest stay as in the first
    // request.
    QString look = head;
    look.replace(QStringLiteral("STAT"), QStringLiteral("LOOK"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_All"), false, QStringLiteral("ALL"));
    reinit();
    const QStringList names
        = send(OutDoc(QStringLiteral("<PostList PostNum=\"%1\">%2</PostList>").arg(look, QLatin1String(items))));
    // Three names and one HCFG: the first guest's right 3 now has a configured entry, and its
    // record goes ahead of the names.
    ASSERT_EQ(names.size(), 4);
    // HCFG is a record of the driver's own, so it takes the driver's count and not the sequence
    // S606 of the request.
    EXPECT_EQ(names[0], QStringLiteral("00009999HCFG") + Id(QStringLiteral("12")) + QStringLiteral("A  0"));
    EXPECT_EQ(names[1].left(12), QStringLiteral("S6060001NAME"));
    EXPECT_EQ(names[3].left(12), QStringLiteral("S6069999NAME"));
    // The full NAME length: 8 for the number, 4 for the type, 8 and 8 for room and guest, 30 for
    // the name, 1 for the language, 10 for the group and 11 for the rest make 80.
    EXPECT_EQ(names[1].size(), 80);

    QString disp = head;
    disp.replace(QStringLiteral("STAT"), QStringLiteral("DISP"));
    const QStringList folio
        = send(OutDoc(QStringLiteral("<PostList PostNum=\"%1\">%2</PostList>").arg(disp, QLatin1String(items))));
    ASSERT_EQ(folio.size(), 3);
    // With DISP no name closes the sequence, as all carry block 0000. The 9999 is left to the BAL
    // record that ends the bill.
    for (const QString &record : folio)
        EXPECT_EQ(record.left(12), QStringLiteral("S6060000NAME"));
    // The bill is asked for once the names went out.
    ASSERT_EQ(sink.received.size(), 1);
    // The bill request repeats the whole PostNum, so that the bill coming back can be sent under
    // the same sequence.
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral("<GuestBillRequest RoomNum=\"12\" GuestNum=\"1\" PostNum=\"%1\"/>").arg(disp)));

    // MSGR is not a request that a guest list can answer, so nothing is sent and only the monitor
    // shows it.
    EXPECT_TRUE(sendDoc(R"(<PostList PostNum="S6069999MSGR      12       1"/>)").isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseCBCClass/Send/ - error parsing PostList")));
}

// Checks how a status from the PMS side becomes VER or ERR. Room and guest are taken from the
// PostNum, the only place they appear in a PostAnswer here, so the PMS must return it unchanged,
// blanks included.
TEST_F(CbcTest, AnswersEchoTheRequestWithSixDigitCodes)
{
    const QString echo = Id(QStringLiteral("12")) + Id(QStringLiteral("345"));
    const struct
    {
        const char *type;
        const char *status;
        // An empty record means that no reply is expected. This holds for OK on LOOK and DISP,
        // where the list itself is the answer.
        QString record;
    } cases[] = {{"POST", "OK", "S0019999VER " + echo},
                 {"POST", "NG", "S0019999ERR " + echo + "000003"},
                 {"LOOK", "OK", QString()},
                 {"LOOK", "IA", "S0019999ERR " + echo + "000003"},
                 {"STAT", "NG", "S0019999ERR " + echo + "000003"},
                 {"DISP", "NG", "S0019999ERR " + echo + "000004"},
                 {"DISP", "OK", QString()}};
    for (const auto &c : cases) {
        // Eight characters of number, four of type and sixteen of echo; the driver has to split it
        // at these fixed positions.
        const QString postNum = QStringLiteral("S0019999") + QLatin1String(c.type) + echo;
        EXPECT_EQ(send(OutDoc(QStringLiteral("<PostAnswer PostNum=\"%1\" AnswerStat=\"%2\"/>")
                                  .arg(postNum, QLatin1String(c.status)))),
                  c.record.isEmpty() ? QStringList() : QStringList{c.record})
            << c.type << " " << c.status;
    }
    // The refused posting is sent once more by itself, so that the monitor line is looked for
    // right after the send that writes it.
    send(OutDoc(QStringLiteral("<PostAnswer PostNum=\"S0019999POST%1\" AnswerStat=\"NG\"/>").arg(echo)));
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseCBCClass/Send/ - Unsuccessfull Posting")));
    // For a remote check-out only OK is acknowledged; the other three statuses all end in the same
    // code 000000, unlike the 000003 of a refused posting.
    for (const char *status : {"OK", "NG", "CD", "UR"}) {
        const QStringList sent = send(OutDoc(
            QStringLiteral("<GuestRemoteChko RoomNum=\"12\" GuestNum=\"345\" AnswerStat=\"%1\" PostNum=\"S0079999XCKO%2\"/>")
                .arg(QLatin1String(status), echo)));
        EXPECT_EQ(sent, QStringList{QLatin1String(status) == QLatin1String("OK")
                                        ? QStringLiteral("S0079999VER ") + echo
                                        : QStringLiteral("S0079999ERR ") + echo + QStringLiteral("000000")})
            << status;
    }
}

// Follows a bill from its items to TRAN records and the closing BAL, then the swapped text order
// and the amount limit.
TEST_F(CbcTest, ABillIsSentAsTransactions)
{
    const QString ids = Id(QStringLiteral("12")) + Id(QStringLiteral("345"));
    // The hidden item takes no block number and is not added up. The sign column is blank only for
    // amounts above zero, so the free film shows a minus as well. BAL is the sum of the items
    // shown, -1250 + 0 + 2000 = 750, and not the BalanceAmount of 0 in the action. A four-digit
    // time gets its seconds, 0930 becoming 093000.
    const QStringList sent = send(OutDoc(
        QStringLiteral("<GuestBillBalance RoomNum=\"12\" GuestNum=\"345\" BalanceAmount=\"0\" PostNum=\"S6179999DISP%1\">"
                       "<GuestBillItem ItemDescription=\"Refund\" DepartmentCode=\"RF\" ItemAmount=\"-12.50\" "
                       "ItemdisplayFlag=\"1\" Date=\"260104\" Time=\"0930\"/>"
                       "<GuestBillItem ItemDescription=\"Hidden\" ItemAmount=\"99\" ItemdisplayFlag=\"0\"/>"
                       "<GuestBillItem ItemDescription=\"Free\" DepartmentCode=\"TV\" ItemAmount=\"0\" "
                       "ItemdisplayFlag=\"1\" Date=\"260104\" Time=\"101500\"/>"
                       "<GuestBillItem ItemDescription=\"Movie\" DepartmentCode=\"TV\" ItemAmount=\"20\" "
                       "ItemdisplayFlag=\"1\" Date=\"260105\" Time=\"2000\"/></GuestBillBalance>")
            .arg(ids)));
    // The department code first (the declared default), then the text.
    EXPECT_EQ(sent, (QStringList{QStringLiteral("S6170001TRAN") + ids + QStringLiteral("260104093000") + Pad(QStringLiteral("RF"), 20)
                                     + Pad(QStringLiteral("Refund"), 20) + QStringLiteral("-    1250"),
                                 QStringLiteral("S6170002TRAN") + ids + QStringLiteral("260104101500") + Pad(QStringLiteral("TV"), 20)
                                     + Pad(QStringLiteral("Free"), 20) + QStringLiteral("-       0"),
                                 QStringLiteral("S6170003TRAN") + ids + QStringLiteral("260105200000") + Pad(QStringLiteral("TV"), 20)
                                     + Pad(QStringLiteral("Movie"), 20) + QStringLiteral("     2000"),
                                 QStringLiteral("S6179999BAL ") + ids + QStringLiteral("     750")}));
    setOption(QStringLiteral("_Bill_Display_Use_DC"), QStringLiteral("N"));
    reinit();
    // The two texts start at position 40, after 8 for the number, 4 for the type, 16 for room and
    // guest and 12 for date and time. Here the description has to come before the department code.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="12" GuestNum="345" BalanceAmount="0" PostNum="S617"><GuestBillItem ItemDescription="Movie" DepartmentCode="TV" ItemAmount="1" ItemdisplayFlag="1" Date="260105"/></GuestBillBalance>)")
                  .value(0)
                  .mid(40, 40),
              Pad(QStringLiteral("Movie"), 20) + Pad(QStringLiteral("TV"), 20));
    // Eight digits without the sign fit, nine do not.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="12" GuestNum="345" BalanceAmount="0" PostNum="S6179999DISP      12     345"><GuestBillItem ItemAmount="1000000" ItemdisplayFlag="1" Date="260105"/></GuestBillBalance>)"),
              QStringList{QStringLiteral("S6179999ERR ") + ids + QStringLiteral("000004")});
    // The amount 1000000 is 100000000 in hundredths, nine digits. One such item gives up the whole
    // bill: a single ERR goes out and no TRAN before it.
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
}

// Sends a long and a short message in one action and checks that both run under one sequence, each
// with an MSG1 head before its MSG2 pieces.
TEST_F(CbcTest, MessagesAreSentInPiecesOf38)
{
    const QString ids = Id(QStringLiteral("12")) + Id(QStringLiteral("345"));
    const QStringList sent = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"12\" GuestNum=\"345\" GuestName=\"Smith\" PostNum=\"S617\">"
                       "<GuestMessTextItem MessageId=\"7\" Date=\"260104\" Time=\"0930\" MessageText=\"%1\"/>"
                       "<GuestMessTextItem MessageId=\"8\" Date=\"260104\" Time=\"0930\" MessageText=\"Hi\"/>"
                       "</GuestMessText>")
            .arg(QString(100, u'A'))));
    // The long text gives a head and three pieces, the short one a head and one piece.
    ASSERT_EQ(sent.size(), 6);
    // The date is turned from year-month-day to month-day-year, so 260104 becomes 010426. Date and
    // time stand in the head twice with the same value.
    EXPECT_EQ(sent[0], QStringLiteral("S6170000MSG1") + ids + Id(QStringLiteral("7")) + QStringLiteral("010426093000")
                           + QStringLiteral("010426093000") + Pad(QStringLiteral("Smith"), 30) + u'U');
    // The text is first filled up to whole lines of 36 and only then cut into pieces: 100
    // characters become three lines, 108 characters, of which the last 8 are blank.
    const QString stream = QString(72, u'A') + QString(28, u'A') + QString(8, u' ');
    EXPECT_EQ(sent[1], QStringLiteral("S6170001MSG2") + ids + stream.mid(0, 38));
    EXPECT_EQ(sent[2], QStringLiteral("S6170002MSG2") + ids + stream.mid(38, 38));
    // After two pieces of 38, 32 characters are left, 24 letters and 8 blanks; Pad adds the other
    // 6.
    EXPECT_EQ(sent[3], QStringLiteral("S6170003MSG2") + ids + Pad(stream.mid(76), 38));
    // The block count runs on into the second message, and 9999 appears only on the last piece of
    // the last message.
    EXPECT_EQ(sent[4].left(12), QStringLiteral("S6170004MSG1"));
    EXPECT_EQ(sent[5], QStringLiteral("S6179999MSG2") + ids + Pad(QStringLiteral("Hi"), 38));
    // A message list without items is answered with an error, so the request does not stay open.
    EXPECT_EQ(sendDoc(R"(<GuestMessText RoomNum="12" GuestNum="345" PostNum="S6209999MSGR      12     345"/>)"),
              QStringList{QStringLiteral("S6209999ERR ") + ids + QStringLiteral("000011")});
}

// One record from the head end with everything it must cause on both sides.
struct ReceiveCase
{
    QString record;
    // Actions expected on the PMS side, in order; empty when the driver deals with the record
    // alone.
    std::vector<const char *> actions;
    // Records the driver queues for the head end by itself, without waiting for the PMS.
    QStringList replies;
};

// Covers the records the head end can start. Those that need a decision from the PMS, such as
// POST, XCKO and the inquiries, queue no reply here, since that follows with the PMS's answer;
// HSKP, INIT and MSGD are acknowledged at once.
TEST_F(CbcTest, RecordsFromTheHeadEndRaiseActionsAndQueuedAnswers)
{
    const QString ids = Id(QStringLiteral("12")) + Id(QStringLiteral("345"));
    // An inquiry with a guest number asks for that one guest, while one with only a room asks for
    // up to 6, and its PostNum is filled with blanks to full length. A missing room or guest is
    // echoed as eight blanks. MSGD brings its date as 011526, which must arrive as 260115. A
    // record that ends before its type raises neither action nor reply.
    const ReceiveCase cases[] = {
        {"S7899999DISP" + ids,
         {R"(<PostInquiry PostInformation="345" MaximumGuestsNum="1" RequestType="224" PostNum="S7899999DISP      12     345"/>)"},
         {}},
        {"S7899999LOOK" + Id("12"),
         {R"(<PostInquiry PostInformation="12" MaximumGuestsNum="6" RequestType="208" PostNum="S7899999LOOK      12        "/>)"},
         {}},
        {"S7899999MSGR" + ids,
         {R"(<GuestMessRequest RoomNum="12" GuestNum="345" PostNum="S7899999MSGR      12     345" RequestType="0"/>)"},
         {}},
        {"S0019999POST" + ids + "26Movie   000925",
         {R"(<PostSimple PostType="C" PostNum="S0019999POST      12     345" RoomNum="12" GuestNum="345" SalesOutlet="26" ClearText="Movie" TotalAmount="925"/>)"},
         {}},
        {"S0079999XCKO" + ids + "    1500",
         {R"(<GuestRemoteChko PostNum="S0079999XCKO      12     345" RoomNum="12" GuestNum="345" BalanceAmount="15.00"/>)"},
         {}},
        {"S0039999HSKP" + Id("12") + "3",
         {R"(<RoomEquipment RoomNum="12" RoomStatus="3"/>)"},
         {"S0039999VER " + Id("12") + QString(8, u' ')}},
        {"S0049999INIT", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}, {"S0049999VER " + QString(16, u' ')}},
        {"S0059999MSGD" + ids + Id("7") + "011526093015",
         {R"(<GuestMessDelete RoomNum="12" GuestNum="345" MessageId="7" Date="260115" Time="093015"/>)"},
         {"S0059999VER " + ids}},
        {"S0069999WUCC" + Id("12") + "1", {R"(<WakeupResult RoomNum="12" AnswerStat="OK"/>)"}, {}},
        {"S0069999WUCC" + Id("12") + "0", {R"(<WakeupResult RoomNum="12" AnswerStat="NR"/>)"}, {}},
        {"S0089999WKST" + Id("12"), {}, {"S0089999VER " + Id("12") + QString(8, u' ')}},
        {"S0089999ROST" + Id("12"), {}, {"S0089999ERR " + Id("12") + QString(8, u' ') + "000000"}},
        {"S0089999STRT", {}, {"S0089999VER " + QString(16, u' ')}},
        {"S0089999TEST", {}, {"S0089999VER " + QString(16, u' ')}},
        {"S0089999DGMD", {}, {"S0089999VER " + QString(16, u' ')}},
        {"S0089999MSGS", {}, {"S0089999VER " + QString(16, u' ')}},
        {"S0089999VER ", {}, {}},
        {"S0089999", {}, {}},
    };
    for (const ReceiveCase &c : cases) {
        // The queue keeps its entries between records, so without this a case would also see the
        // replies of the one before.
        host.queued.clear();
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_EQ(queued(), c.replies) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << c.record.toStdString() << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // By default 1500 is read as hundredths, 15.00. With the multiplier 100 it is divided once
    // more, giving 0.15.
    WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QStringLiteral("100"));
    reinit();
    EXPECT_EQ(receive("S0079999XCKO" + ids + "    1500"),
              ActionTexts({R"(<GuestRemoteChko PostNum="S0079999XCKO      12     345" RoomNum="12" GuestNum="345" BalanceAmount="0.15"/>)"}));
}

// Covers the failing input: a blank room, an error reported by the head end, an unknown type, and
// XML that does not parse.
TEST_F(CbcTest, BadRecordsAreRefusedWithANumberedError)
{
    for (const char *type : {"DISP", "STAT", "POST", "HSKP", "MSGD", "XCKO", "WUCC"}) {
        host.queued.clear();
        // The room field is blank but the guest is present, so the refusal can be shown to echo
        // both fields as they came.
        const QString record = QStringLiteral("S0019999") + QLatin1String(type) + QString(8, u' ') + Id(QStringLiteral("345"));
        EXPECT_TRUE(receive(record).isEmpty()) << type;
        EXPECT_EQ(queued(), QStringList{QStringLiteral("S0019999ERR ") + QString(8, u' ') + Id(QStringLiteral("345"))
                                        + QStringLiteral("000003")})
            << type;
        // Each record must raise exactly one error. ASSERT is needed because the next lines read
        // the first entry, which would not exist in an empty list.
        ASSERT_EQ(sink.errors.size(), 1u) << type;
        EXPECT_EQ(sink.errors[0].number, qint32(0x80040064u));
        EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Invalid room number"));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseCBCClass/Received/")));
    }
    // Drops the reply to the last bad record, so that the check for an empty queue further down
    // speaks only for the two records that follow.
    host.queued.clear();
    EXPECT_TRUE(receive(QStringLiteral("S0089999ERR 12 busy")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Received error code:\"12 busy\"")));
    EXPECT_TRUE(receive(QStringLiteral("S0089999WKOD      12")).isEmpty());
    // An unknown type is only logged: the head end gets no ERR for it, unlike ROST, which the
    // driver knows and refuses.
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseCBCClass/Received/ - Unexpected RecordType:WKOD")));
    EXPECT_TRUE(host.queued.empty());

    // The text breaks off inside its tag and goes through send without the wrapping. Only the bit
    // 0x40 of the result is checked, so other bits may be set too.
    qint32 result = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseCBCClass/Send/")));
}

} // namespace
