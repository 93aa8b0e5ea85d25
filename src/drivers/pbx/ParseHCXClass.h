// The driver of the HCX text protocol (Hitachi HD/HCX 5000 and the systems
// that speak it). Towards the switch it writes short fixed-column commands:
// check-in (the long form with the guest name and a check character on the
// HCX model), name change, check-out, class of service, do-not-disturb,
// message lamp, wake-up calls and the bounds of a resynchronisation; from
// it, it raises room-status and message-status reports and requests to
// resynchronise.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseHCXClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseHCXClass(QObject *parent = nullptr);
    ~ParseHCXClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString roomField() const;
    // The long record of a guest: command, room, name, six NULs and the XOR
    // check over STX and everything before it.
    QString guestRecord(const QString &command) const;
    void sendRoomEquipment(qint32 &piResult);

    qint32 m_model = 1;
    bool m_sendNameChange = false;
};

} // namespace qor
