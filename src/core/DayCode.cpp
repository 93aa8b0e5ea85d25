// Day codes of posting records.
#include "core/DayCode.h"

#include "core/DateTimeFormat.h"
#include "core/ValueTests.h"
#include "core/EventLoop.h"

#include <QDate>
#include <algorithm>
#include <optional>

namespace qor {

namespace {

// Shared with every peer that sends day codes; it must never change.
constexpr qint64 HandshakeConstant = 1734519267;

// A date text of six (yymmdd) or eight (yyyymmdd) digits, with carry-over of
// months and days; two-digit years up to 50 are 20yy, later ones 19yy.
std::optional<QDate> readDate(const QString &text)
{
    if (text.size() != 6 && text.size() != 8)
        return std::nullopt;
    const int yearDigits = text.size() - 4;
    bool okYear = false, okMonth = false, okDay = false;
    int year = text.left(yearDigits).toInt(&okYear);
    const int month = text.mid(yearDigits, 2).toInt(&okMonth);
    const int day = text.mid(yearDigits + 2, 2).toInt(&okDay);
    if (!okYear || !okMonth || !okDay)
        return std::nullopt;
    if (yearDigits == 2)
        year = ExpandTwoDigitYear(year);
    const QDate date = QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString todayYymmdd()
{
    return EventLoop::current().now().date().toString(QStringLiteral("yyMMdd"));
}

bool allDigits(const QString &text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

} // namespace

QString MakeDayCode(const QString &psDate)
{
    if (psDate.size() < 6 || !allDigits(psDate))
        return QString();
    bool ok = false;
    const qint64 number = psDate.toLongLong(&ok);
    if (!ok || number == 0)
        return QString();
    const QString remainder = QString::number(HandshakeConstant % number);
    QString code;
    for (int i = 1; i <= remainder.size() && i <= 6; ++i)
        code += QString::number(psDate.at(6 - i).unicode() + remainder.at(i - 1).unicode());
    return code;
}

bool CheckDayCode(const Variant &pvCode, const QString &psDate)
{
    QString date = psDate;
    qint64 days = 0;
    if (HasValue(Variant(psDate))) {
        const std::optional<QDate> given = readDate(psDate);
        const std::optional<QDate> today = readDate(todayYymmdd());
        if (given && today)
            days = given->daysTo(*today);
    } else {
        date = todayYymmdd();
    }
    const QString expected = MakeDayCode(date);
    return days >= -1 && days <= 1 && !expected.isEmpty() && pvCode.toString() == expected;
}

} // namespace qor
