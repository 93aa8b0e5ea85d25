// The driver of the H20 switches. Records are short fixed-width texts
// beginning with a three-digit code towards the switch (check-in, guest-data
// change, check-out, class of service, message lamp, wake-up, the start
// record at link start) and a two-digit code from it (room status, which is
// acknowledged through the send queue, status texts and swap requests).
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseH20Class : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseH20Class(QObject *parent = nullptr);
    ~ParseH20Class() override;

    // The class-of-service digit of a ClassofService value.
    static QChar ClassDigit(const QString &classOfService);

protected:
    void initOptions() override;
    bool schemaCondition(const QString &name) const override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    QString linkStartProbe() const override;

private:
    QString value(const QString &name) const;
    QString flagOf(const QString &name) const;
    QString room() const;
    QString guestFields() const;
    void sendWakeup(bool set, qint32 &piResult);

    std::optional<ActionRecord> m_action;
    QString m_allowDbSwap = QStringLiteral("Y");
    QString m_sendNameChange = QStringLiteral("N");
};

} // namespace qor
