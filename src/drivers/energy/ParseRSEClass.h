// The driver of the RSE energy-management systems. A five-character record
// tells the system that a room has become let or vacant, and whether as
// part of a room move; every room-status record of the system becomes a
// RoomEquipment action with the room and its status.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseRSEClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseRSEClass(QObject *parent = nullptr);
    ~ParseRSEClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendRoomState(const QString &classOfService, const QString &room, bool swap, qint32 &piResult);
};

} // namespace qor
