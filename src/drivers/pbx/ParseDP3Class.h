// The driver of the DP3 switches: short text records whose fields are
// separated by blanks. Towards the switch check-ins with or without the
// guest's name, guest data changes (name and class of service), check-outs
// and the message lamp; from it room states and call records. The switch
// has no link protocol of its own: the driver answers the link records, and
// an action whose record was not delivered is parked and sent again at the
// next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseDP3Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseDP3Class(QObject *parent = nullptr);
    ~ParseDP3Class() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    void completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action) override;

private:
    // The check-in (checkIn) or guest data change of the action.
    void sendCheckinOrNameChange(bool checkIn, qint32 &piResult);
    QString roomRecord(const QString &type, const QString &value) const;

    FixedRecordTable m_records;
    bool m_sendGuestName = true;
};

} // namespace qor
