// The wake-up calls of the interface: the table IWKC, driven by the wake
// timer once a minute to a final result (due calls go to the devices as
// WakeupSet, cleared ones as WakeupClear, final results to the workstations
// as WakeupResult), and the devices' own WakeupSet, WakeupClear and
// WakeupResult recorded in it.
#pragma once

#include "actions/ActionValue.h"
#include "core/Timer.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

#include <memory>

namespace qor {

class SvrHandlerContext;
class SvrVirtualNumbers;

class SvrWakeupHandlers
{
public:
    // Which stored results a write concerns, beside the pending rule.
    enum class ResultFilter {
        Open,  // any result
        NotOk, // a result other than "OK" (no result does not match)
        NotOkOrNone,
        Equal, // the result given as filterValue
    };

    SvrWakeupHandlers(SvrHandlerContext &context, SvrVirtualNumbers &numbers);
    ~SvrWakeupHandlers();

    // The device's actions (global records); true when recorded.
    bool WakeupSet_I(ActionValue &record);
    bool WakeupClear_I(ActionValue &record);
    bool WakeupResult_I(ActionValue &record);

    // Makes the wake timer (60 s, enabled) once the link starts.
    void startTimer();
    Timer *timer() const { return m_timer.get(); }
    void WakeTimer_Timer();

    // The check of stored calls: true when pending rows were selected.
    bool IwkcChk();

    // Writes a result into the matching rows; final results other than
    // "DE" are kept for the workstations (flushReports). times and dates
    // receive the starts of the rows when the record has no Date or Time.
    // start is the call's start when the handler has it as a full date (a
    // stored row's, or a day it gave a call without Date), whose yymmdd the
    // record holds: read back by the two-digit rule, a year from 2051 on
    // would be a century back. Without it the record's Date and Time count.
    // iwkcId, when given, narrows the write to that one row, whatever start
    // it holds: a stored row whose start cannot be read has a record
    // without Date and Time, which would otherwise match every pending call
    // of its room or group, and one whose stored start no statement names
    // would match none. storedRetry, when given, is the row's IWKC_RETRY as
    // read, written instead of retry where the check left the count as it
    // was (retry is then that count).
    bool SetIwkcResult(ActionValue &record, const Variant &irmsId, ResultFilter filter, const QString &filterValue,
                       const QString &result, qint64 retry, QStringList *times = nullptr, QStringList *dates = nullptr,
                       const QDateTime &start = QDateTime(), const Variant &iwkcId = Variant(),
                       const Variant &storedRetry = Variant());
    // Stores a call, or renews a stored one that has a result; start as
    // for SetIwkcResult.
    bool InsertIwkc(ActionValue &record, const Variant &irmsId, const QString &result, qint32 retry,
                    const QDateTime &start = QDateTime());

    // Sends the WakeupResult records kept since the last flush, once the
    // writes that produced them are committed; dropReports forgets them.
    void flushReports();
    void dropReports();

    // Times of the settings in seconds.
    qint32 retryCount() const;
    qint64 retrySeconds() const;
    qint64 offsetSeconds() const;
    // The lower limit of the "WakFixTi" search: now less the retries' span.
    QDateTime retrySpanStart(const QDateTime &now) const;
    qint64 wakeMode() const;

private:
    struct Row
    {
        Variant id;
        Variant roomId;
        QString result;
        qint64 retry = 0;
        // IWKC_RETRY as read, for a write-back that leaves it as it is.
        Variant storedRetry;
        ActionValue record;
        // IWKC_START to the second; no date when the row has none.
        QDateTime start;
        // The statements cannot find the row by its start: it is written
        // by its id.
        bool byId = false;
    };
    // Common start of the device handlers: false when the room may not use
    // the service. start receives the call's start when it gave the action
    // its Date.
    bool deviceStart(ActionValue &own, const ActionValue &global, const QString &type, bool defaultDate,
                     Variant &irmsId, QDateTime &start);
    void evaluate(Row &row);
    bool rowTransient(qint32 number) const;

    SvrHandlerContext &m_ctx;
    SvrVirtualNumbers &m_numbers;
    std::unique_ptr<Timer> m_timer;
    QList<ActionValue> m_reports;
    qint32 m_slot = 0;
};

} // namespace qor
