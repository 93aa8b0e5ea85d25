// The shown form of a bound statement and the numbers typed into dialogs.
#include "dbsconf/DbsStatement.h"

#include "core/Rounding.h"
#include "core/UserPrompt.h"
#include "core/ValueTests.h"
#include "dbsconf/DbsConfSql.h"

#include <algorithm>
#include <cmath>

namespace qor {

// Turns a statement's bound values into readable text and typed text into a bindable number, and
// raises warning boxes. The functions share no state. The text is built on a copy of the SQL, so
// the statement itself keeps its placeholders.
QString DbsStatement::shown() const
{
    QString text = sql;
    // Longer names first, so that :Id never eats the start of :IdType.
    QList<SqlParam> byLength = params;
    std::sort(byLength.begin(), byLength.end(),
              [](const SqlParam &a, const SqlParam &b) { return a.name.size() > b.name.size(); });
    for (const SqlParam &p : byLength) {
        QString literal;
        if (!HasValue(p.value))
            literal = QStringLiteral("NULL");
        else if (p.value.numericForm() && p.value.kind() != Variant::Kind::Text)
            literal = p.value.toString();
        else
            literal = SqlTextLiteral(p.value.toString());
        text.replace(QLatin1Char(':') + p.name, literal);
    }
    return text;
}

Variant DbsNumberValue(const QString &text)
{
    const Variant v(text.trimmed());
    if (!HasNumber(v, true))
        return Variant();
    const std::optional<double> n = v.numericForm();
    if (!n)
        return Variant();
    // Below 9.0e15 a double still holds each whole number exactly, so the integer loses nothing:
    // "12" binds as integer 12, while "2.5" stays a real.
    if (std::floor(*n) == *n && std::fabs(*n) < 9.0e15)
        return Variant(*RoundToInteger<qint64>(*n));
    return Variant(*n);
}

int DbsWarn(const QString &text, int buttons, const QString &title)
{
    // Joined by OR with the buttons: Yes/No gives 4 | 48 = 52.
    constexpr int warningIcon = 48;
    return UserPrompt::current().messageBox(text, buttons | warningIcon, title);
}

} // namespace qor
