/*
 * Checks integer arithmetic that either gives the exact mathematical result in the type named as
 * template argument or refuses. The Checked forms refuse with an empty optional, the OrOverflow
 * forms by raising the overflow error. The cases sit on both sides of a type's limits, where a
 * plain operator or cast would wrap or be undefined.
 */
#include "core/CheckedArithmetic.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <QtGlobal>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

using namespace qor;

namespace {

constexpr qint32 Max32 = std::numeric_limits<qint32>::max();
constexpr qint32 Min32 = std::numeric_limits<qint32>::min();
constexpr qint64 Max64 = std::numeric_limits<qint64>::max();
constexpr qint64 Min64 = std::numeric_limits<qint64>::min();

// Each operation with the operand just inside its result's width and the one
// just beyond: the first gives the exact result, the second nothing.
TEST(CheckedArithmetic, TheResultJustInsideTheWidthComesBackAndJustBeyondNothing)
{
    EXPECT_EQ(CheckedAdd<qint32>(Max32 - 1, 1), Max32);
    EXPECT_EQ(CheckedAdd<qint32>(Max32, 1), std::nullopt);
    EXPECT_EQ(CheckedAdd<qint32>(Min32, -1), std::nullopt);
    EXPECT_EQ(CheckedSubtract<qint32>(Min32 + 1, 1), Min32);
    EXPECT_EQ(CheckedSubtract<qint32>(Min32, 1), std::nullopt);
    EXPECT_EQ(CheckedSubtract<qint64>(Min64, 1), std::nullopt);
    // A duration in units of six seconds: 357913941 * 6 fits 32 bits, one
    // unit more does not.
    EXPECT_EQ(CheckedMultiply<qint32>(357913941, 6), 2147483646);
    // The product 2147483652 is 5 above Max32.
    EXPECT_EQ(CheckedMultiply<qint32>(357913942, 6), std::nullopt);
    EXPECT_EQ(CheckedMultiply<qint32>(-357913942, 6), std::nullopt);
    EXPECT_EQ(CheckedMultiply<qint64>(Max64, -1), -Max64);
    // The negative range reaches one further than the positive one, so the smallest value has no
    // counterpart; negation and absolute value refuse it for the same reason.
    EXPECT_EQ(CheckedMultiply<qint64>(Min64, -1), std::nullopt);
    EXPECT_EQ(CheckedNegate<qint32>(Max32), -Max32);
    EXPECT_EQ(CheckedNegate<qint32>(Min32), std::nullopt);
    EXPECT_EQ(CheckedAbs<qint64>(Min64 + 1), Max64);
    EXPECT_EQ(CheckedAbs<qint64>(Min64), std::nullopt);
    EXPECT_EQ(CheckedAbs<qint16>(qint64(-32767)), 32767);
    // 32768 would fit the 64-bit operand; the 16-bit result type is what refuses it.
    EXPECT_EQ(CheckedAbs<qint16>(qint64(-32768)), std::nullopt);
}

// The operands may be wider or narrower than the result: the exact result
// decides, never an operand converted first.
TEST(CheckedArithmetic, MixedWidthsAreWorkedOutExactly)
{
    // The first operand is beyond 32 bits by itself, but the sum is Max32 again.
    EXPECT_EQ(CheckedAdd<qint32>(qint64(Max32) + 5, -5), Max32);
    // 4294967296 is 2^32, whose low 16 bits are all zero, so narrowing the operand first would
    // give a wrong 0.
    EXPECT_EQ(CheckedAdd<qint16>(qint64(4294967296), 0), std::nullopt);
    EXPECT_EQ(CheckedMultiply<qint64>(Max32, Max32), qint64(Max32) * Max32);
    EXPECT_EQ(CheckedSubtract<quint16>(0, 1), std::nullopt);
    EXPECT_EQ(CheckedAdd<qint64>(quint64(Max64), 1), std::nullopt);
    // Unsigned 2^63 does not fit qint64, yet adding a signed -1 brings it to Max64.
    EXPECT_EQ(CheckedAdd<qint64>(quint64(Max64) + 1, -1), Max64);
}

TEST(CheckedArithmetic, FittingKeepsTheValueOrGivesNothing)
{
    EXPECT_EQ(CheckedFit<qint16>(qint64(32767)), 32767);
    EXPECT_EQ(CheckedFit<qint16>(qint64(32768)), std::nullopt);
    EXPECT_EQ(CheckedFit<qint16>(qint64(-32768)), -32768);
    EXPECT_EQ(CheckedFit<qint16>(qint64(-32769)), std::nullopt);
    // The port of a row that a plain cast turns into 8000.
    EXPECT_EQ(CheckedFit<qint32>(qint64(4294975296)), std::nullopt);
    // A plain cast would make 4294967295 of it.
    EXPECT_EQ(CheckedFit<quint32>(qint64(-1)), std::nullopt);
    EXPECT_EQ(CheckedFit<qint64>(quint64(Max64) + 1), std::nullopt);
}

TEST(CheckedArithmetic, TheOverflowFormsRaiseTheOverflowError)
{
    // Gives true just for a RaisedError with both the expected number and text, and false when f
    // returns normally. An exception of another type passes through and fails the test.
    const auto overflows = [](auto &&f) {
        try {
            f();
        } catch (const RaisedError &e) {
            return e.number() == System_Overflow && e.description() == QStringLiteral("Overflow");
        }
        return false;
    };
    EXPECT_EQ(AddOrOverflow<qint32>(Max32 - 1, 1), Max32);
    EXPECT_TRUE(overflows([] { AddOrOverflow<qint32>(Max32, 1); }));
    EXPECT_EQ(SubtractOrOverflow<qint32>(0, Max32), -Max32);
    EXPECT_TRUE(overflows([] { SubtractOrOverflow<qint32>(Min32, 1); }));
    EXPECT_EQ(MultiplyOrOverflow<qint32>(4294967, 500), 2147483500);
    // The product -2147484000 is 352 below Min32, while 2147483500 above is still 147 short of
    // Max32.
    EXPECT_TRUE(overflows([] { MultiplyOrOverflow<qint32>(-4294968, 500); }));
    EXPECT_TRUE(overflows([] { NegateOrOverflow<qint64>(Min64); }));
    EXPECT_TRUE(overflows([] { AbsOrOverflow<qint64>(Min64); }));
    EXPECT_EQ(FitOrOverflow<qint32>(qint64(Min32)), Min32);
    EXPECT_TRUE(overflows([] { FitOrOverflow<qint32>(qint64(Max32) + 1); }));
}

} // namespace
