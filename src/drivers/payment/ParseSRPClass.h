// The SRP card-payment driver: the device side speaks action documents.
// The PMS side's card requests go down unchanged to the transport over the
// payment-terminal control; its replies come back with the terminal's card
// type translated into the PMS card type, and the receipts of approved
// settlements and payments (and of administration commands) are printed
// for the workstation instead of being handed to the PMS.
#pragma once

#include "drivers/common/DeviceDriverClass.h"

namespace qor {

class ParseSRPClass : public DeviceDriverClass
{
    Q_OBJECT
public:
    explicit ParseSRPClass(QObject *parent = nullptr);
    ~ParseSRPClass() override;

protected:
    void initOptions() override;
    bool sendAction(const QString &action, qint32 &piResult) override;
    void receiveRecord(const QString &record) override;

private:
    QString translateCardType(const QString &cardType) const;
    void printReceipts(const QString &receipt, const QString &wsNum);

    QString m_printSepCodes;
};

} // namespace qor
