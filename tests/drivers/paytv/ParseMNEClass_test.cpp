// The MNE pay-TV driver on the rig: the field widths and options, the link
// start, the records it starts itself (extended check-ins with TV flags,
// check-out option, wake-ups with date, resync and night-audit records),
// the answers to the system's requests with their part numbers from 0000,
// every record from the system with its checks of room, guest and message
// numbers, and the options read at each use.
#include "drivers/paytv/SRecordRig.h"
#include "drivers/common/FlagTexts.h"

#include "drivers/paytv/ParseMNEClass.h"

using namespace qor;
using namespace qortest;

namespace {

class MneTest : public SRecordRig
{
protected:
    // Each test starts with a default driver; those that need other options call startAs again,
    // which begins with a new one.
    void SetUp() override { startAs(QStringLiteral("MNE")); }
    ParseMNEClass &mne() { return static_cast<ParseMNEClass &>(*driver); }
};

TEST_F(MneTest, TheFieldLengthSetsTheGuestAndMessageWidths)
{
    // Only the value 1 selects the wide fields of 10 and 10. Other numbers such as 2 behave like 0
    // and leave 8 for the guest and 6 for the message.
    EXPECT_EQ(mne().guestNumWidth(), 8);
    EXPECT_EQ(mne().msgIdWidth(), 6);
    for (const auto &[value, wide] : {std::pair{"1", true}, std::pair{"0", false}, std::pair{"2", false}}) {
        startAs(QStringLiteral("MNE"), QStringLiteral("MNE_FieldLength=\"%1\"").arg(QLatin1String(value)));
        EXPECT_EQ(mne().guestNumWidth(), wide ? 10 : 8) << value;
        EXPECT_EQ(mne().msgIdWidth(), wide ? 10 : 6) << value;
    }
    // A width or option that is no number fails Init.
    for (const char *key :
         {"_FieldLength", "_Message_Display_Page_Width", "_GroupField_Option", "_Message_Display_Page_Length"}) {
        // The driver starts with good options first, then one of them is spoiled and Init is
        // called again by hand. The keys leave out the leading MNE that the configured names
        // carry.
        startAs(QStringLiteral("MNE"));
        setOption(QLatin1String(key), QStringLiteral("x"));
        EXPECT_FALSE(driver->Init(col)) << key;
        ASSERT_FALSE(sink.errors.empty());
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseMNEClass/Init/")));
    }
}

TEST_F(MneTest, ALinkStartAnnouncesTheSchemasAndSendsTheStartRecord)
{
    // A record opens with a 4-character sequence, a 4-digit part and a 4-character type, so the
    // start record is sequence 0000, part 9999, type STRT. Part 9999 marks a record that stands
    // alone or closes an answer.
    QStringList records;
    const QStringList names = linkStart(&records);
    EXPECT_EQ(names.size(), 26);
    EXPECT_TRUE(names.contains(QStringLiteral("NightauditStartSchema_O")));
    EXPECT_TRUE(names.contains(QStringLiteral("DataresyncStartSchema_O")));
    EXPECT_EQ(records, QStringList{QStringLiteral("00009999STRT")});
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("VerNum=\"1.9\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
}

// An empty list of records means the action is dropped without a record and without an error.
struct SendCase
{
    const char *typeAttrs;
    const char *xml;
    QStringList records;
};

TEST_F(MneTest, TheRecordsTheDriverStartsItself)
{
    // The extended check-in adds two flags after the six-character room: Tvright 0 or 1 gives NN,
    // 2 gives YN, and 3 or a missing value gives YY. A leading star does not matter there, while a
    // light status with a star sends nothing. Wake-ups turn the date round, so 240315 at 0730
    // becomes 0730031524, and a short or missing date or time drops the order. Check-out option 0
    // holds back only the check-out of a sharing guest.
    const SendCase cases[] = {
        // Without extended check-in the swap flag and the TV right play no part.
        {"", R"(<GuestIn RoomNum="101" SwapFlag="Y" Tvright="1"/>)", {"00009999CHKI101   "}},
        {"", R"(<GuestdataChange RoomNum="101" Tvright="0"/>)", {"00009999CHKI101   "}},
        {"MNE_Use_Extended_Checkin=\"Y\"",
         R"(<GuestIn RoomNum="101" Tvright="*2"/>)",
         {"00009999ECKI101   YN" + QString(18, u' ')}},
        {"MNE_Use_Extended_Checkin=\"Y\"",
         R"(<GuestIn RoomNum="101" Tvright="0"/>)",
         {"00009999ECKI101   NN" + QString(18, u' ')}},
        {"MNE_Use_Extended_Checkin=\"Y\"",
         R"(<GuestIn RoomNum="101" Tvright="1"/>)",
         {"00009999ECKI101   NN" + QString(18, u' ')}},
        {"MNE_Use_Extended_Checkin=\"Y\"", R"(<GuestIn RoomNum="101"/>)", {"00009999ECKI101   YY" + QString(18, u' ')}},
        {"MNE_Use_Extended_Checkin=\"Y\"",
         R"(<GuestdataChange RoomNum="101" Tvright="3"/>)",
         {"00009999ECKI101   YY" + QString(18, u' ')}},
        {"", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {"00009999CHKO101   "}},
        {"MNE_Checkout_Option=\"0\"", R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)", {}},
        {"MNE_Checkout_Option=\"0\"", R"(<GuestOut RoomNum="101"/>)", {"00009999CHKO101   "}},
        {"", R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)", {"00009999MSGW101   Y"}},
        {"", R"(<RoomEquipment RoomNum="101" MessageLightstatus="0"/>)", {"00009999MSGW101   N"}},
        {"", R"(<RoomEquipment RoomNum="101" MessageLightstatus="*1"/>)", {}},
        {"", R"(<WakeupSet RoomNum="12" Date="240315" Time="0730"/>)", {"00009999WAKE12    S0730031524"}},
        {"", R"(<WakeupClear RoomNum="12" Date="240315" Time="0730"/>)", {"00009999WAKE12    D0730031524"}},
        {"", R"(<WakeupSet RoomNum="12" Date="240315" Time="073"/>)", {}},
        {"", R"(<WakeupSet RoomNum="12" Date="2403" Time="0730"/>)", {}},
        {"", R"(<WakeupSet RoomNum="12" Time="0730"/>)", {}},
        {"", R"(<DataresyncStart Date="260105" Time="120000"/>)", {"00009999INIT"}},
        {"", R"(<NightauditStart/>)", {"00009999AUDS"}},
        {"", R"(<NightauditEnd/>)", {"00009999AUDE"}},
        {"", R"(<DataThrough Cryptogram="S0019999VER "/>)", {"S0019999VER "}},
    };
    for (const SendCase &c : cases) {
        // A new driver for each row puts its own sequence back to 0000, which the expected records
        // rely on.
        startAs(QStringLiteral("MNE"), QString::fromLatin1(c.typeAttrs));
        EXPECT_EQ(send(OutDoc(c.xml)), c.records) << c.typeAttrs << " " << c.xml;
        EXPECT_TRUE(sink.errors.empty()) << c.xml;
    }
}

TEST_F(MneTest, TheOptionsReadAtEachUseTakeEffectAtOnce)
{
    const QString guest = OutDoc(R"(<GuestIn RoomNum="101"/>)");
    // Characters 8 to 11 hold the record type. The options are changed on the running driver with
    // no new Init, so a value stored at the start would make the next checks fail.
    EXPECT_EQ(send(guest)[0].mid(8, 4), QStringLiteral("CHKI"));
    setOption(QStringLiteral("_Use_Extended_Checkin"), QStringLiteral("Y"));
    EXPECT_EQ(send(guest)[0].mid(8, 4), QStringLiteral("ECKI"));
    const QString out = OutDoc(R"(<GuestOut RoomNum="101" GuestShareflag="Y"/>)");
    EXPECT_EQ(send(out).size(), 1);
    setOption(QStringLiteral("_Checkout_Option"), QStringLiteral("0"));
    EXPECT_TRUE(send(out).isEmpty());
    // A missing item is an error of the action, with nothing sent.
    DeleteConf(typePath(), QStringLiteral("MNE_Use_Extended_Checkin"));
    // The action fails as a whole: there is no fallback to the plain check-in, the result word
    // gets bit 0x40 and the error names Send as its source.
    qint32 word = 0;
    EXPECT_TRUE(send(guest, &word).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseMNEClass/Send/")));
    EXPECT_NE(word & 0x40, 0);
}

TEST_F(MneTest, AnExtendedCheckinWithATvLevelThatIsNoNumberIsReportedNotDropped)
{
    // Only the extended check-in reads the TV level, so the option must be on for the bad value to
    // matter. The error text has to name the attribute, or the operator could not tell which field
    // was bad.
    startAs(QStringLiteral("MNE"), QStringLiteral("MNE_Use_Extended_Checkin=\"Y\""));
    qint32 word = 0;
    EXPECT_TRUE(send(OutDoc(R"(<GuestIn RoomNum="101" Tvright="abc"/>)"), &word).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].descr.contains(QStringLiteral("Tvright")));
    EXPECT_NE(word & 0x40, 0);
}

// The TV level is read as a number and compared as it stands: 0 and 1 give
// no rights, 2 pay TV only, and any other number (0.5, 2.5, 1e10) all.
TEST_F(MneTest, TheTvLevelIsComparedAsTheNumberItReads)
{
    startAs(QStringLiteral("MNE"), QStringLiteral("MNE_Use_Extended_Checkin=\"Y\""));
    // Runs through the shared list of number texts, each with the decimal separator it is meant to
    // be read under. The separator holds for one pass only, because the scope object ends with the
    // loop body.
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        const char *flags = f.number == 0 || f.number == 1 ? "NN" : f.number == 2 ? "YN" : "YY";
        // value(0) gives an empty string when nothing was sent, so a missing record fails the
        // comparison instead of indexing an empty list. The 14 characters are the type, the
        // six-character room, the two flags and two of the blanks behind them.
        EXPECT_EQ(send(OutDoc(WithFlag(R"(<GuestIn RoomNum="101" Tvright="%1"/>)", f.text))).value(0).mid(8, 14),
                  QStringLiteral("ECKI101   ") + QLatin1String(flags) + QStringLiteral("  "));
        EXPECT_TRUE(sink.errors.empty());
    }
    // There is no restart between the passes, so expecting exactly one error relies on the error
    // list being empty again at each send.
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        qint32 word = 0;
        EXPECT_TRUE(send(OutDoc(WithFlag(R"(<GuestIn RoomNum="101" Tvright="%1"/>)", text)), &word).isEmpty());
        EXPECT_EQ(sink.errors.size(), 1u);
        EXPECT_NE(word & 0x40, 0);
    }
}

TEST_F(MneTest, TheOwnSequenceRunsFrom0000To9999)
{
    const QString checkOut = OutDoc(R"(<GuestOut RoomNum="1"/>)");
    // These 9999 sends use up 0000 to 9998, so the next one must carry 9999 and the one after it
    // wraps to 0000.
    for (int i = 0; i < 9999; ++i)
        send(checkOut);
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("9999"));
    EXPECT_EQ(send(checkOut)[0].left(4), QStringLiteral("0000"));
}

// The guests differ on purpose: the first has the light, group and reference set, the second has
// only a formatted name, and the third has no name, so the blank and default fields are covered
// too.
const QString ThreeGuests = QStringLiteral(
    "<PostListItem RoomNum=\"101\" GuestNum=\"4711\" GuestName=\"Smith\" MessageLightstatus=\"1\" GuestGroupNum=\"G1\" "
    "DefRef2=\"12\"/>"
    "<PostListItem RoomNum=\"101\" GuestNum=\"12\" GuestFormattedname=\"Mrs. Jones\"/>"
    "<PostListItem RoomNum=\"101\" GuestNum=\"3\"/>");

TEST_F(MneTest, AGuestListCountsItsPartsFrom0000)
{
    // The answer takes its sequence S606 and its kind from the PostNum of the request. A LOOK
    // gives NAME records with room 6, guest 8, name 20 and one light flag, N when the attribute is
    // missing, and the last one carries part 9999.
    EXPECT_EQ(send(PostListDoc(QStringLiteral("S6069999LOOK101   "), ThreeGuests)),
              (QStringList{QStringLiteral("S6060000NAME101   4711    ") + Pad("Smith", 20) + u'Y',
                           QStringLiteral("S6060001NAME101   12      ") + Pad("Mrs. Jones", 20) + u'N',
                           QStringLiteral("S6069999NAME101   3       ") + Pad("", 20) + u'N'}));
    // A DISP gives the same NAME records, but the last keeps its running number: three guests end
    // at 0002, not at 9999.
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6179999DISP101   "), ThreeGuests))),
              (QStringList{"S6170000NAME", "S6170001NAME", "S6170002NAME"}));
    const QStringList infos = send(PostListDoc(QStringLiteral("S6069999STAT101   "), ThreeGuests));
    EXPECT_EQ(Headers(infos), (QStringList{"S6060000INFO", "S6060001INFO", "S6069999INFO"}));
    // Guards the index below. The INFO record has 74 characters with narrow fields, and its
    // 20-character group field starts at 47, filled with zeros when no group option is set.
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0].size(), 74);
    EXPECT_EQ(infos[0].mid(47, 20), QString(20, u'0'));
    // The STAT of one guest is its last part, the LOOK too.
    const QString one = QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"1\"/>");
    // With one guest the first part is also the last, so STAT goes straight to 9999 while DISP
    // stays at 0000.
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6069999STAT101   "), one))), QStringList{"S6069999INFO"});
    EXPECT_EQ(Headers(send(PostListDoc(QStringLiteral("S6179999DISP101   "), one))), QStringList{"S6170000NAME"});
    // There is no LOKX here.
    EXPECT_TRUE(send(PostListDoc(QStringLiteral("S6069999LOKX101   "), one)).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseMNEClass/Send/ - error parsing PostList")));
    // A list without guests sends no record at all, not even a closing part.
    EXPECT_TRUE(send(PostListDoc(QStringLiteral("S6069999LOOK101   "), QString())).isEmpty());
}

TEST_F(MneTest, TheGroupFieldAndTheWideFields)
{
    // Option 1 takes the group number G1 and option 2 the DefRef2 value 12, both padded with
    // blanks. The second guest has neither attribute, so its field falls back to 20 zeros under
    // each option.
    const struct
    {
        const char *typeAttrs;
        QString group;  // of the first guest
        QString group2; // of the second
    } cases[] = {
        {"", QString(20, u'0'), QString(20, u'0')},
        {"MNE_GroupField_Option=\"1\"", Pad("G1", 20), QString(20, u'0')},
        {"MNE_GroupField_Option=\"2\"", Pad("12", 20), QString(20, u'0')},
    };
    for (const auto &c : cases) {
        startAs(QStringLiteral("MNE"), QString::fromLatin1(c.typeAttrs));
        const QStringList infos = send(PostListDoc(QStringLiteral("S6069999STAT101   "), ThreeGuests));
        ASSERT_EQ(infos.size(), 3);
        EXPECT_EQ(infos[0].mid(47, 20), c.group) << c.typeAttrs;
        EXPECT_EQ(infos[1].mid(47, 20), c.group2) << c.typeAttrs;
    }
    // The wide guest field is 10 instead of 8, so both record kinds grow by two: NAME from 47 to
    // 49 and INFO from 74 to 76. A ten-digit guest number then fits whole.
    startAs(QStringLiteral("MNE"), QStringLiteral("MNE_FieldLength=\"1\""));
    const QString one = QStringLiteral("<PostListItem RoomNum=\"101\" GuestNum=\"1234567890\"/>");
    const QStringList name = send(PostListDoc(QStringLiteral("S6069999LOOK101   "), one));
    ASSERT_EQ(name.size(), 1);
    EXPECT_EQ(name[0].size(), 49);
    EXPECT_EQ(name[0].mid(18, 10), QStringLiteral("1234567890"));
    const QStringList info = send(PostListDoc(QStringLiteral("S6069999STAT101   "), one));
    ASSERT_EQ(info.size(), 1);
    EXPECT_EQ(info[0].size(), 76);
}

TEST_F(MneTest, APostAnswerAcknowledgesTheChargeOnlyNow)
{
    // The PostNum holds the start of the request, and its type decides the answer. A refused LOOK
    // or STAT gives ERR 3, an accepted LOOK nothing, and a refused DISP nothing. A POST gets its
    // VER even when the posting failed. The row that shows the monitor message stands last, so its
    // line cannot upset the rows that expect none.
    const struct
    {
        const char *postNum;
        const char *stat;
        QStringList records;
        bool shown;
    } cases[] = {
        {"S6069999LOOK101   ", "NG", {"S6069999ERR  3"}, false},
        {"S6069999STAT101   ", "UR", {"S6069999ERR  3"}, false},
        {"S6069999LOOK101   ", "OK", {}, false},
        {"S6179999DISP101   ", "NG", {}, false},
        {"S0019999POST101   ", "OK", {"S0019999VER "}, false},
        {"S0019999POST101   ", "NG", {"S0019999VER "}, true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(send(OutDoc(QStringLiteral("<PostAnswer AnswerStat=\"%1\" PostNum=\"%2\"/>")
                                  .arg(QLatin1String(c.stat), QLatin1String(c.postNum)))),
                  c.records)
            << c.postNum << c.stat;
        EXPECT_EQ(sink.hasMon(MonErrMsg, QStringLiteral("ParseMNEClass/Send/ - Unsuccessfull Posting")), c.shown);
    }
    // HSKP is a known record type, but a PostAnswer for it is not expected: nothing is sent and
    // the monitor shows it.
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer AnswerStat="OK" PostNum="S0019999HSKP101   "/>)")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseMNEClass/Send/ - Unexpected PostAnswer")));
}

QString BillDoc(const QString &items, const char *extra = "")
{
    // The balance is fixed at 0, so a total in the answer can only come from the items. Both
    // arguments go into one arg call, so a percent sign in the items is not taken for a place
    // marker.
    return OutDoc(
        QStringLiteral("<GuestBillBalance RoomNum=\"101\" GuestNum=\"1\" BalanceAmount=\"0\" PostNum=\"S617\" "
                       "%1>%2</GuestBillBalance>")
            .arg(QLatin1String(extra), items));
}

TEST_F(MneTest, ABillViewCountsItsItemsFrom0001AndShowsAnItemWithoutFlag)
{
    // The total counts only the items shown: 12.50 - 2 = 10.50, sent as 1050. The hidden item of 7
    // is left out of both the list and the sum, and an item without the display flag counts as
    // shown.
    const QString items = QStringLiteral(
        "<GuestBillItem ItemDescription=\"Movie night\" DepartmentCode=\"DC7\" Date=\"260105\" ItemAmount=\"12.50\" "
        "ItemdisplayFlag=\"1\"/>"
        "<GuestBillItem ItemDescription=\"Bar\" Date=\"260106\" ItemAmount=\"-2\"/>"
        "<GuestBillItem ItemDescription=\"Hidden\" Date=\"260106\" ItemAmount=\"7\" ItemdisplayFlag=\"0\"/>");
    // An item record carries month and day, 20 characters of text, CR for a negative amount or two
    // blanks, and the size in hundredths over seven places. Items start at part 0001 and the
    // balance closes with 9999.
    EXPECT_EQ(send(BillDoc(items)),
              (QStringList{QStringLiteral("S6170001ITEM0105") + Pad("Movie night", 20) + "  " + "   1250",
                           QStringLiteral("S6170002ITEM0106") + Pad("Bar", 20) + "CR" + "    200",
                           QStringLiteral("S6179999BAL     1050")}));
    // The department code, read for each item.
    setOption(QStringLiteral("_Bill_Display_Use_DC"), QStringLiteral("Y"));
    // The text field starts at 16, after the 12-character header and the 4-digit date. The driver
    // keeps running, so the switch takes effect on the next bill.
    EXPECT_EQ(send(BillDoc(items))[0].mid(16, 20), Pad("DC7", 20));
    // A refused bill view and one too long for its fields.
    EXPECT_EQ(send(BillDoc(items, "AnswerStat=\"NG\"")), QStringList{QStringLiteral("S6179999ERR  4")});
    EXPECT_EQ(send(BillDoc(items, "AnswerStat=\"OK\"")).size(), 3);
    // 100000 is 10000000 in hundredths, eight digits for a field of seven. The whole bill view is
    // refused with ERR 0, so no part of it goes out first.
    EXPECT_EQ(send(BillDoc(QStringLiteral("<GuestBillItem ItemDescription=\"Suite\" ItemAmount=\"100000\"/>"))),
              QStringList{QStringLiteral("S6179999ERR  0")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
    // A missing option item is an error of the bill.
    DeleteConf(typePath(), QStringLiteral("MNE_Bill_Display_Use_DC"));
    // The option is read while the items are built, and the failure there leaves no partial bill:
    // nothing is sent and one error is raised.
    EXPECT_TRUE(send(BillDoc(items)).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
}

// An item whose hundredths are the smallest 64-bit number has no size that
// fits the item field, and two of them have no total: the bill view is
// refused as too large instead of showing a total that wrapped to 0.
TEST_F(MneTest, ABillOfItemsBeyondSixtyFourBitsIsRefusedAsTooLarge)
{
    // In hundredths this is -9223372036854775808, which has no positive counterpart in 64 bits,
    // and two of them add up to -2^64, which is 0 in 64 bits.
    const QString item = QStringLiteral(
        "<GuestBillItem ItemDescription=\"Suite\" Date=\"260105\" ItemAmount=\"-92233720368547758.08\"/>");
    EXPECT_EQ(send(BillDoc(item + item)), QStringList{QStringLiteral("S6179999ERR  0")});
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("Bill display not possible - maximum amount exceeded.")));
    // The refusal is an ordinary answer to the device, so it must not count as an error of the
    // driver.
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(MneTest, ARemoteCheckoutAnswerIsAVerOrAnErrWithItsCode)
{
    // NG, BM, FX and IA have codes of their own, while CD and UR share ERR 0. The code is
    // right-aligned in three places. The PostNum is only the four-character sequence here, and the
    // driver adds part 9999.
    const struct
    {
        const char *stat;
        const char *record;
    } cases[] = {{"OK", "S7899999VER "},   {"NG", "S7899999ERR  3"}, {"BM", "S7899999ERR  7"}, {"FX", "S7899999ERR  6"},
                 {"IA", "S7899999ERR  5"}, {"CD", "S7899999ERR  0"}, {"UR", "S7899999ERR  0"}};
    for (const auto &c : cases)
        EXPECT_EQ(
            send(OutDoc(
                QStringLiteral("<GuestRemoteChko AnswerStat=\"%1\" PostNum=\"S789\"/>").arg(QLatin1String(c.stat)))),
            QStringList{QLatin1String(c.record)})
            << c.stat;
}

QString MessageDoc(const QString &items)
{
    // The message number is in the items and the guest, room and name are in the outer element, so
    // one answer can carry several messages for one guest.
    return OutDoc(QStringLiteral("<GuestMessText GuestNum=\"4711\" RoomNum=\"101\" GuestFormattedname=\"Mr Smith\" "
                                 "PostNum=\"S617\">%1</GuestMessText>")
                      .arg(items));
}

QString Message(const char *id, const QString &text)
{
    // The date 260105 and time 1214 come out in the header record as 010526 and 121400.
    return QStringLiteral("<GuestMessTextItem MessageId=\"%1\" MessageText=\"%2\" Date=\"260105\" Time=\"1214\"/>")
        .arg(QLatin1String(id), text);
}

TEST_F(MneTest, EveryMessageGoesOutAsHeaderClearAndTextRecords)
{
    // Two pieces of 64: a text of 36-character lines that runs on.
    const QString twoPieces = QStringLiteral("first line of the message text here. second line of it. third line.");
    const QStringList sent = send(MessageDoc(Message("42", twoPieces)));
    EXPECT_EQ(Headers(sent), (QStringList{"S6170000MHDR", "S6170001MCLR", "S6170002MTXT", "S6179999MTXT"}));
    ASSERT_EQ(sent.size(), 4);
    // The guest number is left-aligned in 8 and the message number right-aligned in 6, followed by
    // date, time with seconds, a 24-character name and six flags.
    EXPECT_EQ(sent[0], QStringLiteral("S6170000MHDR4711        42010526121400") + Pad("Mr Smith", 24) + "NNNNNN");
    EXPECT_EQ(sent[1], QStringLiteral("S6170001MCLR    42") + QString(72, u' '));
    // Header 12, message number 6 and text 64 make 82, so even a short last piece would have to be
    // filled up to keep this length.
    EXPECT_EQ(sent[2].size(), 82);
    EXPECT_EQ(sent[2].left(18), QStringLiteral("S6170002MTXT    42"));
    // Two messages: the parts run on through the answer.
    EXPECT_EQ(
        Headers(send(MessageDoc(Message("1", QStringLiteral("Hi")) + Message("2", QStringLiteral("Ho"))))),
        (QStringList{"S6170000MHDR", "S6170001MCLR", "S6170002MTXT", "S6170003MHDR", "S6170004MCLR", "S6179999MTXT"}));
    // A long text is cut after the fourth piece.
    EXPECT_EQ(send(MessageDoc(Message("1", QString(400, u'x')))).size(), 2 + 4);
    // No message with text.
    EXPECT_EQ(send(MessageDoc(Message("1", QString()))), QStringList{QStringLiteral("S6179999ERR 11")});
    EXPECT_EQ(send(MessageDoc(QString())), QStringList{QStringLiteral("S6179999ERR 11")});
    // Wide fields.
    startAs(QStringLiteral("MNE"), QStringLiteral("MNE_FieldLength=\"1\""));
    const QStringList wide = send(MessageDoc(Message("42", QStringLiteral("Hi"))));
    ASSERT_EQ(wide.size(), 3);
    // Both numbers now take 10 characters, guest left-aligned and message right-aligned, which
    // puts 14 blanks between 4711 and 42.
    EXPECT_EQ(wide[0].mid(12, 20), QStringLiteral("4711              42"));
    EXPECT_EQ(wide[1].mid(12, 10), QStringLiteral("        42"));
}

// Actions are what the driver passes on to the host, answers are what it queues for the device. A
// request that the host has to answer first raises an action and has no answer yet.
struct ReceiveCase
{
    const char *typeAttrs;
    const char *record;
    std::vector<const char *> actions;
    QStringList answers;
};

TEST_F(MneTest, EveryRecordOfTheSystemRaisesItsActionAndIsAnswered)
{
    // A record is confirmed at once when nothing more is needed, as for HSKP, MSGD, WAKE or CONF.
    // DISP, STAT, MSGR, POST and XCKO wait for the host and pass it the PostNum that its reply
    // needs. CONF counts only with a 2: Y gives OK, N gives NR, another letter UR, while a 1 is
    // ignored without a VER. A VER or a record shorter than its header is dropped, since answering
    // a VER could go on for ever. Swap option 1 confirms INIT without raising a resync.
    const ReceiveCase cases[] = {
        {"",
         "S6179999DISP   101     1",
         {R"(<PostInquiry PostInformation="1" RequestType="224" MaximumGuestsNum="6" PostNum="S6179999DISP   101"/>)",
          R"(<GuestBillRequest RoomNum="101" GuestNum="1" PostNum="S617"/>)"},
         {}},
        {"",
         "S6069999STAT101   ",
         {R"(<PostInquiry PostInformation="101" RequestType="208" MaximumGuestsNum="6" PostNum="S6069999STAT101   "/>)"},
         {}},
        {"", "S0019999HSKP103   01", {R"(<RoomEquipment RoomNum="103" RoomStatus="1"/>)"}, {"S0019999VER "}},
        {"",
         "S6179999MSGR   101     1",
         {R"(<GuestMessRequest RoomNum="101" GuestNum="1" PostNum="S617" RequestType="0"/>)"},
         {}},
        {"", "S6179999MSGD00000118000062", {R"(<GuestMessDelete GuestNum="118" MessageId="62"/>)"}, {"S6179999VER "}},
        {"MNE_FieldLength=\"1\"",
         "S6179999MSGD00000001180000000062",
         {R"(<GuestMessDelete GuestNum="118" MessageId="62"/>)"},
         {"S6179999VER "}},
        {"",
         "S0019999POST101   26PayTV Chn. B        0000925",
         {R"(<PostSimple RoomNum="101" SalesOutlet="26" ClearText="PayTV Chn. B" TotalAmount="925" PostType="C" PostNum="S0019999POST101   "/>)"},
         {}},
        {"",
         "00019999WAKE201   S0730031524",
         {R"(<WakeupSet RoomNum="201" Date="240315" Time="073000"/>)"},
         {"00019999VER "}},
        {"",
         "00019999WAKE201   D0730031524",
         {R"(<WakeupClear RoomNum="201" Date="240315" Time="073000"/>)"},
         {"00019999VER "}},
        {"", "S0229999CONF201   2Y", {R"(<WakeupResult RoomNum="201" AnswerStat="OK"/>)"}, {"S0229999VER "}},
        {"", "S0229999CONF201   2N", {R"(<WakeupResult RoomNum="201" AnswerStat="NR"/>)"}, {"S0229999VER "}},
        {"", "S0229999CONF201   2?", {R"(<WakeupResult RoomNum="201" AnswerStat="UR"/>)"}, {"S0229999VER "}},
        {"", "S0229999CONF201   1Y", {}, {}},
        {"",
         "S7899999XCKO101   00001000    1050",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1000" BalanceAmount="10.50" PostNum="S789"/>)"},
         {}},
        {"",
         "S7899999XCKO101   00001000",
         {R"(<GuestRemoteChko RoomNum="101" GuestNum="1000" BalanceAmount="0" PostNum="S789"/>)"},
         {}},
        {"", "S0059999STRT", {}, {"S0059999VER "}},
        {"", "S0059999TEST", {}, {"S0059999VER "}},
        {"", "S0059999VER ", {}, {}},
        {"", "S005999", {}, {}},
        {"", "S0069999INIT", {R"(<DataResync Date="260105" Time="120000" RequestType="312"/>)"}, {"S0069999VER "}},
        {"MNE_DBSwap_Option=\"1\"", "S0069999INIT", {}, {"S0069999VER "}},
    };
    for (const ReceiveCase &c : cases) {
        startAs(QStringLiteral("MNE"), QString::fromLatin1(c.typeAttrs));
        QStringList actions;
        // The answers are collected together with the actions of the same record, so one call
        // checks both sides. The header of an answer repeats the sequence and part of its record.
        EXPECT_EQ(answersTo(QString::fromLatin1(c.record), &actions), c.answers) << c.record;
        EXPECT_EQ(actions, ActionTexts(c.actions)) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(MneTest, ACreditPostingIsShownAndStillPosted)
{
    QStringList actions;
    // The notice does not replace the posting: one action still goes to the host. No VER is queued
    // yet, because for a POST it comes only with the PostAnswer.
    EXPECT_TRUE(answersTo(QStringLiteral("S0019999POST101   99Refund              0000500"), &actions).isEmpty());
    ASSERT_EQ(actions.size(), 1);
    EXPECT_TRUE(actions[0].contains(QStringLiteral("SalesOutlet=\"99\"")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl1Plain, QStringLiteral("Attention: Received credit postings!!!")));
}

TEST_F(MneTest, ARecordWithAnEmptyNumberIsRefusedWithItsCode)
{
    // The code tells the field: 2 for the room, 5 for the guest, 11 for the message and 0 for an
    // unknown wake-up flag. A field filled with blanks, or one the record is too short to hold,
    // counts as empty.
    const struct
    {
        const char *record;
        const char *answer;
        const char *text;
    } cases[] = {
        {"S6069999LOOK      ", "S6069999ERR  2", "Invalid room number"},
        {"S6179999DISP   101", "S6179999ERR  5", "Invalid guest number"},
        {"S6179999DISP         1", "S6179999ERR  2", "Invalid room number"},
        {"S6179999MSGD        ", "S6179999ERR  5", "Invalid guest number"},
        {"S6179999MSGD00000118      ", "S6179999ERR 11", "Invalid message id"},
        {"S7899999XCKO101           1050", "S7899999ERR  5", "Invalid guest number"},
        {"S0019999POST      26", "S0019999ERR  2", "Invalid room number"},
        {"S0019999CONF      2Y", "S0019999ERR  2", "Invalid room number"},
        {"00019999WAKE201   X0730031524", "00019999ERR  0", "Unknown Wakeup Order Flag."},
    };
    for (const auto &c : cases) {
        QStringList actions;
        EXPECT_EQ(answersTo(QString::fromLatin1(c.record), &actions), QStringList{QLatin1String(c.answer)}) << c.record;
        // The check comes before the action is raised, so the host never sees a refused record.
        // The refusal appears on the monitor but is not an error of the driver.
        EXPECT_TRUE(actions.isEmpty()) << c.record;
        EXPECT_TRUE(sink.hasMon(MonErrMsg, QLatin1String(c.text))) << c.record;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
    // An INIT without its swap option is an error, without VER.
    DeleteConf(typePath(), QStringLiteral("MNE_DBSwap_Option"));
    // The option is read before the confirmation, so the device gets no VER for a resync that did
    // not happen.
    EXPECT_TRUE(answersTo(QStringLiteral("S0069999INIT")).isEmpty());
    EXPECT_EQ(sink.errors.size(), 1u);
    // The device's refusal and an unknown record are only shown.
    EXPECT_TRUE(answersTo(QStringLiteral("S0019999ERR  7")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("Received error code:\" 7\"")));
    EXPECT_TRUE(answersTo(QStringLiteral("S0019999CNFM101   W1")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("ParseMNEClass/Received/ - Unexpected RecordType:CNFM")));
}

} // namespace
