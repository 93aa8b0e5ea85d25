// Reading and writing numbers by the regional settings in force.
#include "core/RegionalSettings.h"

#include <QLocale>

namespace qor {

namespace {
RegionalSettings &currentSettings()
{
    static RegionalSettings settings;
    return settings;
}

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}
} // namespace

RegionalSettings RegionalSettings::fromSystem()
{
    const QLocale locale = QLocale::system();
    RegionalSettings s;
    s.decimalSeparator = locale.decimalPoint();
    s.groupSeparator = locale.groupSeparator();
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.timeFormat = locale.timeFormat(QLocale::LongFormat);
    return s;
}

const RegionalSettings &RegionalSettings::current()
{
    return currentSettings();
}

void RegionalSettings::setCurrent(const RegionalSettings &settings)
{
    currentSettings() = settings;
}

std::optional<double> RegionalSettings::readNumber(QStringView text) const
{
    qsizetype b = 0;
    qsizetype e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    QStringView t = text.sliced(b, e - b);
    if (t.isEmpty())
        return std::nullopt;

    // Hexadecimal and octal integers.
    if (t.size() > 2 && t[0] == u'&' && (t[1] == u'H' || t[1] == u'h' || t[1] == u'O' || t[1] == u'o')) {
        bool ok = false;
        const int base = (t[1] == u'H' || t[1] == u'h') ? 16 : 8;
        const qlonglong v = t.sliced(2).toLongLong(&ok, base);
        if (!ok)
            return std::nullopt;
        return double(v);
    }

    bool negative = false;
    if (t.front() == u'-' || t.front() == u'+') {
        negative = t.front() == u'-';
        t = t.sliced(1);
    } else if (t.back() == u'-' || t.back() == u'+') {
        negative = t.back() == u'-';
        t = t.chopped(1);
    }
    while (!t.isEmpty() && isBlank(t.front()))
        t = t.sliced(1);

    // Rebuild in the C form that the conversion below understands.
    QString plain;
    plain.reserve(t.size());
    bool anyDigit = false;
    bool inFraction = false;
    bool inExponent = false;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t[i];
        if (c >= u'0' && c <= u'9') {
            plain.append(c);
            anyDigit = true;
        } else if (!inExponent && !inFraction && !groupSeparator.isEmpty() && t.sliced(i).startsWith(groupSeparator)
                   && anyDigit) {
            i += groupSeparator.size() - 1;
        } else if (!inExponent && !inFraction && t.sliced(i).startsWith(decimalSeparator)) {
            plain.append(u'.');
            inFraction = true;
            i += decimalSeparator.size() - 1;
        } else if (!inExponent && anyDigit && (c == u'E' || c == u'e' || c == u'D' || c == u'd')) {
            plain.append(u'e');
            inExponent = true;
            if (i + 1 < t.size() && (t[i + 1] == u'+' || t[i + 1] == u'-'))
                plain.append(t[++i]);
            if (i + 1 >= t.size())
                return std::nullopt;
        } else {
            return std::nullopt;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return negative ? -v : v;
}

QString RegionalSettings::numberText(double value) const
{
    QString t = QString::number(value, 'g', 15);
    const qsizetype e = t.indexOf(u'e');
    if (e >= 0)
        t[e] = u'E';
    if (decimalSeparator != QStringLiteral("."))
        t.replace(u'.', decimalSeparator);
    return t;
}

} // namespace qor
