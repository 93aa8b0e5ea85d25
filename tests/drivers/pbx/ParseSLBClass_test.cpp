// The SLB driver on the rig: actions to op-coded messages under its
// options, the box's voicemail, room-status, wake-up and call records to
// actions, and the link start that declares the link alive at once.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseSLBClass.h"
#include "drivers/pbx/PbxDrivers.h"

#include <gtest/gtest.h>

#include <map>

using namespace qor;
using namespace qortest;

namespace {

using Options = std::map<QString, QString>;

// The fixture starts the SLB driver before each test, so the tests begin with a running driver and
// change options from there.
class SlbDriverTest : public DriverRig
{
protected:
    void SetUp() override { start(QStringLiteral("SLB"), RegisterPbxDrivers); }
    // Writes the given options and runs Init again on the same driver. Options that are not named
    // keep the value they had, which is why the table test first restores its base set and then
    // adds the options of the case.
    void restart(const Options &options)
    {
        for (const auto &[key, value] : options)
            setOption(key, value);
        // Emptied first so that the message below shows an error of this Init and not an older
        // one, and emptied again afterwards so that the test starts counting from nothing.
        sink.clear();
        ASSERT_TRUE(driver->Init(col)) << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
        sink.clear();
    }
};

// Adds the schema name that belongs to an action's root element. In <GuestOut RoomNum="101"/> the
// first blank is at 9, so the root is the eight characters behind the bracket and the schema
// becomes GuestOutSchema_O. An element without attributes has no blank, and the slash marks the
// end of its name instead.
QString Out(const QString &xml)
{
    QString text = xml;
    const qsizetype end = text.indexOf(u' ') > 0 ? text.indexOf(u' ') : text.indexOf(u'/');
    const QString root = text.mid(1, end - 1);
    return text.insert(end, QStringLiteral(" xmlns=\"x-schema:%1Schema_O\"").arg(root));
}

// A call record behind op-code 10 in the layout of the declared positions.
QString CallRecord(const char *type, const char *ext, const char *trunk, const char *hourMinute, const char *duration,
                   const char *dialled, const char *pulses)
{
    QString line(116, u' ');
    // Positions count from 1, as in the record layout. An empty text replaces nothing and leaves
    // its field blank, which the cases use for a missing trunk, missing digits or missing pulses.
    auto put = [&line](qint32 position, const char *text) {
        const QString value = QString::fromLatin1(text);
        line.replace(position - 1, value.size(), value);
    };
    put(1, "10");
    put(3, type);
    put(12, ext);
    put(20, trunk);
    // The date has no year and puts the month first: "03/04" comes out as 260304, with the year
    // taken from the rig's clock.
    put(40, "03/04");
    put(46, hourMinute);
    put(52, duration);
    put(61, dialled);
    put(106, pulses);
    return line;
}

// The options are laid over the base set of the test, so a case names just what differs from it.
// The records are compared as a whole list, in order.
struct SendCase
{
    Options options;
    const char *action;
    QStringList records;
};

// Walks through the guest, room and wake-up actions under the options that switch names, VIP
// codes, language and data changes on or off.
TEST_F(SlbDriverTest, ActionsBecomeOpCodedMessages)
{
    // "Alpha, Bert" has 11 characters and is filled with six blanks to the field length of 17, the
    // number that follows the closing quote.
    const QString name17 = QStringLiteral("\"Alpha, Bert      \" 17");
    const Options noName{{"_Use_Call_Party_Name_Display", "N"}};
    const Options vip{{"_Send_VIPCode", "Y"}};
    // The room takes five places from the right, so 101 gets two blanks in front and 123456 loses
    // its first digit. In a name "#" and ":" become blanks. Forwarding status 3 depends on the
    // event: at check-in it sends the number, at check-out it sends FD OF, while 1 and 0 mean the
    // number and off in both. In a move the old room is cleared at the end, but not when its share
    // flag is Y.
    const std::vector<SendCase> cases = {
        {{},
         R"(<GuestIn RoomNum="101" GuestName="Alpha" GuestFirstname="Bert" GuestLanguage="DE"/>)",
         {"60SE ST   101 PR", "50SE CP   101 " + name17 + " LA DE CH IN"}},
        {{},
         R"(<GuestIn RoomNum="123456" GuestFormattedname="Dr #A:B" GuestFirstname="C"/>)",
         {"60SE ST 23456 PR", "50SE CP 23456 \"Dr  A B, C       \" 17 LA EN CH IN"}},
        {noName, R"(<GuestIn RoomNum="101" GuestName="Alpha"/>)", {"60SE ST   101 PR", "60SE ST   101 CO OF"}},
        {{{"_Send_VIPCode", "Y"}, {"_Use_Call_Party_Name_Display", "N"}},
         R"(<GuestIn RoomNum="101" GuestVip="1" SwapFlag="Y" EquipmentNumber="4711|4712|4713" EquipmentStatus="1|0|3"/>)",
         {"60SE ST   101 PR", "60SE ST   101 CO OF", "60SE ST   101 VI ON", "80IS QV   101", "60SE ST   101 FD 4711",
          "60SE ST   101 FD OF", "60SE ST   101 FD 4713"}},
        {{},
         R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentNumber="4711|4712|4713" EquipmentStatus="1|0|3"/>)",
         {"60SE ST   101 FD 4711", "60SE ST   101 FD OF", "60SE ST   101 FD OF"}},
        {{{"_Checkout_NameFieldContent", "1"}},
         R"(<GuestOut RoomNum="101"/>)",
         {"50SE CP   101 \"Room Vacant      \" CH OU"}},
        {{{"_Use_Call_Party_Name_Display", "N"}, {"_Send_VIPCode", "Y"}},
         R"(<GuestOut RoomNum="101"/>)",
         {"60SE ST   101 CO ON", "60SE ST   101 VI OF"}},
        {{{"_Send_LanguageCode", "N"}},
         R"(<GuestdataChange RoomNum="101" GuestName="Alpha" GuestFirstname="Bert"/>)",
         {"50SE CP   101 " + name17}},
        {{{"_Send_GuestdataChange", "N"}}, R"(<GuestdataChange RoomNum="101" GuestName="Alpha"/>)", {}},
        {vip,
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestName="Alpha" EquipmentOldNumber="4711" EquipmentOldStatus="3"/>)",
         {"60SE ST   101 FD OF", "50SE CP   102 \"Alpha            \" 17 LA EN CH IN", "60SE ST   102 VI OF",
          "60IS CM AL 101 102", "50SE CP   101 \"                 \" CH OU", "60SE ST   101 VI OF"}},
        {{},
         R"(<GuestdataChange RoomNum="102" RoomOldNum="101" GuestShareflag="Y" GuestShareflagOld="Y"/>)",
         {"50SE CP   102 \"                 \" 17 LA EN CH IN", "60IS CM VM 101 102"}},
        {{},
         R"(<RoomEquipment RoomNum="101" ClassofService="1" DoNotdisturb="01" MessageLightstatus="0"/>)",
         {"60SE ST   101 E1 ON", "82SE ST   101 DN ON", "80SE ST   101 MW OF"}},
        {{}, R"(<RoomEquipment RoomNum="101" ClassofService="*1" DoNotdisturb="*1" MessageLightstatus="*1"/>)", {}},
        {{}, R"(<RoomEquipment RoomNum="101" ClassofService="7"/>)", {"60SE ST   101 CO OF"}},
        {{}, R"(<WakeupSet RoomNum="101" Time="071500"/>)", {"70SE WA   101 TI 0715"}},
        {{}, R"(<WakeupClear RoomNum="101"/>)", {"70SE WA   101 TI OF"}},
        {{}, R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const SendCase &c : cases) {
        // The base set comes first because options outlive their case; without it a VIP code
        // switched on in one case would add messages to the next.
        restart({{"_Send_VIPCode", "N"},
                 {"_Use_Call_Party_Name_Display", "Y"},
                 {"_Send_LanguageCode", "Y"},
                 {"_Send_GuestdataChange", "Y"},
                 {"_Checkout_NameFieldContent", "0"}});
        restart(c.options);
        EXPECT_EQ(send(Out(QString::fromUtf8(c.action))), c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action << (sink.errors.empty() ? "" : sink.errors[0].descr.toStdString());
    }
}

// Three numbers with two statuses: the first two messages have already gone when the third finds
// no status. They stay sent, and the action ends with one error and bit 64 in its result.
TEST_F(SlbDriverTest, AStatusListShorterThanTheNumbersEndsTheAction)
{
    qint32 result = 0;
    EXPECT_EQ(send(Out(R"(<GuestOut RoomNum="101" GuestShareflag="Y" EquipmentNumber="1|2|3" EquipmentStatus="1|0"/>)"),
                   &result),
              QStringList({"60SE ST   101 FD 1", "60SE ST   101 FD OF"}));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].source, QStringLiteral("ParseSLBClass/Send/"));
    EXPECT_EQ(result & 64, 64);
}

// Voicemail, room-status and wake-up records, good and bad. The bad ones are answered with a
// monitor line at most and do not raise an error.
TEST_F(SlbDriverTest, RecordsFromTheBoxBecomeActions)
{
    struct Case
    {
        const char *record;
        std::vector<const char *> actions;
        // A null pointer leaves the monitor unchecked for this record; it does not claim that no
        // line was written.
        const char *monitor;
    };
    // 14 characters and 16 blanks make 30, so a code added to it stands at 31 and 32.
    const QString wakeup = QStringLiteral("10WA CH    101") + QString(16, u' ');
    const Case cases[] = {
        {"80IS VC 101 1 3", {}, "Received unexpected record type (1). Processing aborted."},
        {"10IS VC 101 1 3", {R"(<RoomEquipment RoomNum="101" VoiceMail="Y"/>)"}, "Received voicemail record: VC"},
        {"10IS VC 101 0 3", {R"(<RoomEquipment RoomNum="101" VoiceMail="N"/>)"}, nullptr},
        {"10IS VC 101 1", {}, "Invalid unread field (1). Processing aborted."},
        {"10IS VC 101 X1 3", {}, "Invalid unread field (2). Processing aborted."},
        {"10IS VC 12345678 1 3", {}, "Invalid extension. Processing aborted."},
        {"10IS QV   101", {}, "Received voicemail record: QV"},
        {"20ST     101 PR MI       0",
         {R"(<RoomEquipment RoomNum="101" RoomStatus="2"/>)"},
         "Received roomstatus record."},
        {"20ST     101 NS", {}, nullptr},
        {"20ST-C   101 PR", {}, nullptr},
        {"10 &   00012", {}, "Received part of charge record. Processing aborted."},
        {"10L  101", {}, "Received unexpected record type (2). Processing aborted."},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(receive(QString::fromLatin1(c.record)), ActionTexts(c.actions)) << c.record;
        if (c.monitor) {
            bool shown = false;
            // Looks through the whole monitor for one line equal to the expected text, because a
            // record may write several lines.
            for (const MonLine &line : sink.mon)
                shown |= line.value.toString() == QString::fromLatin1(c.monitor);
            EXPECT_TRUE(shown) << c.record;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }

    // Wake-up records: the code at 31-32, the room from 11.
    auto wa = [&](const char *code, const QString &tail = QString()) {
        return (wakeup + QString::fromLatin1(code) + tail);
    };
    // The expected texts have their attributes in alphabetical order, which is the form receive
    // gives back, so a new expectation has to follow it too.
    EXPECT_EQ(receive(wa("AN")), QStringList({R"(<WakeupResult AnswerStat="OK" RoomNum="101"/>)"}));
    EXPECT_EQ(receive(wa("BL")), QStringList({R"(<WakeupResult AnswerStat="UR" RoomNum="101"/>)"}));
    EXPECT_EQ(receive(wa("RE")), QStringList({R"(<WakeupResult AnswerStat="NR" RoomNum="101"/>)"}));
    EXPECT_EQ(receive(wa("DE")), QStringList({R"(<WakeupClear RoomNum="101"/>)"}));
    // The clock stands at 12:00 on 2026-01-05.
    EXPECT_EQ(receive(wa("EN", QStringLiteral("         06:30"))),
              QStringList({R"(<WakeupSet Date="260106" RoomNum="101" Time="063000"/>)"}));
    EXPECT_EQ(receive(wa("EN", QStringLiteral("         13:30"))),
              QStringList({R"(<WakeupSet Date="260105" RoomNum="101" Time="133000"/>)"}));
    // Here the code at 31 is " C", behind TERM at 26, and the word at 43 decides: NONE clears the
    // wake-up, while another word such as SOME leads to no action.
    QString cleared
        = wakeup.left(25) + QStringLiteral("TERM ") + QStringLiteral(" C") + QString(10, u' ') + QStringLiteral("NONE");
    EXPECT_EQ(receive(cleared), QStringList({R"(<WakeupClear RoomNum="101"/>)"}));
    cleared.replace(42, 4, QStringLiteral("SOME"));
    EXPECT_TRUE(receive(cleared).isEmpty());
    EXPECT_TRUE(receive(wa("XX")).isEmpty());
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("W/Up record not supported.")));
}

// Covers plain calls, calls reported in a start and an end record that are joined through the
// trunk table, and digits that are really minibar charges.
TEST_F(SlbDriverTest, CallRecordsBecomePostings)
{
    EXPECT_EQ(
        receive(CallRecord("N ", "0101", "003", "07:15", "00:02:30", "0041223", "00012")),
        QStringList(
            {R"(<PostSimple Date="260304" DialedDigits="0041223" Duration="000230" MeterPulse="12" PostRoute="003" PostType="T" RoomNum="0101" Time="071500"/>)"}));
    // A start record is posted and kept; its end record takes its digits
    // and both durations, and frees the slot for the next start.
    EXPECT_EQ(receive(CallRecord("S ", "200", "003", "07:15", "00:01:10", "0041555", "2")).size(), 1);
    // The end record on trunk 003 brings no digits and two minutes of its own. The kept start adds
    // 0041555 and its 1:10, so the posting shows 000310. The room is that of the end record, 101
    // and not 200.
    EXPECT_EQ(
        receive(CallRecord("X ", "101", "003", "07:20", "00:02:00", "", "")),
        QStringList(
            {R"(<PostSimple Date="260304" DialedDigits="0041555" Duration="000310" MeterPulse="0" PostRoute="003" PostType="T" RoomNum="101" Time="072000"/>)"}));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Trunk check (2) found:003 DD:0041555 DU:000310")));
    auto *slb = dynamic_cast<ParseSLBClass *>(driver.get());
    ASSERT_NE(slb, nullptr);
    // A trunk of "|" marks a free entry. The start record on trunk 004 below must take this entry
    // again instead of adding a new one, as its monitor line shows.
    EXPECT_EQ(slb->trunkTable().entries()[0].trunk, QStringLiteral("|"));
    receive(CallRecord("S ", "200", "004", "07:15", "00:01:10", "0041555", "2"));
    EXPECT_TRUE(sink.hasMon(7, QStringLiteral("Add trunk (reuse):004 DD:0041555 DU:000110")));
    // Trunk 009 has no kept start, so the posting has just this record's two minutes. Its own
    // digits 77 are not posted.
    EXPECT_EQ(
        receive(CallRecord("E ", "101", "009", "07:20", "00:02:00", "77", "1")),
        QStringList(
            {R"(<PostSimple Date="260304" Duration="000200" MeterPulse="1" PostRoute="009" PostType="T" RoomNum="101" Time="072000"/>)"}));

    // Digits that begin with 88 are now read as a charge. In 881012 the 1 is the outlet and 012
    // the amount, posted as type C. In 889312 the 9 is the outlet, 3 the count and 12 the article,
    // posted as type M. A blank trunk becomes "_".
    setOption(QStringLiteral("_Minibar_Access_Code"), QStringLiteral("88"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_EQ(
        receive(CallRecord("N ", "101", "003", "07:15", "00:00:05", "881012", "")),
        QStringList(
            {R"(<PostSimple Date="260304" DialedDigits="881012" PostRoute="003" PostType="C" RoomNum="101" SalesOutlet="1" Time="071500" TotalAmount="12"/>)"}));
    EXPECT_EQ(
        receive(CallRecord("N ", "101", "", "07:15", "00:00:05", "889312", "")),
        QStringList(
            {R"(<PostSimple Date="260304" DialedDigits="889312" MinibarArtNum="3" MinibarArticle="12" PostRoute="_" PostType="M" RoomNum="101" SalesOutlet="9" Time="071500"/>)"}));
    EXPECT_TRUE(receive(CallRecord("N ", "101", "003", "07:15", "00:00:05", "88X", "")).isEmpty());
    EXPECT_TRUE(sink.hasMon(2, QStringLiteral("Minibar: Invalid charge format.")));
    // With a trunk code set, digits that were a good charge before are ignored when they arrive on
    // another trunk; 003 is not MB.
    setOption(QStringLiteral("_Minibar_Trunk_Code"), QStringLiteral("MB"));
    ASSERT_TRUE(driver->Init(col));
    EXPECT_TRUE(receive(CallRecord("N ", "101", "003", "07:15", "00:00:05", "881012", "")).isEmpty());
    EXPECT_TRUE(sink.hasMon(6, QStringLiteral("Minibar: Invalid trunk number, record ignored.")));
}

// Uses an object of its own, so no multiplier from an earlier Init can stand in for the text that
// is no number. Init still succeeds, and the amount of 12 is posted as 0.
TEST_F(SlbDriverTest, ANonNumericMultiplierOnANewObjectPostsNothing)
{
    setOption(QStringLiteral("_Minibar_Multiplier"), QStringLiteral("many"));
    setOption(QStringLiteral("_Minibar_Access_Code"), QStringLiteral("88"));
    setOption(QStringLiteral("_TrunkStart"), QStringLiteral("0"));
    setOption(QStringLiteral("_NameFieldLength"), QStringLiteral("17"));
    ParseSLBClass fresh;
    // The sink is attached before Init so that it also receives what Init reports. The rig's start
    // is not used for this object, so the steps are done by hand and in this order.
    fresh.SetParseEvt(&sink);
    ASSERT_TRUE(fresh.Init(col));
    fresh.SetSchemaCache(fresh.XmlOut(), fresh.XmlIn());
    sink.clear();
    fresh.Received(CallRecord("N ", "101", "003", "07:15", "00:00:05", "881012", ""));
    ASSERT_EQ(sink.received.size(), 1);
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("TotalAmount=\"0\"")));
    // The trunk still starts at 20.
    EXPECT_TRUE(sink.received[0].contains(QStringLiteral("PostRoute=\"003\"")));

    // Unlike the multiplier, a text here makes Init itself fail, with a single error.
    setOption(QStringLiteral("_Minibar_Dialed_Digits"), QStringLiteral("four"));
    sink.clear();
    EXPECT_FALSE(fresh.Init(col));
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_EQ(sink.errors[0].msgBox, 50);
}

// Shows that LinkStart has no effect at link state 0 and that at -3 the driver reports the link
// alive without sending a record to the box first.
TEST_F(SlbDriverTest, LinkStartDeclaresTheLinkAliveAtOnce)
{
    host.linkState = 0;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
    host.linkState = -3;
    // A wake-up is made to fail before the link start. The empty result of LinkStart below then
    // shows that this driver does not send the failed record again.
    sink.sendResultBits = 4;
    send(Out(R"(<WakeupSet RoomNum="101" Time="063000"/>)"));
    sink.sendResultBits = 0;
    EXPECT_TRUE(send(QStringLiteral("<LinkStart/>")).isEmpty());
    // One opening action, 13 in between and LinkAlive at the end. The order matters: the link is
    // declared alive after the others have gone out.
    ASSERT_EQ(sink.received.size(), 1u + 13u + 1u);
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("VerNum=\"2.3\"")));
    EXPECT_TRUE(sink.received.first().contains(QStringLiteral("FktLogo=\"SLB\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    // A LinkAlive sent to the driver is answered with a single LinkStart.
    send(QStringLiteral("<LinkAlive/>"));
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_TRUE(sink.received.first().startsWith(QStringLiteral("<LinkStart")));
}

} // namespace

// Do-not-disturb and the lamp are on for the number 1, whatever text writes
// it; text that is no number is not 1. The class of service picks its code
// by the text itself.
TEST_F(SlbDriverTest, LampAndDoNotDisturbAreComparedAsNumbersTheClassAsText)
{
    // Sends the same text once as do-not-disturb and once as lamp, since both follow one rule.
    // They differ in the op-code, 82 for the first and 80 for the second, and neither may raise an
    // error.
    const auto walk = [&](const char *text, bool one) {
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", text))),
                  QStringList({one ? "82SE ST   101 DN ON" : "82SE ST   101 DN OF"}));
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", text))),
                  QStringList({one ? "80SE ST   101 MW ON" : "80SE ST   101 MW OF"}));
        EXPECT_TRUE(sink.errors.empty());
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        walk(f.text, f.number == 1);
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        walk(text, false);
    }
    // The class is matched character by character: "0" and "1" find their codes, while "00", "0.0"
    // and "1.0" have the same values and still fall to CO OF, as "x" does.
    const std::pair<const char *, const char *> classes[] = {
        {"0", " CO ON"}, {"00", " CO OF"}, {"0.0", " CO OF"}, {"1", " E1 ON"},
        {"1.0", " CO OF"}, {"2", " E2 ON"}, {"x", " CO OF"},
    };
    for (const auto &[text, code] : classes)
        EXPECT_EQ(send(Out(WithFlag(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", text))),
                  QStringList({QStringLiteral("60SE ST   101") + QLatin1String(code)}))
            << text;
}
