// The driver of the COR telephone switches. Towards the switch it writes
// fixed-width records with a two-digit code: check-in, guest data and room
// moves, check-out and swaps, class of service, message lamp,
// do-not-disturb and wake-up orders; while a database swap or
// resynchronisation runs, room-equipment commands are held back. From the
// switch it takes room status and resynchronisation requests.
#pragma once

#include "drivers/common/DeviceDriverClass.h"
#include "core/TimerControl.h"

#include <QPointer>

namespace qor {

class ParseCORClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCORClass(QObject *parent = nullptr);
    ~ParseCORClass() override;

    bool SwapHoldActive() const;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void keepUndelivered(const QString &psXmlOut, qint32 piResult) override;

private:
    void StartSwapHold();
    void StopSwapHold();
    QString value(const QString &name) const;
    QString guestName() const;
    QString language() const;
    QChar vipDigit() const;
    QString dateField(const QString &name, qint32 daysFromToday) const;
    void sendGuestIn(qint32 &piResult);
    void sendGuestdataChange(qint32 &piResult);
    void sendGuestOut(qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);

    std::optional<ActionRecord> m_action;
    QPointer<TimerControl> m_swapTimer;
    qint32 m_nameConvertOption = 0;
    // The Send ended early: its action is not kept.
    bool m_endedEarly = false;
};

} // namespace qor
