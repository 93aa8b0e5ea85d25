// Wake-up calls in IWKC on the virtual clock, on both database backends:
// due calls go to the device and become "SV", calls whose window passed
// end with their final result reported to the workstations, a call the
// device side did not take stays due, and the device's own wake-up events
// are recorded.
#include "SvrGuestSyncRig.h"

#include "core/QorErrorModule.h"

#include <algorithm>

using namespace qor;
using namespace qor::test;

namespace {

class SvrWakeupTest : public GuestSyncTest
{
protected:
    // A stored call of room 101 (IRMS_ID 1) at hh:mm today.
    void storeCall(int id, const QString &hhmm, const QString &result, int retry)
    {
        exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY,"
                            " IWKC_RESULT) VALUES (%1, 1, 1, TO_Date('19.12.2026 %2:00', 'DD.MM.YYYY HH24:MI:SS'),"
                            " %3, %4)")
                 .arg(id)
                 .arg(hhmm)
                 .arg(retry)
                 .arg(result.isEmpty() ? QStringLiteral("NULL") : u'\'' + result + u'\''));
    }
    QString resultOf(int id)
    {
        return value(QStringLiteral("SELECT IWKC_RESULT V FROM IWKC WHERE IWKC_ID = %1").arg(id));
    }
    QString retryOf(int id)
    {
        return value(QStringLiteral("SELECT IWKC_RETRY V FROM IWKC WHERE IWKC_ID = %1").arg(id));
    }
    // A start the embedded database keeps but no calendar reads: a day
    // count beyond every range, below any selection limit. PostgreSQL's
    // timestamps have no such value; empty there.
    QString unreadableStart() const
    {
        return GetParam() == SqlBackend::Sqlite ? QStringLiteral("-5000000000") : QString();
    }
};

TEST_P(SvrWakeupTest, ADueCallGoesToTheDeviceAndEndsWhenItsWindowPasses)
{
    storeCall(1, QStringLiteral("06:00"), QString(), 0);
    goAlive();
    // The first tick, a minute after the link start, finds it due.
    loop.advance(60000);
    ASSERT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), 1u) << sink.monText().toStdString();
    const QString set = devices.of(QStringLiteral("WakeupSet")).front();
    EXPECT_EQ(AttrOf(set, QStringLiteral("RoomNum")), QStringLiteral("101"));
    EXPECT_EQ(AttrOf(set, QStringLiteral("Date")), QStringLiteral("261219"));
    EXPECT_EQ(AttrOf(set, QStringLiteral("Time")), QStringLiteral("060000"));
    EXPECT_EQ(resultOf(1), QStringLiteral("SV"));
    EXPECT_EQ(retryOf(1), QStringLiteral("0"));
    EXPECT_TRUE(toWorkstation(QStringLiteral("<WakeupResult")).empty());

    // Within its window nothing more happens; after it (180 s) the call
    // that stayed unanswered ends as "NR" and the workstations learn it.
    loop.advance(120000);
    EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), 1u);
    EXPECT_EQ(resultOf(1), QStringLiteral("SV"));
    loop.advance(60000);
    EXPECT_EQ(resultOf(1), QStringLiteral("NR"));
    EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
    const auto results = toWorkstation(QStringLiteral("WakeupResult"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(AttrOf(results.front(), QStringLiteral("AnswerStat")), QStringLiteral("NR"));
    EXPECT_TRUE(devices.monHas(QStringLiteral("Unsuccessful Wakeup detected for ExtNum=\"101\"")));
}

TEST_P(SvrWakeupTest, ACallNeverStartedInItsWindowEndsAsUnprocessible)
{
    storeCall(1, QStringLiteral("05:00"), QString(), 0);
    goAlive();
    loop.advance(60000);
    EXPECT_TRUE(devices.of(QStringLiteral("WakeupSet")).empty());
    EXPECT_EQ(resultOf(1), QStringLiteral("UR"));
    EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
    const auto results = toWorkstation(QStringLiteral("WakeupResult"));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(AttrOf(results.front(), QStringLiteral("AnswerStat")), QStringLiteral("UR"));
    EXPECT_EQ(AttrOf(results.front(), QStringLiteral("RoomNum")), QStringLiteral("101"));
    // A final row is never taken up again.
    loop.advance(60000);
    EXPECT_EQ(toWorkstation(QStringLiteral("WakeupResult")).size(), 1u);
}

TEST_P(SvrWakeupTest, ACallTheDeviceSideDidNotTakeStaysDueForTheNextTick)
{
    storeCall(1, QStringLiteral("06:00"), QString(), 0);
    goAlive();
    int refusals = 1;
    devices.onRecord = [&refusals](const QString &xml) {
        if (xml.startsWith(QStringLiteral("<WakeupSet")) && refusals-- > 0)
            throw RaisedError(Comm_Global, QStringLiteral("Device"), QStringLiteral("link down"));
    };
    loop.advance(60000);
    EXPECT_TRUE(devices.of(QStringLiteral("WakeupSet")).empty());
    EXPECT_EQ(resultOf(1), QString()) << "a call the device did not take is not marked";
    EXPECT_EQ(retryOf(1), QStringLiteral("0"));
    EXPECT_TRUE(devices.errorHas(QStringLiteral("Cannot create Wakeup for IRMS_ID=\"1\"")));
    loop.advance(60000);
    EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), 1u);
    EXPECT_EQ(resultOf(1), QStringLiteral("SV"));
}

TEST_P(SvrWakeupTest, ADeleteMarkClearsTheCallAtTheDeviceWithoutAResult)
{
    storeCall(1, QStringLiteral("06:00"), QStringLiteral("DE"), 0);
    goAlive();
    loop.advance(60000);
    ASSERT_EQ(devices.of(QStringLiteral("WakeupClear")).size(), 1u);
    EXPECT_EQ(AttrOf(devices.of(QStringLiteral("WakeupClear")).front(), QStringLiteral("Time")),
              QStringLiteral("060000"));
    EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
    EXPECT_TRUE(toWorkstation(QStringLiteral("WakeupResult")).empty());
}

// A device's failure with retries left: one retry is used up each time the
// next attempt is due, and in between the call goes out at every check.
TEST_P(SvrWakeupTest, ACallTheDeviceFailedIsSentAgainAtEveryCheckWhileRetriesAreLeft)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 2, IDRV_WAK_RETTIME = 180 WHERE IDRV_ICFG_ID = 1"));
    storeCall(1, QStringLiteral("06:00"), QStringLiteral("BY"), 2);
    goAlive();
    const struct
    {
        size_t sent;
        const char *retry;
    } ticks[] = {{1, "1"}, {2, "1"}, {3, "1"}, {4, "0"}, {4, "0"}};
    int minute = 0;
    for (const auto &t : ticks) {
        SCOPED_TRACE(++minute);
        loop.advance(60000);
        EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), t.sent);
        EXPECT_EQ(resultOf(1), QStringLiteral("BY"));
        EXPECT_EQ(retryOf(1), QLatin1String(t.retry));
    }
}

TEST_P(SvrWakeupTest, TheDevicesWakeupSetIsStoredForItsNextOccurrence)
{
    goAlive();
    struct Case
    {
        QTime now;
        const char *date;
    };
    int id = 0;
    for (const Case &c : {Case{QTime(5, 0), "19.12.2026"}, Case{QTime(23, 0), "20.12.2026"}}) {
        SCOPED_TRACE(c.date);
        loop.setWallClock(QDateTime(QDate(2026, 12, 19), c.now));
        exec(QStringLiteral("DELETE FROM IWKC"));
        fromDevice(QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_I\" RoomNum=\"101\" Time=\"063000\"/>"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_IRMS_ID = 1 AND IWKC_START = "
                                       "TO_Date('%1 06:30:00', 'DD.MM.YYYY HH24:MI:SS') AND IWKC_RESULT IS NULL")
                            .arg(QLatin1String(c.date))),
                  QStringLiteral("1"))
            << sink.monText().toStdString();
        ++id;
    }
    // A room without the wake-up right stores nothing; an unknown room is
    // an error of its own.
    exec(QStringLiteral("DELETE FROM IWKC"));
    exec(QStringLiteral("UPDATE IRMS SET IRMS_AL_WAK = 0 WHERE IRMS_ID = 1"));
    fromDevice(QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_I\" RoomNum=\"101\" Time=\"063000\"/>"));
    fromDevice(QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_I\" RoomNum=\"777\" Time=\"063000\"/>"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("0"));
    EXPECT_TRUE(devices.errorHas(QStringLiteral("RoomNum=\"777\" not found")));
}

// The device's date and time are read as every action's are: a two-digit
// year from 1951 to 2050, a short or missing date completed from today, a
// time past its range carried into the next minute, hour or day.
TEST_P(SvrWakeupTest, TheDevicesWakeupSetReadsItsDateAndTimeAsEveryActionsAre)
{
    goAlive();
    loop.setWallClock(QDateTime(QDate(2026, 12, 19), QTime(5, 0)));
    struct Case
    {
        const char *attrs;
        const char *start;
    };
    const Case cases[] = {
        {"Date=\"501219\" Time=\"063000\"", "19.12.2050 06:30:00"},
        {"Date=\"511219\" Time=\"063000\"", "19.12.1951 06:30:00"},
        {"Date=\"991231\" Time=\"063000\"", "31.12.1999 06:30:00"},
        {"Date=\"0105\" Time=\"063000\"", "05.01.2026 06:30:00"},
        {"Date=\"24\" Time=\"063000\"", "24.12.2026 06:30:00"},
        {"Date=\"261219\" Time=\"235960\"", "20.12.2026 00:00:00"},
        {"Date=\"261219\" Time=\"240000\"", "20.12.2026 00:00:00"},
        {"Date=\"261219\" Time=\"250000\"", "20.12.2026 01:00:00"},
        {"Date=\"261219\" Time=\"066500\"", "19.12.2026 07:05:00"},
        {"Date=\"261231\" Time=\"240000\"", "01.01.2027 00:00:00"},
        {"Date=\"20261220\" Time=\"063000\"", "19.12.2026 06:30:00"},
        // Without a date: today, as the time past midnight still lies ahead
        // of five o'clock, and the time carried from there once.
        {"Time=\"250000\"", "20.12.2026 01:00:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attrs);
        exec(QStringLiteral("DELETE FROM IWKC"));
        devices.errors.clear();
        fromDevice(QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_I\" RoomNum=\"101\" %1/>")
                       .arg(QLatin1String(c.attrs)));
        EXPECT_TRUE(devices.errors.empty()) << devices.dump();
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_IRMS_ID = 1 AND IWKC_START = "
                                       "TO_Date('%1', 'DD.MM.YYYY HH24:MI:SS')")
                            .arg(QLatin1String(c.start))),
                  QStringLiteral("1"))
            << devices.dump();
    }
}

TEST_P(SvrWakeupTest, TheDevicesResultFindsTheCallByItsDateAndTimeAsEveryActionsAre)
{
    goAlive();
    struct Case
    {
        const char *stored;
        const char *date;
        const char *time;
    };
    const Case cases[] = {
        {"19.12.1951 06:30:00", "511219", "063000"}, {"19.12.2050 06:30:00", "501219", "063000"},
        {"24.12.2026 06:30:00", "24", "063000"},     {"19.12.2026 06:30:00", "1219", "063000"},
        {"20.12.2026 00:00:00", "261219", "235960"}, {"20.12.2026 01:00:00", "261219", "250000"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM IWKC"));
        devices.errors.clear();
        exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY,"
                            " IWKC_RESULT) VALUES (1, 1, 1, TO_Date('%1', 'DD.MM.YYYY HH24:MI:SS'), 2, 'SV')")
                 .arg(QLatin1String(c.stored)));
        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"%1\" Time=\"%2\" AnswerStat=\"OK\"/>")
                       .arg(QLatin1String(c.date), QLatin1String(c.time)));
        EXPECT_TRUE(devices.errors.empty()) << devices.dump();
        EXPECT_EQ(resultOf(1), QStringLiteral("OK")) << devices.dump();
        EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
    }
}

// From 2051 on a call's yymmdd read by the two-digit rule is a century
// back: a stored call and one the device set without Date keep their year.
TEST_P(SvrWakeupTest, From2051OnStoredCallsAndCallsWithoutDateKeepTheirYear)
{
    loop.setWallClock(QDateTime(QDate(2051, 3, 1), QTime(6, 0)));
    exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_RESULT)"
                        " VALUES (1, 1, 1, TO_Date('01.03.2051 06:00:00', 'DD.MM.YYYY HH24:MI:SS'), 0, NULL)"));
    goAlive();
    loop.advance(60000);
    ASSERT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), 1u) << devices.dump();
    EXPECT_EQ(AttrOf(devices.of(QStringLiteral("WakeupSet")).front(), QStringLiteral("Date")),
              QStringLiteral("510301"));
    EXPECT_EQ(resultOf(1), QStringLiteral("SV"));
    EXPECT_EQ(retryOf(1), QStringLiteral("0"));

    fromDevice(QStringLiteral("<WakeupSet xmlns=\"x-schema:WakeupSetSchema_I\" RoomNum=\"101\" Time=\"063000\"/>"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_IRMS_ID = 1 AND IWKC_START = "
                                   "TO_Date('01.03.2051 06:30:00', 'DD.MM.YYYY HH24:MI:SS') AND IWKC_RESULT IS NULL")),
              QStringLiteral("1"))
        << devices.dump();
}

// A stored row without a start is no call: the check's selection keeps its
// start limit in every mode (in wake-up mode 2 centuries ahead), so the row
// is never read, nothing is sent, written or reported for it.
TEST_P(SvrWakeupTest, AStoredCallWithoutAStartIsNeverRead)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 2 WHERE ICFG_ID = 1"));
    exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_RESULT)"
                        " VALUES (1, 1, 1, NULL, 0, NULL)"));
    goAlive();
    loop.advance(60000);
    EXPECT_TRUE(devices.up.empty()) << devices.dump();
    EXPECT_EQ(resultOf(1), QString());
    EXPECT_EQ(retryOf(1), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_RES_DATE IS NULL")), QStringLiteral("1"));
    EXPECT_FALSE(devices.errorHas(QStringLiteral("Cannot create Wakeup"))) << devices.dump();
    EXPECT_TRUE(toWorkstation(QStringLiteral("WakeupResult")).empty());
}

// A start the database holds but no calendar does (a day count out of every
// range in the embedded database) is read: the row is invalid and ends "UR"
// with the error. It comes after the link start, whose packing of IWKC
// would remove it.
TEST_P(SvrWakeupTest, AStoredCallWhoseStartCannotBeReadEndsAloneAsAnInvalidRow)
{
    if (unreadableStart().isEmpty())
        GTEST_SKIP() << "every start PostgreSQL holds is read";
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 2 WHERE ICFG_ID = 1"));
    goAlive();
    exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_RESULT)"
                        " VALUES (1, 1, 1, %1, 0, NULL)")
             .arg(unreadableStart()));
    loop.advance(60000);
    EXPECT_TRUE(devices.of(QStringLiteral("WakeupSet")).empty()) << devices.dump();
    EXPECT_EQ(resultOf(1), QStringLiteral("UR"));
    EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
    EXPECT_TRUE(devices.errorHas(QStringLiteral("Invalid date format in Iwkc.StartNext="))) << devices.dump();
    EXPECT_TRUE(devices.errorHas(QStringLiteral("Cannot create Wakeup for IRMS_ID=\"1\""))) << devices.dump();
    EXPECT_TRUE(devices.monHas(QStringLiteral("Unsuccessful Wakeup detected for ExtNum=\"101\""))) << devices.dump();
}

// A row without a start, or with one that cannot be read, next to a call of
// the same room or group in wake-up mode 2: the other call is sent and
// stored exactly as it is when the row is not there at all.
TEST_P(SvrWakeupTest, ACallWithoutAReadableStartChangesNoOtherCallOfItsRoomOrGroup)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 2 WHERE ICFG_ID = 1"));
    goAlive();
    struct Outcome
    {
        std::vector<QString> sent;
        QString row;
        std::vector<QString> reported;
    };
    // The call (id 2) of room 103 at 06:30, with the group 7 or not; the
    // row beside it (id 1) in room 103 itself, or in room 101 of the group.
    const auto run = [&](bool group, const QString &otherStart) {
        exec(QStringLiteral("DELETE FROM IWKC"));
        devices.up.clear();
        devices.errors.clear();
        msq->sent.clear();
        const QString grp = group ? QStringLiteral("7") : QStringLiteral("NULL");
        exec(
            QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_GRP_ID, IWKC_START, IWKC_RETRY,"
                           " IWKC_RESULT) VALUES (2, 1, 4, %1, TO_Date('19.12.2026 06:30:00', 'DD.MM.YYYY HH24:MI:SS'),"
                           " 0, NULL)")
                .arg(grp));
        if (!otherStart.isEmpty())
            exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_GRP_ID, IWKC_START,"
                                " IWKC_RETRY, IWKC_RESULT) VALUES (1, 1, %1, %2, %3, 0, NULL)")
                     .arg(group ? QStringLiteral("1") : QStringLiteral("4"), grp, otherStart));
        loop.advance(60000);
        Outcome out;
        for (const QString &record : devices.up)
            if (record.startsWith(QStringLiteral("<Wakeup")))
                out.sent.push_back(record);
        out.row = value(QStringLiteral("SELECT IWKC_RESULT || '/' || IWKC_RETRY || '/' || IWKC_RESULT_DESC || '/' ||"
                                       " IWKC_RES_USR V FROM IWKC WHERE IWKC_ID = 2"));
        // The unreadable row's own final report, if any, carries no Time.
        for (const QString &report : toWorkstation(QStringLiteral("WakeupResult")))
            if (!AttrOf(report, QStringLiteral("Time")).isEmpty())
                out.reported.push_back(report);
        return out;
    };
    for (const bool group : {false, true}) {
        SCOPED_TRACE(group ? "group" : "room");
        const Outcome alone = run(group, QString());
        ASSERT_EQ(alone.sent.size(), 1u) << devices.dump();
        EXPECT_EQ(AttrOf(alone.sent.front(), QStringLiteral("Time")), QStringLiteral("063000"));
        EXPECT_TRUE(alone.row.startsWith(QStringLiteral("SV/0/"))) << alone.row.toStdString();
        QStringList others{QStringLiteral("NULL")};
        if (!unreadableStart().isEmpty())
            others << unreadableStart();
        for (const QString &other : others) {
            SCOPED_TRACE(other.toStdString());
            const Outcome beside = run(group, other);
            EXPECT_EQ(beside.sent, alone.sent) << devices.dump();
            EXPECT_EQ(beside.row, alone.row);
            EXPECT_EQ(beside.reported, alone.reported);
            // The row beside it stays as it was, or ends alone.
            EXPECT_EQ(resultOf(1), other == QLatin1String("NULL") ? QString() : QStringLiteral("UR"));
        }
    }
}

TEST_P(SvrWakeupTest, TheDevicesResultEndsOrCountsDownTheStoredCall)
{
    goAlive();
    struct Case
    {
        const char *answer;
        const char *retry;
    };
    for (const Case &c : {Case{"OK", "-1"}, Case{"NA", "1"}}) {
        SCOPED_TRACE(c.answer);
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:30"), QStringLiteral("SV"), 2);
        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"261219\" Time=\"063000\" AnswerStat=\"%1\"/>")
                       .arg(QLatin1String(c.answer)));
        EXPECT_EQ(resultOf(1), QLatin1String(c.answer));
        EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
    }
    // A result for a call nobody stored is kept as a finished row, with
    // the hint at the features that would have matched it.
    exec(QStringLiteral("DELETE FROM IWKC"));
    fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"261219\" "
                              "Time=\"064500\" AnswerStat=\"BY\"/>"));
    EXPECT_EQ(value(QStringLiteral("SELECT IWKC_RESULT V FROM IWKC WHERE IWKC_START = "
                                   "TO_Date('19.12.2026 06:45:00', 'DD.MM.YYYY HH24:MI:SS')")),
              QStringLiteral("BY"));
    EXPECT_EQ(value(QStringLiteral("SELECT IWKC_RETRY V FROM IWKC")), QStringLiteral("-1"));
    EXPECT_TRUE(devices.monHas(QStringLiteral("maybe this could be fixed by IDRV_FEATURES=\"WakFixTi\"")));
}

// With "WakFixRy" a device's result finds a finished call too (retry below
// 0), overwrites its result and takes one from its retry; the smallest
// retry of all has none below it and stays as it is, still finished.
TEST_P(SvrWakeupTest, WithWakFixRyAResultForAFinishedCallIsRecordedAndItsRetryCountsDown)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixRy' WHERE IDRV_ICFG_ID = 1"));
    goAlive();
    const struct
    {
        int stored;
        const char *retry;
    } cases[] = {{-5, "-6"}, {-2, "-3"}, {-2147483647, "-2147483648"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:30"), QStringLiteral("NR"), c.stored);
        devices.mon.clear();
        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"261219\" Time=\"063000\" AnswerStat=\"NG\"/>"));
        EXPECT_EQ(resultOf(1), QStringLiteral("NG")) << devices.dump();
        EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
        EXPECT_TRUE(devices.monHas(QStringLiteral("found WakeupResult IWKC_RESULT=\"NR\" overwrite with \"NG\"")))
            << devices.dump();
    }
}

// A retry beyond 32 bits, which the embedded database keeps in its 64: the
// device's result for such a call is recorded and the retry takes one off
// at that width, for a finished call found by "WakFixRy" and for a pending
// one, which has retries left. The smallest retry of 64 bits, and a number
// beyond them held to it, stays as it is, still finished.
TEST_P(SvrWakeupTest, AResultForACallWhoseRetryIsBeyondThirtyTwoBitsIsRecorded)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds 32 bits";
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixRy' WHERE IDRV_ICFG_ID = 1"));
    goAlive();
    const struct
    {
        const char *stored;
        const char *result;
        const char *retry;
    } cases[] = {
        {"-2147483649", "NR", "-2147483650"},
        {"-9223372036854775807", "NR", "-9223372036854775808"},
        {"-9223372036854775808", "NR", "-9223372036854775808"},
        {"-1e19", "NR", "-9223372036854775808"},
        {"2147483648", "SV", "2147483647"},
        {"9223372036854775807", "SV", "9223372036854775806"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:30"), QLatin1String(c.result), 0);
        exec(QStringLiteral("UPDATE IWKC SET IWKC_RETRY = %1").arg(QLatin1String(c.stored)));
        devices.mon.clear();
        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"261219\" Time=\"063000\" AnswerStat=\"NG\"/>"));
        EXPECT_EQ(resultOf(1), QStringLiteral("NG")) << devices.dump();
        EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
    }
}

// The wake-up check counts a pending call's retries at the width the table
// keeps them: one beyond 32 bits has retries left, so a device's failure
// goes out again with one retry less, as one within 32 bits does.
TEST_P(SvrWakeupTest, ACallWithRetriesBeyondThirtyTwoBitsIsSentAgainWithOneLess)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds 32 bits";
    // Attempts a second apart, as many as 32 bits count: the window lies
    // decades ahead, and each call's next attempt is past.
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 2147483647, IDRV_WAK_RETTIME = 1 WHERE IDRV_ICFG_ID = 1"));
    const struct
    {
        const char *stored;
        const char *retry;
    } cases[] = {{"2147483647", "2147483646"}, {"2147483648", "2147483647"}, {"4294967296", "4294967295"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:00"), QStringLiteral("BY"), 0);
        exec(QStringLiteral("UPDATE IWKC SET IWKC_RETRY = %1").arg(QLatin1String(c.stored)));
        goAlive();
        const size_t before = devices.of(QStringLiteral("WakeupSet")).size();
        loop.advance(60000);
        EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), before + 1) << devices.dump();
        EXPECT_EQ(resultOf(1), QStringLiteral("BY"));
        EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
    }
}

// A retry that is no whole number, which the embedded database keeps in
// its INTEGER column (PostgreSQL's holds whole numbers only), and one that
// is missing: a call is finished exactly when the stored number is below
// 0, as the statements compare it, and the new retry is the stored one
// less 1, to the whole number at or below it. A finished call is found
// with "WakFixRy" only, and its result is recorded then too; without it a
// second row records the result and the finished one stays as it is.
TEST_P(SvrWakeupTest, AResultForACallWhoseRetryIsNoWholeNumberIsRecordedAsTheStoredNumberCompares)
{
    const struct
    {
        const char *stored;
        bool finished;
        const char *retry;
    } cases[] = {{"-1.5", true, "-3"}, {"-0.5", true, "-2"}, {"-0.25", true, "-2"}, {"NULL", true, "-2"},
                 {"0.5", false, "-1"}, {"1.5", false, "0"},  {"2.5", false, "1"}};
    const char *const features[] = {"", "WakFixRy", "WakFixTi", "WakFixTi|WakFixRy"};
    goAlive();
    for (const char *feature : features) {
        exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = '%1' WHERE IDRV_ICFG_ID = 1").arg(QLatin1String(feature)));
        // The driver options are read when the link starts.
        goAlive();
        const bool fixRy = QLatin1String(feature).contains(QLatin1String("WakFixRy"));
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(feature) + " " + c.stored);
            if (GetParam() != SqlBackend::Sqlite && QLatin1String(c.stored) != QLatin1String("NULL"))
                continue;
            exec(QStringLiteral("DELETE FROM IWKC"));
            storeCall(1, QStringLiteral("06:00"), QStringLiteral("NR"), 0);
            exec(QStringLiteral("UPDATE IWKC SET IWKC_RETRY = %1").arg(QLatin1String(c.stored)));
            devices.mon.clear();
            fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                      "Date=\"261219\" Time=\"060000\" AnswerStat=\"NG\"/>"));
            const bool overwrite
                = devices.monHas(QStringLiteral("found WakeupResult IWKC_RESULT=\"NR\" overwrite with \"NG\""));
            if (c.finished && !fixRy) {
                EXPECT_EQ(resultOf(1), QStringLiteral("NR")) << devices.dump();
                EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC WHERE IWKC_RESULT = 'NG'")),
                          QStringLiteral("1"));
                EXPECT_FALSE(overwrite);
                continue;
            }
            EXPECT_EQ(resultOf(1), QStringLiteral("NG")) << devices.dump();
            EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
            EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
            // The overwrite notice names a finished call, one that only
            // "WakFixRy" lets the result reach.
            EXPECT_EQ(overwrite, c.finished) << devices.dump();
        }
    }
}

// The device's "OK" ends a pending call at -1; a finished one found with
// "WakFixRy" keeps counting down below it, its non-whole retry too.
TEST_P(SvrWakeupTest, AnAnsweredCallWhoseRetryIsNoWholeNumberEndsBelowZero)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixRy' WHERE IDRV_ICFG_ID = 1"));
    goAlive();
    const struct
    {
        const char *stored;
        const char *retry;
    } cases[] = {{"-0.25", "-2"}, {"-0.5", "-2"}, {"0.5", "-1"}, {"1.5", "-1"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:00"), QStringLiteral("SV"), 0);
        exec(QStringLiteral("UPDATE IWKC SET IWKC_RETRY = %1").arg(QLatin1String(c.stored)));
        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"261219\" Time=\"060000\" AnswerStat=\"OK\"/>"));
        EXPECT_EQ(resultOf(1), QStringLiteral("OK")) << devices.dump();
        EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
    }
}

// The wake-up check counts a pending call's non-whole retry by the whole
// retries it holds: 1.5 leaves one, so with one retry configured the next
// attempt is the start and is sent with none left; 0.5 and 0.75 leave
// none, so the call waits for its window end unsent and unwritten.
TEST_P(SvrWakeupTest, ThePendingCallsNonWholeRetryCountsItsWholeRetries)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 1, IDRV_WAK_RETTIME = 180 WHERE IDRV_ICFG_ID = 1"));
    const struct
    {
        const char *stored;
        size_t sent;
        const char *retry;
    } cases[] = {{"1.5", 1, "0"}, {"2.5", 1, "1"}, {"0.5", 0, "0.5"}, {"0.75", 0, "0.75"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:00"), QStringLiteral("BY"), 0);
        exec(QStringLiteral("UPDATE IWKC SET IWKC_RETRY = %1").arg(QLatin1String(c.stored)));
        goAlive();
        const size_t before = devices.of(QStringLiteral("WakeupSet")).size();
        loop.advance(60000);
        EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), before + c.sent) << devices.dump();
        EXPECT_EQ(resultOf(1), QStringLiteral("BY"));
        EXPECT_EQ(retryOf(1), QLatin1String(c.retry));
    }
}

// A write-back that leaves the call's retry as it was writes it as it was
// read: a due call whose stored retry is not a whole number becomes "SV"
// with that same retry, not the whole number the check counted.
TEST_P(SvrWakeupTest, ADueCallKeepsItsRetryAsStored)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's INTEGER column holds whole numbers only";
    const struct
    {
        const char *retNum;
        const char *stored;
    } cases[] = {{"1", "1.5"}, {"2", "2.25"}, {"0", "0"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = %1, IDRV_WAK_RETTIME = 180 WHERE IDRV_ICFG_ID = 1")
                 .arg(QLatin1String(c.retNum)));
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:00"), QString(), 0);
        exec(QStringLiteral("UPDATE IWKC SET IWKC_RETRY = %1").arg(QLatin1String(c.stored)));
        goAlive();
        const size_t before = devices.of(QStringLiteral("WakeupSet")).size();
        loop.advance(60000);
        EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), before + 1) << devices.dump();
        EXPECT_EQ(resultOf(1), QStringLiteral("SV"));
        EXPECT_EQ(retryOf(1), QLatin1String(c.stored));
    }
}

// A start the embedded database keeps as a day number between -1 and 0
// is a time of 30 December 1899 that no statement names by its date (the
// positive number holds it there): the call is still written, by its id.
// The check ends it once its window is past; with "WakFixTi" and a retry
// span reaching back to it, the device's result is recorded in it.
TEST_P(SvrWakeupTest, ACallWhoseStartIsADayNumberBetweenMinusOneAndZeroIsWritten)
{
    if (GetParam() != SqlBackend::Sqlite)
        GTEST_SKIP() << "PostgreSQL's timestamps hold no day numbers";
    // Each call is stored after the link start, whose packing would drop
    // a row this old.
    const auto store = [this](const char *day, const QString &result) {
        exec(QStringLiteral("DELETE FROM IWKC"));
        storeCall(1, QStringLiteral("06:00"), result, 0);
        exec(QStringLiteral("UPDATE IWKC SET IWKC_START = %1").arg(QLatin1String(day)));
    };
    for (const char *day : {"-0.5", "-0.25"}) {
        SCOPED_TRACE(day);
        exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = NULL, IDRV_WAK_RETNUM = 0 WHERE IDRV_ICFG_ID = 1"));
        goAlive();
        store(day, QString());
        loop.advance(60000);
        EXPECT_EQ(resultOf(1), QStringLiteral("UR")) << devices.dump();
        EXPECT_EQ(retryOf(1), QStringLiteral("-1"));

        exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixTi|WakFixRy', IDRV_WAK_RETNUM = 2147483647,"
                            " IDRV_WAK_RETTIME = 2147483647 WHERE IDRV_ICFG_ID = 1"));
        goAlive();
        store(day, QStringLiteral("NR"));
        devices.mon.clear();
        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"261219\" Time=\"060000\" AnswerStat=\"NG\"/>"));
        EXPECT_EQ(resultOf(1), QStringLiteral("NG")) << devices.dump();
        EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
        EXPECT_TRUE(devices.monHas(QStringLiteral("correction of WakeTime=\"30.12.1899"))) << devices.dump();
    }
}

TEST_P(SvrWakeupTest, WithWakFixTiAResultForANearbyTimeCorrectsTheStoredCall)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixTi' WHERE IDRV_ICFG_ID = 1"));
    storeCall(1, QStringLiteral("06:00"), QStringLiteral("SV"), 0);
    goAlive();
    fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"261219\" "
                              "Time=\"060100\" AnswerStat=\"OK\"/>"));
    EXPECT_EQ(resultOf(1), QStringLiteral("OK"));
    EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
    EXPECT_TRUE(devices.monHas(QStringLiteral("is active --> correction of WakeTime=\"19.12.2026 06:00:00\"")))
        << devices.dump();
}

// The "WakFixTi" search reaches back the retries' span, (IDRV_WAK_RETNUM +
// 1) times IDRV_WAK_RETTIME: with the largest retry count a call stored ten
// years ago lies within it and is corrected, never a span wrapped round 32
// bits that starts in the future.
TEST_P(SvrWakeupTest, WithWakFixTiTheLargestRetryCountReachesBackBeyondThirtyTwoBits)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_FEATURES = 'WakFixTi', IDRV_WAK_RETNUM = 2147483647, "
                        "IDRV_WAK_RETTIME = 180 WHERE IDRV_ICFG_ID = 1"));
    goAlive();
    // Stored after the link start, whose packing would drop a row this old.
    exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_START, IWKC_RETRY, IWKC_RESULT) "
                        "VALUES (1, 1, 1, TO_Date('19.12.2016 06:00:00', 'DD.MM.YYYY HH24:MI:SS'), 0, 'SV')"));
    fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" Date=\"261219\" "
                              "Time=\"060100\" AnswerStat=\"OK\"/>"));
    EXPECT_EQ(resultOf(1), QStringLiteral("OK")) << devices.dump();
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1"));
    EXPECT_TRUE(devices.monHas(QStringLiteral("is active --> correction of WakeTime=\"19.12.2016 06:00:00\"")))
        << devices.dump();
}

// The largest retry counts and intervals: a call whose attempts all lie
// ahead is sent and its window, reaching past the calendar, stays open; a
// next attempt that lies beyond the calendar is no time, and the row ends
// with the error of an invalid start. Never a span wrapped round 32 or 64
// bits that closes a call at once or starts it in the past.
TEST_P(SvrWakeupTest, RetrySpansBeyondTheCalendarAreWorkedOutExactly)
{
    // The next attempt lies the retries already used times their interval
    // after the start: a time up to 31 December 9999 is valid however far
    // ahead (2147483647 times 30 s from 2026 is in 4068, and a call with
    // its retries used up then waits for its window's end); one off the
    // calendar, beyond 31 December 9999 or before 1 January 100, is an
    // invalid row, also where it is still a time.
    const struct
    {
        const char *retNum;
        const char *retTime;
        int retry;
        bool sent;
        const char *result;
        bool invalid;
    } cases[] = {
        {"2147483647", "180", 2147483647, true, "SV", false},
        {"2147483647", "2147483647", 2147483647, true, "SV", false},
        {"2147483647", "30", 0, false, "", false},
        {"2147483647", "180", 0, false, "UR", true},
        {"2147483647", "2147483647", 0, false, "UR", true},
        {"2147483647", "-2147483648", 0, false, "UR", true},
        // A retry above the count puts the attempt before the start: 2147483647
        // times 29 s before 2026 is in the year 53, a time before the calendar.
        {"0", "29", 2147483647, false, "UR", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.retNum << " x " << c.retTime << ", retry " << c.retry);
        exec(QStringLiteral("DELETE FROM IWKC"));
        exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = %1, IDRV_WAK_RETTIME = %2 WHERE IDRV_ICFG_ID = 1")
                 .arg(QLatin1String(c.retNum), QLatin1String(c.retTime)));
        storeCall(1, QStringLiteral("06:00"), QString(), c.retry);
        // The link start reads the interface's settings anew.
        goAlive();
        devices.errors.clear();
        devices.mon.clear();
        loop.advance(60000);
        EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), c.sent ? 1u : 0u) << devices.dump();
        EXPECT_EQ(resultOf(1), QLatin1String(c.result)) << devices.dump();
        EXPECT_EQ(retryOf(1), c.invalid ? QStringLiteral("-1") : QString::number(c.retry));
        const auto invalidRow = std::find_if(devices.errors.begin(), devices.errors.end(), [](const ErrorLine &e) {
            return e.number == Parse_InvAttrValue
                   && e.descr.startsWith(QStringLiteral("Invalid date format in Iwkc.StartNext="));
        });
        EXPECT_EQ(invalidRow != devices.errors.end(), c.invalid) << devices.dump();
        EXPECT_EQ(toWorkstation(QStringLiteral("WakeupResult")).size(), c.invalid ? 1u : 0u) << devices.dump();
        EXPECT_TRUE(devices.monHas(QStringLiteral("Results -> IWKC_START >= '"))) << devices.dump();
    }
}

// A call's group number or room id that is not a whole number, or a whole
// one beyond the 53 bits of a double, as the embedded database keeps them
// (PostgreSQL's INTEGER columns hold 32 bits): the check writes back the
// row it read, so the call goes out once and is then "SV" and waits; the
// device's result lands on that row too, and no new row appears.
TEST_P(SvrWakeupTest, TheWriteBackLandsOnTheRowReadWhateverItsGroupOrRoomNumber)
{
    exec(QStringLiteral("UPDATE IDRV SET IDRV_WAK_RETNUM = 0, IDRV_WAK_RETTIME = 600 WHERE IDRV_ICFG_ID = 1"));
    const struct
    {
        const char *group;
        const char *room;
    } cases[] = {
        {"7", "1"},
        {"0.1234567", "1"},
        {"9007199254740993", "1"},
        {"NULL", "9007199254740993"},
        {"NULL", "1.1234567"},
        {"-7", "-9223372036854775808"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string("group ") + c.group + ", room " + c.room);
        const QString room = QLatin1String(c.room);
        const QString group = QLatin1String(c.group);
        bool whole = false;
        const qint64 n = group.toLongLong(&whole);
        if (GetParam() != SqlBackend::Sqlite && group != QLatin1String("NULL") && !(whole && n == qint32(n)))
            continue;
        exec(QStringLiteral("DELETE FROM IWKC"));
        if (!renumberRoom101(room))
            continue;
        exec(QStringLiteral("INSERT INTO IWKC (IWKC_ID, IWKC_ICFG_ID, IWKC_IRMS_ID, IWKC_GRP_ID, IWKC_START,"
                            " IWKC_RETRY, IWKC_RESULT) VALUES (1, 1, %1, %2,"
                            " TO_Date('19.12.2026 09:59:00', 'DD.MM.YYYY HH24:MI:SS'), 0, NULL)")
                 .arg(room, group));
        goAlive();
        loop.setWallClock(QDateTime(QDate(2026, 12, 19), QTime(10, 0)));
        loop.advance(60000);
        ASSERT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), 1u) << devices.dump();
        EXPECT_EQ(resultOf(1), QStringLiteral("SV")) << devices.dump();
        EXPECT_EQ(retryOf(1), QStringLiteral("0"));
        loop.advance(60000);
        EXPECT_EQ(devices.of(QStringLiteral("WakeupSet")).size(), 1u) << devices.dump();
        EXPECT_EQ(resultOf(1), QStringLiteral("SV"));

        fromDevice(QStringLiteral("<WakeupResult xmlns=\"x-schema:WakeupResultSchema_I\" RoomNum=\"101\" "
                                  "Date=\"261219\" Time=\"095900\" AnswerStat=\"OK\"/>"));
        EXPECT_EQ(resultOf(1), QStringLiteral("OK")) << devices.dump();
        EXPECT_EQ(retryOf(1), QStringLiteral("-1"));
        EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) V FROM IWKC")), QStringLiteral("1")) << devices.dump();
        loop.setWallClock(QDateTime(QDate(2026, 12, 19), QTime(6, 0)));
        exec(QStringLiteral("UPDATE IRMS SET IRMS_ID = 1 WHERE IRMS_ID = %1").arg(room));
        exec(QStringLiteral("UPDATE IGST SET IGST_IRMS_ID = 1 WHERE IGST_IRMS_ID = %1").arg(room));
    }
}

TEST_P(SvrWakeupTest, WithoutWakeupHandlingTheTimerOnlyChecksTheDatabase)
{
    exec(QStringLiteral("UPDATE ICFG SET ICFG_CMD_WAK = 0 WHERE ICFG_ID = 1"));
    storeCall(1, QStringLiteral("06:00"), QString(), 0);
    goAlive();
    loop.advance(60000);
    EXPECT_TRUE(devices.monHas(QStringLiteral("Check DbsConnect done")));
    EXPECT_TRUE(devices.of(QStringLiteral("WakeupSet")).empty());
    EXPECT_EQ(resultOf(1), QString());
}

INSTANTIATE_TEST_SUITE_P(Backends, SvrWakeupTest, BothBackends(), BackendNamer());

} // namespace
