// The driver of the TNO switches (Integral 3 and 5). Records are short
// text beginning with a two-digit type: towards the switch "04" (extension
// released or barred: check-in, check-out, class of service), "06" (guest
// name) and "07" (wake-up order); from it "01" (call charge, in an older
// layout without the type or a newer one with it), "07" (wake-up result)
// and "08" (wake-up set or cleared at the extension). An action whose
// record was not delivered is parked and sent again at the next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseTNOClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseTNOClass(QObject *parent = nullptr);
    ~ParseTNOClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendExtensionBar(const QString &roomNum, bool bar, qint32 &piResult);
    void sendGuestName(const ActionRecord &action, qint32 &piResult);
    // offset: 0 for the older layout, 6 for the newer one.
    void receiveCharge(const QString &record, qint32 offset, const QString &route);
};

} // namespace qor
