// A number of a record or a row as the literal of a statement.
#include "server/SqlNumberText.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"

#include <QLocale>
#include <cmath>

namespace qor {

// Writes a number as statement text, trying the exact forms first: an integer, a text of digits, a
// whole double, and last the shortest text of the double.
std::optional<QString> SqlNumberText(const Variant &value)
{
    if (!HasNumber(value, true))
        return std::nullopt;
    if (value.kind() == Variant::Kind::Integer)
        return QString::number(value.integerValue());
    // Digits are read directly, since a double would turn 9007199254740993 into 9007199254740992.
    if (value.isText()) {
        bool whole = false;
        const qint64 digits = value.toString().trimmed().toLongLong(&whole);
        if (whole)
            return QString::number(digits);
    }
    const double number = *value.numericForm();
    if (!std::isfinite(number))
        return std::nullopt;
    if (const std::optional<qint64> whole = WholeToInteger<qint64>(number))
        return QString::number(*whole);
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

} // namespace qor
