// The generic value tests and flag-word operations that the whole system asks
// before it sends, defaults or reports a field. Their truth rules decide
// hundreds of call sites, so they are kept exact and small.
#pragma once

#include "core/Variant.h"

namespace qor {

// Neither empty nor null, and a text form that is not the zero-length text.
// Blanks count as a value; 0 and False do too. Never throws.
bool HasValue(const Variant &value);
// HasValue, and text left after trimming blanks (U+0020). Never throws.
bool HasText(const Variant &value);
// HasValue, numeric, and not 0 unless zeroOk. A date is not numeric.
bool HasNumber(const Variant &value, bool zeroOk = false);

// True when an element, or an element of an array held by an element (one
// level only), has a value. Throws for a value that is no dimensioned array.
bool AryHasValue(const Variant &array);
// True when an element passes HasNumber. Nested arrays are not opened.
bool AryHasNumber(const Variant &array, bool zeroOk = false);
// The exact decimal sum of the elements that pass HasNumber (zero not
// allowed), or empty when none does. Throws on overflow.
Variant AryNumSum(const Variant &array);
// Number of elements minus one; -1 for anything but a dimensioned array.
qint32 GetAryUBound(const Variant &value);

// The numeric value rounded half to even as a 32-bit word (0 when the value
// is not numeric), with the bits set or cleared. Throws on overflow.
qint32 SetFlag(const Variant &value, qint32 bits, bool on);
qint32 ClearFlag(qint32 word, qint32 bits);
// True when any of the bits is set.
bool IsFlagSet(qint32 word, qint32 bits);

// The number a text begins with, as the configuration's number items and
// command-line switches are read: white space skipped, a sign, digits and
// one decimal point ("1.2.3" is 1.2, "12 s" is 12); 0 without one.
double LeadingNumber(QStringView text);

} // namespace qor
