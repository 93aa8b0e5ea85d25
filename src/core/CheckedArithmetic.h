// Whole-number arithmetic on numbers that came from outside (a record field,
// a document's attribute, a setting, a table row): add, subtract, multiply,
// negate, absolute value and fitting to a width, each worked out exactly and
// refused when the true result does not fit the result type. A peer's
// number never wraps into another one, and no sum or product of it is
// undefined behaviour. The Checked forms give nothing for a result out of
// range, for the callers whose rule names its own answer (a refused value,
// a failed Init, a default); the OrOverflow forms raise the overflow error
// (System_Overflow, "Overflow"), as a whole-number overflow does, for the
// procedure's own error handling to report. The operands may be of any
// integer types; the result type is always named.
#pragma once

#include "core/Rounding.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace qor {

namespace checked_detail {
template <typename T> constexpr bool IsWhole = std::is_integral_v<T> && !std::is_same_v<T, bool>;
} // namespace checked_detail

// a as T when T holds it; nothing otherwise (a narrowing that would give
// another number).
template <typename T, typename A> std::optional<T> CheckedFit(A a)
{
    static_assert(checked_detail::IsWhole<T> && checked_detail::IsWhole<A>);
    if (!std::in_range<T>(a))
        return std::nullopt;
    return T(a);
}

// a + b as T; nothing when the exact sum does not fit T.
template <typename T, typename A, typename B> std::optional<T> CheckedAdd(A a, B b)
{
    static_assert(checked_detail::IsWhole<T> && checked_detail::IsWhole<A> && checked_detail::IsWhole<B>);
    T result;
    if (__builtin_add_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

// a - b as T; nothing when the exact difference does not fit T.
template <typename T, typename A, typename B> std::optional<T> CheckedSubtract(A a, B b)
{
    static_assert(checked_detail::IsWhole<T> && checked_detail::IsWhole<A> && checked_detail::IsWhole<B>);
    T result;
    if (__builtin_sub_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

// a * b as T; nothing when the exact product does not fit T.
template <typename T, typename A, typename B> std::optional<T> CheckedMultiply(A a, B b)
{
    static_assert(checked_detail::IsWhole<T> && checked_detail::IsWhole<A> && checked_detail::IsWhole<B>);
    T result;
    if (__builtin_mul_overflow(a, b, &result))
        return std::nullopt;
    return result;
}

// -a as T; nothing for the smallest value of a signed width, whose negation
// has no place in it.
template <typename T, typename A> std::optional<T> CheckedNegate(A a)
{
    return CheckedSubtract<T>(A(0), a);
}

// |a| as T; nothing where it does not fit (the smallest value of a signed
// width into the same width).
template <typename T, typename A> std::optional<T> CheckedAbs(A a)
{
    static_assert(checked_detail::IsWhole<T> && checked_detail::IsWhole<A>);
    if constexpr (std::is_signed_v<A>) {
        if (a < 0)
            return CheckedNegate<T>(a);
    }
    return CheckedFit<T>(a);
}

// The forms that raise the overflow error for a result out of range.
template <typename T, typename A, typename B> T AddOrOverflow(A a, B b)
{
    const std::optional<T> r = CheckedAdd<T>(a, b);
    if (!r)
        RaiseIntegerOverflow();
    return *r;
}

template <typename T, typename A, typename B> T SubtractOrOverflow(A a, B b)
{
    const std::optional<T> r = CheckedSubtract<T>(a, b);
    if (!r)
        RaiseIntegerOverflow();
    return *r;
}

template <typename T, typename A, typename B> T MultiplyOrOverflow(A a, B b)
{
    const std::optional<T> r = CheckedMultiply<T>(a, b);
    if (!r)
        RaiseIntegerOverflow();
    return *r;
}

template <typename T, typename A> T NegateOrOverflow(A a)
{
    const std::optional<T> r = CheckedNegate<T>(a);
    if (!r)
        RaiseIntegerOverflow();
    return *r;
}

template <typename T, typename A> T AbsOrOverflow(A a)
{
    const std::optional<T> r = CheckedAbs<T>(a);
    if (!r)
        RaiseIntegerOverflow();
    return *r;
}

template <typename T, typename A> T FitOrOverflow(A a)
{
    const std::optional<T> r = CheckedFit<T>(a);
    if (!r)
        RaiseIntegerOverflow();
    return *r;
}

} // namespace qor
