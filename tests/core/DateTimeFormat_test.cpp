/*
 * Checks the date and time helpers, which take and return short digit texts such as yymmdd and
 * hhnnss, along with the deadline checks built on a seconds-of-day clock. Each test runs on
 * virtual time with two separate clocks: the wall clock, set by setWall, feeds dates and time
 * stamps, while the deadline clock moves only when the loop is advanced. Unreadable input mostly
 * falls back to today or to zero, so many expected values depend on the starting day, 1 January
 * 2026. Regional settings are shared by the process and are restored after each test.
 */
#include "core/DateTimeFormat.h"
#include "core/RegionalSettings.h"
#include "support/Printers.h"
#include "support/VirtualTime.h"

#include <gtest/gtest.h>

using namespace qor;

namespace {

QString q(const char *s)
{
    return QString::fromLatin1(s);
}

// Virtual time: the wall clock starts on 1 January 2026 at 12:00 and the
// deadline clock at 0.
class Dates : public qortest::VirtualTimeTest
{
protected:
    void TearDown() override { RegionalSettings::setCurrent(saved); }
    void setWall(int y, int mo, int d, int h, int mi, int s, int ms = 0)
    {
        // Only the wall clock jumps; the deadline clock keeps its value, which the deadline tests
        // rely on.
        loop.setWallClock(QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    }
    // Moves the deadline clock to the given seconds after its midnight.
    void clockTo(double seconds) { loop.advance(int(std::llround(seconds * 1000)) - int(loop.monotonicMs())); }

    // Taken when the fixture is built, before the test body can change the settings, so TearDown
    // has the original to put back.
    const RegionalSettings saved = RegionalSettings::current();
};

TEST_F(Dates, CurrentDateAndTimeFollowTheWallClock)
{
    EXPECT_EQ(GetTimeHhnnss(), u"120000");
    EXPECT_EQ(GetDateYymmdd(), u"260101");
    EXPECT_EQ(GetDateYyyymmdd(), u"20260101");
    EXPECT_EQ(GetYearYyyy(), u"2026");
    EXPECT_EQ(GetCentury(), u"20");
    setWall(1999, 12, 31, 23, 59, 58);
    EXPECT_EQ(GetTimeHhnnss(), u"235958");
    EXPECT_EQ(GetDateYymmdd(), u"991231");
    EXPECT_EQ(GetCentury(), u"19");
    // 23:59:58 plus three seconds is second 86401 of the day and is written as hour 24, so the
    // result stays later than the current time when compared as text.
    EXPECT_EQ(AddSecToNow(3), u"240001"); // not wrapped
}

TEST_F(Dates, DateToYyyymmddPutsTheCenturyInFront)
{
    // The century is that of the wall clock, so 99 becomes 2099 here, whereas StrToDate would read
    // 1999. Spaces are trimmed and only the first six characters count; a shorter text gives
    // today.
    EXPECT_EQ(DateToYyyymmdd(q("260314")), u"20260314");
    EXPECT_EQ(DateToYyyymmdd(q(" 9912319 ")), u"20991231"); // no two-digit year rule
    EXPECT_EQ(DateToYyyymmdd(q("2603")), u"20260101");
}

TEST_F(Dates, TwoDigitYearsFromNineteenFiftyOneToTwentyFifty)
{
    // 00 to 50 are 2000 to 2050, 51 to 99 are 1951 to 1999, whatever the
    // clock's year.
    const struct
    {
        int twoDigits, expected;
    } cases[] = {{0, 2000}, {26, 2026}, {36, 2036}, {50, 2050}, {51, 1951}, {99, 1999}};
    for (const auto &c : cases) {
        EXPECT_EQ(ExpandTwoDigitYear(c.twoDigits), c.expected) << c.twoDigits;
        // The year is padded to two digits; without that, year 0 would give "00101", which is not
        // a six-character date.
        const QString text = QStringLiteral("%1").arg(c.twoDigits, 2, 10, QLatin1Char('0')) + QStringLiteral("0101");
        EXPECT_EQ(StrToDate(text), QDateTime(QDate(c.expected, 1, 1), QTime(0, 0))) << text.toStdString();
    }
}

TEST_F(Dates, DayDifferences)
{
    // Months and days out of range carry over: month 13 of 2026 is January 2027, and day 0 is the
    // last day of the month before. An unreadable start counts as today, so "abc" to 3 January
    // gives 2. An unreadable end gives 1, whatever the start. From 2050 back to 1951 is 99 years
    // with 25 leap days, 36160 days.
    const struct
    {
        const char *from;
        const char *to;
        qint32 days;
    } cases[] = {
        {"260314", "260316", 2},   {"260316", "260314", -2}, {"20260314", "260314", 0},
        {"991231", "000101", 1},   {"500101", "510101", -36160}, {"260314", "", 1},
        {"260314", "abc", 1},      {"abc", "260103", 2},     {"260230", "260302", 0}, // 30 February is 2 March
        {"261301", "270101", 0},   {"260100", "251231", 0},
        {"2026031", "260314", 72}, // seven characters are no date: today
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " " + c.to);
        EXPECT_EQ(GetDayDiff(q(c.from), q(c.to)), c.days);
    }
}

TEST_F(Dates, DayCountOfAStay)
{
    // With false both the first and the last day count, so 14 to 16 March is 3; with true only the
    // nights between them count, which is 2. A reversed range gives 0, not a negative number.
    EXPECT_EQ(GetDayCount(q("260314"), q("260314"), false), u"1");
    EXPECT_EQ(GetDayCount(q("260314"), q("260314"), true), u"0");
    EXPECT_EQ(GetDayCount(q("260314"), q("260316"), false), u"3");
    EXPECT_EQ(GetDayCount(q("260314"), q("260316"), true), u"2");
    EXPECT_EQ(GetDayCount(q("260316"), q("260314"), true), u"0");
}

TEST_F(Dates, StrToDateAndAddDate)
{
    EXPECT_EQ(StrToDate(q("500101")), QDateTime(QDate(2050, 1, 1), QTime(0, 0)));
    EXPECT_EQ(StrToDate(q("510101")), QDateTime(QDate(1951, 1, 1), QTime(0, 0)));
    EXPECT_EQ(StrToDate(q("20260314")), QDateTime(QDate(2026, 3, 14), QTime(0, 0)));
    EXPECT_EQ(StrToDate(q("2601")), QDateTime(QDate(2026, 1, 1), QTime(0, 0)));

    const QDateTime d(QDate(2026, 1, 31), QTime(10, 30));
    // The arguments are years, months and days, added before the date is normalised: 31 February
    // runs on to 3 March. The time of day is dropped.
    EXPECT_EQ(AddDate(d, 0, 1, 0), QDateTime(QDate(2026, 3, 3), QTime(0, 0)));
    EXPECT_EQ(AddDate(d, 0, 0, -31), QDateTime(QDate(2025, 12, 31), QTime(0, 0)));
    // One year and twelve months lead to January 2028, and day 31 + 1 then runs over into 1
    // February.
    EXPECT_EQ(AddDate(d, 1, 12, 1), QDateTime(QDate(2028, 2, 1), QTime(0, 0)));
    EXPECT_EQ(AddDate(d, 0, -13, 0), QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
    // The day after the last one of year 9999 cannot be represented, and the current time comes
    // back instead.
    EXPECT_EQ(AddDate(QDateTime(QDate(9999, 12, 31), QTime(0, 0)), 0, 0, 1), loop.now());
}

TEST_F(Dates, ExtractYymmdd)
{
    // y, m and d are start positions counted from 1, and 0 means the part is missing and comes
    // from the default date. With roll set, a month far from the default's moves the year:
    // December read in January belongs to the year before, January read in December to the next.
    // June read in January stays. The year wraps both ways between 99 and 00.
    const struct
    {
        const char *text;
        qint16 y, m, d;
        bool roll;
        const char *defaultDate;
        const char *expected;
    } cases[] = {
        {"261225", 1, 3, 5, false, "", "261225"},
        {"T1225", 0, 2, 4, false, "260105", "261225"},
        {"T1225", 0, 2, 4, true, "260105", "251225"}, // December read in January
        {"T0105", 0, 2, 4, true, "261220", "270105"}, // January read in December
        {"T0105", 0, 2, 4, true, "991220", "000105"},
        {"T1224", 0, 2, 4, true, "000115", "991224"},
        {"T0605", 0, 2, 4, true, "260105", "260605"},
        {"T1225", 0, 2, 4, true, "  ", "251225"},     // blank default: today
        {"T25", 0, 0, 2, true, "260315", "260325"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.defaultDate);
        EXPECT_EQ(ExtractYymmdd(q(c.text), c.y, c.m, c.d, c.roll, q(c.defaultDate)), q(c.expected));
    }
}

TEST_F(Dates, SecondsAndTimeTexts)
{
    EXPECT_EQ(SecToTime(86399, false), u"235959");
    EXPECT_EQ(SecToTime(86400, false), u"240000");
    // The flag wraps at midnight; without it hours go on past 23, so 90061 seconds are 25:01:01.
    // At 100 hours the two digits no longer suffice and the result is 000000.
    EXPECT_EQ(SecToTime(86400, true), u"000000");
    EXPECT_EQ(SecToTime(360000, false), u"000000");
    EXPECT_EQ(SecToTime(90061, false), u"250101");
    EXPECT_EQ(SecToTime(90061, true), u"010101");
    EXPECT_EQ(SecToTime(0, false), u"000000");

    EXPECT_EQ(TimeToSec(q("240000")), 86400);
    EXPECT_EQ(TimeToSec(q("1230")), 45000);
    EXPECT_EQ(TimeToSec(q("123456")), 45296);
    EXPECT_EQ(TimeToSec(q("")), 0);
    // Each pair of characters is read for its leading digits: "1a", "2b" and "3c" count as 1, 2
    // and 3. A pair without digits counts as 0.
    EXPECT_EQ(TimeToSec(q("1a2b3c")), 3600 + 120 + 3);
    EXPECT_EQ(TimeToSec(q("xx0010")), 10);

    // The sum is brought into one day: 10 - 3610 = -3600, plus 86400, is 82800. For -200000 it
    // takes three days to get there. A sum that would overflow leaves the largest value standing.
    EXPECT_EQ(AddSeconds(10, -3610), 82800);
    EXPECT_EQ(AddSeconds(-200000, 0), 59200);
    EXPECT_EQ(AddSeconds(std::numeric_limits<qint32>::max(), 1), std::numeric_limits<qint32>::max());
}

TEST_F(Dates, TimeArithmetic)
{
    // The difference runs across midnight, so 23:59 to 00:01 is two minutes. AddTime does not wrap
    // and reaches hour 25. CompareTime compares seconds, not characters, which makes "1200" equal
    // to "120000".
    EXPECT_EQ(SubTime(q("235900"), q("000100"), q("x")), u"000200");
    EXPECT_EQ(SubTime(q("100000"), q("113000"), q("x")), u"013000");
    EXPECT_EQ(SubTime(q("100000"), q("100000"), q("x")), u"000000");
    EXPECT_EQ(AddTime(q("230000"), q("020000")), u"250000");
    EXPECT_EQ(CompareTime(q("120000"), q("115959")), 1);
    EXPECT_EQ(CompareTime(q("115959"), q("120000")), -1);
    EXPECT_EQ(CompareTime(q("1200"), q("120000")), 0);
    // Twelve hours are added only before noon; noon itself and later times already fit the 24-hour
    // clock.
    EXPECT_EQ(ConvPmTime(q("013000")), u"133000");
    EXPECT_EQ(ConvPmTime(q("120000")), u"120000");
    EXPECT_EQ(ConvPmTime(q("150000")), u"150000");
}

TEST_F(Dates, TimesFromRecordFields)
{
    // The arguments are the start, counted from 1, the length and the seconds per unit: 90 units
    // of 60 are 5400 seconds, or 01:30:00. A start of 0 gives 000000, as does 99999 times 100000,
    // which exceeds 32 bits.
    EXPECT_EQ(FieldToTime(q("xx0090yy"), 3, 4, 60), u"013000");
    EXPECT_EQ(FieldToTime(q("xx0000yy"), 3, 4, 60), u"000000");
    EXPECT_EQ(FieldToTime(q("xx 125yy"), 3, 4, 1), u"000205");
    EXPECT_EQ(FieldToTime(q("xx0090yy"), 0, 4, 60), u"000000");
    EXPECT_EQ(FieldToTime(q("99999"), 1, 5, 100000), u"000000"); // overflow

    EXPECT_EQ(ExtractHhnnss(q("T143055"), 2, 4, 6), u"143055");
    // Missing seconds become 00, but a missing hour makes the whole result the current time.
    EXPECT_EQ(ExtractHhnnss(q("T143055"), 2, 4, 0), u"143000");
    EXPECT_EQ(ExtractHhnnss(q("T143055"), 0, 4, 6), u"120000"); // the current time
}

TEST_F(Dates, CheckTimeStr)
{
    // Formats 0 to 3 are hhnn, hh:nn, hhnnss and hh:nn:ss. Without exact, text may follow the
    // time, as in "2359xx", but a time that is too short still fails. Turning the separator check
    // off lets "23.59" pass; the ranges still hold, so 24:00 and second 60 are refused.
    const struct
    {
        const char *text;
        qint32 format;
        bool exact;
        bool checkSeparator;
        bool valid;
    } cases[] = {
        {"23:59", 1, true, true, true},     {"24:00", 1, true, true, false},  {"2359", 0, true, true, true},
        {"23.59", 1, true, true, false},    {"23.59", 1, true, false, true},  {"235960", 2, true, true, false},
        {"235959", 2, true, true, true},    {"23:59:59", 3, true, true, true}, {"23:59-59", 3, true, true, false},
        {"23:59:5", 3, false, true, false}, {"2359xx", 0, false, true, true}, {"2359xx", 0, true, true, false},
        {"2360", 0, true, true, false},     {" 959", 0, true, true, false},   {"", 0, false, false, false},
        {"235959", 7, false, false, true},  {"2359", 7, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.text) + " format " + std::to_string(c.format));
        EXPECT_EQ(CheckTimeStr(q(c.text), c.format, c.exact, c.checkSeparator, q(":")), c.valid);
    }
    EXPECT_TRUE(IsDigits(q("0123")));
    EXPECT_FALSE(IsDigits(q("")));
    EXPECT_FALSE(IsDigits(q("  ")));
    EXPECT_FALSE(IsDigits(q("12 ")));
    EXPECT_FALSE(IsDigits(q("1a")));
}

TEST_F(Dates, CheckTimeOutWithinTenSeconds)
{
    clockTo(1000);
    // The deadline is second 1005, and it counts as reached at exactly five seconds, not after it.
    // Differences beyond ten seconds also read as reached, so longer waits need CheckTimeOutMax.
    const double deadline = GetClock() + 5;
    EXPECT_FALSE(CheckTimeOut(deadline));
    loop.advance(4999);
    EXPECT_FALSE(CheckTimeOut(deadline));
    loop.advance(1);
    EXPECT_TRUE(CheckTimeOut(deadline));
    // More than ten seconds ahead or behind reads as reached.
    EXPECT_TRUE(CheckTimeOut(GetClock() + 11));
    EXPECT_TRUE(CheckTimeOut(GetClock() - 11));
}

TEST_F(Dates, CheckTimeOutAcrossMidnight)
{
    clockTo(86397);
    // The deadline is 86402 and is not wrapped by the caller. After three seconds the clock is
    // back at 0, and the check has to see the deadline as two seconds ahead, not as a day away.
    const double deadline = GetClock() + 5;
    loop.advance(3000);
    EXPECT_LT(GetClock(), 1.0); // the clock has passed its midnight
    EXPECT_FALSE(CheckTimeOut(deadline));
    loop.advance(1999);
    EXPECT_FALSE(CheckTimeOut(deadline));
    loop.advance(1);
    EXPECT_TRUE(CheckTimeOut(deadline));
}

TEST_F(Dates, WallClockChangesNeitherFireNorSwallowDeadlines)
{
    clockTo(500);
    const double shortDeadline = GetClock() + 5;
    const double longDeadline = GetClock() + 1800;
    setWall(2026, 1, 1, 23, 59, 59); // the wall clock jumps to just before midnight
    EXPECT_FALSE(CheckTimeOut(shortDeadline));
    EXPECT_FALSE(CheckTimeOutMax(longDeadline, 3600));
    setWall(2025, 6, 1, 3, 0, 0); // and back by months
    loop.advance(5000);
    EXPECT_TRUE(CheckTimeOut(shortDeadline));
    EXPECT_FALSE(CheckTimeOutMax(longDeadline, 3600));
    // Together with the 5 seconds before, this makes exactly 1800, so the long deadline falls due
    // although the wall clock has moved by months in between.
    loop.advance(1795000);
    EXPECT_TRUE(CheckTimeOutMax(longDeadline, 3600));
}

TEST_F(Dates, CheckTimeOutMaxAcrossMidnight)
{
    clockTo(1000);
    EXPECT_FALSE(CheckTimeOutMax(GetClock() + 1800, 3600));

    clockTo(23 * 3600 + 50 * 60);
    // 23:50 is second 85800, so the deadline is 87000, which the clock shows as 600 after
    // midnight. The limit of 3600 has to exceed the wait; this one of 1200 seconds would already
    // read as reached under CheckTimeOut.
    const double deadline = GetClock() + 1200;
    loop.advance(1199000);
    EXPECT_FALSE(CheckTimeOutMax(deadline, 3600));
    loop.advance(1000);
    EXPECT_NEAR(GetClock(), 600, 1e-9); // 00:10
    EXPECT_TRUE(CheckTimeOutMax(deadline, 3600));
}

TEST_F(Dates, TimeDifferencesAreCappedAtTenSeconds)
{
    EXPECT_DOUBLE_EQ(GetTimeDiff(100, 103.5), 3.5);
    EXPECT_DOUBLE_EQ(GetTimeDiff(100, 200), 10);
    // From 86399 to 1 is two seconds across midnight. A small step back stays negative, but 20
    // seconds back is too far and reads as the cap of 10.
    EXPECT_DOUBLE_EQ(GetTimeDiff(86399, 1), 2);
    EXPECT_DOUBLE_EQ(GetTimeDiff(100, 95), -5);
    EXPECT_DOUBLE_EQ(GetTimeDiff(100, 80), 10);
}

TEST_F(Dates, TimeStampsWithFractions)
{
    setWall(2026, 3, 14, 14, 3, 27, 596);
    EXPECT_EQ(GetTimeStr(q("hh:nn:ss.00")), u"14:03:27.59"); // cut, not rounded
    EXPECT_EQ(GetTimeStr(q("ss.00")), u"27.59");
    EXPECT_EQ(GetTimeStr(q("hh:nn:ss.000")), u"14:03:27.596");
    EXPECT_EQ(GetTimeStr(q("hhnnss")), u"140327");
    EXPECT_EQ(GetTimeStr(q("h:n:s")), u"14:3:27");
    EXPECT_EQ(GetTimeStr(q("[hh]")), u"[14]");

    // The separators in the pattern are placeholders: the colon becomes the time separator and the
    // point the decimal one. The time separator is itself a point here, so replacing one after the
    // other could turn it into a comma; the expected text shows that each is replaced once.
    RegionalSettings s;
    s.timeSeparator = q(".");
    s.decimalSeparator = q(",");
    s.groupSeparator = q(".");
    RegionalSettings::setCurrent(s);
    EXPECT_EQ(GetTimeStr(q("hh:nn:ss.0")), u"14.03.27,5");
}

} // namespace
