// One line of a value list of the database editor's pickers: a description,
// " = " and a value. A value in double quotes is a text, the quotes not being
// part of it; a value without them that reads as a number is a number.
#pragma once

#include <QString>
#include <optional>

namespace qor {

class DbsValueItem
{
public:
    // Everything behind the first " = " ("" when the line has none).
    static QString value(const QString &item);
    // The last " = "-separated part of the line.
    static QString lastPart(const QString &item);
    // One leading and one trailing double quote removed where present.
    static QString unquoted(const QString &text);
    // The number a text reads as (blanks around it allowed).
    static std::optional<double> number(const QString &text);
    static bool isNumber(const QString &text) { return number(text).has_value(); }
    // That number rounded to the nearest whole number, halves to the even
    // one; nothing for a text that is no number or one beyond 64 bits.
    static std::optional<qint64> wholeNumber(const QString &text);
    // The explicit empty choice: the value is two double quotes.
    static bool isEmptyChoice(const QString &item) { return value(item) == QStringLiteral("\"\""); }
    // A number in its plain form: 05 gives 5, 2.50 gives 2.5.
    static QString numberText(double number);
};

} // namespace qor
