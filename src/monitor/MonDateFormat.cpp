// The monitor's date and time format notation.
#include "monitor/MonDateFormat.h"

#include "core/RegionalSettings.h"

#include <QLocale>

namespace qor {

namespace {

QString twoDigits(int value)
{
    if (value >= 0 && value < 100) { // every line: no format string
        const QChar digits[2] = {QChar(u'0' + value / 10), QChar(u'0' + value % 10)};
        return QString(digits, 2);
    }
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QString number(int value, qsizetype run)
{
    return run >= 2 ? twoDigits(value) : QString::number(value);
}

} // namespace

QString FormatMonDate(const QDateTime &dateTime, const QString &format)
{
    return FormatMonDate(dateTime.date(), dateTime.time(), format);
}

QString FormatMonDate(QDate date, QTime time, const QString &format)
{
    const QLocale locale;
    QString out;
    bool afterHour = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'"') {
            const qsizetype end = format.indexOf(u'"', i + 1);
            out += format.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? format.size() : end + 1;
            continue;
        }
        if (c == u'\\') {
            if (i + 1 < format.size())
                out += format[i + 1];
            i += 2;
            continue;
        }
        const QChar letter = c.toLower();
        qsizetype run = 1;
        while (i + run < format.size() && format[i + run].toLower() == letter)
            ++run;
        bool isHour = false;
        switch (letter.unicode()) {
        case u'd':
            if (run >= 4)
                out += locale.dayName(date.dayOfWeek(), QLocale::LongFormat);
            else if (run == 3)
                out += locale.dayName(date.dayOfWeek(), QLocale::ShortFormat);
            else
                out += number(date.day(), run);
            break;
        case u'm':
            if (afterHour && run <= 2)
                out += number(time.minute(), run);
            else if (run >= 4)
                out += locale.monthName(date.month(), QLocale::LongFormat);
            else if (run == 3)
                out += locale.monthName(date.month(), QLocale::ShortFormat);
            else
                out += number(date.month(), run);
            break;
        case u'y':
            if (run >= 3)
                out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            else if (run == 2)
                out += twoDigits(date.year() % 100);
            else
                out += QString::number(date.dayOfYear());
            break;
        case u'h':
            out += number(time.hour(), run);
            isHour = true;
            break;
        case u'n':
            out += number(time.minute(), run);
            break;
        case u's':
            out += number(time.second(), run);
            break;
        case u':':
            out += RegionalSettings::current().timeSeparator.repeated(run);
            break;
        default:
            out += format.mid(i, run);
            // A separator between an hour and "mm" keeps "mm" the minutes.
            isHour = afterHour;
            break;
        }
        afterHour = isHour;
        i += run;
    }
    return out;
}

} // namespace qor
