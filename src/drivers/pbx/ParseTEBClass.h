// The driver of the TEB call-accounting switches: check-in, check-out and
// class of service release or bar a room's telephone, call records come
// back as postings, and an alive record keeps the line busy when nothing
// went either way for 20 seconds. A record the framing gave up on is kept
// and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseTEBClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTEBClass(QObject *parent = nullptr);
    ~ParseTEBClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;

private:
    void sendRoomRecord(bool release, const QString &roomNum, qint32 &piResult);
    void RestartAliveTimer();
    void moAliveTimeout_Timer();

    QPointer<TimerControl> m_aliveTimer;
    // When a record last went to or came from the switch, on the
    // monotonic clock.
    qint64 m_lastTrafficMs = 0;
};

} // namespace qor
