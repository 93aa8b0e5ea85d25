// Exact decimal arithmetic for sums of record values.
#include "core/Decimal.h"

#include "core/QorErrorModule.h"
#include "core/RaisedError.h"

#include <cmath>

namespace qor {

namespace {
const __int128 Limit96 = (static_cast<__int128>(1) << 96);

__int128 pow10(int n)
{
    __int128 r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}
} // namespace

bool Decimal::fits(__int128 mantissa)
{
    return mantissa < Limit96 && mantissa > -Limit96;
}

Decimal Decimal::fromInt64(qint64 value)
{
    return Decimal(value, 0);
}

Decimal Decimal::fromDouble(double value)
{
    const auto overflow = [] {
        return RaisedError(System_Overflow, QStringLiteral("Decimal/fromDouble/"), QStringLiteral("Overflow"));
    };
    if (!std::isfinite(value))
        throw overflow();
    QString text = QString::number(value, 'g', 15);
    int exponent = 0;
    const qsizetype e = text.indexOf(u'e');
    if (e >= 0) {
        exponent = text.mid(e + 1).toInt();
        text.truncate(e);
    }
    const auto parsed = fromPlainText(text);
    if (!parsed)
        throw overflow();
    Decimal r = *parsed;
    for (; exponent > 0; --exponent) {
        if (r.m_scale > 0)
            --r.m_scale;
        else
            r.m_mantissa *= 10;
        if (!fits(r.m_mantissa))
            throw overflow();
    }
    for (; exponent < 0; ++exponent) {
        if (r.m_scale < MaxScale)
            ++r.m_scale;
        else
            r.m_mantissa /= 10; // below the smallest unit the type keeps
    }
    return r;
}

std::optional<Decimal> Decimal::fromPlainText(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    __int128 mantissa = 0;
    int scale = 0;
    bool inFraction = false;
    bool anyDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.' && !inFraction) {
            inFraction = true;
            continue;
        }
        if (!c.isDigit() || c.unicode() > '9')
            return std::nullopt;
        anyDigit = true;
        if (inFraction && scale == MaxScale)
            continue; // further decimals are beyond what the type holds
        mantissa = mantissa * 10 + (c.unicode() - '0');
        if (!fits(mantissa))
            return std::nullopt;
        if (inFraction)
            ++scale;
    }
    if (!anyDigit)
        return std::nullopt;
    return Decimal(negative ? -mantissa : mantissa, scale);
}

Decimal Decimal::added(const Decimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    const __int128 a = m_mantissa * pow10(scale - m_scale);
    const __int128 b = other.m_mantissa * pow10(scale - other.m_scale);
    const __int128 sum = a + b;
    if (!fits(a) || !fits(b) || !fits(sum))
        throw RaisedError(System_Overflow, QStringLiteral("Decimal/added/"), QStringLiteral("Overflow"));
    return Decimal(sum, scale);
}

double Decimal::toDouble() const
{
    return static_cast<double>(m_mantissa) / static_cast<double>(pow10(m_scale));
}

QString Decimal::toPlainText() const
{
    __int128 m = m_mantissa < 0 ? -m_mantissa : m_mantissa;
    QString digits;
    do {
        digits.prepend(QChar(u'0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    while (digits.size() <= m_scale)
        digits.prepend(u'0');
    if (m_scale > 0)
        digits.insert(digits.size() - m_scale, u'.');
    if (m_mantissa < 0)
        digits.prepend(u'-');
    return digits;
}

bool Decimal::operator==(const Decimal &other) const
{
    const int scale = qMax(m_scale, other.m_scale);
    return m_mantissa * pow10(scale - m_scale) == other.m_mantissa * pow10(scale - other.m_scale);
}

} // namespace qor
