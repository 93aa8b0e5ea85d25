// The driver of the IWA switches (Enterprise CS). Records are fixed-width
// text beginning with a two-letter code: towards the switch "CI" (check-in
// and guest data, with the name and the class-of-service character), "CO"
// (check-out, barring the extension), "MC" (message lamp) and "WS" (wake-up
// set or cleared); from it "CL" (room status) and "WC" (wake-up result). An
// action whose record was not delivered is parked and sent again at the
// next link start.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseIWAClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseIWAClass(QObject *parent = nullptr);
    ~ParseIWAClass() override;

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    void sendGuest(const ActionRecord &action, qint32 &piResult);
    void sendWakeup(bool set, qint32 &piResult);
    // The first character of the class-of-service option; "1" for an empty one.
    QString cosOption(const QString &key) const;
};

} // namespace qor
