// The field-position driver on the rig (2026-01-05 12:00:00): the layout's
// checks, each field of a charge record, the room-status and minibar
// records, and the start and stop sequences of the link.
#include "drivers/energy/EnergyRig.h"

#include "core/QorErrorModule.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "monitor/MonHooks.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

using Items = std::vector<std::tuple<const char *, const char *, const char *>>;

// The tests share this small set of helpers: layout writes the configuration and restarts the
// driver on it, one passes a record that must give a single action, and has looks for an attribute
// in that action.
class UniTest : public EnergyRig
{
protected:
    void SetUp() override { start(QStringLiteral("UNI"), RegisterMessagingDrivers); }

    // Items by node ("" for the type node itself), key and value.
    void layout(const Items &items)
    {
        // Items are written in their order, so of two with the same node and key the later one
        // wins. Keys that are not in the list keep what an earlier call wrote, until start sets
        // the rig up again. The minibar test relies on both.
        for (const auto &[node, key, value] : items) {
            const QString path = *node ? typePath() + QLatin1Char('/') + QLatin1String(node) : typePath();
            WriteConf(path, QStringLiteral("UNI") + QLatin1String(key), false, QString::fromUtf8(value));
        }
        // One reinit after the loop lets the driver see the complete layout at once and not a
        // half-written one.
        reinit();
    }
    QString one(const char *record)
    {
        const QStringList actions = receive(QString::fromUtf8(record));
        // A missing action is reported here, and value(0) then returns an empty string, so the
        // caller goes on without an index out of range.
        EXPECT_EQ(actions.size(), 1) << record;
        return actions.value(0);
    }
    bool has(const QString &action, const char *attribute, const char *value) const
    {
        // The closing quote is part of the search, so the value has to match to its end: 12 is not
        // found in RoomNum="123".
        return action.contains(QLatin1String(attribute) + QStringLiteral("=\"") + QLatin1String(value) + u'"');
    }
};

// Room 4 digits at 1, dialled number at 6, charge at 20, date and time.
const Items ChargeLayout = {
    {"Posting", "_ExtentionStart", "1"},   {"Posting", "_ExtentionLength", "4"}, {"Posting", "_CallStart", "6"},
    {"Posting", "_CallLength", "12"},      {"Posting", "_ChargeStart", "20"},    {"Posting", "_ChargeLength", "7"},
    {"Posting", "_DateDay", "27"},         {"Posting", "_DateMonth", "29"},      {"Posting", "_DateYear", "31"},
    {"Posting", "_TimeHour", "34"},        {"Posting", "_TimeMinute", "36"},
};

TEST_F(UniTest, AChargeRecordBecomesAPostSimple)
{
    layout(ChargeLayout);
    // Room 1-4, number 6-17, charge 20-24, day, month and year 27-32, time 34-37.
    const QString action = one("0012 004930123456  12,34  010326 0930");
    // The charge 12,34 becomes 1234 although ChargeLayout sets no multiplier, so the declared one
    // is 100. The record gives day, month and year as 010326, and the action turns them round to
    // 260301. No seconds are configured and the time ends in 00; no call length is configured
    // either and the duration is 000000.
    EXPECT_EQ(action, ActionText(QStringLiteral(R"(<PostSimple RoomNum="12" DialedDigits="004930123456" )"
                                                R"(TotalAmount="1234" PostType="C" Date="260301" Time="093000" )"
                                                R"(Duration="000000"/>)")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Charge posting.")));
}

TEST_F(UniTest, ChecksStopARecordWithTheirLine)
{
    struct Case
    {
        Items items;
        const char *record;
        const char *line; // nullptr: posted
    };
    // A valid or invalid check looks at one position and compares its character with a list, so A
    // passes ABC. Valid checks are a chain from number 1: number 2 without number 1 is not looked
    // at, and with it both must pass. The NoPost identifiers work together: when 1 and 2 are set
    // both must be found to stop the record, and the line names the last. With xy at 1 and B at 2,
    // "yAx" matches just the first and is posted. A minimum length of 0 turns that check off.
    const Case cases[] = {
        {{{"Validity", "_MinimumLength", "10"}}, "123456789", "Record too short."},
        {{{"Validity", "_MinimumLength", "0"}}, "1", nullptr},
        {{{"Validity", "_ValidPosition_1", "2"}, {"Validity", "_ValidCharacter_1", "A"}}, "xBx", "Valid Check 1 failed."},
        {{{"Validity", "_ValidPosition_1", "2"}, {"Validity", "_ValidCharacter_1", "ABC"}}, "xAx", nullptr},
        {{{"Validity", "_ValidPosition_2", "1"}, {"Validity", "_ValidCharacter_2", "Z"}}, "xAx", nullptr},
        {{{"Validity", "_ValidPosition_1", "2"}, {"Validity", "_ValidCharacter_1", "A"},
          {"Validity", "_ValidPosition_2", "1"}, {"Validity", "_ValidCharacter_2", "Z"}},
         "xAx", "Valid Check 2 failed."},
        {{{"Validity", "_InvalidPosition_1", "1"}, {"Validity", "_InvalidCharacter_1", "x"}}, "xAx",
         "Invalid Check 1 failed."},
        {{{"Posting", "_NoPost_Start_1", "1"}, {"Posting", "_NoPost_Character_1", "xy"}}, "yAx",
         "NoPost identifier 1 found."},
        {{{"Posting", "_NoPost_Start_1", "1"}, {"Posting", "_NoPost_Character_1", "xy"},
          {"Posting", "_NoPost_Start_2", "2"}, {"Posting", "_NoPost_Character_2", "A"}},
         "yAx", "NoPost identifier 2 found."},
        {{{"Posting", "_NoPost_Start_1", "1"}, {"Posting", "_NoPost_Character_1", "xy"},
          {"Posting", "_NoPost_Start_2", "2"}, {"Posting", "_NoPost_Character_2", "B"}},
         "yAx", nullptr},
        {{{"Posting", "_NoPost_Start_2", "2"}, {"Posting", "_NoPost_Character_2", "A"}}, "yAx", nullptr},
    };
    for (const Case &c : cases) {
        start(QStringLiteral("UNI"), RegisterMessagingDrivers);
        // The items are copied because the loop variable is const and the default extension has to
        // be added. With a room in place for each record, a missing action can come from the check
        // alone.
        Items items = c.items;
        items.push_back({"Posting", "_DefaultExtension", "1"});
        layout(items);
        const QStringList actions = receive(QString::fromUtf8(c.record));
        // Both directions are tested in one comparison: a record with an expected line must give
        // no action, one without must give some.
        EXPECT_EQ(actions.isEmpty(), c.line != nullptr) << c.record;
        if (c.line)
            EXPECT_TRUE(sink.hasMon(MonMessLvl4, QLatin1String(c.line))) << c.record << " " << c.line;
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(UniTest, FieldsOfAChargeRecord)
{
    struct Case
    {
        const char *name;
        Items items;
        const char *record;
        const char *attribute;
        const char *value;
    };
    // A day number counts from 1 January as 1, so 032 is 1 February and 000 is the last day of the
    // year before. The PM mark adds twelve hours to 07 but leaves 12 as it is. A sum of 125
    // minutes is 020500, and 9999999 seconds stop at 995959. An hour length of 5 or -1 is replaced
    // by two digits. A negative start counts from the end: -6 in a record of ten characters is
    // position 5. With subtotals, 1.00 and 2.00 give 300; the charge of 9.99 is not used and the
    // unreadable third adds nothing.
    const Case cases[] = {
        {"ExtensionOffIsZero", {}, "0012", "RoomNum", "0"},
        {"LeadingZerosCut", {{"Posting", "_ExtentionStart", "1"}, {"Posting", "_ExtentionLength", "4"}}, "0012",
         "RoomNum", "12"},
        {"LeadingZerosKept", {{"Posting", "_ExtentionStart", "1"}, {"Posting", "_ExtentionLength", "4"},
                              {"Posting", "_Ext_RemoveLeadingZeros", "1"}},
         "0012", "RoomNum", "0012"},
        {"ZerosTakeTheDefault", {{"Posting", "_ExtentionStart", "1"}, {"Posting", "_ExtentionLength", "4"},
                                 {"Posting", "_DefaultExtension", "999"}},
         "0000", "RoomNum", "999"},
        {"DayNumber", {{"Posting", "_DateDay", "1"}, {"Posting", "_LengthDateInDays", "3"}}, "032", "Date", "260201"},
        {"DayNumberZero", {{"Posting", "_DateDay", "1"}, {"Posting", "_LengthDateInDays", "3"}}, "000", "Date",
         "251231"},
        {"PmHour", {{"Posting", "_TimeHour", "1"}, {"Posting", "_Time12hourFormatStart", "3"}}, "07P", "Time",
         "190000"},
        {"PmTwelve", {{"Posting", "_TimeHour", "1"}, {"Posting", "_Time12hourFormatStart", "3"}}, "12P", "Time",
         "120000"},
        {"NoPmMark", {{"Posting", "_TimeHour", "1"}, {"Posting", "_Time12hourFormatStart", "3"}}, "07A", "Time",
         "070000"},
        {"MinutesSum", {{"Posting", "_LengthMinutes", "1"}, {"Posting", "_LengthMinLength", "3"}}, "125", "Duration",
         "020500"},
        {"SumCapped", {{"Posting", "_LengthSeconds", "1"}, {"Posting", "_LengthSecLength", "7"}}, "9999999",
         "Duration", "995959"},
        {"PartsOfTheLength", {{"Posting", "_LengthHours", "1"}, {"Posting", "_LengthMinutes", "3"},
                              {"Posting", "_LengthSeconds", "5"}}, "1 2 3 ", "Duration", "010203"},
        {"HourLengthOutOfRangeIsTwo", {{"Posting", "_LengthHours", "1"}, {"Posting", "_LengthHourLength", "5"}},
         "0130", "Duration", "010000"},
        {"NegativeHourLengthIsTwo", {{"Posting", "_LengthHours", "1"}, {"Posting", "_LengthHourLength", "-1"}},
         "0130", "Duration", "010000"},
        {"SelectorFromTheEnd", {{"Posting", "_DCSelector1Start", "-6"}, {"Posting", "_DCSelector1Length", "2"}},
         "xxxxAB1234", "SalesOutlet", "AB"},
        {"SelectorBeyondTheRecord", {{"Posting", "_DCSelector1Start", "-20"}, {"Posting", "_DCSelector1Length", "2"},
                                     {"Posting", "_DCSelector2Start", "2"}, {"Posting", "_DCSelector2Length", "2"}},
         "xxAB", "UserID", "xA"},
        {"EpilogCut", {{"Posting", "_CallStart", "1"}, {"Posting", "_CallLength", "20"},
                       {"Posting", "_CallEpilogLength", "2"}},
         "4711##", "DialedDigits", "4711"},
        {"DigitsOnly", {{"Posting", "_CallStart", "1"}, {"Posting", "_CallLength", "10"},
                        {"Posting", "_DialedNumber_AllowOnlyDigits", "Y"}},
         "0-49 30", "DialedDigits", "04930"},
        {"CommaCharge", {{"Posting", "_ChargeStart", "1"}, {"Posting", "_ChargeLength", "5"}}, "12,50", "TotalAmount",
         "1250"},
        {"ThousandsNoNumber", {{"Posting", "_ChargeStart", "1"}, {"Posting", "_ChargeLength", "8"}}, "1,234.50",
         "TotalAmount", "0"},
        {"BadMultiplier", {{"Posting", "_ChargeStart", "1"}, {"Posting", "_ChargeLength", "5"},
                           {"Posting", "_Charge_Multiplier", "abc"}},
         "12,50", "TotalAmount", "0"},
        {"UnitsMakeT", {{"Posting", "_UnitStart", "1"}, {"Posting", "_UnitLength", "2"}}, "3", "PostType", "T"},
        {"Subtotals", {{"Posting", "_ChargeStart", "1"}, {"Posting", "_ChargeLength", "4"},
                       {"Posting", "_Subtotal1_Start", "6"}, {"Posting", "_Subtotal1_Length", "4"},
                       {"Posting", "_Subtotal2_Start", "11"}, {"Posting", "_Subtotal2_Length", "4"},
                       {"Posting", "_Subtotal3_Start", "16"}, {"Posting", "_Subtotal3_Length", "4"}},
         "9.99 1.00 2.00 abcd", "TotalAmount", "300"},
    };
    for (const Case &c : cases) {
        start(QStringLiteral("UNI"), RegisterMessagingDrivers);
        // These cases need no default extension as the checks do: with no extension field
        // configured, the room is 0 and the record is posted, as the first case shows.
        layout(c.items);
        const QString action = one(c.record);
        EXPECT_TRUE(has(action, c.attribute, c.value)) << c.name << ": " << action.toStdString();
        // Fallbacks such as the zero for a bad multiplier or the two digits for a bad hour length
        // are silent, so an error here means that the driver treated the record as failed.
        EXPECT_TRUE(sink.errors.empty()) << c.name;
    }
}

// TotalAmount is the sum of the subtotals' whole numbers (64-bit): a sum
// beyond them is the overflow error and no posting, never a wrapped total.
TEST_F(UniTest, ASumOfSubtotalsBeyondSixtyFourBitsIsAnOverflow)
{
    // Each field is twenty characters wide, enough for a sign and nineteen digits, with one blank
    // between them at position 21. The multiplier of 1 replaces the default of 100, so the numbers
    // are summed as they stand in the record.
    const Items items = {{"Posting", "_Subtotal1_Start", "1"},
                         {"Posting", "_Subtotal1_Length", "20"},
                         {"Posting", "_Subtotal2_Start", "22"},
                         {"Posting", "_Subtotal2_Length", "20"},
                         {"Posting", "_Charge_Multiplier", "1"}};
    const struct
    {
        // The amounts are chosen to be exact in single precision, so that no rounding hides the
        // limit. Twice 2^62 is 2^63, one more than the largest signed 64-bit number, while twice
        // -2^62 is -2^63, the smallest one, and still fits. The steps between neighbouring
        // single-precision numbers are 2^38 just below 2^62 and 2^39 just beyond -2^62, which
        // makes the second amounts the nearest ones on either side of the limits.
        const char *record;
        const char *total; // nullptr: the overflow
    } cases[] = {
        // 2^62 and the largest single-precision number below it.
        {" 4611686018427387904  4611685743549480960", "9223371761976868864"},
        {" 4611686018427387904  4611686018427387904", nullptr},
        // -2^62 and the next single-precision number below it.
        {"-4611686018427387904 -4611686018427387904", "-9223372036854775808"},
        {"-4611686018427387904 -4611686568183201792", nullptr},
    };
    for (const auto &c : cases) {
        // The trace adds the record to each failure in this round, since the checks below do not
        // print it themselves.
        SCOPED_TRACE(c.record);
        start(QStringLiteral("UNI"), RegisterMessagingDrivers);
        layout(items);
        const QStringList actions = receive(QString::fromUtf8(c.record));
        if (c.total) {
            // The size is asserted because the next line takes the first action by index.
            ASSERT_EQ(actions.size(), 1);
            EXPECT_TRUE(has(actions[0], "TotalAmount", c.total)) << actions[0].toStdString();
            EXPECT_TRUE(sink.errors.empty());
        } else {
            EXPECT_TRUE(actions.isEmpty());
            ASSERT_EQ(sink.errors.size(), 1u);
            // The number is compared as well as the source, so that another failure inside
            // Received cannot pass for the overflow.
            EXPECT_EQ(sink.errors[0].number, qint32(System_Overflow));
            EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseUNIClass/Received/")));
        }
    }
}

// A day number far outside the calendar is no date, down to the smallest
// 64-bit one, which has no day before it.
TEST_F(UniTest, ADayNumberOutsideTheCalendarIsNoDate)
{
    // Day 1 is 1 January, so the driver has to step back one day from the number it reads, and the
    // smallest 64-bit value leaves no room for that step. The value beside it can still take the
    // step and has to fail as a date.
    for (const char *days : {"-9223372036854775807", "-9223372036854775808"}) {
        start(QStringLiteral("UNI"), RegisterMessagingDrivers);
        // The length of 20 covers the minus sign and all nineteen digits; a shorter field would
        // cut the number down to a different value.
        layout({{"Posting", "_DateDay", "1"}, {"Posting", "_LengthDateInDays", "20"}});
        // The helper expects one action, so the record is still posted; what is left out is the
        // Date attribute alone.
        const QString action = one(days);
        EXPECT_FALSE(action.contains(QStringLiteral("Date="))) << action.toStdString();
        EXPECT_TRUE(sink.errors.empty()) << days;
    }
}

TEST_F(UniTest, RoomStatusAndMinibarRecords)
{
    struct Case
    {
        const char *name;
        Items items;
        const char *record;
        const char *action; // nullptr: none, with line
        const char *line;
    };
    // In "RS 101 03 M07" the mark is at 1, the room at 4 to 6, the status at 8 and 9 and the maid
    // at 11 to 13. The status 03 is sent as 3, and 00 keeps one zero and does not become empty.
    const Items rs = {{"Posting", "_ExtentionStart", "4"},      {"Posting", "_ExtentionLength", "3"},
                      {"Roomstatus", "_RS_IdentifierStart", "1"}, {"Roomstatus", "_RS_IdentifierChar", "RS"},
                      {"Roomstatus", "_RS_ValueStart", "8"},     {"Roomstatus", "_RS_ValueLen", "2"},
                      {"Roomstatus", "_RS_MaidIDStart", "11"},   {"Roomstatus", "_RS_MaidIDLen", "3"}};
    // The list is not const because a value length is added to it further down. The first
    // character of the value decides how the rest is read: 9112 is an article record with 1 and
    // 12, while 2150 is sales outlet 2 with an amount of 150, times 100 is 15000. No date or time
    // is in these records, so both come from the rig's clock.
    Items mb = {{"Posting", "_ExtentionStart", "4"},            {"Posting", "_ExtentionLength", "3"},
                {"Minibar", "_Minibar_IdentifierStart", "1"},   {"Minibar", "_Minibar_IdentifierChar", "MB"},
                {"Minibar", "_Minibar_ValueStart", "8"},        {"Minibar", "_Minibar_ValueLen", "4"},
                {"Minibar", "_Minibar_Multiplier", "100"}};
    // Where the amount is unreadable the minibar record is dropped with its line; an unreadable
    // charge in a charge record is posted as 0 instead.
    const Case cases[] = {
        {"RoomStatus", rs, "RS 101 03 M07", R"(<RoomEquipment RoomNum="101" RoomStatus="3" UserID="M07"/>)",
         "Roomstatus record."},
        {"RoomStatusZeros", rs, "RS 101 00 M07", R"(<RoomEquipment RoomNum="101" RoomStatus="0" UserID="M07"/>)",
         nullptr},
        {"MinibarArticle", mb, "MB 101 9112",
         R"(<PostSimple RoomNum="101" PostType="M" MinibarArtNum="1" MinibarArticle="12" Date="260105" Time="120000"/>)",
         "Minibar record."},
        {"MinibarAmount", mb, "MB 101 2150",
         R"(<PostSimple RoomNum="101" PostType="C" SalesOutlet="2" TotalAmount="15000" Date="260105" Time="120000"/>)",
         nullptr},
        {"MinibarBadAmount", mb, "MB 101 2abc", nullptr, "Minibar: Invalid charge format."},
    };
    for (const Case &c : cases) {
        start(QStringLiteral("UNI"), RegisterMessagingDrivers);
        layout(c.items);
        const QStringList actions = receive(QString::fromUtf8(c.record));
        // The whole action is compared, not one attribute, so an additional attribute or a changed
        // order fails as well.
        if (c.action)
            EXPECT_EQ(actions, QStringList{ActionText(QString::fromUtf8(c.action))}) << c.name;
        else
            EXPECT_TRUE(actions.isEmpty()) << c.name;
        if (c.line)
            EXPECT_TRUE(sink.hasMon(MonMessLvl4, QLatin1String(c.line))) << c.name;
        EXPECT_TRUE(sink.errors.empty()) << c.name;
    }
    // A value length or mode the driver does not know.
    mb.push_back({"Minibar", "_Minibar_ValueLen", "6"});
    start(QStringLiteral("UNI"), RegisterMessagingDrivers);
    // The appended value length 6 is written after the 4 from the list above and replaces it,
    // while the other minibar items stay valid.
    layout(mb);
    EXPECT_TRUE(receive(QStringLiteral("MB 101 911234")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Invalid minibar value length.")));
    // There is no start before this call, so the minibar layout is still in force and the same
    // record is again recognised by its MB. Just the mode differs, and the complaint is now about
    // that.
    layout({{"Minibar", "_Minibar_Mode", "3"}});
    EXPECT_TRUE(receive(QStringLiteral("MB 101 911234")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Invalid minibar mode.")));
}

TEST_F(UniTest, AnEmptyRecordAndAnUnconvertibleOne)
{
    // An empty record ends with a monitor line before any field is read, so this check needs no
    // layout.
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Empty record.")));
    // No extension and no default: the posting has no room.
    layout({{"Posting", "_ExtentionStart", "1"}, {"Posting", "_ExtentionLength", "4"}});
    // An extension field that is configured but holds only zeros counts as no room when there is
    // no default. This is an error, unlike the field that is switched off, which posts room 0.
    EXPECT_TRUE(receive(QStringLiteral("0000")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParseUNIClass/Received/")));
    EXPECT_EQ(sink.errors[0].descr, QStringLiteral("Error converting ActionType\"Rec(N )\""));
}

TEST_F(UniTest, TheLinkStartSendsTheStartSequencesAfterTheSchemas)
{
    // The character list holds decimal character codes, so 5 is sent as the single control
    // character 0x05. The text sequence is emptied so that the list is the one thing sent at the
    // start.
    layout({{"", "_StartSeqCharList", "5"}, {"", "_StartSequence", ""}});
    EXPECT_EQ(linkStart(QStringLiteral("UNI"), QStringLiteral("2.4"), QStringLiteral("CA")),
              QStringList{QStringLiteral("\x05")});
    // LinkAlive closes the list: the link is reported alive after the description and the schemas
    // of both directions have been raised.
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("PostAnswerSchema_O"),
                                          QStringLiteral("PostSimpleSchema_I"), QStringLiteral("RoomEquipmentSchema_I"),
                                          QStringLiteral("LinkAlive")}));
}

TEST_F(UniTest, UndeliveredStartSequencesGoAgainUntilAStopIsAsked)
{
    layout({{"", "_StartSequence", "HELLO"}});
    // This setting and the send result 8 together bring about the repetition: the sequence is not
    // delivered, and the driver tries again where it would otherwise go on.
    host.reInitOnExpEnq = 1;
    sink.sendResultBits = 8;
    int sent = 0;
    host.linkState = LinkStartReq;
    // The sink counts; after three tries the main window asks for a restart.
    SetStartStopReqHook([&] { return sink.sent.size() >= 3 ? 4 : 0; });
    send(QStringLiteral("<LinkStart/>"));
    // The number is taken before the hook is removed, so it holds exactly what was sent while the
    // driver was repeating. The hook returns 0 for the first two records and 4 from the third on,
    // which ends the repetition at three.
    sent = int(sink.sent.size());
    // The hook refers to this test's sink and is not part of the fixture, so it has to be taken
    // out here; left in place it could be called after the sink is gone.
    SetStartStopReqHook({});
    EXPECT_EQ(sent, 3);
    // A start sequence that was not delivered must not lead to a link reported as alive.
    EXPECT_FALSE(raisedNames().contains(QStringLiteral("LinkAlive")));
}

TEST_F(UniTest, TheLinkEndSendsTheStopSequencesTextFirst)
{
    // The two kinds of stop sequence are set together to show their order: the text BYE goes out
    // first, then the character with the code 4.
    layout({{"", "_StopSequence", "BYE"}, {"", "_StopSeqCharList", "4"}});
    host.linkState = LinkEndReq;
    EXPECT_EQ(send(QStringLiteral("<LinkEnd/>")), (QStringList{QStringLiteral("BYE"), QStringLiteral("\x04")}));
    // The names are read before the next send, because the PostAnswer below is expected to leave
    // nothing in the received documents.
    EXPECT_EQ(raisedNames(), QStringList{QStringLiteral("LinkEnd")});
    // An answer of the PMS to a posting goes nowhere.
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer AnswerStat="NG"/>)")).isEmpty());
    EXPECT_TRUE(sink.received.isEmpty());
}

TEST_F(UniTest, TheFamilyFollowsTheType)
{
    // The pairs give the link's type and the family that belongs to it. The loop has no
    // expectation of its own; the family is handed to linkStart as the one to go with that type.
    // UNI stands last so that a plain type is also tried after the two with a suffix.
    for (const auto &[type, family] : {std::pair{"UNI_ARE", "WW"}, std::pair{"UNI_OVC", "WW"}, std::pair{"UNI", "CA"}}) {
        start(QString::fromLatin1(type), RegisterMessagingDrivers);
        linkStart(QString::fromLatin1(type), QStringLiteral("2.4"), QString::fromLatin1(family));
    }
}

} // namespace
