// The OCV pay-TV driver on the rig: its options in the node of its type
// (OCV or OCV_NSH), the start record and schemas of a link start, the
// records it starts itself with their own sequence, the answers to the TV
// system's requests under the request's sequence (guest lists, bill views,
// messages, remote check-outs), every record from the system with its
// acknowledgement or refusal through the send road, and the error paths.
#include "drivers/paytv/SRecordRig.h"

#include "drivers/paytv/ParseOCVClass.h"

using namespace qor;
using namespace qortest;

namespace {

// A test may call startAs again to get a new driver with other options, whose own sequence then
// begins at 0000. ocv() casts without a check at run time; this holds because both types started
// here, OCV and OCV_NSH, are ParseOCVClass.
class OcvTest : public SRecordRig
{
protected:
    void SetUp() override { startAs(QStringLiteral("OCV")); }
    ParseOCVClass &ocv() { return static_cast<ParseOCVClass &>(*driver); }
};

TEST_F(OcvTest, BothTypesReadTheirOptionsFromTheirOwnNode)
{
    // The display and check-in keys carry the type as a prefix, so the second round writes
    // OCV_NSH_Use_Extended_Checkin, while BillViewMultiply has no prefix in either node.
    for (const char *type : {"OCV", "OCV_NSH"}) {
        const QString fkt = QString::fromLatin1(type);
        startAs(fkt, fkt + QStringLiteral("_Welcome_Display_Flag=\"1\" ") + fkt
                         + QStringLiteral("_Use_Extended_Checkin=\"Y\" ") + fkt
                         + QStringLiteral("_Message_Display_Page_Width=\"40\" BillViewMultiply=\"10\""));
        EXPECT_TRUE(ocv().extendedCheckin()) << type;
        EXPECT_EQ(ocv().pageWidth(), 40) << type;
        EXPECT_DOUBLE_EQ(ocv().billViewMultiply(), 10.0) << type;
        EXPECT_TRUE(sink.errors.empty());
        QStringList records;
        linkStart(&records);
        EXPECT_TRUE(sink.received[0].contains(QStringLiteral("FktLogo=\"%1\"").arg(fkt))) << type;
    }
    // The other type's keys are not read.
    startAs(QStringLiteral("OCV_NSH"), QStringLiteral("OCV_Use_Extended_Checkin=\"Y\""));
    EXPECT_FALSE(ocv().extendedCheckin());
}

TEST_F(OcvTest, InitTakesNumbersWhereThereAreNumbersAndFailsOnAMissingItem)
{
    // Fractions are taken as they are, while 0 and text that is no number fall back to 100. A
    // factor of 0 could not serve as the divisor for a check-out balance.
    const struct
    {
        const char *multiply;
        double value;
    } factors[] = {{"1", 1.0}, {"100", 100.0}, {"0.5", 0.5}, {"0", 100.0}, {"abc", 100.0}};
    for (const auto &f : factors) {
        startAs(QStringLiteral("OCV"), QStringLiteral("BillViewMultiply=\"%1\"").arg(QLatin1String(f.multiply)));
        EXPECT_DOUBLE_EQ(ocv().billViewMultiply(), f.value) << f.multiply;
    }
    // A width that is no number becomes 36 without making Init fail, and the length beside it is
    // still read.
    startAs(QStringLiteral("OCV"), QStringLiteral("OCV_Message_Display_Page_Width=\"wide\" "
                                                  "OCV_Message_Display_Page_Length=\"12\""));
    EXPECT_EQ(ocv().pageWidth(), 36);
    EXPECT_EQ(ocv().pageLength(), 12);

    // The swap option has no such fallback: a word in place of its number makes Init return false
    // and report an error.
    setOption(QStringLiteral("_DBSwap_Option"), QStringLiteral("often"));
    EXPECT_FALSE(driver->Init(col));
    ASSERT_FALSE(sink.errors.empty());
    EXPECT_EQ(sink.errors[0].msgBox, 50);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseOCVClass/Init/")));

    // Each deletion starts from a fresh configuration, so the failure can only come from the one
    // item removed: first an entry of the rights node, then one of the type's own node. A key that
    // is absent is thus an error, unlike a page width that cannot be read.
    startAs(QStringLiteral("OCV"));
    DeleteConf(rightsPath(), QStringLiteral("TVRights_NoAdult"));
    EXPECT_FALSE(driver->Init(col));
    startAs(QStringLiteral("OCV"));
    DeleteConf(typePath(), QStringLiteral("OCV_GuestNum_Alignment"));
    EXPECT_FALSE(driver->Init(col));
}

TEST_F(OcvTest, ALinkStartAnnouncesTheSchemasAndSendsTheStartRecord)
{
    // linkStart returns the schema names in the order of sending and fills records with what went
    // to the TV system. In 00009999STRT the driver's own sequence is 0000, and 9999 is the part
    // number of a record that stands alone.
    QStringList records;
    const QStringList names = linkStart(&records);
    EXPECT_EQ(names.size(), 23);
    EXPECT_EQ(names.first(), QStringLiteral("GuestInSchema_O"));
    EXPECT_EQ(names.last(), QStringLiteral("WakeupResultSchema_I"));
    EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")});
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkDescription")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("InterfaceFamily=\"VI\"")));
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"3.2\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_TRUE(schemaText(QStringLiteral("PostListSchema_O")).contains(QStringLiteral("GuestGroupNum")));
    EXPECT_TRUE(schemaText(QStringLiteral("GuestInSchema_O")).contains(QStringLiteral("SwapFlag")));

    // At Start or better a link start and a LinkAlive do nothing.
    host.linkState = LinkStart;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(send(QStringLiteral("<LinkAlive/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    // Below it a LinkAlive asks for a link start.
    host.linkState = LinkStartReq;
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QStringLiteral("<LinkStart")));
}

TEST_F(OcvTest, AStartRecordThatIsNotDeliveredIsRepeatedOnlyWhileTheFramingAsksForIt)
{
    // With the framing starting again on expired enquiries ("Y"), an
    // undelivered start record ends the start without LinkAlive.
    host.reInitOnExpEnq = 2;
    // These bits make the sink report a record as not delivered. The record still appears in its
    // list, so the test can see that sending was tried.
    sink.sendResultBits = 4;
    QStringList records;
    linkStart(&records);
    EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")});
    EXPECT_FALSE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // Without re-initialisation the link is reported alive all the same.
    host.reInitOnExpEnq = 0;
    // The start record that failed has used up number 0000, so this one goes out as 0001.
    linkStart(&records);
    EXPECT_EQ(records, QStringList{QStringLiteral("00019999STRT")});
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

struct SendCase
{
    const char *typeAttrs;
    const char *xml;
    QStringList records;
};

TEST_F(OcvTest, TheRecordsTheDriverStartsItself)
{
    // The own sequence and 9999 come first, then the type and the room in six places, filled on
    // the right; 1234567 keeps its first six characters. Tvright 0 or 1, starred or not, brings an
    // INHB with Y. With other values a check-in sends no INHB, whereas a data change sends one
    // with N. A starred lamp status sends nothing. Wake-up times are cut to four digits, and a
    // shorter one such as 070 stops the record.
    const SendCase cases[] = {
        {"", R"(<GuestIn RoomNum="101" GuestNum="1" Tvright="3"/>)", {"00009999CHKI101   "}},
        {"", R"(<GuestIn RoomNum="1234567"/>)", {"00009999CHKI123456"}},
        {"", R"(<GuestIn RoomNum="101" Tvright="*1"/>)", {"00009999CHKI101   ", "00019999INHB101   Y"}},
        {"", R"(<GuestIn RoomNum="101" Tvright="0"/>)", {"00009999CHKI101   ", "00019999INHB101   Y"}},
        {"", R"(<GuestIn RoomNum="101" Tvright="2"/>)", {"00009999CHKI101   "}},
        // A swap sends no CHKI, but its number is used up.
        {"", R"(<GuestIn RoomNum="101" SwapFlag="Y" Tvright="1"/>)", {"00019999INHB101   Y"}},
        {"", R"(<GuestIn RoomNum="101" SwapFlag="Y"/>)", {}},
        {"", R"(<GuestdataChange RoomNum="101" Tvright="*0"/>)", {"00009999CHKI101   ", "00019999INHB101   Y"}},
        {"", R"(<GuestdataChange RoomNum="101"/>)", {"00009999CHKI101   ", "00019999INHB101   N"}},
        {"", R"(<GuestdataChange RoomNum="101" Tvright="3"/>)", {"00009999CHKI101   ", "00019999INHB101   N"}},
        {"", R"(<GuestOut RoomNum="101"/>)", {"00009999CHKO101   "}},
        {"", R"(<GuestOut RoomNum="101" GuestShareflag="N"/>)", {"00009999CHKO101   "}},
        {"", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"00009999MSGW101   1"}},
        {"", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"00009999MSGW101   0"}},
        {"", R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {"", R"(<RoomEquipment RoomNum="101"/>)", {}},
        {"OCV_Use_European_Features=\"Y\"",
         R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)",
         {"00009999MSGX101   1P" + QString(54, u' ')}},
        {"", R"(<WakeupSet RoomNum="12" Date="240315" Time="0700"/>)", {"00009999WAKE12    S0700"}},
        {"", R"(<WakeupClear RoomNum="12" Time="073000"/>)", {"00009999WAKE12    D0730"}},
        {"", R"(<WakeupSet RoomNum="12" Time="070"/>)", {}},
        {"", R"(<WakeupSet RoomNum="12"/>)", {}},
        {"", R"(<DataThrough Cryptogram="S0019999VER "/>)", {"S0019999VER "}},
        {"", R"(<DataThrough Cryptogram=""/>)", {}},
    };
    for (const SendCase &c : cases) {
        // A new driver per case sets the sequence back to 0000, so the expected numbers do not
        // depend on how many cases ran before.
        startAs(QStringLiteral("OCV"), QString::fromLatin1(c.typeAttrs));
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
        EXPECT_TRUE(sink.mon.empty()) << c.xml;
    }
    // An action the driver does not know sends nothing and is no error.
    EXPECT_TRUE(send(QStringLiteral("<KeyRequest RoomNum=\"12\"/>")).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(OcvTest, TheOwnSequenceRunsFrom0000To0999)
{
    const QString checkOut = OutDoc(R"(<GuestOut RoomNum="1"/>)");
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("0000"));
    // Each check-out takes one number. After 0000 the 998 calls of this loop use 0001 to 0998, so
    // the next call gives 0999 and the one after it wraps to 0000.
    for (int i = 1; i < 999; ++i)
        send(checkOut);
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("0999"));
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("0000"));
}

TEST_F(OcvTest, AfterAnUndeliveredRecordTheRestOfTheActionIsHeldBackWhileTheFramingStartsAgain)
{
    // This check-in needs two records, CHKI and INHB, so a stop between them can be seen. With
    // re-initialisation on, the failed CHKI keeps the INHB back; with it off, both go out although
    // neither is reported as delivered.
    const QString guest = OutDoc(R"(<GuestIn RoomNum="101" Tvright="1"/>)");
    sink.sendResultBits = 8;
    host.reInitOnExpEnq = 1;
    EXPECT_EQ(send(guest), QStringList{QStringLiteral("00009999CHKI101   ")});
    host.reInitOnExpEnq = 0;
    EXPECT_EQ(send(guest).size(), 2);
}

// The guests cover the fields that vary: Smith has the lamp on and a group, Jones has both kinds
// of name, of which the formatted one is used, and the third has a starred lamp and no name.
const QString ThreeGuests = QStringLiteral(
    "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\" MessageLightstatus=\"1\" "
    "GuestGroupNum=\"G17\"/>"
    "<PostListItem RoomNum=\"101\" GuestNum=\"12\" GuestFormattedname=\"Mrs. Jones\" GuestName=\"Jones\"/>"
    "<PostListItem RoomNum=\"101\" GuestNum=\"3\" MessageLightstatus=\"*1\"/>");

TEST_F(OcvTest, AGuestListAnswersEachRequestTypeWithItsRecords)
{
    // Each guest part has 33 places: room 6, guest number 6 pushed to the right, name 20 and the
    // lamp letter.
    const QString smith = QStringLiteral("101     4711") + Pad("Smith", 20) + u'Y';
    const QString jones = QStringLiteral("101       12") + Pad("Mrs. Jones", 20) + u'N';
    // "*1" is a lamp that is on, as far as the guest record goes.
    const QString third = QStringLiteral("101        3") + Pad("", 20) + u'Y';
    // The first four characters of PostNum come back as the sequence, and parts count from 0001. A
    // look-up closes with part 9999. For DISP the last guest keeps its running number, since the
    // balance of the bill carries the 9999. The guest in the request does not filter: DISP for
    // 4711 returns all three. Extended check-in replaces both NAME and NAMX with ECKI, each with
    // its own tail. GRPS is started by the driver, so it has the own sequence 0000, and it goes
    // before the names.
    const struct
    {
        const char *typeAttrs;
        const char *postNum;
        QStringList records;
    } cases[] = {
        {"", "S6069999LOOK101   ", {"S6060001NAME" + smith, "S6060002NAME" + jones, "S6069999NAME" + third}},
        {"", "S6179999DISP101      4711", {"S6170001NAME" + smith, "S6170002NAME" + jones, "S6170003NAME" + third}},
        {"",
         "S0019999LOKX101   ",
         {"S0010001NAMX" + smith + u'P' + QString(36, u' ') + u'N',
          "S0010002NAMX" + jones + u'P' + QString(36, u' ') + u'N',
          "S0019999NAMX" + third + u'P' + QString(36, u' ') + u'N'}},
        {"OCV_Use_Extended_Checkin=\"Y\"",
         "S0029999LOOK101   ",
         {"S0020001ECKI" + smith + QString(24, u'0') + "  ", "S0020002ECKI" + jones + QString(24, u'0') + "  ",
          "S0029999ECKI" + third + QString(24, u'0') + "  "}},
        {"OCV_Use_Extended_Checkin=\"Y\"",
         "S0039999LOKX101   ",
         {"S0030001ECKI" + smith + u'P' + QString(36, u' ') + u'N',
          "S0030002ECKI" + jones + u'P' + QString(36, u' ') + u'N',
          "S0039999ECKI" + third + u'P' + QString(36, u' ') + u'N'}},
        {"OCV_Use_GRPS_Record=\"Y\"",
         "S0049999LOOK101   ",
         {"00009999GRPS101   G17     " + QString(8, u' '), "S0040001NAME" + smith, "S0040002NAME" + jones,
          "S0049999NAME" + third}},
        // The group record never precedes the guests of a bill view.
        {"OCV_Use_GRPS_Record=\"Y\"",
         "S0059999DISP101   ",
         {"S0050001NAME" + smith, "S0050002NAME" + jones, "S0050003NAME" + third}},
        {"OCV_GuestNum_Alignment=\"L\"",
         "S0069999LOOK101   ",
         {"S0060001NAME101   4711  " + Pad("Smith", 20) + u'Y',
          "S0060002NAME101   12    " + Pad("Mrs. Jones", 20) + u'N', "S0069999NAME101   3     " + Pad("", 20) + u'Y'}},
    };
    for (const auto &c : cases) {
        startAs(QStringLiteral("OCV"), QString::fromLatin1(c.typeAttrs));
        EXPECT_EQ(send(PostListDoc(QString::fromLatin1(c.postNum), ThreeGuests)), c.records) << c.postNum;
        EXPECT_TRUE(sink.errors.empty()) << c.postNum;
    }
    // The last case left guest numbers aligned to the left, which does not matter here because
    // only sequence, part and type are compared.
    EXPECT_EQ(send(PostListDoc(QStringLiteral("S6069999STAT101   "), ThreeGuests)).size(), 3);
    EXPECT_EQ(Headers(sink.sent), (QStringList{"S6060001INFO", "S6060002INFO", "S6069999INFO"}));
    // One guest of a bill view is part 0001, of a status query the last.
    const QString one = QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"1\"/>");
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6179999DISP101   "), one))), QStringList{"S6170001NAME"});
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6179999STAT101   "), one))), QStringList{"S6179999INFO"});
    // An empty list sends nothing.
    EXPECT_TRUE(send(PostListDoc(QStringLiteral("S6069999LOOK101   "), QString())).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
    // A list for any other request is shown and not sent.
    EXPECT_TRUE(send(PostListDoc(QStringLiteral("S6069999POST101   "), ThreeGuests)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseOCVClass/Send/ - error parsing PostList")));
}

TEST_F(OcvTest, AnInfoRecordCarriesTheGuestsRightsAndFlags)
{
    startAs(QStringLiteral("OCV"), QStringLiteral("OCV_Welcome_Display_Flag=\"3\""));
    // Each right gets a value of its own, so that the tail shows which entry was used. The driver
    // has already read the configuration at this point, so reinit() has to follow before any list
    // is sent.
    WriteConf(rightsPath(), QStringLiteral("TVRights_All"), false, QStringLiteral("ALL"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoAdult"), false, QStringLiteral("NA"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoPayTV"), false, QStringLiteral("NOPAY"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_NoRights"), false, QStringLiteral("0"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_Default"), false, QStringLiteral("DEF"));
    WriteConf(rightsPath(), QStringLiteral("TVRights_7"), false, QStringLiteral("R7"));
    reinit();
    // The tail is two places for the video right, one for language, one for welcome and three for
    // the TV right. Video right 2, 1 and 0 give YY, YN and NN. A star before the TV right is
    // ignored; 7 picks TVRights_7, while 12 and A take the default. The value is pushed right and
    // keeps its last three characters, so NOPAY becomes PAY. Language XX gives E, a missing one a
    // blank. Under option 3 welcome is Y for DefRef1 0 and otherwise N.
    const struct
    {
        const char *attrs;
        const char *tail; // positions 51 to 57
    } cases[] = {
        {R"(VideoRight="2" Tvright="3" GuestLanguage="DE" DefRef1="0")", "YYDYALL"},
        {R"(VideoRight="1" Tvright="*2")", "YN N NA"},
        {R"(VideoRight="0" Tvright="1" DefRef1="1")", "NN NPAY"},
        {R"(Tvright="0")", "   N  0"},
        {R"(Tvright="7")", "   N R7"},
        {R"(Tvright="12")", "   NDEF"},
        {R"(Tvright="A")", "   NDEF"},
        {R"(GuestLanguage="XX")", "  EN   "},
    };
    for (const auto &c : cases) {
        const QString item
            = QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"5\" %1/>").arg(QLatin1String(c.attrs));
        const QStringList sent = send(PostListDoc(QStringLiteral("S6069999STAT101   "), item));
        ASSERT_EQ(sent.size(), 1) << c.attrs;
        // Header 12, room and guest 12, name 20, the lamp letter and five zeros make 50 places, so
        // the tail of seven starts at index 50 and the record ends at 57.
        EXPECT_EQ(sent[0].size(), 57) << c.attrs;
        EXPECT_EQ(sent[0].mid(45, 5), QStringLiteral("00000")) << c.attrs;
        EXPECT_EQ(sent[0].mid(50), QString::fromLatin1(c.tail)) << c.attrs;
    }
    for (const auto &[flag, shown] : {std::pair{"0", " "}, std::pair{"1", "Y"}, std::pair{"2", "N"}}) {
        startAs(QStringLiteral("OCV"), QStringLiteral("OCV_Welcome_Display_Flag=\"%1\"").arg(QLatin1String(flag)));
        const QStringList sent = send(PostListDoc(QStringLiteral("S6069999STAT101   "),
                                                  QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"5\"/>")));
        ASSERT_EQ(sent.size(), 1);
        EXPECT_EQ(sent[0].mid(53, 1), QLatin1String(shown)) << flag;
    }
}

TEST_F(OcvTest, APostAnswerRefusesALookUpOrABillViewAndIgnoresACharge)
{
    // A refused charge sends nothing because its POST was already acknowledged with VER on
    // arrival. OK sends nothing either, as the list or the bill is the answer. The code fills two
    // places after the four of the type: 3 for look-ups and status queries, 4 for a bill view.
    const struct
    {
        const char *postNum;
        const char *stat;
        QStringList records;
    } cases[] = {
        {"S6069999LOOK101   ", "NG", {"S6069999ERR  3"}},
        {"S6069999LOKX101   ", "UR", {"S6069999ERR  3"}},
        {"S6069999STAT101   ", "IA", {"S6069999ERR  3"}},
        {"S6069999STAT101   ", "OK", {}},
        {"S6179999DISP101   ", "NG", {"S6179999ERR  4"}},
        {"S6179999DISP101   ", "OK", {}},
        {"S0019999POST216   ", "NG", {}},
        {"S0019999POST216   ", "OK", {}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(OutDoc(QStringLiteral("<PostAnswer AnswerStat=\"%1\" PostNum=\"%2\"/>")
                                  .arg(QLatin1String(c.stat), QLatin1String(c.postNum)))),
                  c.records)
            << c.postNum << c.stat;
        EXPECT_TRUE(sink.mon.empty());
    }
    // The answer to a remote check-out is a GuestRemoteChko action, so a PostAnswer with this type
    // is shown on the monitor and sends no record.
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer AnswerStat="NG" PostNum="S0019999XCKO216   "/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseOCVClass/Send/ - Unexpected PostAnswer")));
}

TEST_F(OcvTest, AnAnswerThatNamesNoRequestSendsNothing)
{
    // The sequence of an answer comes from PostNum; without it the TV system could not match the
    // record to its request. Blank, empty and absent values are therefore all reported as errors,
    // for each of the four kinds of answer.
    for (const char *xml :
         {R"(<PostAnswer AnswerStat="NG" PostNum=" "/>)",
          R"(<GuestBillBalance RoomNum="101" GuestNum="1" BalanceAmount="0" PostNum=""/>)",
          R"(<GuestRemoteChko RoomNum="101" GuestNum="1" AnswerStat="OK" PostNum="    "/>)",
          R"(<GuestMessText GuestNum="1"><GuestMessTextItem MessageId="1" MessageText="Hi"/></GuestMessText>)"}) {
        qint32 word = 0;
        EXPECT_TRUE(send(OutDoc(xml), &word).isEmpty()) << xml;
        ASSERT_EQ(sink.errors.size(), 1u) << xml;
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseOCVClass/Send/")));
        EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("PostNum"))) << xml;
        EXPECT_NE(word & 0x40, 0);
    }
}

// The sequence S617 is enough, as this is the form in which a GuestBillRequest hands it on.
// BalanceAmount stays 0 whatever the items are, so a driver that copied it instead of summing the
// items would fail.
QString BillDoc(const QString &items, const char *postNum = "S617")
{
    return OutDoc(QStringLiteral("<GuestBillBalance RoomNum=\"101\" GuestNum=\"1\" BalanceAmount=\"0\" "
                                 "PostNum=\"%1\">%2</GuestBillBalance>")
                      .arg(QLatin1String(postNum), items));
}

QString BillItem(const char *amount, const char *flag = "1", const char *extra = "")
{
    return QStringLiteral("<GuestBillItem ItemDescription=\"Movie\" DepartmentCode=\"DC7\" Date=\"260105\" "
                          "ItemAmount=\"%1\" ItemdisplayFlag=\"%2\" %3/>")
        .arg(QLatin1String(amount), QLatin1String(flag), QLatin1String(extra));
}

TEST_F(OcvTest, ABillViewSendsTheShownItemsAndTheBalanceInHundredths)
{
    // Items begin at part 0002, after the one guest of the bill view. 12.50 becomes 1250 in seven
    // places, and -2.00 becomes 200 with CR for its sign. The hidden 99 takes no part number and
    // does not count, so the balance is 1250 less 200, or 1050, in eight places.
    EXPECT_EQ(send(BillDoc(BillItem("12.50") + BillItem("-2.00") + BillItem("99", "0"))),
              (QStringList{QStringLiteral("S6170002ITEM0105") + Pad("Movie", 12) + "  " + "   1250",
                           QStringLiteral("S6170003ITEM0105") + Pad("Movie", 12) + "CR" + "    200",
                           QStringLiteral("S6179999BAL     1050")}));
    // An empty bill is its balance alone.
    EXPECT_EQ(send(BillDoc(QString())), QStringList{QStringLiteral("S6179999BAL        0")});
    // A negative balance keeps its sign.
    EXPECT_EQ(send(BillDoc(BillItem("-3.5"))).last(), QStringLiteral("S6179999BAL     -350"));
    // The department code and the multiplier.
    startAs(QStringLiteral("OCV"), QStringLiteral("OCV_Bill_Display_Use_DC=\"Y\" BillViewMultiply=\"10\""));
    // 1.25 is 125 hundredths, and the multiplier 10 makes 1250 of it, in the item and in the
    // balance alike.
    EXPECT_EQ(send(BillDoc(BillItem("1.25"))),
              (QStringList{QStringLiteral("S6170002ITEM0105") + Pad("DC7", 12) + "  " + "   1250",
                           QStringLiteral("S6179999BAL     1250")}));
    // "0" and no number count as the currency's hundredths.
    startAs(QStringLiteral("OCV"), QStringLiteral("BillViewMultiply=\"0\""));
    EXPECT_EQ(send(BillDoc(BillItem("0.5"))).last(), QStringLiteral("S6179999BAL     5000"));
}

// An item's amount is rounded to hundredths with halves to the even digit.
TEST_F(OcvTest, ABillItemOfHalfAHundredthGoesToTheEvenHundredth)
{
    // Both amounts are exact in binary, so the ties are real: 12.5 goes down to 12 and 37.5 up to
    // 38. Rounding halves up would give 13 for the first. The balance of 0.5 is 50, which agrees
    // with the rounded items.
    EXPECT_EQ(
        send(BillDoc(BillItem("0.125") + BillItem("0.375"))),
        (QStringList{QStringLiteral("S6170002ITEM0105") + Pad("Movie", 12) + "  " + QString("12").rightJustified(7),
                     QStringLiteral("S6170003ITEM0105") + Pad("Movie", 12) + "  " + QString("38").rightJustified(7),
                     QStringLiteral("S6179999BAL") + QString("50").rightJustified(9)}));
}

TEST_F(OcvTest, ABillTooLongForItsFieldsIsRefusedInsteadOfCut)
{
    // Each of the eleven items fits its own field with 9999999 hundredths, but together they make
    // 109999989, nine digits for eight places. Only the balance can cause this refusal.
    QString eleven;
    for (int i = 0; i < 11; ++i)
        eleven += BillItem("99999.99");
    // An item has seven digits and shows its sign as CR, so the sign costs no place. In the
    // balance the minus sign does count: 60000 twice is 12000000 and fits in eight places, while
    // the same sum below zero needs nine.
    const struct
    {
        QString items;
        bool shown;
    } cases[] = {
        {BillItem("99999.99"), true},
        {BillItem("100000.00"), false}, // would lose its leading digit in 7 places
        {BillItem("-99999.99"), true},
        {BillItem("60000") + BillItem("60000"), true},    // a balance of 8 digits
        {eleven, false},                                  // a balance of more
        {BillItem("-60000") + BillItem("-60000"), false}, // "-" and 8 digits
        {BillItem("100000.00", "0"), true},               // not shown, not counted
    };
    for (const auto &c : cases) {
        const QStringList sent = send(BillDoc(c.items));
        if (c.shown) {
            ASSERT_FALSE(sent.isEmpty());
            EXPECT_TRUE(sent.last().startsWith(QStringLiteral("S6179999BAL "))) << c.items.toStdString();
        } else {
            // The refusal must be the only record. Sizes therefore have to be checked before the
            // first ITEM leaves, because a record already sent cannot be taken back.
            EXPECT_EQ(sent, QStringList{QStringLiteral("S6179999ERR  4")}) << c.items.toStdString();
            EXPECT_TRUE(
                sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
        }
    }
}

TEST_F(OcvTest, ARemoteCheckoutAnswerIsAVerOrAnErrWithItsCode)
{
    // VER is for OK alone. NG, BM, FX and IA have codes of their own, while CD and UR are both
    // sent as 0.
    const struct
    {
        const char *stat;
        const char *record;
    } cases[] = {{"OK", "S7899999VER "},   {"NG", "S7899999ERR  3"}, {"BM", "S7899999ERR  7"}, {"FX", "S7899999ERR  6"},
                 {"IA", "S7899999ERR  4"}, {"CD", "S7899999ERR  0"}, {"UR", "S7899999ERR  0"}};
    for (const auto &c : cases)
        EXPECT_EQ(send(OutDoc(QStringLiteral("<GuestRemoteChko RoomNum=\"101\" GuestNum=\"1000\" AnswerStat=\"%1\" "
                                             "PostNum=\"S789\"/>")
                                  .arg(QLatin1String(c.stat)))),
                  QStringList{QLatin1String(c.record)})
            << c.stat;
}

// PostNum is a parameter because it holds more than the sequence here: a flag character and a
// message id in six places may follow the first four.
QString MessageDoc(const char *postNum, const QString &items)
{
    return OutDoc(QStringLiteral("<GuestMessText GuestNum=\"1\" GuestName=\"Smith\" PostNum=\"%1\">%2</GuestMessText>")
                      .arg(QLatin1String(postNum), items));
}

QString Message(const char *id, const char *text = "Call home")
{
    return QStringLiteral("<GuestMessTextItem MessageId=\"%1\" MessageText=\"%2\" Date=\"260105\" Time=\"1214\"/>")
        .arg(QLatin1String(id), QLatin1String(text));
}

TEST_F(OcvTest, AMessageRequestGetsTheMessageItAskedFor)
{
    const QString items = Message("7") + Message("3") + Message("12") + Message("999999") + Message("3", "Second");
    // Without a flag, or with N, the driver sends the smallest id above the one given: 0 gives 3,
    // and 3 gives 7. Above 12 there is only 999999, which this search leaves out, so the answer is
    // ERR 11. With T the id must match exactly: 7 is found, 5 is not, and 999999 can be reached
    // this way. The items are out of order, so taking them by position would fail.
    const struct
    {
        const char *postNum;
        const char *key; // of the message sent; empty: ERR 11
    } cases[] = {
        {"S617", "     3"},        {"S617       ", "     3"}, {"S617      0", "     3"},
        {"S617      3", "     7"}, {"S617N     3", "     7"}, {"S617     12", ""}, // the largest below 999999
        {"S617T     7", "     7"}, {"S617T    12", "    12"}, {"S617T     5", ""},
        {"S617T999999", "999999"}, {"S617N999999", ""},       {"S617 999998", ""},
    };
    for (const auto &c : cases) {
        const QStringList sent = send(MessageDoc(c.postNum, items));
        if (!*c.key) {
            EXPECT_EQ(sent, QStringList{QStringLiteral("S6179999ERR 11")}) << c.postNum;
            continue;
        }
        ASSERT_GE(sent.size(), 3) << c.postNum;
        // The message id follows the header of 12 places and the guest number of 6, hence index
        // 18.
        EXPECT_EQ(sent[0].mid(18, 6), QLatin1String(c.key)) << c.postNum;
    }
    // Equal keys: the first.
    EXPECT_TRUE(send(MessageDoc("S617", items))[1].contains(QStringLiteral("Call home")));
    // No message with an id and a text.
    EXPECT_EQ(send(MessageDoc("S617", QStringLiteral("<GuestMessTextItem MessageId=\"1\"/>"))),
              QStringList{QStringLiteral("S6179999ERR 11")});
}

TEST_F(OcvTest, AMessageGoesOutAsHeaderTextPiecesAndEnd)
{
    const QStringList sent = send(MessageDoc("S617", Message("42", "Please call the reception")));
    ASSERT_EQ(sent.size(), 3);
    // Guest number and message id take six places each. Then the stamp comes twice, with date
    // 260105 turned to 010526 and seconds added to 1214.
    EXPECT_EQ(sent[0],
              QStringLiteral("S6170001MSG1     1    42010526121400010526121400NNNNNN") + Pad("Smith", 25) + u'U');
    EXPECT_EQ(sent[1], QStringLiteral("S6170002MSG2") + Pad("Please call the reception", 64));
    EXPECT_EQ(sent[2], QStringLiteral("S6179999MSG3") + QString(75, u' '));
    // A long text is cut after three pieces; the end record follows.
    const QString text = QString(300, u'x');
    // Three pieces hold 192 of the 300 characters. The pointer into the temporary byte array is
    // valid because the array lives until the end of the full statement, and by then Message has
    // copied the text.
    const QStringList longer = send(MessageDoc("S617", Message("1", text.toLatin1().constData())));
    EXPECT_EQ(Headers(longer),
              (QStringList{"S6170001MSG1", "S6170002MSG2", "S6170003MSG2", "S6170004MSG2", "S6179999MSG3"}));
    // Lines of the page width run on from piece to piece.
    startAs(QStringLiteral("OCV"), QStringLiteral("OCV_Message_Display_Page_Width=\"10\""));
    const QStringList wrapped = send(MessageDoc("S617", Message("1", "one two three")));
    ASSERT_EQ(wrapped.size(), 3);
    // The word three would pass the line width of ten, so "one two" is filled to ten places and
    // the next line follows in the same record, without a line break.
    EXPECT_EQ(wrapped[1], QStringLiteral("S6170002MSG2") + Pad("one two   three", 64));
}

struct ReceiveCase
{
    const char *record;
    std::vector<const char *> actions;
    QStringList answers;
};

TEST_F(OcvTest, EveryRecordOfTheSystemRaisesItsActionAndIsAnswered)
{
    // LOOK, LOKX, STAT, DISP, MSGR and XCKO get no answer on receipt; it comes later as a list,
    // bill, message or check-out result under the same sequence. The inquiries keep header and
    // room in PostNum, the bill and message requests the sequence alone. MSGR has its flag behind
    // the id, and the driver moves it in front, as the message answer expects it. CNFM W1 means OK
    // and W2 NR, while W9 gives UR; M1 is acknowledged but raises nothing.
    const ReceiveCase cases[] = {
        {"S0019999HSKP103    1", {R"(<RoomEquipment RoomNum="103" RoomStatus="1"/>)"}, {"S0019999VER "}},
        {"S6179999DISP101        1",
         {R"(<PostInquiry PostInformation="1" RequestType="224" MaximumGuestsNum="6" PostNum="S6179999DISP101   "/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {"S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999STAT101   "/>)"},
         {}},
        {"S6069999LOOK101",
         {R"(<PostInquiry PostInformation="101" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999LOOK101   "/>)"},
         {}},
        {"S6069999LOKX 12   ",
         {R"(<PostInquiry PostInformation="12" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999LOKX 12   "/>)"},
         {}},
        {"S6179999MSGD   118    62011305121400",
         {R"(<GuestMessDelete GuestNum="118" MessageId="62"/>)"},
         {"S6179999VER "}},
        {"S6179999MSGR     1", {R"(<GuestMessRequest GuestNum="1" PostNum="S617" RequestType="0"/>)"}, {}},
        {"S6179999MSGR000001     7 T",
         {R"(<GuestMessRequest GuestNum="1" PostNum="S617T     7" RequestType="0"/>)"},
         {}},
        {"S0019999POST216   26PayTV Chn. B    925",
         {R"(<PostSimple RoomNum="216" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST216   "/>)"},
         {"S0019999VER "}},
        {"S0019999POST216   26PayTV Chn. B0000000",
         {R"(<PostSimple RoomNum="216" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="0" PostType="C" PostNum="S0019999POST216   "/>)"},
         {"S0019999VER "}},
        {"00019999WAKE201   S1810", {R"(<WakeupSet RoomNum="201" Time="181000"/>)"}, {"00019999VER "}},
        {"00019999WAKE201   D1810", {R"(<WakeupClear RoomNum="201" Time="181000"/>)"}, {"00019999VER "}},
        {"S0229999CNFM201   W1", {R"(<WakeupResult RoomNum="201" AnswerStat="OK"/>)"}, {"S0229999VER "}},
        {"S0229999CNFM201   W2", {R"(<WakeupResult RoomNum="201" AnswerStat="NR"/>)"}, {"S0229999VER "}},
        {"S0229999CNFM201   W9", {R"(<WakeupResult RoomNum="201" AnswerStat="UR"/>)"}, {"S0229999VER "}},
        {"S0229999CNFM201   M1", {}, {"S0229999VER "}},
        {"S7899999XCKO101     1000    1050",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1000" BalanceAmount="10.50" PostNum="S789"/>)"},
         {}},
        {"S7899999XCKO101     1000",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1000" BalanceAmount="0" PostNum="S789"/>)"},
         {}},
        {"S0059999STRT", {}, {"S0059999VER "}},
        {"S0059999TEST", {}, {"S0059999VER "}},
        {"S0059999VER ", {}, {}},
        {"12345678", {}, {}},
        {"", {}, {}},
    };
    for (const ReceiveCase &c : cases) {
        QStringList actions;
        EXPECT_EQ(answersTo(QString::fromLatin1(c.record), &actions), c.answers) << c.record;
        EXPECT_EQ(actions, ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // The balance of a remote check-out is divided by the multiplier.
    startAs(QStringLiteral("OCV"), QStringLiteral("BillViewMultiply=\"10\""));
    // 1050 hundredths are 10.50, and the multiplier 10 makes this 1.05, the reverse of what it
    // does in a bill view.
    const QStringList divided = receive(QStringLiteral("S7899999XCKO101     1000    1050"));
    ASSERT_EQ(divided.size(), 1);
    EXPECT_TRUE(divided[0].contains(QStringLiteral("BalanceAmount=\"1.05\""))) << divided[0].toStdString();
}

TEST_F(OcvTest, AChargeIsRaisedWhateverTheLinkStateIs)
{
    // The charge gets its VER in each of these states, so it must also be raised in each of them;
    // if it waited for a live link, it would be acknowledged and lost.
    for (const qint16 state : {LinkAlive, LinkStart, LinkStartReq, LinkCommOff}) {
        host.linkState = state;
        QStringList actions;
        EXPECT_EQ(answersTo(QStringLiteral("S0019999POST216   26PayTV Chn. B    925"), &actions),
                  QStringList{QStringLiteral("S0019999VER ")});
        ASSERT_EQ(actions.size(), 1) << state;
        EXPECT_TRUE(actions[0].startsWith(QStringLiteral("<PostSimple")));
    }
}

TEST_F(OcvTest, ARecordWithoutItsRoomOrWithAnUnknownOrderIsRefused)
{
    // The room is blank or cut off in each of these. The refusal takes the sequence from the first
    // four characters and has part 9999 and code 3. It comes at once, even for LOOK, DISP and
    // XCKO, whose normal answer comes later.
    for (const char *record : {"S6069999LOOK      ", "S6069999DISP", "S0019999POST      26PayTV", "S0019999HSKP   ",
                               "S0019999WAKE      S1810", "S0019999CNFM      W1", "S0019999XCKO          1"}) {
        QStringList actions;
        EXPECT_EQ(answersTo(QString::fromLatin1(record), &actions),
                  QStringList{QString::fromLatin1(record).left(4) + QStringLiteral("9999ERR  3")})
            << record;
        EXPECT_TRUE(actions.isEmpty()) << record;
        ASSERT_EQ(sink.errors.size(), 1u) << record;
        EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Invalid room number"));
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseOCVClass/Received/")));
    }
    QStringList actions;
    // The room is valid here and only the order letter is wrong, which has code 0 instead of 3.
    EXPECT_EQ(answersTo(QStringLiteral("00019999WAKE201   X1810"), &actions), QStringList{"00019999ERR  0"});
    EXPECT_TRUE(actions.isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Unknown Wakeup Order Flag"));

    // The device's refusal and an unknown record are only shown.
    EXPECT_TRUE(answersTo(QStringLiteral("S0019999ERR  7 busy")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Received error code:\" 7 busy\"")));
    EXPECT_TRUE(answersTo(QStringLiteral("S0019999ABCD101")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseOCVClass/Received/ - Unexpected RecordType:ABCD")));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(OcvTest, AnInitStartsADataResyncAsTheSwapOptionSays)
{
    // Option 0 starts a resync on every INIT, 1 on none, 2 on each tenth and 3 on the first alone.
    // With 21 INITs the tenth comes round twice. The list for 0 stays empty because the check
    // after the loop compares the count for that option instead.
    const struct
    {
        const char *option;
        std::vector<int> resyncs; // the INITs (1-based) of 21 that start one
    } cases[] = {{"0", {}}, {"1", {}}, {"2", {10, 20}}, {"3", {1}}};
    for (const auto &c : cases) {
        startAs(QStringLiteral("OCV"), QStringLiteral("OCV_DBSwap_Option=\"%1\"").arg(QLatin1String(c.option)));
        std::vector<int> started;
        for (int i = 1; i <= 21; ++i) {
            QStringList actions;
            // VER is due for every INIT, whether or not it starts a resync.
            EXPECT_EQ(answersTo(QStringLiteral("S0069999INIT"), &actions), QStringList{QStringLiteral("S0069999VER ")});
            if (!actions.isEmpty()) {
                EXPECT_EQ(actions[0], ActionText(QStringLiteral(
                                          "<DataResync Date=\"260105\" Time=\"120000\" RequestType=\"288\"/>")));
                started.push_back(i);
            }
        }
        if (QLatin1String(c.option) == QLatin1String("0"))
            EXPECT_EQ(started.size(), 21u);
        else
            EXPECT_EQ(started, c.resyncs) << c.option;
    }
    // Init starts the count again.
    startAs(QStringLiteral("OCV"), QStringLiteral("OCV_DBSwap_Option=\"3\""));
    EXPECT_EQ(receive(QStringLiteral("S0069999INIT")).size(), 1);
    EXPECT_TRUE(receive(QStringLiteral("S0069999INIT")).isEmpty());
    reinit();
    EXPECT_EQ(receive(QStringLiteral("S0069999INIT")).size(), 1);
}

TEST_F(OcvTest, ABrokenDocumentEndsInTheErrorPath)
{
    // The action breaks off inside an attribute, so nothing can be sent and bit 0x40 is set in the
    // result word. The message box value is -1 here, while a failed Init reports 50.
    qint32 word = 0;
    EXPECT_TRUE(send(QStringLiteral("<GuestIn RoomNum="), &word).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].number, qint32(0x8004008D));
    EXPECT_TRUE(sink.errors[0].descr.startsWith(QStringLiteral("Invalid or empty moXmlOut:\"")));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
    EXPECT_NE(word & 0x40, 0);
}

} // namespace
