// The driver of the SEL 5620 and Alcatel 5200 switches (types S20 and A52),
// over the S20 framing. Towards the switch it writes one-line records for
// check-in and check-out (class of service, name display), the message
// lamp, do-not-disturb and wake-up orders, each after the switch answered
// the one before ("OK" or "ERR") or its wait ran out on the polling timer;
// while no answer is awaited it polls the switch with "R". From the switch
// it raises call charges, room status, minibar postings and wake-up events.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <deque>
#include <memory>

namespace qor {

class Timer;

class ParseS20Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseS20Class(QObject *parent = nullptr);
    ~ParseS20Class() override;

    // The reply wait, as the polling timer counts it down.
    bool replyWait() const { return m_replyWait; }
    qint32 pollingIntervalMs() const { return m_pollingMs; }
    qsizetype recordsWaiting() const { return qsizetype(m_waiting.size()); }
    // The tick of the polling timer.
    void moPollingTimer_Timer();

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;
    void linkEnded() override;

private:
    struct Waiting
    {
        QString record;
        QString action; // the action document, kept when the record fails
    };

    // Hands the record down now when no answer is awaited, else queues it
    // behind the records already waiting.
    void SendRecord(const QString &record, qint32 &piResult);
    void handDown(const QString &record, qint32 &piResult);
    // The reply wait ended: the records waiting go, each after the answer
    // to the one before.
    void replyWaitEnded();
    void ensureTimer();

    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void receiveRoomData(const QString &record, const QString &room);
    void receiveCharge(const QString &record, const QString &room);

    bool m_useAfs = true;
    qint32 m_durationOffset = 0;
    qint32 m_pollingMs = 1000;
    bool m_requestMode = true;
    bool m_replyWait = false;
    qint32 m_countdown = 0;
    std::deque<Waiting> m_waiting;
    std::unique_ptr<Timer> m_pollingTimer;
};

} // namespace qor
