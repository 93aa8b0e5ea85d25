// The driver of the O18 telephone switches. Towards the switch it writes
// one semicolon-separated "ZZAE" record per check-in, guest data change
// and check-out; from it, it takes call charges, room status and minibar
// postings by item or by charge.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseO18Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseO18Class(QObject *parent = nullptr);
    ~ParseO18Class() override;

    // The digits of the text up to its first "."; "0" for none.
    static QString O18IntegerDigits(const QString &text);
    // The leading digits after leading zeros, negative when the text holds
    // a "*"; "0" for none.
    static QString O18SignedNumber(const QString &text);

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString value(const QString &name) const;
    void receiveCharge(const QString &record);

    std::optional<ActionRecord> m_action;
    qint32 m_unitLength = 4;
    float m_minibarMultiplier = 0;
};

} // namespace qor
