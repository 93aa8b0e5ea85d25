// Reading a plain number text exactly, at any exponent.
#include "core/NumberText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qor {

namespace {

// An exponent stops growing here: no text in memory has this many digits to
// bring the number back, so every larger exponent means the same. Ten times
// it plus a digit still fits 64 bits.
constexpr qint64 ExponentCap = 100000000000000000; // 10^17
// The point is held to this after the text's digits moved it.
constexpr qint64 FarPoint = 1000000000000000000; // 10^18

// 2^63 has 19 digits: a whole number of 20 digits lies beyond 64 bits.
constexpr qint64 WholeDigits = 19;

// With its point at p the number lies in [10^(p-1), 10^p): at 309 it may
// still be below the largest double (1.8e308), above it every number is
// beyond; at -323 it may still be at least half the smallest double
// (4.9e-324), below it every number rounds to zero.
constexpr qint64 HighestDoublePoint = 309;
constexpr qint64 LowestDoublePoint = -323;

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

std::optional<NumberText> NumberText::read(QStringView text)
{
    NumberText number;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        number.m_negative = text[i] == u'-';
        ++i;
    }
    // The digits before the point, and the place of the first one that is
    // not zero among all the mantissa's digits.
    qsizetype wholeDigits = 0;
    qsizetype mantissaDigits = 0;
    qsizetype firstSignificant = -1;
    bool inFraction = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (!isDigit(c))
            break;
        if (c != u'0' && firstSignificant < 0)
            firstSignificant = mantissaDigits;
        if (firstSignificant >= 0)
            number.m_digits.push_back(char(c.unicode()));
        ++mantissaDigits;
        if (!inFraction)
            ++wholeDigits;
    }
    if (mantissaDigits == 0)
        return std::nullopt;

    qint64 exponent = 0;
    bool exponentNegative = false;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
            exponentNegative = text[i] == u'-';
            ++i;
        }
        const qsizetype firstExponentDigit = i;
        for (; i < text.size() && isDigit(text[i]); ++i) {
            if (exponent < ExponentCap)
                exponent = exponent * 10 + (text[i].unicode() - u'0');
        }
        if (i == firstExponentDigit)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;

    while (!number.m_digits.empty() && number.m_digits.back() == '0')
        number.m_digits.pop_back();
    if (number.m_digits.empty())
        return number;
    // Digit counts of a text in memory and the capped exponent together
    // stay far inside 128 bits.
    const __int128 point = __int128(wholeDigits) - firstSignificant + (exponentNegative ? -exponent : exponent);
    number.m_point = qint64(point > FarPoint ? FarPoint : point < -FarPoint ? -FarPoint : point);
    return number;
}

std::optional<qint64> NumberText::wholeNumber() const
{
    if (m_digits.empty())
        return 0;
    const qint64 count = qint64(m_digits.size());
    if (m_point < count || m_point > WholeDigits)
        return std::nullopt;
    // At most 19 digits: below 10^19, inside 64 unsigned bits.
    quint64 magnitude = 0;
    for (qint64 i = 0; i < m_point; ++i)
        magnitude = magnitude * 10 + quint64(i < count ? m_digits[size_t(i)] - '0' : 0);
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (m_negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    if (!m_negative)
        return qint64(magnitude);
    return magnitude == limit ? std::numeric_limits<qint64>::min() : -qint64(magnitude);
}

std::optional<double> NumberText::toDouble() const
{
    if (m_digits.empty())
        return m_negative ? -0.0 : 0.0;
    if (m_point > HighestDoublePoint || m_point < LowestDoublePoint)
        return std::nullopt;
    // The digits again in a form whose exponent is small, for the library's
    // correctly rounded reading.
    std::string plain;
    plain.reserve(m_digits.size() + 12);
    if (m_negative)
        plain += '-';
    plain += "0.";
    plain += m_digits;
    plain += 'e';
    plain += std::to_string(m_point);
    double value = 0;
    const std::from_chars_result read = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (read.ec != std::errc() || read.ptr != plain.data() + plain.size() || !std::isfinite(value) || value == 0)
        return std::nullopt;
    return value;
}

} // namespace qor
