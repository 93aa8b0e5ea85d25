// The exact reading of a plain number text ("-12.50e3"): its sign, its
// significant digits and where its decimal point falls, read once, so that
// the whole number it holds comes from its digits (never through a double)
// and the double it stands for is the nearest one. An exponent of any length
// is read on the checked way: "1e99999999999999999999" is a number far
// beyond every width, never a wrapped exponent, and nothing here loops as
// many times as an exponent says.
#pragma once

#include <QStringView>
#include <QtGlobal>
#include <optional>
#include <string>

namespace qor {

class NumberText
{
public:
    // Reads the plain form: an optional '-' or '+', digits with an optional
    // '.' and decimals (a digit on at least one side of the point), then
    // optionally 'e' or 'E', an optional sign and at least one digit.
    // Nothing for any other text, blanks and separators included.
    static std::optional<NumberText> read(QStringView text);

    bool isNegative() const { return m_negative; }
    bool isZero() const { return m_digits.empty(); }
    // The significant digits, without leading or trailing zeros ("125" for
    // "-0.01250e3"), and where the point falls before them: the number is
    // 0.<digits> times ten to the power point() (-1 for "-0.01250e3").
    const std::string &digits() const { return m_digits; }
    qint64 point() const { return m_point; }

    // The number as a 64-bit integer when it is a whole number within 64
    // bits ("9e18", "-9223372036854775808", "12.50e1", "0e9223372036854775807");
    // nothing for a fraction or a whole number beyond them ("1e19").
    std::optional<qint64> wholeNumber() const;

    // The double nearest to the number, halves to even; a zero keeps its
    // sign. Nothing for a number other than zero whose nearest double is an
    // infinity or zero: beyond a double's range ("1e400") or below half its
    // smallest value ("-1e-400").
    std::optional<double> toDouble() const;

private:
    NumberText() = default;

    bool m_negative = false;
    // The significant digits, without leading or trailing zeros: the
    // number is 0.<digits> times ten to the power m_point.
    std::string m_digits;
    // Held to [-FarPoint, FarPoint]: every number with a point beyond them
    // is beyond (or below) every width alike.
    qint64 m_point = 0;
};

} // namespace qor
