// The driver of the Bosch Telecom Micrologica switch (type TNM). Towards
// the switch it writes check-in with the name, data change by class of
// service, check-out, message lamp, do-not-disturb and wake-up records and
// passes free records through; from it, it raises call charges, minibar
// postings by article and room status. Five minutes after a link start,
// and every five minutes while the switch takes them, it asks the switch to
// start its data exchange with its init records through the send queue.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseTNMClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTNMClass(QObject *parent = nullptr);
    ~ParseTNMClass() override;

    bool countdownRunning() const;
    qint32 countdown() const { return m_countdown; }

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void linkStarted() override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;

private:
    bool checksLink() const { return m_linkErrorHandling != QLatin1String("N"); }
    QString room(const QString &roomNum) const;
    QString nameField(const ActionRecord &a) const;
    void sendRoomEquipment(const ActionRecord &a, qint32 &piResult);
    void moSendTimer_Timer();
    void receiveCharge(const QString &record);
    void receiveMinibar(const QString &record);

    qint32 m_startRecords = 0;
    qint32 m_chargeDateFormat = 0;
    QString m_linkErrorHandling;
    qint32 m_countdown = 0;
    QPointer<TimerControl> m_sendTimer;
};

} // namespace qor
