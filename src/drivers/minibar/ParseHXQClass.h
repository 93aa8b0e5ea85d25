// The driver of the HXQ minibar systems. Towards the minibar it sends
// check-ins (with the departure date and the guest name when configured),
// check-outs, locking and unlocking of a room's bar by its class of service
// and the night audit; from it, it raises consumption postings, room-status
// changes and resend requests. Records carry fields at fixed positions
// around a room number of 4 or 6 characters.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseHXQClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseHXQClass(QObject *parent = nullptr);
    ~ParseHXQClass() override;

    // The driver's record layouts, both ways.
    static const FixedRecordTable &records();

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;
    bool schemaCondition(const QString &name) const override;
    void completeFixed(const FixedRecordTable::InLayout &layout, ActionRecord &action) override;

private:
    QHash<QString, QString> roomValues() const;
    QString nameBlock() const;
    QString departureBlock() const;

    qint32 m_roomLength = 4;
    bool m_sendDeparture = false;
    bool m_sendName = true;
    QString m_outletZeroRule = QStringLiteral("K");
    bool m_allowResync = true;
    bool m_sendNightAudit = true;
};

} // namespace qor
