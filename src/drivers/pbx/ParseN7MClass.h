// The driver of the N7M switches (over the JIS framing): check-in, guest
// data, room moves, swaps and check-out with the rooms' direct-dial
// numbers, class of service, do-not-disturb, message lamp, wake-up calls
// and resynchronisation marks go to the switch as fixed-width records; room
// status, the switch's own settings, wake-up calls set at a telephone and
// their results, resynchronisation requests, minibar and charge entries and
// call records come back as actions. Every link start opens the switch's
// side with "SO".
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseN7MClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseN7MClass(QObject *parent = nullptr);
    ~ParseN7MClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override;
    void linkEnded() override;

private:
    void SendCheckin(const ActionRecord &record, bool guestData, qint32 &piResult);
    void SendCheckout(const QString &roomNum, qint32 &piResult);
    void SendEquipmentList(const QString &roomNum, const QString &pools, const QString &statuses,
                           const QString &numbers, qint32 setMask, qint32 clearMask, qint32 &piResult);
    void receiveWakeup(const QString &record);
    void receiveDataEntry(const QString &record);
    void receiveCall(const QString &record);
};

} // namespace qor
