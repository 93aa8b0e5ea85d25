// The driver of the Tecnoel room-control system (type TEC): a room that
// becomes occupied gets the guest's name, one that becomes vacant the
// check-out record; the room controllers' states and do-not-disturb
// switches come back as room equipment.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTECClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTECClass(QObject *parent = nullptr);
    ~ParseTECClass() override;

    void SendCheckin(const ActionRecord &guest, qint32 &piResult);
    void SendCheckout(const QString &room, qint32 &piResult);

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
};

} // namespace qor
