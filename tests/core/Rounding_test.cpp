#include "core/Rounding.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"
#include "core/Variant.h"

#include <QtGlobal>
#include <cfenv>
#include <cmath>
#include <gtest/gtest.h>
#include <iomanip>
#include <limits>
#include <optional>

using namespace qor;

namespace {

struct Case
{
    double value, expected;
};

// Whole numbers nearest to the value, halves to the even neighbour.
constexpr Case kCases[] = {{2.5, 2},  {3.5, 4},   {0.5, 0}, {1.5, 2},       {-2.5, -2},       {-3.5, -4},
                           {-0.5, 0}, {-1.5, -2}, {2.4, 2}, {2.6, 3},       {-2.4, -2},       {-2.6, -3},
                           {0, 0},    {7, 7},     {-7, -7}, {1e300, 1e300}, {32767.5, 32768}, {32766.5, 32766}};

TEST(RoundHalfEven, NearestWholeNumberHalvesToEven)
{
    for (const Case &c : kCases)
        EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value;
    // Just below a half, and a whole number beyond the doubles' fractions.
    EXPECT_EQ(RoundHalfEven(0.49999999999999994), 0);
    EXPECT_EQ(RoundHalfEven(4503599627370497.0), 4503599627370497.0);
}

TEST(RoundHalfEven, DoesNotFollowTheFloatingPointRoundingMode)
{
    const int saved = std::fegetround();
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        std::fesetround(mode);
        for (const Case &c : kCases)
            EXPECT_EQ(RoundHalfEven(c.value), c.expected) << c.value << " in mode " << mode;
    }
    std::fesetround(saved);
}

TEST(RoundHalfEven, NoNumberComesBackUnchanged)
{
    EXPECT_TRUE(std::isnan(RoundHalfEven(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), std::numeric_limits<double>::infinity());
    EXPECT_EQ(RoundHalfEven(-std::numeric_limits<double>::infinity()), -std::numeric_limits<double>::infinity());
}

} // namespace

namespace {

constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
constexpr double Inf = std::numeric_limits<double>::infinity();

// One row per value at the edges of a width: the whole number it rounds to
// (halves to even), or nothing when that number is outside the width.
template <typename T> struct WidthCase
{
    double value;
    std::optional<T> expected;
};

template <typename T> void ExpectRoundToInteger(const char *width, std::initializer_list<WidthCase<T>> cases)
{
    for (const WidthCase<T> &c : cases) {
        SCOPED_TRACE(testing::Message() << width << " " << std::setprecision(20) << c.value);
        EXPECT_EQ(RoundToInteger<T>(c.value), c.expected);
    }
}

TEST(RoundToInteger, TheRoundedValueFitsTheWidthOrNothingComesBack)
{
    ExpectRoundToInteger<qint16>("qint16", {{32767, 32767},
                                            {32766.5, 32766},
                                            {32767.4, 32767},
                                            {32767.5, std::nullopt},
                                            {32768, std::nullopt},
                                            {-32768, -32768},
                                            {-32768.5, -32768},
                                            {-32768.6, std::nullopt},
                                            {-32769, std::nullopt},
                                            {-32769.5, std::nullopt},
                                            {2.5, 2},
                                            {-0.5, 0},
                                            {Nan, std::nullopt},
                                            {Inf, std::nullopt},
                                            {-Inf, std::nullopt}});
    ExpectRoundToInteger<quint16>("quint16", {{65535, 65535},
                                              {65534.5, 65534},
                                              {65535.5, std::nullopt},
                                              {65536, std::nullopt},
                                              {0, 0},
                                              {-0.5, 0},
                                              {-0.6, std::nullopt},
                                              {-1, std::nullopt},
                                              {Nan, std::nullopt},
                                              {Inf, std::nullopt},
                                              {-Inf, std::nullopt}});
    ExpectRoundToInteger<qint32>("qint32", {{2147483647, 2147483647},
                                            {2147483646.5, 2147483646},
                                            {2147483647.5, std::nullopt},
                                            {2147483648, std::nullopt},
                                            {-2147483648.0, std::numeric_limits<qint32>::min()},
                                            {-2147483648.5, std::numeric_limits<qint32>::min()},
                                            {-2147483649, std::nullopt},
                                            {-2147483649.5, std::nullopt},
                                            {9999999999, std::nullopt},
                                            {Nan, std::nullopt},
                                            {Inf, std::nullopt},
                                            {-Inf, std::nullopt}});
    ExpectRoundToInteger<quint32>("quint32", {{4294967295, 4294967295u},
                                              {4294967294.5, 4294967294u},
                                              {4294967295.5, std::nullopt},
                                              {4294967296, std::nullopt},
                                              {-0.5, 0u},
                                              {-1, std::nullopt},
                                              {Nan, std::nullopt}});
    // Beyond 2^53 the doubles are whole and spaced apart: the largest double
    // below 2^63 fits, 2^63 itself does not; -2^63 does.
    ExpectRoundToInteger<qint64>("qint64", {{9223372036854774784.0, 9223372036854774784},
                                            {9223372036854775808.0, std::nullopt},
                                            {-9223372036854775808.0, std::numeric_limits<qint64>::min()},
                                            {-9223372036854777856.0, std::nullopt},
                                            {4503599627370495.5, 4503599627370496},
                                            {1e300, std::nullopt},
                                            {Nan, std::nullopt},
                                            {Inf, std::nullopt},
                                            {-Inf, std::nullopt}});
}

TEST(RoundToIntegerWithin, AValueBeyondACapTakesTheCap)
{
    const struct
    {
        double value;
        std::optional<qint16> expected;
    } cases[] = {{32767.5, 32767}, {32766.5, 32766}, {1e300, 32767}, {Inf, 32767},       {-32768.5, -32768},
                 {-32769, -32768}, {-Inf, -32768},   {2.5, 2},       {Nan, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(RoundToIntegerWithin<qint16>(c.value), c.expected) << c.value;
    EXPECT_EQ(RoundToIntegerWithin<qint16>(32767.5, 0, 100), 100);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(-0.5, 0, 100), 0);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(-3, 0, 100), 0);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(50.5, 0, 100), 50);
}

TEST(RoundToIntegerOrOverflow, AValueBeyondTheWidthIsAnOverflowError)
{
    EXPECT_EQ(RoundToIntegerOrOverflow<qint32>(-2147483648.5), std::numeric_limits<qint32>::min());
    for (double value : {2147483647.5, Nan, Inf}) {
        try {
            RoundToIntegerOrOverflow<qint32>(value);
            ADD_FAILURE() << value << " converted";
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), qint32(System_Overflow)) << value;
            EXPECT_EQ(error.description(), QStringLiteral("Overflow"));
        }
    }
}

TEST(TruncateToInteger, TheWholePartFitsTheWidthOrNothingComesBack)
{
    const struct
    {
        double value;
        std::optional<qint16> expected;
    } cases[] = {{2.5, 2},          {2.9, 2},          {-2.9, -2},           {32767.9, 32767},
                 {32768, std::nullopt}, {-32768.9, -32768}, {-32769, std::nullopt}, {Nan, std::nullopt},
                 {Inf, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(TruncateToInteger<qint16>(c.value), c.expected) << c.value;
}

// The floor keeps the side of 0 (and of every whole number) that the value
// itself is on: -0.25 is below 0 as its floor -1 is, 0.5 is not above 0
// as its floor 0 is not; halves are no special case.
TEST(FloorToIntegerWithin, TheGreatestWholeNumberNotAboveTheValueHeldToTheCaps)
{
    const struct
    {
        double value;
        std::optional<qint16> expected;
    } cases[] = {{-1.5, -2},         {-0.5, -1},          {-0.25, -1},        {0.0, 0},
                 {0.5, 0},           {0.99, 0},           {1.5, 1},           {2.5, 2},
                 {-2.0, -2},         {32766.5, 32766},    {32767.5, 32767},   {1e19, 32767},
                 {-32767.5, -32768}, {-32768.5, -32768},  {-1e19, -32768},    {Inf, 32767},
                 {-Inf, -32768},     {Nan, std::nullopt}};
    for (const auto &c : cases)
        EXPECT_EQ(FloorToIntegerWithin<qint16>(c.value), c.expected) << c.value;
    EXPECT_EQ(FloorToIntegerWithin<qint16>(5.5, 0, 3), 3);
    EXPECT_EQ(FloorToIntegerWithin<qint16>(-0.5, 0, 3), 0);
    // The Variant forms: an integer as it stands, 64 bits exact; a number
    // or numeric text by its floor; anything else nothing.
    EXPECT_EQ(FloorToIntegerWithin<qint64>(Variant(qint64(9007199254740993))), qint64(9007199254740993));
    EXPECT_EQ(FloorToIntegerWithin<qint32>(Variant(qint64(1) << 40)), std::numeric_limits<qint32>::max());
    EXPECT_EQ(FloorToIntegerWithin<qint32>(Variant(-0.5)), -1);
    EXPECT_EQ(FloorToIntegerWithin<qint32>(Variant(QStringLiteral("-0.25"))), -1);
    EXPECT_EQ(FloorToIntegerWithin<qint64>(Variant(-1e19)), std::numeric_limits<qint64>::min());
    EXPECT_EQ(FloorToIntegerWithin<qint32>(Variant::null()), std::nullopt);
    EXPECT_EQ(FloorToIntegerWithin<qint32>(Variant(QStringLiteral("abc"))), std::nullopt);
}

// Only a whole number is one: 4.6 is no 5, as a database's "= 5" says.
TEST(WholeToInteger, OnlyAWholeNumberThatFitsComesBack)
{
    const struct
    {
        const char *label;
        Variant value;
        std::optional<qint16> expected;
    } cases[] = {
        {"5", Variant(5.0), 5},
        {"4.6", Variant(4.6), std::nullopt},
        {"5.4", Variant(5.4), std::nullopt},
        {"-0.5", Variant(-0.5), std::nullopt},
        {"-32768", Variant(-32768.0), -32768},
        {"32768", Variant(32768.0), std::nullopt},
        {"integer 7", Variant(qint64(7)), 7},
        {"integer 2^40", Variant(qint64(1) << 40), std::nullopt},
        {"text 1", Variant(QStringLiteral("1")), 1},
        {"text 1.5", Variant(QStringLiteral("1.5")), std::nullopt},
        {"infinity", Variant(Inf), std::nullopt},
        {"NaN", Variant(Nan), std::nullopt},
        {"null", Variant::null(), std::nullopt},
        {"abc", Variant(QStringLiteral("abc")), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(WholeToInteger<qint16>(c.value), c.expected) << c.label;
}

// A value from a record or a row: a number, a Boolean or a numeric text
// takes the same rule as a double; anything else is no number.
TEST(RoundToInteger, AValueOrATextTakesTheRuleOfADouble)
{
    const struct
    {
        const char *label;
        Variant value;
        std::optional<qint32> rounded;
        std::optional<qint32> truncated;
    } cases[] = {
        {"text 12.5", Variant(QStringLiteral("12.5")), 12, 12},
        {"text 13.5", Variant(QStringLiteral(" 13.5 ")), 14, 13},
        {"text -2.5", Variant(QStringLiteral("-2.5")), -2, -2},
        {"text 1e10", Variant(QStringLiteral("1e10")), std::nullopt, std::nullopt},
        {"text abc", Variant(QStringLiteral("abc")), std::nullopt, std::nullopt},
        {"empty text", Variant(QString()), std::nullopt, std::nullopt},
        {"empty", Variant(), std::nullopt, std::nullopt},
        {"null", Variant::null(), std::nullopt, std::nullopt},
        {"double 2147483647.5", Variant(2147483647.5), std::nullopt, 2147483647},
        {"double -2147483648.5", Variant(-2147483648.5), std::numeric_limits<qint32>::min(),
         std::numeric_limits<qint32>::min()},
        {"integer 2^31", Variant(qint64(1) << 31), std::nullopt, std::nullopt},
        {"integer -2^31", Variant(-(qint64(1) << 31)), std::numeric_limits<qint32>::min(),
         std::numeric_limits<qint32>::min()},
        {"true", Variant(true), -1, -1},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(RoundToInteger<qint32>(c.value), c.rounded) << c.label;
        EXPECT_EQ(TruncateToInteger<qint32>(c.value), c.truncated) << c.label;
    }
    // An integer beyond 53 bits keeps its last digit.
    EXPECT_EQ(RoundToInteger<qint64>(Variant(qint64(9007199254740993))), qint64(9007199254740993));
    EXPECT_EQ(RoundToInteger<quint16>(Variant(qint64(-1))), std::nullopt);
}

TEST(RoundToIntegerWithin, AValueBeyondACapTakesTheCapAndNoNumberNothing)
{
    EXPECT_EQ(RoundToIntegerWithin<qint16>(Variant(qint64(1) << 40)), 32767);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(Variant(-(qint64(1) << 40))), -32768);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(Variant(QStringLiteral("32767.5"))), 32767);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(Variant(qint64(70)), 0, 65), 65);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(Variant(QStringLiteral("64.5")), 0, 65), 64);
    EXPECT_EQ(RoundToIntegerWithin<qint16>(Variant(QStringLiteral("x")), 0, 65), std::nullopt);
}

TEST(RoundToIntegerOrOverflow, AValueBeyondTheWidthIsAnOverflowAndNoNumberATypeMismatch)
{
    EXPECT_EQ(RoundToIntegerOrOverflow<qint16>(Variant(QStringLiteral("1.5"))), 2);
    const struct
    {
        const char *label;
        Variant value;
        qint32 error;
        const char *description;
    } cases[] = {{"32767.5", Variant(QStringLiteral("32767.5")), System_Overflow, "Overflow"},
                 {"2^40", Variant(qint64(1) << 40), System_Overflow, "Overflow"},
                 {"abc", Variant(QStringLiteral("abc")), System_IncompatibleType, "Type mismatch"},
                 {"null", Variant::null(), System_IncompatibleType, "Type mismatch"}};
    for (const auto &c : cases) {
        try {
            RoundToIntegerOrOverflow<qint16>(c.value);
            ADD_FAILURE() << c.label << " converted";
        } catch (const RaisedError &error) {
            EXPECT_EQ(error.number(), c.error) << c.label;
            EXPECT_EQ(error.description(), QLatin1String(c.description)) << c.label;
        }
    }
}

} // namespace
