// The EBP driver on the rig: actions to the switch's records with their
// sequence numbers, the switch's records to actions in both charge layouts,
// the link start and the errors it reports.
#include "drivers/common/DriverRig.h"
#include "drivers/common/FlagTexts.h"

#include "core/QorErrorModule.h"
#include "drivers/pbx/ParseEBPClass.h"
#include "drivers/pbx/PbxDrivers.h"
#include "layers/KeptLinkRecords.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

// A record of the length with the texts at their positions (from 1).
QString Place(int length, std::initializer_list<std::pair<int, const char *>> fields)
{
    QString record(length, u' ');
    for (const auto &[position, text] : fields) {
        const QString t = QString::fromUtf8(text);
        // The text overwrites blanks already there, so the columns behind it stay where they are.
        // An empty text changes nothing, which is how Cil2 leaves its account field blank.
        record.replace(position - 1, t.size(), t);
    }
    return record;
}

// The head of the records the driver writes on the rig's clock.
QString Head(const char *type, const char *seq, const char *room)
{
    // The head takes 24 characters, so what follows starts at index 24. The room is cut to four:
    // 10123 goes out as 1012.
    return QString::fromLatin1(type) + u' ' + QString::fromLatin1(seq) + QStringLiteral(" 260105 1200 ")
           + QString::fromLatin1(room).leftJustified(4, u' ', true) + u' ';
}

// Name 35, both dates 6, language 3 and VIP 1, with their blanks and the closing 0, make 58;
// behind the head of 24 that is the 82 checked below. Only the name is padded, so the other texts
// must come in full width.
QString GuestTail(const char *name, const char *arrival, const char *departure, const char *lang, const char *vip)
{
    return QString::fromUtf8(name).leftJustified(35, u' ', true) + u' ' + QString::fromLatin1(arrival) + u' '
           + QString::fromLatin1(departure) + u' ' + QString::fromLatin1(lang) + u' ' + QString::fromLatin1(vip)
           + QStringLiteral(" 0 ");
}

// A charge record of the CIL2 layout.
QString Cil2(const char *callType, const char *charge, const char *account = "")
{
    return Place(110, {{1, "00"},
                       {4, "004"},
                       {8, "260104"},
                       {15, "2359"},
                       {20, "101"},
                       {25, "12345"},
                       {31, "0007"},
                       {41, "0049301234567"},
                       {62, callType},
                       {64, account},
                       {92, charge},
                       {106, "701"}});
}

// A charge record of the CIL3/4 layout, 170 characters.
QString Cil3(const char *mark, const char *account)
{
    return Place(170, {{1, "00"},
                       {4, "004"},
                       {8, "260104"},
                       {15, "0815"},
                       {20, "101"},
                       {25, "  123"},
                       {31, "0000"},
                       {41, "0049301234567890"},
                       {66, "a"},
                       {94, mark},
                       {103, "0.10"},
                       {110, "701"},
                       {145, account}});
}

class EbpDriverTest : public DriverRig
{
protected:
    // Runs before each test with a new driver, so the sequence numbers start at 001 every time.
    void SetUp() override { start(QStringLiteral("EBP"), RegisterPbxDrivers); }
};

// The rows share one driver and its counter, so their order matters: adding, removing or moving a
// row that sends something shifts the numbers expected after it.
TEST_F(EbpDriverTest, ActionsBecomeRecordsWithRunningSequenceNumbers)
{
    struct Case
    {
        const char *action;
        QStringList records;
    };
    // One room action with three flags takes three numbers, 006 to 008, in the order class of
    // service, lamp, do not disturb. A row that sends nothing takes none, so 012 follows 011
    // across the "*0" row. The language gets a leading 0, DE giving 0DE, and EN stands in when it
    // is missing; a check-out sends 000 and today for both dates. A sharer's check-out goes down
    // only with the swap flag. A wake-up time follows 63 blanks, which puts it at column 88, where
    // the switch's own wake-up records carry it.
    const std::vector<Case> cases = {
        {R"(<GuestIn RoomNum="101" GuestName="Alpha" GuestArrival="260105" GuestDeparture="260110" GuestLanguage="DE" GuestVip="1"/>)",
         {Head("61", "001", "101") + GuestTail("Alpha", "260105", "260110", "0DE", "1")}},
        // Today and a week ahead without dates; the formatted name first,
        // with the characters the display reserves blanked; no VIP.
        {R"(<GuestdataChange RoomNum="10123" GuestName="Other" GuestFormattedname="Mr/Alpha#1*x\y"/>)",
         {Head("62", "002", "1012") + GuestTail("Mr Alpha 1 x y", "260105", "260112", "0EN", "0")}},
        {R"(<GuestIn RoomNum="101" GuestName="A very long guest name that goes past the field"/>)",
         {Head("61", "003", "101") + GuestTail("A very long guest name that goes pa", "260105", "260112", "0EN", "0")}},
        {R"(<GuestOut RoomNum="101"/>)", {Head("60", "004", "101") + GuestTail("", "260105", "260105", "000", "0")}},
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="Y"/>)",
         {Head("60", "005", "101") + GuestTail("", "260105", "260105", "000", "0")}},
        // A sharer leaves: nothing, and no number is taken.
        {R"(<GuestOut RoomNum="101" GuestShareflag="Y" SwapFlag="N"/>)", {}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="0" MessageLightstatus="1" DoNotdisturb="0"/>)",
         {Head("67", "006", "101"), Head("63", "007", "101"), Head("69", "008", "101") + QStringLiteral("11 ")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="3" MessageLightstatus="0" DoNotdisturb="1"/>)",
         {Head("68", "009", "101"), Head("64", "010", "101"), Head("69", "011", "101") + QStringLiteral("10 ")}},
        {R"(<RoomEquipment RoomNum="101" ClassofService="*0" MessageLightstatus="*1"/>)", {}},
        {R"(<WakeupSet RoomNum="101" Date="260106" Time="063000"/>)",
         {Head("65", "012", "101") + QString(63, u' ') + QStringLiteral("0630 ")}},
        {R"(<WakeupClear RoomNum="101" Time="0715"/>)",
         {Head("66", "013", "101") + QString(63, u' ') + QStringLiteral("0715 ")}},
        {R"(<WakeupClear RoomNum="101" Time="7"/>)",
         {Head("66", "014", "101") + QString(63, u' ') + QStringLiteral(" 7   ")}},
        {R"(<PostAnswer RoomNum="101" AnswerStat="OK"/>)", {}},
    };
    for (const Case &c : cases) {
        // Sent once and kept, because a second send for the failure text would use up another
        // number.
        const QStringList sent = send(QString::fromUtf8(c.action));
        EXPECT_EQ(sent, c.records) << c.action;
        EXPECT_TRUE(sink.errors.empty()) << c.action;
    }
    // Fixed lengths whatever the action leaves out: 24 of head and 58 of guest fields here, 24, 63
    // and 5 for the wake-up below.
    EXPECT_EQ(send(QStringLiteral(R"(<GuestIn RoomNum="1"/>)")).value(0).size(), 82);
    EXPECT_EQ(send(QStringLiteral(R"(<WakeupSet RoomNum="1" Time="0600"/>)")).value(0).size(), 92);
}

// Each send gives one record and takes one number. The 999th carries 999 and the 1000th is back at
// 001, since 000 is not used.
TEST_F(EbpDriverTest, SequenceRunsFrom999BackTo001)
{
    QString last;
    for (int i = 0; i < 1000; ++i)
        last = send(QStringLiteral(R"(<RoomEquipment RoomNum="1" MessageLightstatus="1"/>)")).value(0);
    // The number stands at index 3 to 5, behind the two-digit type and a blank.
    EXPECT_EQ(last.mid(3, 3), QStringLiteral("001"));
    EXPECT_EQ(send(QStringLiteral(R"(<RoomEquipment RoomNum="1" MessageLightstatus="1"/>)")).value(0).mid(3, 3),
              QStringLiteral("002"));
}

// The two items are set anew for each row without an Init, so the driver must look them up for
// every charge record.
TEST_F(EbpDriverTest, ChargeRecordsBecomePostings)
{
    struct Case
    {
        // "1" reads the record in the CIL3/4 layout, "0" in that of CIL2.
        const char *cil3;
        // "1" lets an account code take the place of the extension as the room posted to. With a
        // blank account the posting stays on 101, and with "0" a code that is present is ignored.
        const char *accountUsage;
        QString record;
        std::vector<const char *> actions;
    };
    // Shared by several rows: 12.345 and 0012.345 both post 1234, as leading zeros and the third
    // decimal fall away.
    const char *cil2Post
        = R"(<PostSimple RoomNum="101" Date="260104" Time="235900" Duration="012345" MeterPulse="7" DialedDigits="0049301234567" PostRoute="701" TotalAmount="1234" PostType="T"/>)";
    const std::vector<Case> cases = {
        {"0", "0", Cil2("a", "12.345"), {cil2Post}},
        {"0", "0", Cil2("8", "0012.345"), {cil2Post}},
        // Account codes post to the account in CIL2 when asked to.
        {"0",
         "1",
         Cil2("l", "12.345", "4711"),
         {R"(<PostSimple RoomNum="4711" Date="260104" Time="235900" Duration="012345" MeterPulse="7" DialedDigits="0049301234567" PostRoute="701" TotalAmount="1234" PostType="T"/>)"}},
        {"0", "1", Cil2("l", "12.345"), {cil2Post}},
        {"0", "0", Cil2("l", "12.345", "4711"), {cil2Post}},
        // Call types outside a-l and 1-8 are dropped without a word.
        {"0", "0", Cil2("m", "12.345"), {}},
        {"0", "0", Cil2("9", "12.345"), {}},
        {"0", "0", Cil2(" ", "12.345"), {}},
        {"1",
         "0",
         Cil3(" ", "ACC1"),
         {R"(<PostSimple RoomNum="101" Date="260104" Time="081500" MeterPulse="0" DialedDigits="0049301234567890" PostRoute="701" TotalAmount="10" PostType="T"/>)"}},
        {"1",
         "1",
         Cil3("n", "ACC1"),
         {R"(<PostSimple RoomNum="ACC1" Date="260104" Time="081500" MeterPulse="0" DialedDigits="0049301234567890" PostRoute="701" TotalAmount="10" PostType="T"/>)"}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_UseCLI3Charge"), QString::fromLatin1(c.cil3));
        setOption(QStringLiteral("_AccountCode_Usage"), QString::fromLatin1(c.accountUsage));
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty());
    }
}

// Calls the conversion directly. The point is removed and decimals past the second are cut, not
// rounded: 12.345 gives 1234 and 0.10 gives 10. A field without a point is taken as it stands, 12
// giving 12, and an empty one gives 0; both leave a monitor line.
TEST_F(EbpDriverTest, ChargeFieldInMinorUnits)
{
    // The cast is not checked at run time; it holds because SetUp started the rig with the EBP
    // driver.
    auto &ebp = static_cast<ParseEBPClass &>(*driver);
    const std::vector<std::pair<const char *, const char *>> cases
        = {{"12.345", "1234"}, {"12.5", "125"}, {"0.10", "10"}, {"  000.00", "0"}, {"12", "12"}, {"", "0"}};
    for (const auto &[field, charge] : cases) {
        // This call bypasses send and receive, so the sink is emptied by hand; a monitor line from
        // an earlier field would otherwise count for this one.
        sink.clear();
        // The field is padded to the eleven characters that the call names, read from position 1.
        EXPECT_EQ(ebp.GetCharge(QString::fromLatin1(field).leftJustified(11), 1, 11), QString::fromLatin1(charge))
            << field;
        // The message must appear for fields without a point and stay away for the others, so both
        // directions are checked.
        const bool noPoint = !QString::fromLatin1(field).contains(u'.');
        EXPECT_EQ(sink.hasMon(MonErrMsg, QStringLiteral("ParseEBPClass/GetCharge/ decimal point not found")
                                             + QString::fromLatin1(field).trimmed()),
                  noPoint)
            << field;
    }
}

TEST_F(EbpDriverTest, ShortChargeRecordIsDroppedWithAMonitorLine)
{
    // The charge starts at column 92, so a cut at 95 leaves only its first four characters. Such a
    // record must be dropped whole, since a part of the amount would post a wrong charge. It is no
    // error, only a monitor line with both lengths and the text.
    const QString record = Cil2("a", "12.345").left(95);
    EXPECT_TRUE(receive(record).isEmpty());
    EXPECT_TRUE(sink.errors.empty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl2, QStringLiteral("ParseEBPClass/Received/ - Charge record too short (95 of "
                                                        "102 characters):\"")
                                             + record + u'"'));
}

// A 40 record has no date of its own, so the clock supplies it: at 12:00, 1300 is still to come
// and means today, while 0700 has passed and means tomorrow. A 41 record brings its own date, and
// its last digit tells the result, 1 for OK and 2 for NR.
TEST_F(EbpDriverTest, WakeupAndRoomRecordsBecomeActions)
{
    struct Case
    {
        // Picks the orders taken by the digit at column 93: "1" takes those with 0 and drops those
        // with 1, "2" takes one with 1, "3" takes one with 0 and "0" drops it. Under "3" a record
        // that ends at column 92, without the digit, is dropped as well.
        const char *ignore;
        QString record;
        std::vector<const char *> actions;
    };
    // The rig's clock stands at 12:00.
    const std::vector<Case> cases = {
        {"1",
         Place(93, {{1, "40"}, {4, "999"}, {20, "101"}, {88, "1300"}, {93, "0"}}),
         {R"(<WakeupSet RoomNum="101" Date="260105" Time="130000"/>)"}},
        {"1",
         Place(93, {{1, "40"}, {20, "101"}, {88, "0700"}, {93, "0"}}),
         {R"(<WakeupSet RoomNum="101" Date="260106" Time="070000"/>)"}},
        {"1", Place(93, {{1, "40"}, {20, "101"}, {88, "0700"}, {93, "1"}}), {}},
        {"2",
         Place(93, {{1, "40"}, {20, "101"}, {88, "0700"}, {93, "1"}}),
         {R"(<WakeupSet RoomNum="101" Date="260106" Time="070000"/>)"}},
        {"3",
         Place(93, {{1, "40"}, {20, "101"}, {88, "0700"}, {93, "0"}}),
         {R"(<WakeupSet RoomNum="101" Date="260106" Time="070000"/>)"}},
        {"0", Place(93, {{1, "40"}, {20, "101"}, {88, "0700"}, {93, "0"}}), {}},
        {"3", Place(92, {{1, "40"}, {20, "101"}, {88, "0700"}}), {}},
        {"1",
         Place(93, {{1, "41"}, {8, "260105"}, {20, "101"}, {88, "0815"}, {93, "1"}}),
         {R"(<WakeupResult RoomNum="101" Date="260105" Time="081500" AnswerStat="OK"/>)"}},
        {"1",
         Place(93, {{1, "41"}, {8, "260105"}, {20, "101"}, {88, "0815"}, {93, "2"}}),
         {R"(<WakeupResult RoomNum="101" Date="260105" Time="081500" AnswerStat="NR"/>)"}},
        {"1",
         Place(92, {{1, "42"}, {20, "101"}, {88, "1215"}}),
         {R"(<WakeupClear RoomNum="101" Date="260105" Time="121500"/>)"}},
        {"1",
         Place(90, {{1, "50"}, {20, "101"}, {83, "0002"}}),
         {R"(<RoomEquipment RoomNum="101" RoomStatus="0002"/>)"}},
        {"1", QStringLiteral("30 001"), {}},
        {"1", QStringLiteral("45"), {}},
    };
    for (const Case &c : cases) {
        setOption(QStringLiteral("_IgnoreWakeupOrder"), QString::fromLatin1(c.ignore));
        EXPECT_EQ(receive(c.record), ActionTexts(c.actions)) << c.record.toStdString();
        EXPECT_TRUE(sink.errors.empty());
        // A 40 record without an action must leave the monitor line, and each other row must not.
        // The 30 and 45 rows give nothing either, but without being called unsupported.
        const bool ignoredOrder = c.record.startsWith(QLatin1String("40")) && c.actions.empty();
        EXPECT_EQ(sink.hasMon(MonMessLvl3, QStringLiteral("Wakeup order from telephone system ignored.")), ignoredOrder)
            << c.record.toStdString();
        EXPECT_FALSE(sink.hasMon(MonMessLvl3, QStringLiteral("Record not supported.")));
    }
    EXPECT_TRUE(receive(QStringLiteral("99 001")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl3, QStringLiteral("Record not supported.")));
}

TEST_F(EbpDriverTest, BadItemsAndNumbersAreReportedAndTheLinkGoesOn)
{
    // Not a number, so reading the item fails while the record is handled: the wake-up order is
    // lost, but the error is reported and the driver keeps running.
    setOption(QStringLiteral("_IgnoreWakeupOrder"), QStringLiteral("x"));
    EXPECT_TRUE(receive(Place(93, {{1, "40"}, {20, "101"}, {88, "0700"}, {93, "0"}})).isEmpty());
    // ASSERT, because the next line reads the first error and must not run on an empty list.
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.contains(QStringLiteral("ParseEBPClass/Received")))
        << sink.errors[0].source.toStdString();

    qint32 result = 0;
    // The same failure on the way down: no record leaves, and bit 0x40 in the result tells the
    // caller.
    EXPECT_TRUE(send(QStringLiteral(R"(<RoomEquipment RoomNum="101" ClassofService="x"/>)"), &result).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_NE(result & 0x40, 0);
    // The next record still reads.
    setOption(QStringLiteral("_IgnoreWakeupOrder"), QStringLiteral("1"));
    EXPECT_EQ(receive(Place(90, {{1, "50"}, {20, "7"}, {83, "1"}})).size(), 1);
}

TEST_F(EbpDriverTest, LinkStartDescribesTheSwitchAsEbp)
{
    ClearLinkProtRec(QStringLiteral("QOR1"));
    sink.sendResultBits = 8;
    // The action is sent with its outgoing schema written out. The failed delivery set up above
    // makes the driver keep it.
    send(QStringLiteral(R"(<GuestIn xmlns="x-schema:GuestInSchema_O" RoomNum="101" GuestName="Alpha"/>)"));
    EXPECT_TRUE(HasLinkProtRec(QStringLiteral("QOR1")));
    sink.sendResultBits = 0;
    host.linkState = -3;
    const QStringList sent = send(QStringLiteral("<LinkStart/>"));
    ASSERT_EQ(sent.size(), 1);
    // The failed send had taken 001, and the resend goes out as 002. What is kept is the action,
    // and its record is built anew with the next number.
    EXPECT_TRUE(sent[0].startsWith(QStringLiteral("61 002 ")));
    // The description, thirteen schemas and LinkAlive; the count is settled before first() and
    // last() are read.
    ASSERT_EQ(sink.received.size(), 1u + 13u + 1u);
    const QString description = sink.received.first();
    EXPECT_TRUE(description.contains(QStringLiteral("VerNum=\"1.8\""))) << description.toStdString();
    EXPECT_TRUE(description.contains(QStringLiteral("FktLogo=\"EBP\"")));
    EXPECT_TRUE(description.contains(QStringLiteral("InterfaceFamily=\"PB\"")));
    EXPECT_TRUE(sink.received.last().startsWith(QStringLiteral("<LinkAlive")));
    EXPECT_FALSE(HasLinkProtRec(QStringLiteral("QOR1")));
}

} // namespace

// The three flags are compared as the numbers they hold: a fraction is
// neither 0 nor 1 and a number beyond 32 bits is a number like any other;
// text that is no number ends the Send.
TEST_F(EbpDriverTest, FlagsAreComparedAsTheNumbersTheyHold)
{
    // Expects exactly one record and returns it. A failed EXPECT does not stop the test, so
    // value(0) hands back an empty text when nothing was sent, and the comparison fails instead of
    // crashing.
    const auto one = [&](const char *pattern, const char *text) {
        const QStringList sent = send(WithFlag(pattern, text));
        EXPECT_EQ(sent.size(), 1);
        return sent.value(0);
    };
    for (const FlagText &f : FlagTexts()) {
        SCOPED_TRACE(f.text);
        const DecimalSeparatorScope separator(f.decimalSeparator);
        // Only the type is compared, because the sequence number behind it grows with each send.
        EXPECT_EQ(one(R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)", f.text).left(2),
                  f.number == 0 ? QStringLiteral("67") : QStringLiteral("68"));
        EXPECT_EQ(one(R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)", f.text).left(2),
                  f.number == 1 ? QStringLiteral("63") : QStringLiteral("64"));
        const QString dnd = one(R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)", f.text);
        EXPECT_EQ(dnd.left(2), QStringLiteral("69"));
        // Index 24 is the first column behind the head. 0 gives 11 and any other number 10, so a
        // fraction such as one between 0 and 1 counts as set.
        EXPECT_EQ(dnd.mid(24, 2), f.number == 0 ? QStringLiteral("11") : QStringLiteral("10"));
        EXPECT_TRUE(sink.errors.empty());
    }
    for (const char *text : NoNumberTexts()) {
        SCOPED_TRACE(text);
        // One flag per action, so each of the three comparisons has to fail on its own account.
        for (const char *pattern : {R"(<RoomEquipment RoomNum="101" ClassofService="%1"/>)",
                                    R"(<RoomEquipment RoomNum="101" MessageLightstatus="%1"/>)",
                                    R"(<RoomEquipment RoomNum="101" DoNotdisturb="%1"/>)"}) {
            qint32 result = 0;
            EXPECT_TRUE(send(WithFlag(pattern, text), &result).isEmpty());
            EXPECT_EQ(sink.errors.size(), 1u);
            // Nothing sent, one error and the bit set: the three signs together show that the text
            // was refused and not taken for 0.
            EXPECT_EQ(result & 0x40, 0x40);
        }
    }
}
