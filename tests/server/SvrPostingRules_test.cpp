// The posting rules as tables of cases: rounding by step and type, tariff
// steps, call-accounting units, discount windows and rounding, and the
// internal split of a priced call.
#include "server/SvrRounding.h"
#include "server/SvrTariffs.h"

#include "core/RaisedError.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qor;

namespace {

TEST(SvrPostingRules, RoundingByStepAndType)
{
    const struct
    {
        double amount;
        qint32 type;
        Variant digits;
        Variant precision;
        double expected;
    } cases[] = {
        // step 50
        {1234, 1, Variant(1), Variant(5), 1200},
        {1234, 2, Variant(1), Variant(5), 1250},
        {1234, 3, Variant(1), Variant(5), 1250},
        {1234, 4, Variant(1), Variant(5), 1250},
        {1234, 5, Variant(1), Variant(5), 1250},
        {1225, 3, Variant(1), Variant(5), 1200},
        {1225, 4, Variant(1), Variant(5), 1250},
        {1225, 5, Variant(1), Variant(5), 1200},
        {1275, 5, Variant(1), Variant(5), 1300},
        {-1234, 1, Variant(1), Variant(5), -1200},
        {-1234, 2, Variant(1), Variant(5), -1250},
        {1250, 1, Variant(1), Variant(5), 1250},
        {1250, 2, Variant(1), Variant(5), 1250},
        {0, 2, Variant(1), Variant(5), 0},
        // no digits and no precision: step 1
        {1234, 2, Variant(), Variant(), 1234},
        {12.5, 2, Variant(), Variant(), 13},
        {12.5, 5, Variant(), Variant(), 12},
        {13.5, 5, Variant(), Variant(), 14},
        // step 100, type 0 does nothing
        {1234, 0, Variant(2), Variant(1), 1234},
        {1251, 3, Variant(2), Variant(1), 1300},
        // The multiple above lies beyond the currency's range: the amount
        // stays where rounding would take it there, and goes down where
        // down is the way.
        {9e14, 1, Variant(0), Variant(4e14), 8e14},
        {9e14, 2, Variant(0), Variant(4e14), 9e14},
        {9e14, 3, Variant(0), Variant(4e14), 8e14},
        {9e14, 4, Variant(0), Variant(4e14), 8e14},
        {9e14, 5, Variant(0), Variant(4e14), 8e14},
        {-9e14, 2, Variant(0), Variant(4e14), -9e14},
        {9.2e14, 1, Variant(0), Variant(3.1e14), 6.2e14},
        {9.2e14, 3, Variant(0), Variant(3.1e14), 9.2e14},
        {9.2e14, 4, Variant(0), Variant(3.1e14), 9.2e14},
        {9.2e14, 5, Variant(0), Variant(3.1e14), 9.2e14},
        // ... and is taken where it is still within it.
        {8e14, 4, Variant(0), Variant(3e14), 9e14},
        {8e14, 1, Variant(0), Variant(3e14), 6e14},
        // no usable step
        {1234, 2, Variant(1), Variant(0), 1234},
        {1234, 2, Variant(-1), Variant(5), 1234},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " type " << c.type << " digits "
                                        << c.digits.toString().toStdString() << " precision "
                                        << c.precision.toString().toStdString());
        EXPECT_DOUBLE_EQ(SvrRounding::RoundAmount(c.amount, c.type, c.digits, c.precision), c.expected);
    }
}

TEST(SvrPostingRules, TariffStepsPriceTheUnits)
{
    const QList<SvrTariffStep> steps = {{3, 50}, {-1, 20}};
    const struct
    {
        qint32 units;
        double total;
    } cases[] = {{10, 290}, {2, 100}, {3, 150}, {4, 170}, {0, 0}};
    for (const auto &c : cases)
        EXPECT_DOUBLE_EQ(SvrTariffs::PriceUnits(steps, c.units), c.total) << c.units;
    EXPECT_THROW(SvrTariffs::PriceUnits(steps, 40000), RaisedError);
    // A table that never ends in a final step is refused, not run past.
    EXPECT_THROW(SvrTariffs::PriceUnits({{1, 10}, {1, 10}}, 5), RaisedError);
}

// A tariff row's unit counts and the units left over are 16-bit: a count
// beyond that width, or a remainder pushed past it, is the overflow error
// of GetIctt, never a price from a wrapped count.
TEST(SvrPostingRules, TariffUnitCountsBeyondSixteenBitsAreAnOverflow)
{
    const struct
    {
        QList<SvrTariffStep> steps;
        qint32 units;
        bool overflow;
        double total;
    } cases[] = {
        {{{32767, 1}}, 5, false, 5},
        {{{32768, 1}}, 5, true, 0},
        {{{-32768, 1}}, 5, true, 0},
        {{{-32767, 1}, {-1, 1}}, 0, false, 0},
        {{{-32768, 1}, {-1, 1}}, 0, true, 0},
        {{{-1, 2}}, 32767, false, 65534},
        // A step after the final one is never read.
        {{{-1, 2}, {70000, 1}}, 3, false, 6},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.steps.first().units << " with " << c.units << " units");
        try {
            const double total = SvrTariffs::PriceUnits(c.steps, c.units);
            EXPECT_FALSE(c.overflow) << "priced " << total;
            EXPECT_DOUBLE_EQ(total, c.total);
        } catch (const RaisedError &e) {
            EXPECT_TRUE(c.overflow) << e.description().toStdString();
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.source(), QStringLiteral("GetIctt"));
        }
    }
}

TEST(SvrPostingRules, CallAccountingUnits)
{
    const struct
    {
        qint32 seconds;
        qint32 grace;
        qint32 units;
    } cases[] = {
        {9, 10, 0}, {10, 10, 1}, {61, 10, 2}, {9, -10, 0}, {70, -10, 1}, {71, -10, 2}, {0, 0, 0}, {60, 0, 1},
        // The longest deduction a row can give still frees the call.
        {10, -2147483647, 0}, {10, std::numeric_limits<qint32>::min(), 0},
        {359999, 2147483647, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SvrTariffs::UnitsOf(SvrTariffs::ChargedSeconds(c.seconds, c.grace), 60), c.units)
            << c.seconds << "s grace " << c.grace;
}

TEST(SvrPostingRules, DiscountSharesRoundHalvesToEven)
{
    const struct
    {
        qint64 amount;
        qint64 percent;
        qint64 share;
    } cases[] = {{25, 50, 12}, {35, 50, 18}, {999, 80, 799}, {999, 20, 200}, {5, 50, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(SvrTariffs::Share(c.amount, c.percent), c.share) << c.amount << "*" << c.percent;
}

TEST(SvrPostingRules, InternalSplitAddsUpToTheAmount)
{
    const struct
    {
        const char *list;
        qint64 amount;
        QList<std::pair<QString, qint64>> shares;
    } cases[] = {
        {"S1:80|T1:20", 999, {{"S1", 799}, {"T1", 200}}},
        {"S1:50|T1:50", 5, {{"S1", 2}, {"T1", 3}}},
        {"S1:50|Q9:25|T1:25", 100, {{"S1", 50}, {"Q9", 25}, {"T1", 50}}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SvrTariffs::SplitShares(QString::fromLatin1(c.list), c.amount), c.shares) << c.list;
    EXPECT_THROW(SvrTariffs::SplitShares(QStringLiteral("S1:x"), 10), RaisedError);
    // Amounts near the 64-bit ends: the last share's correction is beyond
    // any sum, an overflow rather than a wrapped share.
    const struct
    {
        const char *list;
        qint64 amount;
    } beyond[] = {{"S1:0|T1:-1", 9200000000000000000}, {"S1:0|T1:-1", -9200000000000000000},
                  {"Q9:0|T1:1", std::numeric_limits<qint64>::max()}, {"S1:0|T1:2", std::numeric_limits<qint64>::min()}};
    for (const auto &c : beyond) {
        SCOPED_TRACE(c.list);
        try {
            SvrTariffs::SplitShares(QString::fromLatin1(c.list), c.amount);
            ADD_FAILURE() << "no error";
        } catch (const RaisedError &e) {
            EXPECT_EQ(e.number(), 6);
            EXPECT_EQ(e.description(), QStringLiteral("Overflow"));
        }
    }
}

TEST(SvrPostingRules, DiscountWindows)
{
    const int year = 2026;
    const auto window
        = [year](int m1, int d1, int m2, int d2, int dayStart, int dayDiff, const char *t1, const char *t2) {
              SvrDiscountWindow w;
              w.dateStart = QDate(year, m1, d1);
              w.dateStop = QDate(year, m2, d2);
              if (w.dateStop < w.dateStart)
                  w.dateStop = w.dateStop.addMonths(12);
              w.dayStart = dayStart;
              w.dayDiff = dayDiff;
              w.timeStart = QString::fromLatin1(t1);
              w.timeStop = QString::fromLatin1(t2);
              return w;
          };
    const SvrDiscountWindow allYear = window(1, 1, 12, 31, 1, 6, "0000", "2359");
    const SvrDiscountWindow fridayToMonday = window(1, 1, 12, 31, 5, 3, "0000", "2359");
    const SvrDiscountWindow night = window(1, 1, 12, 31, 1, 6, "2200", "0600");
    const SvrDiscountWindow yearEnd = window(12, 20, 1, 10, 1, 6, "0000", "2359");
    const SvrDiscountWindow empty = window(1, 1, 12, 31, 1, 6, "1200", "1200");
    const struct
    {
        const SvrDiscountWindow *window;
        QDateTime when;
        bool in;
    } cases[] = {
        {&allYear, QDateTime(QDate(year, 5, 6), QTime(12, 0)), true},
        {&fridayToMonday, QDateTime(QDate(year, 5, 8), QTime(12, 0)), true},   // Friday
        {&fridayToMonday, QDateTime(QDate(year, 5, 11), QTime(12, 0)), true},  // Monday
        {&fridayToMonday, QDateTime(QDate(year, 5, 12), QTime(12, 0)), false}, // Tuesday
        {&night, QDateTime(QDate(year, 5, 6), QTime(23, 0)), true},
        {&night, QDateTime(QDate(year, 5, 6), QTime(5, 0)), true},
        {&night, QDateTime(QDate(year, 5, 6), QTime(7, 0)), false},
        {&night, QDateTime(QDate(year, 5, 6), QTime(21, 0)), false},
        {&yearEnd, QDateTime(QDate(year + 1, 1, 5), QTime(12, 0)), true},
        {&yearEnd, QDateTime(QDate(year, 12, 24), QTime(12, 0)), true},
        {&yearEnd, QDateTime(QDate(year, 2, 5), QTime(12, 0)), false},
        {&empty, QDateTime(QDate(year, 5, 6), QTime(12, 0)), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SvrTariffs::InWindow(*c.window, c.when), c.in) << c.when.toString().toStdString();
}

// The window's last weekday is DAY_START + DAY_DIFF as it stands, also for
// a row's numbers near the 32-bit ends (a wrapped sum would turn the test
// around).
TEST(SvrPostingRules, DiscountWeekdaysAddTheRowsNumbersExactly)
{
    const QDateTime wednesday(QDate(2026, 5, 6), QTime(12, 0));
    const struct
    {
        qint32 dayStart;
        qint32 dayDiff;
        bool in;
    } cases[] = {
        {std::numeric_limits<qint32>::min(), 0, false},
        {std::numeric_limits<qint32>::min(), -1, false},
        {std::numeric_limits<qint32>::max(), 0, true},
        {std::numeric_limits<qint32>::max(), 1, true},
        {1, std::numeric_limits<qint32>::max(), true},
        {4, std::numeric_limits<qint32>::min(), false},
    };
    for (const auto &c : cases) {
        SvrDiscountWindow w;
        w.dateStart = QDate(2026, 1, 1);
        w.dateStop = QDate(2026, 12, 31);
        w.dayStart = c.dayStart;
        w.dayDiff = c.dayDiff;
        w.timeStart = QStringLiteral("0000");
        w.timeStop = QStringLiteral("2359");
        EXPECT_EQ(SvrTariffs::InWindow(w, wednesday), c.in) << c.dayStart << "+" << c.dayDiff;
    }
}

} // namespace
