// Rounding of numbers from records, configuration and documents to whole
// numbers: the nearest whole number, halves to the even neighbour (2.5 gives
// 2, 3.5 gives 4, -2.5 gives -2). Every conversion of a numeric value to an
// integer goes through RoundToInteger (RoundToIntegerWithin where the value
// has a cap, RoundToIntegerOrOverflow where one too large is an overflow
// error, TruncateToInteger where only the whole part counts and
// TruncateToIntegerWithin where it has a cap, FloorToIntegerWithin where a
// count must agree with the comparisons a database makes of the stored
// number, WholeToInteger where only a whole number is the code a statement
// compares), so that one value never turns into two numbers in two places
// and a value beyond the integer's width is a failure, never a cast out of
// range. Each takes a double or a Variant (a number, a Boolean, or a text
// read as a number by the regional settings); this header is the only place of the tree that
// converts a floating value to an integer (scripts/check-conversions).
#pragma once

#include "core/ValueTests.h"
#include "core/Variant.h"

#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>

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

// A whole number held to [low, high]: beyond a cap, an infinity included,
// it takes the cap; nothing for NaN, which is on neither side. The one step
// of the capped conversions below, each after its own rule for the whole.
template <typename T> std::optional<T> HeldWithin(double whole, T low, T high)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if (std::isnan(whole))
        return std::nullopt;
    if (whole <= double(low))
        return low;
    if (whole >= double(high))
        return high;
    return T(whole);
}

// value rounded halves to even and held to [low, high] (by default the range
// of T): a value beyond a cap, an infinity included, takes the cap. Nothing
// only for NaN, which is on neither side.
template <typename T>
std::optional<T> RoundToIntegerWithin(double value, T low = std::numeric_limits<T>::min(),
                                      T high = std::numeric_limits<T>::max())
{
    return HeldWithin<T>(RoundHalfEven(value), low, high);
}

// The whole part of value (toward zero) as T, for the values whose rule
// keeps only the whole part; nothing for NaN, an infinity or a whole part
// outside T.
template <typename T> std::optional<T> TruncateToInteger(double value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if (!std::isfinite(value))
        return std::nullopt;
    const double whole = std::trunc(value);
    const double low = double(std::numeric_limits<T>::min());
    const double beyond = std::ldexp(1.0, std::numeric_limits<T>::digits);
    if (whole < low || whole >= beyond)
        return std::nullopt;
    return T(whole);
}

// The whole part of value (toward zero) held to [low, high] (by default
// the range of T): a value beyond a cap, an infinity included, takes the
// cap; nothing for NaN. For a number a statement also truncates, so that a
// stored 2.5 is 2 in both places.
template <typename T>
std::optional<T> TruncateToIntegerWithin(double value, T low = std::numeric_limits<T>::min(),
                                         T high = std::numeric_limits<T>::max())
{
    return HeldWithin<T>(std::trunc(value), low, high);
}

// The greatest whole number not above value, held to [low, high] (by
// default the range of T): a value beyond a cap, an infinity included,
// takes the cap; nothing for NaN. Unlike rounding it keeps the sign tests
// of the stored number: floor(x) >= 0 exactly when x >= 0, and floor(x) >
// n exactly when x >= n + 1, so a count read this way is on the same side
// of 0 as the number a database compares.
template <typename T>
std::optional<T> FloorToIntegerWithin(double value, T low = std::numeric_limits<T>::min(),
                                      T high = std::numeric_limits<T>::max())
{
    return HeldWithin<T>(std::floor(value), low, high);
}

// value as T only when it is a whole number that T holds; nothing for a
// fraction, NaN, an infinity or a number beyond T. For a code a statement
// compares as a number ("= 5", "= 1"): a stored 4.6 is no 5 there, and it
// is none here either, where rounding would make it one.
template <typename T> std::optional<T> WholeToInteger(double value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    if (!std::isfinite(value) || std::trunc(value) != value)
        return std::nullopt;
    return RoundToInteger<T>(value);
}

// The Variant forms. A value that is no number (empty, null, a date, a text
// that does not read as one, an array, an object) gives nothing, as one
// beyond T does. An integer is fitted as it stands, never through a double,
// so that every 64-bit value keeps its last digits.
template <typename T> std::optional<T> RoundToInteger(const Variant &value)
{
    if (value.kind() == Variant::Kind::Integer) {
        const qint64 whole = value.integerValue();
        return std::in_range<T>(whole) ? std::optional<T>(T(whole)) : std::nullopt;
    }
    if (!HasNumber(value, true))
        return std::nullopt;
    return RoundToInteger<T>(*value.numericForm());
}

template <typename T> std::optional<T> TruncateToInteger(const Variant &value)
{
    if (value.kind() == Variant::Kind::Integer)
        return RoundToInteger<T>(value);
    if (!HasNumber(value, true))
        return std::nullopt;
    return TruncateToInteger<T>(*value.numericForm());
}

// A value beyond a cap takes the cap; nothing for a value that is no number.
template <typename T>
std::optional<T> RoundToIntegerWithin(const Variant &value, T low = std::numeric_limits<T>::min(),
                                      T high = std::numeric_limits<T>::max())
{
    if (value.kind() == Variant::Kind::Integer) {
        const qint64 whole = value.integerValue();
        if (std::cmp_less_equal(whole, low))
            return low;
        if (std::cmp_greater_equal(whole, high))
            return high;
        return T(whole);
    }
    if (!HasNumber(value, true))
        return std::nullopt;
    return RoundToIntegerWithin<T>(*value.numericForm(), low, high);
}

// The whole part of a number held to the caps; an integer is held as it
// stands, never through a double. Nothing for a value that is no number.
template <typename T>
std::optional<T> TruncateToIntegerWithin(const Variant &value, T low = std::numeric_limits<T>::min(),
                                         T high = std::numeric_limits<T>::max())
{
    if (value.kind() == Variant::Kind::Integer)
        return RoundToIntegerWithin<T>(value, low, high);
    if (!HasNumber(value, true))
        return std::nullopt;
    return TruncateToIntegerWithin<T>(*value.numericForm(), low, high);
}

// The floor of a number held to the caps; an integer is held as it stands,
// never through a double. Nothing for a value that is no number.
template <typename T>
std::optional<T> FloorToIntegerWithin(const Variant &value, T low = std::numeric_limits<T>::min(),
                                      T high = std::numeric_limits<T>::max())
{
    if (value.kind() == Variant::Kind::Integer)
        return RoundToIntegerWithin<T>(value, low, high);
    if (!HasNumber(value, true))
        return std::nullopt;
    return FloorToIntegerWithin<T>(*value.numericForm(), low, high);
}

// A whole number as T; nothing for a fraction, a number beyond T or a
// value that is no number. An integer is fitted as it stands.
template <typename T> std::optional<T> WholeToInteger(const Variant &value)
{
    if (value.kind() == Variant::Kind::Integer)
        return RoundToInteger<T>(value);
    if (!HasNumber(value, true))
        return std::nullopt;
    return WholeToInteger<T>(*value.numericForm());
}

// Raises the type-mismatch error (System_IncompatibleType, "Type mismatch"),
// as a conversion of a value that is no number does.
[[noreturn]] void RaiseTypeMismatch();

// A value beyond T is the overflow error, one that is no number the
// type-mismatch error.
template <typename T> T RoundToIntegerOrOverflow(const Variant &value)
{
    if (!HasNumber(value, true))
        RaiseTypeMismatch();
    const std::optional<T> whole = RoundToInteger<T>(value);
    if (!whole)
        RaiseIntegerOverflow();
    return *whole;
}

} // namespace qor
