// The DHS pay-TV driver on the rig: its options, the two start records of
// a link start, check-ins with guest number and name, the TV right as the
// inhibit record, the SYNC records of a data resync and their numbering,
// the guest and bill answers (the bill ending in VER), charges acknowledged
// only with the PMS side's answer, and the zero-filled codes of its own
// refusals, which go through the send road.
#include "drivers/paytv/SRecordRig.h"

#include "drivers/paytv/ParseDHSClass.h"

using namespace qor;
using namespace qortest;

namespace {

class DhsTest : public SRecordRig
{
protected:
    void SetUp() override { startAs(QStringLiteral("DHS")); }
    // The cast holds because startAs creates the driver under the DHS logo in each test; the
    // option getters are reached through the derived type.
    ParseDHSClass &dhs() { return static_cast<ParseDHSClass &>(*driver); }
};

// Three starts are compared: one with options given, one whose first record is not delivered, and
// one whose configuration loses an item. The leading four digits of the start records count up
// from 0000, so RCVR carries 0001.
TEST_F(DhsTest, InitReadsTheOptionsAndALinkStartSendsBothStartRecords)
{
    EXPECT_FALSE(dhs().extendedCheckin());
    startAs(QStringLiteral("DHS"), QStringLiteral("DHS_Use_Extended_Checkin=\"Y\" BillViewMultiply=\"100\""));
    EXPECT_TRUE(dhs().extendedCheckin());
    EXPECT_DOUBLE_EQ(dhs().billViewMultiply(), 100.0);
    QStringList records;
    const QStringList names = linkStart(&records);
    EXPECT_EQ(names.size(), 16);
    EXPECT_EQ(records,
              (QStringList{QStringLiteral("00009999STRT"), QStringLiteral("00019999RCVR") + QString(12, u' ')}));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.8\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_TRUE(schemaText(QStringLiteral("RoomEquipmentSchema_O")).contains(QStringLiteral("Tvright")));

    // The second start record is held back once the first was not
    // delivered while the framing starts again.
    startAs(QStringLiteral("DHS"));
    host.reInitOnExpEnq = 2;
    // Both settings are needed for this branch: the failed send result and the reInitOnExpEnq of
    // 2. The start then stops after STRT, without RCVR and without LinkAlive.
    sink.sendResultBits = 4;
    linkStart(&records);
    EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")});
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));

    startAs(QStringLiteral("DHS"));
    // The driver has already been initialised once, so the item is removed and Init is called
    // again by hand. A missing item makes Init return false and report an error with message box
    // 50.
    DeleteConf(typePath(), QStringLiteral("DHS_Bill_Display_Use_DC"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

struct SendCase
{
    const char *xml;
    // A list, because a check-in with a TV right can produce an INHB record after its CHKI.
    QStringList records;
};

// At check-in the right *1 adds an inhibit record with Y, while 2 adds none. For RoomEquipment 0
// gives Y and 3 gives N, but a starred value sends nothing. DataThrough hands its text on
// unchanged, without a number from the driver.
TEST_F(DhsTest, TheRecordsTheDriverStartsItself)
{
    // The guest number is right-aligned in six characters and the room left-aligned in six,
    // followed by the name in 40. The formatted name wins over GuestName, which is used when the
    // formatted one is missing; a missing number or name leaves blanks.
    const QString checkin = QStringLiteral("CHKI  1234101   ") + Pad("Mr Smith", 40);
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="1234" GuestName="Smith" GuestFormattedname="Mr Smith"/>)",
         {"00009999" + checkin}},
        {R"(<GuestIn RoomNum="101" GuestNum="1234" GuestFormattedname="Mr Smith" Tvright="*1"/>)",
         {"00009999" + checkin, "00019999INHB101   Y"}},
        {R"(<GuestIn RoomNum="101" GuestNum="1234" GuestFormattedname="Mr Smith" Tvright="2"/>)",
         {"00009999" + checkin}},
        {R"(<GuestIn RoomNum="101" GuestNum="1234" GuestName="Smith"/>)",
         {"00009999CHKI  1234101   " + Pad("Smith", 40)}},
        {R"(<GuestIn RoomNum="101"/>)", {"00009999CHKI      101   " + Pad("", 40)}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="1234" GuestFormattedname="Mr Smith"/>)", {"00009999" + checkin}},
        {R"(<GuestOut RoomNum="101"/>)", {"00009999CHKO101   "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" Tvright="0"/>)", {"00009999INHB101   Y"}},
        {R"(<RoomEquipment RoomNum="101" Tvright="3"/>)", {"00009999INHB101   N"}},
        {R"(<RoomEquipment RoomNum="101" Tvright="*0"/>)", {}},
        {R"(<DataresyncStart/>)", {}},
        {R"(<DataresyncEnd/>)", {}},
        {R"(<DataThrough Cryptogram="S0019999VER "/>)", {"S0019999VER "}},
    };
    for (const SendCase &c : cases) {
        // Each case expects its first record to be number 0000, so the driver has to be started
        // afresh or the counter would run on from the case before.
        startAs(QStringLiteral("DHS"));
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
    // The length is the sum of the fields: 8 for the header, 4 for the type, 6 for the guest
    // number, 6 for the room and 40 for the name.
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="1" GuestNum="1"/>)"))[0].size(), 64);
}

// The SwapFlag turns check-ins and check-outs into SYNC records. Their first four digits come from
// the system's last INIT and the next four count the records since then, so neither follows the
// driver's own counter.
TEST_F(DhsTest, TheRoomsOfADataResyncBecomeNumberedSyncRecords)
{
    const QString in = OutDoc(R"(<GuestIn RoomNum="101" GuestNum="1234" GuestName="Smith" SwapFlag="Y"/>)");
    const QString out = OutDoc(R"(<GuestOut RoomNum="102" GuestNum="99" SwapFlag="Y"/>)");
    // O marks the occupied room and E the empty one. Unlike in CHKI the guest number is
    // left-aligned here. An empty room gets 46 blanks for number and name, even though the action
    // names guest 99.
    const QString inBody = QStringLiteral("SYNCO101   1234  ") + Pad("Smith", 40) + QString(30, u' ');
    const QString outBody = QStringLiteral("SYNCE102   ") + QString(46, u' ') + QString(30, u' ');
    // Before any INIT the sequence is 0000.
    EXPECT_EQ(send(in), QStringList{QStringLiteral("00000001") + inBody});
    EXPECT_EQ(send(in)[0].size(), 95);

    QStringList actions;
    // INIT is not answered with a record but raises the DataResync action. It also takes 0042 as
    // the sequence and sets the numbering back, so the next SYNC is 0001 although two were sent
    // before.
    EXPECT_TRUE(answersTo(QStringLiteral("0042    INIT"), &actions).isEmpty());
    EXPECT_EQ(actions, ActionTexts({R"(<DataResync Date="260105" Time="120000" RequestType="296"/>)"}));
    EXPECT_TRUE(send(OutDoc("<DataresyncStart/>")).isEmpty());
    EXPECT_EQ(send(in), QStringList{QStringLiteral("00420001") + inBody});
    EXPECT_EQ(send(out), QStringList{QStringLiteral("00420002") + outBody});
    // The end of the resync repeats the last SYNC body under number 9999, so the driver has to
    // remember that body. It is used up by this, which is why a second end sends nothing.
    EXPECT_EQ(send(OutDoc("<DataresyncEnd/>")), QStringList{QStringLiteral("00429999") + outBody});
    EXPECT_TRUE(send(OutDoc("<DataresyncEnd/>")).isEmpty());

    // A second INIT starts the numbering again; an end without a SYNC
    // since then sends nothing.
    receive(QStringLiteral("0043    INIT"));
    // The INIT before this has cleared any remembered body, so there is nothing to repeat.
    EXPECT_TRUE(send(OutDoc("<DataresyncEnd/>")).isEmpty());
    EXPECT_EQ(send(in), QStringList{QStringLiteral("00430001") + inBody});
    // This INIT arrives while sequence 0043 is still open. The old sequence gets no closing 9999
    // record; numbering simply goes on under 0044 from 0001.
    receive(QStringLiteral("0044    INIT"));
    EXPECT_EQ(send(in), QStringList{QStringLiteral("00440001") + inBody});
    EXPECT_EQ(send(OutDoc("<DataresyncEnd/>")), QStringList{QStringLiteral("00449999") + inBody});
}

// The three guests differ on purpose: plain name with message light, formatted name alone, and no
// name but both rights. So one list covers the name fallback, the blanks and the flags.
const QString ThreeGuests
    = QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\" MessageLightstatus=\"1\"/>"
                     "<PostListItem RoomNum=\"101\" GuestNum=\"12\" GuestFormattedname=\"Mrs. Jones\"/>"
                     "<PostListItem RoomNum=\"101\" GuestNum=\"3\" VideoRight=\"2\" Tvright=\"3\"/>");

// The record type inside PostNum chooses the answer: LOOK and DISP give NAME, STAT gives INFO, and
// LOOK with the extended option gives ECKI. The first four characters return as the sequence. The
// last record is numbered 9999, except for DISP, where the bill that is requested along with the
// list closes the sequence.
TEST_F(DhsTest, AGuestListAnswersEachRequestType)
{
    EXPECT_EQ(send(PostListDoc(QStringLiteral("S6069999LOOK101   "), ThreeGuests)),
              (QStringList{QStringLiteral("S6060001NAME101   4711  ") + Pad("Smith", 40),
                           QStringLiteral("S6060002NAME101   12    ") + Pad("Mrs. Jones", 40),
                           QStringLiteral("S6069999NAME101   3     ") + Pad("", 40)}));
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6179999DISP101   "), ThreeGuests))),
              (QStringList{"S6170001NAME", "S6170002NAME", "S6170003NAME"}));
    const QStringList infos = send(PostListDoc(QStringLiteral("S6069999STAT101   "), ThreeGuests));
    EXPECT_EQ(Headers(infos), (QStringList{"S6060001INFO", "S6060002INFO", "S6069999INFO"}));
    ASSERT_EQ(infos.size(), 3);
    // The tail starts at offset 44: the message light as Y, five zeros and seven characters for
    // further flags. The third guest is the one with VideoRight and Tvright, so offsets 50 and 51
    // are filled there and blank here.
    EXPECT_EQ(infos[0], QStringLiteral("S6060001INFO101     4711") + Pad("Smith", 20) + "Y00000" + "       ");
    EXPECT_EQ(infos[2].mid(50), QStringLiteral("YY     "));

    startAs(QStringLiteral("DHS"), QStringLiteral("DHS_Use_Extended_Checkin=\"Y\""));
    const QStringList ecki = send(PostListDoc(QStringLiteral("S6069999LOOK101   "), ThreeGuests));
    ASSERT_EQ(ecki.size(), 3);
    EXPECT_EQ(ecki[0], QStringLiteral("S6060001ECKI101   4711  ") + Pad("Smith", 20) + u'Y' + QString(24, u'0') + "  ");
    EXPECT_EQ(ecki[0].size(), 71);

    // LOKX is not among the request types this driver answers, so the list is dropped with a
    // monitor line.
    EXPECT_TRUE(send(PostListDoc(QStringLiteral("S6069999LOKX101   "), ThreeGuests)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseDHSClass/Send/ - error parsing PostList")));
}

// With option 3 the flag follows the guest's DefRef1: 0 shows Y, while 1 or a missing value shows
// N. The options 0, 1 and 2 show a fixed blank, Y or N; for 0 the table proves that DefRef1 has no
// effect.
TEST_F(DhsTest, TheWelcomeFlagOfAStatusAnswer)
{
    const struct
    {
        const char *flag;
        const char *defRef1;
        const char *shown;
    } cases[] = {{"3", "DefRef1=\"0\"", "Y"},
                 {"3", "DefRef1=\"1\"", "N"},
                 {"3", "", "N"},
                 {"0", "DefRef1=\"0\"", " "},
                 {"1", "", "Y"},
                 {"2", "", "N"}};
    for (const auto &c : cases) {
        startAs(QStringLiteral("DHS"), QStringLiteral("DHS_Welcome_Display_Flag=\"%1\"").arg(QLatin1String(c.flag)));
        const QStringList sent = send(PostListDoc(
            QStringLiteral("S6069999STAT101   "),
            QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"5\" %1/>").arg(QLatin1String(c.defRef1))));
        ASSERT_EQ(sent.size(), 1);
        // Offset 53 is 8 for the header, 4 for the type, 6 for the room, 6 for the guest, 20 for
        // the name, 6 for message light and zeros, and then the fourth character of the tail.
        EXPECT_EQ(sent[0].mid(53, 1), QLatin1String(c.shown)) << c.flag << " " << c.defRef1;
    }
}

// The amount -12.5 becomes 1250 in the item, with the sign moved into CR, and -1250 in the
// balance. The balance is added up from the displayed items: neither the hidden 7 nor the
// BalanceAmount of 0 shows in it.
TEST_F(DhsTest, ABillViewEndsWithItsBalanceAndAVer)
{
    const QString items = QStringLiteral(
        "<GuestBillItem ItemDescription=\"Movie\" DepartmentCode=\"DC7\" Date=\"260105\" ItemAmount=\"-12.5\" "
        "ItemdisplayFlag=\"1\"/>"
        "<GuestBillItem ItemDescription=\"Hidden\" ItemAmount=\"7\" ItemdisplayFlag=\"0\"/>");
    const QString doc = OutDoc(QStringLiteral("<GuestBillBalance RoomNum=\"101\" GuestNum=\"1\" BalanceAmount=\"0\" "
                                              "PostNum=\"S617\">%1</GuestBillBalance>")
                                   .arg(items));
    const QStringList sent = send(doc);
    EXPECT_EQ(sent, (QStringList{QStringLiteral("S6170002ITEM0105") + Pad("Movie", 60) + "CR" + "   1250",
                                 QStringLiteral("S6179999BAL    -1250"), QStringLiteral("S6179999VER ")}));
    ASSERT_FALSE(sent.isEmpty());
    // 8 for the header, 4 for the type, 4 for month and day, 60 for the text, 2 for the credit
    // mark and 7 for the amount.
    EXPECT_EQ(sent[0].size(), 85);
    // Too long for the fields: ERR 04 directly, nothing else.
    const QString huge = OutDoc(QStringLiteral("<GuestBillBalance RoomNum=\"101\" GuestNum=\"1\" BalanceAmount=\"0\" "
                                               "PostNum=\"S617\"><GuestBillItem ItemAmount=\"123456\" "
                                               "ItemdisplayFlag=\"1\"/></GuestBillBalance>"));
    // 123456 in hundredths is 12345600, eight digits for an item field of seven. The bill is
    // refused as a whole, so no item or balance goes out ahead of the error.
    EXPECT_EQ(send(huge), QStringList{QStringLiteral("S6179999ERR 04")});
    EXPECT_TRUE(host.queued.empty());
}

// An answer finds its request through PostNum: its first four characters give the sequence, and
// 9999 follows. For a PostAnswer the record type in PostNum also picks the code, so a refused LOOK
// gets 03 but a refused DISP or POST 04. Check-out codes are padded with a blank instead of a
// zero.
TEST_F(DhsTest, AnswersToRequestsGoOutDirectly)
{
    const struct
    {
        const char *xml;
        QStringList records;
    } cases[] = {
        {R"(<PostAnswer AnswerStat="OK" PostNum="S0019999POST216   "/>)", {"S0019999VER "}},
        {R"(<PostAnswer AnswerStat="NG" PostNum="S0019999POST216   "/>)", {"S0019999ERR 04"}},
        {R"(<PostAnswer AnswerStat="OK" PostNum="S0019999RETM216   "/>)", {"S0019999VER "}},
        {R"(<PostAnswer AnswerStat="UR" PostNum="S0019999RETM216   "/>)", {"S0019999ERR 04"}},
        {R"(<PostAnswer AnswerStat="NG" PostNum="S6069999LOOK101   "/>)", {"S6069999ERR 03"}},
        {R"(<PostAnswer AnswerStat="OK" PostNum="S6069999STAT101   "/>)", {}},
        {R"(<PostAnswer AnswerStat="NG" PostNum="S6179999DISP101   "/>)", {"S6179999ERR 04"}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="OK" PostNum="S789"/>)", {"S7899999VER "}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="NG" PostNum="S789"/>)", {"S7899999ERR  3"}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="BM" PostNum="S789"/>)", {"S7899999ERR  7"}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="CD" PostNum="S789"/>)", {"S7899999ERR  0"}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="FX" PostNum="S789"/>)", {"S7899999ERR  6"}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="IA" PostNum="S789"/>)", {"S7899999ERR  4"}},
        {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="UR" PostNum="S789"/>)", {"S7899999ERR  0"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        // An empty queue shows that the answer was sent at once and not left for the host to send
        // later.
        EXPECT_TRUE(host.queued.empty());
    }
    // A check-out request is answered by GuestRemoteChko, so a PostAnswer that names XCKO has no
    // code to send and ends in a monitor line.
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer AnswerStat="NG" PostNum="S0019999XCKO101   "/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseDHSClass/Send/ - Unexpected PostAnswer")));
}

struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
    QStringList answers;
};

// PostNum keeps the first 18 characters, up to the end of the room, because the later answer needs
// the sequence and the type; bill and check-out requests keep only the four of the sequence. A
// room of 000101 is looked up as 101 but returns unstripped in PostNum. The check-out amount
// 00001050 becomes 10.50, whereas a charge of 0000925 stays 925.
TEST_F(DhsTest, EveryRecordOfTheSystemRaisesItsActionOrIsAnswered)
{
    const ReceiveCase cases[] = {
        {"S6179999DISP101        1",
         {R"(<PostInquiry PostInformation="1" RequestType="224" MaximumGuestsNum="6" PostNum="S6179999DISP101   "/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {"S6069999LOOK000101",
         {R"(<PostInquiry PostInformation="101" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999LOOK000101"/>)"},
         {}},
        {"S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999STAT101   "/>)"},
         {}},
        // Charges get their VER with the PMS side's answer.
        {"S0019999POST216   26PayTV Chn. B0000925",
         {R"(<PostSimple RoomNum="216" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST216   "/>)"},
         {}},
        {"S0019999POST216   00PayTV Chn. B0000000",
         {R"(<PostSimple RoomNum="216" SalesOutlet="0" ClearText="PayTV Chn. B" TotalAmount="0" PostType="C" PostNum="S0019999POST216   "/>)"},
         {}},
        {"S0019999RETM216     471126PayTV Chn. B0000925",
         {R"(<PostSimple RoomNum="216" GuestNum="4711" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999RETM216   "/>)"},
         {}},
        {"S6179999XCKO101        1",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="0" PostNum="S617"/>)"},
         {}},
        {"S6179999XCKO101        100001050",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1" BalanceAmount="10.50" PostNum="S617"/>)"},
         {}},
        {"S0019999PASG101", {}, {"S0019999ERR 00"}},
        {"S0059999STRT", {}, {"S0059999VER "}},
        {"S0059999TEST", {}, {"S0059999VER "}},
        {"S0059999VER ", {}, {}},
        {"S0059999", {}, {}},
    };
    for (const ReceiveCase &c : cases) {
        QStringList actions;
        // The answers column holds just what the driver sends by itself on receipt; a charge
        // therefore has an empty list here and gets its VER in the test above.
        EXPECT_EQ(answersTo(QString::fromLatin1(c.record), &actions), c.answers) << c.record;
        EXPECT_EQ(actions, ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(DhsTest, ARequestWithoutItsRoomIsRefusedThroughTheSendRoad)
{
    // A room of zeros, a room of blanks and a record that ends right after its type all count as
    // missing. The refusal keeps the sequence of the request and adds 9999 and code 02.
    for (const char *record : {"S6179999DISP000000     1", "S6069999LOOK      ", "S6069999STAT", "S0019999POST      26",
                               "S0019999RETM      4711", "S0019999XCKO         1"}) {
        QStringList actions;
        EXPECT_EQ(answersTo(QString::fromLatin1(record), &actions),
                  QStringList{QString::fromLatin1(record).left(4) + QStringLiteral("9999ERR 02")})
            << record;
        // The refusal replaces the action: the PMS side must not see a request without a room.
        EXPECT_TRUE(actions.isEmpty()) << record;
        EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Invalid room number"))) << record;
        EXPECT_TRUE(sink.errors.empty()) << record;
    }
    // The system's own housekeeping and message records are not this
    // driver's.
    for (const char *record : {"S0019999HSKP101   1", "S0019999MSGR101     1", "S0019999WAKE101   S0700"}) {
        // These types belong to other drivers of the family; EMI, for one, accepts HSKP and WAKE.
        // Here they are neither answered nor refused, just noted on the monitor.
        EXPECT_TRUE(answersTo(QString::fromLatin1(record)).isEmpty()) << record;
        EXPECT_TRUE(hasMonText(MonMessLvl3, QStringLiteral("ParseDHSClass/Received/ - Unexpected RecordType:")))
            << record;
    }
    // An error from the system is never answered, which also keeps the two sides from replying to
    // each other's errors. The monitor line quotes the last two characters, blank included.
    EXPECT_TRUE(answersTo(QStringLiteral("S0019999ERR  7")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received error code:\" 7\"")));
}

} // namespace
