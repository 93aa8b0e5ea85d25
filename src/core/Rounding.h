// Rounding of numbers from records, configuration and documents to whole
// numbers: the nearest whole number, halves to the even neighbour (2.5 gives
// 2, 3.5 gives 4, -2.5 gives -2). Every conversion of a numeric value to an
// integer goes through it, so that one value never turns into two numbers in
// two places.
#pragma once

namespace qor {

// The whole number nearest to value, a half going to the even neighbour;
// infinities and NaN come back unchanged. The result is still a double, so
// that the caller can test its range before it narrows it.
double RoundHalfEven(double value);

} // namespace qor
