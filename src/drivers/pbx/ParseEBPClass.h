// The driver of the Business Phone switch (type EBP), over the EBP framing.
// Towards the switch it writes fixed-position text records, each with a
// three-digit sequence number: check-in, guest data change, check-out,
// class of service, message lamp, do-not-disturb and wake-up calls. From it,
// it raises call charges (in the CIL2 or the CIL3/4 layout), wake-up orders
// set at the telephone, wake-up results and clears, and room status. Its
// items are read as each record arrives.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseEBPClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseEBPClass(QObject *parent = nullptr);
    ~ParseEBPClass() override;

    // The charge field in minor units: the digits before the decimal point
    // and at most two after it, leading zeros removed.
    QString GetCharge(const QString &record, qint32 position, qint32 length);

protected:
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString GetSeqNum();
    QString head(const QString &type, const QString &room);
    void sendGuest(const QString &type, bool checkOut, qint32 &piResult);
    void sendRoomEquipment(qint32 &piResult);
    void sendWakeup(const QString &type, qint32 &piResult);

    void receiveCharge(const QString &record);
    void receiveWakeup(const QString &code, const QString &record);
    // Today, or tomorrow when the time (hhnnss) has passed today.
    static QString nextDate(const QString &time);

    qint32 m_sequence = 1;
};

} // namespace qor
