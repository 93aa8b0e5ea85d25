// The driver of the A15 switches (ASB/BCS 150): short text commands of a
// two-digit code and the room towards the switch (check-in and name change
// with the guest's name, language and VIP code, check-out, class of
// service, message lamp, wake-up calls); room states and, on the charge
// port, call charges from it. The switch has no link protocol of its own:
// the driver answers the link records, and an action whose record was not
// delivered is parked and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseA15Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseA15Class(QObject *parent = nullptr);
    ~ParseA15Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendGuest(const ActionRecord &action, bool checkIn, qint32 &piResult);
    void sendShort(const QString &code, const QString &roomNum, qint32 &piResult);
    void receiveCall(const QString &record);

    qint32 m_portSelection = 3;
};

} // namespace qor
