// The FCS driver on the rig: guest, room and audit records to the switch,
// the switch's records to actions, and the answers to its inquiries, bills
// and message requests.
#include "drivers/common/DriverRig.h"

#include "drivers/pbx/ParseFCSClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// Puts a schema reference right behind the root element's name. For a text starting with <GuestIn
// and a blank, end is 8 and name is the seven characters GuestIn, so the reference reads
// x-schema:GuestInSchema_O. The text must begin with the opening bracket, without leading blanks
// or a declaration. Child elements such as PostListItem keep their form.
QString WithSchemaRef(const char *xml)
{
    QString text = QString::fromUtf8(xml);
    const qsizetype end = text.indexOf(QRegularExpression(QStringLiteral("[ />]")));
    const QString name = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:") + name + QStringLiteral("Schema_O\""));
}

class FcsTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("FCS"), RegisterPbxDrivers); }
    // Needed after _MessageMode is set, because the set of schemas depends on it. Both caches are
    // emptied before SetSchemaCache fills them again, so that SchemaItemNum counts the schemas of
    // the current options and not a sum over several calls. A failed ASSERT leaves this helper but
    // not the test that called it.
    void reinit()
    {
        ASSERT_TRUE(driver->Init(col));
        driver->XmlOut()->ClearSchemaCache(QString());
        driver->XmlIn()->ClearSchemaCache(QString());
        driver->SetSchemaCache(driver->XmlOut(), driver->XmlIn());
    }
    QStringList out(const char *xml) { return send(WithSchemaRef(xml)); }
    // The cast is unchecked and relies on SetUp having started the driver under the name FCS.
    ParseFCSClass &fcs() { return static_cast<ParseFCSClass &>(*driver); }
};

TEST_F(FcsTest, GuestAndRoomRecords)
{
    const QString miller = QStringLiteral("Miller").leftJustified(30);
    // One row is an action and the complete list of records expected for it, in order; an empty
    // list means that nothing may be sent. The rows run through one driver, one after the other.
    // The equipment attributes are parallel lists split at the bar: in the first row 4711 with
    // status 1 gives a record 51, while 4712 with status 5 gives none.
    const struct
    {
        const char *action;
        // The room move shows the order the switch must see: the old room's equipment is released
        // first (1 and 3 with status 0 and 2, while 2 with status 1 is passed over), then record
        // 45 moves the guest, then the new room's equipment follows, 5 with status 2 as record 51
        // and 6 with status 3 as record 52.
        QStringList records;
    } cases[] = {
        {R"(<GuestIn RoomNum="101" GuestNum="4711" GuestName="Miller" EquipmentNumber="4711|4712" EquipmentPoolId="1|1" EquipmentStatus="1|5"/>)",
         {"37 101    1 0 " + miller + " E 0 00 4711     ", "51 101    4711     1"}},
        {R"(<GuestIn RoomNum="101" GuestNum="4711" GuestShareflag="Y" DefRef1="REF"/>)",
         {"37 101    1 1 " + QString(30, u' ') + " E 0 00 4711     REF     "}},
        {R"(<GuestIn RoomNum="101"/>)", {}},
        {R"(<GuestdataChange RoomNum="101" GuestNum="4711" GuestName="Miller"/>)",
         {"37 101    2 0 " + miller + " E 0 00 4711     "}},
        {R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestNum="4711" GuestName="Miller" EquipmentOldNumber="1|2|3" EquipmentOldPoolId="1|1|1" EquipmentOldStatus="0|1|2" EquipmentNumber="5|6" EquipmentPoolId="1|1" EquipmentStatus="2|3"/>)",
         {"51 101    1        0", "51 101    3        0", "45 102    2 0 " + miller + " E 0 00 101    4711    0",
          "51 102    5        1", "52 102    6       "}},
        {R"(<GuestOut RoomNum="101" GuestName="Miller" EquipmentNumber="7" EquipmentPoolId="1" EquipmentStatus="2"/>)",
         {"37 101    0 0 " + miller + " 0 0 00         ", "51 101    7        0"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="2" DoNotdisturb="Y"/>)", {"46 101    1", "42 101    0"}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" DoNotdisturb="1"/>)", {"42 101    1"}},
        {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)", {"43 101    06301"}},
        {R"(<WakeupSet RoomNum="101" Time="063000"/>)", {}},
        {R"(<DataresyncStart Date="260105"/>)", {"33"}},
        {R"(<DataresyncEnd Date="260105"/>)", {"34"}},
        {R"(<NightauditStart Date="260105"/>)", {"35"}},
        {R"(<NightauditEnd Date="260105"/>)", {"31"}},
        {R"(<DataThrough Cryptogram="59 101    06"/>)", {"59 101    06"}},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(out(c.action), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
    // A wake-up clear is sent although the type declares no schema for it.
    EXPECT_EQ(send(QStringLiteral(R"(<WakeupClear RoomNum="101"/>)")), QStringList({"43 101        0"}));
    // With a time, its four digits stand before the closing 0; without one, as above, those four
    // columns stay blank. Setting a wake-up closes the same record with 1.
    EXPECT_EQ(send(QStringLiteral(R"(<WakeupClear RoomNum="101" Time="0630"/>)")), QStringList({"43 101    06300"}));
}

// With both options set, the equipment number takes ten columns and a blank before the flag, where
// the table above shows eight and a blank. The guest name is left blank in the check-out record
// although the action carries one.
TEST_F(FcsTest, TheEnhancedFormatAndTheDidLength)
{
    setOption(QStringLiteral("_FormatSelector"), QStringLiteral("1"));
    setOption(QStringLiteral("_DID_Length"), QStringLiteral("10"));
    EXPECT_EQ(
        out(R"(<GuestOut RoomNum="101" GuestName="Miller" EquipmentNumber="7" EquipmentPoolId="1" EquipmentStatus="0"/>)"),
        QStringList({"37 101    0 0 " + QString(30, u' ') + " 0 0  00         ", "51 101    7          0"}));
}

// The lamp state in the action is not passed on directly. The driver sends no record and asks with
// PostNum RE and the room as PostInformation; the list that answers this inquiry produces record
// 36, as AnswersToInquiries shows.
TEST_F(FcsTest, TheLampAsksThePmsForTheMessageState)
{
    EXPECT_TRUE(out(R"(<RoomEquipment RoomNum="101" MessageLightstatus="1"/>)").isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_EQ(ActionText(sink.received[0]),
              ActionText(QStringLiteral(
                  R"(<PostInquiry PostNum="RE" PostInformation="101" RequestType="208" MaximumGuestsNum="6"/>)")));
}

// The driver looks at the host's link state, so the test sets it by hand before sending. LinkEnd
// gives record 32 in state -5 and nothing in state 0, which shows that the action alone does not
// decide.
TEST_F(FcsTest, LinkStartSendsTheAliveRecordAndLinkEndTheEndRecord)
{
    host.linkState = -3;
    EXPECT_EQ(send(QStringLiteral("<LinkStart/>")), QStringList({"31"}));
    // The start of the last action is compared, which leaves its attributes open.
    EXPECT_TRUE(sink.received.last().startsWith(QLatin1String("<LinkAlive")));
    host.linkState = -5;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), QStringList({"32"}));
    host.linkState = 0;
    EXPECT_TRUE(send(QStringLiteral("<LinkEnd/>")).isEmpty());
    EXPECT_TRUE(send(QStringLiteral("<LinkAlive/>")).isEmpty());
}

TEST_F(FcsTest, MessageSchemasByMessageMode)
{
    reinit();
    // The two caches are added up, so the test fixes the total and not how it is split: 20 without
    // messages, 23 in mode 1 and 24 in mode 2.
    const int base = driver->XmlOut()->SchemaItemNum() + driver->XmlIn()->SchemaItemNum();
    EXPECT_EQ(base, 20);
    setOption(QStringLiteral("_MessageMode"), QStringLiteral("1"));
    reinit();
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum() + driver->XmlIn()->SchemaItemNum(), base + 3);
    setOption(QStringLiteral("_MessageMode"), QStringLiteral("2"));
    reinit();
    EXPECT_EQ(driver->XmlOut()->SchemaItemNum() + driver->XmlIn()->SchemaItemNum(), base + 4);
}

TEST_F(FcsTest, SwitchRecordsBecomeActions)
{
    // The sample's 199810010922 becomes Date 981001 and Time 092200: the century is dropped and
    // zero seconds are added. Its last amount, 1886, is the sum of 1300, 130 and 456.
    const QString sample = QStringLiteral(
        "13 101      4 199810010922 00612 9450 3327    003456      1300       130       456      1886&");
    setOption(QStringLiteral("_FormatSelector"), QStringLiteral("1"));
    setOption(QStringLiteral("_ChargeRecordFormat"), QStringLiteral("1"));
    EXPECT_EQ(
        receive(sample),
        ActionTexts(
            {R"(<PostSimple PostType="C" PostNum="13" RoomNum="101" SalesOutlet="4" Date="981001" Time="092200" DialedDigits="00612 9450 3327" Duration="003456" Subtotal1="1300" ServiceCharge1="130" Tax1="456" TotalAmount="1886"/>)"}));
    // With this format the total is the first amount, 1300, and no longer the closing 1886. Asking
    // for value(0) yields an empty string if no action came, so a failure is reported without an
    // index out of range.
    setOption(QStringLiteral("_ChargeRecordFormat"), QStringLiteral("0"));
    EXPECT_TRUE(receive(sample).value(0).contains(QLatin1String("TotalAmount=\"1300\"")));
    // The table's records are laid out for this format, so the selector must go back before they
    // are received.
    setOption(QStringLiteral("_FormatSelector"), QStringLiteral("0"));
    // An empty action list means the record is dropped. Records without a date of their own get
    // the rig's time, 260105 at 120000. Leading zeros fall away in amounts (000001250 becomes
    // 1250) but stay in the minibar article 0012 and its count 002. The outlet MBR becomes M
    // without a text, while BAR is kept and COLA12 becomes its ClearText. Types 15 and 23 hold the
    // guest number at different columns yet lead to the same kind of inquiry.
    const struct
    {
        QString record;
        std::vector<const char *> actions;
    } cases[] = {
        {QStringLiteral("10"), {R"(<DataResync Date="260105" Time="120000" RequestType="312"/>)"}},
        {QStringLiteral("11 101    1&"), {R"(<RoomEquipment RoomNum="101" RoomStatus="1"/>)"}},
        {QStringLiteral("12 101    000001250 MBR"),
         {R"(<PostSimple PostType="C" PostNum="12" RoomNum="101" Date="260105" Time="120000" TotalAmount="1250" SalesOutlet="M"/>)"}},
        {QStringLiteral("12 101    000001250 BAR COLA12"),
         {R"(<PostSimple PostType="C" PostNum="12" RoomNum="101" Date="260105" Time="120000" TotalAmount="1250" SalesOutlet="BAR" ClearText="COLA12"/>)"}},
        {QStringLiteral("19 101    0012Cola                       002"),
         {R"(<PostSimple PostType="M" PostNum="19" RoomNum="101" Date="260105" Time="120000" MinibarArticle="0012" ClearText="Cola" MinibarArtNum="002"/>)"}},
        {QStringLiteral("15 101    35688   &"),
         {R"(<PostInquiry PostNum="15" PostInformation="35688" RequestType="224" MaximumGuestsNum="6"/>)"}},
        {QStringLiteral("23 101           35688   &"),
         {R"(<PostInquiry PostNum="23" PostInformation="35688" RequestType="224" MaximumGuestsNum="6"/>)"}},
        {QStringLiteral("16 101    35688   &"), {R"(<GuestBillRequest RoomNum="101" GuestNum="35688"/>)"}},
        {QStringLiteral("27 101"), {}},
        {QStringLiteral("99"), {}},
        {QString(), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
    EXPECT_TRUE(sink.errors.empty());
    // The table ended with an empty record, so 99 is received once more right before its monitor
    // line is looked for.
    receive(QStringLiteral("99"));
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record ignored.")));
    // The 16 comes from the table's bill request; the records 27 and 99 and the empty one after it
    // left the value alone. The answer to a bill depends on it, see BillsByTheirRequest.
    EXPECT_EQ(fcs().lastBillRequest(), QStringLiteral("16"));
}

TEST_F(FcsTest, MessageRequestsAndVoicemail)
{
    // Without messages a request is refused through the send queue.
    EXPECT_TRUE(receive(QStringLiteral("21 101    35688   &")).isEmpty());
    EXPECT_EQ(queued(), QStringList({"59 101    06"}));
    setOption(QStringLiteral("_MessageMode"), QStringLiteral("1"));
    reinit();
    EXPECT_EQ(receive(QStringLiteral("21 101    35688   &")),
              ActionTexts({R"(<GuestMessRequest RoomNum="101" GuestNum="35688" RequestType="0"/>)"}));
    // One voicemail record leads to two actions: the room's voicemail flag, and an inquiry for the
    // message state of the same kind the lamp uses, here under PostNum 14.
    EXPECT_EQ(
        receive(QStringLiteral("14 101    1")),
        ActionTexts({R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)",
                     R"(<PostInquiry PostNum="14" PostInformation="101" RequestType="208" MaximumGuestsNum="6"/>)"}));
    EXPECT_EQ(receive(QStringLiteral("25 101    051208 114530 1205")),
              ActionTexts({R"(<GuestMessDelete RoomNum="101" Date="051208" Time="114530" MessageId="1205"/>)"}));
}

// The PostNum of the list picks the record: 15 gives 38, 23 gives 46 or 53 depending on the
// format, and RE gives 36. A number outside these, such as 99, sends nothing and leaves an error
// line in the monitor.
TEST_F(FcsTest, AnswersToInquiries)
{
    const char *list15
        = R"(<PostList PostNum="15"><PostListItem RoomNum="101" GuestNum="35688" GuestName="Miller" GuestShareflag="Y" GuestArrival="260101" GuestDeparture="260110" MessageLightstatus="1" VoiceMail="Y"/></PostList>)";
    EXPECT_EQ(out(list15), QStringList({"38 101    0  " + QStringLiteral("Miller").leftJustified(30) + " 260101 260110"
                                        + QString(31, u' ') + " 1 1 0      0 35688   "}));
    EXPECT_EQ(out(R"(<PostList PostNum="23"><PostListItem RoomNum="101" GuestNum="35688" VideoRight="1"/></PostList>)"),
              QStringList({"46 101         0 1 1 1 1 1 0 35688   "}));
    setOption(QStringLiteral("_FormatSelector"), QStringLiteral("1"));
    // In this format the same inquiry is answered with record 53 instead of 46, and the balance
    // goes out in hundredths: 12.5 becomes 1250.
    EXPECT_EQ(
        out(R"(<PostList PostNum="23"><PostListItem RoomNum="101" GuestNum="35688" VideoRight="2" BalanceAmount="12.5"/></PostList>)"),
        QStringList({"53 101           35688    1 1 1 1      1250 0 0 0 0" + QString(39, u' ')}));
    setOption(QStringLiteral("_FormatSelector"), QStringLiteral("0"));
    EXPECT_EQ(
        out(R"(<PostList PostNum="RE"><PostListItem RoomNum="101" GuestNum="35688" MessageLightstatus="1"/></PostList>)"),
        QStringList({"36 101    1 0 35688   "}));
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(out(R"(<PostList PostNum="99"><PostListItem RoomNum="101" GuestNum="1"/></PostList>)").isEmpty());
    EXPECT_TRUE(sink.hasMon(MonErrMsg, QStringLiteral("ParseFCSClass/Send/ - error parsing PostList")));
    EXPECT_TRUE(out(R"(<PostAnswer PostNum="13" AnswerStat="OK"/>)").isEmpty());
    // This can hold only if the error line found two steps earlier is gone by now, so this answer
    // is judged on its own.
    EXPECT_TRUE(sink.mon.empty());
    out(R"(<PostAnswer PostNum="15" AnswerStat="UR"/>)");
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("ParseFCSClass/Send/ - Inquiry for unknown guest")));
}

TEST_F(FcsTest, MessagesGoInPartsOfAHundred)
{
    setOption(QStringLiteral("_MessageMode"), QStringLiteral("2"));
    reinit();
    // The length is chosen so that the last part is a short one: 250 splits into 100, 100 and 50.
    const QString text = QString(250, u'x');
    const QString xml
        = QStringLiteral(
              R"(<GuestMess RoomNum="101" GuestNum="35688" MessageId="1205" MessageText="%1" GuestName="Miller" Date="260105" Time="120000"/>)")
              .arg(text);
    // The byte array from toUtf8 is a temporary that lives until the end of this statement, long
    // enough for the helper to read it.
    const QStringList records = send(WithSchemaRef(xml.toUtf8().constData()));
    ASSERT_EQ(records.size(), 3);
    // The character at offset 146 is 1 while further parts follow and 0 in the last part.
    EXPECT_EQ(records[0].mid(146, 1), QStringLiteral("1"));
    EXPECT_EQ(records[1].mid(146, 1), QStringLiteral("1"));
    EXPECT_EQ(records[2].mid(146, 1), QStringLiteral("0"));
    // The head takes 45 columns: 10 for type and room, 7 each for date and time with their blanks,
    // 20 for the name and one more blank. With 100 columns of text and a blank behind it, that
    // leads to offset 146 for the flag tested above.
    EXPECT_EQ(records[0].left(45),
              QStringLiteral("44 101    260105 120000 ") + QStringLiteral("Miller").leftJustified(20) + u' ');
    EXPECT_EQ(records[0].size(), 165);
    // A message text answer without a message gives the same record as a refused request, but here
    // it is sent directly and not queued.
    EXPECT_EQ(out(R"(<GuestMessText RoomNum="101" GuestNum="35688"/>)"), QStringList({"59 101    06"}));
}

// The same bill is answered differently depending on the request received before it, so a receive
// must come ahead of each new way of answering. Request 16 gives one record 39 per item and a
// closing 40, request 20 a single record, and request 17 no record but a GuestRemoteChko action to
// the host.
TEST_F(FcsTest, BillsByTheirRequest)
{
    const char *bill
        = R"(<GuestBillBalance RoomNum="101" GuestNum="35688" AnswerStat="OK" BalanceAmount="30.5"><GuestBillItem ItemDescription="Room" ItemAmount="20" Date="260105" Time="120000"/><GuestBillItem ItemDescription="Bar" ItemAmount="10.5" Date="260105" Time="130000"/></GuestBillBalance>)";
    receive(QStringLiteral("16 101    35688   &"));
    const QStringList records = out(bill);
    // ASSERT is used because the records are indexed below. The error list may be empty even when
    // the count is wrong, so it is tested before its first entry is printed.
    ASSERT_EQ(records.size(), 3) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    EXPECT_TRUE(records[0].startsWith(QStringLiteral("39 101    ") + QStringLiteral("Room").leftJustified(20)));
    // The balance 30.5, the sum of the items 20 and 10.5, is written as 3050.
    EXPECT_EQ(records[2].left(29), QStringLiteral("40 101         3050 35688   "));
    receive(QStringLiteral("20 101    35688   &"));
    EXPECT_EQ(out(bill).size(), 1);
    receive(QStringLiteral("17 101    35688   &"));
    EXPECT_TRUE(out(bill).isEmpty());
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].startsWith(QLatin1String("<GuestRemoteChko")));
    EXPECT_EQ(out(R"(<GuestRemoteChko RoomNum="101" GuestNum="35688" AnswerStat="OK"/>)"),
              QStringList({"41 101    1 35688 "}));
    EXPECT_EQ(out(R"(<GuestRemoteChko RoomNum="101" GuestNum="35688" AnswerStat="NR"/>)"),
              QStringList({"59 101    05"}));
    // The last request was 17, so 16 has to come in again for the refused bill to be answered as a
    // bill. It then ends in 03, while the refused check-out above ends in 05.
    receive(QStringLiteral("16 101    35688   &"));
    EXPECT_EQ(out(R"(<GuestBillBalance RoomNum="101" GuestNum="35688" AnswerStat="NR" BalanceAmount="1"/>)"),
              QStringList({"59 101    03"}));
}

} // namespace
