// Numbers back into statements exactly as they were read.
#include "server/SqlNumber.h"

#include "core/NumberText.h"
#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/ValueTests.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qor {

namespace {

// A plain number text ("-12.50e3") as a statement's value: the whole
// number within 64 bits it holds, worked out on its digits; otherwise asIs
// where the caller has the number itself (a decimal's digits), or the
// double nearest to it. Nothing for a text that is no number, or one that
// a double cannot hold ("1e400", "-1e-400").
std::optional<Variant> FromPlain(const QString &plain, const Variant &asIs)
{
    const std::optional<NumberText> number = NumberText::read(plain);
    if (!number)
        return std::nullopt;
    if (const std::optional<qint64> whole = number->wholeNumber())
        return Variant(*whole);
    if (asIs.isNumber())
        return asIs;
    const std::optional<double> n = number->toDouble();
    if (!n)
        return std::nullopt;
    return Variant(*n);
}

// 17 significant digits of a double: "0.10000000000000001", "1e+19".
QString SignificantDigits(double n)
{
    char text[32];
    const std::to_chars_result end = std::to_chars(text, text + sizeof text, n, std::chars_format::general, 17);
    return QString::fromLatin1(text, end.ptr - text);
}

// The literal of a finite double that reads back as it on both databases
// and compares as a double on both. The shortest form lies up to half a
// unit from the double, where SQLite 3.40's reading (not rounded exactly)
// now and then lands on the neighbour (0.577903 came back as
// 0.5779030000000001); 17 significant digits lie within 0.45 of a unit,
// and the readings of both databases come back to the double. Below
// 1e-290, SQLite scales the digits of such a literal through an inexact
// 1e308, so there the digits are the double times 2^128 (a power of two:
// exact, and within the range SQLite reads well) times 2^-128 in its exact
// decimal digits: SQLite multiplies the two doubles, which is exact, and
// PostgreSQL multiplies the decimals, which is exact too, and rounds the
// product to the same double. The cast makes the literal a double on
// PostgreSQL too, where the digits alone are a decimal: compared with a
// NUMERIC column, the column's number is compared as a double, as the
// number was read from it.
QString DoubleLiteral(double n)
{
    // A whole double within 64 bits is its digits, which both databases
    // read exactly and compare exactly with any column; the same digits as
    // the integer of that number, so that two texts of one number agree.
    if (const std::optional<qint64> whole = WholeToInteger<qint64>(n))
        return QString::number(*whole);
    const QString digits
        = std::fabs(n) >= 1e-290
              ? SignificantDigits(n)
              : u'(' + SignificantDigits(std::ldexp(n, 128))
                    + QStringLiteral("*2.93873587705571876992184134305561419454666389193021880377187926"
                                     "569604314863681793212890625e-39)");
    return QStringLiteral("CAST(") + digits + QStringLiteral(" AS DOUBLE PRECISION)");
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
    case Variant::Kind::Double:
        return DoubleLiteral(exact.doubleValue());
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
