// The exact reading of a plain number text: the whole number and the double
// of each text, at every exponent, each read at once.
#include "core/NumberText.h"

#include <QElapsedTimer>
#include <QString>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

using namespace qor;

namespace {

constexpr qint64 Smallest = std::numeric_limits<qint64>::min();
constexpr qint64 Largest = std::numeric_limits<qint64>::max();

bool SameDouble(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

struct Case
{
    QString text;
    std::optional<qint64> whole;
    std::optional<double> number;
};

TEST(NumberText, WholeNumberAndDoubleOfEachText)
{
    const QString zeros400(400, u'0');
    const Case cases[] = {
        // Exponents at and beyond 64 bits: nothing wraps, nothing loops.
        {QStringLiteral("1e9223372036854775807"), std::nullopt, std::nullopt},
        {QStringLiteral("-1e9223372036854775807"), std::nullopt, std::nullopt},
        {QStringLiteral("1e-9223372036854775808"), std::nullopt, std::nullopt},
        {QStringLiteral("1.5e-9223372036854775808"), std::nullopt, std::nullopt},
        {QStringLiteral("1e99999999999999999999"), std::nullopt, std::nullopt},
        {QStringLiteral("1e-99999999999999999999"), std::nullopt, std::nullopt},
        {QStringLiteral("0e9223372036854775807"), 0, 0.0},
        {QStringLiteral("0.000e-99999999999999999999"), 0, 0.0},
        // The edges of 64 bits.
        {QStringLiteral("9e18"), 9000000000000000000, 9e18},
        {QStringLiteral("1e19"), std::nullopt, 1e19},
        {QStringLiteral("9223372036854775807"), Largest, 9223372036854775807.0},
        {QStringLiteral("9223372036854775808"), std::nullopt, 9223372036854775808.0},
        {QStringLiteral("-9223372036854775808"), Smallest, -9223372036854775808.0},
        {QStringLiteral("-9223372036854775809"), std::nullopt, -9223372036854775809.0},
        {QStringLiteral("92233720368547758.07e2"), Largest, 9223372036854775807.0},
        {QStringLiteral("99999999999999999999"), std::nullopt, 99999999999999999999.0},
        // Whole numbers from digits a double would round.
        {QStringLiteral("9007199254740993"), 9007199254740993, 9007199254740992.0},
        {QStringLiteral("+12.50e1"), 125, 125.0},
        {QStringLiteral("0.00125E5"), 125, 125.0},
        {QStringLiteral("100000000000000000000e-2"), 1000000000000000000, 1e18},
        {QStringLiteral("5."), 5, 5.0},
        // Digits and exponent that make up for each other.
        {QStringLiteral("0.") + zeros400 + QStringLiteral("7e401"), 7, 7.0},
        {QStringLiteral("7") + zeros400 + QStringLiteral("e-400"), 7, 7.0},
        {QStringLiteral("7e") + zeros400 + QStringLiteral("3"), 7000, 7000.0},
        // Fractions.
        {QStringLiteral("-12.5"), std::nullopt, -12.5},
        {QStringLiteral(".5"), std::nullopt, 0.5},
        {QStringLiteral("1234.5e-1"), std::nullopt, 123.45},
        {QStringLiteral("0.1"), std::nullopt, 0.1},
        // The ends of a double: beyond its range or below half its smallest
        // value a number other than zero is none.
        {QStringLiteral("-1e-400"), std::nullopt, std::nullopt},
        {QStringLiteral("1e400"), std::nullopt, std::nullopt},
        {QStringLiteral("1.7976931348623157e308"), std::nullopt, std::numeric_limits<double>::max()},
        {QStringLiteral("1.7976931348623159e308"), std::nullopt, std::nullopt},
        {QStringLiteral("4.9406564584124654e-324"), std::nullopt, std::numeric_limits<double>::denorm_min()},
        {QStringLiteral("3e-324"), std::nullopt, std::numeric_limits<double>::denorm_min()},
        {QStringLiteral("2e-324"), std::nullopt, std::nullopt},
        {QStringLiteral("2.2250738585072014e-308"), std::nullopt, std::numeric_limits<double>::min()},
    };
    QElapsedTimer clock;
    clock.start();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.left(60).toStdString());
        const std::optional<NumberText> number = NumberText::read(c.text);
        ASSERT_TRUE(number.has_value());
        EXPECT_EQ(number->wholeNumber(), c.whole);
        const std::optional<double> n = number->toDouble();
        ASSERT_EQ(n.has_value(), c.number.has_value()) << n.value_or(0);
        if (n) {
            EXPECT_TRUE(SameDouble(*n, *c.number)) << *n;
        }
    }
    // Each reading is a walk over the text, never a count its exponent sets.
    EXPECT_LT(clock.elapsed(), 1000);
}

TEST(NumberText, AZeroKeepsItsSign)
{
    const std::optional<NumberText> negative = NumberText::read(u"-0.0e5");
    ASSERT_TRUE(negative.has_value());
    EXPECT_TRUE(negative->isZero());
    EXPECT_EQ(negative->wholeNumber(), 0);
    EXPECT_TRUE(SameDouble(*negative->toDouble(), -0.0));
    EXPECT_TRUE(SameDouble(*NumberText::read(u"0")->toDouble(), 0.0));
}

TEST(NumberText, OnlyThePlainFormIsANumber)
{
    for (const char16_t *text : {u"",     u"-",     u"+",     u".",     u"-.",     u"e5",      u".e5", u"1e",  u"1e+",
                                 u"1e-",  u"1e5.5", u"1.2.3", u" 1",    u"1 ",     u"+-1",     u"--1", u"1,5", u"1'000",
                                 u"0x10", u"1d5",   u"1e5e5", u"1e--5", u"\u0661", u"1\u0661", u"inf", u"nan"}) {
        EXPECT_FALSE(NumberText::read(text).has_value()) << QString::fromUtf16(text).toStdString();
    }
}

} // namespace
