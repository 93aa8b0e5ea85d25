// The driver of the NEC 2400 SDS switch (type N2S) on the JIS framing.
// Towards the switch it writes twelve-character function records (check-in
// and check-out, class of service, message lamp, do-not-disturb, wake-up
// calls) and the name record that follows a check-in or guest data change;
// from it, it raises call charges as units or amounts and room status.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseN2SClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseN2SClass(QObject *parent = nullptr);
    ~ParseN2SClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString room(const QString &roomNum) const;
    void sendFunction(const QString &roomNum, const char *code, const QString &parameter, qint32 &piResult);
    void sendName(const QString &roomNum, const QString &name, qint32 &piResult);
    void receiveCharge(const QString &record);

    bool m_useCharge = false;
};

} // namespace qor
