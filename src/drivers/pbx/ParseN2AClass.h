// The driver of the N2A switches (APEX 2400): short fixed-width records
// behind a two-letter code. Towards the switch check-in, check-out, room
// change, name change, swap, class of service and message lamp, and the
// link records "BE" (start, repeated while the framing restarts) and "BS0"
// (end); from it call charges, room states and the request to
// resynchronise. The framing acknowledges; nothing undelivered is kept.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseN2AClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseN2AClass(QObject *parent = nullptr);
    ~ParseN2AClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override;
    void linkEnded() override;

private:
    void sendCheckin(const ActionRecord &action, qint32 &piResult);
    void sendGuestdataChange(const ActionRecord &action, qint32 &piResult);

    qint32 m_lampOn = 1;
};

} // namespace qor
