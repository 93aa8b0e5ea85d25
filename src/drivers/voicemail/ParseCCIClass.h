// The driver of the CCI voicemail system: check-ins, swap updates, guest-data
// changes, room moves, check-outs, message lamps, a guest's bill total and
// the end of a resynchronisation become its tagged fixed-width records;
// its call postings, message-waiting states, bill requests and
// resynchronisation requests come back to the PMS side, and its time
// request is answered through the controller's send queue.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseCCIClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseCCIClass(QObject *parent = nullptr);
    ~ParseCCIClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString billTotal(const ActionRecord &bill);
    void sendTimeAnswer();

    double m_billViewMultiply = 1.0;
};

} // namespace qor
