// Date and time texts of device records, their arithmetic, and deadlines on
// the monotonic clock of the event loop.
#include "core/DateTimeFormat.h"

#include "core/Rounding.h"
#include "core/ValueTests.h"
#include "core/AmountFormat.h"
#include "core/EventLoop.h"
#include "core/RecordFields.h"
#include "core/RegionalSettings.h"

#include <cmath>
#include <limits>
#include <optional>

namespace qor {

namespace {

constexpr qint32 kDaySeconds = 86400;

std::optional<QDateTime> wallNow()
{
    const QDateTime now = EventLoop::current().now();
    if (!now.isValid())
        return std::nullopt;
    return now;
}

QString nowText(const QString &format, const char *fallback)
{
    const auto now = wallNow();
    return now ? now->toString(format) : QString::fromLatin1(fallback);
}

QDate today()
{
    const auto now = wallNow();
    return now ? now->date() : QDate(2010, 12, 31);
}

// The text right-aligned in a two-character field filled with "0"; a longer
// text keeps its last two characters.
QString twoDigits(const QString &text)
{
    return AlignRight(text, QStringLiteral("0"), 2, true);
}

// Year, month and day with carry-over; nothing outside the calendar's years.
std::optional<QDate> dateFromParts(qint64 year, qint64 month, qint64 day)
{
    const qint64 monthIndex = year * 12 + (month - 1);
    const qint64 y = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
    const int m = int(monthIndex - y * 12) + 1;
    if (y < 100 || y > 9999)
        return std::nullopt;
    const QDate date = QDate(int(y), m, 1).addDays(day - 1);
    if (!date.isValid() || date.year() < 100 || date.year() > 9999)
        return std::nullopt;
    return date;
}

std::optional<qint64> wholeNumber(const QString &text)
{
    const auto n = RegionalSettings::current().readNumber(text);
    if (!n || std::fabs(*n) > 1e9)
        return std::nullopt;
    return RoundToInteger<qint64>(*n);
}

// A yymmdd or yyyymmdd text as a date.
std::optional<QDate> recordDate(const QString &text)
{
    const qsizetype yearLength = text.size() == 6 ? 2 : text.size() == 8 ? 4 : 0;
    if (yearLength == 0)
        return std::nullopt;
    const auto year = wholeNumber(text.left(yearLength));
    const auto month = wholeNumber(text.mid(yearLength, 2));
    const auto day = wholeNumber(text.mid(yearLength + 2, 2));
    if (!year || !month || !day)
        return std::nullopt;
    qint64 y = *year;
    if (yearLength == 2)
        y = ExpandTwoDigitYear(int(y));
    return dateFromParts(y, *month, *day);
}

// Two digits of text at position (from 1) forming a number from 0 to high.
bool isPartInRange(const QString &text, qsizetype position, int high)
{
    const QString part = text.mid(position - 1, 2);
    return IsDigits(part) && part.toInt() <= high;
}

} // namespace

QDateTime AtTimeOfDay(const QDate &date, qint64 seconds)
{
    constexpr qint64 Day = 24 * 3600;
    const qint64 days = seconds >= 0 ? seconds / Day : (seconds - (Day - 1)) / Day;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int((seconds - days * Day) * 1000));
    const QDateTime at(date.addDays(days), time);
    // A reading inside the hour a clock change skips: the instant as many
    // seconds after midnight, as before.
    return at.isValid() ? at : QDateTime(date, QTime(0, 0)).addSecs(seconds);
}

int ExpandTwoDigitYear(int twoDigits)
{
    return twoDigits + (twoDigits <= 50 ? 2000 : 1900);
}

QString GetTimeHhnnss()
{
    return nowText(QStringLiteral("HHmmss"), "120000");
}

QString GetDateYymmdd()
{
    return nowText(QStringLiteral("yyMMdd"), "101231");
}

QString NextDateOfTime(const QString &timeHhnnss)
{
    const QDate day = timeHhnnss < GetTimeHhnnss() ? today().addDays(1) : today();
    return day.toString(QStringLiteral("yyMMdd"));
}

QString GetDateYyyymmdd()
{
    return nowText(QStringLiteral("yyyyMMdd"), "20101231");
}

QString GetYearYyyy()
{
    return nowText(QStringLiteral("yyyy"), "2010");
}

QString GetCentury()
{
    return AlignLeft(GetYearYyyy(), QStringLiteral(" "), 2);
}

QString DateToYyyymmdd(const QString &date)
{
    const QString t = date.trimmed();
    if (t.size() > 5)
        return GetCentury() + t.left(6);
    return GetDateYyyymmdd();
}

QString ExtractYymmdd(const QString &text, qint16 yearPos, qint16 monthPos, qint16 dayPos, bool yearRoll,
                      const QString &defaultDate)
{
    const QString fallback = HasText(Variant(defaultDate)) ? defaultDate : GetDateYymmdd();
    auto part = [&](qint16 position, int defaultIndex) {
        return position >= 1 ? text.mid(position - 1, 2) : fallback.mid(defaultIndex, 2);
    };
    QString year = part(yearPos, 0);
    const QString month = part(monthPos, 2);
    const QString day = part(dayPos, 4);
    if (yearRoll && yearPos < 1 && monthPos >= 1) {
        const qint16 textMonth = StrToInt(month, 0);
        const qint16 defaultMonth = StrToInt(fallback.mid(2, 2), 0);
        int y = StrToInt(year, 0);
        if (textMonth == 12 && defaultMonth == 1)
            --y;
        else if (textMonth == 1 && defaultMonth == 12)
            ++y;
        // Two digits either way round: 99 + 1 is 00 and 00 - 1 is 99.
        year = twoDigits(QString::number((y % 100 + 100) % 100));
    }
    return year + month + day;
}

qint32 GetDayDiff(const QString &date1, const QString &date2)
{
    const QDate from = recordDate(date1).value_or(today());
    const QDate to = recordDate(date2).value_or(from.addDays(1));
    return qint32(from.daysTo(to));
}

QString GetDayCount(const QString &fromDate, const QString &toDate, bool nightsOnly)
{
    const qint32 d = GetDayDiff(fromDate, toDate);
    if (d > 0)
        return QString::number(nightsOnly ? d : d + 1);
    return nightsOnly ? QStringLiteral("0") : QStringLiteral("1");
}

QDateTime StrToDate(const QString &date)
{
    return QDateTime(recordDate(date).value_or(today()), QTime(0, 0));
}

QDateTime AddDate(const QDateTime &date, qint16 years, qint16 months, qint16 days)
{
    if (date.isValid()) {
        const QDate d = date.date();
        const auto result = dateFromParts(qint64(d.year()) + years, qint64(d.month()) + months, qint64(d.day()) + days);
        if (result)
            return QDateTime(*result, QTime(0, 0));
    }
    return EventLoop::current().now();
}

qint32 TimeToSec(const QString &time)
{
    const double seconds = LeadingNumber(QStringView(time).mid(0, 2)) * 3600
                           + LeadingNumber(QStringView(time).mid(2, 2)) * 60
                           + LeadingNumber(QStringView(time).mid(4, 2));
    // Three fields of two characters each: always within 32 bits.
    return RoundToInteger<qint32>(seconds).value_or(0);
}

QString SecToTime(qint32 seconds, bool wrap)
{
    qint32 hours = seconds / 3600;
    if (wrap)
        hours %= 24;
    const qint32 minutes = (seconds % 3600) / 60;
    const qint32 rest = seconds % 3600 % 60;
    return twoDigits(QString::number(hours)) + twoDigits(QString::number(minutes))
         + twoDigits(QString::number(rest));
}

qint32 AddSeconds(qint32 a, qint32 b)
{
    qint64 sum = qint64(a) + b;
    if (sum < 0)
        sum += (-sum + kDaySeconds - 1) / kDaySeconds * kDaySeconds;
    if (sum > std::numeric_limits<qint32>::max())
        return a;
    return qint32(sum);
}

QString AddTime(const QString &time, const QString &add)
{
    return SecToTime(AddSeconds(TimeToSec(time), TimeToSec(add)), false);
}

QString SubTime(const QString &fromTime, const QString &toTime, const QString &defaultText)
{
    // Times of two digits a part cannot overflow: the default is never needed.
    Q_UNUSED(defaultText);
    return SecToTime(AddSeconds(TimeToSec(toTime), -TimeToSec(fromTime)), false);
}

QString AddSecToNow(qint32 seconds)
{
    return SecToTime(AddSeconds(TimeToSec(GetTimeHhnnss()), seconds), false);
}

qint16 CompareTime(const QString &time1, const QString &time2)
{
    const qint32 a = TimeToSec(time1);
    const qint32 b = TimeToSec(time2);
    return a == b ? 0 : a > b ? 1 : -1;
}

QString ConvPmTime(const QString &time)
{
    if (CompareTime(time, QStringLiteral("120000")) < 0)
        return AddTime(time, QStringLiteral("120000"));
    return time;
}

QString FieldToTime(const QString &record, qint16 position, qint16 length, qint32 factor)
{
    const qint64 seconds = qint64(StrToLong(GetFieldEx(record, position, length, true, true), 0)) * factor;
    if (seconds < std::numeric_limits<qint32>::min() || seconds > std::numeric_limits<qint32>::max())
        return QStringLiteral("000000");
    return SecToTime(qint32(seconds), false);
}

QString ExtractHhnnss(const QString &text, qint16 hourPos, qint16 minutePos, qint16 secondPos)
{
    if (hourPos < 1 || minutePos < 1)
        return GetTimeHhnnss();
    const QString seconds = secondPos < 1 ? QStringLiteral("00") : text.mid(secondPos - 1, 2);
    return text.mid(hourPos - 1, 2) + text.mid(minutePos - 1, 2) + seconds;
}

bool CheckTimeStr(const QString &text, qint32 format, bool exactLength, bool checkSeparator,
                  const QString &separator)
{
    const qsizetype required = format == TimeHh_mm ? 5 : format == TimeHhmmss ? 6 : format == TimeHh_mm_ss ? 8 : 4;
    if (!HasText(Variant(text)) || text.size() < required || (exactLength && text.size() != required))
        return false;
    if (!isPartInRange(text, 1, 23))
        return false;
    const bool separated = format == TimeHh_mm || format == TimeHh_mm_ss;
    if (separated && checkSeparator && text.mid(2, 1) != separator)
        return false;
    if (!isPartInRange(text, separated ? 4 : 3, 59))
        return false;
    if (format == TimeHhmm || format == TimeHh_mm)
        return true;
    if (format == TimeHh_mm_ss && checkSeparator && text.mid(5, 1) != separator)
        return false;
    return isPartInRange(text, format == TimeHh_mm_ss ? 7 : 5, 59);
}

bool IsDigits(const QString &text)
{
    if (!HasText(Variant(text)))
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

double GetClock()
{
    constexpr qint64 dayMs = qint64(kDaySeconds) * 1000;
    const qint64 ms = (EventLoop::current().monotonicMs() % dayMs + dayMs) % dayMs;
    return double(ms) / 1000.0;
}

bool CheckTimeOut(double deadline)
{
    double t = GetClock();
    if (t - deadline < -10)
        t += kDaySeconds;
    if (std::fabs(deadline - t) > 10)
        return true;
    return t >= deadline;
}

bool CheckTimeOutMax(double deadline, qint32 window)
{
    double t = GetClock();
    if (t - deadline < -double(window))
        t += kDaySeconds;
    return t >= deadline;
}

double GetTimeDiff(double from, double to)
{
    if (to - from < -10)
        to += kDaySeconds;
    if (std::fabs(from - to) >= 10)
        return 10;
    return to - from;
}

QString GetTimeStr(const QString &format)
{
    return GetTimeStr(format, EventLoop::current().now());
}

QString GetTimeStr(const QString &format, const QDateTime &now)
{
    return GetTimeStr(format, now.time());
}

QString GetTimeStr(const QString &format, QTime time)
{
    const qsizetype point = format.indexOf(u'.');
    const QString timePart = point < 0 ? format : format.left(point);
    const QString fractionPart = point < 0 ? QString() : format.mid(point);

    QString text;
    for (qsizetype i = 0; i < timePart.size(); ++i) {
        const QChar c = timePart[i];
        const QChar lower = c.toLower();
        const bool doubled = i + 1 < timePart.size() && timePart[i + 1].toLower() == lower;
        int value = -1;
        if (lower == u'h')
            value = time.hour();
        else if (lower == u'n')
            value = time.minute();
        else if (lower == u's')
            value = time.second();
        if (value >= 0) {
            if (doubled) { // hours, minutes and seconds have at most two digits
                text += QChar(u'0' + value / 10);
                text += QChar(u'0' + value % 10);
            } else {
                text += QString::number(value);
            }
            i += doubled ? 1 : 0;
        } else if (c == u':') {
            text += RegionalSettings::current().timeSeparator;
        } else {
            text += c;
        }
    }

    if (!fractionPart.isEmpty()) {
        // The fraction of the same reading, cut rather than rounded, so that a
        // stamp never shows the next second's fraction beside this second.
        const int decimals = int(fractionPart.count(u'0'));
        int ms = time.msec();
        if (decimals < 3)
            ms -= ms % (decimals == 2 ? 10 : decimals == 1 ? 100 : 1000);
        const qint64 tenThousandths = qint64(time.msecsSinceStartOfDay() - time.msec() + ms) * 10;
        const QString clock = FormatByPicture(Variant::currency(tenThousandths), QStringLiteral("0") + fractionPart);
        text += clock.right(fractionPart.size());
    }
    return text;
}

} // namespace qor
