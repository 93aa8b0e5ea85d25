// The driver of the MCR room-equipment systems. Check-ins, check-outs and
// the class-of-service and message-lamp states of a room go to the system as
// eight-character records of a two-letter code and the room; the system's
// room-status and do-not-disturb records come back as RoomEquipment.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseMCRClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseMCRClass(QObject *parent = nullptr);
    ~ParseMCRClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendCode(const QString &code, const QString &room, qint32 &piResult);
};

} // namespace qor
