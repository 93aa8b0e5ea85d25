// The driver of the SSE building and energy-management systems. Each
// check-in, check-out of a room's last guest and class-of-service change
// sends a room-state record (a state digit and the room); nothing the
// system sends is read.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSSEClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSSEClass(QObject *parent = nullptr);
    ~ParseSSEClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendRoomState(const QString &classOfService, const QString &room, qint32 &piResult);
};

} // namespace qor
