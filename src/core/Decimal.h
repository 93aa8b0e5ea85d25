// Exact decimal number: a 96-bit integer with a scale of 0 to 28 decimal
// places. Sums of amounts read from records are built in it so that no
// binary rounding creeps into a total.
#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace qor {

class Decimal
{
public:
    static constexpr int MaxScale = 28;

    Decimal() = default;
    static Decimal fromInt64(qint64 value);
    // Doubles convert through their 15 significant digits, as automation
    // conversions do, so 0.1 becomes exactly 0.1.
    static Decimal fromDouble(double value);
    // Plain text: optional sign, digits, '.' and decimals. No separators.
    static std::optional<Decimal> fromPlainText(QStringView text);

    // Adds exactly; throws an overflow error when the result leaves 96 bits.
    Decimal added(const Decimal &other) const;

    int scale() const { return m_scale; }
    bool isZero() const { return m_mantissa == 0; }
    double toDouble() const;
    // Digits with '.' before the decimals (scale kept), e.g. "3.5".
    QString toPlainText() const;

    bool operator==(const Decimal &other) const;

private:
    Decimal(__int128 mantissa, int scale) : m_mantissa(mantissa), m_scale(scale) {}
    static bool fits(__int128 mantissa);

    __int128 m_mantissa = 0;
    int m_scale = 0;
};

} // namespace qor
