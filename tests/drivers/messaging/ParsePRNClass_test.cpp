// The printer-port driver on the rig (2026-01-05 12:00:00): the layout's
// character tests, every field of the PostSimple from its line and
// position, the numbers read with either decimal point, the call length,
// and the link start with its two schemas.
#include "drivers/energy/EnergyRig.h"

#include "core/QorErrorModule.h"
#include "drivers/messaging/MessagingDrivers.h"
#include "drivers/messaging/ParsePRNClass.h"
#include "monitor/MonLineTags.h"

#include <gtest/gtest.h>

using namespace qor;
using namespace qortest;

namespace {

using Items = std::vector<std::pair<const char *, const char *>>;

// A record of three printed lines: the extension and the dialled number,
// the date and time, the length, units and charge.
const QString Printed = QStringLiteral("Charge 0042 4711\r"
                                       "260301 0930 15\r"
                                       " 0125  3  12,50");

class PrnTest : public EnergyRig
{
protected:
    void SetUp() override { start(QStringLiteral("PRN_TST"), RegisterMessagingDrivers); }

    // The key in the configuration is the type name followed by the item, so _Call_Pos is stored
    // as PRN_TST_Call_Pos under the node Posting or Validity. Writing it does not change the
    // running driver; that takes a reinit.
    void set(const char *node, const char *key, const char *value)
    {
        WriteConf(typePath() + QLatin1Char('/') + QLatin1String(node), QStringLiteral("PRN_TST") + QLatin1String(key),
                  false, QString::fromUtf8(value));
    }
    // Posting items by key; everything else keeps its declared default.
    void layout(const Items &posting, const Items &validity = {})
    {
        for (const auto &[k, v] : posting)
            set("Posting", k, v);
        for (const auto &[k, v] : validity)
            set("Validity", k, v);
        // The driver reads its layout in Init, so the reinit comes after the last item is written.
        // An item written later has no effect until the next one.
        reinit();
    }
    // The standard layout of Printed.
    void printedLayout()
    {
        layout({{"_Extention_Line", "1"}, {"_Extention_Pos", "8"}, {"_Extention_Length", "4"},
                {"_Call_Line", "1"}, {"_Call_Pos", "13"}, {"_Call_Length", "10"},
                {"_Date_Year_Line", "2"}, {"_Date_Year_Pos", "1"}, {"_Date_Month_Line", "2"},
                {"_Date_Month_Pos", "3"}, {"_Date_Day_Line", "2"}, {"_Date_Day_Pos", "5"},
                {"_Time_Hour_Line", "2"}, {"_Time_Hour_Pos", "8"}, {"_Time_Minute_Line", "2"},
                {"_Time_Minute_Pos", "10"}, {"_Time_Seconds_Line", "2"}, {"_Time_Seconds_Pos", "13"},
                {"_Length_Seconds_Line", "3"}, {"_Length_Seconds_Pos", "2"}, {"_Length_SecLength", "4"},
                {"_Unit_Line", "3"}, {"_Unit_Pos", "7"}, {"_Unit_Length", "3"},
                {"_Charge_Line", "3"}, {"_Charge_Pos", "10"}, {"_Charge_Length", "6"},
                {"_Charge_Multiplier", "100"}});
    }
    QString one(const QString &record)
    {
        // The count is an EXPECT and not an ASSERT, because an ASSERT cannot be used in a function
        // that returns a value. When there is no action, value(0) gives an empty string where an
        // index would be out of range, and the caller's own checks then fail too.
        const QStringList actions = receive(record);
        EXPECT_EQ(actions.size(), 1) << record.toStdString();
        return actions.value(0);
    }
};

TEST_F(PrnTest, APrintedRecordBecomesOnePostSimple)
{
    // The expected values follow from the layout: 0042 loses its leading zeros, 0125 seconds are 2
    // minutes 5 seconds and become 000205, and 12,50 times the multiplier 100 is 1250. Units and
    // charge are both present, and the charge decides the PostType C.
    printedLayout();
    EXPECT_EQ(one(Printed),
              ActionText(QStringLiteral(R"(<PostSimple RoomNum="42" DialedDigits="4711" Date="260301" Time="093015" )"
                                        R"(Duration="000205" MeterPulse="3" TotalAmount="1250" PostType="C"/>)")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Charge posting.")));
    EXPECT_TRUE(sink.errors.empty());
}

TEST_F(PrnTest, FieldsOfTheRecordByTheirLayout)
{
    // Each case gives the posting items, one record and the single attribute it is about, so a
    // failure points to one field.
    struct Case
    {
        const char *name;
        Items posting;
        const char *record;
        const char *attribute;
        const char *value; // nullptr: the attribute is not there
    };
    const Case cases[] = {
        {"ZerosTakeTheDefault", {{"_Extention_Pos", "1"}, {"_Extention_Length", "4"}, {"_Extension_Default", "999"}},
         "0000", "RoomNum", "999"},
        {"BlanksTakeTheDefault", {{"_Extention_Pos", "1"}, {"_Extention_Length", "4"}, {"_Extension_Default", "999"}},
         "    x", "RoomNum", "999"},
        {"DateYearAndMonthOnly", {{"_Date_Year_Line", "1"}, {"_Date_Year_Pos", "1"}, {"_Date_Month_Line", "1"},
                                  {"_Date_Month_Pos", "3"}, {"_Extension_Default", "1"}},
         "2712", "Date", "271205"},
        {"HourOfOneDigit", {{"_Time_Hour_Line", "1"}, {"_Time_Hour_Pos", "1"}, {"_Extension_Default", "1"}}, " 9",
         "Time", "920000"},
        {"TrunkAccessBeforeTheNumber", {{"_TrunkAccess_Line", "1"}, {"_TrunkAccess_Pos", "1"},
                                        {"_TrunkAccess_Length", "1"}, {"_Call_Line", "1"}, {"_Call_Pos", "3"},
                                        {"_Call_Length", "8"}, {"_Extension_Default", "1"}},
         "0 4711", "DialedDigits", "04711"},
        {"NoLengthFields", {{"_Extension_Default", "1"}}, "x", "Duration", "000100"},
        {"LengthInParts", {{"_Length_Hours_Line", "1"}, {"_Length_Hours_Pos", "1"}, {"_Length_Minutes_Line", "1"},
                           {"_Length_Minutes_Pos", "3"}, {"_Length_Seconds_Line", "1"},
                           {"_Length_Seconds_Pos", "5"}, {"_Extension_Default", "1"}},
         "010203", "Duration", "010203"},
        {"SumOfSecondsDoubled", {{"_Length_Seconds_Line", "1"}, {"_Length_Seconds_Pos", "1"},
                                 {"_Length_SecLength", "4"}, {"_Length_Multiplier", "2"}, {"_Extension_Default", "1"}},
         "0125", "Duration", "000410"},
        {"SumNotANumber", {{"_Length_Seconds_Line", "1"}, {"_Length_Seconds_Pos", "1"}, {"_Length_SecLength", "4"},
                           {"_Extension_Default", "1"}},
         "12ab", "Duration", "000100"},
        {"Trunk", {{"_Trunk_Line", "1"}, {"_Trunk_Pos", "2"}, {"_Trunk_Length", "2"}, {"_Extension_Default", "1"}},
         "x07y", "PostRoute", "07"},
        {"Selectors", {{"_DCSelector2_Line", "2"}, {"_DCSelector2_Pos", "1"}, {"_DCSelector2_Length", "3"},
                       {"_Extension_Default", "1"}},
         "x\rAB1", "CrossReference2", "AB1"},
        {"ChargeWithPoint", {{"_Charge_Line", "1"}, {"_Charge_Pos", "1"}, {"_Charge_Length", "6"},
                             {"_Charge_Multiplier", "100"}, {"_Extension_Default", "1"}},
         "12.50", "TotalAmount", "1250"},
        {"HalvesToEven", {{"_Charge_Line", "1"}, {"_Charge_Pos", "1"}, {"_Charge_Length", "6"},
                          {"_Extension_Default", "1"}},
         "12.5", "TotalAmount", "12"},
        {"ThousandsAreNoNumber", {{"_Charge_Line", "1"}, {"_Charge_Pos", "1"}, {"_Charge_Length", "8"},
                                  {"_Extension_Default", "1"}},
         "1,234.50", "TotalAmount", "0"},
        {"ChargeOnLineZeroIsMissing", {{"_Charge_Line", "0"}, {"_Charge_Pos", "5"}, {"_Charge_Length", "2"},
                                       {"_Extension_Default", "1"}},
         "12345678", "TotalAmount", "0"},
        {"UnitsOnLineZeroAreNotRead", {{"_Unit_Line", "0"}, {"_Unit_Pos", "5"}, {"_Unit_Length", "2"},
                                       {"_Extension_Default", "1"}},
         "12345678", "MeterPulse", nullptr},
        {"UnitsAloneMakeT", {{"_Unit_Line", "1"}, {"_Unit_Pos", "1"}, {"_Unit_Length", "2"},
                             {"_Extension_Default", "1"}},
         "3", "PostType", "T"},
        {"BadMultiplierScalesToZero", {{"_Unit_Line", "1"}, {"_Unit_Pos", "1"}, {"_Unit_Length", "2"},
                                       {"_Unit_Multiplier", "abc"}, {"_Extension_Default", "1"}},
         "3", "MeterPulse", "0"},
    };
    for (const Case &c : cases) {
        // Each case starts from the declared layout.
        start(QStringLiteral("PRN_TST"), RegisterMessagingDrivers);
        layout(c.posting);
        const QString action = one(QString::fromUtf8(c.record));
        // The search text includes the equals sign and both quotes, so the whole value has to
        // match: an expected 12 is not found in TotalAmount="1250".
        const QString attribute = QLatin1String(c.attribute) + QStringLiteral("=\"");
        if (c.value)
            EXPECT_TRUE(action.contains(attribute + QLatin1String(c.value) + u'"')) << c.name << ": "
                                                                                     << action.toStdString();
        else
            EXPECT_FALSE(action.contains(attribute)) << c.name << ": " << action.toStdString();
        // A field that falls back to a default or to zero is not an error, so the sink has to stay
        // empty in each of these cases.
        EXPECT_TRUE(sink.errors.empty()) << c.name;
    }
}

TEST_F(PrnTest, NumbersThatAreNoneGiveZeroWithTheirLine)
{
    // The units are positions 1 and 2 and the charge positions 4 to 7, so "3  1.20" gives 3 and
    // 1.20, and "x  abc" gives two texts that are no numbers.
    layout({{"_Unit_Line", "1"}, {"_Unit_Pos", "1"}, {"_Unit_Length", "2"}, {"_Charge_Line", "1"},
            {"_Charge_Pos", "4"}, {"_Charge_Length", "4"}, {"_Extension_Default", "1"}});
    const QString action = one(QStringLiteral("3  1.20"));
    EXPECT_TRUE(action.contains(QStringLiteral(R"(PostType="C")"))) << "units and charge: C";
    // Unreadable units or an unreadable charge do not stop the posting. The value becomes 0 and
    // the monitor line is the one sign that the record held something else.
    const QString invalid = one(QStringLiteral("x  abc"));
    EXPECT_TRUE(invalid.contains(QStringLiteral(R"(MeterPulse="0")")));
    EXPECT_TRUE(invalid.contains(QStringLiteral(R"(TotalAmount="0")")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Charge record: Invalid units format.")));
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Charge record: Invalid charge format.")));
}

TEST_F(PrnTest, CharacterTestsDropRecordsWithTheirLine)
{
    layout({{"_Extension_Default", "1"}},
           {{"_Valid_1_Line", "1"}, {"_Valid_1_Pos", "1"}, {"_Valid_1_Char", "ABC"}, {"_Invalid_1_Line", "2"},
            {"_Invalid_1_Pos", "1"}, {"_Invalid_1_Char", "X"}});
    struct Case
    {
        const char *record;
        const char *line; // nullptr: posted
    };
    const Case cases[] = {
        {"ABC rest\rY", nullptr},
        {"abc rest\rY", "Valid Check 1 failed."},
        {"XYZ", "Valid Check 1 failed."},
        {"ABC\rX", "Invalid Check 1 failed."},
        // A line shorter than the test text is read as far as it goes.
        {"AB", "Valid Check 1 failed."},
        // A record without the line of a test passes that test.
        {"ABC", nullptr},
    };
    for (const Case &c : cases) {
        const QStringList actions = receive(QString::fromUtf8(c.record));
        // The two sides are equal when a record with an expected line gives no action and a record
        // without one is posted, so one check covers both kinds of case.
        EXPECT_EQ(actions.isEmpty(), c.line != nullptr) << c.record;
        if (c.line) {
            EXPECT_TRUE(sink.hasMon(MonMessLvl4, QLatin1String(c.line))) << c.record;
        }
        EXPECT_TRUE(sink.errors.empty()) << c.record;
    }
}

TEST_F(PrnTest, ATestTextWithABlankNeverMatches)
{
    // Text cut from a line comes back without its outer blanks, as PrnFields shows for
    // GetLineField. From "AB C" the three characters "AB " are therefore compared as AB, which
    // differs from the configured text with its blank. For a valid test this means that the record
    // is dropped.
    layout({{"_Extension_Default", "1"}},
           {{"_Valid_1_Line", "1"}, {"_Valid_1_Pos", "1"}, {"_Valid_1_Char", "AB "},
            {"_Invalid_1_Line", "1"}, {"_Invalid_1_Pos", "1"}, {"_Invalid_1_Char", " AB"}});
    EXPECT_TRUE(receive(QStringLiteral("AB C")).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Valid Check 1 failed.")));
    set("Validity", "_Valid_1_Char", "");
    // The valid text is now empty and no longer stops the record, so the invalid test is left
    // alone with " AB". The record starts with exactly that text and is still posted, because the
    // blank is cut before the comparison.
    reinit();
    EXPECT_EQ(receive(QStringLiteral(" AB")).size(), 1) << "the invalid test never fails";
}

TEST_F(PrnTest, AnEmptyRecordAndOneWithoutRoomAreDropped)
{
    // The two records are refused in different ways: the empty one with a monitor line, the one
    // without a room with an error raised from Received.
    EXPECT_TRUE(receive(QString()).isEmpty());
    EXPECT_TRUE(sink.hasMon(MonMessLvl4, QStringLiteral("Empty record.")));
    // Neither an extension nor a default: the posting cannot be made.
    EXPECT_TRUE(receive(QStringLiteral("x")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParsePRNClass/Received/")));
    EXPECT_EQ(sink.errors[0].msgBox, -1);
}

TEST_F(PrnTest, ACallLengthBeyondItsRangeDropsTheRecordWithAnError)
{
    // Twice 16383 is 32766 and still posts, twice 16384 is 32768 and does not. The limit between
    // them is that of a signed 16-bit number, 32767, and it applies to the seconds after the
    // multiplier. The field is six digits long so that both values fit.
    layout({{"_Length_Seconds_Line", "1"}, {"_Length_Seconds_Pos", "1"}, {"_Length_SecLength", "6"},
            {"_Length_Multiplier", "2"}, {"_Extension_Default", "1"}});
    EXPECT_EQ(receive(QStringLiteral("016383")).size(), 1);
    EXPECT_TRUE(receive(QStringLiteral("016384")).isEmpty());
    ASSERT_EQ(sink.errors.size(), 1u);
    EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParsePRNClass/Received/")));
}

TEST_F(PrnTest, ALayoutNumberThatIsNoneFailsInit)
{
    // One value is no number and the other two lie outside the signed 16-bit range of -32768 to
    // 32767. Each round overwrites the same key, so a single bad item is present at a time.
    for (const char *value : {"x", "40000", "-40000"}) {
        set("Posting", "_Call_Pos", value);
        // Clearing here makes errors[0] belong to the Init that follows and not to an earlier
        // round. Init is called directly, not through layout, because its return value is what is
        // tested.
        sink.clear();
        EXPECT_FALSE(driver->Init(col)) << value;
        ASSERT_FALSE(sink.errors.empty());
        EXPECT_TRUE(sink.errors[0].source.startsWith(QStringLiteral("ParsePRNClass/Init/")));
    }
}

TEST_F(PrnTest, TheLinkStartHandsOutBothSchemasAndIsAliveAtOnce)
{
    // The empty result means that this driver sends nothing to the device at its link start;
    // LinkAlive follows the schemas without waiting for an answer.
    EXPECT_TRUE(linkStart(QStringLiteral("PRN_TST"), QStringLiteral("1.3"), QStringLiteral("PB")).isEmpty());
    EXPECT_EQ(raisedNames(), (QStringList{QStringLiteral("LinkDescription"), QStringLiteral("PostAnswerSchema_O"),
                                          QStringLiteral("PostSimpleSchema_I"), QStringLiteral("LinkAlive")}));
    // The size is asserted first because the next lines index the third document,
    // PostSimpleSchema_I, which comes after the description and PostAnswerSchema_O. In it RoomNum
    // is required on the AttributeType line but not on the attribute line.
    ASSERT_GE(sink.received.size(), 3);
    EXPECT_TRUE(sink.received[2].contains(QStringLiteral(R"(<AttributeType name="RoomNum" required="yes")")));
    EXPECT_FALSE(sink.received[2].contains(QStringLiteral(R"(<attribute type="RoomNum" required="yes")")));
    // An answer of the PMS is accepted and goes nowhere.
    qint32 result = 0;
    EXPECT_TRUE(send(OutDoc(R"(<PostAnswer AnswerStat="OK" RoomNum="42"/>)"), &result).isEmpty());
    // Zero means that the document was taken without a failure, although nothing was sent to the
    // device and nothing went back to the PMS.
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(sink.received.isEmpty());
    EXPECT_TRUE(sink.errors.empty());
}

// GetLineField is static, so this test needs no rig and no configuration. Its numbers are line,
// position and length, the first two counted from 1.
TEST(PrnFields, AFieldExistsOnlyWhereTheRecordHasIt)
{
    // From ABCDEF, position 2 and length 3 give BCD, and position 5 with length 9 stops at the end
    // with EF. Position 7 lies just behind the six characters and gives nullopt, as do a missing
    // line and a zero in any of the three numbers. Callers can so tell a field that is absent from
    // one that is blank.
    const QStringList lines{QStringLiteral("ABCDEF"), QStringLiteral(" x ")};
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 1, 2, 3), QStringLiteral("BCD"));
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 1, 5, 9), QStringLiteral("EF"));
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 2, 1, 3), QStringLiteral("x"));
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 1, 7, 1), std::nullopt);
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 3, 1, 1), std::nullopt);
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 0, 1, 1), std::nullopt);
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 1, 0, 1), std::nullopt);
    EXPECT_EQ(ParsePRNClass::GetLineField(lines, 1, 1, 0), std::nullopt);
}

} // namespace
