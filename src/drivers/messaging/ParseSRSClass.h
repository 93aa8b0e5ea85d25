// The driver of the SRS message-waiting lamp systems. It only switches
// lamps: a RoomEquipment of the PMS becomes one five-character record of the
// room and the lamp state, which the NKT framing frames and hands over. What
// the lamp system sends is left to the framing; the driver ignores it.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSRSClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSRSClass(QObject *parent = nullptr);
    ~ParseSRSClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &) override {}
};

} // namespace qor
