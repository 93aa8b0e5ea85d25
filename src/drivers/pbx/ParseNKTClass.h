// The driver of the NKT switches (KTS-I, Aspire, SV8100 PMS interface). On
// the PMS port it writes fixed records for check-in, name change, check-out,
// class of service, do-not-disturb, message lamp, wake-up calls and the
// bracket of a resynchronisation, and raises room states, voice-mail lamps,
// do-not-disturb and wake-up notices and the switch's resynchronisation
// request; "AREYUTHERE" starts every link and, with _AliveRecord "1", keeps
// it alive every 30 seconds. On the charge port every record is a call
// charge. Nothing undelivered is kept.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseNKTClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseNKTClass(QObject *parent = nullptr);
    ~ParseNKTClass() override;

    void Send(const QString &psXmlOut, qint32 &piResult) override;
    // The alive timer is running.
    bool aliveTimerRunning() const;

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override;
    void linkStarted() override;

private:
    bool pmsPort() const { return (m_portSelection & 1) != 0; }
    bool chargePort() const { return (m_portSelection & 2) != 0; }
    // Hands the record down with the busy mark set.
    void raise(const QString &record, qint32 &piResult);
    void sendDataThrough(qint32 &piResult);
    void sendGuest(const QString &action, const QString &code, qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void receiveCharge(const QString &record);
    void receivePms(const QString &record);
    void moSendTimer_Timer();

    qint32 m_portSelection = 1;
    bool m_initialised = false;
    QString m_aliveRecord = QStringLiteral("1");
    QString m_swapMode = QStringLiteral("1");
    QString m_useVoiceMail = QStringLiteral("1");
    QString m_useIncomingDnd = QStringLiteral("1");
    bool m_busy = false;
    QPointer<TimerControl> m_sendTimer;
};

} // namespace qor
