// A number of a record or a row written into a statement's text as the
// number it is. A bound parameter is typed after its column on PostgreSQL,
// so a fraction bound against a whole-number column is rounded there before
// it is compared; written out, 5001.4 is no 5001 on either backend.
#pragma once

#include "core/Variant.h"

#include <optional>

namespace qor {

// The literal of value: a 64-bit whole number as its digits (a text of
// digits too, never through a double), any other finite number in the
// shortest form that reads back as the same double ("5001.4", "1e+20").
// Nothing for a value that is no number, NaN or an infinity; the text of a
// record never goes into a statement this way, only the number read from it.
std::optional<QString> SqlNumberText(const Variant &value);

} // namespace qor
