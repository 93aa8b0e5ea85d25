// The driver of the NRG (Iris) energy-management system (type NRG). Rooms
// are told occupied or vacant one record at a time; every record waits for
// any record of the system as its answer, up to three transmissions 3 s
// apart, from the event loop (no caller waits inside another's wait). An
// unanswered record ends the device link (unless the site's
// ReInit_On_LnkErr is "N") and waits, with those behind it, for the next
// link start; the link start and a check every 30 s send the alive record
// "ROOM". A record "SY..." of the system asks the PMS for a resync.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <deque>
#include <memory>

namespace qor {

class Timer;

class ParseNRGClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum SendState { Idle = 0, StartAgain, Waiting, Closed };

    explicit ParseNRGClass(QObject *parent = nullptr);
    ~ParseNRGClass() override;

    SendState sendState() const { return m_state; }
    qsizetype recordsWaiting() const { return qsizetype(m_waiting.size()); }
    bool aliveCheckRunning() const;

    void moSendTimeout_Timer();
    void moAliveTimeout_Timer();

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    // A record into the transfer: sent now when none is in transfer, else
    // queued behind the others.
    void SendRecord(const QString &record, qint32 &piResult);
    void transmit();
    void transferEnded(bool answered);
    void startNext();

    QString m_reInitOnLnkErr = QStringLiteral("Y");
    SendState m_state = Idle;
    int m_transmissions = 0;
    // The record in transfer is the link start's alive record.
    bool m_probe = false;
    // Records wait for the link after an unanswered one.
    bool m_paused = false;
    std::deque<QString> m_waiting;
    QString m_current;
    std::unique_ptr<Timer> m_sendTimeout;
    std::unique_ptr<Timer> m_aliveTimeout;
};

} // namespace qor
