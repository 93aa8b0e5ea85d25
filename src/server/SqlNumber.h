// A number read from a row or a record as a statement takes it back:
// exactly as it was read, as a bound value or as the text of a literal.
// A whole number within 64 bits is an integer (never a double, which
// holds only 53 bits), a decimal keeps its digits, and any other number is
// its double, written so that it reads back as that same double.
#pragma once

#include "core/Variant.h"

#include <optional>

namespace qor {

// The number as a statement's value: null without a value; an integer, or
// a decimal, currency or text that holds a whole number within 64 bits, as
// that integer; any other decimal or currency as it stands; any other
// number (a double, a text beyond 64 bits or with a fraction) as its
// double. Nothing for a value that is no number, or no finite one.
std::optional<Variant> SqlExactNumber(const Variant &value);

// The bound value of a number: SqlExactNumber's where the value is a number
// that has one, otherwise fallback (for a value that is none, or no number).
Variant SqlBoundNumber(const Variant &value, const Variant &fallback = Variant::null());

// The same with 0 for a value that is none or no number, as a key bound
// through its integer conversion had it.
Variant SqlBoundNumberOrZero(const Variant &value);

// The literal of a value SqlExactNumber gave: "NULL", an integer's digits,
// a decimal's plain digits, a double as its 17 significant digits cast to
// a double ("CAST(0.10000000000000001 AS DOUBLE PRECISION)"), which both
// databases read back as the same double and compare as a double; below
// 1e-290 the digits are the product of the double's multiple by 2^128 and
// the exact digits of 2^-128, since SQLite reads 17 digits that small only
// to about a unit.
QString SqlNumberLiteral(const Variant &exact);

// The literal of a number as it stands, for a statement that compares it
// in its text: nothing for no value, no number, NaN or an infinity. Only
// the number read goes in this way, never a record's text.
std::optional<QString> SqlNumberText(const Variant &value);

} // namespace qor
