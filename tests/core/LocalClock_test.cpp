// The local date and time of a reading, with the zone offset kept per
// minute, must match Qt's own conversion, also across a daylight-saving
// change and before 1970.
#include "core/LocalClock.h"
#include "support/ZoneScope.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace qor;
using qortest::ZoneScope;

namespace {

void expectSameAsQt(LocalClock &clock, qint64 ms)
{
    const QDateTime expected = QDateTime::fromMSecsSinceEpoch(ms);
    const LocalClock::Reading reading = clock.at(ms);
    EXPECT_EQ(reading.date, expected.date()) << ms;
    EXPECT_EQ(reading.time, expected.time()) << ms;
}

} // namespace

TEST(LocalClock, MatchesQtAcrossDaylightSavingChanges)
{
    ZoneScope zone("Europe/Berlin");
    // 2026-03-29 01:00 UTC clocks go from 02:00 to 03:00; 2026-10-25 01:00 UTC back.
    const qint64 spring = QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    const qint64 autumn = QDateTime(QDate(2026, 10, 25), QTime(1, 0), Qt::UTC).toMSecsSinceEpoch();
    LocalClock clock;
    // Readings in order, as a monitor takes them, over each change.
    for (qint64 base : {spring, autumn})
        for (qint64 step = -120000; step <= 120000; step += 999)
            expectSameAsQt(clock, base + step);
    EXPECT_EQ(clock.at(spring).time, QTime(3, 0));
    EXPECT_EQ(clock.at(spring - 1).time, QTime(1, 59, 59, 999));
}

TEST(LocalClock, DayBoundariesAndReadingsBefore1970)
{
    ZoneScope zone("UTC");
    LocalClock clock;
    const qint64 cases[] = {0, -1, -86400000, -86400001, 86399999, 86400000, 1798761599999, 1798761600000};
    for (qint64 ms : cases)
        expectSameAsQt(clock, ms);
}
