/*
 * Checks the small text helpers around a monitor line: the tag for a message type, the translation
 * between log type names and numbers, and the elapsed time appended to a text. Most checks compare
 * exact strings, so a changed blank or line break in a tag fails here. The elapsed-time tests
 * depend on the current RegionalSettings, a shared state that one test swaps and has to put back.
 */
#include "monitor/MonLineTags.h"

#include "core/RegionalSettings.h"
#include "support/Printers.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

struct TagCase
{
    qint32 messType;
    const char *tag;
};

class MessTypeTagTest : public ::testing::TestWithParam<TagCase>
{
};

TEST_P(MessTypeTagTest, TagOfType)
{
    EXPECT_EQ(GetMessTypeTag(GetParam().messType), QString::fromLatin1(GetParam().tag));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MessTypeTagTest,
    ::testing::Values(TagCase{1, " <Error>\r\n"}, TagCase{2, " <Error>\r\n"}, TagCase{3, " <MessLvl1> "},
                      TagCase{4, " <MessLvl1> "}, TagCase{5, " <MessLvl2> "}, TagCase{6, " <MessLvl3> "},
                      TagCase{7, " <MessLvl4> "}, TagCase{8, " -> "}, TagCase{9, " +> "}, TagCase{10, " <- "},
                      TagCase{11, " <+ "}, TagCase{12, " => "}, TagCase{13, " <= "},
                      TagCase{14, " <DbAction>\r\n"}, TagCase{15, "Comm:"}, TagCase{16, "Link:"},
                      TagCase{17, "Ref#:"}, TagCase{18, "Mon:"}, TagCase{22, "MonStandBy"},
                      // Types without a tag.
                      TagCase{0, ""}, TagCase{19, ""}, TagCase{20, ""}, TagCase{21, ""}, TagCase{23, ""},
                      TagCase{-1, ""}, TagCase{1000, ""}));

TEST(MessTypeTag, ReceivedTypes)
{
    // Runs past the tagged types on both sides and over the gap at 19 to 21, so numbers without a
    // tag must also come out as not received.
    for (qint32 type = -1; type <= 23; ++type)
        EXPECT_EQ(IsReceivedMessType(type), type == MonRecReceived || type == MonRecReceivedRepeat || type == MonXmlReceived) << type;
}

struct LogTypeCase
{
    const char *name;
    qint32 type;
};

TEST(LogType, NamesInAnyCase)
{
    // Only the case of the letters is ignored: a trailing blank, an unknown name, a mere first
    // letter or an empty name gives -1.
    const LogTypeCase cases[] = {{"RTF", 0}, {"TXT", 1}, {"txt", 1}, {"Rtf", 0}, {"tXt", 1},
                                 {"", -1},   {"RTF ", -1}, {"DOC", -1}, {"T", -1}};
    for (const LogTypeCase &c : cases)
        EXPECT_EQ(StrToLogType(QString::fromLatin1(c.name)), c.type) << c.name;
}

TEST(LogType, TypeToName)
{
    EXPECT_EQ(LogTypeToStr(0), QStringLiteral("RTF"));
    EXPECT_EQ(LogTypeToStr(1), QStringLiteral("TXT"));
    EXPECT_EQ(LogTypeToStr(2), QString());
    EXPECT_EQ(LogTypeToStr(-1), QString());
    for (qint32 type : {0, 1})
        EXPECT_EQ(StrToLogType(LogTypeToStr(type)), type);
}

struct ElapsedCase
{
    const char *start;
    const char *current;
    float expected;
    const char *result;
};

TEST(FormatElapsed, Table)
{
    // The marks hold seconds without the minute, so a current mark below the start counts as the
    // next minute: 60 - 58.50 + 1.25 = 2.75. An expected time other than zero adds the difference:
    // 2.75 - 1.5 = 1.25.
    const ElapsedCase cases[] = {
        // Across a minute boundary: the sum in its shortest form.
        {"58.50", "01.25", 0.0f, "Query (2.75sec)"},
        {"58.50", "01.25", 1.5f, "Query (2.75sec/+1.25)"},
        // Within the minute: one or two decimals.
        {"10.00", "13.00", 0.0f, "Query (3.0sec)"},
        {"10.00", "13.10", 0.0f, "Query (3.1sec)"},
        {"10.05", "13.10", 2.0f, "Query (3.05sec/+1.05)"},
        // Quicker than expected keeps the minus after the plus.
        {"10.00", "10.50", 2.0f, "Query (0.5sec/+-1.5)"},
        // Nothing elapsed: no difference, whatever was expected.
        {"10.00", "10.00", 2.0f, "Query (0.0sec)"},
        {"59.90", "00.10", 0.0f, "Query (0.2sec)"},
    };
    for (const ElapsedCase &c : cases)
        EXPECT_EQ(FormatElapsedSince(QString::fromLatin1(c.start), QString::fromLatin1(c.current),
                                     QStringLiteral("Query"), c.expected),
                  QString::fromLatin1(c.result))
            << c.start << " " << c.current;
}

TEST(FormatElapsed, UsesTheDecimalSeparatorInForce)
{
    // The checks below are EXPECT and not ASSERT, because an ASSERT would leave the test before
    // the saved settings are put back and later tests would run with the comma.
    const RegionalSettings saved = RegionalSettings::current();
    RegionalSettings comma = saved;
    comma.decimalSeparator = QStringLiteral(",");
    comma.groupSeparator = QStringLiteral(".");
    RegionalSettings::setCurrent(comma);
    EXPECT_EQ(FormatElapsedSince(QStringLiteral("10,05"), QStringLiteral("13,10"), QStringLiteral("Q"), 2.0f),
              QStringLiteral("Q (3,05sec/+1,05)"));
    EXPECT_TRUE(CurrentSecondsMark().contains(QLatin1Char(',')));
    RegionalSettings::setCurrent(saved);
}

TEST(FormatElapsed, CurrentMarkIsSecondsWithTwoDecimals)
{
    const QString mark = CurrentSecondsMark();
    ASSERT_EQ(mark.size(), 5);
    // A mark that cannot be read becomes -1 and fails the lower bound.
    const double seconds = RegionalSettings::current().readNumber(mark).value_or(-1);
    EXPECT_GE(seconds, 0.0);
    EXPECT_LT(seconds, 60.0);
    // The end mark is taken from the running clock here, so only the start of the text can be
    // predicted.
    EXPECT_TRUE(FormatElapsed(mark, QStringLiteral("Q"), 0.0f).startsWith(QStringLiteral("Q (")));
}

} // namespace
