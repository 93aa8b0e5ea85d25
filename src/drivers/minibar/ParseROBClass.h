// The driver of the Robobar minibar systems and, as ParseBUTClass and
// ParseSCBClass, of the HeadButler and Smart Cube minibars, which speak the
// same protocol with other record widths. Towards the minibar it sends
// check-ins, check-outs and the opening or locking of a room's bar (Smart
// Cube: guest records with name and stay); from it, it posts consumptions
// and their reversals once each, and answers the minibar's restart record
// with a start record that may carry the last sequence number taken. The
// driver may itself send restart records until the minibar answers.
#pragma once

#include "core/TimerControl.h"
#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class ParseROBClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    enum Kind { Robobar, HeadButler, SmartCube };

    explicit ParseROBClass(QObject *parent = nullptr);
    ~ParseROBClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;

    qint32 sequenceNumber() const { return m_sequenceNumber; }
    const QString &settingsSection() const { return m_settingsSection; }
    bool restartTimerRunning() const;
    // One tick of the restart timer.
    void restartTick();

protected:
    ParseROBClass(Kind kind, QObject *parent);

    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;
    void closeLinkStart(qint32 &piResult) override;
    void linkEnded() override;

private:
    QString roomField(const QString &room) const;
    QString guestRecord(const ActionRecord &guest, bool checkIn) const;
    void sendGuestRecord(const QString &record, qint32 &piResult);
    void receiveRestart();
    void receiveConsumption(const QString &record);
    void raiseResync(qint32 requestType);
    void queueOwn(const QString &record);
    void waitForRestart();
    void setTimer(bool on);

    const Kind m_kind;
    qint32 m_sequenceNumber = -1;
    QString m_lastAmount;
    QString m_lastRecord;
    QString m_settingsSection;
    qint32 m_restartCount = 6;
    bool m_dataResync = false;
    bool m_sendRestart = false;
    bool m_swapOnRestart = false;
    bool m_sendSequenceNumber = false;
    QString m_reInitOnLnkErr = QStringLiteral("Y");
    qint32 m_roomNumLength = 4;
    QPointer<TimerControl> m_restartTimer;
};

} // namespace qor
