// What the drivers that find the fields of device records by configured
// positions share: the strict reading of a layout's whole numbers and
// multipliers, and the reading of amounts written with either decimal
// point, scaled and rounded as the PMS wants them.
#pragma once

#include <QString>
#include <optional>

namespace qor {

// The item of the node as a 16-bit whole number; text that is none, or a
// number outside -32768 to 32767, raises a numbered error naming the item.
qint16 LayoutWhole(const QString &node, const QString &item);
// The item as a multiplier; one that is no number gives 0, so that every
// value it scales becomes 0.
float LayoutMultiplier(const QString &node, const QString &item);
// The number of a text whose decimal point is "." or "," (each read as the
// regional separator); nothing for text that is no plain number, a
// thousands separator included.
std::optional<double> LayoutNumber(const QString &text);
// The amount multiplied in single precision and rounded to a whole number,
// halves to the even one, as text; nothing when the text is no number.
std::optional<QString> ScaledAmount(const QString &text, float factor);
// A whole number rounded from a double, halves to the even one; one beyond
// 64 bits is an overflow error.
qint64 RoundToEven(double value);

} // namespace qor
