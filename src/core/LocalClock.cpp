// Local date and time from a UTC reading with the offset kept per minute.
#include "core/LocalClock.h"

#include <QDateTime>

namespace qor {

namespace {

constexpr qint64 kMinuteMs = 60000;
constexpr qint64 kDayMs = 86400000;
constexpr qint64 kJulianDayOf1970 = 2440588;

qint64 floorDiv(qint64 value, qint64 divisor)
{
    const qint64 q = value / divisor;
    return (value % divisor != 0 && value < 0) ? q - 1 : q;
}

} // namespace

LocalClock::Reading LocalClock::at(qint64 msSinceEpoch)
{
    const qint64 minute = floorDiv(msSinceEpoch, kMinuteMs);
    if (minute != m_minute) {
        m_minute = minute;
        m_offsetMs = qint64(QDateTime::fromMSecsSinceEpoch(minute * kMinuteMs).offsetFromUtc()) * 1000;
    }
    const qint64 local = msSinceEpoch + m_offsetMs;
    const qint64 day = floorDiv(local, kDayMs);
    return {QDate::fromJulianDay(kJulianDayOf1970 + day), QTime::fromMSecsSinceStartOfDay(int(local - day * kDayMs))};
}

} // namespace qor
