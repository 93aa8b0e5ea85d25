// The EMI pay-TV driver, created directly (no interface type and no factory
// entry create it) on a configuration that holds every one of its items:
// Init and its failures, the link start, the records it starts itself
// (check-in with welcome text, STAT of a swap, TV right as check-in or
// check-out, ALRM), its guest, bill and message answers with its own codes,
// and the device records, whose whole text travels in PostNum.
#include "drivers/paytv/SRecordRig.h"

#include "definitions/DriverFactory.h"
#include "drivers/paytv/ParseEMIClass.h"

#include <map>

using namespace qor;
using namespace qortest;

namespace {

// The rig's own start goes through the registered drivers, so this fixture builds configuration,
// parameters and driver itself. A test may call startEmi again at any point to get a fresh driver
// with its numbering back at 0000.
class EmiTest : public SRecordRig
{
protected:
    void SetUp() override { startEmi(); }
    // The object QOR1 with every item of the driver, the given ones
    // replaced or (with an empty value of "-") left out.
    void startEmi(const std::map<QString, QString> &items = {})
    {
        // The old driver goes first, so it is never alive while the configuration is replaced
        // below. The host stays the same object, which is why its queue has to be emptied by hand.
        driver.reset();
        host.queued.clear();
        std::map<QString, QString> type = {
            {QStringLiteral("EMI_Welcome_Display_Flag"), QStringLiteral("0")},
            {QStringLiteral("EMI_CHKI_Welcome_Display_Flag"), QStringLiteral("WELCOME")},
            {QStringLiteral("EMI_Bill_Display_Use_DC"), QStringLiteral("N")},
            {QStringLiteral("EMI_Message_Display_Page_Length"), QStringLiteral("8")},
            {QStringLiteral("EMI_Message_Display_Page_Width"), QStringLiteral("36")},
            {QStringLiteral("EMI_DBSwap_Option"), QStringLiteral("0")},
            {QStringLiteral("BillViewMultiply"), QStringLiteral("1")},
        };
        // The given items overwrite the defaults. An empty value is still written as an empty
        // attribute and only a dash drops it, so tests can tell an empty item from a missing one.
        for (const auto &[key, value] : items)
            type[key] = value;
        QString attrs;
        for (const auto &[key, value] : type)
            if (value != QLatin1String("-"))
                attrs += u' ' + key + QStringLiteral("=\"") + value + u'"';
        // The TV right codes differ from one another, so a STAT or INFO record shows which entry
        // was used. They stand beside the EMI element, outside the items a test can replace.
        conf.emplace(
            QStringLiteral("<QOR5><GENERAL/><QOR1 Required=\"Y\"><PARSE FktLogo=\"EMI\" XmlDecl=\"N\" "
                           "XmlPackEmptyAttr=\"Y\" InLineSchema=\"N\" ParseCharSet=\"1252\"><EMI%1/>"
                           "<TVRights TVRights_NoRights=\"NR\" TVRights_NoPayTV=\"NP\" TVRights_NoAdult=\"NA\" "
                           "TVRights_All=\"ALL\" TVRights_Default=\"DEF\" TVRights_4=\"R4\" TVRights_5=\"R5\" "
                           "TVRights_6=\"R6\" TVRights_7=\"R7\"/>"
                           "<Language Lang_Default=\"EN\" Lang_EN=\"EN\" Lang_DE=\"DE\"/></PARSE>"
                           "<COMM Port=\"1\"/></QOR1><PMS1/></QOR5>")
                .arg(attrs));
        driver = std::make_unique<ParseEMIClass>();
        col.set(QStringLiteral("ObjName"), QStringLiteral("QOR1"));
        col.set(QStringLiteral("ObjForm"), Variant::object(&host));
        // The sink has to be connected before Init, or the errors of a failing Init would not
        // reach the tests.
        driver->SetParseEvt(&sink);
        initOk = driver->Init(col);
        // The schema cache is filled only after a successful Init. After a failure the function
        // returns before the sink is cleared, because the tests read the reported error from it.
        if (initOk)
            driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
        else
            return;
        sink.clear();
    }
    ParseEMIClass &emi() { return static_cast<ParseEMIClass &>(*driver); }
    bool initOk = false;
};

TEST_F(EmiTest, NoFactoryEntryCreatesTheDriver)
{
    DriverFactory &factory = DriverFactory::instance();
    // The factory is a shared instance, so it is emptied first; an entry from another test could
    // otherwise decide the result.
    factory.clear();
    RegisterPayTvDrivers(factory);
    EXPECT_FALSE(factory.hasCreator(QStringLiteral("ParseEMI")));
    // This second check proves that the registration really ran, without which the missing EMI
    // entry would mean nothing.
    EXPECT_TRUE(factory.hasCreator(QStringLiteral("ParseOCV")));
}

TEST_F(EmiTest, InitNeedsEveryItemAndANumberForTheSwapOption)
{
    ASSERT_TRUE(initOk);
    EXPECT_EQ(emi().chkiWelcomeFlag(), QStringLiteral("WELCOME"));
    for (const char *key : {"EMI_Welcome_Display_Flag", "EMI_CHKI_Welcome_Display_Flag", "EMI_Bill_Display_Use_DC",
                            "EMI_Message_Display_Page_Width", "EMI_DBSwap_Option", "BillViewMultiply"}) {
        // The dash removes one item while the others keep their defaults, so the failure can only
        // come from that item.
        startEmi({{QLatin1String(key), QStringLiteral("-")}});
        EXPECT_FALSE(initOk) << key;
        ASSERT_FALSE(sink.errors.empty());
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseEMIClass/Init/")));
        EXPECT_EQ(sink.errors[0].msgBox, 50);
    }
    // An empty swap option fails like a missing one, because Init needs a number there.
    startEmi({{QStringLiteral("EMI_DBSwap_Option"), QStringLiteral("")}});
    EXPECT_FALSE(initOk);
    // Page width and multiplier may be empty as long as they are present. The multiplier then
    // counts as 100, not as the 1 this fixture sets by default.
    startEmi({{QStringLiteral("EMI_DBSwap_Option"), QStringLiteral("2")},
              {QStringLiteral("EMI_Message_Display_Page_Width"), QStringLiteral("")},
              {QStringLiteral("BillViewMultiply"), QStringLiteral("")}});
    ASSERT_TRUE(initOk);
    EXPECT_EQ(emi().dbSwapOption(), 2);
    EXPECT_DOUBLE_EQ(emi().billViewMultiply(), 100.0);
}

TEST_F(EmiTest, ALinkStartAnnouncesTheSchemasAndSendsTheStartRecord)
{
    QStringList records;
    const QStringList names = linkStart(&records);
    // The names show that the schemas were announced, and the checks below pick out details.
    // Unlike DHS, this driver sends STRT alone, with no RCVR after it.
    EXPECT_EQ(names.size(), 23);
    EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")});
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.3\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("FktLogo=\"EMI\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(schemaText(QStringLiteral("GuestdataChangeSchema_O")).contains(QStringLiteral("Tvright")));
    EXPECT_TRUE(schemaText(QStringLiteral("RoomEquipmentSchema_O")).contains(QStringLiteral("Tvright")));
    EXPECT_FALSE(schemaText(QStringLiteral("GuestBillBalanceSchema_O")).contains(QStringLiteral("AnswerStat")));
}

struct SendCase
{
    const char *xml;
    QStringList records;
};

// The TV right decides what a check-in does: 3 or no value sends CHKI, 0 and *1 send nothing.
// RoomEquipment uses the same records for the right, CHKO for 1 and CHKI without welcome text for
// 2 and 3, and skips a starred value. Right and message light are judged separately, so one action
// can give two records or one.
TEST_F(EmiTest, TheRecordsTheDriverStartsItself)
{
    const SendCase cases[] = {
        {R"(<GuestIn RoomNum="101" Tvright="3"/>)", {"00009999CHKI101   WELCOME"}},
        {R"(<GuestIn RoomNum="101"/>)", {"00009999CHKI101   WELCOME"}},
        {R"(<GuestIn RoomNum="101" Tvright="0"/>)", {}},
        {R"(<GuestIn RoomNum="101" Tvright="*1"/>)", {}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y" Tvright="2"/>)", {"00009999STAT101    NAN   " + QString(16, u'R')}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y" Tvright="7"/>)", {"00009999STAT101    R7N   " + QString(16, u'R')}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y" Tvright="12"/>)", {"00009999STAT101   DEFN   " + QString(16, u'R')}},
        {R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)", {"00009999STAT101      N   " + QString(16, u'R')}},
        {R"(<GuestdataChange RoomNum="101"/>)", {"00009999CHKI101   WELCOME"}},
        {R"(<GuestOut RoomNum="101"/>)", {"00009999CHKO101   "}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" Tvright="1" MessageLightstatus="1"/>)",
         {"00009999CHKO101   ", "00019999MSGW101   Y"}},
        {R"(<RoomEquipment RoomNum="101" Tvright="3"/>)", {"00009999CHKI101   "}},
        {R"(<RoomEquipment RoomNum="101" Tvright="2"/>)", {"00009999CHKI101   "}},
        {R"(<RoomEquipment RoomNum="101" Tvright="*3" MessageLightstatus="0"/>)", {"00009999MSGW101   N"}},
        {R"(<RoomEquipment RoomNum="101" MessageLightstatus="*0"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Time="0730"/>)", {"00009999ALRM101   0730" + QString(16, u'9')}},
        {R"(<WakeupClear RoomNum="101" Time="0730"/>)", {"00009999ALRM101   " + QString(20, u'9')}},
        {R"(<WakeupSet RoomNum="101" Time="073"/>)", {}},
        {R"(<DataThrough Cryptogram="S0019999VER "/>)", {"S0019999VER "}},
    };
    for (const SendCase &c : cases) {
        // The expected numbers begin at 0000 in each case, so the counter must not carry over from
        // the previous one.
        startEmi();
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
    // 8 for the header, 4 for the type, 6 for the room, 3 for the right, the N, 3 blanks and 16
    // times R. The right is aligned to the right: value 2 gives NA after a blank, 12 has no entry
    // and gives DEF, and a missing value leaves three blanks.
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="101" SwapFlag="Y" Tvright="2"/>)"))[0].size(), 41);
    // An empty welcome text ends the check-in after the room.
    startEmi({{QStringLiteral("EMI_CHKI_Welcome_Display_Flag"), QString()}});
    // The item is present but empty, so Init accepts it; the room field keeps its six characters.
    EXPECT_EQ(send(OutDoc(R"(<GuestIn RoomNum="101"/>)")), QStringList{QStringLiteral("00009999CHKI101   ")});
}

// Only the first guest has the message light and a VideoRight of 2. The third has neither name nor
// right and shows what the driver fills in for missing values.
const QString ThreeGuests = QStringLiteral(
    "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\" MessageLightstatus=\"1\" VideoRight=\"2\"/>"
    "<PostListItem RoomNum=\"101\" GuestNum=\"12\" GuestFormattedname=\"Mrs. Jones\" VideoRight=\"1\"/>"
    "<PostListItem RoomNum=\"101\" GuestNum=\"3\"/>");

// LOOK and LOKX both give NAME records, unlike in DHS, where LOKX is refused. Here the name takes
// 35 characters, followed by the message light and a two-digit code: 15 for the guest with
// VideoRight 2, 14 for the value 1 and for none. A list for DISP again ends without 9999.
TEST_F(EmiTest, AGuestListAnswersEachRequestType)
{
    EXPECT_EQ(send(PostListDoc(QStringLiteral("S6069999LOOK101   "), ThreeGuests)),
              (QStringList{QStringLiteral("S6060001NAME101     4711") + Pad("Smith", 35) + "Y   15",
                           QStringLiteral("S6060002NAME101       12") + Pad("Mrs. Jones", 35) + "N   14",
                           QStringLiteral("S6069999NAME101        3") + Pad("", 35) + "N   14"}));
    // The sink still holds the records of the send above: 8, 4, 6 for the room, 6 for the guest,
    // 35 for the name and 6 for the tail make 65.
    EXPECT_EQ(sink.sent[0].size(), 65);
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6069999LOKX101   "), ThreeGuests))),
              (QStringList{"S6060001NAME", "S6060002NAME", "S6069999NAME"}));
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6179999DISP101        1"), ThreeGuests))),
              (QStringList{"S6170001NAME", "S6170002NAME", "S6170003NAME"}));
    const QStringList info
        = send(PostListDoc(QStringLiteral("S6069999STAT101   "),
                           QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"5\" Tvright=\"2\"/>")));
    // One guest is first and last at once, so the record has 9999 straight away. The INFO ends
    // with the three-character TV right, where value 2 gives NA as in STAT.
    EXPECT_EQ(info, QStringList{QStringLiteral("S6069999INFO101        5") + Pad("", 20) + "N00000" + "    " + " NA"});
    // A guest list cannot answer a charge, so POST in PostNum leads to the monitor line and no
    // record.
    EXPECT_TRUE(send(PostListDoc(QStringLiteral("S6069999POST101   "), ThreeGuests)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseEMIClass/Send/ - error parsing PostList")));
}

// A charge is acknowledged when it is received, so a later refusal of POST has nothing left to
// send. A good answer to LOOK sends nothing either, since the guest list is the real answer. The
// check-out codes are zero-filled here, and an unknown status such as XY gives 00.
TEST_F(EmiTest, AnswersCarryTheDriversOwnCodes)
{
    const struct
    {
        const char *xml;
        QStringList records;
    } cases[] = {
        {R"(<PostAnswer AnswerStat="NG" PostNum="S6069999STAT101   "/>)", {"S6069999ERR 03"}},
        {R"(<PostAnswer AnswerStat="NG" PostNum="S6069999LOKX101   "/>)", {"S6069999ERR 03"}},
        {R"(<PostAnswer AnswerStat="NG" PostNum="S6179999DISP101        1"/>)", {"S6179999ERR 02"}},
        {R"(<PostAnswer AnswerStat="NG" PostNum="S0019999POST216   26PayTV"/>)", {}},
        {R"(<PostAnswer AnswerStat="OK" PostNum="S6069999LOOK101   "/>)", {}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="OK" PostNum="S789"/>)", {"S7899999VER "}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="NG" PostNum="S789"/>)", {"S7899999ERR 03"}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="BM" PostNum="S789"/>)", {"S7899999ERR 15"}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="CD" PostNum="S789"/>)", {"S7899999ERR 17"}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="FX" PostNum="S789"/>)", {"S7899999ERR 14"}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="IA" PostNum="S789"/>)", {"S7899999ERR 04"}},
        {R"(<GuestRemoteChko RoomNum="1" GuestNum="1" AnswerStat="XY" PostNum="S789"/>)", {"S7899999ERR 00"}},
    };
    // No restart is needed between these cases, because an answer takes its number from PostNum
    // and not from the driver's counter.
    for (const auto &c : cases)
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer AnswerStat="NG" PostNum="S0019999HSKP101   "/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseEMIClass/Send/ - Unexpected PostAnswer")));
}

QString BillDoc(const QString &items)
{
    // BalanceAmount stays 0 for all bills made here, so a total other than zero must come from the
    // items.
    return OutDoc(QStringLiteral("<GuestBillBalance RoomNum=\"101\" GuestNum=\"1\" BalanceAmount=\"0\" "
                                 "PostNum=\"S6179999DISP101        1\">%1</GuestBillBalance>")
                      .arg(items));
}

// With the multiplier at 1, 12 becomes 1200 and -3 becomes 300 with CR. The total is 1200 minus
// 300, so 900, and fills both eight-character fields; the hidden 7 is left out.
TEST_F(EmiTest, ABillShowsItsItemsInHundredthsAndItsTotalTwice)
{
    const QString items = QStringLiteral(
        "<GuestBillItem ItemDescription=\"Movie\" DepartmentCode=\"DC7\" Date=\"260105\" ItemAmount=\"12\" "
        "ItemdisplayFlag=\"1\"/>"
        "<GuestBillItem ItemDescription=\"Refund\" Date=\"260106\" ItemAmount=\"-3\" ItemdisplayFlag=\"1\"/>"
        "<GuestBillItem ItemDescription=\"Hidden\" ItemAmount=\"7\" ItemdisplayFlag=\"0\"/>");
    EXPECT_EQ(send(BillDoc(items)),
              (QStringList{QStringLiteral("S6170002ITEM01120105") + Pad("Movie", 12) + "  " + "   1200",
                           QStringLiteral("S6170003ITEM01120106") + Pad("Refund", 12) + "CR" + "    300",
                           QStringLiteral("S6179999BAL      900     900")}));
    EXPECT_EQ(sink.sent.last().size(), 28);
    // A bill without items is still answered, with a zero total, so the request does not stay
    // open.
    EXPECT_EQ(send(BillDoc(QString())), QStringList{QStringLiteral("S6179999BAL        0       0")});
    // The multiplier.
    startEmi({{QStringLiteral("BillViewMultiply"), QStringLiteral("100")}});
    // The multiplier works on top of the hundredths: 900 times 100 is 90000.
    EXPECT_EQ(send(BillDoc(items)).last(), QStringLiteral("S6179999BAL    90000   90000"));
    // An amount too long for its field is refused, not divided down.
    EXPECT_EQ(send(BillDoc(QStringLiteral("<GuestBillItem ItemAmount=\"12345678\" ItemdisplayFlag=\"1\"/>"))),
              QStringList{QStringLiteral("S6179999ERR 02")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
}

// The schema declares no RoomNum, so the header's room is always blank.
QString MessageDoc(const QString &items)
{
    return OutDoc(
        QStringLiteral("<GuestMessText GuestNum=\"1\" GuestName=\"Smith\" PostNum=\"S617\">%1</GuestMessText>")
            .arg(items));
}

QString Message(const char *id, const QString &text)
{
    // Both values go in with one arg call, so a percent sign followed by a digit in the message
    // text would not be taken for a place marker.
    return QStringLiteral("<GuestMessTextItem MessageId=\"%1\" MessageText=\"%2\" Date=\"260105\" Time=\"1214\"/>")
        .arg(QLatin1String(id), text);
}

TEST_F(EmiTest, EveryMessageGoesOutAsHeaderClearAndTextRecords)
{
    // With the configured page width of 36 the blank between the two runs is the break, so the
    // text fills exactly two MTXT records.
    const QString two = QString(36, u'a') + u' ' + QString(36, u'b');
    const QStringList sent = send(MessageDoc(Message("42", two) + Message("43", two)));
    // The numbers start at 0000 and run on across both messages; just the very last record is
    // 9999, so the device can tell where the whole answer ends.
    EXPECT_EQ(Headers(sent), (QStringList{"S6170000MHDR", "S6170001MCLR", "S6170002MTXT", "S6170003MTXT",
                                          "S6170004MHDR", "S6170005MCLR", "S6170006MTXT", "S6179999MTXT"}));
    ASSERT_EQ(sent.size(), 8);
    // After six blanks for the room comes the message id, right-aligned in six. The date 260105 is
    // turned to month, day, year as 010526, and the time 1214 gets its seconds as 121400. The name
    // takes 35 characters.
    EXPECT_EQ(sent[0], QStringLiteral("S6170000MHDR          42010526121400") + Pad("Smith", 35) + "NNNNNNN");
    EXPECT_EQ(sent[1], QStringLiteral("S6170001MCLR    42") + QString(83, u' '));
    EXPECT_EQ(sent[2].size(), 82);
    // A message without text is its MCLR alone.
    EXPECT_EQ(Headers(send(MessageDoc(QStringLiteral("<GuestMessTextItem MessageId=\"1\" Date=\"260105\"/>")
                                      + Message("2", QStringLiteral("Hi"))))),
              (QStringList{"S6170000MHDR", "S6170001MCLR", "S6170002MHDR", "S6170003MCLR", "S6179999MTXT"}));
    // A long text is cut after the third piece.
    EXPECT_EQ(send(MessageDoc(Message("1", QString(400, u'x')))).size(), 2 + 3);
    // A single item with neither text nor date is treated like an empty list, which follows: both
    // give error 11.
    EXPECT_EQ(send(MessageDoc(QStringLiteral("<GuestMessTextItem MessageId=\"1\"/>"))),
              QStringList{QStringLiteral("S6179999ERR 11")});
    EXPECT_EQ(send(MessageDoc(QString())), QStringList{QStringLiteral("S6179999ERR 11")});
}

struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
    QStringList answers;
};

// PostNum carries the full device record, except for MSGR, which passes on only the sequence. The
// charge, HSKP, WAKE and INIT get their VER on receipt; look-ups and check-outs wait for the PMS
// side's answer. Amounts may be filled with blanks: the check-out's 1050 becomes 10.50, while the
// charge stays 925. The wake-up S1810 gets seconds as 181000.
TEST_F(EmiTest, TheDevicesRecordTravelsWholeInPostNum)
{
    const ReceiveCase cases[] = {
        {"S6179999DISP101        1",
         {R"(<PostInquiry PostInformation="1" RequestType="224" MaximumGuestsNum="6" PostNum="S6179999DISP101        1"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S6179999DISP101        1"/>)"},
         {}},
        {"S6069999STAT101",
         {R"(<PostInquiry PostInformation="101" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999STAT101"/>)"},
         {}},
        {"S0019999POST216   26PayTV Chn. B    925",
         {R"(<PostSimple RoomNum="216" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST216   26PayTV Chn. B    925"/>)"},
         {"S0019999VER "}},
        {"S7899999XCKO101     1000    1050",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1000" BalanceAmount="10.50" PostNum="S7899999XCKO101     1000    1050"/>)"},
         {}},
        {"S6179999MSGR000001     7 T", {R"(<GuestMessRequest GuestNum="1" PostNum="S617" RequestType="0"/>)"}, {}},
        {"S0019999HSKP103    1", {R"(<RoomEquipment RoomNum="103" RoomStatus="1"/>)"}, {"S0019999VER "}},
        {"00019999WAKE201   S1810", {R"(<WakeupSet RoomNum="201" Time="181000"/>)"}, {"00019999VER "}},
        {"S0069999INIT", {R"(<DataResync Date="260105" Time="120000" RequestType="288"/>)"}, {"S0069999VER "}},
    };
    for (const ReceiveCase &c : cases) {
        QStringList actions;
        // Actions and direct answers are compared separately, since a record such as the charge
        // causes both.
        EXPECT_EQ(answersTo(QString::fromLatin1(c.record), &actions), c.answers) << c.record;
        EXPECT_EQ(actions, ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // A look-up answer takes its sequence, type and room from the record.
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6069999STAT101"),
                                       QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"5\"/>")))),
              QStringList{"S6069999INFO"});
    // The refusals of device records are those of the family.
    EXPECT_EQ(answersTo(QStringLiteral("S6069999LOOK      ")), QStringList{"S6069999ERR  3"});
    // The X stands where the accepted record above has an S, and that alone turns the wake-up into
    // a refusal. These family codes are padded with a blank, unlike the zero-filled 03 the driver
    // gives for a refused look-up.
    EXPECT_EQ(answersTo(QStringLiteral("00019999WAKE201   X1810")), QStringList{"00019999ERR  0"});
}

} // namespace
