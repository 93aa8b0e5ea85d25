// Local date and time of a wall-clock reading in milliseconds since 1970,
// without asking the time-zone rules for every reading: the offset from UTC
// is taken once a minute (zones change their offset only on whole minutes).
// Made for stamps written many times a second, such as monitor lines.
#pragma once

#include <QDate>
#include <QTime>
#include <limits>

namespace qor {

class LocalClock
{
public:
    struct Reading
    {
        QDate date;
        QTime time;
    };

    Reading at(qint64 msSinceEpoch);

private:
    qint64 m_minute = std::numeric_limits<qint64>::min();
    qint64 m_offsetMs = 0;
};

} // namespace qor
