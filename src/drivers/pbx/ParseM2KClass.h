// The driver of the Mitel hotel interface (types M2K, M2K_PST, M2K_TRX and
// the smaller MS2). Towards the switch it writes short fixed records:
// check-in and check-out, guest name, language and VIP level, class of
// service, message lamp, do-not-disturb, wake-up calls and the start and
// end of a database swap; from it, it raises room status and requests to
// resynchronise. "AREYUTHERE" keeps the link alive: once at every link
// start and, with _AliveRecord "1", every 10 seconds through the object's
// send queue.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

#include <QPointer>

namespace qor {

class TimerControl;

class ParseM2KClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseM2KClass(QObject *parent = nullptr);
    ~ParseM2KClass() override;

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
    bool isMs2() const { return m_fktLogo == QLatin1String("MS2"); }
    QString room(const QString &roomNum) const;
    QString guestName() const;
    // Raises the record with the busy mark set.
    void raise(const QString &record, qint32 &piResult);
    void sendDataThrough(qint32 &piResult);
    void sendGuest(bool checkIn, qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void moSendTimer_Timer();

    QString m_swapMode = QStringLiteral("1");
    QString m_aliveRecord = QStringLiteral("1");
    qint32 m_lineLength = 5;
    qint32 m_nameFormatting = 0;
    QString m_cosBar = QStringLiteral("0"), m_cosUnbar = QStringLiteral("2"), m_cosLocal = QStringLiteral("1"),
            m_cosNational = QStringLiteral("3");
    bool m_sendDnd = false, m_sendLanguage = false, m_sendVip = false;
    bool m_busy = false;
    QPointer<TimerControl> m_sendTimer;
};

} // namespace qor
