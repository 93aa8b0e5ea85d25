// Numbers and money amounts between the forms found in device records and the
// forms used inside the program: numeric text read with a fallback, digit
// strings with implied decimals, whole minor units, fixed-width digit fields,
// and amounts formatted with a picture, a decimal separator and a digit limit.
//
// Separators and currency digits come from the regional settings in force
// (core/RegionalSettings.h), read afresh on every call. A fixed-point amount
// is a signed 64-bit count of ten-thousandths; conversions into it round to
// four decimals, halves to the even neighbour. Helpers report failure by
// their fallback result, never by raising, unless stated otherwise.
#pragma once

#include "core/Variant.h"

#include <QString>
#include <QStringView>
#include <optional>

namespace qor {

// Numeric text (by the regional settings) as a fixed-point amount; nothing
// when the text is no number or the amount is out of range.
std::optional<qint64> TextToCurrency(QStringView text);
// A double as a fixed-point amount; nothing when out of range.
std::optional<qint64> DoubleToCurrency(double value);
// The text of a fixed-point amount with the local decimal separator and no
// trailing fraction zeros ("12.5").
QString CurrencyToText(qint64 amount);

// Formats a value with a numeric picture: "0" a digit always written, "#" a
// digit written only when significant, the first "." the place of the local
// decimal separator (written whenever the picture has one), "," in the
// integer part grouping by thousands with the local group separator, "%" a
// percentage, "\" and double quotes literal characters, ";" sections for
// positive, negative and zero values; other characters are written as they
// stand. The value is rounded at the picture's last decimal, halves away from
// zero. Text is read as numeric text first; text that is no number comes back
// unchanged, and empty or null give "".
QString FormatByPicture(const Variant &value, const QString &picture);

// Numeric text rounded half to even into 16 or 32 bits, or read as a
// fixed-point amount; the default when it is no number or does not fit.
qint16 StrToInt(const QString &text, qint16 defaultValue);
qint32 StrToLong(const QString &text, qint32 defaultValue);
qint64 StrToCur(const QString &text, qint64 defaultValue);
// A single rounded half to even, or the default when it does not fit 32 bits.
qint32 SngToLong(float value, qint32 defaultValue);

// An amount text ("." or "," as separator) as a digit string with the given
// number of implied decimals; the fraction is cut, never rounded. "0" for
// nothing and on failure.
QString AmountToDigits(const QString &amount, qint16 decimals);
// The amount formatted with the picture, the local decimal separator in the
// result replaced by separator (absent: the local one; empty: none, with two
// to four implied decimals), scaled down by powers of ten until no more than
// maxDigits characters of it are left without the separator. A zero or
// non-numeric amount formats 0. "0" on failure.
QString FormatAmount(const QString &amount, const QString &picture, qint16 maxDigits,
                     const std::optional<QString> &separator = std::nullopt);
// The amount times 10^decimals as whole digits ("-" in front when negative),
// right-aligned in fieldLength with "0" when pad is set. False, with digits
// "0", for a zero or non-numeric amount; false, with the too long digits,
// when they do not fit the field.
bool AmountToField(const QString &amount, QString &digits, qint16 fieldLength, qint16 decimals, bool pad);
// The amount (a number or numeric text) times 10 to the currency digits, 0
// for a zero or non-numeric amount. Throws when the currency digits are no
// number.
double AmountToMinor(const Variant &amount);
// Minor units (a number or numeric text) as an amount text with the currency
// digits and the local separator ("0.05"); 0 for a zero or non-numeric value.
// Throws when the currency digits are no number.
QString MinorToAmount(const Variant &minorUnits);
// A digit string with implied decimals as an amount text with the separator
// (absent: the local one; empty: none). "0" for a zero or non-numeric text.
QString DigitsToAmount(const QString &digits, qint16 decimals, const std::optional<QString> &separator = std::nullopt);
// A fixed-point amount as whole hundredths, halves away from zero; "" on
// overflow.
QString CurToCents(qint64 amount);
// An amount text with "." or "," as its decimal separator as a fixed-point
// amount; 0 when it is no number (also when it has grouping characters).
qint64 ParseAmount(const QString &amount);
// Numeric text, rounded to a 32-bit integer, times the factor, rounded again;
// the default text when it is no number or on overflow.
QString ScaleNum(const QString &number, float factor, const QString &defaultText);
// The logarithm of value to base. Invalid arguments give what the natural
// logarithms give (infinities, NaN).
double LogBase(double value, qint16 base);

} // namespace qor
