// The driver of the PEG room energy-management system: check-ins,
// check-outs of a room's last guest and class-of-service changes become
// occupied and unoccupied records; the system's REQINI asks the PMS side for
// a resynchronisation.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParsePEGClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParsePEGClass(QObject *parent = nullptr);
    ~ParsePEGClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
};

} // namespace qor
