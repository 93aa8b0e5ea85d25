// The MOV pay-TV driver on the rig: the link start with its bare start
// record and schema set, the fixed-width records it sends for check-ins,
// guest-data changes and check-outs, its folio, guest-list and room-status
// answers with their line numbers and guest filter, bills, remote
// check-outs and messages, every record from the head end with its queued
// acknowledgement or refusal, and the error paths.
#include "drivers/common/DriverRig.h"

#include "drivers/paytv/ParseMOVClass.h"
#include "drivers/paytv/PayTvDrivers.h"
#include "monitor/LinkStateNames.h"
#include "monitor/MonLineTags.h"
#include "xml/XmlConfigModule.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Text stands at the left with blanks after it, and the last argument cuts whatever is longer than
// the width, so an expected field built here has exactly the width asked for.
QString Pad(const QString &text, qint32 width)
{
    return text.leftJustified(width, u' ', true);
}

// Blanks go in front of the text: "Smith" in 20 places is 15 blanks and then the name. Text that
// is too long loses its end, not its start.
QString RightPad(const QString &text, qint32 width)
{
    return text.rightJustified(width, u' ', true);
}

// Tests that change an option after SetUp call reinit() so that the driver reads it. sendDoc wraps
// a bare action element with OutDoc; a broken document has to go through send() directly.
class MovTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("MOV"), RegisterPayTvDrivers); }
    QStringList sendDoc(const char *xml, qint32 *result = nullptr) { return send(OutDoc(xml), result); }
};

TEST_F(MovTest, TheLinkStartSendsABareStartRecordAndTheMovSchemas)
{
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("STRT")});
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"2.0\"")));
    QStringList names;
    for (const QString &xml : sink.received) {
        // Documents without a named schema, such as the closing LinkAlive, give no match and add
        // nothing, so the size of the list is the number of schemas. The expression is static so
        // that it is compiled once and not per document.
        static const QRegularExpression name(QStringLiteral("<Schema name=\"(\\w+)\""));
        const QRegularExpressionMatch m = name.match(xml);
        if (m.hasMatch())
            names.append(m.captured(1));
    }
    EXPECT_EQ(names.size(), 17);
    EXPECT_FALSE(names.contains(QStringLiteral("RoomEquipmentSchema_O")));
    EXPECT_FALSE(names.contains(QStringLiteral("WakeupSetSchema_O")));
    EXPECT_TRUE(names.contains(QStringLiteral("PostSimpleSchema_I")));
    EXPECT_EQ(RootNames(sink.received).last(), QStringLiteral("LinkAlive"));
    // A second start record carries no number either.
    host.linkState = LinkStartReq;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList{QStringLiteral("STRT")});
}

TEST_F(MovTest, GuestsAreSentWithZeroFilledRoomAndGuestNumbers)
{
    // A record is the type, six digits of room and seven of guest: 101 becomes 000101 and 35688
    // becomes 0035688. Longer numbers keep their last digits, so 1234567 is sent as 234567. A data
    // change goes out as CHKI, with MSGW and the lamp digit before it if the status is a plain 0
    // or 1; "*1" or no status gives the CHKI alone. DataThrough text leaves exactly as it came.
    const struct
    {
        const char *action;
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="35688" Tvright="0"/>)", {"CHKI0001010035688"}},
        {R"(<GuestOut RoomNum="101" GuestNum="35688" GuestShareflag="Y"/>)", {"CHKO0001010035688"}},
        {R"(<GuestOut RoomNum="1234567" GuestNum="123456789"/>)", {"CHKO2345673456789"}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="35688" MessageLightstatus="1"/>)",
         {"MSGW00010100356881", "CHKI0001010035688"}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="35688" MessageLightstatus="0"/>)",
         {"MSGW00010100356880", "CHKI0001010035688"}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="35688" MessageLightstatus="*1"/>)", {"CHKI0001010035688"}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="35688"/>)", {"CHKI0001010035688"}},
        {R"(<DataThrough Cryptogram="VER 000101000003HSKP"/>)", {"VER 000101000003HSKP"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(sendDoc(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
}

TEST_F(MovTest, GuestListsAreNumberedAndFilteredByTheRequestsGuest)
{
    // The guests share a room and differ in what the records depend on: video right 1 with the
    // lamp on, video right 2 with a formatted name, and a guest with none of these.
    const char *items = R"(<PostListItem RoomNum="101" GuestNum="35688" GuestName="Smith" MessageLightstatus="1" VideoRight="1"/>)"
                        R"(<PostListItem RoomNum="101" GuestNum="42" GuestFormattedname="Mrs. Jones" VideoRight="2"/>)"
                        R"(<PostListItem RoomNum="101" GuestNum="7"/>)";
    // PostNum holds the request as type, room and guest. Guest 0000000 asks for the whole room,
    // which is why all three guests come back.
    const QString look = QStringLiteral("<PostList PostNum=\"LOOK0001010000000\">%1</PostList>").arg(QLatin1String(items));
    const QStringList names = send(OutDoc(look));
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], QStringLiteral("NAME0000010001010035688") + RightPad(QStringLiteral("Smith"), 20)
                            + RightPad(QStringLiteral("VCKO not allowed."), 30) + QStringLiteral("UYYN"));
    EXPECT_EQ(names[1], QStringLiteral("NAME0000020001010000042") + RightPad(QStringLiteral("Mrs. Jones"), 20)
                            + QString(30, u' ') + QStringLiteral("DYYY"));
    EXPECT_EQ(names[2].left(10), QStringLiteral("NAME000099"));
    // No video right: no check-out text, all rights.
    EXPECT_EQ(names[2].mid(43), QString(30, u' ') + QStringLiteral("DYYY"));
    EXPECT_EQ(names[2].size(), 77);

    QString disp = look;
    disp.replace(QStringLiteral("LOOK"), QStringLiteral("DISP"));
    const QStringList folios = send(OutDoc(disp));
    ASSERT_EQ(folios.size(), 3);
    EXPECT_EQ(folios[2].left(10), QStringLiteral("FOLI000003"));

    QString stat = look;
    stat.replace(QStringLiteral("LOOK"), QStringLiteral("STAT"));
    const QStringList infos = send(OutDoc(stat));
    ASSERT_EQ(infos.size(), 3);
    // The name is at the left here, unlike in NAME. After it come the lamp letter, five zeros, two
    // places for the video right (YN for 1) and five for language, welcome and rights.
    EXPECT_EQ(infos[0], QStringLiteral("INFO0000010001010035688") + Pad(QStringLiteral("Smith"), 20)
                            + QStringLiteral("Y00000YN     "));
    EXPECT_EQ(infos[2].left(10), QStringLiteral("INFO000003"));
    EXPECT_EQ(infos[2].mid(49), QStringLiteral("       "));

    // A request for one guest: only that guest, line 0; none found: refused.
    EXPECT_EQ(send(OutDoc(QStringLiteral("<PostList PostNum=\"LOOK0001010000042\">%1</PostList>").arg(QLatin1String(items))))
                  .value(0)
                  .left(23),
              QStringLiteral("NAME0000000001010000042"));
    // ERR has its code where the line number would be, then echoes room, guest and request type.
    // Code 000005 stands for a filter that leaves nobody and also for a list that was empty from
    // the start.
    EXPECT_EQ(send(OutDoc(QStringLiteral("<PostList PostNum=\"LOOK0001010000043\">%1</PostList>").arg(QLatin1String(items)))),
              QStringList{QStringLiteral("ERR 0000050001010000043LOOK")});
    EXPECT_EQ(sendDoc(R"(<PostList PostNum="STAT0001010000000"/>)"),
              QStringList{QStringLiteral("ERR 0000050001010000000STAT")});
    EXPECT_TRUE(sendDoc(R"(<PostList PostNum="MSGR0001010000000"/>)").isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseMOVClass/Send/ - error parsing PostList")));
}

TEST_F(MovTest, TheInfoRecordCarriesLanguageWelcomeAndRights)
{
    WriteConf(QStringLiteral("./QOR5/QOR1/PARSE/TVRights"), QStringLiteral("TVRights_NoAdult"), false,
              QStringLiteral("NA"));
    setOption(QStringLiteral("_Welcome_Display_Flag"), QStringLiteral("3"));
    reinit();
    // No lamp gives N, followed by five zeros. Video right 2 gives YY, language EN gives E,
    // welcome option 3 with DefRef1 0 gives Y, and Tvright 2 picks the NoAdult value NA, pushed
    // right in three places.
    EXPECT_EQ(sendDoc(R"(<PostList PostNum="STAT0001010000000"><PostListItem RoomNum="101" GuestNum="1" VideoRight="2" GuestLanguage="EN" DefRef1="0" Tvright="2"/></PostList>)"),
              QStringList{QStringLiteral("INFO0000010001010000001") + QString(20, u' ')
                          + QStringLiteral("N00000YYEY NA")});
}

TEST_F(MovTest, AnswersCarryTheRequestsEchoAndType)
{
    // Room, guest and type of each record come from PostNum. A posting gets VER even if it was
    // refused, and a look-up that went well sends nothing. For a remote check-out OK gives XCDN,
    // and the refusals are ERR with code 5 for NG, 4 for IA, 8 for CD and BM, and 0 for UR.
    const struct
    {
        const char *action;
        const char *record; // nullptr: nothing
    } cases[] = {
        {R"(<PostAnswer PostNum="POST0001010035688" AnswerStat="OK"/>)", "VER 000101000001POST"},
        {R"(<PostAnswer PostNum="POST0001010035688" AnswerStat="NG"/>)", "VER 000101000001POST"},
        {R"(<PostAnswer PostNum="LOOK0001010000000" AnswerStat="OK"/>)", nullptr},
        {R"(<PostAnswer PostNum="LOOK0001010000000" AnswerStat="NG"/>)", "ERR 0000040001010000000LOOK"},
        {R"(<PostAnswer PostNum="DISP0001010035688" AnswerStat="IA"/>)", "ERR 0000040001010035688DISP"},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="OK" PostNum="XCKO0001010000001"/>)",
         "XCDN0001010000001"},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="NG" PostNum="XCKO0001010000001"/>)",
         "ERR 0000050001010000001XCKO"},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="CD" PostNum="XCKO0001010000001"/>)",
         "ERR 0000080001010000001XCKO"},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="BM" PostNum="XCKO0001010000001"/>)",
         "ERR 0000080001010000001XCKO"},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="IA" PostNum="XCKO0001010000001"/>)",
         "ERR 0000040001010000001XCKO"},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="UR" PostNum="XCKO0001010000001"/>)",
         "ERR 0000000001010000001XCKO"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(sendDoc(c.action), c.record ? QStringList{QString::fromLatin1(c.record)} : QStringList()) << c.action;
    // The record of a refused posting is the same VER as for an accepted one, so the monitor line
    // is what tells them apart.
    sendDoc(R"(<PostAnswer PostNum="POST0001010035688" AnswerStat="NG"/>)");
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseMOVClass/Send/ - Unsuccessfull Posting")));
}

TEST_F(MovTest, ABillIsSentAsTransactionsAndABalance)
{
    // The document says balance 0, yet -1250 is sent: the balance is summed from the shown items
    // in hundredths, here -12.50 and 0. The hidden item of 9 takes no line number and no part in
    // the sum. Lines begin at 000003. A negative amount loses its sign and stands behind C, others
    // stand behind D. The text is cut to eight places, and a date without a day gives 01/00.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="101" GuestNum="1" BalanceAmount="0" PostNum="DISP0001010000001" AnswerStat="OK">)"
                      R"(<GuestBillItem ItemDescription="Movie night" ItemAmount="-12.50" ItemdisplayFlag="1" Date="260104"/>)"
                      R"(<GuestBillItem ItemDescription="Hidden" ItemAmount="9" ItemdisplayFlag="0" Date="260104"/>)"
                      R"(<GuestBillItem DepartmentCode="TV" ItemAmount="0" ItemdisplayFlag="1" Date="2601"/>)"
                      R"(</GuestBillBalance>)"),
              (QStringList{QStringLiteral("TRAN00000301/04") + QString(8, u' ') + QStringLiteral("Movie niC   1250"),
                           QStringLiteral("TRAN00000401/00") + QString(8, u' ') + QString(8, u' ') + QStringLiteral("D      0"),
                           QStringLiteral("BAL 000099     -1250")}));
    // Without status or request head the bill is shown for a DISP.
    setOption(QStringLiteral("_Bill_Display_Use_DC"), QStringLiteral("Y"));
    reinit();
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="101" GuestNum="1" BalanceAmount="0"><GuestBillItem ItemDescription="Movie" DepartmentCode="TV" ItemAmount="3" ItemdisplayFlag="1" Date="260104"/></GuestBillBalance>)")
                  .value(0),
              QStringLiteral("TRAN00000301/04") + QString(8, u' ') + QStringLiteral("TV      D    300"));
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="101" GuestNum="1" BalanceAmount="0" AnswerStat="NG"/>)"),
              QStringList{QStringLiteral("ERR 000004") + QString(13, u' ') + QStringLiteral("DISP")});
    // 100000 is 10000000 in hundredths, eight digits for a field of seven. One ERR with code
    // 000001 replaces the whole bill, so no cut amount is ever shown.
    EXPECT_EQ(sendDoc(R"(<GuestBillBalance RoomNum="101" GuestNum="1" BalanceAmount="0" PostNum="DISP0001010000001"><GuestBillItem ItemAmount="100000" ItemdisplayFlag="1" Date="260104"/></GuestBillBalance>)"),
              QStringList{QStringLiteral("ERR 0000010001010000001DISP")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
}

TEST_F(MovTest, MessagesAreSentAsHeadTextAndEnd)
{
    const QStringList sent = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"101\" GuestNum=\"35688\" GuestName=\"Smith\"><GuestMessTextItem "
                       "MessageId=\"1\" Date=\"260104\" Time=\"0930\" MessageText=\"%1\"/></GuestMessText>")
            .arg(QString(100, u'A'))));
    ASSERT_EQ(sent.size(), 4);
    // Date 260104 and time 0930 become 010426093000, with the month first and seconds added, and
    // stand in the record twice.
    EXPECT_EQ(sent[0], QStringLiteral("MSG10000010001010035688010426093000010426093000NNNNNN") + Pad(QStringLiteral("Smith"), 25)
                           + u'U');
    EXPECT_EQ(sent[0].size(), 79);
    EXPECT_EQ(sent[1].left(10), QStringLiteral("MSG2000002"));
    EXPECT_EQ(sent[1].size(), 74);
    EXPECT_EQ(sent[2].left(10), QStringLiteral("MSG2000003"));
    EXPECT_EQ(sent[3], QStringLiteral("MSG3000099") + QString(75, u' '));

    const QStringList page = send(OutDoc(
        QStringLiteral("<GuestMessText RoomNum=\"1\" GuestNum=\"1\"><GuestMessTextItem MessageId=\"1\" Date=\"260104\" "
                       "Time=\"1000\" MessageText=\"%1\"/></GuestMessText>")
            .arg(QString(1000, u'B'))));
    // At 64 characters a record, 1000 would need 16 text records, but six is the limit. The rest
    // of the text is dropped, leaving head, six pieces and end.
    EXPECT_EQ(page.size(), 2 + 6);
    EXPECT_EQ(sendDoc(R"(<GuestMessText RoomNum="101" GuestNum="35688"/>)"),
              QStringList{QStringLiteral("ERR 0000120001010035688MSGR")});
}

// An empty list is a claim as well: the record may raise no action, or may queue no reply.
struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
    QStringList replies;
};

TEST_F(MovTest, RecordsFromTheHeadEndRaiseActionsAndQueuedAnswers)
{
    // DISP names a guest, so the inquiry searches by 35688 and a bill request follows; LOOK and
    // STAT search by the room. The short LOOK000101 is filled with blanks to 17 places in PostNum.
    // A check-out balance is in hundredths, 00001500 being 15.00, and text that is no number
    // counts as 0. The 000003 in the HSKP reply is not the room status: it is the same when the
    // record has none.
    const ReceiveCase cases[] = {
        {"DISP0001010035688",
         {R"(<PostInquiry PostNum="DISP0001010035688" PostInformation="35688" RequestType="224" MaximumGuestsNum="6"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="35688" PostNum="DISP0001010035688"/>)"},
         {}},
        {"LOOK000101",
         {R"(<PostInquiry PostNum="LOOK000101       " PostInformation="101" RequestType="208" MaximumGuestsNum="6"/>)"},
         {}},
        {"STAT0001010000000",
         {R"(<PostInquiry PostNum="STAT0001010000000" PostInformation="101" RequestType="208" MaximumGuestsNum="6"/>)"},
         {}},
        {"MSGR0001010035688", {R"(<GuestMessRequest RoomNum="101" GuestNum="35688" RequestType="0"/>)"}, {}},
        {"MSGD0001010035688", {R"(<GuestMessDelete GuestNum="35688"/>)"}, {"VER 000101000001MSGD"}},
        {"POST000101003568826PayTV B 000925",
         {R"(<PostSimple PostType="C" PostNum="POST0001010035688" RoomNum="101" SalesOutlet="26" ClearText="PayTV B" TotalAmount="925"/>)"},
         {}},
        {"XCKO000101003568800001500",
         {R"(<GuestRemoteChko PostNum="XCKO0001010035688" RoomNum="101" GuestNum="35688" BalanceAmount="15.00"/>)"},
         {}},
        {"XCKO0001010035688    abc",
         {R"(<GuestRemoteChko PostNum="XCKO0001010035688" RoomNum="101" GuestNum="35688" BalanceAmount="0"/>)"},
         {}},
        {"HSKP000101000003", {R"(<RoomEquipment RoomNum="101" RoomStatus="3"/>)"}, {"VER 000101000003HSKP"}},
        {"HSKP000101", {R"(<RoomEquipment RoomNum="101" RoomStatus="0"/>)"}, {"VER 000101000003HSKP"}},
        {"INIT", {R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}, {"VER 000000000001INIT"}},
        {"STRT", {}, {"VER 000000000001STRT"}},
        {"TEST", {}, {"VER 000000000001TEST"}},
        {"VER ", {}, {}},
        {"VER", {}, {}},
    };
    for (const ReceiveCase &c : cases) {
        host.queued.clear();
        EXPECT_EQ(receive(QString::fromUtf8(c.record)), ActionTexts(c.actions)) << c.record;
        EXPECT_EQ(queued(), c.replies) << c.record;
        for (const FakeDriverHost::Queued &q : host.queued)
            EXPECT_EQ(q.priority, 4);
        EXPECT_TRUE(sink.errors.empty()) << c.record << " "
                                         << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // The balance is divided by the multiplier.
    WriteConf(typePath(), QStringLiteral("BillViewMultiply"), false, QStringLiteral("100"));
    reinit();
    EXPECT_EQ(receive(QStringLiteral("XCKO000101003568800001500")),
              ActionTexts({R"(<GuestRemoteChko PostNum="XCKO0001010035688" RoomNum="101" GuestNum="35688" BalanceAmount="0.15"/>)"}));
}

TEST_F(MovTest, BadRecordsAreRefusedWithACodeAndNothingIsRaised)
{
    // A refusal is ERR, a six-digit code, the rest of the record just as it came, and then the
    // type, so MSGR000101 gives ERR 000001000101MSGR without any fill. Zeros for a room or guest
    // have code 000003, as has a bare POST; a blank room has 000001. DISP is refused for a guest
    // of zeros, which STAT accepts as the whole room.
    const struct
    {
        const char *record;
        const char *reply;
        const char *error;
    } refused[] = {{"DISP0001010000000", "ERR 0000030001010000000DISP", "Invalid room/register number."},
                   {"LOOK0000000000000", "ERR 0000030000000000000LOOK", "Invalid room number"},
                   {"MSGR000101", "ERR 000001000101MSGR", "Invalid room number"},
                   {"MSGD0000000035688", "ERR 0000030000000035688MSGD", "Invalid guest number"},
                   {"POST", "ERR 000003POST", "Invalid room number"},
                   {"XCKO      0035688", "ERR 000001      0035688XCKO", "Invalid room number"},
                   {"HSKP000000000003", "ERR 000003000000000003HSKP", "Invalid room number"}};
    for (const auto &r : refused) {
        host.queued.clear();
        EXPECT_TRUE(receive(QString::fromLatin1(r.record)).isEmpty()) << r.record;
        EXPECT_EQ(queued(), QStringList{QString::fromLatin1(r.reply)}) << r.record;
        ASSERT_EQ(sink.errors.size(), 1u) << r.record;
        EXPECT_EQ(sink.errors[0].number, qint32(0x80040064u));
        EXPECT_EQ(sink.errors[0].descr, QString::fromUtf8(r.error));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseMOVClass/Received/")));
    }
    host.queued.clear();
    // An error record is shown with the six characters after its first three and is not answered,
    // so refusals cannot go back and forth between the two ends.
    EXPECT_TRUE(receive(QStringLiteral("ERR 123456")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received error record:\" 12345\"")));
    // The record type has four characters, the blank included. Three letters alone therefore count
    // as an unexpected record and not as an ERR.
    EXPECT_TRUE(receive(QStringLiteral("ERR")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseMOVClass/Received/ - Unexpected RecordType:ERR")));
    EXPECT_TRUE(receive(QStringLiteral("chki0001010035688")).isEmpty());
    EXPECT_TRUE(host.queued.empty());

    qint32 result = 0;
    // The element is never closed, so the document cannot be read: nothing is sent, and bit 0x40
    // of the result reports the failure.
    EXPECT_TRUE(send(QStringLiteral("<GuestIn"), &result).isEmpty());
    EXPECT_EQ(result & 0x40, 0x40);
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseMOVClass/Send/")));
}

} // namespace
