// The item format of the pickers' value lists.
#include "dbsconf/DbsValueItem.h"

#include "core/RegionalSettings.h"
#include "core/Rounding.h"
#include "core/Variant.h"

#include <QStringList>
#include <cmath>

namespace qor {

namespace {
// The blanks belong to the separator: an item with a bare "=" has no value part.
const QString Separator = QStringLiteral(" = ");
}

// For "a = b = 5" this gives "b = 5", while lastPart() gives "5".
QString DbsValueItem::value(const QString &item)
{
    const qsizetype at = item.indexOf(Separator);
    return at < 0 ? QString() : item.mid(at + Separator.size());
}

// Without a separator the whole line comes back, unlike value(), which gives "".
QString DbsValueItem::lastPart(const QString &item)
{
    const qsizetype at = item.lastIndexOf(Separator);
    return at < 0 ? item : item.mid(at + Separator.size());
}

QString DbsValueItem::unquoted(const QString &text)
{
    QString out = text;
    // Each end is tested on its own, so a text with a quote only in front loses just that one, and
    // a lone quote becomes "".
    if (out.startsWith(QLatin1Char('"')))
        out.remove(0, 1);
    if (out.endsWith(QLatin1Char('"')))
        out.chop(1);
    return out;
}

std::optional<double> DbsValueItem::number(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    // Read by the regional settings, as the grid shows a number.
    const std::optional<double> d = Variant(trimmed).numericForm();
    // Infinity and NaN count as no number, so callers can calculate with the result.
    if (!d || !std::isfinite(*d))
        return std::nullopt;
    return d;
}

std::optional<qint64> DbsValueItem::wholeNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    return RoundToInteger<qint64>(Variant(trimmed));
}

QString DbsValueItem::numberText(double number)
{
    // Below 1e15 a whole double is exact and fits 64 bits, so the rounding has a result to
    // dereference.
    if (std::trunc(number) == number && std::fabs(number) < 1e15)
        return QString::number(*RoundToInteger<qint64>(number));
    // In the regional form, which number() reads back.
    return RegionalSettings::current().numberText(number);
}

} // namespace qor
