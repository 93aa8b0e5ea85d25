#include "core/Rounding.h"

#include <cfenv>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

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
