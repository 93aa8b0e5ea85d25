// The driver of the Servitron minibar systems: a one-way link on which the
// minibar reports every consumption as a fixed-width record, which the
// driver posts to the PMS. Nothing goes to the minibar but the link's own
// records.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSVTClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSVTClass(QObject *parent = nullptr);
    ~ParseSVTClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
};

} // namespace qor
