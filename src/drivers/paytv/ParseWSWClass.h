// The driver of the WSW pay-TV system. Check-ins, check-outs and room
// equipment become TV-rights records; the system's postings are raised as
// charges and answered at once. Every second, while no answer is awaited,
// the system is polled; under link supervision an unanswered poll ends the
// link and the next record from the system brings it back.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseWSWClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseWSWClass(QObject *parent = nullptr);
    ~ParseWSWClass() override;

    qint32 charge() const { return m_charge; }
    bool pollingOn() const;
    bool awaitingReply() const;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkStarted() override;

private:
    bool supervised() const { return m_reInitOnLnkErr != QLatin1String("N"); }
    void sendRights(const QString &roomNum, const QString &rights, qint32 &piResult);
    void receivePosting(const QString &record);
    void moPollingTimer_Timer();
    void moReplyTimer_Timer();

    qint32 m_charge = 100;
    QString m_reInitOnLnkErr;
    QPointer<TimerControl> m_pollingTimer;
    QPointer<TimerControl> m_replyTimer;
};

} // namespace qor
