// The driver of the SAU energy-management systems: one fixed-length record
// per check-in, check-out and class-of-service change gives a room's
// occupancy state; a resynchronisation is bracketed by start and end
// records, and the system's request for one becomes a DataResync action
// unless the site starts them only by hand.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSAUClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSAUClass(QObject *parent = nullptr);
    ~ParseSAUClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendRoomStatus(QChar type, const QString &room, qint32 &piResult);

    qint32 m_dbSwapOption = 0;
    qint32 m_checkoutOption = 0;
};

} // namespace qor
