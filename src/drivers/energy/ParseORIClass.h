// The driver of the Orion energy-management system (type ORI): one way
// only. A check-in becomes a CCA record with the expected check-out date
// and time, the check-out of a room's last guest (or the old room of a
// move) a CCG record; what the system sends is not read.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseORIClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseORIClass(QObject *parent = nullptr);
    ~ParseORIClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
};

} // namespace qor
