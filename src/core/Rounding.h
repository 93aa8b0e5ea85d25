// Rounding of numbers from records, configuration and documents to whole
// numbers: the nearest whole number, halves to the even neighbour (2.5 gives
// 2, 3.5 gives 4, -2.5 gives -2). Every conversion of a numeric value to an
// integer goes through RoundToInteger (RoundToIntegerWithin where the value
// has a cap, RoundToIntegerOrOverflow where one too large is an overflow
// error), so that one value never turns into two numbers in two places and a
// value beyond the integer's width is a failure, never a cast out of range.
#pragma once

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

namespace qor {

// The whole number nearest to value, a half going to the even neighbour;
// infinities and NaN come back unchanged. The result is still a double, for
// the callers that keep a fraction (hundredths for a text).
double RoundHalfEven(double value);

// value rounded halves to even and converted to T in one step; nothing for
// NaN, an infinity or a rounded value outside T (32767.5 rounds to 32768 and
// does not fit a qint16; -32768.5 rounds to -32768 and does).
template <typename T> std::optional<T> RoundToInteger(double value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    const double rounded = RoundHalfEven(value);
    if (!std::isfinite(rounded))
        return std::nullopt;
    // The smallest value of T and one above its largest are powers of two,
    // so both bounds are exact as doubles.
    const double low = double(std::numeric_limits<T>::min());
    const double beyond = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (rounded < low || rounded >= beyond)
        return std::nullopt;
    return T(rounded);
}

// Raises the overflow error (System_Overflow, "Overflow"), as a conversion
// to an integer too narrow for its value does.
[[noreturn]] void RaiseIntegerOverflow();

// RoundToInteger where a value that does not fit is an overflow error.
template <typename T> T RoundToIntegerOrOverflow(double value)
{
    const std::optional<T> whole = RoundToInteger<T>(value);
    if (!whole)
        RaiseIntegerOverflow();
    return *whole;
}

// value rounded halves to even and held to [low, high] (by default the range
// of T): a value beyond a cap, an infinity included, takes the cap. Nothing
// only for NaN, which is on neither side.
template <typename T>
std::optional<T> RoundToIntegerWithin(double value, T low = std::numeric_limits<T>::min(),
                                      T high = std::numeric_limits<T>::max())
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    const double rounded = RoundHalfEven(value);
    if (std::isnan(rounded))
        return std::nullopt;
    if (rounded <= double(low))
        return low;
    if (rounded >= double(high))
        return high;
    return T(rounded);
}

} // namespace qor
