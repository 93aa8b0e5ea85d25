// The driver of the MTX switches: numbered fixed-width records for room
// occupancy (check-in, guest data, check-out), room swaps, do-not-disturb
// and message lamp, wake-up calls and the end of a resynchronisation; an
// enable record at link start and every 90 seconds of the alive link
// restarts the numbering. From the switch come room status and
// resynchronisation requests.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseMTXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseMTXClass(QObject *parent = nullptr);
    ~ParseMTXClass() override;

    // The enable record; it restarts the numbering.
    QString BuildEnableRecord() const;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override;
    void linkStarted() override;
    void linkEnded() override;

private:
    enum class Kind { CheckIn, GuestData, CheckOut };

    QString GetNextSequenceNumber();
    QString head(const QString &type, const QString &roomNum);
    void SendOccupancy(const ActionRecord &record, Kind kind, bool swap, qint32 &piResult);
    void SendStatusRecord(const QString &roomNum, const QString &type, bool on, qint32 &piResult);
    void SendWakeupRecord(const QString &roomNum, bool set, const QString &dayNumber, const QString &time,
                          const QString &endTime, qint32 &piResult);
    void down(const QString &record, qint32 &piResult);
    void RestartEnableTimer();
    void StopEnableTimer();
    void moPollingTimer_Timer();

    QPointer<TimerControl> m_pollingTimer;
    // The last number given; the enable record (also the one the link
    // start asks for) sets it back to 0.
    mutable qint32 m_sequence = 0;
    bool m_sending = false;
    // When the next enable record is due, on the monotonic clock.
    qint64 m_enableDueMs = 0;
};

} // namespace qor
