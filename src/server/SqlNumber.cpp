// Numbers back into statements exactly as they were read.
#include "server/SqlNumber.h"

#include "core/RegionalSettings.h"
#include "core/ValueTests.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qor {

namespace {

// The whole number a plain number text ("-12.50e3") holds, when it holds
// one within 64 bits; worked out on the digits, never through a double.
std::optional<qint64> WholeOfPlain(QStringView plain)
{
    const bool negative = plain.startsWith(u'-');
    if (negative || plain.startsWith(u'+'))
        plain = plain.sliced(1);
    qsizetype e = plain.indexOf(u'e');
    if (e < 0)
        e = plain.indexOf(u'E');
    qint64 exponent = 0;
    if (e >= 0) {
        bool ok = false;
        exponent = plain.sliced(e + 1).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
        plain = plain.first(e);
    }
    QString digits;
    const qsizetype point = plain.indexOf(u'.');
    if (point >= 0) {
        digits = plain.first(point).toString() + plain.sliced(point + 1).toString();
        exponent -= plain.size() - point - 1;
    } else {
        digits = plain.toString();
    }
    while (!digits.isEmpty() && digits.front() == u'0')
        digits.remove(0, 1);
    if (digits.isEmpty())
        return 0;
    while (exponent < 0 && digits.back() == u'0') {
        digits.chop(1);
        ++exponent;
    }
    using Magnitude = unsigned __int128;
    // 2^63 has 19 digits: a longer whole number lies beyond 64 bits.
    if (exponent < 0 || digits.size() + exponent > 19)
        return std::nullopt;
    Magnitude magnitude = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - u'0');
    }
    for (qint64 i = 0; i < exponent; ++i)
        magnitude *= 10;
    const Magnitude limit = Magnitude(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    if (magnitude > limit)
        return std::nullopt;
    return negative ? qint64(-__int128(magnitude)) : qint64(magnitude);
}

std::optional<Variant> FromPlain(const QString &plain, const Variant &asIs)
{
    if (const std::optional<qint64> whole = WholeOfPlain(plain))
        return Variant(*whole);
    if (asIs.isNumber())
        return asIs;
    bool ok = false;
    const double n = plain.toDouble(&ok);
    if (!ok || !std::isfinite(n))
        return std::nullopt;
    return Variant(n);
}

} // namespace

std::optional<Variant> SqlExactNumber(const Variant &value)
{
    if (!HasValue(value))
        return Variant::null();
    switch (value.kind()) {
    case Variant::Kind::Integer:
        return value;
    case Variant::Kind::Double: {
        const double n = value.doubleValue();
        if (!std::isfinite(n))
            return std::nullopt;
        return value;
    }
    case Variant::Kind::Boolean:
        return Variant(qint64(value.boolValue() ? -1 : 0));
    case Variant::Kind::Currency:
    case Variant::Kind::Decimal: {
        const std::optional<Decimal> exact = value.decimalForm();
        if (!exact)
            return std::nullopt;
        return FromPlain(exact->toPlainText(), Variant(*exact));
    }
    case Variant::Kind::Text: {
        const std::optional<QString> plain = RegionalSettings::current().plainNumber(value.toString());
        if (!plain)
            return std::nullopt;
        return FromPlain(*plain, Variant());
    }
    default:
        return std::nullopt;
    }
}

Variant SqlBoundNumber(const Variant &value, const Variant &fallback)
{
    const std::optional<Variant> exact = SqlExactNumber(value);
    return exact && !exact->isNull() ? *exact : fallback;
}

Variant SqlBoundNumberOrZero(const Variant &value)
{
    return SqlBoundNumber(value, Variant(qint64(0)));
}

QString SqlNumberLiteral(const Variant &exact)
{
    switch (exact.kind()) {
    case Variant::Kind::Integer:
        return QString::number(exact.integerValue());
    case Variant::Kind::Double: {
        char text[32];
        const std::to_chars_result end = std::to_chars(text, text + sizeof text, exact.doubleValue());
        return QString::fromLatin1(text, end.ptr - text);
    }
    case Variant::Kind::Currency:
    case Variant::Kind::Decimal:
        return exact.decimalForm()->toPlainText();
    default:
        return QStringLiteral("NULL");
    }
}

std::optional<QString> SqlNumberText(const Variant &value)
{
    const std::optional<Variant> exact = SqlExactNumber(value);
    if (!exact || exact->isNull())
        return std::nullopt;
    return SqlNumberLiteral(*exact);
}

} // namespace qor
